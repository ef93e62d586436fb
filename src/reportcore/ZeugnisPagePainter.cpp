#include "reportcore/ZeugnisPagePainter.h"

#include "core/KVText.h"
#include "reportcore/ZeugnisPaths.h"
#include "wp/model/WpDocument.h"
#include "wp/render/WpMetafile.h"
#include "wp/render/WpPictureCache.h"

#include <QFileInfo>
#include <QFont>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace kv {

int MulDiv(int a, int b, int c)
{
    if (c == 0)
        return 0;
    const long long num = static_cast<long long>(a) * b;
    const long long den = c;
    const bool negative = (num < 0) != (den < 0);
    const long long an = num < 0 ? -num : num;
    const long long ad = den < 0 ? -den : den;
    const long long q = (2 * an + ad) / (2 * ad);
    return int(negative ? -q : q);
}

int CmToDeviceX(double cm, int xRes)
{
    return MulDiv(int(std::llround(cm * 566.929)), xRes, 1440);
}

int CmToDeviceY(double cm, int yRes)
{
    return MulDiv(int(std::llround(cm * 566.929)), yRes, 1440);
}

namespace {

int number(const QString &text, int field)
{
    bool ok = false;
    const int v = GetField(text, QLatin1Char(';'), field).trimmed().toInt(&ok);
    return ok ? v : 0;
}

QImage makeStamp(const QString &word, int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(Qt::black);
    pen.setWidth(3);
    p.setPen(pen);
    p.drawRoundedRect(QRectF(2.5, 2.5, width - 5, height - 5), width / 4.0, width / 4.0);
    QFont font(QStringLiteral("Liberation Sans"));
    font.setItalic(true);
    font.setPixelSize(int(width * 0.55));
    p.setFont(font);
    p.translate(width / 2.0, height / 2.0);
    p.rotate(-90);
    p.drawText(QRectF(-height / 2.0, -width / 2.0, height, width), Qt::AlignCenter, word);
    p.end();
    return image.convertToFormat(QImage::Format_Mono, Qt::MonoOnly | Qt::ThresholdDither);
}

} // namespace

const QImage &ZeugnisPagePainter::zwischenzeugnisStamp()
{
    static const QImage stamp = makeStamp(QStringLiteral("Zwischenzeugnis"), 87, 441);
    return stamp;
}

const QImage &ZeugnisPagePainter::zeugniskopieStamp()
{
    static const QImage stamp = makeStamp(QStringLiteral("Zeugniskopie"), 74, 346);
    return stamp;
}

ZeugnisPageDecoration ZeugnisPagePainter::decorationOf(const wp::WpDocument &report, const QString &formFile,
                                                       bool zwischenzeugnis, bool zeugniskopie)
{
    ZeugnisPageDecoration d;
    d.hg = report.variable(QStringLiteral("HG"));
    d.rm = report.variable(QStringLiteral("RM"));
    d.rm4 = report.variable(QStringLiteral("RM4"));
    d.formFolder = formFile.isEmpty() ? QString() : QFileInfo(formFile).absolutePath();
    d.zwischenzeugnis = zwischenzeugnis;
    d.zeugniskopie = zeugniskopie;
    return d;
}

void ZeugnisPagePainter::readBackground(ZeugnisPageDecoration &d, bool asStored)
{
    d.backgroundRead = true;
    d.backgroundMetafile = wp::WpMetafile();
    d.backgroundImage = QImage();
    const QString file = d.hg.isEmpty() ? QString() : backgroundFile(d.hg, d.formFolder);
    if (file.isEmpty())
        return;
    d.backgroundMetafile = wp::WpPictureCache::instance().metafileFile(file);
    if (d.backgroundMetafile.isNull())
        d.backgroundImage =
            asStored ? wp::WpPictureCache::readFileAsStored(file) : wp::WpPictureCache::instance().pictureFile(file);
}

QString ZeugnisPagePainter::backgroundFile(const QString &hg, const QString &formFolder)
{
    const QString name = GetField(hg, QLatin1Char(';'), 1).trimmed();
    if (name.isEmpty() || formFolder.isEmpty())
        return {};
    return ZeugnisPaths::resolveInside(formFolder, name);
}

void ZeugnisPagePainter::paint(QPainter &painter, const QRect &r, int xRes, int yRes, const ZeugnisPageDecoration &d)
{
    painter.save();
    const double penWidth = painter.pen().widthF();
    // background picture
    if (!d.hg.isEmpty()) {
        ZeugnisPageDecoration read;
        if (!d.backgroundRead) {
            read.hg = d.hg;
            read.formFolder = d.formFolder;
            readBackground(read);
        }
        const ZeugnisPageDecoration &bg = d.backgroundRead ? d : read;
        if (!bg.backgroundMetafile.isNull() || !bg.backgroundImage.isNull()) {
            const int x = number(d.hg, 2), y = number(d.hg, 3), b = number(d.hg, 4), h = number(d.hg, 5);
            const int left = r.left() + CmToDeviceX(x / 100.0, xRes);
            const int top = r.top() + CmToDeviceY(y / 100.0, yRes);
            const QRect target(left, top, CmToDeviceX(b / 100.0, xRes), CmToDeviceY(h / 100.0, yRes));
            if (target.width() > 0 && target.height() > 0) {
                // a metafile is played as drawing, so that print and PDF stay sharp; other pictures are images
                if (!bg.backgroundMetafile.isNull()) {
                    bg.backgroundMetafile.play(painter, QRectF(target));
                } else {
                    // kept lossless: a PDF then holds the flat background compressed without loss, smaller
                    // than as JPEG and without its artefacts
                    painter.setRenderHint(QPainter::LosslessImageRendering);
                    painter.drawImage(target, bg.backgroundImage);
                }
            }
        }
    }
    auto frame = [&](int l, int t, int rr, int b) {
        painter.setBrush(Qt::NoBrush);
        QPen pen(Qt::black, qMax(1, xRes / 60), Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
        painter.setPen(pen);
        painter.drawRect(QRectF(QPointF(r.left() + CmToDeviceX(l * 0.01, xRes), r.top() + CmToDeviceY(t * 0.01, yRes)),
                                QPointF(r.left() + r.width() - CmToDeviceX(rr * 0.01, xRes),
                                        r.top() + r.height() - CmToDeviceY(b * 0.01, yRes))));
    };
    if (!d.rm.isEmpty()) {
        const int m = number(d.rm, 1);
        frame(m, m, m, m);
    }
    if (!d.rm4.isEmpty())
        frame(number(d.rm4, 1), number(d.rm4, 2), number(d.rm4, 3), number(d.rm4, 4));
    auto stamp = [&](const QImage &image, double heightCm) {
        const QRect target(QPoint(r.left() + CmToDeviceX(0.6, xRes), r.top() + CmToDeviceY(1.0, yRes)),
                           QPoint(r.left() + CmToDeviceX(1.6, xRes) - 1, r.top() + CmToDeviceY(heightCm, yRes) - 1));
        painter.drawImage(target, image);
    };
    if (d.zwischenzeugnis)
        stamp(zwischenzeugnisStamp(), 5.57);
    if (d.zeugniskopie)
        stamp(zeugniskopieStamp(), 5.18);
    QPen restored = painter.pen();
    restored.setWidthF(penWidth);
    painter.setPen(restored);
    painter.restore();
}

} // namespace kv
