#pragma once
// Decodes pictures once: embedded pictures by their bytes, picture files by path and modification time.
// Every caller gets the same shared QImage for the same picture, so a PDF embeds it only once.
// Safe to use from several threads (reports are laid out in parallel).
// Windows metafiles (WMF, EMF; told by their header, whatever the format name or file suffix says)
// are rendered by our own player at about 200 dpi of their natural size, on a transparent background.
#include "wp/render/WpMetafile.h"

#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QMutex>
#include <QString>

namespace kv::wp {

class WpPictureCache
{
public:
    static WpPictureCache &instance();
    // `format` as stored with the picture ("BMP", "JPG", "PNG", "GIF", "EMF", ...).
    QImage picture(const QByteArray &format, const QByteArray &data);
    QImage pictureFile(const QString &path);
    // A picture file (no metafile) decoded as it is stored, not kept and not converted: for one use that
    // wants its own format, such as a PDF that embeds a bitmap of few colours as it is. Null when it cannot
    // be read or is too large.
    static QImage readFileAsStored(const QString &path);
    // The metafile itself, for painting it as vectors (PDF, printer): empty when the file is no
    // readable WMF/EMF.
    WpMetafile metafileFile(const QString &path);
    void clear();

private:
    // Makes room for a new entry of `bytes` (everything is dropped when the cache is full) and counts it.
    void account(qsizetype bytes);

    QHash<QByteArray, QImage> m_embedded;
    QHash<QString, QImage> m_files;
    QHash<QString, WpMetafile> m_metafiles;
    qsizetype m_bytes = 0;
    QRecursiveMutex m_mutex; // recursive: making room clears the cache from within a lookup
};

} // namespace kv::wp
