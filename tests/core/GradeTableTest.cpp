/*
 * Tests GradeTable on its own. It is a grid of cells addressed as (column, row), each holding a
 * text, a numeric mark and an extra byte array, along with row heights, column widths, fixed
 * header counts and one observer. makeTable builds a 3 x 4 table whose every cell names its own
 * position. That way, after inserts, moves, sorts and removals, the texts show where each cell
 * went.
 */
#include "core/GradeTable.h"
#include "core/GradeTableObserver.h"

#include <gtest/gtest.h>

using namespace kv;

namespace {
// 3 columns x 4 rows; cell (c, r) holds "c,r", mark r and extra "xr".
GradeTable makeTable()
{
    GradeTable t(3, 4);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c)
            t.setCell(c, r,
                      GradeCell{QStringLiteral("%1,%2").arg(c).arg(r), r, QByteArray("x") + QByteArray::number(r)});
    // Row 2 and column 1 get sizes so the tests can see that heights and widths travel with their
    // row or column.
    t.setRowHeight(2, 7);
    t.setColWidth(1, 9);
    return t;
}
} // namespace

TEST(GradeTable, OutOfRangeReadsEmptyAndWritesNothing)
{
    GradeTable t = makeTable();
    // Each pair lies just outside the table on one side. Reads give empty text and mark 0, and
    // writes are dropped, leaving the size at 3 x 4.
    for (auto [c, r] : {std::pair{-1, 0}, {0, -1}, {3, 0}, {0, 4}}) {
        EXPECT_EQ(t.text(c, r), QString());
        EXPECT_EQ(t.mark(c, r), 0);
        t.setText(c, r, QStringLiteral("x"));
        t.setMark(c, r, 5);
    }
    EXPECT_EQ(t.colWidth(7), 0);
    EXPECT_EQ(t.rowCount(), 4);
    EXPECT_EQ(t.colCount(), 3);
}

TEST(GradeTable, RowOperationsCarryTextMarkExtraAndHeight)
{
    GradeTable t = makeTable();
    // Inserting at 1 shifts the old rows down, so the old row 2 with height 7 is now row 3, and
    // the new row is empty with the default height.
    t.insertRows(1);
    EXPECT_EQ(t.rowCount(), 5);
    EXPECT_TRUE(t.cell(0, 1).isEmpty());
    EXPECT_EQ(t.rowHeight(1), GradeTable::DefaultRowHeight);
    EXPECT_EQ(t.cell(2, 3), (GradeCell{QStringLiteral("2,2"), 2, "x2"}));
    EXPECT_EQ(t.rowHeight(3), 7);

    t.removeRows(1);
    t.moveRow(3, 1); // 0 3 1 2
    EXPECT_EQ(t.colTexts(0), (QStringList{"0,0", "0,3", "0,1", "0,2"}));
    EXPECT_EQ(t.extra(0, 1), QByteArray("x3"));
    EXPECT_EQ(t.rowHeight(3), 7);

    // Stable sort of rows 1.. by mark, descending.
    t.sortRows(1, [&t](int a, int b) { return t.mark(0, a) > t.mark(0, b); });
    // Rows 1 to 3 held marks 3, 1 and 2, and the descending sort gives 3, 2, 1. The height 7 of
    // the row with mark 2 moves with it to row 2.
    EXPECT_EQ(t.colTexts(1), (QStringList{"1,0", "1,3", "1,2", "1,1"}));
    EXPECT_EQ(t.extra(2, 2), QByteArray("x2"));
    EXPECT_EQ(t.rowHeight(2), 7);

    t.removeRows(2, 100); // clamps to the end
    EXPECT_EQ(t.rowCount(), 2);
}

TEST(GradeTable, ColumnOperationsCarryCellsAndWidths)
{
    GradeTable t = makeTable();
    t.insertCols(3); // append
    EXPECT_EQ(t.colCount(), 4);
    t.moveCol(1, 3); // 0 2 3(new) 1
    EXPECT_EQ(t.rowTexts(2), (QStringList{"0,2", "2,2", "", "1,2"}));
    EXPECT_EQ(t.colWidth(3), 9);
    EXPECT_EQ(t.mark(3, 3), 3);
    // Removing two columns from 0 leaves the new empty column followed by the old column 1.
    t.removeCols(0, 2);
    EXPECT_EQ(t.rowTexts(1), (QStringList{"", "1,1"}));
    t.setColCount(1);
    EXPECT_EQ(t.colCount(), 1);
    t.setColCount(2);
    EXPECT_EQ(t.text(1, 1), QString()); // grown cells are new and empty
}

TEST(GradeTable, FixedCountsFollowTheTableRule)
{
    struct Case
    {
        int cols, rows, fixedCols, fixedRows;
    } cases[] = {{0, 0, 0, 0}, {12, 4, 11, 3}, {13, 5, 11, 4}, {60, 36, 11, 4}, {2, 1, 1, 0}};
    for (const Case &c : cases) {
        GradeTable t(c.cols, c.rows);
        t.applyStandardFixedCounts();
        EXPECT_EQ(t.fixedCols(), c.fixedCols) << c.cols;
        EXPECT_EQ(t.fixedRows(), c.fixedRows) << c.rows;
    }
    GradeTable t(13, 5);
    t.applyStandardFixedCounts();
    t.setRowCount(2); // fixed counts never exceed the size
    EXPECT_LE(t.fixedRows(), 2);
}

TEST(GradeTable, ObserverHearsShapeAndCellChanges)
{
    struct Spy : GradeTableObserver
    {
        int before = 0, after = 0, cells = 0;
        void tableAboutToChangeShape() override { ++before; }
        void tableShapeChanged() override { ++after; }
        void cellChanged(int, int) override { ++cells; }
    } spy;
    GradeTable t(2, 2);
    t.setObserver(&spy);
    t.setText(1, 1, QStringLiteral("a"));
    t.insertRows(0);
    t.removeCols(0);
    // One text write gives one cellChanged, and each shape change (the insert and the removal)
    // gives one before and one after call.
    EXPECT_EQ(spy.cells, 1);
    EXPECT_EQ(spy.before, 2);
    EXPECT_EQ(spy.after, 2);
}

TEST(GradeTable, AssigningATableKeepsTheTargetsObserverAndAnnouncesIt)
{
    struct Spy : GradeTableObserver
    {
        int after = 0;
        void tableShapeChanged() override { ++after; }
    } spy;
    GradeTable target(1, 1);
    target.setObserver(&spy);
    // A copy does not take over the observer. Assigning into a table keeps the target's own
    // observer and announces the new shape once.
    const GradeTable copy(target);
    EXPECT_EQ(copy.observer(), nullptr);
    target = makeTable();
    EXPECT_EQ(target.observer(), &spy);
    EXPECT_EQ(spy.after, 1);
    EXPECT_EQ(target.text(2, 3), QStringLiteral("2,3"));
    EXPECT_EQ(target.rowHeight(2), 7);
}
