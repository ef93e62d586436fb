/*
 * Reads a 16-bit Windows metafile into an index of records and then replays that index onto a
 * QPainter. load checks the optional placeable header and the standard header, walks the records
 * once, keeps each record's function, size and parameter offset, and decodes every embedded bitmap
 * up front. play replays the index against a Device: window, viewport and map-mode records rebuild
 * the logical-to-target transform, and object records fill a slot table that SelectObject and
 * DeleteObject refer to by number. The drawing records then go to the Device with their parameters
 * read as little-endian words.
 */
#include "wp/render/WpWmfPlayer.h"

#include "base/KVCodec.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace kv::wp::meta {

namespace {

constexpr quint32 PlaceableKey = 0x9AC6CDD7;

// Function codes as they appear in each record header, right after the 32-bit record size.
enum Function : quint16 {
    Eof = 0x0000,
    RealizePalette = 0x0035,
    SetPalEntries = 0x0037,
    SaveDc = 0x001E,
    CreatePalette = 0x00F7,
    SetBkMode = 0x0102,
    SetMapMode = 0x0103,
    SetRop2 = 0x0104,
    SetPolyFillMode = 0x0106,
    SetTextCharExtra = 0x0108,
    RestoreDc = 0x0127,
    SelectObject = 0x012D,
    SetTextAlign = 0x012E,
    DibCreatePatternBrush = 0x0142,
    DeleteObject = 0x01F0,
    CreatePatternBrush = 0x01F9,
    SetBkColor = 0x0201,
    SetTextColor = 0x0209,
    SetWindowOrg = 0x020B,
    SetWindowExt = 0x020C,
    SetViewportOrg = 0x020D,
    SetViewportExt = 0x020E,
    OffsetWindowOrg = 0x020F,
    OffsetViewportOrg = 0x0211,
    LineTo = 0x0213,
    MoveTo = 0x0214,
    CreatePenIndirect = 0x02FA,
    CreateFontIndirect = 0x02FB,
    CreateBrushIndirect = 0x02FC,
    Polygon = 0x0324,
    Polyline = 0x0325,
    ScaleWindowExt = 0x0410,
    ScaleViewportExt = 0x0412,
    ExcludeClipRect = 0x0415,
    IntersectClipRect = 0x0416,
    Ellipse = 0x0418,
    Rectangle = 0x041B,
    SetPixel = 0x041F,
    TextOut = 0x0521,
    PolyPolygon = 0x0538,
    RoundRect = 0x061C,
    PatBlt = 0x061D,
    CreateRegion = 0x06FF,
    Arc = 0x0817,
    Pie = 0x081A,
    Chord = 0x0830,
    DibBitBlt = 0x0940,
    ExtTextOut = 0x0A32,
    DibStretchBlt = 0x0B41,
    StretchDib = 0x0F43,
};

// The bitmap records carry no bitmap when their size is the bare minimum.
bool hasBitmap(quint16 function, quint32 words)
{
    // A record with no bitmap is exactly the high byte of its function code plus the three header
    // words long. For example, DibBitBlt (0x0940) gives 9 + 3 = 12, so a 12-word DibBitBlt carries
    // no bitmap and any longer one does.
    return words != quint32(function >> 8) + 3;
}

// Gives the byte offset, within a record's parameters, where the embedded bitmap starts, or -1 for
// functions that carry none.
qsizetype dibOffset(quint16 function)
{
    switch (function) {
    case DibBitBlt:
        return 16;
    case DibStretchBlt:
        return 20;
    case StretchDib:
        return 22;
    case DibCreatePatternBrush:
        return 4;
    default:
        return -1;
    }
}

// Logical coordinates to the target: the window (and the viewport, when the records set one) fills the target.
QTransform mapping(const DcState &s, const QRectF &t)
{
    // Zero window extents are taken as 1 so the divisions below stay finite.
    const double wx = s.windowExt.width() != 0 ? s.windowExt.width() : 1;
    const double wy = s.windowExt.height() != 0 ? s.windowExt.height() : 1;
    // Without a viewport extent the viewport matches the window's size but is always positive. A
    // negative window extent then still flips the axis through vx / wx.
    double vx = s.viewportExtSet ? s.viewportExt.width() : std::abs(wx);
    double vy = s.viewportExtSet ? s.viewportExt.height() : std::abs(wy);
    if (vx == 0)
        vx = std::abs(wx);
    if (vy == 0)
        vy = std::abs(wy);
    // Worked example: window 1000×1000, no viewport, target 200×200. Then ux = 200/1000 = 0.2 and
    // kx = 1000/1000 × 0.2 = 0.2. A window width of -1000 would give kx = -0.2, a mirrored x axis.
    const double ux = t.width() / std::abs(vx), uy = t.height() / std::abs(vy); // target units per device unit
    double kx = vx / wx * ux, ky = vy / wy * uy;
    // Isotropic mode scales both axes by the smaller magnitude while keeping each axis's sign, so
    // the picture keeps its aspect ratio.
    if (s.mapMode == MmIsotropic) {
        const double m = std::min(std::abs(kx), std::abs(ky));
        kx = std::copysign(m, kx);
        ky = std::copysign(m, ky);
    }
    // Window origin maps to the viewport origin, which is offset from the target's top-left corner
    // in target units.
    return QTransform(kx, 0, 0, ky, t.left() + s.viewportOrg.x() * ux - s.windowOrg.x() * kx,
                      t.top() + s.viewportOrg.y() * uy - s.windowOrg.y() * ky);
}

QString decodeText(const LeBytes &b, qsizetype offset, qsizetype length)
{
    // Empty, negative or out-of-range text yields an empty string instead of reading past the
    // record.
    if (length <= 0 || !b.has(offset, length))
        return {};
    return kv::fromWindows1252(QByteArray(b.data() + offset, length));
}

} // namespace

bool WmfPlayer::looksLikeWmf(const QByteArray &bytes)
{
    const LeBytes b(bytes.constData(), bytes.size());
    // The placeable key alone is enough here; load still checks the standard header that follows
    // it.
    if (b.u32(0) == PlaceableKey)
        return true;
    const quint16 type = b.u16(0), headerWords = b.u16(2), version = b.u16(4);
    return b.has(0, 18) && (type == 1 || type == 2) && headerWords == 9 && (version == 0x0100 || version == 0x0300);
}

std::shared_ptr<const WmfPlayer> WmfPlayer::load(const QByteArray &bytes, QString *error)
{
    auto fail = [&](const QString &message) { return refused<WmfPlayer>(error, message); };
    if (!looksLikeWmf(bytes))
        return fail(metafileText("Die Datei ist kein Windows-Metafile."));
    auto player = std::make_shared<WmfPlayer>();
    player->m_bytes = bytes;
    const LeBytes b(player->m_bytes.constData(), player->m_bytes.size());
    qsizetype pos = 0;
    bool placeable = false;
    // The placeable header is 22 bytes. It gives the picture's logical bounds (signed left, top,
    // right, bottom) and its units per inch, where 0 falls back to 1440.
    if (b.u32(0) == PlaceableKey) {
        if (!b.has(0, 22))
            return fail(metafileText("Der Kopf des Metafiles ist unvollständig."));
        placeable = true;
        const double left = b.i16(6), top = b.i16(8), right = b.i16(10), bottom = b.i16(12);
        player->m_bounds = QRectF(QPointF(left, top), QPointF(right, bottom));
        player->m_unitsPerInch = b.u16(14) != 0 ? b.u16(14) : 1440;
        pos = 22;
    }
    // The standard header is 18 bytes: type 1 or 2, a header size of 9 words, and the object table
    // size at byte 10.
    if (!b.has(pos, 18) || b.u16(pos + 2) != 9 || (b.u16(pos) != 1 && b.u16(pos) != 2))
        return fail(metafileText("Der Kopf des Metafiles ist beschädigt."));
    player->m_objectCount = b.u16(pos + 10);
    pos += 18;

    // One pixel budget shared by every decodeDib call, so the whole file's bitmaps together stay
    // within MaxBitmapPixels.
    qint64 budget = MaxBitmapPixels;
    bool windowSeen = false;
    QPointF windowOrg;
    for (;;) {
        if (!b.has(pos, 6))
            return fail(metafileText("Das Metafile ist unvollständig (das Ende fehlt)."));
        const quint32 words = b.u32(pos);
        const quint16 function = b.u16(pos + 4);
        // A record must hold at least its own 3 header words and must fit in the remaining bytes.
        // The only overrun accepted is a truncated Eof record.
        if (words < 3 || qint64(words) * 2 > b.size() - pos) {
            if (function == Eof && words >= 3)
                break; // a final record cut short: the picture still ends here
            return fail(metafileText("Das Metafile ist unvollständig oder beschädigt (Datensatz %1).")
                            .arg(player->m_records.size() + 1));
        }
        if (function == Eof)
            break;
        if (player->m_records.size() >= size_t(MaxRecords))
            return fail(metafileText("Das Metafile enthält zu viele Datensätze."));
        const Record rec{function, words, pos + 6, qsizetype(words) * 2 - 6};
        const LeBytes params = b.sub(rec.offset, rec.size);
        // Without a placeable header, the bounds come from the first SetWindowExt with two
        // non-zero extents. Its origin is the last SetWindowOrg seen before it. Parameters store y
        // before x, hence i16(2) for x.
        if (!placeable && !windowSeen && function == SetWindowOrg)
            windowOrg = QPointF(params.i16(2), params.i16(0));
        if (!placeable && !windowSeen && function == SetWindowExt && params.i16(0) != 0 && params.i16(2) != 0) {
            windowSeen = true;
            player->m_bounds = QRectF(windowOrg, QSizeF(params.i16(2), params.i16(0)));
        }
        const qsizetype dib = dibOffset(function);
        // StretchDib and DibCreatePatternBrush always carry a bitmap. The two blit records carry
        // one only when longer than their bare size.
        const bool withBitmap = function == StretchDib || function == DibCreatePatternBrush ||
                                ((function == DibBitBlt || function == DibStretchBlt) && hasBitmap(function, words));
        if (dib >= 0 && withBitmap && rec.size > dib && !(function == StretchDib && params.u16(4) == 1)) {
            const QImage img = decodeDib(params.sub(dib, rec.size - dib), &budget);
            if (!img.isNull())
                player->m_images.insert(qsizetype(player->m_records.size()), img);
        }
        player->m_records.push_back(rec);
        pos += qsizetype(words) * 2;
    }
    // A missing or degenerate window falls back to a 1000×1000 logical square, which keeps the
    // mapping's divisions meaningful.
    if (player->m_bounds.width() == 0 || player->m_bounds.height() == 0)
        player->m_bounds = QRectF(0, 0, 1000, 1000);
    return player;
}

QSizeF WmfPlayer::sizeMm() const
{
    // Worked example: 1440 units wide at 1440 units per inch is 25.4 mm. Without a placeable
    // header, m_unitsPerInch keeps its initial value.
    return QSizeF(std::abs(m_bounds.width()), std::abs(m_bounds.height())) * (25.4 / m_unitsPerInch);
}

QImage WmfPlayer::recordImage(size_t index) const
{
    // Records without a decoded bitmap get a null QImage, the QHash default value.
    return m_images.value(qsizetype(index));
}

void WmfPlayer::play(QPainter &painter, const QRectF &target) const
{
    if (target.width() <= 0 || target.height() <= 0)
        return;
    Device dev(painter, target);
    DcState &s = dev.state();
    // Play starts as if the file had set its bounds as window in anisotropic mode, so the bounds
    // fill the target until records say otherwise.
    s.windowOrg = m_bounds.topLeft();
    s.windowExt = m_bounds.size();
    s.mapMode = MmAnisotropic;
    auto remap = [&] { dev.setMapping(mapping(s, target)); };
    remap();
    // The object table starts with the header's slot count, all free. The ordered set makes
    // begin() the lowest free slot. Inserting at end() is cheap because the indices arrive in
    // ascending order.
    std::vector<MetaObject> objects{size_t(m_objectCount), MetaObject()};
    std::set<size_t> freeSlots; // a new object takes the lowest free slot
    for (size_t i = 0; i < objects.size(); ++i)
        freeSlots.insert(freeSlots.end(), i);
    const LeBytes file(m_bytes.constData(), m_bytes.size());

    for (size_t index = 0; index < m_records.size(); ++index) {
        const Record &rec = m_records[index];
        const LeBytes p = file.sub(rec.offset, rec.size);
        // Parameter helpers: w(i) is the i-th signed 16-bit word. Points are stored y first, and
        // rectangles as bottom, right, top, left starting at word i.
        auto w = [&](int i) { return double(p.i16(2 * i)); };
        auto need = [&](int bytes) { return rec.size >= bytes; };
        auto point = [&](int i) { return QPointF(w(i + 1), w(i)); }; // y, x
        auto rect = [&](int i) { return QRectF(QPointF(w(i + 3), w(i + 2)), QPointF(w(i + 1), w(i))); };
        // When every slot is taken, the table grows up to MaxObjects. Beyond that, the object is
        // not stored.
        auto addObject = [&](MetaObject obj) {
            if (!freeSlots.empty()) {
                objects[*freeSlots.begin()] = std::move(obj);
                freeSlots.erase(freeSlots.begin());
            } else if (objects.size() < size_t(MaxObjects)) {
                objects.push_back(std::move(obj));
            }
        };
        switch (rec.function) {
        case SetWindowOrg:
            if (need(4)) {
                s.windowOrg = point(0);
                // Every change to window, viewport or map mode must be followed by remap, or later
                // drawing uses the old transform.
                remap();
            }
            break;
        case SetWindowExt:
            if (need(4) && w(0) != 0 && w(1) != 0) {
                s.windowExt = QSizeF(w(1), w(0));
                remap();
            }
            break;
        case SetViewportOrg:
            if (need(4)) {
                s.viewportOrg = point(0);
                remap();
            }
            break;
        case SetViewportExt:
            if (need(4) && w(0) != 0 && w(1) != 0) {
                s.viewportExt = QSizeF(w(1), w(0));
                s.viewportExtSet = true;
                remap();
            }
            break;
        case OffsetWindowOrg:
            if (need(4)) {
                s.windowOrg += point(0);
                remap();
            }
            break;
        case OffsetViewportOrg:
            if (need(4)) {
                s.viewportOrg += point(0);
                remap();
            }
            break;
        case ScaleWindowExt:
        case ScaleViewportExt:
            // Worked example with words (2, 1, 4, 3) on a 1000×500 extent: width 1000 × 3 / 4 =
            // 750, height 500 × 1 / 2 = 250. Zero denominators and zero results are ignored.
            if (need(8) && w(0) != 0 && w(2) != 0) {
                const bool window = rec.function == ScaleWindowExt;
                // An unset viewport extent starts from the window's absolute size, the same
                // default mapping() uses.
                QSizeF ext =
                    window ? s.windowExt
                           : (s.viewportExtSet ? s.viewportExt
                                               : QSizeF(std::abs(s.windowExt.width()), std::abs(s.windowExt.height())));
                const QSizeF scaled(ext.width() * w(3) / w(2), ext.height() * w(1) / w(0));
                if (scaled.width() != 0 && scaled.height() != 0) {
                    if (window) {
                        s.windowExt = scaled;
                    } else {
                        s.viewportExt = scaled;
                        s.viewportExtSet = true;
                    }
                    remap();
                }
            }
            break;
        case SetMapMode:
            if (need(2)) {
                s.mapMode = p.u16(0);
                remap();
            }
            break;
        case SaveDc:
            dev.saveDc();
            break;
        case RestoreDc:
            if (need(2))
                dev.restoreDc(p.i16(0));
            break;
        case CreatePenIndirect: {
            MetaObject obj;
            obj.kind = MetaObject::Pen;
            obj.pen = makePen(p.u16(0), p.i16(2), colorRef(p.u32(6)));
            addObject(obj);
            break;
        }
        case CreateBrushIndirect: {
            MetaObject obj;
            obj.kind = MetaObject::Brush;
            obj.brush = makeBrush(p.u16(0), colorRef(p.u32(2)), p.u16(6));
            addObject(obj);
            break;
        }
        case DibCreatePatternBrush: {
            MetaObject obj;
            obj.kind = MetaObject::Brush;
            const QImage img = recordImage(index);
            obj.brush = img.isNull() ? QBrush(Qt::gray) : QBrush(img);
            addObject(obj);
            break;
        }
        case CreateFontIndirect: {
            MetaObject obj;
            obj.kind = MetaObject::Font;
            MetaFont &f = obj.font;
            f.height = p.i16(0);
            f.escapement = p.i16(4);
            f.weight = p.i16(8);
            f.italic = p.u8(10) != 0;
            f.underline = p.u8(11) != 0;
            f.strikeOut = p.u8(12) != 0;
            f.charset = p.u8(13);
            if (rec.size > 18) {
                // The face name starts at byte 18, is at most 32 bytes, and ends at its first NUL.
                QByteArray face(p.data() + 18, std::min<qsizetype>(32, rec.size - 18));
                const qsizetype nul = face.indexOf('\0');
                if (nul >= 0)
                    face.truncate(nul);
                f.face = kv::fromWindows1252(face).trimmed();
            }
            addObject(obj);
            break;
        }
        // Objects that are never painted still take a slot, so the numbers later SelectObject and
        // DeleteObject records use stay aligned with the file's numbering.
        case CreatePatternBrush:
        case CreatePalette:
        case CreateRegion: {
            MetaObject obj;
            obj.kind = MetaObject::Other;
            addObject(obj);
            break;
        }
        case SelectObject:
            if (need(2) && p.u16(0) < objects.size()) {
                objects[p.u16(0)].select(s);
            }
            break;
        case DeleteObject:
            // Only an occupied slot is cleared and returned to the free set; selecting a freed
            // slot later selects an empty object.
            if (need(2) && p.u16(0) < objects.size() && objects[p.u16(0)].kind != MetaObject::Free) {
                objects[p.u16(0)] = MetaObject();
                freeSlots.insert(p.u16(0));
            }
            break;
        case SetBkColor:
            if (need(4))
                s.bkColor = colorRef(p.u32(0));
            break;
        case SetTextColor:
            if (need(4))
                s.textColor = colorRef(p.u32(0));
            break;
        case SetBkMode:
            if (need(2))
                s.bkMode = p.u16(0);
            break;
        case SetTextAlign:
            if (need(2))
                s.textAlign = p.u16(0);
            break;
        case SetPolyFillMode:
            if (need(2))
                s.fillRule = p.u16(0) == 2 ? Qt::WindingFill : Qt::OddEvenFill;
            break;
        case SetTextCharExtra:
            if (need(2))
                s.charExtra = p.i16(0);
            break;
        case MoveTo:
            if (need(4))
                dev.moveTo(point(0));
            break;
        case LineTo:
            if (need(4))
                dev.lineTo(point(0));
            break;
        case Rectangle:
            if (need(8))
                dev.rectangle(rect(0));
            break;
        case Ellipse:
            if (need(8))
                dev.ellipse(rect(0));
            break;
        case RoundRect:
            if (need(12))
                dev.roundRect(rect(2), QSizeF(w(1), w(0)));
            break;
        case Arc:
        case Pie:
        case Chord:
            if (need(16)) {
                const Device::ArcKind kind = rec.function == Arc   ? Device::ArcKind::Arc
                                             : rec.function == Pie ? Device::ArcKind::Pie
                                                                   : Device::ArcKind::Chord;
                dev.arc(kind, rect(4), point(2), point(0));
            }
            break;
        case Polygon:
        case Polyline: {
            // The count is followed by that many x, y pairs. For example, 3 points need 12 bytes
            // after the 2-byte count.
            const int count = p.i16(0);
            if (count <= 0 || !p.has(2, qsizetype(count) * 4))
                break;
            QPolygonF poly;
            poly.reserve(count);
            for (int i = 0; i < count; ++i)
                poly << QPointF(w(1 + 2 * i), w(2 + 2 * i));
            if (rec.function == Polygon)
                dev.polygon(poly);
            else
                dev.polyline(poly);
            break;
        }
        case PolyPolygon: {
            const int polys = p.u16(0);
            if (polys == 0 || !p.has(2, qsizetype(polys) * 2))
                break;
            // Per-polygon counts are summed in 64 bits before checking that all their points are
            // present.
            qint64 total = 0;
            for (int i = 0; i < polys; ++i)
                total += p.u16(2 + 2 * i);
            qsizetype at = 2 + qsizetype(polys) * 2;
            if (!p.has(at, total * 4))
                break;
            std::vector<QPolygonF> list;
            list.reserve(size_t(polys));
            for (int i = 0; i < polys; ++i) {
                const int count = p.u16(2 + 2 * i);
                QPolygonF poly;
                poly.reserve(count);
                for (int k = 0; k < count; ++k, at += 4)
                    poly << QPointF(p.i16(at), p.i16(at + 2));
                list.push_back(std::move(poly));
            }
            dev.polyPolygon(list);
            break;
        }
        case TextOut: {
            const int length = p.i16(0);
            if (length <= 0)
                break;
            // The string is padded to an even byte count before the y, x reference point. For
            // example, length 5 gives after = 2 + 6 = 8.
            const qsizetype after = 2 + ((qsizetype(length) + 1) & ~qsizetype(1));
            if (!p.has(after, 4))
                break;
            // When the alignment has TaUpdateCp, text starts at the current position and the
            // stored point is ignored.
            const QPointF at((s.textAlign & TaUpdateCp) ? s.position : QPointF(p.i16(after + 2), p.i16(after)));
            dev.text(at, decodeText(p, 2, length), {}, 0, QRectF());
            break;
        }
        case ExtTextOut: {
            if (!need(8))
                break;
            const int count = p.i16(4);
            const int options = p.u16(6);
            qsizetype at = 8;
            QRectF clip;
            // When the options have either bit in 6 set, an 8-byte rectangle (left, top, right,
            // bottom) precedes the string.
            if (options & 6) {
                if (!p.has(at, 8))
                    break;
                clip = QRectF(QPointF(p.i16(at), p.i16(at + 2)), QPointF(p.i16(at + 4), p.i16(at + 6)));
                at += 8;
            }
            QString str;
            std::vector<double> dx;
            if (count > 0) {
                if (!p.has(at, count))
                    break;
                str = decodeText(p, at, count);
                at += (qsizetype(count) + 1) & ~qsizetype(1);
                // Spacing values are used only when all count of them are present; otherwise dx
                // stays empty.
                if (p.has(at, qsizetype(count) * 2)) {
                    dx.reserve(size_t(count));
                    for (int i = 0; i < count; ++i)
                        dx.push_back(p.i16(at + 2 * i));
                }
            }
            const QPointF ref = (s.textAlign & TaUpdateCp) ? s.position : point(0);
            dev.text(ref, str, dx, options, clip);
            break;
        }
        case PatBlt:
            if (need(12))
                dev.patBlt(QRectF(w(5), w(4), w(3), w(2)), p.u32(0));
            break;
        case DibBitBlt:
            // With a bitmap: destination x, y at words 7 and 6, size at 5 and 4, source x, y at 3
            // and 2. Without one, the destination sits one word further along.
            if (hasBitmap(rec.function, rec.words)) {
                if (need(16))
                    dev.image(QRectF(w(7), w(6), w(5), w(4)), recordImage(index), QRectF(w(3), w(2), w(5), w(4)),
                              p.u32(0));
            } else if (need(18)) {
                dev.patBlt(QRectF(w(8), w(7), w(6), w(5)), p.u32(0));
            }
            break;
        case DibStretchBlt:
            if (hasBitmap(rec.function, rec.words)) {
                if (need(20))
                    dev.image(QRectF(w(9), w(8), w(7), w(6)), recordImage(index), QRectF(w(5), w(4), w(3), w(2)),
                              p.u32(0));
            } else if (need(22)) {
                dev.patBlt(QRectF(w(10), w(9), w(8), w(7)), p.u32(0));
            }
            break;
        case StretchDib:
            if (need(22)) {
                const QImage img = recordImage(index);
                // the source rectangle counts from the bottom line of a bottom-up bitmap
                const bool bottomUp = p.u32(22) != 12 && p.i32(22 + 8) > 0;
                QRectF src(w(6), w(5), w(4), w(3));
                if (bottomUp && !img.isNull())
                    src.moveTop(img.height() - src.top() - src.height());
                dev.image(QRectF(w(10), w(9), w(8), w(7)), img, src, p.u32(0));
            }
            break;
        case IntersectClipRect:
            if (need(8))
                dev.intersectClip(rect(0));
            break;
        case ExcludeClipRect:
            if (need(8))
                dev.excludeClip(rect(0));
            break;
        case SetPixel:
            if (need(8))
                dev.setPixel(QPointF(w(3), w(2)), colorRef(p.u32(0)));
            break;
        default: // palettes, regions, escapes, ROP2 and the rest change nothing we paint
            break;
        }
    }
}

} // namespace kv::wp::meta
