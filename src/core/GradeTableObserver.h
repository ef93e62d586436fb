#pragma once
// Listener of a GradeTable, for the view adapter of the main window. Shape changes (rows or columns added,
// removed, moved, sorted, resized as a whole) are announced before and after; single cell changes afterwards.
namespace kv {

class GradeTableObserver
{
public:
    virtual ~GradeTableObserver() = default;
    virtual void tableAboutToChangeShape() {}
    virtual void tableShapeChanged() {}
    virtual void cellChanged(int col, int row) { (void)col, (void)row; }
    // Widths, heights, hidden state, fixed counts or the current cell changed.
    virtual void layoutChanged() {}
};

} // namespace kv
