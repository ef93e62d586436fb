#pragma once
// A string grid like the grade table: header rows and pupil columns stay fixed while the rest scrolls,
// columns of width 0 and rows of height 0 are hidden, cells carry an integer mark drawn as a small grey
// shape, cells may edit in place with a line or combo editor, and refused entries show a balloon notice
// while the editor stays open. All coordinates are absolute rows and columns of the GridSource.
#include "platform/grid/GridHooks.h"

#include <QFrame>
#include <QList>
#include <QPoint>

class QContextMenuEvent;
class QTimer;

namespace kv {

class GridBalloon;
class GridDelegate;
class GridModel;
class GridSource;
class GridTableView;

class GridView : public QFrame
{
    Q_OBJECT
public:
    explicit GridView(QWidget *parent = nullptr);
    ~GridView() override;

    void setSource(GridSource *source);
    GridSource *source() const;
    void setHooks(const GridHooks &hooks);
    GridModel *model() const { return m_model; }

    // Rows 0 .. fixedRows-1 stay on top (row 0 is shown as the column titles); columns 0 .. fixedCols-1 stay left.
    void setFixed(int fixedRows, int fixedCols);
    int fixedRows() const;
    int fixedCols() const { return m_fixedCols; }
    void setFixedColor(const QColor &color);
    void setFontSize(int pointSize);
    int fontSize() const;
    void setHeaderSortEnabled(bool enabled) { m_headerSort = enabled; }
    // Columns from firstCol on can be dragged by their titles to another place from firstCol on (0: none); the
    // view only reports the move (columnMoved), the source is changed by whoever listens.
    void setColumnsMovableFrom(int firstCol);
    // Rows from firstRow on can be dragged by a cell of the fixed columns to another row from firstRow on (0: none);
    // as with columns, the view only reports the move (rowMoved).
    void setRowsMovableFrom(int firstRow) { m_rowsMovableFrom = qMax(0, firstRow); }
    // A row's lower border in the fixed columns can be dragged to another height (reported by rowResized).
    void setRowsResizable(bool resizable) { m_rowsResizable = resizable; }

    // Reloads counts, texts, widths and heights from the source.
    void refresh();
    // Repaints the cells without re-reading sizes.
    void repaintCells();

    int columnWidth(int col) const;
    void setColumnWidth(int col, int width);
    int rowHeight(int row) const;
    void setRowHeight(int row, int height);
    // Width that shows every text of the column (all rows, titles included).
    void autoSizeColumn(int col);
    // Height of the title row for its texts: every title whole, wrapped to its column's width.
    void autoSizeTitleRow();
    int titleHeight() const;

    int currentCol() const;
    int currentRow() const;
    void setCurrentCell(int col, int row);

    // Sorts the rows below the fixed rows by the columns, the first one deciding.
    void sortRows(const QList<int> &columns, bool ascending = true);
    // The header click: sorts by col, the direction toggling on repeated clicks of the same column.
    void sortByHeader(int col);
    // Forgets the header sort (no column, ascending, no indicator): the next header click sorts ascending.
    void resetHeaderSort();

    // Editing of the current cell.
    void editCurrent();
    bool isEditing() const;
    QWidget *editor() const;
    // Leaves editing mode and stores the typed value; false when the value was refused (the editor stays).
    bool commitEdit();
    void cancelEdit();
    // The last notice shown for a refused value.
    GridNotice lastNotice() const { return m_lastNotice; }
    GridBalloon *balloon() const { return m_balloon; }

    GridTableView *bodyView() const { return m_body; }
    GridTableView *fixedView() const { return m_left; }

Q_SIGNALS:
    void currentCellChanged(int col, int row);
    void cellDoubleClicked(int col, int row);
    void cellEdited(int col, int row);
    // A character typed while the grid had the focus (in an editor or on a cell without one).
    void keyTyped(const QString &text);
    void columnResized(int col);
    void rowResized(int row);
    void headerSorted(int col);
    // A column title dragged: column `from` is to stand at `to` (both at or after the first movable column).
    void columnMoved(int from, int to);
    // The context menu for the cell (col, row) at globalPos; -1 and -1 when the click hit no cell. The current
    // cell has already followed the click (on a fixed cell only its row), so commands on the current cell act
    // where the user clicked.
    void contextMenuRequested(int col, int row, const QPoint &globalPos);
    // A row dragged by its fixed cells: row `from` is to stand at `to` (both at or after the first movable row).
    void rowMoved(int from, int to);
    void valueRefused(int col, int row);

protected:
    bool eventFilter(QObject *object, QEvent *event) override;

private:
    void applySizes();
    void applyColumn(int col);
    void updateFixedWidth();
    void updateHeaderHeight();
    void onSectionResized(int col, int oldSize, int newSize);
    void onRefused(const QModelIndex &index, const GridNotice &notice);
    void onHeaderClicked(int col);
    void openContextMenu(GridTableView *view, const QContextMenuEvent *event);
    // Press, move and release on the fixed columns' viewport; true when the event belonged to a row drag.
    bool dragRow(QEvent *event);
    // The same for a row's lower border dragged to another height; true when the event belonged to it.
    bool resizeRow(QEvent *event);
    // The source row whose lower border lies at y of the fixed columns' viewport (a few pixels either way); -1 when
    // none.
    int rowBorderAt(int y) const;
    int bodyRowHeight(int sourceRow) const;

    GridModel *m_model = nullptr;
    GridDelegate *m_delegate = nullptr;
    GridTableView *m_left = nullptr;
    GridTableView *m_body = nullptr;
    GridBalloon *m_balloon = nullptr;
    QTimer *m_sortTimer = nullptr;
    int m_pendingSortCol = -1;
    int m_fixedCols = 0;
    int m_sortCol = -1;
    bool m_sortAscending = true;
    bool m_headerSort = true;
    int m_movableFrom = 0;
    int m_rowsMovableFrom = 0;
    int m_dragRow = -1; // the row pressed in the fixed columns, while a row may be dragged
    bool m_draggingRow = false;
    QPoint m_dragStart;
    bool m_rowsResizable = false;
    int m_resizeRow = -1; // the source row whose height is being dragged
    int m_resizeStartY = 0;
    int m_resizeStartHeight = 0;
    bool m_applying = false;
    GridNotice m_lastNotice;
};

} // namespace kv
