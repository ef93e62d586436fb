#pragma once
// "Rahmen und Schattierung": the border lines of the selected paragraphs (left, top, right, bottom each
// on or off, one line width, colour and distance to the text) and the shading (background colour).
//
// In: the paragraph attributes common to the selection (absent = undecided). Out: the attributes the
// user changed. A side is on when its own type (BorderTypeL..B) is above 0, else when BorderType is
// above 0 and its bit of BorderFlags (1 left, 2 top, 4 right, 8 bottom) is set. Changed sides are
// written as their own types and, when all four are decided, as BorderType/BorderFlags too; width
// and colour go to BorderWidth/BorderColor and to the sides' own entries the paragraphs already
// have (so that these do not win over the new value); the distance goes to the four paddings.
#include "wp/model/WpAttributeSet.h"

#include <QDialog>

#include <optional>

class QCheckBox;

namespace kv::wp {

namespace dialogs {
class WpColorCombo;
class WpLengthSpin;
} // namespace dialogs

struct WpBorderValues
{
    Qt::CheckState sides[4] = {Qt::PartiallyChecked, Qt::PartiallyChecked, Qt::PartiallyChecked,
                               Qt::PartiallyChecked}; // left, top, right, bottom
    std::optional<int> width;                         // twips
    std::optional<quint32> color;
    std::optional<int> distance;    // twips
    std::optional<quint32> shading; // ColorNone: no shading

    static WpBorderValues fromAttributes(const WpAttributeSet &set);
    bool operator==(const WpBorderValues &) const = default;
};

class WpBorderDialog : public QDialog
{
    Q_OBJECT
public:
    explicit WpBorderDialog(const WpAttributeSet &current, QWidget *parent = nullptr);

    static bool edit(QWidget *parent, const WpAttributeSet &current, WpAttributeSet *changes);
    static WpAttributeSet changes(const WpAttributeSet &current, const WpBorderValues &values);

    WpBorderValues values() const;
    void setValues(const WpBorderValues &values);
    WpAttributeSet changes() const { return changes(m_current, values()); }

public slots:
    void setAllSides(bool on);

private:
    WpAttributeSet m_current;
    QCheckBox *m_sides[4] = {};
    dialogs::WpLengthSpin *m_width = nullptr;
    dialogs::WpColorCombo *m_color = nullptr;
    dialogs::WpLengthSpin *m_distance = nullptr;
    dialogs::WpColorCombo *m_shading = nullptr;
};

} // namespace kv::wp
