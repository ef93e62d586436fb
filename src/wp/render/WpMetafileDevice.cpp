/*
 * Turns metafile drawing calls into QPainter calls while tracking the Windows device-context
 * state. Free helpers decode colour references, DIBs, pens and brushes from record fields. A
 * Device wraps one painter for one play: its constructor saves the painter and clips to the
 * target, setMapping() places logical coordinates onto the target on top of the painter's original
 * transform, and the destructor unwinds every open save. Between beginPath() and endPath() the
 * drawing calls add to a recorded path instead of painting; fillPath(), strokePath(),
 * strokeAndFillPath() and clipPath() then consume it.
 */
#include "wp/render/WpMetafileDevice.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QPaintEngine>

#include <algorithm>
#include <cmath>

namespace kv::wp::meta {

QColor colorRef(quint32 value)
{
    // A COLORREF keeps red in the low byte, then green, then blue; the high byte is ignored.
    // Example: 0x00FF8000 gives red 0, green 0x80, blue 0xFF.
    return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
}

QString metafileText(const char *text)
{
    // Translated under the same context as WpMetafile's own messages.
    return QCoreApplication::translate("WpMetafile", text);
}

void MetaObject::select(DcState &state) const
{
    // Only pen, brush and font objects change the state; any other kind leaves it unchanged.
    if (kind == Pen)
        state.pen = pen;
    else if (kind == Brush)
        state.brush = brush;
    else if (kind == Font)
        state.font = font;
}

namespace {

// Little-endian: the low byte is appended first.
void put16(QByteArray &b, quint16 v)
{
    b.append(char(v & 0xFF));
    b.append(char(v >> 8));
}

void put32(QByteArray &b, quint32 v)
{
    put16(b, quint16(v & 0xFFFF));
    put16(b, quint16(v >> 16));
}

// Relies on Qt's hatch styles lying next to each other in the enum, from HorPattern to
// DiagCrossPattern.
bool isHatch(Qt::BrushStyle s)
{
    return s >= Qt::HorPattern && s <= Qt::DiagCrossPattern;
}

} // namespace

// Reads a 12-byte core header or a 40 to 1024-byte info header, refuses sides over 30000 or an
// area beyond the remaining pixel budget, and decodes through Qt, either the embedded JPEG or PNG
// stream or the DIB behind a 14-byte BMP file header. The pixel count of each decoded image is
// taken off *pixelBudget, so callers sharing one budget over many records limit the total decoded
// area. Any refusal returns a null image.
QImage decodeDib(const LeBytes &dib, qint64 *pixelBudget, qsizetype explicitBitsOffset)
{
    const quint32 headerSize = dib.u32(0);
    qint64 width = 0, height = 0;
    int bitCount = 0;
    quint32 compression = 0, colorsUsed = 0;
    int entrySize = 4;
    // The core header stores 16-bit width and height and 3-byte palette entries.
    if (headerSize == 12) {
        width = dib.u16(4);
        height = dib.u16(6);
        bitCount = dib.u16(10);
        entrySize = 3;
    } else if (headerSize >= 40 && headerSize <= 1024) {
        width = dib.i32(4);
        height = dib.i32(8);
        bitCount = dib.u16(14);
        compression = dib.u32(16);
        colorsUsed = dib.u32(32);
    } else {
        return {};
    }
    if (!dib.has(0, qsizetype(headerSize)))
        return {};
    // A negative height only marks a top-down bitmap; the size tests use its magnitude.
    height = std::abs(height);
    // width * height is computed in qint64, so even 30000 x 30000 cannot overflow.
    if (width <= 0 || height <= 0 || width > 30000 || height > 30000 || width * height > *pixelBudget)
        return {};
    // The embedded stream starts right after the header; the palette and the bits offset do not
    // apply to it.
    if (compression == 4 || compression == 5) { // JPEG or PNG inside the DIB
        const qsizetype offset = qsizetype(headerSize);
        QImage img = QImage::fromData(QByteArrayView(dib.data() + offset, dib.size() - offset));
        if (!img.isNull())
            *pixelBudget -= qint64(img.width()) * img.height();
        return img;
    }
    qint64 colors = colorsUsed;
    // Palettised bitmaps with no colour count or one that is too large get the full table: 8 bits
    // give 256 entries, 4 bits give 16.
    if (bitCount <= 8 && (colors == 0 || colors > (1 << bitCount)))
        colors = qint64(1) << bitCount;
    // With more than 8 bits the colour count is taken as given, so a count over 4096 is refused
    // rather than skipped.
    if (colors > 4096)
        return {};
    qint64 masks = 0;
    // Only a bare 40-byte header is followed by separate colour masks, 12 bytes for compression 3
    // and 16 for compression 6; larger headers hold them inside.
    if (headerSize == 40 && (compression == 3 || compression == 6))
        masks = compression == 3 ? 12 : 16;
    // An explicit offset is used only when it points at or past the header; otherwise the bits
    // follow header, palette and masks. Example: a 40-byte header with 8 bits and no colour count
    // gives 40 + 256 * 4 = 1064.
    const qint64 bitsOffset =
        explicitBitsOffset >= qsizetype(headerSize) ? explicitBitsOffset : headerSize + colors * entrySize + masks;
    if (bitsOffset > dib.size())
        return {};
    // Qt's BMP reader needs the file header: signature, total size, two reserved words, then the
    // bits offset, shifted by the 14 bytes of this header.
    QByteArray bmp;
    bmp.reserve(14 + dib.size());
    bmp.append("BM", 2);
    put32(bmp, quint32(14 + dib.size()));
    put32(bmp, 0);
    put32(bmp, quint32(14 + bitsOffset));
    bmp.append(dib.data(), dib.size());
    QImage img = QImage::fromData(bmp, "BMP");
    if (!img.isNull())
        *pixelBudget -= qint64(img.width()) * img.height();
    return img;
}

// The low nibble of style picks the dash pattern, bits 8 to 11 the end cap and bits 12 to 15 the
// join; caps and joins not set there stay round.
QPen makePen(int style, double width, const QColor &color)
{
    QPen pen(color);
    pen.setWidthF(std::isfinite(width) ? std::clamp(width, 0.0, 32767.0) : 0.0); // QPen refuses wider pens
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    // Example: style 0x0101 gives a dashed pen with square caps.
    switch (style & 0x0F) {
    case 1:
        pen.setStyle(Qt::DashLine);
        break;
    case 2:
        pen.setStyle(Qt::DotLine);
        break;
    case 3:
        pen.setStyle(Qt::DashDotLine);
        break;
    case 4:
        pen.setStyle(Qt::DashDotDotLine);
        break;
    case 5:
        pen.setStyle(Qt::NoPen);
        break;
    default:
        pen.setStyle(Qt::SolidLine);
        break;
    }
    switch (style & 0x0F00) {
    case 0x100:
        pen.setCapStyle(Qt::SquareCap);
        break;
    case 0x200:
        pen.setCapStyle(Qt::FlatCap);
        break;
    default:
        break;
    }
    switch (style & 0xF000) {
    case 0x1000:
        pen.setJoinStyle(Qt::BevelJoin);
        break;
    case 0x2000:
        pen.setJoinStyle(Qt::MiterJoin);
        break;
    default:
        break;
    }
    return pen;
}

QBrush makeBrush(int style, const QColor &color, int hatch)
{
    switch (style) {
    case 0: // BS_SOLID
        return QBrush(color);
    case 1: // BS_NULL
        return QBrush(Qt::NoBrush);
    case 2: { // BS_HATCHED
        static const Qt::BrushStyle hatches[] = {Qt::HorPattern,   Qt::VerPattern,   Qt::FDiagPattern,
                                                 Qt::BDiagPattern, Qt::CrossPattern, Qt::DiagCrossPattern};
        // An out-of-range hatch index falls back to a solid fill in the colour.
        return QBrush(color, hatch >= 0 && hatch < 6 ? hatches[hatch] : Qt::SolidPattern);
    }
    default: // pattern brushes without their bitmap: a grey fill keeps the shape visible
        return QBrush(color.isValid() ? color : QColor(Qt::gray));
    }
}

// Saves the painter once for the whole play and keeps its transform as m_base, onto which every
// later mapping is composed; the clip narrows any existing clip rather than replacing it.
Device::Device(QPainter &painter, const QRectF &target) : m_painter(painter), m_target(target)
{
    m_painter.save();
    m_base = m_painter.transform();
    m_painter.setClipRect(target, m_painter.hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
    m_painter.setRenderHint(QPainter::Antialiasing);
    m_painter.setRenderHint(QPainter::TextAntialiasing);
    m_painter.setRenderHint(QPainter::SmoothPixmapTransform);
}

Device::~Device()
{
    // Each entry on m_stack stands for one painter save made by saveDc(); these are unwound first,
    // then the constructor's own save, so the painter's state is restored to what it was before
    // the constructor ran.
    for (size_t i = 0; i < m_stack.size(); ++i)
        m_painter.restore();
    m_painter.restore();
}

void Device::setMapping(const QTransform &logicalToTarget)
{
    m_mapping = logicalToTarget;
    // Logical points pass through the mapping first, then through the painter's original
    // transform.
    m_painter.setTransform(m_mapping * m_base);
}

void Device::saveDc()
{
    // Saves past MaxSaveDepth are only counted, so the matching restores of -1 are swallowed
    // without popping real levels.
    if (int(m_stack.size()) >= MaxSaveDepth) {
        ++m_ignoredSaves;
        return;
    }
    m_stack.push_back({m_state, m_mapping});
    m_painter.save();
}

bool Device::restoreDc(int which)
{
    // A restore of one level back first cancels an ignored save.
    if (which == -1 && m_ignoredSaves > 0) {
        --m_ignoredSaves;
        return false;
    }
    const qint64 size = qint64(m_stack.size());
    // A negative value counts levels back from the top; a positive one names an absolute level, 1
    // being the oldest. Example: with 3 saved, which = 2 restores 3 - 1 = 2 levels and which = -1
    // restores one.
    const qint64 count = which < 0 ? -qint64(which) : size - (qint64(which) - 1);
    // Zero and counts outside the stack are refused and change nothing.
    if (which == 0 || count <= 0 || count > size)
        return false;
    for (qint64 i = 0; i < count; ++i) {
        m_painter.restore();
        m_state = m_stack.back().state;
        m_mapping = m_stack.back().mapping;
        m_stack.pop_back();
    }
    m_ignoredSaves = 0;
    // Reapplies the restored mapping so the painter's transform is again m_mapping on top of
    // m_base.
    setMapping(m_mapping);
    return true;
}

double Device::deviceScale() const
{
    // The square root of the determinant's magnitude is the transform's mean scale: scaling by 2
    // in x and 8 in y gives 4.
    const double det = std::abs(m_painter.transform().determinant());
    return std::isfinite(det) ? std::sqrt(det) : 0.0;
}

QPen Device::effectivePen() const
{
    QPen pen = m_state.pen;
    // Pens thinner than one device pixel become cosmetic width-0 pens; cosmetic pens and NoPen are
    // left as they are.
    if (pen.style() != Qt::NoPen && !pen.isCosmetic() && pen.widthF() * deviceScale() < 1.0)
        pen.setWidthF(0); // hairline: one device pixel, as Windows draws thin pens
    return pen;
}

void Device::shape(const QPainterPath &path, bool fill, bool stroke)
{
    // While a path is recorded, shapes join it and nothing is painted; fill and stroke are decided
    // when the path is consumed.
    if (m_recording) {
        m_path.addPath(path);
        return;
    }
    const QBrush brush = fill ? m_state.brush : QBrush(Qt::NoBrush);
    // In the opaque background mode (2) a hatched brush first gets the background colour under it,
    // since Qt leaves the gaps of a hatch transparent.
    if (fill && isHatch(brush.style()) && m_state.bkMode == 2)
        m_painter.fillPath(path, m_state.bkColor);
    m_painter.setPen(stroke ? effectivePen() : QPen(Qt::NoPen));
    m_painter.setBrush(brush);
    m_painter.drawPath(path);
}

void Device::moveTo(const QPointF &p)
{
    // The current position moves even when nothing is drawn.
    m_state.position = p;
    if (m_recording)
        m_path.moveTo(p);
}

void Device::lineTo(const QPointF &p)
{
    if (m_recording) {
        // A figure begun without a moveTo starts at the current position.
        if (m_path.elementCount() == 0)
            m_path.moveTo(m_state.position);
        m_path.lineTo(p);
    } else {
        m_painter.setPen(effectivePen());
        m_painter.drawLine(m_state.position, p);
    }
    m_state.position = p;
}

void Device::rectangle(const QRectF &r)
{
    QPainterPath path;
    path.addRect(r.normalized());
    shape(path, true);
}

void Device::roundRect(const QRectF &r, const QSizeF &corner)
{
    QPainterPath path;
    // corner holds the full diameters of the corner ellipses; Qt takes radii, hence the halving.
    path.addRoundedRect(r.normalized(), std::abs(corner.width()) / 2, std::abs(corner.height()) / 2);
    shape(path, true);
}

void Device::ellipse(const QRectF &r)
{
    QPainterPath path;
    path.addEllipse(r.normalized());
    shape(path, true);
}

// Angles run from the box centre towards start and end after dividing by the radii, with y negated
// because Qt counts degrees counter-clockwise with y up; the arc always runs counter-clockwise
// from start to end.
QPainterPath Device::arcPath(ArcKind kind, const QRectF &rawBox, const QPointF &start, const QPointF &end) const
{
    QPainterPath path;
    const QRectF box = rawBox.normalized();
    const double rx = box.width() / 2, ry = box.height() / 2;
    // A box without width or height gives an empty path, which arc() skips.
    if (rx <= 0 || ry <= 0)
        return path;
    const QPointF c = box.center();
    auto angle = [&](const QPointF &p) {
        return std::atan2(-(p.y() - c.y()) / ry, (p.x() - c.x()) / rx) * 180.0 / M_PI;
    };
    const double a0 = angle(start);
    double sweep = angle(end) - a0;
    if (!std::isfinite(a0) || !std::isfinite(sweep))
        return path;
    // Sweeps are kept in (0, 360], so start and end on the same ray give a full ellipse. Example:
    // start at 90 degrees and end at 0 gives -90, so 270.
    if (sweep <= 0)
        sweep += 360;
    switch (kind) {
    case ArcKind::Arc:
        path.arcMoveTo(box, a0);
        path.arcTo(box, a0, sweep);
        break;
    case ArcKind::ArcTo:
        // arcTo connects from the path's current point, so ArcTo draws a line from the current
        // position to the arc's start.
        path.moveTo(m_state.position);
        path.arcTo(box, a0, sweep);
        break;
    case ArcKind::Pie:
        // A pie joins both ends of the arc to the centre.
        path.moveTo(c);
        path.arcTo(box, a0, sweep);
        path.closeSubpath();
        break;
    case ArcKind::Chord:
        // Closing the subpath joins the arc's ends with a straight line.
        path.arcMoveTo(box, a0);
        path.arcTo(box, a0, sweep);
        path.closeSubpath();
        break;
    }
    return path;
}

void Device::arc(ArcKind kind, const QRectF &box, const QPointF &start, const QPointF &end)
{
    const QPainterPath path = arcPath(kind, box, start, end);
    if (path.isEmpty())
        return;
    // ArcTo is only stroked and moves the current position to the arc's end; in a recorded path it
    // continues the current figure.
    if (kind == ArcKind::ArcTo) {
        if (m_recording) {
            if (m_path.elementCount() == 0)
                m_path.moveTo(m_state.position);
            m_path.connectPath(path);
        } else {
            shape(path, false);
        }
        m_state.position = path.currentPosition();
        return;
    }
    // A plain arc is only stroked; pie and chord are filled too.
    shape(path, kind != ArcKind::Arc);
}

void Device::polygon(const QPolygonF &points)
{
    // Fewer than two points draw nothing.
    if (points.size() < 2)
        return;
    QPainterPath path;
    path.setFillRule(m_state.fillRule);
    path.addPolygon(points);
    path.closeSubpath();
    shape(path, true);
}

void Device::polyline(const QPolygonF &points)
{
    if (points.size() < 2)
        return;
    QPainterPath path;
    path.addPolygon(points);
    shape(path, false);
}

void Device::polylineTo(const QPolygonF &points)
{
    if (points.isEmpty())
        return;
    if (m_recording) {
        if (m_path.elementCount() == 0)
            m_path.moveTo(m_state.position);
        for (const QPointF &p : points)
            m_path.lineTo(p);
    } else {
        // Painted directly, the polyline starts at the current position so it joins the previous
        // segment.
        QPolygonF all;
        all.reserve(points.size() + 1);
        all << m_state.position << points;
        polyline(all);
    }
    m_state.position = points.last();
}

// Points come in triples of control, control and end point; an incomplete triple at the end is
// ignored. Without fromCurrent the first point is the start; with it the curve starts at the
// current position, which then moves to the last end point.
void Device::polyBezier(const QPolygonF &points, bool fromCurrent)
{
    QPainterPath path;
    qsizetype i = 0;
    if (fromCurrent) {
        path.moveTo(m_state.position);
    } else {
        if (points.isEmpty())
            return;
        path.moveTo(points[0]);
        i = 1;
    }
    // Example: 7 points without fromCurrent give two curves, from points 1 to 3 and 4 to 6; with 5
    // points only the first curve is made and point 4 is dropped.
    for (; i + 3 <= points.size(); i += 3)
        path.cubicTo(points[i], points[i + 1], points[i + 2]);
    if (fromCurrent) {
        m_state.position = path.currentPosition();
        // Only the from-current form continues a recorded figure; the plain form reaches shape(),
        // which adds it to the recording as a separate figure.
        if (m_recording) {
            if (m_path.elementCount() == 0)
                m_path.moveTo(path.elementAt(0));
            m_path.connectPath(path);
            return;
        }
    }
    shape(path, false);
}

void Device::polyPolygon(const std::vector<QPolygonF> &polygons)
{
    QPainterPath path;
    path.setFillRule(m_state.fillRule);
    for (const QPolygonF &poly : polygons) {
        // Polygons with fewer than two points are skipped; all others share one path and one fill
        // rule, so their overlaps follow that rule.
        if (poly.size() < 2)
            continue;
        path.addPolygon(poly);
        path.closeSubpath();
    }
    if (!path.isEmpty())
        shape(path, true);
}

void Device::polyPolyline(const std::vector<QPolygonF> &polylines)
{
    QPainterPath path;
    for (const QPolygonF &poly : polylines)
        if (poly.size() >= 2)
            path.addPolygon(poly);
    if (!path.isEmpty())
        shape(path, false);
}

void Device::setPixel(const QPointF &p, const QColor &c)
{
    const double s = deviceScale();
    if (s <= 0)
        return;
    // A square one device pixel wide, sized in logical units by dividing by the scale.
    m_painter.fillRect(QRectF(p, QSizeF(1 / s, 1 / s)), c);
}

void Device::fillRect(const QRectF &r, const QBrush &brush)
{
    m_painter.fillRect(r.normalized(), brush);
}

// Draws a string at a reference point given in logical units. The font gets an integer pixel size
// near its height on the device, and the painter is scaled by k so that one font pixel spans k
// logical units, keeping glyphs sized for the device under any mapping. Per-character advances
// come from dx or from charExtra, and the alignment flags move the string off the reference point.
void Device::text(const QPointF &reference, const QString &str, const std::vector<double> &dx, int options,
                  const QRectF &rect)
{
    constexpr int EtoOpaque = 2, EtoClipped = 4;
    // The opaque rectangle is filled even when the string is empty.
    if ((options & EtoOpaque) && rect.isValid())
        fillRect(rect, m_state.bkColor);
    if (str.isEmpty())
        return;
    const MetaFont &mf = m_state.font;
    QFont font(mf.face.isEmpty() ? QStringLiteral("Arial") : mf.face);
    font.setWeight(QFont::Weight(std::clamp(mf.weight <= 0 ? 400 : mf.weight, 100, 900)));
    font.setItalic(mf.italic);
    font.setUnderline(mf.underline);
    font.setStrikeOut(mf.strikeOut);
    font.setHintingPreference(QFont::PreferNoHinting);
    const double scale = deviceScale();
    if (scale <= 0)
        return;
    double em;
    // A negative height is the em size; a positive one is the cell height, ascent plus descent,
    // converted through the font's metrics at 100 pixels. Example: a cell of 115 pixels at size
    // 100 and a height of 23 give an em of 20.
    if (mf.height < 0) {
        em = -mf.height;
    } else if (mf.height > 0) {
        font.setPixelSize(100);
        const QFontMetricsF fm(font);
        const double cell = fm.ascent() + fm.descent();
        em = cell > 0 ? mf.height * 100.0 / cell : mf.height;
    } else {
        // Height zero gives 16 device pixels.
        em = 16.0 / scale;
    }
    const double emDevice = em * scale;
    // Text smaller than half a device pixel is not drawn.
    if (!std::isfinite(emDevice) || emDevice < 0.5)
        return;
    const int pixels = std::clamp(int(std::lround(std::min(emDevice, 1e6))), 1, MaxFontPixels);
    // Example: an em of 20 logical units at scale 3 gives 60 pixels and k = 1/3.
    const double k = em / pixels; // logical units per font pixel
    font.setPixelSize(pixels);
    const QFontMetricsF fm(font);

    const QTransform full = m_painter.transform();
    const QPointF o = full.map(QPointF(0, 0));
    // A mirrored mapping would draw mirrored glyphs; the scale below flips that axis back so text
    // reads normally while its position still follows the mapping.
    const bool flipX = full.map(QPointF(1, 0)).x() < o.x();
    const bool flipY = full.map(QPointF(0, 1)).y() < o.y();

    double width = 0;
    std::vector<double> advances;
    const bool perChar = !dx.empty() || m_state.charExtra != 0;
    if (perChar) {
        advances.reserve(size_t(str.size()));
        for (qsizetype i = 0; i < str.size(); ++i) {
            // dx entries are logical advances, turned into font pixels by dividing by k;
            // characters beyond dx use their own advance plus charExtra.
            const double a =
                size_t(i) < dx.size() ? dx[size_t(i)] / k : fm.horizontalAdvance(str.at(i)) + m_state.charExtra / k;
            advances.push_back(a);
            width += a;
        }
    } else {
        width = fm.horizontalAdvance(str);
    }
    double x = 0, y = 0;
    // Alignment shifts the origin in font pixels: centred by half the width, right-aligned by the
    // whole width.
    switch (m_state.textAlign & TaHorizontalMask) {
    case TaCenter:
        x = -width / 2;
        break;
    case TaRight:
        x = -width;
        break;
    default:
        break;
    }
    // Top alignment, the default, lowers the baseline by the ascent; bottom alignment raises it by
    // the descent.
    switch (m_state.textAlign & TaVerticalMask) {
    case TaBaseline:
        break;
    case TaBottom:
        y = -fm.descent();
        break;
    default:
        y = fm.ascent();
        break;
    }

    m_painter.save();
    // Set before the translate and scale, so the rectangle stays in logical units.
    if ((options & EtoClipped) && rect.isValid())
        m_painter.setClipRect(rect.normalized(), Qt::IntersectClip);
    m_painter.translate(reference);
    m_painter.scale(flipX ? -k : k, flipY ? -k : k);
    if (mf.escapement != 0)
        m_painter.rotate(-(mf.escapement / 10.0)); // negated as a double: the smallest int has no negative
    // Glyphs are rasterised under the painter's transform: a grossly distorted one (a world transform
    // stretching one axis only, a frame of absurd size) makes no readable text and upsets the glyph
    // rasteriser, so such text is left out.
    const QTransform glyph = m_painter.transform();
    const double parts[] = {glyph.m11(), glyph.m12(), glyph.m21(), glyph.m22(), glyph.dx(), glyph.dy()};
    const bool sane = std::all_of(std::begin(parts), std::end(parts), [](double v) { return std::isfinite(v); }) &&
                      std::max({std::abs(parts[0]), std::abs(parts[1]), std::abs(parts[2]), std::abs(parts[3])}) < 50 &&
                      std::abs(glyph.determinant()) > 1e-4 && std::abs(parts[4]) < 1e7 && std::abs(parts[5]) < 1e7;
    if (!sane) {
        m_painter.restore();
        return;
    }
    // The opaque background mode fills the text cell unless the opaque rectangle was painted
    // already.
    if (m_state.bkMode == 2 && !(options & EtoOpaque))
        m_painter.fillRect(QRectF(x, y - fm.ascent(), width, fm.ascent() + fm.descent()), m_state.bkColor);
    m_painter.setFont(font);
    m_painter.setPen(m_state.textColor);
    m_painter.setBrush(Qt::NoBrush);
    // Drawing character by character places each at its own advance, so no kerning is applied
    // between them.
    if (perChar) {
        double cx = x;
        for (qsizetype i = 0; i < str.size(); ++i) {
            m_painter.drawText(QPointF(cx, y), QString(str.at(i)));
            cx += advances[size_t(i)];
        }
    } else {
        m_painter.drawText(QPointF(x, y), str);
    }
    m_painter.restore();
    // With the update flag the current position moves by the string's width in logical units,
    // leftwards for right alignment.
    if (m_state.textAlign & TaUpdateCp) {
        const double logical = width * k;
        m_state.position.rx() += (m_state.textAlign & TaHorizontalMask) == TaRight ? -logical : logical;
    }
}

// Draws the source part of img stretched onto dest; while a path is recorded images are skipped.
// The raster operations shown use Qt's raster ops where the engine has them, otherwise the nearest
// blend mode; any other code draws as a plain copy.
void Device::image(const QRectF &dest, const QImage &img, const QRectF &source, quint32 rop)
{
    if (img.isNull() || m_recording)
        return;
    // A source reaching outside the image is cut to its bounds; an invalid source means the whole
    // image.
    QRectF src = source.isValid() ? source.intersected(QRectF(img.rect())) : QRectF(img.rect());
    // A zero-size destination draws nothing; a negative one mirrors the image through the negative
    // scale below.
    if (src.width() <= 0 || src.height() <= 0 || dest.width() == 0 || dest.height() == 0)
        return;
    if (!std::isfinite(dest.width()) || !std::isfinite(dest.height()))
        return;
    m_painter.save();
    QPaintEngine *engine = m_painter.paintEngine();
    const bool rasterOps = engine && engine->hasFeature(QPaintEngine::RasterOpModes);
    const bool blend = engine && engine->hasFeature(QPaintEngine::BlendModes);
    switch (rop) {
    case 0x008800C6: // SRCAND
        if (rasterOps)
            m_painter.setCompositionMode(QPainter::RasterOp_SourceAndDestination);
        else if (blend)
            m_painter.setCompositionMode(QPainter::CompositionMode_Multiply);
        break;
    case 0x00EE0086: // SRCPAINT
        if (rasterOps)
            m_painter.setCompositionMode(QPainter::RasterOp_SourceOrDestination);
        else if (blend)
            m_painter.setCompositionMode(QPainter::CompositionMode_Screen);
        break;
    case 0x00660046: // SRCINVERT
        // Without raster ops XOR has no counterpart here and draws as a plain copy.
        if (rasterOps)
            m_painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        break;
    default:
        break;
    }
    m_painter.translate(dest.topLeft());
    // Example: a 10 x 10 source into a 40 x 20 destination scales by 4 and 2.
    m_painter.scale(dest.width() / src.width(), dest.height() / src.height());
    m_painter.drawImage(QPointF(0, 0), img, src);
    m_painter.restore();
}

void Device::patBlt(const QRectF &dest, quint32 rop)
{
    if (m_recording)
        return;
    // Only copies of the current brush, all black and all white are painted; other operations draw
    // nothing.
    switch (rop) {
    case 0x00F00021: // PATCOPY
        if (m_state.brush.style() != Qt::NoBrush)
            fillRect(dest, m_state.brush);
        break;
    case 0x00000042: // BLACKNESS
        fillRect(dest, QBrush(Qt::black));
        break;
    case 0x00FF0062: // WHITENESS
        fillRect(dest, QBrush(Qt::white));
        break;
    default:
        break;
    }
}

void Device::intersectClip(const QRectF &r)
{
    m_painter.setClipRect(r.normalized(), Qt::IntersectClip);
}

void Device::excludeClip(const QRectF &r)
{
    // Clips to everything but r: a rectangle covering the target, mapped back to logical units
    // with a margin of 10 and united with r so that r lies inside it, plus r again under odd-even
    // fill, which leaves r as a hole.
    bool invertible = false;
    const QTransform inverse = m_mapping.inverted(&invertible);
    // A singular mapping cannot map the target back, so the exclusion is skipped.
    if (!invertible)
        return;
    QPainterPath path;
    path.setFillRule(Qt::OddEvenFill);
    path.addRect(inverse.mapRect(m_target.adjusted(-10, -10, 10, 10)).united(r.normalized()));
    path.addRect(r.normalized());
    m_painter.setClipPath(path, Qt::IntersectClip);
}

void Device::clipPath(int mode)
{
    // Consumes the recorded path and ends recording whatever the mode; modes other than AND, COPY
    // and DIFF drop the path without clipping.
    QPainterPath path = m_path;
    m_path = QPainterPath();
    m_recording = false;
    path.setFillRule(m_state.fillRule);
    switch (mode) {
    case 1: // RGN_AND
        m_painter.setClipPath(path, Qt::IntersectClip);
        break;
    case 5: // RGN_COPY
        m_painter.setClipPath(path, Qt::ReplaceClip);
        // Replacing the clip loses the constructor's clip to the target, so it is intersected
        // again under the base transform, in whose coordinates m_target is given.
        m_painter.setTransform(m_base);
        m_painter.setClipRect(m_target, Qt::IntersectClip);
        m_painter.setTransform(m_mapping * m_base);
        break;
    case 4: { // RGN_DIFF
        bool invertible = false;
        const QTransform inverse = m_mapping.inverted(&invertible);
        if (!invertible)
            break;
        QPainterPath outside;
        // The difference is taken from a logical rectangle a little larger than the target, since
        // everything beyond the target is clipped already.
        outside.addRect(inverse.mapRect(m_target.adjusted(-10, -10, 10, 10)));
        m_painter.setClipPath(outside.subtracted(path), Qt::IntersectClip);
        break;
    }
    default:
        break;
    }
}

void Device::beginPath()
{
    m_recording = true;
    // Beginning a path discards any path recorded before.
    m_path = QPainterPath();
}

void Device::endPath()
{
    // The recorded path is kept for the fill, stroke or clip call that follows.
    m_recording = false;
}

void Device::abortPath()
{
    m_recording = false;
    m_path = QPainterPath();
}

void Device::closeFigure()
{
    if (m_recording)
        m_path.closeSubpath();
}

void Device::fillPath()
{
    QPainterPath path = m_path;
    m_path = QPainterPath();
    m_recording = false;
    path.setFillRule(m_state.fillRule);
    shape(path, true, false);
}

void Device::strokePath()
{
    QPainterPath path = m_path;
    m_path = QPainterPath();
    m_recording = false;
    // No fill rule is set because the path is only stroked.
    shape(path, false, true);
}

void Device::strokeAndFillPath()
{
    QPainterPath path = m_path;
    m_path = QPainterPath();
    m_recording = false;
    path.setFillRule(m_state.fillRule);
    shape(path, true, true);
}

} // namespace kv::wp::meta
