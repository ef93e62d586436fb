#pragma once
// The drawing side shared by the WMF and the EMF player: the device context state of a metafile (pen, brush,
// font, colours, modes, window and viewport, current position, path) and the primitives painted with
// QPainter in logical coordinates. The players read the records and call these functions.
#include <QBrush>
#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QTransform>

#include <cstring>
#include <memory>
#include <vector>

namespace kv::wp::meta {

// Little-endian reads that never leave the buffer: a read out of range gives 0.
class LeBytes
{
public:
    LeBytes(const char *data, qsizetype size) : m_data(data), m_size(size) {}
    qsizetype size() const { return m_size; }
    const char *data() const { return m_data; }
    bool has(qsizetype offset, qsizetype length) const
    {
        return offset >= 0 && length >= 0 && offset <= m_size && length <= m_size - offset;
    }
    quint8 u8(qsizetype o) const { return has(o, 1) ? quint8(m_data[o]) : 0; }
    quint16 u16(qsizetype o) const { return has(o, 2) ? quint16(u8(o) | (u8(o + 1) << 8)) : 0; }
    qint16 i16(qsizetype o) const { return qint16(u16(o)); }
    quint32 u32(qsizetype o) const { return has(o, 4) ? quint32(u16(o)) | (quint32(u16(o + 2)) << 16) : 0; }
    qint32 i32(qsizetype o) const { return qint32(u32(o)); }
    float f32(qsizetype o) const
    {
        const quint32 bits = u32(o);
        float f;
        std::memcpy(&f, &bits, sizeof f);
        return f;
    }
    LeBytes sub(qsizetype o, qsizetype length) const
    {
        return has(o, length) ? LeBytes(m_data + o, length) : LeBytes(m_data, 0);
    }

private:
    const char *m_data;
    qsizetype m_size;
};

// A COLORREF (0x00BBGGRR); palette flags in the high byte are ignored.
QColor colorRef(quint32 value);

// Decodes a device-independent bitmap (BITMAPINFO header, colour table and bits in one block).
// `pixelBudget` is lowered by the pixels decoded; a bitmap larger than what is left is refused.
// `bitsOffset` is where the bits start in `dib` (-1: right after the header and colour table).
QImage decodeDib(const LeBytes &dib, qint64 *pixelBudget, qsizetype bitsOffset = -1);

// Limits against hostile files.
constexpr int MaxRecords = 2000000;
constexpr int MaxObjects = 65536;
constexpr int MaxSaveDepth = 256;
constexpr qint64 MaxBitmapPixels = 40LL * 1000 * 1000; // all bitmaps of one metafile together
constexpr int MaxFontPixels = 1000;                    // larger text is scaled, not rasterised larger

enum TextAlign : int {
    TaUpdateCp = 1,
    TaRight = 2,
    TaCenter = 6,
    TaHorizontalMask = 6,
    TaBottom = 8,
    TaBaseline = 24,
    TaVerticalMask = 24,
};

enum MapMode : int {
    MmText = 1,
    MmLoMetric = 2,
    MmHiMetric = 3,
    MmLoEnglish = 4,
    MmHiEnglish = 5,
    MmTwips = 6,
    MmIsotropic = 7,
    MmAnisotropic = 8,
};

struct MetaFont
{
    QString face;
    double height = 0; // logical units; < 0 character height, > 0 cell height, 0 default
    int weight = 400;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    int escapement = 0; // tenths of a degree, counterclockwise
    int charset = 0;
};

struct DcState
{
    QPen pen = QPen(Qt::black, 0);
    QBrush brush = QBrush(Qt::white);
    MetaFont font;
    QColor textColor = Qt::black;
    QColor bkColor = Qt::white;
    int bkMode = 2; // 1 transparent, 2 opaque
    int textAlign = 0;
    Qt::FillRule fillRule = Qt::OddEvenFill;
    int mapMode = MmText;
    QPointF windowOrg{0, 0};
    QSizeF windowExt{1, 1};
    QPointF viewportOrg{0, 0};
    QSizeF viewportExt{1, 1};
    bool viewportExtSet = false;
    QTransform world; // EMF world transform
    QPointF position;
    double charExtra = 0;
};

// Pens and brushes as created by the records; kept in the object tables of the players.
QPen makePen(int style, double width, const QColor &color);
QBrush makeBrush(int style, const QColor &color, int hatch);

// One entry of a player's object table.
struct MetaObject
{
    enum Kind { Free, Pen, Brush, Font, Other } kind = Free;
    QPen pen;
    QBrush brush;
    MetaFont font;
    // Makes the object the current pen, brush or font of `state` (other kinds change nothing).
    void select(DcState &state) const;
};

// The messages of the players, in the translation context of WpMetafile.
QString metafileText(const char *text);

// Hands a German message to the caller of a player's load() and gives the empty player.
template <class P> std::shared_ptr<const P> refused(QString *error, const QString &message)
{
    if (error)
        *error = message;
    return {};
}

class Device
{
public:
    Device(QPainter &painter, const QRectF &target);
    ~Device();
    Device(const Device &) = delete;
    Device &operator=(const Device &) = delete;

    DcState &state() { return m_state; }
    const QRectF &target() const { return m_target; }
    // Sets the mapping from logical coordinates to the target's coordinates.
    void setMapping(const QTransform &logicalToTarget);

    void saveDc();
    // Returns false when nothing was restored.
    bool restoreDc(int which);

    void moveTo(const QPointF &p);
    void lineTo(const QPointF &p);
    void rectangle(const QRectF &r);
    void roundRect(const QRectF &r, const QSizeF &corner);
    void ellipse(const QRectF &r);
    enum class ArcKind { Arc, Pie, Chord, ArcTo };
    void arc(ArcKind kind, const QRectF &box, const QPointF &start, const QPointF &end);
    void polygon(const QPolygonF &points);
    void polyline(const QPolygonF &points);
    void polylineTo(const QPolygonF &points);
    void polyBezier(const QPolygonF &points, bool fromCurrent);
    void polyPolygon(const std::vector<QPolygonF> &polygons);
    void polyPolyline(const std::vector<QPolygonF> &polylines);
    void setPixel(const QPointF &p, const QColor &c);
    void fillRect(const QRectF &r, const QBrush &brush);

    // Text at `reference` (logical units). `dx` holds the advance of each character in logical units
    // (empty: the font's own advances). `options` are the ETO_ flags with `rect` for opaque/clipped.
    void text(const QPointF &reference, const QString &text, const std::vector<double> &dx, int options,
              const QRectF &rect);

    // A bitmap stretched to `dest`; `source` in bitmap pixels (empty: the whole bitmap).
    void image(const QRectF &dest, const QImage &image, const QRectF &source, quint32 rop);
    // A raster operation without a source bitmap (PATBLT and the BLT records without bitmap).
    void patBlt(const QRectF &dest, quint32 rop);

    void intersectClip(const QRectF &r);
    void excludeClip(const QRectF &r);
    void clipPath(int mode);

    void beginPath();
    void endPath();
    void abortPath();
    void closeFigure();
    void fillPath();
    void strokePath();
    void strokeAndFillPath();

private:
    void shape(const QPainterPath &path, bool fill, bool stroke = true);
    QPen effectivePen() const;
    double deviceScale() const;
    QPainterPath arcPath(ArcKind kind, const QRectF &box, const QPointF &start, const QPointF &end) const;

    QPainter &m_painter;
    QRectF m_target;
    QTransform m_base;
    QTransform m_mapping;
    DcState m_state;
    struct Saved
    {
        DcState state;
        QTransform mapping;
    };
    std::vector<Saved> m_stack;
    int m_ignoredSaves = 0;
    bool m_recording = false; // between BEGINPATH and ENDPATH: figures go into m_path
    QPainterPath m_path;
};

// One loaded metafile, ready to paint.
class Player
{
public:
    virtual ~Player() = default;
    virtual QSizeF sizeMm() const = 0;
    virtual void play(QPainter &painter, const QRectF &target) const = 0;
};

} // namespace kv::wp::meta
