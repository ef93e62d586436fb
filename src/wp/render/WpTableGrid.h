#pragma once
// Grid lines of tables on screen: thin dotted grey lines along the cell edges that have no border, so that a
// table without borders can still be seen and edited. Drawn only where the caller asks for them (the paged
// view); pages painted for print and PDF never show them.
#include <QRectF>

class QPainter;
class QTextDocument;

namespace kv::wp {

class WpTableGrid
{
public:
    // Draws the grid lines of every table of a laid-out document (boxes around bordered paragraphs are no
    // tables) within `clip`, both in the document's coordinates (twips).
    static void draw(QPainter &painter, const QTextDocument &document, const QRectF &clip);
    // The right edge of a table cell within `tolerance` of a point (document coordinates): the position of the
    // cell's first block, the edge's x and the cell's width. False when no cell edge is that near.
    static bool cellEdgeAt(const QTextDocument &document, const QPointF &point, double tolerance, int *cellBlock,
                           double *edgeX, double *cellWidth);
};

} // namespace kv::wp
