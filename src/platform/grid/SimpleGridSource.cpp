#include "platform/grid/SimpleGridSource.h"

namespace kv {

SimpleGridSource::SimpleGridSource(int cols, int rows)
{
    resize(cols, rows);
}

void SimpleGridSource::resize(int cols, int rows)
{
    m_cols = qMax(0, cols);
    m_rows.resize(qMax(0, rows));
    for (Row &r : m_rows)
        r.cells.resize(m_cols);
    const qsizetype oldWidths = m_widths.size();
    m_widths.resize(m_cols);
    for (qsizetype i = oldWidths; i < m_widths.size(); ++i)
        m_widths[i] = -1;
}

QString SimpleGridSource::text(int col, int row) const
{
    return valid(col, row) ? m_rows[row].cells[col].text : QString();
}

void SimpleGridSource::setText(int col, int row, const QString &value)
{
    if (valid(col, row))
        m_rows[row].cells[col].text = value;
}

int SimpleGridSource::mark(int col, int row) const
{
    return valid(col, row) ? m_rows[row].cells[col].mark : 0;
}

void SimpleGridSource::setMark(int col, int row, int mark)
{
    if (valid(col, row))
        m_rows[row].cells[col].mark = mark;
}

int SimpleGridSource::columnWidth(int col) const
{
    if (col < 0 || col >= m_cols)
        return 0;
    return m_widths[col] < 0 ? m_defaultWidth : m_widths[col];
}

void SimpleGridSource::setColumnWidth(int col, int width)
{
    if (col >= 0 && col < m_cols)
        m_widths[col] = qMax(0, width);
}

int SimpleGridSource::rowHeight(int row) const
{
    if (row < 0 || row >= m_rows.size())
        return 0;
    return m_rows[row].height < 0 ? m_defaultHeight : m_rows[row].height;
}

void SimpleGridSource::setRowHeight(int row, int height)
{
    if (row >= 0 && row < m_rows.size())
        m_rows[row].height = qMax(0, height);
}

void SimpleGridSource::reorderRows(int firstRow, const QList<int> &order)
{
    QList<Row> moved;
    moved.reserve(order.size());
    for (int old : order) {
        if (old < firstRow || old >= m_rows.size())
            return;
        moved.append(m_rows[old]);
    }
    for (qsizetype i = 0; i < moved.size() && firstRow + i < m_rows.size(); ++i)
        m_rows[firstRow + i] = moved[i];
}

} // namespace kv
