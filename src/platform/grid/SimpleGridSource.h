#pragma once
// An in-memory GridSource for entry tables and tests.
#include "platform/grid/GridSource.h"

#include <QList>
#include <QString>

namespace kv {

class SimpleGridSource : public GridSource
{
public:
    SimpleGridSource(int cols = 0, int rows = 0);

    void resize(int cols, int rows);
    void setMark(int col, int row, int mark);
    void setDefaultColumnWidth(int width) { m_defaultWidth = width; }
    void setDefaultRowHeight(int height) { m_defaultHeight = height; }

    int rowCount() const override { return int(m_rows.size()); }
    int columnCount() const override { return m_cols; }
    QString text(int col, int row) const override;
    void setText(int col, int row, const QString &value) override;
    int mark(int col, int row) const override;
    int columnWidth(int col) const override;
    void setColumnWidth(int col, int width) override;
    int rowHeight(int row) const override;
    void setRowHeight(int row, int height) override;
    void reorderRows(int firstRow, const QList<int> &order) override;

private:
    struct Cell
    {
        QString text;
        int mark = 0;
    };
    struct Row
    {
        QList<Cell> cells;
        int height = -1;
    };
    bool valid(int col, int row) const { return col >= 0 && row >= 0 && col < m_cols && row < m_rows.size(); }

    int m_cols = 0;
    QList<Row> m_rows;
    QList<int> m_widths;
    int m_defaultWidth = 64;
    int m_defaultHeight = 22;
};

} // namespace kv
