#pragma once
// Shows a GradeTable in a GridView: cells, marks, widths and heights come from the table, and the table's
// change notices (cells, shape, layout, current cell) keep the view up to date. Hidden columns and rows
// count as width or height 0. The grid's current cell is written back to the table, whose current row the
// cell helpers use.
#include "core/GradeTableObserver.h"
#include "platform/grid/GridSource.h"

namespace kv {

class GradeTable;
class GridView;

class GradeTableSource : public GridSource, public GradeTableObserver
{
public:
    // Registers itself as the table's observer and as the view's source.
    GradeTableSource(GradeTable &table, GridView *view);
    ~GradeTableSource() override;

    GradeTable &table() const { return m_table; }
    // Takes the table's fixed counts, sizes and current cell into the view.
    void syncLayout();

    // GridSource
    int rowCount() const override;
    int columnCount() const override;
    QString text(int col, int row) const override;
    void setText(int col, int row, const QString &value) override;
    int mark(int col, int row) const override;
    int columnWidth(int col) const override;
    void setColumnWidth(int col, int width) override;
    int rowHeight(int row) const override;
    void setRowHeight(int row, int height) override;
    void reorderRows(int firstRow, const QList<int> &order) override;

    // GradeTableObserver
    void tableShapeChanged() override;
    void cellChanged(int col, int row) override;
    void layoutChanged() override;

private:
    void currentFromView(int col, int row);

    GradeTable &m_table;
    GridView *m_view;
    int m_quiet = 0;
};

} // namespace kv
