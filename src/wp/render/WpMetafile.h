#pragma once
// A Windows metafile picture (WMF, with or without the placeable header, or EMF) held in memory.
// play() paints its records with QPainter onto any device, so PDF and printer output stay vector;
// toImage() renders it for places that need pixels.
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QRectF>
#include <QSize>
#include <QSizeF>
#include <QString>

#include <memory>

class QPainter;

namespace kv::wp {

namespace meta {
class Player;
}

class WpMetafile
{
public:
    enum class Kind { None, Wmf, Emf };

    // The kind the bytes look like (by their header only).
    static Kind sniff(const QByteArray &bytes);
    static bool isMetafile(const QByteArray &bytes) { return sniff(bytes) != Kind::None; }

    // Reads the metafile; on failure the object is empty and `error` holds a German message.
    bool load(const QByteArray &bytes, QString *error = nullptr);
    bool isNull() const { return !m_player; }
    Kind kind() const { return m_kind; }

    // The natural size: from the placeable header (bounding box and units per inch), the EMF frame,
    // or, for a plain WMF, its window at 96 units per inch.
    QSizeF sizeMm() const;
    // The natural size in pixels at `dpi`, at least 1 x 1 for a loaded picture.
    QSize pixelSize(double dpi) const;

    // Paints the picture stretched into `target` (in the painter's current coordinates).
    void play(QPainter &painter, const QRectF &target) const;
    QImage toImage(const QSize &size, const QColor &background = Qt::transparent) const;

private:
    std::shared_ptr<const meta::Player> m_player;
    Kind m_kind = Kind::None;
};

} // namespace kv::wp
