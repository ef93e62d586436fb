// Windows metafiles (WMF) read and painted by our own player: mapping, objects, shapes, text and bitmaps
// checked by the pixels they paint, and damaged files refused without a crash.
#include "MetaWriter.h"

#include "wp/render/WpMetafile.h"

#include <QPainter>

#include <gtest/gtest.h>

using kv::wp::WpMetafile;
using namespace metatest;

namespace {

enum : int {
    SelectObject = 0x012D,
    DeleteObject = 0x01F0,
    SaveDc = 0x001E,
    RestoreDc = 0x0127,
    SetPolyFillMode = 0x0106,
    SetBkMode = 0x0102,
    SetTextColor = 0x0209,
    SetTextAlign = 0x012E,
    PolyPolygon = 0x0538,
    Polyline = 0x0325,
    Pie = 0x081A,
    TextOut = 0x0521,
    StretchDib = 0x0F43,
    DibStretchBlt = 0x0B41,
};

QImage render(const QByteArray &bytes, QSize size = QSize(100, 100))
{
    WpMetafile mf;
    QString error;
    EXPECT_TRUE(mf.load(bytes, &error)) << error.toStdString();
    return mf.toImage(size);
}

QRgb at(const QImage &img, int x, int y)
{
    return img.pixelColor(x, y).rgba();
}

const QRgb Red = qRgb(255, 0, 0), Blue = qRgb(0, 0, 255), Green = qRgb(0, 255, 0), None = 0;

// A red square in the middle of a placeable file with 1000 units per inch and no pen.
WmfWriter redSquare()
{
    WmfWriter w;
    w.window(0, 0, 1000, 1000).brush(0, rgb(255, 0, 0)).select(0).pen(5, 0, 0).select(1);
    w.rectangle(250, 250, 750, 750);
    return w;
}

} // namespace

TEST(WpMetafileWmf, PlaceableFileFillsTargetAndKnowsItsSize)
{
    const QByteArray bytes = redSquare().bytes(2);
    EXPECT_EQ(WpMetafile::sniff(bytes), WpMetafile::Kind::Wmf);
    WpMetafile mf;
    ASSERT_TRUE(mf.load(bytes));
    EXPECT_NEAR(mf.sizeMm().width(), 25.4, 0.01);
    EXPECT_NEAR(mf.sizeMm().height(), 25.4, 0.01);
    EXPECT_EQ(mf.pixelSize(200), QSize(200, 200));

    const QImage img = mf.toImage(QSize(100, 200)); // stretched, not kept square
    EXPECT_EQ(at(img, 50, 100), Red);
    EXPECT_EQ(at(img, 27, 52), Red);
    EXPECT_EQ(at(img, 72, 148), Red);
    EXPECT_EQ(at(img, 22, 100), None);
    EXPECT_EQ(at(img, 50, 45), None);

    // painted into a part of a larger page, the picture stays inside its target
    QImage page(300, 300, QImage::Format_ARGB32_Premultiplied);
    page.fill(Qt::white);
    QPainter painter(&page);
    painter.translate(10, 10);
    mf.play(painter, QRectF(100, 100, 100, 100));
    painter.end();
    EXPECT_EQ(at(page, 160, 160), Red);
    EXPECT_EQ(at(page, 130, 130), qRgb(255, 255, 255));
}

TEST(WpMetafileWmf, WindowAndViewportMapping)
{
    struct Case
    {
        const char *name;
        WmfWriter writer;
        QPoint red, empty;
    };
    auto base = [](int ox, int oy, int ex, int ey) {
        WmfWriter w;
        w.window(ox, oy, ex, ey).brush(0, rgb(255, 0, 0)).select(0).pen(5, 0, 0).select(1);
        return w;
    };
    std::vector<Case> cases;
    {
        // y grows upwards: the lowest fifth of the logical range is the bottom of the picture
        WmfWriter w = base(0, 1000, 1000, -1000);
        w.rectangle(0, 0, 1000, 200);
        cases.push_back({"y up", w, QPoint(50, 95), QPoint(50, 5)});
    }
    {
        // the window origin shifts the picture
        WmfWriter w = base(500, 0, 1000, 1000);
        w.rectangle(500, 0, 700, 1000);
        cases.push_back({"origin", w, QPoint(10, 50), QPoint(30, 50)});
    }
    {
        // a viewport with the opposite x direction mirrors the picture
        WmfWriter w = base(0, 0, 1000, 1000);
        w.rec(0x020E, {1000, -1000}).rec(0x020D, {0, 1000});
        w.rectangle(0, 0, 200, 1000);
        cases.push_back({"mirrored viewport", w, QPoint(90, 50), QPoint(10, 50)});
    }
    {
        // isotropic mapping keeps the aspect: a square window in a wide target stays square
        WmfWriter w = base(0, 0, 1000, 1000);
        w.rec(0x0103, {7});
        w.rectangle(0, 0, 1000, 1000);
        cases.push_back({"isotropic", w, QPoint(50, 50), QPoint(150, 50)});
    }
    for (const Case &c : cases) {
        const QImage img = render(c.writer.bytes(2), QSize(c.name == std::string("isotropic") ? 200 : 100, 100));
        EXPECT_EQ(at(img, c.red.x(), c.red.y()), Red) << c.name;
        EXPECT_EQ(at(img, c.empty.x(), c.empty.y()), None) << c.name;
    }
}

TEST(WpMetafileWmf, ObjectTableAndSavedStates)
{
    WmfWriter w;
    w.window(0, 0, 1000, 1000).pen(5, 0, 0).select(0); // slot 0: no pen
    w.brush(0, rgb(0, 0, 255));                        // slot 1: blue
    w.brush(0, rgb(255, 0, 0));                        // slot 2: red
    w.rec(DeleteObject, {1});
    w.brush(0, rgb(0, 255, 0)); // takes the freed slot 1
    w.select(1).rectangle(0, 0, 500, 500);
    // a state saved with red selected comes back after blue was chosen
    w.select(2).rec(SaveDc, {}).brush(0, rgb(0, 0, 255)).select(3).rec(RestoreDc, {-1});
    w.rectangle(500, 0, 1000, 500);
    // an unknown slot and a deleted one change nothing
    w.rec(SelectObject, {999}).rec(DeleteObject, {3}).rec(SelectObject, {3});
    w.rectangle(0, 500, 500, 1000);
    // unknown records are skipped
    w.rec(0x0999, {1, 2, 3});
    const QImage img = render(w.bytes(4));
    EXPECT_EQ(at(img, 25, 25), Green);
    EXPECT_EQ(at(img, 75, 25), Red);
    EXPECT_EQ(at(img, 25, 75), Red);
}

TEST(WpMetafileWmf, PolygonsFillModesAndPolyline)
{
    for (int mode : {1, 2}) {
        WmfWriter w;
        w.window(0, 0, 1000, 1000).brush(0, rgb(0, 0, 255)).select(0).pen(5, 0, 0).select(1);
        w.rec(SetPolyFillMode, {mode});
        QByteArray p;
        put16(p, 2);
        put16(p, 4);
        put16(p, 4);
        for (int v : {0, 0, 1000, 0, 1000, 1000, 0, 1000, 300, 300, 700, 300, 700, 700, 300, 700})
            put16(p, v);
        w.raw(PolyPolygon, p);
        const QImage img = render(w.bytes(2));
        EXPECT_EQ(at(img, 10, 10), Blue) << mode;
        EXPECT_EQ(at(img, 50, 50), mode == 1 ? None : Blue) << "an inner square is a hole only when alternating";
    }
    WmfWriter w;
    w.window(0, 0, 1000, 1000).pen(0, 100, rgb(255, 0, 0)).select(0);
    w.points(Polyline, {0, 500, 1000, 500});
    const QImage img = render(w.bytes(1));
    EXPECT_EQ(at(img, 50, 50), Red);
    EXPECT_EQ(at(img, 50, 30), None);
}

TEST(WpMetafileWmf, PieSweepsCounterclockwiseBetweenTheRadials)
{
    // an ellipse twice as wide as high; the pie runs from 0 to 45 degrees measured along the radials
    WmfWriter w;
    w.window(0, 0, 1000, 1000).brush(0, rgb(255, 0, 0)).select(0).pen(5, 0, 0).select(1);
    w.rec(Pie, {0, 1000, 500, 1000, 750, 1000, 250, 0});
    const QImage img = render(w.bytes(2));
    EXPECT_EQ(at(img, 65, 37), Red);  // 40 degrees
    EXPECT_EQ(at(img, 58, 37), None); // 55 degrees: outside although inside the ellipse
    EXPECT_EQ(at(img, 70, 55), None); // below the start radial
}

TEST(WpMetafileWmf, TextIsPaintedAtItsReferencePoint)
{
    auto textFile = [](int align, int y) {
        WmfWriter w;
        w.window(0, 0, 1000, 1000).font(-300, "DejaVu Sans", 700).select(0);
        w.colorRec(SetTextColor, rgb(0, 0, 0)).rec(SetBkMode, {1}).rec(SetTextAlign, {align});
        QByteArray p;
        put16(p, 2);
        p.append("\xC4X"); // Windows-1252
        put16(p, y);
        put16(p, 500);
        return w.raw(TextOut, p).bytes(1);
    };
    auto darkRows = [](const QImage &img) {
        int first = -1, last = -1;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (qAlpha(img.pixel(x, y)) > 128) {
                    if (first < 0)
                        first = y;
                    last = y;
                }
        return std::pair(first, last);
    };
    // top alignment: the text hangs below y = 100; baseline alignment: it stands on y = 600
    const auto top = darkRows(render(textFile(0, 100)));
    EXPECT_GE(top.first, 9);
    EXPECT_LE(top.second, 45);
    const auto base = darkRows(render(textFile(24, 600)));
    EXPECT_GE(base.first, 30);
    EXPECT_LE(base.second, 61);
    EXPECT_GE(base.second, 57);
}

TEST(WpMetafileWmf, DibBitmapsKeepTheirOrientation)
{
    QImage src(8, 8, QImage::Format_RGB32); // quadrants: red, green / blue, yellow
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            src.setPixel(x, y, y < 4 ? (x < 4 ? Red : Green) : (x < 4 ? Blue : qRgb(255, 255, 0)));
    const QByteArray dib = dib24(src);
    for (int function : {StretchDib, DibStretchBlt}) {
        QByteArray p;
        put32(p, 0x00CC0020);
        if (function == StretchDib)
            put16(p, 0);
        for (int v : {8, 8, 0, 0, 1000, 1000, 0, 0})
            put16(p, v);
        p.append(dib);
        WmfWriter w;
        w.window(0, 0, 1000, 1000).raw(function, p);
        const QImage img = render(w.bytes(0));
        EXPECT_EQ(at(img, 25, 25), Red) << function;
        EXPECT_EQ(at(img, 75, 25), Green) << function;
        EXPECT_EQ(at(img, 25, 75), Blue) << function;
    }
}

TEST(WpMetafileWmf, PlainFileTakesItsSizeFromTheWindow)
{
    WmfWriter w;
    w.window(0, 0, 960, 480).brush(0, rgb(255, 0, 0)).select(0).rectangle(0, 0, 960, 480);
    WpMetafile mf;
    ASSERT_TRUE(mf.load(w.bytes(1, false)));
    EXPECT_NEAR(mf.sizeMm().width(), 254.0, 0.01);
    EXPECT_NEAR(mf.sizeMm().height(), 127.0, 0.01);
}

TEST(WpMetafileWmf, DamagedFilesAreRefused)
{
    const QByteArray good = redSquare().bytes(2);
    QByteArray tooLong = good;
    tooLong[22 + 18] = char(0x7F); // the first record claims more words than the file has
    QByteArray tooShort = good;
    tooShort[22 + 18] = 2; // and a record smaller than its own header
    tooShort[22 + 19] = 0;
    QByteArray badHeader = good;
    badHeader[22 + 2] = 7;
    const struct
    {
        const char *name;
        QByteArray bytes;
    } cases[] = {
        {"empty", QByteArray()},
        {"garbage", QByteArray("Das ist kein Bild, nur Text.")},
        {"placeable key only", good.left(10)},
        {"header cut", good.left(30)},
        {"record cut", good.left(good.size() - 12)},
        {"record too long", tooLong},
        {"record too short", tooShort},
        {"bad header size", badHeader},
    };
    for (const auto &c : cases) {
        WpMetafile mf;
        QString error;
        EXPECT_FALSE(mf.load(c.bytes, &error)) << c.name;
        EXPECT_FALSE(error.isEmpty()) << c.name;
        EXPECT_TRUE(mf.isNull()) << c.name;
        EXPECT_TRUE(mf.toImage(QSize(10, 10)).isNull()) << c.name;
    }
}

TEST(WpMetafileWmf, HostileCountsAreBounded)
{
    WmfWriter w;
    w.window(0, 0, 1000, 1000);
    w.rec(0x0324, {30000, 0, 0});          // polygon claiming more points than it has
    w.rec(PolyPolygon, {60000, 5, 5});     // polygon counts beyond the record
    w.rec(TextOut, {30000, 0x4141});       // text longer than the record
    w.rec(0x0A32, {0, 0, 30000, 6, 1, 2}); // clipped text without its rectangle
    for (int i = 0; i < 400; ++i)
        w.rec(SaveDc, {});
    w.rec(RestoreDc, {-30000}).rec(RestoreDc, {1}).rec(RestoreDc, {0});
    QByteArray hugeDib;
    put32(hugeDib, 0x00CC0020);
    put16(hugeDib, 0);
    for (int v : {1, 1, 0, 0, 100, 100, 0, 0})
        put16(hugeDib, v);
    put32(hugeDib, 40);
    put32(hugeDib, 30000);
    put32(hugeDib, 30000);
    put16(hugeDib, 1);
    put16(hugeDib, 32);
    w.raw(StretchDib, hugeDib);
    for (int i = 0; i < 70000; ++i) // more objects than a table can hold
        w.brush(0, rgb(1, 2, 3));
    WpMetafile mf;
    ASSERT_TRUE(mf.load(w.bytes(65535)));
    EXPECT_FALSE(mf.toImage(QSize(20, 20)).isNull());
}
