#pragma once
// "Nummerierung und Aufzählung": no numbering, a bullet (point, circle, square, dash, check mark,
// arrow) or a numbering (1. 2. 3., 1) 2) 3), a) b) c), A. B. C., I. II. III., i. ii. iii.) with its
// hanging indent and start value, for the selected paragraphs.
//
// The look lives in a numbering style of the document (WpNumberStyle): NumberMode (33), the bullet
// text (NumberTEXT) or the text after the number (NumberTEXTA), NumberINDENT (44) and Number_STARTAT
// (37). On OK an equal style of the document is reused or a new one is added; the paragraphs get
// NumberStyle (31) with its number and NumberLevel (32) 1, or NumberStyle 0 for "Ohne".
//
// NumberMode values: 1 decimal, 2 upper roman, 3 lower roman, 4 upper letters, 5 lower letters,
// 6 outline, 7 bullet, 8 circle, 9 square, 10 none.
#include "wp/model/WpAttributeSet.h"
#include "wp/model/WpAttributes.h"
#include "wp/model/WpDocument.h"

#include <QDialog>

class QListWidget;
class QSpinBox;

namespace kv::wp {

namespace dialogs {
class WpLengthSpin;
}

class WpBulletDialog : public QDialog
{
    Q_OBJECT
public:
    static constexpr int DefaultIndent = 357; // 0,63 cm

    WpBulletDialog(const WpDocument &doc, const WpAttributeSet &current, QWidget *parent = nullptr);

    // Shows the dialog; on OK adds a numbering style to *doc when needed, fills *changes with the
    // NumberStyle and NumberLevel to give the paragraphs (when the style differs from current) and
    // returns true. On Cancel
    // the document stays as it was.
    static bool edit(QWidget *parent, WpDocument *doc, const WpAttributeSet &current, WpAttributeSet *changes);

    // The offered looks: 0 is "Ohne"; labels as shown in the list.
    static int presetCount();
    static QString presetLabel(int preset);
    static bool presetIsNumbering(int preset);
    // The numbering-style attributes of a look (empty for "Ohne").
    static WpAttributeSet numberAttributes(int preset, int indent, int startAt);
    // The look of a numbering style, or -1 when it is none of the offered ones.
    static int presetOf(const WpNumberStyle &style);
    // The number of a numbering style of the document with exactly these look attributes (group 0),
    // or of a new one added for them.
    static int ensureNumberStyle(WpDocument &doc, const WpAttributeSet &attrs);

    int preset() const;
    void setPreset(int preset);
    void setIndent(int twips);
    void setStartAt(int value);
    // Applies the choice: adds the style when needed and returns the paragraph changes.
    WpAttributeSet apply(WpDocument &doc) const;

private:
    void updateControls();
    WpAttributeSet m_current;
    int m_initialPreset = -1;
    QListWidget *m_list = nullptr;
    dialogs::WpLengthSpin *m_indent = nullptr;
    QSpinBox *m_startAt = nullptr;
};

} // namespace kv::wp
