/*
 * Draws prepared pages onto a QPainter and drives that drawing for PDF output, printers and PDF
 * files. paintPage walks a page's objects in list order, so a later object paints over an earlier
 * one. It hands each object by kind to the helpers below or to FrTextLayout. The page coordinates
 * are pixels at 96 dpi, so every device entry point scales by its resolution divided by 96.
 * writePdf and printPages set each page's paper size before that page is started. writePdfFile
 * wraps writePdf in an AtomicFile and turns a failure into a German reason.
 */
#include "report/FrPainter.h"

#include "base/AtomicFile.h"
#include "report/FrTextLayout.h"

#include <QPageSize>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>

namespace kv::report {

namespace {

void paintFrame(QPainter &p, const FrObject &o)
{
    // Fills the shadow first, as two strips offset by the shadow width, one right of the rect and
    // one below it. For a rect (0,0,100,50) with width 4, the right strip covers x 100–104, y 4–54
    // and the bottom strip x 4–104, y 50–54. The frame lines drawn afterwards lie on top of the
    // strips.
    const QRectF r = o.rect;
    if (o.shadow && o.shadowWidth > 0) {
        const double s = o.shadowWidth;
        p.fillRect(QRectF(r.right(), r.top() + s, s, r.height()), o.shadowColor);
        p.fillRect(QRectF(r.left() + s, r.bottom(), r.width(), s), o.shadowColor);
    }
    // No side bit or a non-positive width means no frame, though a shadow may already have been
    // painted.
    if (!o.frameSides || o.frameWidth <= 0)
        return;
    // The square cap extends each side by half the pen width, so adjoining sides meet without a
    // notch at the corners.
    QPen pen(o.frameColor, o.frameWidth, o.frameStyle, Qt::SquareCap);
    p.setPen(pen);
    if (o.frameSides & FrObject::FrameLeft)
        p.drawLine(r.topLeft(), r.bottomLeft());
    if (o.frameSides & FrObject::FrameRight)
        p.drawLine(r.topRight(), r.bottomRight());
    if (o.frameSides & FrObject::FrameTop)
        p.drawLine(r.topLeft(), r.topRight());
    if (o.frameSides & FrObject::FrameBottom)
        p.drawLine(r.bottomLeft(), r.bottomRight());
}

void paintPicture(QPainter &p, const FrObject &o)
{
    if (o.picture.isNull())
        return;
    // Three cases. Without stretching, the picture keeps its natural pixel size at the rect's top
    // left. With stretching but no aspect ratio, it fills the rect. With both, it fits inside the
    // rect and is centred. For a 200×100 picture in a 100×100 rect, the last case gives 100×50 at
    // a top offset of 25.
    QRectF target = o.rect;
    const QSizeF natural = QSizeF(o.picture.size());
    if (!o.stretchPicture) {
        target.setSize(natural);
    } else if (o.keepAspect) {
        target.setSize(natural.scaled(o.rect.size(), Qt::KeepAspectRatio));
    }
    if (o.centerPicture || (o.stretchPicture && o.keepAspect))
        target.moveCenter(o.rect.center());
    // The clip cuts off a natural-size picture larger than its rect; save and restore drop the
    // clip again before the next object.
    p.save();
    p.setClipRect(o.rect, Qt::IntersectClip);
    p.drawImage(target, o.picture);
    p.restore();
}

void paintShape(QPainter &p, const FrObject &o)
{
    const QRectF r = o.rect;
    // A non-positive frame width draws the outline without a pen, and an invalid fill colour
    // leaves the inside empty.
    p.setPen(o.frameWidth > 0 ? QPen(o.frameColor, o.frameWidth, o.frameStyle) : QPen(Qt::NoPen));
    p.setBrush(o.fill.isValid() ? QBrush(o.fill) : QBrush(Qt::NoBrush));
    switch (o.shape) {
    case FrObject::Shape::Rectangle:
        p.drawRect(r);
        break;
    case FrObject::Shape::RoundRectangle: {
        // The corner radius is a quarter of the shorter side: an 80×40 rect gets radius 10.
        const double radius = std::min(r.width(), r.height()) / 4;
        p.drawRoundedRect(r, radius, radius);
        break;
    }
    case FrObject::Shape::Ellipse:
        p.drawEllipse(r);
        break;
    case FrObject::Shape::Triangle:
        p.drawPolygon(QPolygonF({QPointF(r.center().x(), r.top()), r.bottomRight(), r.bottomLeft()}));
        break;
    case FrObject::Shape::Diamond:
        p.drawPolygon(QPolygonF({QPointF(r.center().x(), r.top()), QPointF(r.right(), r.center().y()),
                                 QPointF(r.center().x(), r.bottom()), QPointF(r.left(), r.center().y())}));
        break;
    case FrObject::Shape::Diagonal1:
        p.drawLine(r.bottomLeft(), r.topRight());
        break;
    case FrObject::Shape::Diagonal2:
        p.drawLine(r.topLeft(), r.bottomRight());
        break;
    }
    // Resets the brush so a shape's fill does not carry over into later drawing with this painter.
    p.setBrush(Qt::NoBrush);
}

void paintCheck(QPainter &p, const FrObject &o)
{
    // An unticked box paints no mark; its fill and frame come from the caller.
    if (!o.checked)
        return;
    const QRectF r = o.rect;
    // The mark sits in a square of the shorter side, centred in the rect and inset by a fifth of
    // that side on every edge. The pen is an eighth of the side and at least 1 wide. A 20×30 rect
    // gives a 20×20 box, a 12×12 inner square and a pen of 2.5.
    const double side = std::min(r.width(), r.height());
    const QRectF box(r.center().x() - side / 2, r.center().y() - side / 2, side, side);
    const QRectF in = box.adjusted(side / 5, side / 5, -side / 5, -side / 5);
    p.setPen(QPen(o.checkColor, std::max(1.0, side / 8), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    switch (o.checkStyle) {
    case FrObject::CheckStyle::Cross:
        p.drawLine(in.topLeft(), in.bottomRight());
        p.drawLine(in.bottomLeft(), in.topRight());
        break;
    case FrObject::CheckStyle::Plus:
        p.drawLine(QPointF(in.center().x(), in.top()), QPointF(in.center().x(), in.bottom()));
        p.drawLine(QPointF(in.left(), in.center().y()), QPointF(in.right(), in.center().y()));
        break;
    case FrObject::CheckStyle::Check:
        p.drawPolyline(QPolygonF({QPointF(in.left(), in.center().y()), QPointF(in.left() + in.width() / 3, in.bottom()),
                                  QPointF(in.right(), in.top())}));
        break;
    }
}

} // namespace

void FrPainter::paintPage(QPainter &painter, const FrPreparedPage &page, double scale)
{
    // save and restore keep the caller's transform and hints unchanged; only the scale set here
    // applies to the page's objects.
    painter.save();
    painter.scale(scale, scale);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    for (const FrPreparedObject &prepared : page.objects) {
        const FrObject &o = prepared.object;
        switch (o.kind) {
        case FrObject::Kind::Memo:
            // For each kind the fill goes first, then the content, then the frame, so the frame
            // always lies over the fill and the text.
            if (o.fill.isValid())
                painter.fillRect(o.rect, o.fill);
            // The text is laid out inside the rect less the horizontal and vertical gaps on each
            // side.
            FrTextLayout::draw(painter, o, o.rect.adjusted(o.gapX, o.gapY, -o.gapX, -o.gapY));
            paintFrame(painter, o);
            break;
        case FrObject::Kind::Picture:
            if (o.fill.isValid())
                painter.fillRect(o.rect, o.fill);
            paintPicture(painter, o);
            paintFrame(painter, o);
            break;
        case FrObject::Kind::Line:
            if (o.frameWidth > 0) {
                painter.setPen(QPen(o.frameColor, o.frameWidth, o.frameStyle, Qt::SquareCap));
                // A line's rect is not normalized, so drawing from its top left to its bottom
                // right keeps its direction, rising or falling.
                painter.drawLine(o.rect.topLeft(), o.rect.bottomRight());
            }
            break;
        case FrObject::Kind::Shape:
            paintShape(painter, o);
            break;
        case FrObject::Kind::CheckBox:
            if (o.fill.isValid())
                painter.fillRect(o.rect, o.fill);
            paintCheck(painter, o);
            paintFrame(painter, o);
            break;
        }
    }
    painter.restore();
}

bool FrPainter::writePdf(const FrPreparedReport &report, QIODevice *device, const QString &title,
                         const QString &creator)
{
    // An empty report fails before a writer touches the device.
    if (report.pages.isEmpty())
        return false;
    QPdfWriter writer(device);
    writer.setTitle(title);
    writer.setCreator(creator);
    // At 1200 dpi the scale below is 1200 / 96 = 12.5 device units per page pixel; zero margins
    // put page pixel (0,0) at the paper corner.
    writer.setResolution(1200);
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    // The first page's size must be set before painting begins; each later page sets its own size
    // before newPage, which starts the new page at that size.
    writer.setPageSize(QPageSize(report.pages.first().paperMm, QPageSize::Millimeter));
    QPainter painter;
    if (!painter.begin(&writer))
        return false;
    const double scale = writer.resolution() / 96.0;
    for (int i = 0; i < report.pageCount(); ++i) {
        if (i > 0) {
            writer.setPageSize(QPageSize(report.pages.at(i).paperMm, QPageSize::Millimeter));
            writer.newPage();
        }
        paintPage(painter, report.pages.at(i), scale);
    }
    // The result of ending the painter is the result of the whole write.
    return painter.end();
}

namespace {

// A page wider than high goes to the printer as the standard paper it is, turned (A4 landscape), not as a custom
// portrait paper of that size that an office printer cannot take.
QPageLayout printerLayout(const QSizeF &paperMm)
{
    // The page is landscape when its width is greater than its height. A 297×210 mm page becomes a
    // 210×297 mm size turned landscape. FuzzyMatch lets a size close to a standard paper be taken
    // as that paper.
    const bool landscape = paperMm.width() > paperMm.height();
    const QPageSize size(landscape ? paperMm.transposed() : paperMm, QPageSize::Millimeter, QString(),
                         QPageSize::FuzzyMatch);
    return QPageLayout(size, landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(0, 0, 0, 0));
}

} // namespace

bool FrPainter::printPages(QPagedPaintDevice &device, int resolution, const FrPreparedReport &report, int from, int to)
{
    // The range must lie inside the report and must not be reversed.
    if (from < 0 || to >= report.pageCount() || from > to)
        return false;
    // The first page's layout has to be on the device before begin, because begin opens the first
    // page.
    device.setPageLayout(printerLayout(report.pages.at(from).paperMm));
    QPainter painter;
    bool ok = painter.begin(&device);
    for (int i = from; ok && i <= to; ++i) {
        if (i > from) {
            const QPageLayout layout = printerLayout(report.pages.at(i).paperMm);
            // The layout is only set again when it differs, so pages of one paper size go to the
            // device unchanged.
            if (device.pageLayout() != layout)
                device.setPageLayout(layout);
            // The first page the device refuses ends the loop; no further page is painted.
            ok = device.newPage();
        }
        if (ok)
            paintPage(painter, report.pages.at(i), resolution / 96.0);
    }
    // When begin failed the painter is not active and ok is already false; otherwise a failing end
    // also makes the result false.
    if (painter.isActive())
        ok = painter.end() && ok;
    return ok;
}

bool FrPainter::writePdfFile(const FrPreparedReport &report, const QString &fileName, const QString &title,
                             const QString &creator, QString *reason)
{
    AtomicFile file(fileName);
    if (!file.open() || !writePdf(report, file.device(), title, creator) || !file.commit()) {
        if (reason)
            *reason = file.errorString().isEmpty() ? QStringLiteral("Die PDF-Datei konnte nicht erstellt werden.")
                                                   : file.errorString();
        return false;
    }
    return true;
}

} // namespace kv::report
