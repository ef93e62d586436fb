#pragma once
// "Absatz": indents (left, right, first line), space before and after, line spacing, alignment,
// keeping lines together, keeping with the next paragraph and a page break before the paragraph.
//
// In: the paragraph attributes common to the selected paragraphs (absent = undecided) and, when the
// caller offers it, the state of the page-break-before flag (a paragraph mode bit, not an attribute;
// Qt::PartiallyChecked = undecided). Out: the attributes the user changed and the new flag state.
//
// Line spacing is stored as LineHeight (hundredths of a percent) or SpaceBetween (twips, negative =
// exactly, positive = at least); choosing one form also clears the other.
#include "wp/model/WpAttributeSet.h"

#include <QDialog>

#include <optional>

class QCheckBox;
class QComboBox;

namespace kv::wp {

namespace dialogs {
class WpLengthSpin;
}

struct WpParagraphValues
{
    enum LineSpacing { Single, OneAndHalf, Double, Multiple, AtLeast, Exactly };

    std::optional<int> indentLeft, indentRight, indentFirst; // twips
    std::optional<int> spaceBefore, spaceAfter;              // twips
    std::optional<LineSpacing> lineSpacing;
    int lineValue = 0;            // Multiple: hundredths of a percent; AtLeast/Exactly: twips
    std::optional<int> alignment; // 0 left, 1 centred, 2 right, 3 justified
    Qt::CheckState keepTogether = Qt::PartiallyChecked;
    Qt::CheckState keepWithNext = Qt::PartiallyChecked;

    static WpParagraphValues fromAttributes(const WpAttributeSet &set);
    bool operator==(const WpParagraphValues &) const = default;
};

class WpParagraphDialog : public QDialog
{
    Q_OBJECT
public:
    // pageBreak null: the dialog offers no page-break check box.
    WpParagraphDialog(const WpAttributeSet &current, const Qt::CheckState *pageBreak, QWidget *parent = nullptr);

    // Shows the dialog; on OK fills *changes (and *pageBreak, when given) and returns true.
    static bool edit(QWidget *parent, const WpAttributeSet &current, WpAttributeSet *changes,
                     Qt::CheckState *pageBreak = nullptr);

    // The attributes that turn `current` into `values` (only those that differ).
    static WpAttributeSet changes(const WpAttributeSet &current, const WpParagraphValues &values);

    WpParagraphValues values() const;
    void setValues(const WpParagraphValues &values);
    WpAttributeSet changes() const { return changes(m_current, values()); }
    Qt::CheckState pageBreak() const;

private:
    void updateLineValue();
    WpAttributeSet m_current;
    dialogs::WpLengthSpin *m_left = nullptr;
    dialogs::WpLengthSpin *m_right = nullptr;
    dialogs::WpLengthSpin *m_first = nullptr;
    dialogs::WpLengthSpin *m_before = nullptr;
    dialogs::WpLengthSpin *m_after = nullptr;
    QComboBox *m_lineSpacing = nullptr;
    dialogs::WpLengthSpin *m_lineValue = nullptr;   // points for AtLeast/Exactly
    dialogs::WpLengthSpin *m_linePercent = nullptr; // percent for Multiple
    QComboBox *m_alignment = nullptr;
    QCheckBox *m_keepTogether = nullptr;
    QCheckBox *m_keepWithNext = nullptr;
    QCheckBox *m_pageBreak = nullptr;
};

} // namespace kv::wp
