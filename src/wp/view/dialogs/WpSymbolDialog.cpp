/*
 * Implements the symbol picker: a font list, a choice of named character ranges and a grid of the
 * range's characters, plus a large preview and the code of the selected one. Changing font or
 * range calls fill, which rebuilds the grid and selects its first cell. A selection change calls
 * showSelection, which reads choice(). Each cell keeps its UTF-16 code in Qt::UserRole, and choice
 * and selectCharacter read it from there. The last range lists unfiltered 8-bit codes, and
 * choosing a font named in isSymbolFont switches to that range.
 */
#include "wp/view/dialogs/WpSymbolDialog.h"

#include "platform/ui/DialogButtons.h"
#include "wp/render/WpTextConverter.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace kv::wp {

namespace {

// A named set of inclusive from/to spans of UTF-16 codes.
struct Range
{
    const char *name;
    std::vector<std::pair<char16_t, char16_t>> spans;
};

const std::vector<Range> &ranges()
{
    // The last entry must stay last: rangeCharacters and the symbol-font switch both treat the
    // final index as the unfiltered 8-bit range.
    static const std::vector<Range> r = {
        {"Standardzeichen", {{0x21, 0x7E}, {0xA1, 0xFF}}},
        {"Häkchen und Kästchen", {{0x2610, 0x2612}, {0x2713, 0x2718}, {0x25A0, 0x25A1}, {0x25CB, 0x25CF}}},
        {"Pfeile", {{0x2190, 0x21FF}}},
        {"Griechisch", {{0x0391, 0x03A1}, {0x03A3, 0x03A9}, {0x03B1, 0x03C9}}},
        {"Mathematische Zeichen", {{0x2200, 0x22FF}}},
        {"Währungszeichen", {{0x20A0, 0x20C0}}},
        {"Satzzeichen", {{0x2010, 0x2027}, {0x2030, 0x205E}}},
        {"Geometrische Formen", {{0x25A0, 0x25FF}}},
        {"Dingbats", {{0x2701, 0x27BF}}},
        {"Zeichen für Symbolschriften (32-255)", {{0x20, 0x7E}, {0xA0, 0xFF}}},
    };
    return r;
}

bool isSymbolFont(const QString &name)
{
    // Fonts for which the dialog jumps to the last range; matched in full, ignoring case.
    static const QStringList symbols = {QStringLiteral("Symbol"), QStringLiteral("Wingdings"),
                                        QStringLiteral("Wingdings 2"), QStringLiteral("Wingdings 3"),
                                        QStringLiteral("Webdings")};
    return symbols.contains(name, Qt::CaseInsensitive);
}

} // namespace

QStringList WpSymbolDialog::rangeNames()
{
    QStringList names;
    for (const auto &r : ranges())
        names << QString::fromUtf8(r.name);
    return names;
}

std::vector<char16_t> WpSymbolDialog::rangeCharacters(int range)
{
    std::vector<char16_t> out;
    if (range < 0 || size_t(range) >= ranges().size())
        return out;
    // Only the last range skips the filter; every other range drops unassigned, non-printing and
    // space characters inside its spans.
    const bool eightBit = size_t(range) == ranges().size() - 1;
    for (const auto &[from, to] : ranges()[size_t(range)].spans)
        for (char16_t c = from; c <= to; ++c) {
            const QChar ch(c);
            if (eightBit || (ch.isPrint() && !ch.isSpace() && ch.category() != QChar::Other_NotAssigned))
                out.push_back(c);
        }
    return out;
}

WpSymbolDialog::WpSymbolDialog(const QString &currentFont, QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Symbol einfügen"));
    auto *top = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    m_font = new QComboBox(this);
    m_font->setObjectName(QStringLiteral("font"));
    QStringList fonts;
    // The current font comes first so it is preselected, then the installed fonts of this list in
    // order, then every other installed family once.
    if (!currentFont.isEmpty())
        fonts << currentFont;
    const QStringList installed = QFontDatabase::families();
    for (const char *s : {"Symbol", "Wingdings", "Wingdings 2", "Wingdings 3", "Webdings", "OpenSymbol",
                          "Standard Symbols PS", "Dingbats", "DejaVu Sans", "Noto Sans Symbols", "Noto Sans Symbols2"})
        if (installed.contains(QLatin1String(s), Qt::CaseInsensitive) && !fonts.contains(QLatin1String(s)))
            fonts << QLatin1String(s);
    for (const QString &f : installed)
        if (!fonts.contains(f, Qt::CaseInsensitive))
            fonts << f;
    m_font->addItems(fonts);
    form->addRow(QStringLiteral("&Schriftart:"), m_font);
    m_range = new QComboBox(this);
    m_range->setObjectName(QStringLiteral("range"));
    m_range->addItems(rangeNames());
    form->addRow(QStringLiteral("&Zeichenbereich:"), m_range);
    top->addLayout(form);

    m_grid = new QTableWidget(this);
    m_grid->setObjectName(QStringLiteral("grid"));
    m_grid->setColumnCount(Columns);
    m_grid->horizontalHeader()->hide();
    m_grid->verticalHeader()->hide();
    m_grid->horizontalHeader()->setDefaultSectionSize(30);
    m_grid->verticalHeader()->setDefaultSectionSize(30);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    // Room for Columns cells of 30 px plus 24 px, and for seven rows.
    m_grid->setMinimumSize(30 * Columns + 24, 30 * 7);
    top->addWidget(m_grid, 1);

    auto *info = new QHBoxLayout;
    m_preview = new QLabel(this);
    m_preview->setMinimumSize(64, 64);
    m_preview->setAlignment(Qt::AlignCenter);
    m_preview->setFrameShape(QFrame::StyledPanel);
    m_code = new QLabel(this);
    info->addWidget(m_preview);
    info->addWidget(m_code, 1);
    top->addLayout(info);

    auto *buttons = kv::okCancelButtons(this, QStringLiteral("Einfügen"));
    top->addWidget(buttons);

    // Switching to a symbol font jumps to the 8-bit range before fill runs; fill is also called
    // here because the range may already be that one and then emits no signal.
    connect(m_font, &QComboBox::currentIndexChanged, this, [this] {
        if (isSymbolFont(m_font->currentText()))
            m_range->setCurrentIndex(m_range->count() - 1);
        fill();
    });
    connect(m_range, &QComboBox::currentIndexChanged, this, &WpSymbolDialog::fill);
    connect(m_grid, &QTableWidget::itemSelectionChanged, this, &WpSymbolDialog::showSelection);
    connect(m_grid, &QTableWidget::itemDoubleClicked, this, [this](QTableWidgetItem *) { accept(); });
    // The same switch for the starting font, so the grid opens on the 8-bit range.
    if (isSymbolFont(currentFont))
        m_range->setCurrentIndex(m_range->count() - 1);
    fill();
}

void WpSymbolDialog::fill()
{
    const auto chars = rangeCharacters(m_range->currentIndex());
    QFont f(WpTextConverter::drawingFamily(m_font->currentText()));
    f.setPointSize(14);
    m_grid->clear();
    // Rows are the character count divided by Columns, rounded up, so the last row may be partly
    // empty.
    m_grid->setRowCount(int((chars.size() + Columns - 1) / Columns));
    for (size_t i = 0; i < chars.size(); ++i) {
        auto *item = new QTableWidgetItem(QString(QChar(chars[i])));
        item->setFont(f);
        item->setTextAlignment(Qt::AlignCenter);
        // The code is stored apart from the text so choice and selectCharacter don't depend on the
        // cell's display.
        item->setData(Qt::UserRole, int(chars[i]));
        m_grid->setItem(int(i) / Columns, int(i) % Columns, item);
    }
    if (!chars.empty())
        m_grid->setCurrentCell(0, 0);
    showSelection();
}

void WpSymbolDialog::showSelection()
{
    const WpSymbolChoice c = choice();
    QFont f(WpTextConverter::drawingFamily(c.fontName));
    f.setPointSize(28);
    m_preview->setFont(f);
    // A null character, meaning no current cell, clears both labels.
    m_preview->setText(c.character.isNull() ? QString() : QString(c.character));
    const int code = c.character.unicode();
    m_code->setText(c.character.isNull()
                        ? QString()
                        : QStringLiteral("Zeichencode: %1 (U+%2)")
                              .arg(code)
                              .arg(QString::number(code, 16).toUpper().rightJustified(4, QLatin1Char('0'))));
}

void WpSymbolDialog::setFontName(const QString &name)
{
    // A font not in the list is inserted at the top so it can still be chosen.
    int i = m_font->findText(name, Qt::MatchFixedString);
    if (i < 0) {
        m_font->insertItem(0, name);
        i = 0;
    }
    m_font->setCurrentIndex(i);
}

void WpSymbolDialog::setRange(int range)
{
    m_range->setCurrentIndex(range);
}

bool WpSymbolDialog::selectCharacter(QChar c)
{
    // Searches only the grid of the current range and returns false when the character isn't shown
    // there.
    for (int r = 0; r < m_grid->rowCount(); ++r)
        for (int col = 0; col < m_grid->columnCount(); ++col)
            if (auto *item = m_grid->item(r, col); item && item->data(Qt::UserRole).toInt() == c.unicode()) {
                m_grid->setCurrentCell(r, col);
                return true;
            }
    return false;
}

WpSymbolChoice WpSymbolDialog::choice() const
{
    WpSymbolChoice c;
    c.fontName = m_font->currentText();
    // Without a current cell the character stays null.
    if (auto *item = m_grid->currentItem())
        c.character = QChar(char16_t(item->data(Qt::UserRole).toInt()));
    return c;
}

bool WpSymbolDialog::edit(QWidget *parent, const QString &currentFont, WpSymbolChoice *choice)
{
    WpSymbolDialog dialog(currentFont, parent);
    // OK with no character returns false like Cancel and leaves *choice untouched.
    if (dialog.exec() != QDialog::Accepted || dialog.choice().character.isNull())
        return false;
    if (choice)
        *choice = dialog.choice();
    return true;
}

} // namespace kv::wp
