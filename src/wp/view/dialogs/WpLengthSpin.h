#pragma once
// A spin box for a length in twips shown in centimetres or points with a German decimal comma. It can
// show "undecided" (an empty field) for values on which a selection does not agree.
#include <QDoubleSpinBox>

#include <optional>

namespace kv::wp::dialogs {

class WpLengthSpin : public QDoubleSpinBox
{
    Q_OBJECT
public:
    enum Unit { Centimetres, Points, Percent };

    // min and max in the shown unit; allowUndecided adds the empty state below min.
    WpLengthSpin(Unit unit, double min, double max, bool allowUndecided, QWidget *parent = nullptr);

    // Twips for lengths; for Percent hundredths of a percent.
    void setTwips(std::optional<int> value);
    std::optional<int> twips() const;
    bool isUndecided() const;

private:
    Unit m_unit;
    bool m_allowUndecided;
    // The value last set and how it was shown, so that an untouched field gives it back exactly
    // (the shown value is rounded).
    std::optional<int> m_setTwips;
    double m_shown = 0;
};

} // namespace kv::wp::dialogs
