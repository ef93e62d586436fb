/*
 * Joins two GridTableView panes over one GridModel into one grid: m_left shows the fixed columns
 * and only paints, m_body shows the rest and holds the current cell, selection and editor, and
 * their vertical scroll bars follow each other. Column widths and row heights live in the
 * GridSource; applySizes copies them into both panes after every reset, with m_applying keeping
 * the resulting sectionResized signals from being written back. Sorting, column and row moves, row
 * resizing, the context menu and clicks all call commitEdit first and stop when the delegate
 * refuses the typed value. Mouse work on the fixed pane runs through eventFilter.
 */
#include "platform/grid/GridView.h"

#include "platform/grid/GridBalloon.h"
#include "platform/grid/GridDelegate.h"
#include "platform/grid/GridHeaderView.h"
#include "platform/grid/GridModel.h"
#include "platform/grid/GridSort.h"
#include "platform/grid/GridSource.h"
#include "platform/grid/GridTableView.h"

#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTimer>

namespace kv {

namespace {
constexpr int DefaultTitleHeight = 22;
}

GridView::GridView(QWidget *parent) : QFrame(parent)
{
    setFrameShape(QFrame::StyledPanel);
    m_model = new GridModel(this);
    m_delegate = new GridDelegate(this);
    m_left = new GridTableView(this);
    m_body = new GridTableView(this);
    m_balloon = new GridBalloon(this);
    m_balloon->hide();

    for (GridTableView *v : {m_left, m_body}) {
        v->setHorizontalHeader(new GridHeaderView(v));
        v->setModel(m_model);
        // The fixed pane only paints; its own delegate keeps the editors' signals away from it.
        v->setItemDelegate(v == m_body ? m_delegate : new GridDelegate(v));
        v->setFrameShape(QFrame::NoFrame);
        v->verticalHeader()->hide();
        v->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
        v->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
        v->horizontalHeader()->setHighlightSections(false);
        // A minimum of 1 lets narrow widths from the source show as stored instead of being raised
        // to the style's minimum section size.
        v->horizontalHeader()->setMinimumSectionSize(1);
        v->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
        v->horizontalHeader()->setSectionsClickable(true);
        v->setWordWrap(false);
        v->setCornerButtonEnabled(false);
        connect(v->horizontalHeader(), &QHeaderView::sectionResized, this, &GridView::onSectionResized);
        connect(v->horizontalHeader(), &QHeaderView::sectionClicked, this, &GridView::onHeaderClicked);
        connect(v->horizontalHeader(), &QHeaderView::sectionDoubleClicked, this, [this](int col) {
            // A double click on a title drops the sort its first click scheduled and is reported
            // as source row 0, the title row.
            m_sortTimer->stop();
            m_pendingSortCol = -1;
            Q_EMIT cellDoubleClicked(col, 0);
        });
        connect(v, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &index) {
            Q_EMIT cellDoubleClicked(index.column(), m_model->toSourceRow(index.row()));
        });
    }
    // The fixed pane takes no focus, selection or edits; eventFilter turns clicks on it into a
    // current row in the body.
    m_left->setSelectionMode(QAbstractItemView::NoSelection);
    m_left->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_left->setFocusPolicy(Qt::NoFocus);
    m_left->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_left->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_left->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    m_left->viewport()->setMouseTracking(true); // the resize cursor over a row's lower border

    m_body->setSelectionMode(QAbstractItemView::SingleSelection);
    m_body->setSelectionBehavior(QAbstractItemView::SelectItems);
    // CurrentChanged opens the editor whenever the current cell moves, so an editable current cell
    // normally has its editor open.
    m_body->setEditTriggers(QAbstractItemView::CurrentChanged | QAbstractItemView::DoubleClicked |
                            QAbstractItemView::SelectedClicked | QAbstractItemView::AnyKeyPressed |
                            QAbstractItemView::EditKeyPressed);
    m_body->setTabKeyNavigation(true);
    m_body->horizontalHeader()->setSortIndicatorShown(false);
    connect(m_body->horizontalHeader(), &QHeaderView::sectionMoved, this, [this](int, int oldVisual, int newVisual) {
        // The view's own order is put back at once: the source holds the order, and the listener moves
        // the column there (views and source then agree again after a refresh).
        QHeaderView *header = m_body->horizontalHeader();
        {
            // The blocker keeps this undoing move from firing sectionMoved into this lambda again.
            const QSignalBlocker block(header);
            header->moveSection(newVisual, oldVisual);
        }
        // The value being typed is stored in its own cell before the columns move; a refused one keeps the
        // columns where they are.
        if (m_movableFrom > 0 && oldVisual >= m_movableFrom && newVisual >= m_movableFrom && commitEdit())
            Q_EMIT columnMoved(oldVisual, newVisual);
    });
    // Mouse clicks arrive at the viewports, the context-menu key at the view that has the focus.
    for (GridTableView *v : {m_left, m_body}) {
        v->installEventFilter(this);
        v->viewport()->installEventFilter(this);
    }

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_left);
    layout->addWidget(m_body, 1);

    // The two panes drive each other; QScrollBar::setValue emits valueChanged only when the value
    // changes, so the pair settles after one round.
    connect(m_body->verticalScrollBar(), &QScrollBar::valueChanged, m_left->verticalScrollBar(), &QScrollBar::setValue);
    connect(m_left->verticalScrollBar(), &QScrollBar::valueChanged, m_body->verticalScrollBar(), &QScrollBar::setValue);
    connect(m_body->horizontalScrollBar(), &QScrollBar::rangeChanged, this, [this](int min, int max) {
        // While the body shows a horizontal scroll bar, the fixed pane gets a bottom margin of the
        // bar's height so its rows stay level with the body's.
        m_left->setBottomMargin(max > min ? m_body->horizontalScrollBar()->sizeHint().height() : 0);
    });
    connect(m_body->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex &current) {
        if (current.isValid())
            Q_EMIT currentCellChanged(current.column(), m_model->toSourceRow(current.row()));
    });
    connect(m_model, &GridModel::cellEdited, this, &GridView::cellEdited);
    connect(m_delegate, &GridDelegate::refused, this, &GridView::onRefused);
    connect(m_delegate, &GridDelegate::keyTyped, this, &GridView::keyTyped);
    connect(m_body, &GridTableView::keyTyped, this, &GridView::keyTyped);
    // After each reset the source sizes are applied to both panes again.
    connect(m_model, &QAbstractItemModel::modelReset, this, &GridView::applySizes);

    m_sortTimer = new QTimer(this);
    m_sortTimer->setSingleShot(true);
    connect(m_sortTimer, &QTimer::timeout, this, [this] {
        const int col = m_pendingSortCol;
        // The pending column is cleared before sorting, so each timeout sorts at most once.
        m_pendingSortCol = -1;
        if (col >= 0)
            sortByHeader(col);
    });
    setFocusProxy(m_body);
    // The model already starts with 1 fixed row, so here rowsChanged is false and only fixed
    // columns, header visibility and sizes are applied.
    setFixed(1, 0);
}

GridView::~GridView() = default;

void GridView::setColumnsMovableFrom(int firstCol)
{
    m_movableFrom = qMax(0, firstCol);
    // Moving columns is on only for a first movable column above 0; 0 turns it off.
    m_body->horizontalHeader()->setSectionsMovable(m_movableFrom > 0);
}

void GridView::setSource(GridSource *source)
{
    m_model->setSource(source);
    applySizes();
}

GridSource *GridView::source() const
{
    return m_model->source();
}

void GridView::setHooks(const GridHooks &hooks)
{
    m_model->setHooks(hooks);
}

void GridView::setFixed(int fixedRows, int fixedCols)
{
    fixedRows = qMax(0, fixedRows);
    fixedCols = qMax(0, fixedCols);
    // The current cell is kept in source coordinates, because a change of fixed rows resets the
    // model and shifts every model row.
    const int col = currentCol();
    const int row = currentRow();
    const bool rowsChanged = fixedRows != m_model->fixedRows();
    m_fixedCols = fixedCols;
    // m_fixedCols picks each column's pane in applyColumn; the model's copy drives fixed colouring
    // and flags, so both are set together.
    m_model->setFixedColumns(fixedCols);
    if (rowsChanged)
        m_model->setFixedRows(fixedRows);
    for (GridTableView *v : {m_left, m_body})
        v->horizontalHeader()->setVisible(fixedRows >= 1);
    applySizes();
    if (rowsChanged)
        setCurrentCell(col, row);
}

int GridView::fixedRows() const
{
    return m_model->fixedRows();
}

void GridView::setFixedColor(const QColor &color)
{
    m_model->setFixedColor(color);
    for (GridTableView *v : {m_left, m_body}) {
        QPalette pal = v->horizontalHeader()->palette();
        pal.setColor(QPalette::Button, color);
        pal.setColor(QPalette::Window, color);
        v->horizontalHeader()->setPalette(pal);
    }
    // The fixed pane's base colour also fills the area below its last row, matching the fixed
    // cells.
    QPalette pal = m_left->palette();
    pal.setColor(QPalette::Base, color);
    m_left->setPalette(pal);
    repaintCells();
}

void GridView::setFontSize(int pointSize)
{
    QFont f = font();
    f.setPointSize(qMax(1, pointSize));
    setFont(f);
    for (GridTableView *v : {m_left, m_body}) {
        v->setFont(f);
        v->horizontalHeader()->setFont(f);
    }
    applySizes();
}

int GridView::fontSize() const
{
    return font().pointSize();
}

namespace {
QLineEdit *lineEditOf(QWidget *editor)
{
    if (auto *combo = qobject_cast<QComboBox *>(editor))
        return combo->lineEdit();
    return qobject_cast<QLineEdit *>(editor);
}
} // namespace

void GridView::refresh()
{
    const int col = currentCol();
    const int row = currentRow();
    // Reloading the cells puts each cell's stored value into an open editor: what is being typed there is put
    // back, unless the cell itself was changed meanwhile (then its new value wins, as it does without a reload).
    QLineEdit *edit = lineEditOf(m_delegate->currentEditor());
    const QPersistentModelIndex edited = m_delegate->currentEditorIndex();
    const QString stored = edited.isValid() ? edited.data(Qt::EditRole).toString() : QString();
    const QString typed = edit ? edit->text() : QString();
    const int cursor = edit ? edit->cursorPosition() : 0;
    m_model->refresh();
    applySizes();
    // The reset can leave no current cell; setting the saved one again also opens its editor
    // through the CurrentChanged trigger.
    if (!m_body->currentIndex().isValid())
        setCurrentCell(col, row);
    // Typed text is restored only if the same editor still sits on the same cell, that cell's
    // stored value is unchanged and the reload replaced the text; e.g. stored "2", typed "3": the
    // reload shows "2", then "3" and the cursor are put back.
    if (edit && typed != stored && lineEditOf(m_delegate->currentEditor()) == edit && edited.isValid() &&
        edited.data(Qt::EditRole).toString() == stored && edit->text() != typed) {
        edit->setText(typed);
        edit->setCursorPosition(cursor);
    }
}

void GridView::repaintCells()
{
    m_left->viewport()->update();
    m_body->viewport()->update();
    m_left->horizontalHeader()->viewport()->update();
    m_body->horizontalHeader()->viewport()->update();
}

int GridView::bodyRowHeight(int sourceRow) const
{
    const GridSource *src = source();
    const int h = src ? src->rowHeight(sourceRow) : 0;
    if (h <= 0)
        return 0;
    // A visible row is never lower than the body font's line height plus 4; e.g. a stored 10 with
    // a 16-pixel line gives 20, while 0 or less keeps the row hidden.
    return qMax(h, QFontMetrics(m_body->font()).height() + 4);
}

void GridView::applyColumn(int col)
{
    const GridSource *src = source();
    const int w = src ? src->columnWidth(col) : 0;
    const bool fixed = col < m_fixedCols;
    // Each column shows in one pane only, and in neither when its width is 0.
    m_left->setColumnHidden(col, !fixed || w <= 0);
    m_body->setColumnHidden(col, fixed || w <= 0);
    if (w > 0) {
        (fixed ? m_left : m_body)->setColumnWidth(col, w);
    }
}

void GridView::applySizes()
{
    // Guards against re-entry; the section resizes below emit sectionResized, which
    // onSectionResized ignores while m_applying is set.
    if (m_applying)
        return;
    m_applying = true;
    const GridSource *src = source();
    const int cols = m_model->columnCount();
    for (int c = 0; c < cols; ++c)
        applyColumn(c);
    const int rows = m_model->rowCount();
    for (int r = 0; r < rows; ++r) {
        // Heights are read by source row: model row r is source row r plus the fixed rows.
        const int h = src ? bodyRowHeight(m_model->toSourceRow(r)) : 0;
        for (GridTableView *v : {m_left, m_body}) {
            v->setRowHidden(r, h <= 0);
            if (h > 0)
                v->setRowHeight(r, h);
        }
    }
    updateHeaderHeight();
    updateFixedWidth();
    m_applying = false;
    repaintCells();
}

void GridView::updateFixedWidth()
{
    int width = 0;
    // Only visible fixed columns add up; e.g. widths 120 and 0 give 120, and a total of 0 hides
    // the fixed pane.
    for (int c = 0; c < qMin(m_fixedCols, m_model->columnCount()); ++c) {
        if (!m_left->isColumnHidden(c))
            width += m_left->columnWidth(c);
    }
    m_left->setVisible(width > 0);
    m_left->setFixedWidth(width);
}

int GridView::titleHeight() const
{
    int h = 0;
    // The cast holds because the constructor gives both panes a GridHeaderView.
    for (GridTableView *v : {m_left, m_body})
        h = qMax(h, static_cast<GridHeaderView *>(v->horizontalHeader())->titleHeight());
    return h;
}

void GridView::updateHeaderHeight()
{
    const GridSource *src = source();
    int h = DefaultTitleHeight;
    // A stored title height of 0 falls back to DefaultTitleHeight instead of hiding the header.
    if (src && src->rowCount() > 0 && src->rowHeight(0) > 0)
        h = src->rowHeight(0);
    // However the title row was sized, its titles stay whole: narrow columns wrap them onto more lines.
    h = qMax(h, titleHeight());
    for (GridTableView *v : {m_left, m_body})
        v->horizontalHeader()->setFixedHeight(h);
}

int GridView::columnWidth(int col) const
{
    return source() ? source()->columnWidth(col) : 0;
}

void GridView::setColumnWidth(int col, int width)
{
    if (!source() || col < 0 || col >= source()->columnCount())
        return;
    source()->setColumnWidth(col, qMax(0, width));
    // applyColumn resizes a section, so m_applying keeps onSectionResized from storing it again
    // and emitting columnResized.
    m_applying = true;
    applyColumn(col);
    m_applying = false;
    if (col < m_fixedCols)
        updateFixedWidth();
    updateHeaderHeight();
}

int GridView::rowHeight(int row) const
{
    return source() ? source()->rowHeight(row) : 0;
}

void GridView::setRowHeight(int row, int height)
{
    if (!source() || row < 0 || row >= source()->rowCount())
        return;
    source()->setRowHeight(row, qMax(0, height));
    // Source row 0 is the header, not a model row, so only the header height follows it.
    if (row == 0) {
        updateHeaderHeight();
        return;
    }
    const int r = m_model->toModelRow(row);
    // Fixed rows other than row 0 have no model row and nothing to resize.
    if (r < 0)
        return;
    const int h = bodyRowHeight(row);
    for (GridTableView *v : {m_left, m_body}) {
        v->setRowHidden(r, h <= 0);
        if (h > 0)
            v->setRowHeight(r, h);
    }
}

void GridView::autoSizeColumn(int col)
{
    const GridSource *src = source();
    if (!src || col < 0 || col >= src->columnCount())
        return;
    const QFontMetrics fm(m_body->font());
    QFont titleFont = m_body->horizontalHeader()->font();
    const QFontMetrics tfm(titleFont);
    int width = 0;
    for (int r = 0; r < src->rowCount(); ++r) {
        const QString text = src->text(col, r);
        int w = 0;
        for (const QString &line : text.split(QLatin1Char('\n')))
            w = qMax(w, (r == 0 ? tfm : fm).horizontalAdvance(line));
        width = qMax(width, w);
    }
    // 12 pixels go on top of the widest line, e.g. 80 becomes 92, then setColumnWidth stores and
    // applies it.
    setColumnWidth(col, width + 12);
}

void GridView::autoSizeTitleRow()
{
    const GridSource *src = source();
    if (!src || src->rowCount() < 1)
        return;
    // The title row takes the height that the wrapped titles need at the current column widths.
    setRowHeight(0, titleHeight());
}

int GridView::currentCol() const
{
    const QModelIndex cur = m_body->currentIndex();
    // Without a current cell, the first non-fixed column and the first body row are reported, both
    // in source coordinates.
    return cur.isValid() ? cur.column() : m_fixedCols;
}

int GridView::currentRow() const
{
    const QModelIndex cur = m_body->currentIndex();
    return cur.isValid() ? m_model->toSourceRow(cur.row()) : m_model->fixedRows();
}

void GridView::setCurrentCell(int col, int row)
{
    // A fixed row maps to a negative model row and an invalid index, so such a call changes
    // nothing.
    const QModelIndex index = m_model->index(m_model->toModelRow(row), col);
    if (index.isValid())
        m_body->setCurrentIndex(index);
}

void GridView::sortRows(const QList<int> &columns, bool ascending)
{
    // A value refused in its editor keeps its cell: sorted rows would leave the editor on another row's cell.
    if (!source() || !commitEdit())
        return;
    GridSort::sortRows(*source(), m_model->fixedRows(), columns, ascending);
    refresh();
}

void GridView::sortByHeader(int col)
{
    if (!source() || col < 0 || col >= source()->columnCount() || !commitEdit())
        return;
    // A second click on the sorted column flips the direction; another column starts ascending.
    m_sortAscending = col == m_sortCol ? !m_sortAscending : true;
    m_sortCol = col;
    sortRows({col}, m_sortAscending);
    for (GridTableView *v : {m_left, m_body}) {
        v->horizontalHeader()->setSortIndicatorShown(true);
        v->horizontalHeader()->setSortIndicator(col, m_sortAscending ? Qt::AscendingOrder : Qt::DescendingOrder);
    }
    Q_EMIT headerSorted(col);
}

void GridView::resetHeaderSort()
{
    m_sortCol = -1;
    // After this, the next header click sorts ascending.
    m_sortAscending = true;
    for (GridTableView *v : {m_left, m_body})
        v->horizontalHeader()->setSortIndicatorShown(false);
}

void GridView::onHeaderClicked(int col)
{
    if (!m_headerSort)
        return;
    // A double click on a title opens that column's dialog; the sort waits until it cannot be one.
    m_pendingSortCol = col;
    // Each click restarts the timer with its column, so of two quick clicks on different titles
    // only the second sorts.
    m_sortTimer->start(QApplication::doubleClickInterval());
}

void GridView::editCurrent()
{
    const QModelIndex cur = m_body->currentIndex();
    if (cur.isValid() && !isEditing())
        m_body->edit(cur);
}

bool GridView::isEditing() const
{
    // The delegate's editor belongs to the body pane only, since the fixed pane has its own
    // delegate and no edit triggers.
    return m_delegate->currentEditor() != nullptr;
}

QWidget *GridView::editor() const
{
    return m_delegate->currentEditor();
}

bool GridView::commitEdit()
{
    QWidget *ed = m_delegate->currentEditor();
    if (!ed)
        return true;
    // A value the delegate does not accept leaves the editor open and returns false, so the caller
    // keeps the table as it is.
    if (!m_delegate->editorValueAccepted())
        return false;
    m_body->commitAndClose(ed);
    return true;
}

void GridView::cancelEdit()
{
    if (QWidget *ed = m_delegate->currentEditor())
        m_body->cancelEditor(ed);
}

void GridView::onRefused(const QModelIndex &index, const GridNotice &notice)
{
    m_lastNotice = notice;
    const QRect rect = m_body->visualRect(index);
    // The notice appears below the refused cell's lower-left corner, mapped to screen coordinates.
    m_balloon->showNotice(notice.title, notice.text, m_body->viewport()->mapToGlobal(rect.bottomLeft()));
    Q_EMIT valueRefused(index.column(), m_model->toSourceRow(index.row()));
}

void GridView::onSectionResized(int col, int oldSize, int newSize)
{
    Q_UNUSED(oldSize);
    // Sizes applied from the source and sizes of 0 are not stored; only other resizes, such as
    // dragging a section border, reach the source.
    if (m_applying || !source() || newSize <= 0)
        return;
    source()->setColumnWidth(col, newSize);
    if (col < m_fixedCols)
        updateFixedWidth();
    updateHeaderHeight();
    Q_EMIT columnResized(col);
}

void GridView::openContextMenu(GridTableView *view, const QContextMenuEvent *event)
{
    // A refused value keeps its cell and its editor, as with a left click elsewhere: no menu then.
    if (!commitEdit())
        return;
    QModelIndex index;
    QPoint globalPos = event->globalPos();
    // A mouse menu uses the cell under the pointer in the pane clicked; a keyboard menu uses the
    // body's current cell and opens at its centre.
    if (event->reason() == QContextMenuEvent::Mouse) {
        index = view->indexAt(view->viewport()->mapFromGlobal(globalPos));
    } else {
        index = m_body->currentIndex();
        if (index.isValid())
            globalPos = m_body->viewport()->mapToGlobal(m_body->visualRect(index).center());
    }
    int col = -1;
    int row = -1;
    if (index.isValid()) {
        col = index.column();
        row = m_model->toSourceRow(index.row());
        // A fixed cell cannot be current: its row becomes the current row, the column stays.
        if (view == m_body)
            m_body->setCurrentIndex(index);
        else
            setCurrentCell(currentCol(), row);
    }
    // col and row stay -1 when no cell is under the menu; row is a source row.
    Q_EMIT contextMenuRequested(col, row, globalPos);
}

bool GridView::dragRow(QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        const QModelIndex index = m_left->indexAt(mouse->position().toPoint());
        const int row = index.isValid() ? m_model->toSourceRow(index.row()) : -1;
        // Only a left press on a row at or after m_rowsMovableFrom arms a drag; returning false
        // lets the press go on to the click handling.
        m_dragRow = mouse->button() == Qt::LeftButton && row >= m_rowsMovableFrom ? row : -1;
        m_dragStart = mouse->position().toPoint();
        m_draggingRow = false;
        return false;
    }
    case QEvent::MouseMove: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        // The drag starts only after the pointer travels the platform's start-drag distance, so a
        // plain click still just makes the row current.
        if (m_dragRow >= 0 && !m_draggingRow && (mouse->buttons() & Qt::LeftButton) &&
            (mouse->position().toPoint() - m_dragStart).manhattanLength() >= QApplication::startDragDistance()) {
            m_draggingRow = true;
            m_left->viewport()->setCursor(Qt::SizeVerCursor);
        }
        // During a drag the moves are consumed so the view does not react to them.
        return m_draggingRow;
    }
    case QEvent::MouseButtonRelease: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        const bool dragging = m_draggingRow;
        const int from = m_dragRow;
        m_dragRow = -1;
        m_draggingRow = false;
        if (!dragging)
            return false;
        m_left->viewport()->unsetCursor();
        // Above the first row or below the last one: the row goes to that end.
        const QPoint pos = mouse->position().toPoint();
        const QModelIndex index = m_left->indexAt(pos);
        int to = -1;
        if (index.isValid())
            to = m_model->toSourceRow(index.row());
        else if (m_model->rowCount() > 0)
            to = pos.y() < 0 ? m_rowsMovableFrom : m_model->toSourceRow(m_model->rowCount() - 1);
        // A drop on the row itself or before m_rowsMovableFrom does nothing; the move itself is
        // left to whoever listens to rowMoved.
        if (to >= m_rowsMovableFrom && to != from && commitEdit())
            Q_EMIT rowMoved(from, to);
        // A finished drag consumes its release even when no move is emitted.
        return true;
    }
    default:
        return false;
    }
}

int GridView::rowBorderAt(int y) const
{
    // Distance in pixels from a row's border within which the pointer counts as on it.
    constexpr int Grip = 3;
    const int modelRow = m_left->rowAt(y);
    if (modelRow < 0)
        return -1;
    // Near a row's lower border that row is returned; near its upper border, the nearest visible
    // row above, whose lower border it is. E.g. a row at 40 with height 20 and y 58: 60 - 58 = 2,
    // within the grip.
    if (m_left->rowViewportPosition(modelRow) + m_left->rowHeight(modelRow) - y <= Grip)
        return m_model->toSourceRow(modelRow);
    if (y - m_left->rowViewportPosition(modelRow) <= Grip) {
        for (int above = modelRow - 1; above >= 0; --above) {
            if (!m_left->isRowHidden(above))
                return m_model->toSourceRow(above);
        }
    }
    return -1;
}

bool GridView::resizeRow(QEvent *event)
{
    if (!m_rowsResizable || !source())
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        const int y = mouse->position().toPoint().y();
        const int row = mouse->button() == Qt::LeftButton ? rowBorderAt(y) : -1;
        if (row < 0)
            return false;
        // A value refused in its editor keeps the table as it is.
        if (!commitEdit())
            return true;
        m_resizeRow = row;
        m_resizeStartY = y;
        // The start height comes from the pane, which may be above the stored height because of
        // the minimum in bodyRowHeight.
        m_resizeStartHeight = m_left->rowHeight(m_model->toModelRow(row));
        return true;
    }
    case QEvent::MouseMove: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        const int y = mouse->position().toPoint().y();
        if (m_resizeRow < 0) {
            if (m_draggingRow)
                return false;
            // Without a resize in progress, hovering over a border shows the split cursor; with a
            // button held the cursor is left alone, so a drag's cursor stays.
            if (!(mouse->buttons() & Qt::LeftButton) && rowBorderAt(y) >= 0)
                m_left->viewport()->setCursor(Qt::SplitVCursor);
            else if (!(mouse->buttons() & Qt::LeftButton))
                m_left->viewport()->unsetCursor();
            return false;
        }
        // The new height is the start height plus the pointer's travel, never below the font line
        // plus 4; e.g. start 20 dragged 15 up gives 5, raised to that minimum.
        const int height = qMax(QFontMetrics(m_body->font()).height() + 4, m_resizeStartHeight + y - m_resizeStartY);
        source()->setRowHeight(m_resizeRow, height);
        m_applying = true;
        for (GridTableView *v : {m_left, m_body})
            v->setRowHeight(m_model->toModelRow(m_resizeRow), height);
        m_applying = false;
        return true;
    }
    case QEvent::MouseButtonRelease: {
        if (m_resizeRow < 0)
            return false;
        const int row = m_resizeRow;
        m_resizeRow = -1;
        m_left->viewport()->unsetCursor();
        // rowResized is emitted only when the height ended up different from the start.
        if (m_left->rowHeight(m_model->toModelRow(row)) != m_resizeStartHeight)
            Q_EMIT rowResized(row);
        return true;
    }
    case QEvent::MouseButtonDblClick:
        // Double clicks on a border are consumed so they do not reach the view as a double click
        // on a cell.
        return m_resizeRow >= 0 || rowBorderAt(static_cast<QMouseEvent *>(event)->position().toPoint().y()) >= 0;
    default:
        return false;
    }
}

bool GridView::eventFilter(QObject *object, QEvent *event)
{
    // Context-menu events from either pane or its viewport go to openContextMenu and are consumed.
    if (event->type() == QEvent::ContextMenu) {
        for (GridTableView *v : {m_left, m_body}) {
            if (object == v || object == v->viewport()) {
                openContextMenu(v, static_cast<QContextMenuEvent *>(event));
                return true;
            }
        }
    }
    // A click elsewhere must not carry a refused value out of its cell.
    if ((object == m_body->viewport() || object == m_left->viewport()) &&
        (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) && isEditing() &&
        !m_delegate->editorValueAccepted())
        return true;
    // A row's lower border in the fixed columns changes its height; the rest of a fixed cell drags its row.
    if (object == m_left->viewport() && resizeRow(event))
        return true;
    if (object == m_left->viewport() && m_rowsMovableFrom > 0 && dragRow(event))
        return true;
    // A fixed cell cannot be current: a click on it makes its row current (the column stays), so every command
    // for the current pupil acts on the pupil whose name was clicked.
    if (object == m_left->viewport() && event->type() == QEvent::MouseButtonPress) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        const QModelIndex index = m_left->indexAt(mouse->position().toPoint());
        // A refused value keeps the current cell where it is.
        if (index.isValid() && commitEdit()) {
            // The focus first: an editor the new current cell opens keeps it, so typing goes on there.
            m_body->setFocus(Qt::MouseFocusReason);
            setCurrentCell(currentCol(), m_model->toSourceRow(index.row()));
        }
    }
    return QFrame::eventFilter(object, event);
}

} // namespace kv
