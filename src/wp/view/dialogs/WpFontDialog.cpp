/*
 * Builds the "Zeichen" dialog, converts between an attribute set and WpFontValues, and turns the
 * user's choices into a change set. fromAttributes() reads the attributes common to the selection,
 * setValues() loads them into the widgets, values() reads the widgets back, and changes() compares
 * both and keeps only what differs. Undecided state travels as std::nullopt, as a blank combo box
 * or as a partly checked box, and such values never produce a change. updatePreview() redraws the
 * sample when font, size, styles or colours change, and accept() refuses an unparsable size before
 * the dialog closes.
 */
#include "wp/view/dialogs/WpFontDialog.h"

#include "platform/ui/DialogButtons.h"
#include "base/UiService.h"
#include "wp/model/WpAttributes.h"
#include "wp/render/WpTextConverter.h"
#include "wp/view/dialogs/WpColorCombo.h"
#include "wp/view/dialogs/WpDialogSupport.h"
#include "wp/view/dialogs/WpLengthSpin.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace kv::wp {

using namespace dialogs;

namespace {

// Super- and subscript are decided together through the position combo box; it shows a value only
// when both bits are decided.
constexpr int PositionBits = afsSuper | afsSub;

// Any bit without its own case, including an offered bit not listed here, is labelled
// "&Verborgen".
const char *styleLabel(int bit)
{
    switch (bit) {
    case afsBold:
        return "&Fett";
    case afsItalic:
        return "&Kursiv";
    case afsUnderline:
        return "&Unterstrichen";
    case afsStrikeOut:
        return "&Durchgestrichen";
    case afsSmallCaps:
        return "Kapi&tälchen";
    case afsUppercaseStyle:
        return "&Großbuchstaben";
    default:
        return "&Verborgen";
    }
}

// Hundredths of a point to text with at most two decimals and a comma. Example: 1050 gives
// "10.50", dropping zeros gives "10.5", then "10,5"; 1200 gives "12.00", then "12." and "12".
QString sizeText(int hundredths)
{
    QString s = QString::number(hundredths / 100.0, 'f', 2);
    while (s.endsWith(QLatin1Char('0')))
        s.chop(1);
    if (s.endsWith(QLatin1Char('.')))
        s.chop(1);
    return s.replace(QLatin1Char('.'), QLatin1Char(','));
}

// Size text to hundredths of a point; false for a text that is no size from 1 to 1638 points.
bool parseSize(const QString &text, int *hundredths)
{
    double pt = 0;
    if (!parseDecimal(text, &pt) || pt < 1.0 || pt > 1638.0)
        return false;
    *hundredths = int(std::lround(pt * 100.0));
    return true;
}

} // namespace

WpFontValues WpFontValues::fromAttributes(const WpAttributeSet &set)
{
    WpFontValues v;
    // An empty font name, or a size of zero or less, counts as undecided.
    if (set.has(CharFont) && !set.text(CharFont).isEmpty())
        v.fontName = set.text(CharFont);
    if (set.has(CharFontSize) && set.value(CharFontSize) > 0)
        v.size = set.value(CharFontSize);
    v.styleMask = decidedStyleBits(set);
    v.styleOn = onStyleBits(set);
    if (set.has(CharColor))
        v.color = quint32(set.value(CharColor));
    if (set.has(CharBGColor))
        v.background = quint32(set.value(CharBGColor));
    if (set.has(CharSpacing))
        v.spacing = set.value(CharSpacing);
    return v;
}

WpAttributeSet WpFontDialog::changes(const WpAttributeSet &current, const WpFontValues &values)
{
    const WpFontValues cur = WpFontValues::fromAttributes(current);
    WpAttributeSet out;
    // font names compare without regard to case, as the fonts themselves do
    if (values.fontName && !values.fontName->trimmed().isEmpty() &&
        (!cur.fontName || values.fontName->trimmed().compare(*cur.fontName, Qt::CaseInsensitive) != 0))
        out.setText(CharFont, values.fontName->trimmed());
    // A size is written only when positive and different from the current one, which includes an
    // undecided current size.
    if (values.size && *values.size > 0 && values.size != cur.size)
        out.set(CharFontSize, *values.size);
    // a bit changes when the user decided it and it was undecided or had the other state
    const int changed = values.styleMask & ~(cur.styleMask & ~(cur.styleOn ^ values.styleOn));
    // Example: current mask bold|italic with bold on, new mask bold|italic with both on; the XOR
    // is italic, the decided bits that agree are bold, so only italic changes and CharStyleON
    // becomes italic.
    if (changed) {
        out.set(CharStyleMask, changed);
        // Masking with changed keeps bits outside the change out of CharStyleON.
        out.set(CharStyleON, values.styleOn & changed);
    }
    // An unset colour, background or spacing (std::nullopt) never produces a change; a set value
    // different from the current one, including an undecided current, does.
    if (values.color && values.color != cur.color)
        out.set(CharColor, qint32(*values.color));
    if (values.background && values.background != cur.background)
        out.set(CharBGColor, qint32(*values.background));
    if (values.spacing && values.spacing != cur.spacing)
        out.set(CharSpacing, *values.spacing);
    return out;
}

WpFontDialog::WpFontDialog(const WpAttributeSet &current, QWidget *parent) : QDialog(parent), m_current(current)
{
    setWindowTitle(QStringLiteral("Zeichen"));
    auto *top = new QVBoxLayout(this);

    auto *form = new QFormLayout;
    m_font = new QComboBox(this);
    m_font->setObjectName(QStringLiteral("font"));
    m_font->setEditable(true);
    // Editable with NoInsert: a typed name that is not listed is taken as text but not added to
    // the list.
    m_font->setInsertPolicy(QComboBox::NoInsert);
    QStringList families = QFontDatabase::families();
    // Three common families join the list when the font database lacks them, so they can still be
    // picked by name.
    for (const char *common : {"Arial", "Times New Roman", "Courier New"})
        if (!families.contains(QLatin1String(common)))
            families << QLatin1String(common);
    families.sort(Qt::CaseInsensitive);
    m_font->addItems(families);
    m_font->setMinimumContentsLength(24);
    form->addRow(QStringLiteral("&Schriftart:"), m_font);

    m_size = new QComboBox(this);
    m_size->setObjectName(QStringLiteral("size"));
    m_size->setEditable(true);
    m_size->setInsertPolicy(QComboBox::NoInsert);
    // Preset sizes in hundredths of a point, shown through sizeText: 800 as "8", 1050 as "10,5".
    for (int s : {800, 900, 1000, 1050, 1100, 1200, 1400, 1600, 1800, 2000, 2200, 2400, 2800, 3600, 4800, 7200})
        m_size->addItem(sizeText(s));
    form->addRow(QStringLiteral("Schrift&grad:"), m_size);
    top->addLayout(form);

    auto *styleBox = new QGroupBox(QStringLiteral("Schriftschnitt"), this);
    auto *grid = new QGridLayout(styleBox);
    for (size_t i = 0; i < std::size(OfferedStyles); ++i) {
        m_styles[i] = new QCheckBox(QString::fromUtf8(styleLabel(OfferedStyles[i])), styleBox);
        m_styles[i]->setObjectName(QStringLiteral("style%1").arg(OfferedStyles[i]));
        // Two boxes per row: index i goes to row i/2, column i%2, so the seven boxes fill four
        // rows.
        grid->addWidget(m_styles[i], int(i) / 2, int(i) % 2);
    }
    form->addRow(styleBox);

    auto *more = form; // one form: all labels share one column
    m_position = new QComboBox(this);
    m_position->setObjectName(QStringLiteral("position"));
    // The index order (0 normal, 1 super, 2 sub) is what setValues() and values() map to the
    // position bits.
    m_position->addItems({QStringLiteral("Normal"), QStringLiteral("Hochgestellt"), QStringLiteral("Tiefgestellt")});
    more->addRow(QStringLiteral("&Position:"), m_position);
    m_color = new WpColorCombo(ColorAutomatic, QStringLiteral("Automatisch"), this);
    m_color->setObjectName(QStringLiteral("color"));
    more->addRow(QStringLiteral("F&arbe:"), m_color);
    m_background = new WpColorCombo(ColorNone, QStringLiteral("Keine"), this);
    m_background->setObjectName(QStringLiteral("background"));
    more->addRow(QStringLiteral("&Hintergrund:"), m_background);
    m_spacing = new WpLengthSpin(WpLengthSpin::Points, -100, 100, true, this);
    m_spacing->setObjectName(QStringLiteral("spacing"));
    more->addRow(QStringLiteral("&Zeichenabstand:"), m_spacing);

    auto *previewBox = new QGroupBox(QStringLiteral("Vorschau"), this);
    auto *pl = new QVBoxLayout(previewBox);
    m_preview = new QLabel(QStringLiteral("AaBbCcÄäÖöÜü"), previewBox);
    m_preview->setAlignment(Qt::AlignCenter);
    m_preview->setMinimumHeight(56);
    pl->addWidget(m_preview);
    top->addWidget(previewBox);

    auto *buttons = kv::okCancelButtons(this);
    top->addWidget(buttons);

    // The widgets are filled before the signals are connected, so loading does not fire
    // updatePreview(); it runs once explicitly below.
    setValues(WpFontValues::fromAttributes(current));

    connect(m_font, &QComboBox::currentTextChanged, this, &WpFontDialog::updatePreview);
    connect(m_size, &QComboBox::currentTextChanged, this, &WpFontDialog::updatePreview);
    for (auto *c : m_styles)
        connect(c, &QCheckBox::stateChanged, this, &WpFontDialog::updatePreview);
    connect(m_color, &QComboBox::currentIndexChanged, this, &WpFontDialog::updatePreview);
    connect(m_background, &QComboBox::currentIndexChanged, this, &WpFontDialog::updatePreview);
    updatePreview();
}

void WpFontDialog::setValues(const WpFontValues &v)
{
    // Clearing the index first lets an undecided name show as an empty field; a name found in the
    // list with MatchFixedString, which ignores case, then selects that entry.
    m_font->setCurrentIndex(-1);
    m_font->setEditText(v.fontName.value_or(QString()));
    if (v.fontName) {
        const int i = m_font->findText(*v.fontName, Qt::MatchFixedString);
        if (i >= 0)
            m_font->setCurrentIndex(i);
    }
    m_size->setCurrentIndex(-1);
    m_size->setEditText(v.size ? sizeText(*v.size) : QString());
    for (size_t i = 0; i < std::size(OfferedStyles); ++i) {
        const int bit = OfferedStyles[i];
        const bool decided = (v.styleMask & bit) != 0;
        // An undecided box is tristate and starts partly checked; a decided box is two-state.
        m_styles[i]->setTristate(!decided);
        m_styles[i]->setCheckState(!decided ? Qt::PartiallyChecked : (v.styleOn & bit) ? Qt::Checked : Qt::Unchecked);
    }
    // If either position bit is undecided the combo box is blank (index -1), which values() leaves
    // undecided.
    if ((v.styleMask & PositionBits) != PositionBits)
        m_position->setCurrentIndex(-1);
    else
        m_position->setCurrentIndex((v.styleOn & afsSuper) ? 1 : (v.styleOn & afsSub) ? 2 : 0);
    m_color->setColorValue(v.color);
    m_background->setColorValue(v.background);
    m_spacing->setTwips(v.spacing);
}

WpFontValues WpFontDialog::values() const
{
    WpFontValues v;
    const QString name = m_font->currentText().trimmed();
    if (!name.isEmpty())
        v.fontName = name;
    int size = 0;
    if (parseSize(m_size->currentText(), &size))
        v.size = size;
    for (size_t i = 0; i < std::size(OfferedStyles); ++i) {
        const Qt::CheckState s = m_styles[i]->checkState();
        // A partly checked box leaves its bit out of both masks, so that bit is not changed.
        if (s == Qt::PartiallyChecked)
            continue;
        v.styleMask |= OfferedStyles[i];
        if (s == Qt::Checked)
            v.styleOn |= OfferedStyles[i];
    }
    switch (m_position->currentIndex()) {
    // "Normal" decides both position bits as off.
    case 0:
        v.styleMask |= PositionBits;
        break;
    case 1:
        v.styleMask |= PositionBits;
        v.styleOn |= afsSuper;
        break;
    case 2:
        v.styleMask |= PositionBits;
        v.styleOn |= afsSub;
        break;
    // Index -1 (blank) decides neither position bit.
    default:
        break;
    }
    v.color = m_color->colorValue();
    v.background = m_background->colorValue();
    v.spacing = m_spacing->twips();
    return v;
}

void WpFontDialog::updatePreview()
{
    QFont f = font();
    const QString name = m_font->currentText().trimmed();
    if (!name.isEmpty())
        f.setFamilies({WpTextConverter::drawingFamily(name)});
    int size = 0;
    // The preview size is capped at 36 points so large sizes still fit the label.
    if (parseSize(m_size->currentText(), &size))
        f.setPointSizeF(qMin(size / 100.0, 36.0));
    const WpFontValues v = values();
    f.setBold((v.styleOn & afsBold) != 0);
    f.setItalic((v.styleOn & afsItalic) != 0);
    f.setUnderline((v.styleOn & afsUnderline) != 0);
    f.setStrikeOut((v.styleOn & afsStrikeOut) != 0);
    // Uppercase takes precedence over small caps when both bits are on.
    f.setCapitalization((v.styleOn & afsUppercaseStyle) ? QFont::AllUppercase
                        : (v.styleOn & afsSmallCaps)    ? QFont::SmallCaps
                                                        : QFont::MixedCase);
    m_preview->setFont(f);
    QPalette pal = m_preview->palette();
    const QColor fg = v.color ? colorToQColor(*v.color) : QColor();
    const QColor bg = v.background ? colorToQColor(*v.background) : QColor();
    // An invalid colour, which colorToQColor gives for the automatic and none values, or an
    // undecided one falls back to black text on white.
    pal.setColor(QPalette::WindowText, fg.isValid() ? fg : QColor(Qt::black));
    pal.setColor(QPalette::Window, bg.isValid() ? bg : QColor(Qt::white));
    // Auto-fill is needed for the Window palette colour to paint the label's background.
    m_preview->setAutoFillBackground(true);
    m_preview->setPalette(pal);
}

bool WpFontDialog::edit(QWidget *parent, const WpAttributeSet &current, WpAttributeSet *changes)
{
    WpFontDialog dialog(current, parent);
    // Cancel leaves *changes untouched; a null changes pointer is allowed and only the result is
    // returned.
    if (dialog.exec() != QDialog::Accepted)
        return false;
    if (changes)
        *changes = dialog.changes();
    return true;
}

void WpFontDialog::accept()
{
    int size = 0;
    const QString text = m_size->currentText().trimmed();
    // An empty size field is accepted and keeps the size undecided; other text must parse as 1 to
    // 1638 points. Example: "0,5" and "2000" are refused, "12" is accepted.
    if (!text.isEmpty() && !parseSize(text, &size)) {
        ui().messageBox(QStringLiteral("Bitte geben Sie einen Schriftgrad zwischen 1 und 1638 Punkt ein."),
                        windowTitle());
        m_size->setFocus();
        // Returning without QDialog::accept() keeps the dialog open for correction.
        return;
    }
    QDialog::accept();
}

} // namespace kv::wp
