#include "mainwindow/GradeTableSource.h"

#include "core/GradeTable.h"
#include "platform/grid/GridModel.h"
#include "platform/grid/GridView.h"

namespace kv {

namespace {
// Holds back the table's notices while the source itself writes to the table.
struct Quiet
{
    explicit Quiet(int &depth) : d(depth) { ++d; }
    ~Quiet() { --d; }
    int &d;
};
} // namespace

GradeTableSource::GradeTableSource(GradeTable &table, GridView *view) : m_table(table), m_view(view)
{
    m_table.setObserver(this);
    m_view->setSource(this);
    QObject::connect(m_view, &GridView::currentCellChanged, m_view,
                     [this](int col, int row) { currentFromView(col, row); });
    syncLayout();
}

GradeTableSource::~GradeTableSource()
{
    if (m_table.observer() == this)
        m_table.setObserver(nullptr);
}

void GradeTableSource::syncLayout()
{
    const int col = m_table.currentCol();
    const int row = m_table.currentRow();
    m_view->setFixed(m_table.fixedRows(), m_table.fixedCols());
    m_view->refresh();
    if (m_table.isValid(col, row) && (col != m_view->currentCol() || row != m_view->currentRow()))
        m_view->setCurrentCell(col, row);
}

void GradeTableSource::currentFromView(int col, int row)
{
    Quiet q(m_quiet);
    m_table.setCurrentCell(col, row);
}

int GradeTableSource::rowCount() const
{
    return m_table.rowCount();
}

int GradeTableSource::columnCount() const
{
    return m_table.colCount();
}

QString GradeTableSource::text(int col, int row) const
{
    return m_table.text(col, row);
}

void GradeTableSource::setText(int col, int row, const QString &value)
{
    Quiet q(m_quiet);
    m_table.setText(col, row, value);
}

int GradeTableSource::mark(int col, int row) const
{
    return m_table.mark(col, row);
}

int GradeTableSource::columnWidth(int col) const
{
    return m_table.isColHidden(col) ? 0 : m_table.colWidth(col);
}

void GradeTableSource::setColumnWidth(int col, int width)
{
    Quiet q(m_quiet);
    m_table.setColWidth(col, width);
}

int GradeTableSource::rowHeight(int row) const
{
    return m_table.isRowHidden(row) ? 0 : m_table.rowHeight(row);
}

void GradeTableSource::setRowHeight(int row, int height)
{
    Quiet q(m_quiet);
    m_table.setRowHeight(row, height);
}

void GradeTableSource::reorderRows(int firstRow, const QList<int> &order)
{
    Quiet q(m_quiet);
    m_table.permuteRows(firstRow, order);
}

void GradeTableSource::tableShapeChanged()
{
    if (m_quiet == 0)
        syncLayout();
}

void GradeTableSource::cellChanged(int col, int row)
{
    if (m_quiet > 0)
        return;
    GridModel *model = m_view->model();
    const QModelIndex index = model->index(model->toModelRow(row), col);
    if (index.isValid())
        Q_EMIT model->dataChanged(index, index);
    else if (row < model->fixedRows())
        Q_EMIT model->headerDataChanged(Qt::Horizontal, col, col);
}

void GradeTableSource::layoutChanged()
{
    if (m_quiet == 0)
        syncLayout();
}

} // namespace kv
