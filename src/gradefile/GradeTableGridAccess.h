#pragma once
// Lets the grid-file reader and writer work directly on the grade table.
#include "core/GradeTable.h"
#include "gradefile/GridTableAccess.h"

namespace kv {

class GradeTableGridAccess : public GridTableAccess
{
public:
    explicit GradeTableGridAccess(GradeTable &table) : m_table(table) {}

    int rowCount() const override { return m_table.rowCount(); }
    int colCount() const override { return m_table.colCount(); }
    int colWidth(int col) const override { return m_table.colWidth(col); }
    int rowHeight(int row) const override { return m_table.rowHeight(row); }
    GradeCell cell(int col, int row) const override { return m_table.cell(col, row); }
    void clearAndResize(int rows, int cols) override;
    void setColWidth(int col, int width) override { m_table.setColWidth(col, width); }
    void setRowHeight(int row, int height) override { m_table.setRowHeight(row, height); }
    void setCell(int col, int row, const GradeCell &cell) override { m_table.setCell(col, row, cell); }

private:
    GradeTable &m_table;
};

} // namespace kv
