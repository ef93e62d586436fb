#include "wp/view/dialogs/WpBulletDialog.h"

#include "platform/ui/DialogButtons.h"
#include "wp/model/WpAttributes.h"
#include "wp/view/dialogs/WpDialogSupport.h"
#include "wp/view/dialogs/WpLengthSpin.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

namespace kv::wp {

using namespace dialogs;

namespace {

struct Preset
{
    const char *label;
    int mode;
    char16_t bullet; // 0 for numberings
    const char *after;
};

const Preset kPresets[] = {
    {"Ohne", 0, 0, ""},
    {"\u2022  Punkt", NumBullet, 0x2022, ""},
    {"\u25E6  Kreis", NumCircle, 0x25E6, ""},
    {"\u25AA  Quadrat", NumSquare, 0x25AA, ""},
    {"\u2013  Strich", NumBullet, 0x2013, ""},
    {"\u2713  Häkchen", NumBullet, 0x2713, ""},
    {"\u27A2  Pfeil", NumBullet, 0x27A2, ""},
    {"1.  2.  3.", NumDecimal, 0, "."},
    {"1)  2)  3)", NumDecimal, 0, ")"},
    {"a)  b)  c)", NumLowerLetter, 0, ")"},
    {"A.  B.  C.", NumUpperLetter, 0, "."},
    {"I.  II.  III.", NumUpperRoman, 0, "."},
    {"i.  ii.  iii.", NumLowerRoman, 0, "."},
};

// The attributes that make up a look; two styles with equal values here look the same.
const int kLookAttrs[] = {NumberMode, NumberTEXTB, NumberTEXTA, NumberTEXT, Number_STARTAT, NumberINDENT};

bool sameLook(const WpAttributeSet &a, const WpAttributeSet &b)
{
    for (int attr : kLookAttrs) {
        if (a.has(attr) != b.has(attr))
            return false;
        if (a.value(attr) != b.value(attr) || a.text(attr) != b.text(attr))
            return false;
    }
    return true;
}

} // namespace

int WpBulletDialog::presetCount()
{
    return int(std::size(kPresets));
}

QString WpBulletDialog::presetLabel(int preset)
{
    return preset >= 0 && preset < presetCount() ? QString::fromUtf8(kPresets[preset].label) : QString();
}

bool WpBulletDialog::presetIsNumbering(int preset)
{
    return preset > 0 && preset < presetCount() && kPresets[preset].bullet == 0;
}

WpAttributeSet WpBulletDialog::numberAttributes(int preset, int indent, int startAt)
{
    WpAttributeSet a;
    if (preset <= 0 || preset >= presetCount())
        return a;
    const Preset &p = kPresets[preset];
    a.set(NumberMode, p.mode);
    if (p.bullet)
        a.setText(NumberTEXT, QString(QChar(p.bullet)));
    else
        a.setText(NumberTEXTA, QString::fromLatin1(p.after));
    if (!p.bullet && startAt != 1)
        a.set(Number_STARTAT, startAt);
    a.set(NumberINDENT, indent);
    return a;
}

int WpBulletDialog::presetOf(const WpNumberStyle &style)
{
    const WpAttributeSet &a = style.attrs;
    for (int i = 1; i < presetCount(); ++i) {
        const Preset &p = kPresets[i];
        if (a.value(NumberMode) != p.mode || !a.text(NumberTEXTB).isEmpty())
            continue;
        if (p.bullet ? a.text(NumberTEXT) == QString(QChar(p.bullet))
                     : a.text(NumberTEXT).isEmpty() && a.text(NumberTEXTA) == QLatin1String(p.after))
            return i;
    }
    return -1;
}

int WpBulletDialog::ensureNumberStyle(WpDocument &doc, const WpAttributeSet &attrs)
{
    int highest = 0;
    for (const WpNumberStyle &n : doc.numberStyles) {
        if (n.group == 0 && sameLook(n.attrs, attrs))
            return n.number;
        highest = std::max(highest, n.number);
    }
    WpNumberStyle ns;
    ns.number = highest + 1;
    ns.attrs = attrs;
    doc.numberStyles.push_back(ns);
    return ns.number;
}

WpBulletDialog::WpBulletDialog(const WpDocument &doc, const WpAttributeSet &current, QWidget *parent)
    : QDialog(parent), m_current(current)
{
    setWindowTitle(QStringLiteral("Nummerierung und Aufzählung"));
    auto *top = new QVBoxLayout(this);
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("looks"));
    QFont big = m_list->font();
    big.setPointSizeF(big.pointSizeF() * 1.2);
    m_list->setFont(big);
    for (int i = 0; i < presetCount(); ++i)
        m_list->addItem(presetLabel(i));
    m_list->setMinimumHeight(260);
    top->addWidget(m_list, 1);

    auto *form = new QFormLayout;
    m_indent = new WpLengthSpin(WpLengthSpin::Centimetres, 0, 10, false, this);
    m_indent->setObjectName(QStringLiteral("indent"));
    form->addRow(QStringLiteral("&Einzug:"), m_indent);
    m_startAt = new QSpinBox(this);
    m_startAt->setObjectName(QStringLiteral("startAt"));
    m_startAt->setRange(0, 9999);
    form->addRow(QStringLiteral("&Beginnen mit:"), m_startAt);
    top->addLayout(form);

    auto *buttons = kv::okCancelButtons(this);
    top->addWidget(buttons);

    // the current look
    int indent = DefaultIndent;
    int startAt = 1;
    if (current.has(NumberStyle)) {
        if (current.value(NumberStyle) == 0) {
            m_initialPreset = 0;
        } else if (const WpNumberStyle *ns = doc.numberStyle(current.value(NumberStyle))) {
            m_initialPreset = presetOf(*ns);
            indent = ns->attrs.value(NumberINDENT, DefaultIndent);
            startAt = ns->attrs.value(Number_STARTAT, 1);
        }
    }
    m_indent->setTwips(indent);
    m_startAt->setValue(startAt);
    m_list->setCurrentRow(m_initialPreset);
    connect(m_list, &QListWidget::currentRowChanged, this, &WpBulletDialog::updateControls);
    connect(m_list, &QListWidget::itemDoubleClicked, this, [this] { accept(); });
    updateControls();
}

void WpBulletDialog::updateControls()
{
    const int p = preset();
    m_indent->setEnabled(p > 0);
    m_startAt->setEnabled(presetIsNumbering(p));
}

int WpBulletDialog::preset() const
{
    return m_list->currentRow();
}

void WpBulletDialog::setPreset(int preset)
{
    m_list->setCurrentRow(preset);
}

void WpBulletDialog::setIndent(int twips)
{
    m_indent->setTwips(twips);
}

void WpBulletDialog::setStartAt(int value)
{
    m_startAt->setValue(value);
}

WpAttributeSet WpBulletDialog::apply(WpDocument &doc) const
{
    WpAttributeSet out;
    const int p = preset();
    if (p < 0)
        return out; // nothing chosen: leave the paragraphs as they are
    int number = 0;
    if (p > 0)
        number =
            ensureNumberStyle(doc, numberAttributes(p, m_indent->twips().value_or(DefaultIndent), m_startAt->value()));
    if (!m_current.has(NumberStyle) || m_current.value(NumberStyle) != number) {
        out.set(NumberStyle, number);
        if (number != 0)
            out.set(NumberLevel, 1); // a simple list: a paragraph of an outline level moves to the first
    }
    return out;
}

bool WpBulletDialog::edit(QWidget *parent, WpDocument *doc, const WpAttributeSet &current, WpAttributeSet *changes)
{
    if (!doc)
        return false;
    WpBulletDialog dialog(*doc, current, parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    const WpAttributeSet c = dialog.apply(*doc);
    if (changes)
        *changes = c;
    return true;
}

} // namespace kv::wp
