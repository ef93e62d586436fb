// Fuzz target of the metafile player (WMF and EMF pictures of documents and report backgrounds):
// any input must load or be refused without crashing, hanging or allocating without bound, and a
// loaded picture must paint.
#include "wp/render/WpMetafile.h"

#include <QGuiApplication>
#include <QPainter>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using kv::wp::WpMetafile;
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    (void)WpMetafile::sniff(input);
    WpMetafile mf;
    QString error;
    const bool ok = mf.load(input, &error);
    if (!ok && error.isEmpty())
        abort(); // a refusal always says why
    if (!ok)
        return 0;
    (void)mf.pixelSize(200);
    const QImage image = mf.toImage(QSize(48, 32), Qt::white);
    if (image.isNull())
        abort();
    // a second playback into a part of a larger device, as a page painter does
    QImage page(40, 40, QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter painter(&page);
    painter.translate(3, 2);
    mf.play(painter, QRectF(5, 5, 20, 25));
    return 0;
}
