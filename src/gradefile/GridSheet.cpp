#include "gradefile/GridSheet.h"

namespace kv {

GradeCell GridSheet::cell(int col, int row) const
{
    if (!inside(col, row))
        return {};
    return m_cells.at(qsizetype(row) * m_cols + col);
}

void GridSheet::clearAndResize(int rows, int cols)
{
    m_rows = qMax(0, rows);
    m_cols = qMax(0, cols);
    m_cells = QList<GradeCell>(qsizetype(m_rows) * m_cols);
    m_colWidths = QList<int>(m_cols, 64);
    m_rowHeights = QList<int>(m_rows, 22);
}

void GridSheet::setColWidth(int col, int width)
{
    if (col >= 0 && col < m_cols)
        m_colWidths[col] = width;
}

void GridSheet::setRowHeight(int row, int height)
{
    if (row >= 0 && row < m_rows)
        m_rowHeights[row] = height;
}

void GridSheet::setCell(int col, int row, const GradeCell &cell)
{
    if (inside(col, row))
        m_cells[qsizetype(row) * m_cols + col] = cell;
}

void GridSheet::setText(int col, int row, const QString &text)
{
    if (inside(col, row))
        m_cells[qsizetype(row) * m_cols + col].text = text;
}

} // namespace kv
