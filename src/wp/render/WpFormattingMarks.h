#pragma once
// Formatting marks on screen: a grey "¶" after each paragraph, "↵" at each line break, "·" in each blank and
// "→" in each tab, drawn over the laid-out text so that the layout itself stays as it is. Drawn only where the
// caller asks for them (the paged view); pages painted for print and PDF never show them.
#include <QRectF>

class QPainter;
class QTextDocument;

namespace kv::wp {

class WpFormattingMarks
{
public:
    // Draws the marks of the lines of a laid-out document whose baseline lies within `clip`, both in the
    // document's coordinates (twips).
    static void draw(QPainter &painter, const QTextDocument &document, const QRectF &clip);
};

} // namespace kv::wp
