/*
 * Paints the editor's page guides with a non-antialiased painter whose state is saved and restored
 * around the whole call. The flzmk marks come first, and then, on screen only, the address window
 * on the first page, the vorschrift line and the printer's printable area. Positions are given in
 * centimetres, turned into device pixels at the page's resolution and offset from the page
 * rectangle's top left corner.
 */
#include "reports/FormGuidePainter.h"

#include "reportcore/ZeugnisPagePainter.h"

#include <QLocale>
#include <QPainter>

namespace kv {

namespace {

// A rectangle outline from (x1, y1) to (x2, y2), the right and bottom edges left out like the platform's
// rectangles do.
void outline(QPainter &painter, int x1, int y1, int x2, int y2)
{
    // A one-pixel outline of width w covers w + 1 pixels, so x1 = 10 and x2 = 20 give width 9 and
    // columns 10 to 19. qMax keeps a span of one pixel or less at width 0.
    painter.drawRect(x1, y1, qMax(0, x2 - x1 - 1), qMax(0, y2 - y1 - 1));
}

} // namespace

double FormGuidePainter::field(const QString &value, int index, double fallback)
{
    const QStringList fields = value.split(QLatin1Char(';'));
    if (index >= fields.size())
        return fallback;
    bool ok = false;
    // The default locale decides the decimal sign: with a German one, "10,5;21" gives 10.5 for
    // index 0, 21 for index 1 and the fallback for index 2.
    const double v = QLocale().toDouble(fields.at(index).trimmed(), &ok);
    return ok ? v : fallback;
}

bool FormGuidePainter::showsPrintableArea(double bottomMarginCm, double footerCm)
{
    // The 1e-9 absorbs rounding, so a bottom margin of 0.5 with a footer of 0.6 counts, while a
    // footer of 0.7 does not.
    return bottomMarginCm + 0.1 >= footerCm - 1e-9;
}

void FormGuidePainter::paint(QPainter &painter, const QRect &pageRect, int xRes, int yRes, int page, bool onScreen,
                             const FormGuides &g)
{
    const int left = pageRect.left();
    const int top = pageRect.top();
    // right and bottom as the edges beyond the page, as the word processor gives them
    const int right = pageRect.left() + pageRect.width();
    const int bottom = pageRect.top() + pageRect.height();
    auto dx = [xRes](double cm) { return CmToDeviceX(cm, xRes); };
    auto dy = [yRes](double cm) { return CmToDeviceY(cm, yRes); };
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setBrush(Qt::NoBrush);

    if (!g.flzmk.isEmpty()) {
        painter.setPen(QPen(Qt::black, 0, Qt::SolidLine));
        // The flzmk fields 0 and 1 place the two marks, at 10.5 and 21.0 cm when a field is
        // missing; the next line adds a fixed third mark further left.
        for (const double at : {field(g.flzmk, 0, 10.5), field(g.flzmk, 1, 21.0)})
            painter.drawLine(left + dx(1.0), top + dy(at), left + dx(1.3), top + dy(at));
        painter.drawLine(left + dx(0.8), top + dy(14.85), left + dx(1.1), top + dy(14.85));
    }
    // Printed pages stop here, so they carry the flzmk marks only.
    if (!onScreen) {
        painter.restore();
        return;
    }
    // The window is 8.5 by 4.5 cm and starts at the adf position, which defaults to 2.0 and 4.5
    // cm.
    if (!g.adf.isEmpty() && page == 0) {
        painter.setPen(QPen(Qt::yellow, 0, Qt::SolidLine));
        const int x = left + dx(field(g.adf, 0, 2.0));
        const int y = top + dy(field(g.adf, 1, 4.5));
        outline(painter, x, y, x + dx(8.5), y + dy(4.5));
    }
    if (!g.vorschrift.isEmpty()) {
        QFont font(QStringLiteral("Arial"));
        font.setPixelSize(qMax(1, dy(0.3)));
        painter.setFont(font);
        painter.setPen(QColor(0, 0x80, 0));
        // the point is the top left corner of the text, as the platform writes text
        painter.drawText(QPoint(left + dx(0.2), bottom - dy(0.5) + painter.fontMetrics().ascent()), g.vorschrift);
    }
    const PrinterMargins &m = g.margins;
    if (showsPrintableArea(m.bottom, g.footerCm)) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(QColor(0x80, 0x80, 0x80), 0, Qt::DotLine));
        // In landscape the printer's margins are turned a quarter: top goes to the left edge,
        // right to the top, bottom to the right and left to the bottom.
        if (!g.landscape)
            outline(painter, left + dx(m.left), top + dy(m.top), right - dx(m.right), bottom - dy(m.bottom));
        else
            outline(painter, left + dx(m.top), top + dy(m.right), right - dx(m.bottom), bottom - dy(m.left));
        QFont font(QStringLiteral("Arial"));
        font.setPixelSize(qMax(1, dy(0.2)));
        painter.setFont(font);
        const QString label = QStringLiteral("Druckbereich: ") + g.printerName;
        const QRect box = QFontMetrics(font).boundingRect(label).translated(left, top);
        QRect text(QPoint(left, top), box.size());
        painter.fillRect(text, Qt::yellow);
        painter.setPen(Qt::red);
        painter.drawText(text, Qt::AlignLeft | Qt::AlignTop, label);
    }
    painter.restore();
}

} // namespace kv
