/*
 * Keeps a rectangular grid of GradeCell values as one vector per row (m_cells[row][col]), next to
 * one Line of size and hidden flag per row and per column, the fixed row and column counts and the
 * current cell. Every writer checks its indices and does nothing outside the grid; readers return
 * an empty cell, an empty list or 0 there. An observer, when set, is told of changes in three
 * kinds. Shape changes are bracketed by aboutToChangeShape and shapeChanged, cell writes call
 * cellChanged, and sizes, hidden flags, fixed counts and the current cell call layoutChanged.
 * shapeChanged also clamps the fixed counts to the new size.
 */
#include "core/GradeTable.h"

#include "core/GradeTableObserver.h"

#include <QStringList>

#include <algorithm>
#include <numeric>

namespace kv {

namespace {
// A single static default cell, so that cell() can hand out a reference for positions that have no
// slot.
const GradeCell &emptyCell()
{
    static const GradeCell cell;
    return cell;
}
} // namespace

GradeTable::GradeTable(int cols, int rows)
{
    setSize(cols, rows);
}

// m_observer is not in the list, so a copy starts with that member's own default instead of the
// source's observer.
GradeTable::GradeTable(const GradeTable &other)
    : m_cells(other.m_cells), m_rows(other.m_rows), m_cols(other.m_cols), m_fixedRows(other.m_fixedRows),
      m_fixedCols(other.m_fixedCols), m_currentRow(other.m_currentRow), m_currentCol(other.m_currentCol)
{}

GradeTable::GradeTable(GradeTable &&other) noexcept
    : m_cells(std::move(other.m_cells)), m_rows(std::move(other.m_rows)), m_cols(std::move(other.m_cols)),
      m_fixedRows(other.m_fixedRows), m_fixedCols(other.m_fixedCols), m_currentRow(other.m_currentRow),
      m_currentCol(other.m_currentCol)
{}

// Copies first, then move-assigns, so this table keeps its own observer and gets the same
// notifications as a move.
GradeTable &GradeTable::operator=(const GradeTable &other)
{
    if (this != &other) {
        GradeTable copy(other);
        *this = std::move(copy);
    }
    return *this;
}

GradeTable &GradeTable::operator=(GradeTable &&other) noexcept
{
    if (this == &other)
        return *this;
    // The observer hears before the vectors are replaced, and after it hears of both a shape and a
    // layout change.
    aboutToChangeShape();
    m_cells = std::move(other.m_cells);
    m_rows = std::move(other.m_rows);
    m_cols = std::move(other.m_cols);
    m_fixedRows = other.m_fixedRows;
    m_fixedCols = other.m_fixedCols;
    m_currentRow = other.m_currentRow;
    m_currentCol = other.m_currentCol;
    shapeChanged();
    layoutChanged();
    return *this;
}

void GradeTable::aboutToChangeShape()
{
    if (m_observer)
        m_observer->tableAboutToChangeShape();
}

void GradeTable::shapeChanged()
{
    // With 4 fixed rows and a table shrunk to 2 rows, the fixed count becomes 2.
    m_fixedRows = std::clamp(m_fixedRows, 0, rowCount());
    m_fixedCols = std::clamp(m_fixedCols, 0, colCount());
    if (m_observer)
        m_observer->tableShapeChanged();
}

void GradeTable::cellChanged(int col, int row)
{
    if (m_observer)
        m_observer->cellChanged(col, row);
}

void GradeTable::layoutChanged()
{
    if (m_observer)
        m_observer->layoutChanged();
}

// Negative sizes count as 0, and an unchanged size sends no notification. Existing cells keep
// their positions, new rows and columns get default lines and empty cells, and shrinking drops
// cells from the end.
void GradeTable::setSize(int cols, int rows)
{
    cols = std::max(0, cols);
    rows = std::max(0, rows);
    if (cols == colCount() && rows == rowCount())
        return;
    aboutToChangeShape();
    m_cols.resize(size_t(cols), Line{DefaultColWidth, false});
    m_rows.resize(size_t(rows), Line{DefaultRowHeight, false});
    // The rows are resized first, so rows that have just been added also get cols cells in the
    // loop.
    m_cells.resize(size_t(rows));
    for (auto &r : m_cells)
        r.resize(size_t(cols));
    shapeChanged();
}

void GradeTable::setRowCount(int rows)
{
    setSize(colCount(), rows);
}
void GradeTable::setColCount(int cols)
{
    setSize(cols, rowCount());
}

// Also resets the current cell to (0, 0); the observer stays attached.
void GradeTable::clear()
{
    aboutToChangeShape();
    m_cells.clear();
    m_rows.clear();
    m_cols.clear();
    m_fixedRows = m_fixedCols = 0;
    m_currentRow = m_currentCol = 0;
    shapeChanged();
}

// Sizes and layout stay and only the cell contents go; it is reported as a shape change so the
// observer reads the whole grid again.
void GradeTable::clearCells()
{
    aboutToChangeShape();
    for (auto &r : m_cells)
        std::fill(r.begin(), r.end(), GradeCell());
    shapeChanged();
}

void GradeTable::clearColumn(int col)
{
    if (col < 0 || col >= colCount())
        return;
    aboutToChangeShape();
    for (auto &r : m_cells)
        r[size_t(col)] = GradeCell();
    shapeChanged();
}

const GradeCell &GradeTable::cell(int col, int row) const
{
    return isValid(col, row) ? m_cells[size_t(row)][size_t(col)] : emptyCell();
}

void GradeTable::setCell(int col, int row, const GradeCell &cell)
{
    if (!isValid(col, row))
        return;
    m_cells[size_t(row)][size_t(col)] = cell;
    cellChanged(col, row);
}

QString GradeTable::text(int col, int row) const
{
    return cell(col, row).text;
}

void GradeTable::setText(int col, int row, const QString &text)
{
    if (!isValid(col, row))
        return;
    m_cells[size_t(row)][size_t(col)].text = text;
    cellChanged(col, row);
}

int GradeTable::mark(int col, int row) const
{
    return cell(col, row).mark;
}

void GradeTable::setMark(int col, int row, int mark)
{
    if (!isValid(col, row))
        return;
    m_cells[size_t(row)][size_t(col)].mark = mark;
    cellChanged(col, row);
}

QByteArray GradeTable::extra(int col, int row) const
{
    return cell(col, row).extra;
}

// Unlike setText and setMark, this sends no notification.
void GradeTable::setExtra(int col, int row, const QByteArray &extra)
{
    if (!isValid(col, row))
        return;
    m_cells[size_t(row)][size_t(col)].extra = extra;
}

// Copies of the cells; the list is empty for a row outside the table.
QList<GradeCell> GradeTable::rowCells(int row) const
{
    QList<GradeCell> out;
    if (row < 0 || row >= rowCount())
        return out;
    out.reserve(colCount());
    for (const auto &c : m_cells[size_t(row)])
        out.append(c);
    return out;
}

QStringList GradeTable::rowTexts(int row) const
{
    QStringList out;
    if (row < 0 || row >= rowCount())
        return out;
    for (const auto &c : m_cells[size_t(row)])
        out.append(c.text);
    return out;
}

// One text per row, from top to bottom.
QStringList GradeTable::colTexts(int col) const
{
    QStringList out;
    if (col < 0 || col >= colCount())
        return out;
    for (const auto &r : m_cells)
        out.append(r[size_t(col)].text);
    return out;
}

int GradeTable::colWidth(int col) const
{
    return col >= 0 && col < colCount() ? m_cols[size_t(col)].size : 0;
}

void GradeTable::setColWidth(int col, int width)
{
    if (col < 0 || col >= colCount())
        return;
    m_cols[size_t(col)].size = std::max(0, width);
    layoutChanged();
}

int GradeTable::rowHeight(int row) const
{
    return row >= 0 && row < rowCount() ? m_rows[size_t(row)].size : 0;
}

void GradeTable::setRowHeight(int row, int height)
{
    if (row < 0 || row >= rowCount())
        return;
    m_rows[size_t(row)].size = std::max(0, height);
    layoutChanged();
}

bool GradeTable::isColHidden(int col) const
{
    return col >= 0 && col < colCount() && m_cols[size_t(col)].hidden;
}

void GradeTable::setColHidden(int col, bool hidden)
{
    if (col < 0 || col >= colCount())
        return;
    m_cols[size_t(col)].hidden = hidden;
    layoutChanged();
}

bool GradeTable::isRowHidden(int row) const
{
    return row >= 0 && row < rowCount() && m_rows[size_t(row)].hidden;
}

void GradeTable::setRowHidden(int row, bool hidden)
{
    if (row < 0 || row >= rowCount())
        return;
    m_rows[size_t(row)].hidden = hidden;
    layoutChanged();
}

void GradeTable::setFixedRows(int rows)
{
    m_fixedRows = std::clamp(rows, 0, rowCount());
    layoutChanged();
}

void GradeTable::setFixedCols(int cols)
{
    m_fixedCols = std::clamp(cols, 0, colCount());
    layoutChanged();
}

// With more than 4 rows the four header rows are fixed; otherwise all but the last row (3 rows
// give 2, 0 rows give 0).
int GradeTable::standardFixedRows(int rowCount)
{
    return rowCount > 4 ? 4 : std::max(0, rowCount - 1);
}
// 11 fixed columns when there are more than 12, else all but the last: 13 gives 11, 12 gives 11, 5
// gives 4.
int GradeTable::standardFixedCols(int colCount)
{
    return colCount > 12 ? 11 : std::max(0, colCount - 1);
}

void GradeTable::applyStandardFixedCounts()
{
    m_fixedRows = standardFixedRows(rowCount());
    m_fixedCols = standardFixedCols(colCount());
    layoutChanged();
}

// Stored without a range check.
void GradeTable::setCurrentCell(int col, int row)
{
    m_currentCol = col;
    m_currentRow = row;
    layoutChanged();
}

// at may equal rowCount() to append; each new row has colCount() empty cells.
void GradeTable::insertRows(int at, int count)
{
    if (count <= 0 || at < 0 || at > rowCount())
        return;
    aboutToChangeShape();
    m_rows.insert(m_rows.begin() + at, size_t(count), Line{DefaultRowHeight, false});
    m_cells.insert(m_cells.begin() + at, size_t(count), std::vector<GradeCell>(size_t(colCount())));
    shapeChanged();
}

// The count is cut to the rows available: at 5 and count 10 in an 8-row table remove 3 rows.
void GradeTable::removeRows(int at, int count)
{
    if (at < 0 || at >= rowCount() || count <= 0)
        return;
    count = std::min(count, rowCount() - at);
    aboutToChangeShape();
    m_rows.erase(m_rows.begin() + at, m_rows.begin() + at + count);
    m_cells.erase(m_cells.begin() + at, m_cells.begin() + at + count);
    shapeChanged();
}

// A single rotation moves one row and shifts the rows between by one place: rows a, b, c, d with
// from 1 and to 3 become a, c, d, b; from 3 to 1 gives a, d, b, c.
void GradeTable::moveRow(int from, int to)
{
    if (from < 0 || to < 0 || from >= rowCount() || to >= rowCount() || from == to)
        return;
    aboutToChangeShape();
    auto rotateOne = [&](auto &v) {
        if (from < to)
            std::rotate(v.begin() + from, v.begin() + from + 1, v.begin() + to + 1);
        else
            std::rotate(v.begin() + to, v.begin() + from, v.begin() + from + 1);
    };
    // Lines and cells are rotated alike, so row heights and hidden flags stay with their data.
    rotateOne(m_rows);
    rotateOne(m_cells);
    shapeChanged();
}

void GradeTable::insertCols(int at, int count)
{
    if (count <= 0 || at < 0 || at > colCount())
        return;
    aboutToChangeShape();
    m_cols.insert(m_cols.begin() + at, size_t(count), Line{DefaultColWidth, false});
    for (auto &r : m_cells)
        r.insert(r.begin() + at, size_t(count), GradeCell());
    shapeChanged();
}

void GradeTable::removeCols(int at, int count)
{
    if (at < 0 || at >= colCount() || count <= 0)
        return;
    count = std::min(count, colCount() - at);
    aboutToChangeShape();
    m_cols.erase(m_cols.begin() + at, m_cols.begin() + at + count);
    for (auto &r : m_cells)
        r.erase(r.begin() + at, r.begin() + at + count);
    shapeChanged();
}

void GradeTable::moveCol(int from, int to)
{
    if (from < 0 || to < 0 || from >= colCount() || to >= colCount() || from == to)
        return;
    aboutToChangeShape();
    auto rotateOne = [&](auto &v) {
        if (from < to)
            std::rotate(v.begin() + from, v.begin() + from + 1, v.begin() + to + 1);
        else
            std::rotate(v.begin() + to, v.begin() + from, v.begin() + from + 1);
    };
    // The column lines and every row vector are rotated with the same from and to.
    rotateOne(m_cols);
    for (auto &r : m_cells)
        rotateOne(r);
    shapeChanged();
}

// Only rows from firstRow on are ordered, so the header rows stay in place. less gets absolute row
// numbers and reads the table before anything moves, and the stable sort keeps equal rows in their
// old order.
void GradeTable::sortRows(int firstRow, const std::function<bool(int, int)> &less)
{
    if (firstRow < 0 || firstRow >= rowCount() || !less)
        return;
    QList<int> order(rowCount() - firstRow);
    std::iota(order.begin(), order.end(), firstRow);
    std::stable_sort(order.begin(), order.end(), less);
    permuteRows(firstRow, order);
}

// order[i] is the old absolute row that ends up at firstRow + i: firstRow 4 with order {6, 4, 5}
// gives old 6, old 4, old 5. The list must hold each row from firstRow up exactly once; a wrong
// size, an out-of-range entry or a repeat changes nothing.
void GradeTable::permuteRows(int firstRow, const QList<int> &order)
{
    if (firstRow < 0 || firstRow > rowCount() || order.size() != rowCount() - firstRow)
        return;
    std::vector<bool> seen(order.size(), false);
    for (int r : order) {
        const int i = r - firstRow;
        if (i < 0 || i >= int(order.size()) || seen[size_t(i)])
            return;
        seen[size_t(i)] = true;
    }
    aboutToChangeShape();
    std::vector<std::vector<GradeCell>> cells;
    std::vector<Line> lines;
    cells.reserve(order.size());
    lines.reserve(order.size());
    // Everything is moved out into temporaries before being written back, since writing in place
    // would overwrite rows that have not yet been read.
    for (int r : order) {
        cells.push_back(std::move(m_cells[size_t(r)]));
        lines.push_back(m_rows[size_t(r)]);
    }
    for (size_t i = 0; i < cells.size(); ++i) {
        m_cells[size_t(firstRow) + i] = std::move(cells[i]);
        m_rows[size_t(firstRow) + i] = lines[i];
    }
    shapeChanged();
}

} // namespace kv
