#pragma once
// What the grid-file reader and writer need of a table: size, widths, heights and cells of text, mark and the
// kept property records. The grade table and the small GridSheet of tests and tools implement it.
#include "core/GradeCell.h"

namespace kv {

class GridTableAccess
{
public:
    virtual ~GridTableAccess() = default;

    virtual int rowCount() const = 0;
    virtual int colCount() const = 0;
    virtual int colWidth(int col) const = 0;
    virtual int rowHeight(int row) const = 0;
    virtual GradeCell cell(int col, int row) const = 0;

    // Empties every cell (text, mark, kept records), shows hidden columns, then sets the size.
    virtual void clearAndResize(int rows, int cols) = 0;
    virtual void setColWidth(int col, int width) = 0;
    virtual void setRowHeight(int row, int height) = 0;
    virtual void setCell(int col, int row, const GradeCell &cell) = 0;

    // The number written as "ID" (the writing window's handle); readers ignore it.
    virtual qint32 windowId() const { return 0x00100000; }
};

} // namespace kv
