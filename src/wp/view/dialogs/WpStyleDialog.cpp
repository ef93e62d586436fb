/*
 * Implements the style sheet dialog: a list of the working copy's styles, side buttons that add,
 * rename, delete and edit the chosen style, and a description panel. Every slot works on the
 * WpStyleSheetEdit in m_edit. Afterwards it calls either refresh, which rebuilds the list and
 * reselects a row, or showCurrent, which only redraws the description and the delete button.
 * currentStyle turns the list row into a valid index or -1, and each slot checks it first. The
 * document itself is written only by the static edit, and only after OK.
 */
#include "wp/view/dialogs/WpStyleDialog.h"

#include "platform/ui/DialogButtons.h"
#include "base/UiService.h"
#include "wp/model/WpAttributes.h"
#include "wp/view/dialogs/WpDialogSupport.h"
#include "wp/view/dialogs/WpFontDialog.h"
#include "wp/view/dialogs/WpParagraphDialog.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace kv::wp {

using namespace dialogs;

namespace {

// Formats a twips value as points with at most four significant digits and a decimal comma, so a
// size of 12.5 points reads "12,5 pt".
QString points(int twips)
{
    return QString::number(twipsToPt(twips), 'g', 4).replace(QLatin1Char('.'), QLatin1Char(',')) +
           QStringLiteral(" pt");
}

} // namespace

QString WpStyleDialog::describe(const WpParagraphStyle &style, const std::vector<WpParagraphStyle> &styles)
{
    QStringList parts;
    // A base of -1 or one past the end of the list is simply not mentioned instead of being
    // indexed.
    if (style.base >= 0 && size_t(style.base) < styles.size())
        parts << QStringLiteral("Basiert auf: %1").arg(styles[size_t(style.base)].name);
    const WpAttributeSet &a = style.attrs;
    QStringList font;
    if (a.has(CharFont))
        font << a.text(CharFont);
    // The size is taken as hundredths of a point, so 1150 reads "11,5 pt"; only a positive size is
    // listed.
    if (a.value(CharFontSize) > 0)
        font << QString::number(a.value(CharFontSize) / 100.0, 'g', 4).replace(QLatin1Char('.'), QLatin1Char(',')) +
                    QStringLiteral(" pt");
    const int on = onStyleBits(a);
    const int decided = decidedStyleBits(a);
    // A bit is described only when it is decided; the on bits then pick "Fett" or "Nicht fett", so
    // an undecided bold adds nothing.
    if (decided & afsBold)
        font << ((on & afsBold) ? QStringLiteral("Fett") : QStringLiteral("Nicht fett"));
    if (decided & afsItalic)
        font << ((on & afsItalic) ? QStringLiteral("Kursiv") : QStringLiteral("Nicht kursiv"));
    if (decided & afsUnderline)
        font << ((on & afsUnderline) ? QStringLiteral("Unterstrichen") : QStringLiteral("Nicht unterstrichen"));
    if (!font.isEmpty())
        parts << QStringLiteral("Schrift: ") + font.join(QStringLiteral(", "));
    QStringList par;
    if (a.has(Alignment)) {
        static const char *names[] = {"Links", "Zentriert", "Rechts", "Blocksatz"};
        const int al = a.value(Alignment);
        // Values outside 0..3 have no name in the table and are skipped.
        if (al >= 0 && al <= 3)
            par << QString::fromLatin1(names[al]);
    }
    if (a.has(IndentLeft))
        par << QStringLiteral("Einzug links %1 cm").arg(formatCm(a.value(IndentLeft)));
    if (a.has(IndentFirst))
        par << QStringLiteral("Erste Zeile %1 cm").arg(formatCm(a.value(IndentFirst)));
    if (a.has(SpaceBefore))
        par << QStringLiteral("Abstand vor %1").arg(points(a.value(SpaceBefore)));
    if (a.has(SpaceAfter))
        par << QStringLiteral("Abstand nach %1").arg(points(a.value(SpaceAfter)));
    if (!par.isEmpty())
        parts << QStringLiteral("Absatz: ") + par.join(QStringLiteral(", "));
    if (style.isDefault)
        parts << QStringLiteral("Standardvorlage");
    // Each group gets its own line, so base, font, paragraph and "Standardvorlage" give up to four
    // lines.
    return parts.join(QLatin1Char('\n'));
}

WpStyleDialog::WpStyleDialog(const WpDocument &doc, QWidget *parent) : QDialog(parent), m_edit(doc)
{
    setWindowTitle(QStringLiteral("Stilvorlagen"));
    auto *top = new QVBoxLayout(this);
    auto *row = new QHBoxLayout;
    top->addLayout(row, 1);

    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("styles"));
    m_list->setMinimumSize(220, 240);
    row->addWidget(m_list, 1);

    auto *side = new QVBoxLayout;
    // Creates a side button wired to a slot; autoDefault is off so these buttons don't become the
    // button Enter triggers.
    auto button = [&](const QString &text, void (WpStyleDialog::*slot)()) {
        auto *b = new QPushButton(text, this);
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, slot);
        side->addWidget(b);
        return b;
    };
    button(QStringLiteral("&Neu..."), &WpStyleDialog::newStyle);
    button(QStringLiteral("&Umbenennen..."), &WpStyleDialog::renameStyle);
    // Only the delete button is kept, since showCurrent enables it per selection.
    m_delete = button(QStringLiteral("&Löschen"), &WpStyleDialog::deleteStyle);
    side->addSpacing(12);
    button(QStringLiteral("&Zeichen..."), &WpStyleDialog::editFont);
    button(QStringLiteral("&Absatz..."), &WpStyleDialog::editParagraph);
    side->addStretch(1);
    row->addLayout(side);

    auto *descBox = new QGroupBox(QStringLiteral("Beschreibung"), this);
    auto *dl = new QVBoxLayout(descBox);
    m_description = new QLabel(descBox);
    m_description->setObjectName(QStringLiteral("description"));
    m_description->setWordWrap(true);
    m_description->setMinimumHeight(60);
    m_description->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    dl->addWidget(m_description);
    top->addWidget(descBox);

    auto *buttons = kv::okCancelButtons(this);
    top->addWidget(buttons);

    connect(m_list, &QListWidget::currentRowChanged, this, &WpStyleDialog::showCurrent);
    // A double click edits the font of the style in the current row.
    connect(m_list, &QListWidget::itemDoubleClicked, this, &WpStyleDialog::editFont);
    // Selects the first style, or nothing when there is none, and fills the description.
    refresh(m_edit.styles().empty() ? -1 : 0);
}

void WpStyleDialog::refresh(int select)
{
    // Signals are blocked while the list is rebuilt so clear and setCurrentRow don't run
    // showCurrent on a half-filled list; showCurrent is called once at the end instead.
    const QSignalBlocker block(m_list);
    m_list->clear();
    for (const auto &s : m_edit.styles()) {
        auto *item = new QListWidgetItem(s.name, m_list);
        if (s.isDefault) { // the default style is shown bold
            QFont f = item->font();
            f.setBold(true);
            item->setFont(f);
        }
    }
    // select is -1 for no selection or the row the caller wants, such as the index of a newly
    // added style.
    m_list->setCurrentRow(select);
    showCurrent();
}

void WpStyleDialog::showCurrent()
{
    const int i = currentStyle();
    const auto &styles = m_edit.styles();
    m_description->setText(i >= 0 ? describe(styles[size_t(i)], styles) : QString());
    // The default style can't be deleted, so its delete button is disabled; remove refuses it as
    // well.
    m_delete->setEnabled(i >= 0 && !styles[size_t(i)].isDefault);
}

int WpStyleDialog::currentStyle() const
{
    const int i = m_list->currentRow();
    // A row beyond the working copy counts as no style.
    return i >= 0 && size_t(i) < m_edit.styles().size() ? i : -1;
}

void WpStyleDialog::setCurrentStyle(int index)
{
    m_list->setCurrentRow(index);
}

void WpStyleDialog::newStyle()
{
    QString name = QStringLiteral("Neue Vorlage");
    // Repeats the prompt after each refusal, showing the German message, until a name is accepted
    // or the prompt is cancelled.
    for (;;) {
        if (!ui().inputText(QStringLiteral("Neue Stilvorlage"), QStringLiteral("Name der neuen Stilvorlage:"), name))
            return;
        int index = -1;
        // The current style becomes the base of the new one; add turns an invalid base into -1.
        const QString problem = m_edit.add(name, currentStyle(), &index);
        if (problem.isEmpty()) {
            refresh(index);
            return;
        }
        ui().messageBox(problem, windowTitle());
    }
}

void WpStyleDialog::renameStyle()
{
    const int i = currentStyle();
    if (i < 0)
        return;
    QString name = m_edit.styles()[size_t(i)].name;
    for (;;) {
        if (!ui().inputText(QStringLiteral("Stilvorlage umbenennen"), QStringLiteral("Neuer Name:"), name))
            return;
        const QString problem = m_edit.rename(i, name);
        if (problem.isEmpty()) {
            refresh(i);
            return;
        }
        ui().messageBox(problem, windowTitle());
    }
}

void WpStyleDialog::deleteStyle()
{
    const int i = currentStyle();
    if (i < 0)
        return;
    const QString problem = m_edit.remove(i);
    if (!problem.isEmpty()) {
        ui().messageBox(problem, windowTitle());
        return;
    }
    // Keeps the same row, or the new last row when the last style was deleted: with three styles,
    // deleting index 2 selects min(2, 1) = 1.
    refresh(qMin(i, int(m_edit.styles().size()) - 1));
}

void WpStyleDialog::editFont()
{
    const int i = currentStyle();
    if (i < 0)
        return;
    // The font dialog gets the style's whole attribute set; its changes are merged into that copy
    // and stored through setAttributes.
    WpAttributeSet attrs = m_edit.styles()[size_t(i)].attrs;
    WpAttributeSet changes;
    if (!WpFontDialog::edit(this, attrs, &changes))
        return;
    mergeAttributes(attrs, changes);
    m_edit.setAttributes(i, attrs);
    showCurrent();
}

void WpStyleDialog::editParagraph()
{
    const int i = currentStyle();
    if (i < 0)
        return;
    WpAttributeSet attrs = m_edit.styles()[size_t(i)].attrs;
    WpAttributeSet changes;
    // No page-break pointer is passed, so the paragraph dialog shows no page-break box for styles.
    if (!WpParagraphDialog::edit(this, attrs, &changes))
        return;
    mergeAttributes(attrs, changes);
    m_edit.setAttributes(i, attrs);
    showCurrent();
}

bool WpStyleDialog::edit(QWidget *parent, WpDocument *doc)
{
    // A null document is reported like a cancel.
    if (!doc)
        return false;
    WpStyleDialog dialog(*doc, parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // Only an accepted dialog writes back; on cancel the working copy is dropped with the dialog.
    dialog.changes().commit(*doc);
    return true;
}

} // namespace kv::wp
