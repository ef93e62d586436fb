#pragma once
// The grade table as a plain grid without widgets: rows x columns of GradeCell (text, mark, opaque extra),
// column widths, row heights, hidden flags, fixed row/column counts and the current cell.
// Coordinates are (col, row) like the cell helpers of the main window; everything is counted from 0.
// Out-of-range access reads as an empty cell (width/height 0) and writes nothing.
#include "core/GradeCell.h"

#include <QList>
#include <QString>

#include <functional>
#include <vector>

namespace kv {

class GradeTableObserver;

class GradeTable
{
public:
    static constexpr int DefaultColWidth = 50;
    static constexpr int DefaultRowHeight = 22;

    GradeTable() = default;
    GradeTable(int cols, int rows);
    // Copies cells and layout, never the observer; assigning announces a shape change to the target's observer
    // (a loader may build a table aside and assign it to the document's table).
    GradeTable(const GradeTable &other);
    GradeTable &operator=(const GradeTable &other);
    GradeTable(GradeTable &&other) noexcept;
    GradeTable &operator=(GradeTable &&other) noexcept;
    ~GradeTable() = default;

    int rowCount() const { return int(m_rows.size()); }
    int colCount() const { return int(m_cols.size()); }
    bool isValid(int col, int row) const { return col >= 0 && row >= 0 && col < colCount() && row < rowCount(); }

    // Resizing keeps the cells that stay inside; new cells are empty, new columns/rows get the default size.
    void setRowCount(int rows);
    void setColCount(int cols);
    void setSize(int cols, int rows);
    // 0 rows and 0 columns, no fixed rows/columns, current cell (0, 0).
    void clear();
    // Empties every cell (text, mark and extra) and keeps the size.
    void clearCells();
    // Empties every cell of one column (the hidden ones included).
    void clearColumn(int col);

    const GradeCell &cell(int col, int row) const;
    void setCell(int col, int row, const GradeCell &cell);
    QString text(int col, int row) const;
    void setText(int col, int row, const QString &text);
    int mark(int col, int row) const;
    void setMark(int col, int row, int mark);
    QByteArray extra(int col, int row) const;
    void setExtra(int col, int row, const QByteArray &extra);

    // Whole row or column as lists of cells (for file formats and tests).
    QList<GradeCell> rowCells(int row) const;
    QStringList rowTexts(int row) const;
    QStringList colTexts(int col) const;

    int colWidth(int col) const;
    void setColWidth(int col, int width);
    int rowHeight(int row) const;
    void setRowHeight(int row, int height);
    bool isColHidden(int col) const;
    void setColHidden(int col, bool hidden);
    bool isRowHidden(int row) const;
    void setRowHidden(int row, bool hidden);

    int fixedRows() const { return m_fixedRows; }
    int fixedCols() const { return m_fixedCols; }
    // Clamped to 0 .. count (a grid cannot fix more than it has).
    void setFixedRows(int rows);
    void setFixedCols(int cols);
    // The grade table's rule: 4 fixed rows when there are more than 4 rows, else all but the last;
    // 11 fixed columns when there are more than 12 columns, else all but the last.
    static int standardFixedRows(int rowCount);
    static int standardFixedCols(int colCount);
    void applyStandardFixedCounts();

    int currentRow() const { return m_currentRow; }
    int currentCol() const { return m_currentCol; }
    // Stored as given (callers check); the helpers treat an out-of-range current cell as "none".
    void setCurrentCell(int col, int row);
    void setCurrentRow(int row) { setCurrentCell(m_currentCol, row); }
    void setCurrentCol(int col) { setCurrentCell(col, m_currentRow); }

    // Structure. Index `at` may equal the count (append). Cells, marks, extras and sizes move together.
    void insertRows(int at, int count = 1);
    void removeRows(int at, int count = 1);
    void moveRow(int from, int to);
    void insertCols(int at, int count = 1);
    void removeCols(int at, int count = 1);
    void moveCol(int from, int to);
    // Stable sort of rows first..rowCount()-1 by a comparison of two row indexes (original indexes).
    void sortRows(int firstRow, const std::function<bool(int rowA, int rowB)> &less);
    // Reorders rows first.. so that new row first+i is old row order[i]; order must be a permutation.
    void permuteRows(int firstRow, const QList<int> &order);

    // One listener (the view adapter); nullptr removes it. Not owned.
    void setObserver(GradeTableObserver *observer) { m_observer = observer; }
    GradeTableObserver *observer() const { return m_observer; }

private:
    struct Line
    {
        int size = 0;
        bool hidden = false;
    };
    void aboutToChangeShape();
    void shapeChanged();
    void cellChanged(int col, int row);
    void layoutChanged();

    std::vector<std::vector<GradeCell>> m_cells; // [row][col]
    std::vector<Line> m_rows;
    std::vector<Line> m_cols;
    int m_fixedRows = 0;
    int m_fixedCols = 0;
    int m_currentRow = 0;
    int m_currentCol = 0;
    GradeTableObserver *m_observer = nullptr;
};

} // namespace kv
