#include "wp/view/dialogs/WpBorderDialog.h"

#include "platform/ui/DialogButtons.h"
#include "wp/model/WpAttributes.h"
#include "wp/view/dialogs/WpColorCombo.h"
#include "wp/view/dialogs/WpDialogSupport.h"
#include "wp/view/dialogs/WpLengthSpin.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace kv::wp {

using namespace dialogs;

namespace {

const int kPadding[4] = {PaddingLeft, PaddingTop, PaddingRight, PaddingBottom};

} // namespace

WpBorderValues WpBorderValues::fromAttributes(const WpAttributeSet &set)
{
    WpBorderValues v;
    for (int side = 0; side < 4; ++side) {
        if (set.has(BorderTypeL + side))
            v.sides[side] = set.value(BorderTypeL + side) > 0 ? Qt::Checked : Qt::Unchecked;
        else if (set.has(BorderType))
            v.sides[side] =
                set.value(BorderType) > 0 && (set.value(BorderFlags, 15) & (1 << side)) ? Qt::Checked : Qt::Unchecked;
    }
    if (set.has(BorderWidth))
        v.width = set.value(BorderWidth);
    if (set.has(BorderColor))
        v.color = quint32(set.value(BorderColor));
    bool samePadding = set.has(kPadding[0]);
    for (int side = 1; side < 4 && samePadding; ++side)
        samePadding = set.has(kPadding[side]) && set.value(kPadding[side]) == set.value(kPadding[0]);
    if (samePadding)
        v.distance = set.value(kPadding[0]);
    if (set.has(BGColor))
        v.shading = quint32(set.value(BGColor));
    return v;
}

WpAttributeSet WpBorderDialog::changes(const WpAttributeSet &current, const WpBorderValues &values)
{
    const WpBorderValues cur = WpBorderValues::fromAttributes(current);
    WpAttributeSet out;
    bool sidesChanged = false;
    bool allDecided = true;
    for (int side = 0; side < 4; ++side) {
        if (values.sides[side] == Qt::PartiallyChecked) {
            allDecided = false;
            continue;
        }
        if (values.sides[side] != cur.sides[side])
            sidesChanged = true;
    }
    if (sidesChanged) {
        int flags = 0;
        for (int side = 0; side < 4; ++side) {
            if (values.sides[side] == Qt::PartiallyChecked)
                continue;
            const bool on = values.sides[side] == Qt::Checked;
            out.set(BorderTypeL + side, on ? 1 : 0);
            if (on)
                flags |= 1 << side;
        }
        if (allDecided) {
            out.set(BorderType, flags ? 1 : 0);
            out.set(BorderFlags, flags ? flags : 15);
        }
    }
    if (values.width && values.width != cur.width) {
        out.set(BorderWidth, *values.width);
        for (int side = 0; side < 4; ++side)
            if (current.has(BorderWidthL + side))
                out.set(BorderWidthL + side, *values.width);
    }
    if (values.color && values.color != cur.color) {
        out.set(BorderColor, qint32(*values.color));
        for (int side = 0; side < 4; ++side)
            if (current.has(BorderColorL + side))
                out.set(BorderColorL + side, qint32(*values.color));
    }
    if (values.distance && values.distance != cur.distance)
        for (int attr : kPadding)
            out.set(attr, *values.distance);
    if (values.shading && values.shading != cur.shading)
        out.set(BGColor, qint32(*values.shading));
    return out;
}

WpBorderDialog::WpBorderDialog(const WpAttributeSet &current, QWidget *parent) : QDialog(parent), m_current(current)
{
    setWindowTitle(QStringLiteral("Rahmen und Schattierung"));
    auto *top = new QVBoxLayout(this);

    auto *frame = new QGroupBox(QStringLiteral("Rahmen"), this);
    auto *fl = new QVBoxLayout(frame);
    auto *presets = new QHBoxLayout;
    auto *none = new QPushButton(QStringLiteral("&Ohne"), frame);
    auto *box = new QPushButton(QStringLiteral("&Kasten"), frame);
    none->setAutoDefault(false);
    box->setAutoDefault(false);
    presets->addWidget(none);
    presets->addWidget(box);
    presets->addStretch(1);
    fl->addLayout(presets);
    connect(none, &QPushButton::clicked, this, [this] { setAllSides(false); });
    connect(box, &QPushButton::clicked, this, [this] { setAllSides(true); });

    auto *sides = new QGridLayout;
    const char *names[4] = {"&Links", "&Oben", "&Rechts", "&Unten"};
    const char *objects[4] = {"left", "top", "right", "bottom"};
    // arranged like the paragraph: top above, left and right beside, bottom below
    const int pos[4][2] = {{1, 0}, {0, 1}, {1, 2}, {2, 1}};
    for (int side = 0; side < 4; ++side) {
        m_sides[side] = new QCheckBox(QString::fromUtf8(names[side]), frame);
        m_sides[side]->setObjectName(QLatin1String(objects[side]));
        sides->addWidget(m_sides[side], pos[side][0], pos[side][1], Qt::AlignCenter);
    }
    fl->addLayout(sides);

    auto *form = new QFormLayout;
    m_width = new WpLengthSpin(WpLengthSpin::Points, 0.25, 6, true, frame);
    m_width->setSingleStep(0.25);
    m_width->setDecimals(2);
    m_width->setObjectName(QStringLiteral("width"));
    form->addRow(QStringLiteral("Linien&breite:"), m_width);
    m_color = new WpColorCombo(0, QString(), frame);
    m_color->setObjectName(QStringLiteral("color"));
    form->addRow(QStringLiteral("&Farbe:"), m_color);
    m_distance = new WpLengthSpin(WpLengthSpin::Points, 0, 31, true, frame);
    m_distance->setObjectName(QStringLiteral("distance"));
    form->addRow(QStringLiteral("Abstand &zum Text:"), m_distance);
    fl->addLayout(form);
    top->addWidget(frame);

    auto *shade = new QGroupBox(QStringLiteral("Schattierung"), this);
    auto *sl = new QFormLayout(shade);
    m_shading = new WpColorCombo(ColorNone, QStringLiteral("Keine"), shade);
    m_shading->setObjectName(QStringLiteral("shading"));
    sl->addRow(QStringLiteral("&Hintergrundfarbe:"), m_shading);
    top->addWidget(shade);

    auto *buttons = kv::okCancelButtons(this);
    top->addWidget(buttons);

    setValues(WpBorderValues::fromAttributes(current));
}

void WpBorderDialog::setAllSides(bool on)
{
    for (auto *s : m_sides)
        s->setCheckState(on ? Qt::Checked : Qt::Unchecked);
}

void WpBorderDialog::setValues(const WpBorderValues &v)
{
    for (int side = 0; side < 4; ++side) {
        m_sides[side]->setTristate(v.sides[side] == Qt::PartiallyChecked);
        m_sides[side]->setCheckState(v.sides[side]);
    }
    m_width->setTwips(v.width);
    m_color->setColorValue(v.color);
    m_distance->setTwips(v.distance);
    m_shading->setColorValue(v.shading);
}

WpBorderValues WpBorderDialog::values() const
{
    WpBorderValues v;
    for (int side = 0; side < 4; ++side)
        v.sides[side] = m_sides[side]->checkState();
    v.width = m_width->twips();
    v.color = m_color->colorValue();
    v.distance = m_distance->twips();
    v.shading = m_shading->colorValue();
    return v;
}

bool WpBorderDialog::edit(QWidget *parent, const WpAttributeSet &current, WpAttributeSet *changes)
{
    WpBorderDialog dialog(current, parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    if (changes)
        *changes = dialog.changes();
    return true;
}

} // namespace kv::wp
