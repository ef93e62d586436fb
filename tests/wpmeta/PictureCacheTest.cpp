// Metafile pictures through the picture cache: embedded ones by their bytes (whatever format name they
// carry) and picture files, rendered at about 200 dpi of their natural size.
#include "MetaWriter.h"

#include "TestSupport.h"
#include "wp/render/WpPictureCache.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using kv::wp::WpPictureCache;
using namespace metatest;

namespace {
QByteArray redSquareInch()
{
    WmfWriter w;
    w.window(0, 0, 1000, 1000).brush(0, rgb(255, 0, 0)).select(0).pen(5, 0, 0).select(1);
    w.rectangle(250, 250, 750, 750);
    return w.bytes(2); // one inch square
}
} // namespace

TEST(WpMetafilePictureCache, EmbeddedAndFileMetafilesAreRendered)
{
    WpPictureCache &cache = WpPictureCache::instance();
    cache.clear();
    const QByteArray wmf = redSquareInch();
    // the built-in headers store placeable WMF data under the name "EMF"
    for (const char *format : {"WMF", "EMF", "BMP"}) {
        const QImage img = cache.picture(format, wmf);
        ASSERT_EQ(img.size(), QSize(200, 200)) << format;
        EXPECT_EQ(img.pixel(100, 100), qRgb(255, 0, 0)) << format;
        EXPECT_EQ(qAlpha(img.pixel(10, 10)), 0) << format;
    }
    EXPECT_TRUE(cache.picture("WMF", QByteArray("kein Metafile")).isNull());

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("HINTERGRUND.WMF"));
    ASSERT_TRUE(kvtest::writeFile(path, wmf));
    const QImage img = cache.pictureFile(path);
    ASSERT_EQ(img.size(), QSize(200, 200));
    EXPECT_EQ(img.pixel(100, 100), qRgb(255, 0, 0));
    // the same file as vectors, for PDF and printer output
    const kv::wp::WpMetafile vectors = cache.metafileFile(path);
    ASSERT_FALSE(vectors.isNull());
    EXPECT_EQ(vectors.toImage(QSize(10, 10)).pixel(5, 5), qRgb(255, 0, 0));
    const QString broken = dir.filePath(QStringLiteral("kaputt.wmf"));
    ASSERT_TRUE(kvtest::writeFile(broken, wmf.left(60)));
    EXPECT_TRUE(cache.pictureFile(broken).isNull());
    EXPECT_TRUE(cache.metafileFile(broken).isNull());
}
