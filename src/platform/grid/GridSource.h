#pragma once
// The table a GridView shows: cells of text with an integer mark, column widths and row heights.
// The grade table adapts its document model to it; entry tables use SimpleGridSource.
#include <QList>
#include <QString>

namespace kv {

class GridSource
{
public:
    virtual ~GridSource() = default;

    virtual int rowCount() const = 0;
    virtual int columnCount() const = 0;
    virtual QString text(int col, int row) const = 0;
    virtual void setText(int col, int row, const QString &value) = 0;
    virtual int mark(int col, int row) const
    {
        Q_UNUSED(col);
        Q_UNUSED(row);
        return 0;
    }
    // Pixel sizes; 0 hides the column or row.
    virtual int columnWidth(int col) const = 0;
    virtual void setColumnWidth(int col, int width) = 0;
    virtual int rowHeight(int row) const = 0;
    virtual void setRowHeight(int row, int height) = 0;
    // Puts the rows from firstRow on into a new order: order[i] is the old row that becomes row firstRow + i.
    // Texts, marks and heights move with their row.
    virtual void reorderRows(int firstRow, const QList<int> &order) = 0;
};

} // namespace kv
