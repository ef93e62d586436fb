#pragma once
// A plain table of grade cells with column widths and row heights, for loading grid files outside the main
// window (column import, tools, tests).
#include "gradefile/GridTableAccess.h"

#include <QList>

namespace kv {

class GridSheet : public GridTableAccess
{
public:
    GridSheet() = default;
    GridSheet(int rows, int cols) { clearAndResize(rows, cols); }

    int rowCount() const override { return m_rows; }
    int colCount() const override { return m_cols; }
    int colWidth(int col) const override { return m_colWidths.value(col); }
    int rowHeight(int row) const override { return m_rowHeights.value(row); }
    GradeCell cell(int col, int row) const override;
    void clearAndResize(int rows, int cols) override;
    void setColWidth(int col, int width) override;
    void setRowHeight(int row, int height) override;
    void setCell(int col, int row, const GradeCell &cell) override;

    QString text(int col, int row) const { return cell(col, row).text; }
    void setText(int col, int row, const QString &text);
    const QList<int> &colWidths() const { return m_colWidths; }
    const QList<int> &rowHeights() const { return m_rowHeights; }

    friend bool operator==(const GridSheet &a, const GridSheet &b)
    {
        return a.m_rows == b.m_rows && a.m_cols == b.m_cols && a.m_colWidths == b.m_colWidths &&
               a.m_rowHeights == b.m_rowHeights && a.m_cells == b.m_cells;
    }

private:
    bool inside(int col, int row) const { return col >= 0 && row >= 0 && col < m_cols && row < m_rows; }

    int m_rows = 0;
    int m_cols = 0;
    QList<int> m_colWidths;
    QList<int> m_rowHeights;
    QList<GradeCell> m_cells; // row-major
};

} // namespace kv
