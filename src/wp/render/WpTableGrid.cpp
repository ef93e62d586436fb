/*
 * Finds every table of a laid-out document except the one-cell tables that box bordered
 * paragraphs, and works out where its row and column edges lie. Those edges serve two callers: one
 * paints dotted grey lines along each cell side that has no border, and the other finds the right
 * edge of a cell near a point. Both start from the same table list and edge data and need the
 * document already laid out.
 */
#include "wp/render/WpTableGrid.h"

#include "wp/render/WpTextConverter.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

#include <vector>

namespace kv::wp {

namespace {

// The converter's paddings and margins are in layout units, and dividing by U gives twips again: a
// padding of 3.8 units is 3.8 / U = 57 twips.
constexpr double U = 96.0 / 1440.0; // layout units of the converter's formats per twip

// Visits frames depth first, so a table always comes before the tables nested in it.
void collectTables(QTextFrame *frame, std::vector<QTextTable *> &out)
{
    for (QTextFrame *child : frame->childFrames()) {
        if (auto *table = qobject_cast<QTextTable *>(child))
            if (!table->format().hasProperty(WpTextConverter::BoxTableProperty))
                out.push_back(table);
        // Descends into box tables too, so a table inside a bordered box is still found.
        collectTables(child, out);
    }
}

// Sides run 0 left, 1 top, 2 right, anything else bottom. A neighbour outside the table comes back
// invalid and counts as having no border, so an outer edge depends on its own cell alone.
bool hasBorder(const QTextTableCell &cell, int side)
{
    if (!cell.isValid())
        return false;
    const QTextTableCellFormat f = cell.format().toTableCellFormat();
    switch (side) {
    case 0:
        return f.leftBorder() > 0 && f.leftBorderStyle() != QTextFrameFormat::BorderStyle_None;
    case 1:
        return f.topBorder() > 0 && f.topBorderStyle() != QTextFrameFormat::BorderStyle_None;
    case 2:
        return f.rightBorder() > 0 && f.rightBorderStyle() != QTextFrameFormat::BorderStyle_None;
    default:
        return f.bottomBorder() > 0 && f.bottomBorderStyle() != QTextFrameFormat::BorderStyle_None;
    }
}

// Edges of the rows and columns of a laid-out table in document coordinates. The layout tells where each
// cell's text starts; the cell's padding is around it. The tallest cell of a row fills it, so the row runs from
// the highest cell top to the lowest cell bottom.
struct TableEdges
{
    std::vector<double> x; // columns + 1
    std::vector<double> y; // rows + 1
    bool valid = false;
};

// Edges stay invalid for an empty table or when no cell gives the first column's left, the last
// column's right, the first row's top or the last row's bottom.
TableEdges edgesOf(QAbstractTextDocumentLayout *layout, QTextTable *table)
{
    const int rows = table->rows(), columns = table->columns();
    TableEdges e;
    if (rows <= 0 || columns <= 0)
        return e;
    constexpr double none = 1e30;
    std::vector<double> left(size_t(columns) + 1, none), top(size_t(rows) + 1, none);
    std::vector<double> bottom(size_t(rows), -none);
    double right = -none;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            const QTextTableCell cell = table->cellAt(r, c);
            // Skips grid positions covered by a span; each cell is measured once, at its top-left
            // position.
            if (!cell.isValid() || cell.row() != r || cell.column() != c)
                continue;
            const QTextBlock first = cell.firstCursorPosition().block();
            const QTextBlock last = cell.lastCursorPosition().block();
            const QRectF fr = layout->blockBoundingRect(first);
            const QRectF lr = layout->blockBoundingRect(last);
            // The text starts inside the padding. A first block at x = 1000 with a left padding of
            // 3.8 units gives a cell left of 1000 - 57 = 943 twips.
            const double cellLeft = fr.left() - WpTextConverter::cellPadding(table, cell, 0) / U;
            const double cellRight = fr.right() + WpTextConverter::cellPadding(table, cell, 2) / U;
            const double cellTop =
                fr.top() - (first.blockFormat().topMargin() + WpTextConverter::cellPadding(table, cell, 1)) / U;
            const double cellBottom =
                lr.bottom() + (last.blockFormat().bottomMargin() + WpTextConverter::cellPadding(table, cell, 3)) / U;
            left[size_t(c)] = qMin(left[size_t(c)], cellLeft);
            // Only cells that reach the last column tell where the table's right edge is.
            if (c + cell.columnSpan() == columns)
                right = qMax(right, cellRight);
            top[size_t(r)] = qMin(top[size_t(r)], cellTop);
            // A cell spanning rows gives no bottom for its first row. It counts only when it
            // reaches the last row, and then as that row's bottom.
            if (cell.rowSpan() == 1)
                bottom[size_t(r)] = qMax(bottom[size_t(r)], cellBottom);
            else if (r + cell.rowSpan() == rows)
                bottom[size_t(rows - 1)] = qMax(bottom[size_t(rows - 1)], cellBottom);
        }
    // a column or row in which no cell starts takes its place from its neighbours
    left[size_t(columns)] = right;
    // Goes from right to left, so an empty column takes the left edge of the next column on its
    // right; left[0] is never filled in this way.
    for (int c = columns - 1; c > 0; --c)
        if (left[size_t(c)] >= none)
            left[size_t(c)] = left[size_t(c + 1)];
    // An empty row starts at the previous row's bottom, or at its top when that row has no bottom
    // either.
    for (int r = 1; r < rows; ++r)
        if (top[size_t(r)] >= none)
            top[size_t(r)] = bottom[size_t(r - 1)] > -none ? bottom[size_t(r - 1)] : top[size_t(r - 1)];
    top[size_t(rows)] = bottom[size_t(rows - 1)];
    if (left[0] >= none || right <= -none || top[0] >= none || top[size_t(rows)] <= -none)
        return e;
    e.x = std::move(left);
    e.y = std::move(top);
    e.valid = true;
    return e;
}

} // namespace

bool WpTableGrid::cellEdgeAt(const QTextDocument &document, const QPointF &point, double tolerance, int *cellBlock,
                             double *edgeX, double *cellWidth)
{
    std::vector<QTextTable *> tables;
    collectTables(document.rootFrame(), tables);
    QAbstractTextDocumentLayout *layout = document.documentLayout();
    // nested tables come after the tables around them: the innermost wins
    for (auto it = tables.rbegin(); it != tables.rend(); ++it) {
        QTextTable *table = *it;
        const TableEdges e = edgesOf(layout, table);
        // Only a table whose rows span the point's y is a candidate.
        if (!e.valid || point.y() < e.y.front() || point.y() > e.y.back())
            continue;
        int r = 0;
        // Takes the first row whose bottom edge is at or below the point.
        while (r + 1 < table->rows() && point.y() > e.y[size_t(r + 1)])
            ++r;
        for (int c = 0; c < table->columns(); ++c) {
            if (qAbs(point.x() - e.x[size_t(c + 1)]) > tolerance)
                continue;
            const QTextTableCell cell = table->cellAt(r, c);
            // Only the cell that ends at column c owns this edge, so edges inside a column span
            // are never hit. The outputs are written only when true is returned.
            if (!cell.isValid() || cell.column() + cell.columnSpan() - 1 != c)
                continue;
            *cellBlock = cell.firstCursorPosition().block().position();
            *edgeX = e.x[size_t(c + 1)];
            *cellWidth = e.x[size_t(c + 1)] - e.x[size_t(cell.column())];
            return true;
        }
    }
    return false;
}

void WpTableGrid::draw(QPainter &painter, const QTextDocument &document, const QRectF &clip)
{
    std::vector<QTextTable *> tables;
    collectTables(document.rootFrame(), tables);
    if (tables.empty())
        return;
    QAbstractTextDocumentLayout *layout = document.documentLayout();
    painter.save();
    // A cosmetic pen of width 0 is one device pixel wide at any scale, so the dots look the same
    // on screen at every zoom.
    QPen pen(QColor(150, 150, 150), 0, Qt::DotLine);
    pen.setCosmetic(true);
    painter.setPen(pen);
    painter.setRenderHint(QPainter::Antialiasing, false);
    for (QTextTable *table : tables) {
        const TableEdges e = edgesOf(layout, table);
        if (!e.valid || e.y.back() < clip.top() || e.y.front() > clip.bottom())
            continue;
        for (int r = 0; r < table->rows(); ++r)
            for (int c = 0; c < table->columns(); ++c) {
                const QTextTableCell cell = table->cellAt(r, c);
                if (!cell.isValid() || cell.row() != r || cell.column() != c)
                    continue;
                const double x0 = e.x[size_t(c)], x1 = e.x[size_t(c + cell.columnSpan())];
                const double y0 = e.y[size_t(r)], y1 = e.y[size_t(r + cell.rowSpan())];
                // Drops cells wholly above or below the clip, even when their table overlaps it.
                if (y1 < clip.top() || y0 > clip.bottom())
                    continue;
                // an edge is drawn where neither of the cells that share it has a border
                if (!hasBorder(cell, 0) && !hasBorder(table->cellAt(r, c - 1), 2))
                    painter.drawLine(QPointF(x0, y0), QPointF(x0, y1));
                if (!hasBorder(cell, 1) && !hasBorder(table->cellAt(r - 1, c), 3))
                    painter.drawLine(QPointF(x0, y0), QPointF(x1, y0));
                // The neighbour to the right is looked up just past the cell's span, in the cell's
                // top row.
                if (!hasBorder(cell, 2) && !hasBorder(table->cellAt(r, c + cell.columnSpan()), 0))
                    painter.drawLine(QPointF(x1, y0), QPointF(x1, y1));
                if (!hasBorder(cell, 3) && !hasBorder(table->cellAt(r + cell.rowSpan(), c), 1))
                    painter.drawLine(QPointF(x0, y1), QPointF(x1, y1));
            }
    }
    painter.restore();
}

} // namespace kv::wp
