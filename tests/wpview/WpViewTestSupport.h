#pragma once
// Small helpers of the renderer tests: converting a body, painting a page, finding ink on it.
#include "../wp/WpTestHelpers.h"
#include "wp/render/WpPageLayout.h"
#include "wp/render/WpTextConverter.h"

#include <QImage>
#include <QPainter>

namespace wpview {

using namespace kv::wp;

inline WpConvertedPart convertBody(WpDocument &doc, double textWidth = 9000)
{
    WpTextConverter conv(doc, {});
    WpTextConverter::PageSetup setup;
    setup.textWidth = textWidth;
    return conv.convert(-1, doc.body, 0, doc.body.size(), setup);
}

// Page `page` at 72 dpi (one pixel is 20 twips) on white.
inline QImage paint(const WpPageLayout &layout, int page = 0)
{
    const QSizeF tw = layout.pageSize(page);
    QImage img(int(tw.width() / 20), int(tw.height() / 20), QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    layout.paintPage(page, p, QRectF(0, 0, img.width(), img.height()), 72, 72);
    p.end();
    return img;
}

// Saves the picture for a look by eye when WPVIEW_PNG_DIR names a folder.
inline void keep(const QImage &img, const QString &name)
{
    const QString dir = qEnvironmentVariable("WPVIEW_PNG_DIR");
    if (!dir.isEmpty())
        img.save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}

inline bool isInk(QRgb c, int threshold = 160)
{
    return qGray(c) < threshold;
}

// Whether any pixel in the rectangle (pixels) is darker than the threshold.
inline bool hasInk(const QImage &img, const QRect &r, int threshold = 160)
{
    const QRect area = r.intersected(img.rect());
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (isInk(img.pixel(x, y), threshold))
                return true;
    return false;
}

// Bounding box of all pixels of one colour (within a tolerance) in the image; null when none.
inline QRect colorBox(const QImage &img, QColor color, int tolerance = 40)
{
    QRect box;
    for (int y = 0; y < img.height(); ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(img.constScanLine(y));
        for (int x = 0; x < img.width(); ++x)
            if (qAbs(qRed(line[x]) - color.red()) + qAbs(qGreen(line[x]) - color.green()) +
                    qAbs(qBlue(line[x]) - color.blue()) <=
                tolerance)
                box |= QRect(x, y, 1, 1);
    }
    return box;
}

} // namespace wpview
