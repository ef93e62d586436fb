#include "wp/render/WpFormattingMarks.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QPainter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

namespace kv::wp {

namespace {

const QColor MarkColor(128, 128, 128);

// The document is laid out at one twip per unit: a font of n points is 20 n units high there.
QFont twipFont(const QFont &pointFont)
{
    QFont f(pointFont);
    f.setPixelSize(qMax(1, qRound((pointFont.pointSizeF() > 0 ? pointFont.pointSizeF() : 11.0) * 20)));
    f.setUnderline(false);
    f.setStrikeOut(false);
    return f;
}

} // namespace

void WpFormattingMarks::draw(QPainter &painter, const QTextDocument &document, const QRectF &clip)
{
    QAbstractTextDocumentLayout *layout = document.documentLayout();
    painter.save();
    painter.setPen(MarkColor);
    // draws `mark` centred between x0 and x1 (or starting at x0 when x1 is below it) on a line's baseline
    auto put = [&](const QFont &font, const QString &mark, double x0, double x1, double baseline) {
        painter.setFont(font);
        const double w = QFontMetricsF(font).horizontalAdvance(mark);
        const double x = x1 > x0 ? (x0 + x1 - w) / 2 : x0;
        painter.drawText(QPointF(x, baseline), mark);
    };
    for (QTextBlock b = document.begin(); b.isValid(); b = b.next()) {
        const QTextLayout *tl = b.layout();
        if (!b.isVisible() || !tl || tl->lineCount() == 0)
            continue;
        const QRectF br = layout->blockBoundingRect(b);
        if (br.top() > clip.bottom() || br.bottom() < clip.top())
            continue;
        // lines are placed relative to the layout's origin, which is the block rectangle's top left
        const QPointF origin = br.topLeft();
        auto baselineOf = [&](const QTextLine &line) { return origin.y() + line.y() + line.ascent(); };
        auto visible = [&](double baseline) { return baseline >= clip.top() && baseline <= clip.bottom(); };
        const QString text = b.text();
        QFont lastFont = twipFont(b.charFormat().font());
        for (QTextBlock::iterator it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            if (!frag.isValid())
                continue;
            const QFont font = twipFont(frag.charFormat().font());
            lastFont = font;
            const int start = frag.position() - b.position();
            for (int i = start; i < start + frag.length() && i < text.size(); ++i) {
                const QChar c = text.at(i);
                if (c != u' ' && c != u'\t' && c != QChar::LineSeparator)
                    continue;
                const QTextLine line = tl->lineForTextPosition(i);
                if (!line.isValid() || !visible(baselineOf(line)))
                    continue;
                const double x0 = origin.x() + line.cursorToX(i);
                if (c == QChar::LineSeparator) {
                    put(font, QString(QChar(0x21B5)), x0, x0, baselineOf(line));
                    continue;
                }
                // a blank at the end of a line may lie beyond it; its mark then stands right of the last glyph
                const double x1 =
                    i + 1 < line.textStart() + line.textLength() ? origin.x() + line.cursorToX(i + 1) : x0;
                put(font, QString(QChar(c == u' ' ? 0x00B7 : 0x2192)), x0, x1, baselineOf(line));
            }
        }
        const QTextLine last = tl->lineAt(tl->lineCount() - 1);
        if (visible(baselineOf(last)))
            put(lastFont, QString(QChar(0x00B6)), origin.x() + last.cursorToX(int(text.size())),
                origin.x() + last.cursorToX(int(text.size())), baselineOf(last));
    }
    painter.restore();
}

} // namespace kv::wp
