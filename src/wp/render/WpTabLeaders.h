#pragma once
// Tab leaders: the dots, dashes or line that a tab stop with a fill draws across the room its tab takes.
// The text layout knows no fills, so the converter keeps the paragraph's tab stops with their fills in the
// block format and the page painter draws the fills over the laid-out text (screen, print and PDF alike).
#include <QColor>
#include <QRectF>
#include <QVariant>

#include <vector>

class QPainter;
class QTextDocument;

namespace kv::wp {

struct WpTabStop;

class WpTabLeaders
{
public:
    // The value kept in a block format for the tab stops of a paragraph; null when none has a fill.
    static QVariant blockValue(const std::vector<WpTabStop> &tabs);
    // Draws the fills of the lines whose baseline lies within `clip`, both in the document's coordinates (twips).
    static void draw(QPainter &painter, const QTextDocument &document, const QRectF &clip);
};

} // namespace kv::wp
