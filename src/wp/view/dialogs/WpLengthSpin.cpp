/*
 * Shows a length held in twips as centimetres, points or percent in a QDoubleSpinBox, optionally
 * with an empty "undecided" state one step below the minimum. setTwips stores the exact value and
 * the number it displayed; twips() gives that stored value back while the display is unchanged,
 * and otherwise converts the shown number.
 */
#include "wp/view/dialogs/WpLengthSpin.h"

#include "wp/view/dialogs/WpDialogSupport.h"

#include <cmath>

namespace kv::wp::dialogs {

WpLengthSpin::WpLengthSpin(Unit unit, double min, double max, bool allowUndecided, QWidget *parent)
    : QDoubleSpinBox(parent), m_unit(unit), m_allowUndecided(allowUndecided)
{
    setLocale(QLocale(QLocale::German, QLocale::Germany));
    switch (unit) {
    case Centimetres:
        setDecimals(2);
        setSingleStep(0.1);
        setSuffix(QStringLiteral(" cm"));
        break;
    case Points:
        setDecimals(1);
        setSingleStep(1);
        setSuffix(QStringLiteral(" pt"));
        break;
    case Percent:
        setDecimals(0);
        setSingleStep(5);
        setSuffix(QStringLiteral(" %"));
        break;
    }
    // Example: centimetres with min 0 and undecided allowed gives the range -0.1..max, and -0.1
    // shows the blank special text.
    const double below = allowUndecided ? singleStep() : 0.0;
    setRange(min - below, max);
    if (allowUndecided)
        setSpecialValueText(QStringLiteral(" "));
    setAccelerated(true);
    setKeyboardTracking(false);
}

void WpLengthSpin::setTwips(std::optional<int> twipsValue)
{
    m_setTwips = twipsValue;
    if (!twipsValue) {
        // No value shows the minimum, which is the blank state only when undecided is allowed;
        // otherwise twips() later returns the converted minimum.
        setValue(minimum());
        m_shown = this->value();
        return;
    }
    switch (m_unit) {
    case Centimetres:
        // Rounded to two places to match setDecimals(2), so m_shown equals what the box holds.
        setValue(std::round(twipsToCm(*twipsValue) * 100.0) / 100.0);
        break;
    case Points:
        setValue(twipsToPt(*twipsValue));
        break;
    case Percent:
        setValue(*twipsValue / 100.0);
        break;
    }
    m_shown = this->value();
}

bool WpLengthSpin::isUndecided() const
{
    return m_allowUndecided && value() <= minimum();
}

std::optional<int> WpLengthSpin::twips() const
{
    if (isUndecided())
        return std::nullopt;
    // Comparing with the remembered display returns the exact twips for an untouched field; any
    // edit falls through to a fresh conversion.
    if (m_setTwips && value() == m_shown)
        return m_setTwips;
    switch (m_unit) {
    case Centimetres:
        return cmToTwips(value());
    case Points:
        return ptToTwips(value());
    case Percent:
        // Percent uses hundredths: 115 % gives 11500.
        return int(std::lround(value() * 100.0));
    }
    return std::nullopt;
}

} // namespace kv::wp::dialogs
