#include "platform/wpview/WpPictureCache.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QFileInfo>
#include <QImageReader>

namespace kv::wp {

namespace {
// The PDF engine converts other formats on every use before it finds the picture already embedded;
// keeping pictures in 32-bit formats spares that work on every page.
QImage normalised(const QImage &image)
{
    if (image.isNull())
        return image;
    return image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
}

constexpr qsizetype MaxCachedBytes = 256LL * 1024 * 1024;
constexpr int MaxPixels = 12000; // a side longer than this is refused (hostile headers)

QImage decode(const QByteArray &data)
{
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
    const QByteArray fmt = format.toUpper();
    if (data.isEmpty() || fmt == "EMF" || fmt == "WMF")
        return {};
    QByteArray key = QCryptographicHash::hash(data, QCryptographicHash::Sha1);
    const auto it = m_embedded.constFind(key);
    if (it != m_embedded.constEnd())
        return it.value();
    QImage image = decode(data);
    if (!image.isNull() && (image.width() > MaxPixels || image.height() > MaxPixels))
        image = QImage();
    if (m_bytes > MaxCachedBytes)
        clear();
    m_bytes += image.sizeInBytes();
    m_embedded.insert(key, image);
    return image;
}

QImage WpPictureCache::pictureFile(const QString &path)
{
    const QFileInfo info(path);
    if (!info.isFile())
        return {};
    const QString key = info.absoluteFilePath() + QLatin1Char('|') +
                        QString::number(info.lastModified().toMSecsSinceEpoch()) + QLatin1Char('|') +
                        QString::number(info.size());
    const auto it = m_files.constFind(key);
    if (it != m_files.constEnd())
        return it.value();
    const QString suffix = info.suffix().toLower();
    QImage image;
    if (suffix != QLatin1String("wmf") && suffix != QLatin1String("emf")) {
        QImageReader reader(path);
        const QSize size = reader.size();
        if (!size.isValid() || (size.width() <= MaxPixels && size.height() <= MaxPixels))
            image = normalised(reader.read());
    }
    if (m_bytes > MaxCachedBytes)
        clear();
    m_bytes += image.sizeInBytes();
    m_files.insert(key, image);
    return image;
}

void WpPictureCache::clear()
{
    m_embedded.clear();
    m_files.clear();
    m_bytes = 0;
}

} // namespace kv::wp
