#include "wp/render/WpEmfPlayer.h"

#include <algorithm>
#include <cmath>

namespace kv::wp::meta {

namespace {

constexpr quint32 EmfSignature = 0x464D4520; // " EMF"

enum Type : quint32 {
    Header = 1,
    PolyBezier = 2,
    Polygon = 3,
    Polyline = 4,
    PolyBezierTo = 5,
    PolylineTo = 6,
    PolyPolyline = 7,
    PolyPolygon = 8,
    SetWindowExtEx = 9,
    SetWindowOrgEx = 10,
    SetViewportExtEx = 11,
    SetViewportOrgEx = 12,
    Eof = 14,
    SetPixelV = 15,
    SetMapMode = 17,
    SetBkMode = 18,
    SetPolyFillMode = 19,
    SetTextAlign = 22,
    SetTextColor = 24,
    SetBkColor = 25,
    MoveToEx = 27,
    ExcludeClipRect = 29,
    IntersectClipRect = 30,
    ScaleViewportExtEx = 31,
    ScaleWindowExtEx = 32,
    SaveDc = 33,
    RestoreDc = 34,
    SetWorldTransform = 35,
    ModifyWorldTransform = 36,
    SelectObject = 37,
    CreatePen = 38,
    CreateBrushIndirect = 39,
    DeleteObject = 40,
    Ellipse = 42,
    Rectangle = 43,
    RoundRect = 44,
    Arc = 45,
    Chord = 46,
    Pie = 47,
    LineTo = 54,
    ArcTo = 55,
    BeginPath = 59,
    EndPath = 60,
    CloseFigure = 61,
    FillPath = 62,
    StrokeAndFillPath = 63,
    StrokePath = 64,
    SelectClipPath = 67,
    AbortPath = 68,
    BitBlt = 76,
    StretchBlt = 77,
    SetDiBitsToDevice = 80,
    StretchDiBits = 81,
    ExtCreateFontIndirectW = 82,
    ExtTextOutA = 83,
    ExtTextOutW = 84,
    PolyBezier16 = 85,
    Polygon16 = 86,
    Polyline16 = 87,
    PolyBezierTo16 = 88,
    PolylineTo16 = 89,
    PolyPolyline16 = 90,
    PolyPolygon16 = 91,
    CreateMonoBrush = 93,
    CreateDibPatternBrushPt = 94,
    ExtCreatePen = 95,
};

// Where a record keeps its bitmap: offsets of the BITMAPINFO offset/size and bits offset/size fields.
bool bitmapFields(quint32 type, qsizetype *bmiField, qsizetype *bitsField)
{
    switch (type) {
    case StretchDiBits:
    case SetDiBitsToDevice:
        *bmiField = 48;
        *bitsField = 56;
        return true;
    case BitBlt:
    case StretchBlt:
        *bmiField = 84;
        *bitsField = 92;
        return true;
    case CreateMonoBrush:
    case CreateDibPatternBrushPt:
        *bmiField = 16;
        *bitsField = 24;
        return true;
    default:
        return false;
    }
}

QImage recordBitmap(const LeBytes &r, quint32 type, qint64 *budget)
{
    qsizetype bmiField = 0, bitsField = 0;
    if (!bitmapFields(type, &bmiField, &bitsField))
        return {};
    const quint32 offBmi = r.u32(bmiField), cbBmi = r.u32(bmiField + 4);
    const quint32 offBits = r.u32(bitsField), cbBits = r.u32(bitsField + 4);
    if (cbBmi < 12 || cbBmi > 65536 || !r.has(offBmi, cbBmi) || !r.has(offBits, cbBits))
        return {};
    QByteArray dib;
    dib.reserve(qsizetype(cbBmi) + cbBits);
    dib.append(r.data() + offBmi, cbBmi);
    dib.append(r.data() + offBits, cbBits);
    return decodeDib(LeBytes(dib.constData(), dib.size()), budget, cbBmi);
}

QRectF rectL(const LeBytes &r, qsizetype o)
{
    return QRectF(QPointF(r.i32(o), r.i32(o + 4)), QPointF(r.i32(o + 8), r.i32(o + 12)));
}

QPointF pointL(const LeBytes &r, qsizetype o)
{
    return QPointF(r.i32(o), r.i32(o + 4));
}

QTransform xform(const LeBytes &r, qsizetype o)
{
    double v[6];
    for (int i = 0; i < 6; ++i) {
        v[i] = r.f32(o + 4 * i);
        if (!std::isfinite(v[i]) || std::abs(v[i]) > 1e9)
            return QTransform();
    }
    return QTransform(v[0], v[1], v[2], v[3], v[4], v[5]);
}

} // namespace

bool EmfPlayer::looksLikeEmf(const QByteArray &bytes)
{
    const LeBytes b(bytes.constData(), bytes.size());
    return b.u32(0) == Header && b.u32(40) == EmfSignature;
}

std::shared_ptr<const EmfPlayer> EmfPlayer::load(const QByteArray &bytes, QString *error)
{
    auto fail = [&](const QString &message) { return refused<EmfPlayer>(error, message); };
    if (!looksLikeEmf(bytes))
        return fail(metafileText("Die Datei ist kein Windows-Metafile."));
    auto player = std::make_shared<EmfPlayer>();
    player->m_bytes = bytes;
    const LeBytes b(player->m_bytes.constData(), player->m_bytes.size());
    const quint32 headerSize = b.u32(4);
    if (headerSize < 88 || headerSize % 4 || !b.has(0, headerSize))
        return fail(metafileText("Der Kopf des Metafiles ist beschädigt."));
    const QRectF bounds = rectL(b, 8);
    const QRectF frame = rectL(b, 24);
    player->m_handles = std::min<int>(b.u16(56), MaxObjects);
    const double devX = b.i32(72), devY = b.i32(76), mmX = b.i32(80), mmY = b.i32(84);
    if (devX > 0 && devY > 0 && mmX > 0 && mmY > 0)
        player->m_pixelsPerMm = QSizeF(devX / mmX, devY / mmY);
    if (frame.width() > 0 && frame.height() > 0) {
        player->m_frameMm = QRectF(frame.topLeft() / 100.0, (frame.size() + QSizeF(1, 1)) / 100.0); // inclusive
    } else if (bounds.width() > 0 && bounds.height() > 0) {
        const QSizeF k = player->m_pixelsPerMm;
        player->m_frameMm = QRectF(bounds.left() / k.width(), bounds.top() / k.height(), bounds.width() / k.width(),
                                   bounds.height() / k.height());
    } else {
        return fail(metafileText("Das Metafile hat keine Größe."));
    }

    qint64 budget = MaxBitmapPixels;
    qsizetype pos = headerSize;
    for (;;) {
        if (!b.has(pos, 8))
            return fail(metafileText("Das Metafile ist unvollständig (das Ende fehlt)."));
        const quint32 type = b.u32(pos), size = b.u32(pos + 4);
        if (size < 8 || size % 4 || !b.has(pos, size))
            return fail(metafileText("Das Metafile ist unvollständig oder beschädigt (Datensatz %1).")
                            .arg(player->m_records.size() + 2));
        if (type == Eof)
            break;
        if (player->m_records.size() >= size_t(MaxRecords))
            return fail(metafileText("Das Metafile enthält zu viele Datensätze."));
        qsizetype bmiField = 0, bitsField = 0;
        if (bitmapFields(type, &bmiField, &bitsField)) {
            const LeBytes r = b.sub(pos, size);
            const bool palette = (type == StretchDiBits || type == SetDiBitsToDevice) ? r.u32(64) == 1
                                 : (type == BitBlt || type == StretchBlt)             ? r.u32(80) == 1
                                                                                      : r.u32(12) == 1;
            if (!palette) {
                const QImage img = recordBitmap(r, type, &budget);
                if (!img.isNull())
                    player->m_images.insert(qsizetype(player->m_records.size()), img);
            }
        }
        player->m_records.push_back({type, pos, qsizetype(size)});
        pos += size;
    }
    return player;
}

QSizeF EmfPlayer::sizeMm() const
{
    return m_frameMm.size();
}

void EmfPlayer::play(QPainter &painter, const QRectF &target) const
{
    if (target.width() <= 0 || target.height() <= 0)
        return;
    Device dev(painter, target);
    DcState &s = dev.state();
    const QSizeF ppm = m_pixelsPerMm;
    const QRectF frameDev(m_frameMm.left() * ppm.width(), m_frameMm.top() * ppm.height(),
                          m_frameMm.width() * ppm.width(), m_frameMm.height() * ppm.height());
    const QTransform toTarget =
        QTransform::fromTranslate(-frameDev.left(), -frameDev.top()) *
        QTransform::fromScale(target.width() / frameDev.width(), target.height() / frameDev.height()) *
        QTransform::fromTranslate(target.left(), target.top());
    auto remap = [&] {
        double kx = 1, ky = 1;
        auto metric = [&](double mmPerUnit) {
            kx = mmPerUnit * ppm.width();
            ky = -mmPerUnit * ppm.height();
        };
        switch (s.mapMode) {
        case MmLoMetric:
            metric(0.1);
            break;
        case MmHiMetric:
            metric(0.01);
            break;
        case MmLoEnglish:
            metric(0.254);
            break;
        case MmHiEnglish:
            metric(0.0254);
            break;
        case MmTwips:
            metric(25.4 / 1440);
            break;
        case MmIsotropic:
        case MmAnisotropic:
            kx = s.viewportExt.width() / s.windowExt.width();
            ky = s.viewportExt.height() / s.windowExt.height();
            if (s.mapMode == MmIsotropic) {
                const double m = std::min(std::abs(kx), std::abs(ky));
                kx = std::copysign(m, kx);
                ky = std::copysign(m, ky);
            }
            break;
        default:
            break;
        }
        const QTransform page(kx, 0, 0, ky, s.viewportOrg.x() - s.windowOrg.x() * kx,
                              s.viewportOrg.y() - s.windowOrg.y() * ky);
        dev.setMapping(s.world * page * toTarget);
    };
    remap();

    std::vector<MetaObject> objects{size_t(m_handles), MetaObject()};
    const LeBytes file(m_bytes.constData(), m_bytes.size());

    for (size_t index = 0; index < m_records.size(); ++index) {
        const Record &rec = m_records[index];
        const LeBytes r = file.sub(rec.offset, rec.size);
        auto need = [&](qsizetype bytes) { return rec.size >= bytes; };
        auto points = [&](bool wide, qsizetype countAt, qsizetype pointsAt) {
            QPolygonF poly;
            const quint32 count = r.u32(countAt);
            const qsizetype each = wide ? 8 : 4;
            if (count == 0 || qint64(count) > (r.size() - pointsAt) / each)
                return poly;
            poly.reserve(qsizetype(count));
            for (quint32 i = 0; i < count; ++i) {
                const qsizetype at = pointsAt + qsizetype(i) * each;
                poly << (wide ? QPointF(r.i32(at), r.i32(at + 4)) : QPointF(r.i16(at), r.i16(at + 2)));
            }
            return poly;
        };
        auto polyPoly = [&](bool wide) {
            std::vector<QPolygonF> list;
            const quint32 polys = r.u32(24), total = r.u32(28);
            const qsizetype each = wide ? 8 : 4;
            if (polys == 0 || qint64(polys) > (r.size() - 32) / 4)
                return list;
            qsizetype at = 32 + qsizetype(polys) * 4;
            if (qint64(total) > (r.size() - at) / each)
                return list;
            qint64 used = 0;
            for (quint32 i = 0; i < polys; ++i) {
                const quint32 count = r.u32(32 + 4 * qsizetype(i));
                if (used + count > total)
                    return std::vector<QPolygonF>();
                used += count;
                QPolygonF poly;
                poly.reserve(qsizetype(count));
                for (quint32 k = 0; k < count; ++k, at += each)
                    poly << (wide ? QPointF(r.i32(at), r.i32(at + 4)) : QPointF(r.i16(at), r.i16(at + 2)));
                list.push_back(std::move(poly));
            }
            return list;
        };
        auto object = [&](quint32 ih) -> MetaObject * {
            if (ih == 0 || ih >= quint32(MaxObjects))
                return nullptr; // 0 is the metafile itself
            if (ih >= objects.size())
                objects.resize(ih + 1);
            return &objects[ih];
        };
        switch (rec.type) {
        case SetWindowExtEx:
        case SetViewportExtEx:
            if (need(16) && r.i32(8) != 0 && r.i32(12) != 0) {
                (rec.type == SetWindowExtEx ? s.windowExt : s.viewportExt) = QSizeF(r.i32(8), r.i32(12));
                remap();
            }
            break;
        case SetWindowOrgEx:
        case SetViewportOrgEx:
            if (need(16)) {
                (rec.type == SetWindowOrgEx ? s.windowOrg : s.viewportOrg) = pointL(r, 8);
                remap();
            }
            break;
        case ScaleViewportExtEx:
        case ScaleWindowExtEx:
            if (need(24) && r.i32(12) != 0 && r.i32(20) != 0) {
                QSizeF &ext = rec.type == ScaleWindowExtEx ? s.windowExt : s.viewportExt;
                const QSizeF scaled(ext.width() * r.i32(8) / r.i32(12), ext.height() * r.i32(16) / r.i32(20));
                if (scaled.width() != 0 && scaled.height() != 0) {
                    ext = scaled;
                    remap();
                }
            }
            break;
        case SetMapMode:
            if (need(12)) {
                s.mapMode = int(r.u32(8));
                remap();
            }
            break;
        case SetWorldTransform:
            if (need(32)) {
                s.world = xform(r, 8);
                remap();
            }
            break;
        case ModifyWorldTransform:
            if (need(36)) {
                const QTransform t = xform(r, 8);
                switch (r.u32(32)) {
                case 1:
                    s.world = QTransform();
                    break;
                case 2:
                    s.world = t * s.world;
                    break;
                case 3:
                    s.world = s.world * t;
                    break;
                case 4:
                    s.world = t;
                    break;
                default:
                    break;
                }
                remap();
            }
            break;
        case SaveDc:
            dev.saveDc();
            break;
        case RestoreDc:
            if (need(12))
                dev.restoreDc(r.i32(8));
            break;
        case SetBkMode:
            if (need(12))
                s.bkMode = int(r.u32(8));
            break;
        case SetPolyFillMode:
            if (need(12))
                s.fillRule = r.u32(8) == 2 ? Qt::WindingFill : Qt::OddEvenFill;
            break;
        case SetTextAlign:
            if (need(12))
                s.textAlign = int(r.u32(8) & 0xFFFF);
            break;
        case SetTextColor:
            if (need(12))
                s.textColor = colorRef(r.u32(8));
            break;
        case SetBkColor:
            if (need(12))
                s.bkColor = colorRef(r.u32(8));
            break;
        case CreatePen:
            if (need(28)) {
                if (MetaObject *o = object(r.u32(8))) {
                    o->kind = MetaObject::Pen;
                    o->pen = makePen(int(r.u32(12)), r.i32(16), colorRef(r.u32(24)));
                }
            }
            break;
        case ExtCreatePen:
            if (need(52)) {
                if (MetaObject *o = object(r.u32(8))) {
                    const quint32 style = r.u32(28);
                    const bool geometric = style & 0x00010000;
                    o->kind = MetaObject::Pen;
                    o->pen = makePen(int(style & 0xFFFF), geometric ? double(r.u32(32)) : 0.0, colorRef(r.u32(40)));
                    if (r.u32(36) == 1) // BS_NULL
                        o->pen.setStyle(Qt::NoPen);
                }
            }
            break;
        case CreateBrushIndirect:
            if (need(24)) {
                if (MetaObject *o = object(r.u32(8))) {
                    o->kind = MetaObject::Brush;
                    o->brush = makeBrush(int(r.u32(12)), colorRef(r.u32(16)), int(r.u32(20)));
                }
            }
            break;
        case CreateMonoBrush:
        case CreateDibPatternBrushPt:
            if (need(32)) {
                if (MetaObject *o = object(r.u32(8))) {
                    const QImage img = m_images.value(qsizetype(index));
                    o->kind = MetaObject::Brush;
                    o->brush = img.isNull() ? QBrush(Qt::gray) : QBrush(img);
                }
            }
            break;
        case ExtCreateFontIndirectW:
            if (need(12 + 28)) {
                if (MetaObject *o = object(r.u32(8))) {
                    o->kind = MetaObject::Font;
                    MetaFont &f = o->font;
                    f = MetaFont();
                    f.height = r.i32(12);
                    f.escapement = r.i32(20);
                    f.weight = r.i32(28);
                    f.italic = r.u8(32) != 0;
                    f.underline = r.u8(33) != 0;
                    f.strikeOut = r.u8(34) != 0;
                    f.charset = r.u8(35);
                    QString face;
                    for (qsizetype at = 40; at + 2 <= std::min<qsizetype>(rec.size, 40 + 64); at += 2) {
                        const char16_t c = r.u16(at);
                        if (c == 0)
                            break;
                        face.append(QChar(c));
                    }
                    f.face = face.trimmed();
                }
            }
            break;
        case SelectObject:
            if (need(12)) {
                const quint32 ih = r.u32(8);
                if (ih & 0x80000000) {
                    switch (ih & 0x7FFFFFFF) {
                    case 0:
                    case 18:
                        s.brush = QBrush(Qt::white);
                        break;
                    case 1:
                        s.brush = QBrush(QColor(192, 192, 192));
                        break;
                    case 2:
                        s.brush = QBrush(QColor(128, 128, 128));
                        break;
                    case 3:
                        s.brush = QBrush(QColor(64, 64, 64));
                        break;
                    case 4:
                        s.brush = QBrush(Qt::black);
                        break;
                    case 5:
                        s.brush = QBrush(Qt::NoBrush);
                        break;
                    case 6:
                        s.pen = QPen(Qt::white, 0);
                        break;
                    case 7:
                    case 19:
                        s.pen = QPen(Qt::black, 0);
                        break;
                    case 8:
                        s.pen = QPen(Qt::NoPen);
                        break;
                    case 10:
                    case 11:
                    case 12:
                    case 13:
                    case 14:
                    case 16:
                    case 17:
                        s.font = MetaFont();
                        break;
                    default:
                        break;
                    }
                } else if (ih < objects.size()) {
                    objects[ih].select(s);
                }
            }
            break;
        case DeleteObject:
            if (need(12) && r.u32(8) < objects.size())
                objects[r.u32(8)] = MetaObject();
            break;
        case MoveToEx:
            if (need(16))
                dev.moveTo(pointL(r, 8));
            break;
        case LineTo:
            if (need(16))
                dev.lineTo(pointL(r, 8));
            break;
        case SetPixelV:
            if (need(20))
                dev.setPixel(pointL(r, 8), colorRef(r.u32(16)));
            break;
        case Rectangle:
            if (need(24))
                dev.rectangle(rectL(r, 8));
            break;
        case Ellipse:
            if (need(24))
                dev.ellipse(rectL(r, 8));
            break;
        case RoundRect:
            if (need(32))
                dev.roundRect(rectL(r, 8), QSizeF(r.i32(24), r.i32(28)));
            break;
        case Arc:
        case Chord:
        case Pie:
        case ArcTo:
            if (need(40)) {
                const Device::ArcKind kind = rec.type == Arc     ? Device::ArcKind::Arc
                                             : rec.type == Chord ? Device::ArcKind::Chord
                                             : rec.type == Pie   ? Device::ArcKind::Pie
                                                                 : Device::ArcKind::ArcTo;
                dev.arc(kind, rectL(r, 8), pointL(r, 24), pointL(r, 32));
            }
            break;
        case Polygon:
        case Polygon16:
            dev.polygon(points(rec.type == Polygon, 24, 28));
            break;
        case Polyline:
        case Polyline16:
            dev.polyline(points(rec.type == Polyline, 24, 28));
            break;
        case PolylineTo:
        case PolylineTo16:
            dev.polylineTo(points(rec.type == PolylineTo, 24, 28));
            break;
        case PolyBezier:
        case PolyBezier16:
            dev.polyBezier(points(rec.type == PolyBezier, 24, 28), false);
            break;
        case PolyBezierTo:
        case PolyBezierTo16:
            dev.polyBezier(points(rec.type == PolyBezierTo, 24, 28), true);
            break;
        case PolyPolygon:
        case PolyPolygon16:
            dev.polyPolygon(polyPoly(rec.type == PolyPolygon));
            break;
        case PolyPolyline:
        case PolyPolyline16:
            dev.polyPolyline(polyPoly(rec.type == PolyPolyline));
            break;
        case BeginPath:
            dev.beginPath();
            break;
        case EndPath:
            dev.endPath();
            break;
        case CloseFigure:
            dev.closeFigure();
            break;
        case AbortPath:
            dev.abortPath();
            break;
        case FillPath:
            dev.fillPath();
            break;
        case StrokePath:
            dev.strokePath();
            break;
        case StrokeAndFillPath:
            dev.strokeAndFillPath();
            break;
        case SelectClipPath:
            if (need(12))
                dev.clipPath(int(r.u32(8)));
            break;
        case IntersectClipRect:
            if (need(24))
                dev.intersectClip(rectL(r, 8));
            break;
        case ExcludeClipRect:
            if (need(24))
                dev.excludeClip(rectL(r, 8));
            break;
        case ExtTextOutA:
        case ExtTextOutW: {
            if (!need(76))
                break;
            const quint32 count = r.u32(44), offString = r.u32(48), offDx = r.u32(72);
            const int options = int(r.u32(52));
            const bool wide = rec.type == ExtTextOutW;
            const qint64 bytes = qint64(count) * (wide ? 2 : 1);
            if (count > 0 && !r.has(offString, bytes))
                break;
            QString str;
            if (wide)
                for (quint32 i = 0; i < count; ++i)
                    str.append(QChar(char16_t(r.u16(offString + 2 * qsizetype(i)))));
            else
                str = QString::fromLatin1(r.data() + offString, qsizetype(count));
            std::vector<double> dx;
            const qsizetype step = (options & 0x2000) ? 8 : 4; // ETO_PDY: x and y advances
            if (offDx != 0 && count > 0 && qint64(count) <= (r.size() - qint64(offDx)) / step) {
                dx.reserve(count);
                for (quint32 i = 0; i < count; ++i)
                    dx.push_back(r.i32(offDx + qsizetype(i) * step));
            }
            const QPointF ref = (s.textAlign & TaUpdateCp) ? s.position : pointL(r, 36);
            dev.text(ref, str, dx, options, rectL(r, 56));
            break;
        }
        case StretchDiBits:
            if (need(80)) {
                const QImage img = m_images.value(qsizetype(index));
                QRectF src(r.i32(32), r.i32(36), r.i32(40), r.i32(44));
                if (!img.isNull() && r.i32(r.u32(48) + 8) > 0) // bottom-up: the source counts from below
                    src.moveTop(img.height() - src.top() - src.height());
                dev.image(QRectF(r.i32(24), r.i32(28), r.i32(72), r.i32(76)), img, src, r.u32(68));
            }
            break;
        case SetDiBitsToDevice:
            if (need(76)) {
                const QImage img = m_images.value(qsizetype(index));
                dev.image(QRectF(r.i32(24), r.i32(28), r.i32(40), r.i32(44)), img, QRectF(), 0x00CC0020);
            }
            break;
        case BitBlt:
        case StretchBlt:
            if (need(100)) {
                const QRectF dest(r.i32(24), r.i32(28), r.i32(32), r.i32(36));
                if (r.u32(88) == 0) {
                    dev.patBlt(dest, r.u32(40));
                } else {
                    QRectF src(r.i32(44), r.i32(48), dest.width(), dest.height());
                    if (rec.type == StretchBlt && need(108))
                        src.setSize(QSizeF(r.i32(100), r.i32(104)));
                    dev.image(dest, m_images.value(qsizetype(index)), src, r.u32(40));
                }
            }
            break;
        default: // comments (EMF+ included), palettes, regions and the rest change nothing we paint
            break;
        }
    }
}

} // namespace kv::wp::meta
