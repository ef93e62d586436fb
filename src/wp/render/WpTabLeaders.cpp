#include "wp/render/WpTabLeaders.h"

#include "wp/model/WpAttributeSet.h"
#include "wp/render/WpTextConverter.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <cmath>

namespace kv::wp {

namespace {

// Fill kinds as the tab dialog offers them; any other fill draws dots.
enum Fill { NoFill = 0, Dots = 1, Dashes = 2, Line = 3 };

struct Stop
{
    double position; // twips from the start of the line, as the layout places tabs
    int fill;
    QColor color;
};

std::vector<Stop> stopsOf(const QTextBlock &block)
{
    std::vector<Stop> stops;
    const QVariantList list = block.blockFormat().property(WpTextConverter::TabFillsProperty).toList();
    for (const QVariant &v : list) {
        const QVariantList s = v.toList();
        if (s.size() == 3)
            stops.push_back({s[0].toDouble(), s[1].toInt(), s[2].value<QColor>()});
    }
    return stops;
}

// The font size in twips of a character format (the document is laid out at one twip per unit).
double sizeOf(const QTextCharFormat &format)
{
    const double pt = format.fontPointSize() > 0 ? format.fontPointSize() : 11.0;
    return pt * 20;
}

void drawFill(QPainter &painter, int fill, const QColor &color, double x0, double x1, double baseline, double size)
{
    const double gap = size * 0.1; // some air next to the text on either side
    const double from = x0 + gap, to = x1 - gap;
    if (to - from <= 0)
        return;
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    if (fill == Line) {
        const double thickness = qMax(10.0, size / 16);
        painter.drawRect(QRectF(from, baseline + size * 0.08, to - from, thickness));
        return;
    }
    if (fill == Dashes) {
        const double step = size * 0.5, length = size * 0.33, thickness = qMax(10.0, size / 16);
        // dashes at fixed steps from the line's origin, so that the leaders of lines below each other line up
        for (double x = std::ceil(from / step) * step; x + length <= to; x += step)
            painter.drawRect(QRectF(x, baseline - size * 0.25, length, thickness));
        return;
    }
    const double step = size * 0.28, dot = qMax(12.0, size * 0.09);
    for (double x = std::ceil(from / step) * step; x + dot <= to; x += step)
        painter.drawEllipse(QRectF(x, baseline - dot, dot, dot));
}

} // namespace

QVariant WpTabLeaders::blockValue(const std::vector<WpTabStop> &tabs)
{
    bool anyFill = false;
    QVariantList list;
    for (const WpTabStop &t : tabs) {
        anyFill = anyFill || t.fill != NoFill;
        const QColor c = WpTextConverter::color(t.fillColor);
        list << QVariant(QVariantList{double(t.position), t.fill, c.isValid() ? c : QColor(Qt::black)});
    }
    return anyFill ? QVariant(list) : QVariant();
}

void WpTabLeaders::draw(QPainter &painter, const QTextDocument &document, const QRectF &clip)
{
    QAbstractTextDocumentLayout *layout = document.documentLayout();
    painter.save();
    for (QTextBlock b = document.begin(); b.isValid(); b = b.next()) {
        if (!b.isVisible() || !b.blockFormat().hasProperty(WpTextConverter::TabFillsProperty))
            continue;
        const QTextLayout *tl = b.layout();
        if (!tl || tl->lineCount() == 0)
            continue;
        const QRectF br = layout->blockBoundingRect(b);
        if (br.top() > clip.bottom() || br.bottom() < clip.top())
            continue;
        const std::vector<Stop> stops = stopsOf(b);
        const QPointF origin = br.topLeft();
        const QString text = b.text();
        for (QTextBlock::iterator it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            if (!frag.isValid())
                continue;
            const int start = frag.position() - b.position();
            for (int i = start; i < start + frag.length() && i < text.size(); ++i) {
                if (text.at(i) != u'\t')
                    continue;
                const QTextLine line = tl->lineForTextPosition(i);
                if (!line.isValid())
                    continue;
                const double baseline = origin.y() + line.y() + line.ascent();
                if (baseline < clip.top() || baseline > clip.bottom())
                    continue;
                // the tab goes to the first stop beyond the place it starts from, as the layout takes it
                const double x0 = line.cursorToX(i), x1 = line.cursorToX(i + 1);
                const Stop *stop = nullptr;
                for (const Stop &s : stops)
                    if (s.position > x0 - line.x() + 0.5) {
                        stop = &s;
                        break;
                    }
                if (!stop || stop->fill == NoFill)
                    continue;
                drawFill(painter, stop->fill, stop->color, origin.x() + x0, origin.x() + x1, baseline,
                         sizeOf(frag.charFormat()));
            }
        }
    }
    painter.restore();
}

} // namespace kv::wp
