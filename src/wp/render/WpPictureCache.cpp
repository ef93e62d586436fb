#include "wp/render/WpPictureCache.h"

#include "wp/render/WpMetafile.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

#include <algorithm>
#include <cmath>

namespace kv::wp {

namespace {
// The PDF engine converts other formats on every use before it finds the picture already embedded;
// keeping pictures in 32-bit formats spares that work on every page.
QImage normalised(const QImage &image)
{
    if (image.isNull())
        return image;
    if (image.format() == QImage::Format_Indexed8 && !image.hasAlphaChannel() && image.colorCount() > 0) {
        // the common form background (a bitmap of few colours), converted by a table look-up: several times
        // faster than the general conversion, which goes through an intermediate format
        QRgb table[256];
        const QList<QRgb> colours = image.colorTable();
        for (int i = 0; i < 256; ++i)
            table[i] = i < colours.size() ? colours[i] | 0xFF000000u : 0xFF000000u; // an index beyond the table: black
        QImage out(image.size(), QImage::Format_RGB32);
        if (out.isNull())
            return out;
        out.setDotsPerMeterX(image.dotsPerMeterX());
        out.setDotsPerMeterY(image.dotsPerMeterY());
        const int w = image.width();
        for (int y = 0; y < image.height(); ++y) {
            const uchar *in = image.constScanLine(y);
            QRgb *line = reinterpret_cast<QRgb *>(out.scanLine(y));
            for (int x = 0; x < w; ++x)
                line[x] = table[in[x]];
        }
        return out;
    }
    return image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
}

constexpr qsizetype MaxCachedBytes = 256LL * 1024 * 1024;
constexpr qsizetype MaxCachedEntries = 4096; // pictures that failed to decode weigh nothing but still count
constexpr int MaxPixels = 12000;             // a side longer than this is refused (hostile headers)

constexpr double MetafileDpi = 200;
constexpr double MaxMetafilePixels = 4.0 * 1000 * 1000;
constexpr qint64 MaxMetafileBytes = 64LL * 1024 * 1024;

// A metafile rendered at about 200 dpi of its natural size, at most a few megapixels, on a transparent
// background so that a background picture leaves the page white where it paints nothing.
QImage renderMetafile(const QByteArray &data)
{
    WpMetafile metafile;
    if (!metafile.load(data))
        return {};
    QSizeF size = metafile.pixelSize(MetafileDpi);
    if (size.isEmpty())
        return {};
    const double area = size.width() * size.height();
    double scale = area > MaxMetafilePixels ? std::sqrt(MaxMetafilePixels / area) : 1.0;
    scale = std::min({scale, MaxPixels / size.width(), MaxPixels / size.height()});
    const QSize pixels(std::max(1, int(std::lround(size.width() * scale))),
                       std::max(1, int(std::lround(size.height() * scale))));
    return normalised(metafile.toImage(pixels, Qt::transparent));
}

QImage decode(const QByteArray &data)
{
    if (WpMetafile::isMetafile(data))
        return renderMetafile(data);
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QSize size = reader.size();
    if (size.isValid() && (size.width() > MaxPixels || size.height() > MaxPixels))
        return {};
    return normalised(reader.read());
}
} // namespace

WpPictureCache &WpPictureCache::instance()
{
    static WpPictureCache cache;
    return cache;
}

QImage WpPictureCache::picture(const QByteArray &format, const QByteArray &data)
{
    const QMutexLocker lock(&m_mutex);
    const QByteArray fmt = format.toUpper();
    if (data.isEmpty() || ((fmt == "EMF" || fmt == "WMF") && !WpMetafile::isMetafile(data)))
        return {};
    QByteArray key = QCryptographicHash::hash(data, QCryptographicHash::Sha1);
    const auto it = m_embedded.constFind(key);
    if (it != m_embedded.constEnd())
        return it.value();
    QImage image = decode(data);
    if (!image.isNull() && (image.width() > MaxPixels || image.height() > MaxPixels))
        image = QImage();
    account(image.sizeInBytes());
    m_embedded.insert(key, image);
    return image;
}

namespace {
QString fileKey(const QFileInfo &info)
{
    return info.absoluteFilePath() + QLatin1Char('|') + QString::number(info.lastModified().toMSecsSinceEpoch()) +
           QLatin1Char('|') + QString::number(info.size());
}
} // namespace

WpMetafile WpPictureCache::metafileFile(const QString &path)
{
    const QMutexLocker lock(&m_mutex);
    const QFileInfo info(path);
    if (!info.isFile() || info.size() > MaxMetafileBytes)
        return {};
    const QString key = fileKey(info);
    const auto it = m_metafiles.constFind(key);
    if (it != m_metafiles.constEnd())
        return it.value();
    QFile file(path);
    WpMetafile metafile;
    // the head tells a metafile: a large bitmap is not read twice
    if (file.open(QIODevice::ReadOnly) && WpMetafile::isMetafile(file.peek(64)) && !metafile.load(file.readAll()))
        metafile = WpMetafile();
    account(metafile.isNull() ? 0 : info.size());
    m_metafiles.insert(key, metafile);
    return metafile;
}

QImage WpPictureCache::pictureFile(const QString &path)
{
    const QMutexLocker lock(&m_mutex);
    const QFileInfo info(path);
    if (!info.isFile())
        return {};
    const QString key = fileKey(info);
    const auto it = m_files.constFind(key);
    if (it != m_files.constEnd())
        return it.value();
    const QString suffix = info.suffix().toLower();
    QImage image;
    QFile file(path);
    QByteArray head;
    if (file.open(QIODevice::ReadOnly))
        head = file.peek(64);
    if (suffix == QLatin1String("wmf") || suffix == QLatin1String("emf") || WpMetafile::isMetafile(head)) {
        if (file.isOpen() && file.size() <= MaxMetafileBytes)
            image = renderMetafile(file.readAll());
    } else {
        image = normalised(readFileAsStored(path));
    }
    account(image.sizeInBytes());
    m_files.insert(key, image);
    return image;
}

QImage WpPictureCache::readFileAsStored(const QString &path)
{
    QImageReader reader(path);
    // Asked without a format, the reader lets every image plugin look at the file before its own handlers (each
    // plugin loaded for it, with its libraries). A bitmap or PNG, as form backgrounds usually are, is known by its
    // first bytes and goes straight to the toolkit's own handler; anything else is looked at as before.
    if (QFile file(path); file.open(QIODevice::ReadOnly)) {
        const QByteArray head = file.read(8);
        const char *format = head.startsWith("BM") ? "bmp" : head.startsWith("\x89PNG\r\n\x1a\n") ? "png" : nullptr;
        if (format) {
            reader.setFormat(format);
            reader.setAutoDetectImageFormat(false);
        }
    }
    const QSize size = reader.size();
    if (size.isValid() && (size.width() > MaxPixels || size.height() > MaxPixels))
        return {};
    QImage image = reader.read();
    if (!image.isNull() && (image.width() > MaxPixels || image.height() > MaxPixels))
        return {};
    return image;
}

void WpPictureCache::account(qsizetype bytes)
{
    if (m_bytes > MaxCachedBytes || m_embedded.size() + m_files.size() + m_metafiles.size() >= MaxCachedEntries)
        clear();
    m_bytes += bytes;
}

void WpPictureCache::clear()
{
    const QMutexLocker lock(&m_mutex);
    m_embedded.clear();
    m_files.clear();
    m_metafiles.clear();
    m_bytes = 0;
}

} // namespace kv::wp
