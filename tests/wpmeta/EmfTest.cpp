// Enhanced metafiles (EMF) read and painted by our own player, checked by the pixels they paint;
// damaged files of either kind are refused without a crash.
#include "MetaWriter.h"

#include "wp/render/WpMetafile.h"

#include <gtest/gtest.h>

using kv::wp::WpMetafile;
using namespace metatest;

namespace {

enum : int {
    SetWindowExtEx = 9,
    SetWindowOrgEx = 10,
    SetViewportExtEx = 11,
    SetViewportOrgEx = 12,
    SetMapMode = 17,
    SetBkMode = 18,
    SetTextColor = 24,
    ModifyWorldTransform = 36,
    SelectObject = 37,
    CreateBrushIndirect = 39,
    Rectangle = 43,
    BeginPath = 59,
    EndPath = 60,
    FillPath = 62,
    StretchDiBits = 81,
    ExtCreateFontIndirectW = 82,
    ExtTextOutW = 84,
    Polygon16 = 86,
};
// The high bit marks a stock object rather than a slot in the handle table; selecting it leaves
// rectangles without an outline, so pixel checks see only the brush.
constexpr qint64 NullPen = 0x80000008;

// `None` is fully transparent, which is what `toImage` leaves where nothing was painted.
const QRgb Red = qRgb(255, 0, 0), Blue = qRgb(0, 0, 255), None = 0;

QRgb at(const QImage &img, int x, int y)
{
    // Going through `pixelColor` yields unpremultiplied ARGB whatever the image format, so results
    // compare directly with `qRgb` values, which carry alpha 255.
    return img.pixelColor(x, y).rgba();
}

QImage render(const QByteArray &bytes)
{
    WpMetafile mf;
    QString error;
    // A failed load is reported with the loader's message, but the image is still returned, so the
    // pixel checks also run and fail.
    EXPECT_TRUE(mf.load(bytes, &error)) << error.toStdString();
    return mf.toImage(QSize(100, 100));
}

// A red brush (handle 1) and no pen; logical units are the reference device's pixels, 1000 across the frame.
EmfWriter redBrush()
{
    EmfWriter w;
    w.rec(CreateBrushIndirect, {1, 0, rgb(255, 0, 0), 0}).rec(SelectObject, {1}).rec(SelectObject, {NullPen});
    return w;
}

QByteArray float32(float f)
{
    QByteArray b(4, '\0');
    std::memcpy(b.data(), &f, 4);
    return b;
}

} // namespace

TEST(WpMetafileEmf, FrameGivesSizeAndFillsTarget)
{
    EmfWriter w = redBrush();
    w.rec(Rectangle, {250, 250, 750, 750});
    // A frame of 5000 x 10000 hundredths of a millimetre gives 50 x 100 mm, which is what `sizeMm`
    // must report.
    const QByteArray bytes = w.bytes(2, 5000, 10000);
    EXPECT_EQ(WpMetafile::sniff(bytes), WpMetafile::Kind::Emf);
    WpMetafile mf;
    ASSERT_TRUE(mf.load(bytes));
    EXPECT_NEAR(mf.sizeMm().width(), 50.0, 0.01);
    EXPECT_NEAR(mf.sizeMm().height(), 100.0, 0.01);
    // the frame is 500 reference pixels wide: x 250..500 is its right half
    const QImage img = mf.toImage(QSize(100, 100));
    // Frame x 0..500 maps to image x 0..100, so the rectangle's x 250..750, clipped at 500, fills
    // x 50..100, and its y 250..750 of 1000 fills rows 25..75.
    EXPECT_EQ(at(img, 75, 50), Red);
    EXPECT_EQ(at(img, 25, 50), None);
    EXPECT_EQ(at(img, 75, 10), None);
}

TEST(WpMetafileEmf, MappingModesAndWorldTransform)
{
    struct Case
    {
        const char *name;
        EmfWriter writer;
        QPoint red, empty;
    };
    std::vector<Case> cases;
    {
        EmfWriter w = redBrush();
        // Mode 8 with window extent 100 and viewport extent 1000 scales logical units by 10, so x
        // 0..20 becomes 200 reference pixels, which is 20 image pixels.
        w.rec(SetMapMode, {8}).rec(SetWindowExtEx, {100, 100}).rec(SetViewportExtEx, {1000, 1000});
        w.rec(Rectangle, {0, 0, 20, 100});
        cases.push_back({"anisotropic", w, QPoint(10, 50), QPoint(30, 50)});
    }
    {
        // tenths of a millimetre with y up; the viewport origin at the bottom edge
        EmfWriter w = redBrush();
        // One unit is 0.1 mm, which is one reference pixel at 10 pixels per millimetre, so y
        // 0..200 upward from the origin at 1000 fills image rows 80..100.
        w.rec(SetMapMode, {2}).rec(SetViewportOrgEx, {0, 1000});
        w.rec(Rectangle, {0, 0, 1000, 200});
        cases.push_back({"lometric", w, QPoint(50, 90), QPoint(50, 10)});
    }
    {
        EmfWriter w = redBrush();
        // With the window origin at 500, logical x 500..700 lands on reference pixels 0..200,
        // which is image x 0..20.
        w.rec(SetWindowOrgEx, {500, 0});
        w.rec(Rectangle, {500, 0, 700, 1000});
        cases.push_back({"window origin", w, QPoint(10, 50), QPoint(30, 50)});
    }
    {
        // a world transform halves and shifts everything
        EmfWriter w = redBrush();
        // Six floats in matrix order (0.5, 0, 0, 0.5, dx 500, dy 0), then a 32-bit mode; the full
        // square lands on x 500..1000, y 0..500, which is the image's upper right quarter.
        w.raw(ModifyWorldTransform, float32(0.5f) + float32(0) + float32(0) + float32(0.5f) + float32(500) +
                                        float32(0) + QByteArray("\x04\0\0\0", 4));
        w.rec(Rectangle, {0, 0, 1000, 1000});
        cases.push_back({"world", w, QPoint(75, 25), QPoint(25, 25)});
    }
    for (const Case &c : cases) {
        const QImage img = render(c.writer.bytes(2));
        EXPECT_EQ(at(img, c.red.x(), c.red.y()), Red) << c.name;
        EXPECT_EQ(at(img, c.empty.x(), c.empty.y()), None) << c.name;
    }
}

TEST(WpMetafileEmf, PolygonsPathsAndStockObjects)
{
    // A Polygon16 body holds a bounds rectangle of four 32-bit values, the point count, then
    // 16-bit x, y pairs; the corners (0,0), (1000,0) and (0,1000) cover the upper-left half.
    auto triangle = [](EmfWriter &w) {
        QByteArray p;
        for (int v : {0, 0, 1000, 1000})
            put32(p, v);
        put32(p, 3);
        for (int v : {0, 0, 1000, 0, 0, 1000})
            put16(p, v);
        w.raw(Polygon16, p);
    };
    EmfWriter a = redBrush();
    triangle(a);
    QImage img = render(a.bytes(2));
    EXPECT_EQ(at(img, 20, 20), Red);
    EXPECT_EQ(at(img, 80, 80), None);

    // a figure inside BEGINPATH..ENDPATH paints only when the path is filled, with the stock black brush
    EmfWriter b = redBrush();
    b.rec(BeginPath, {});
    triangle(b);
    b.rec(EndPath, {});
    img = render(b.bytes(2));
    EXPECT_EQ(at(img, 20, 20), None);
    // This appends to `b`, so the second render replays the path records and then fills the path
    // with the brush chosen here.
    b.rec(SelectObject, {0x80000004}).rec(FillPath, {0, 0, 1000, 1000});
    img = render(b.bytes(2));
    EXPECT_EQ(at(img, 20, 20), qRgb(0, 0, 0));
}

TEST(WpMetafileEmf, UnicodeTextAndBitmap)
{
    EmfWriter w;
    QByteArray font;
    // Handle 1, then height -300, width, escapement, orientation and weight 700, eight bytes of
    // flags, and a 64-byte UTF-16 face name padded with zeros.
    put32(font, 1);
    for (int v : {-300, 0, 0, 0, 700})
        put32(font, v);
    font.append(QByteArray(8, '\0'));
    const QString face = QStringLiteral("DejaVu Sans");
    for (QChar c : face)
        put16(font, c.unicode());
    font.append(QByteArray(64 - 2 * face.size(), '\0'));
    w.raw(ExtCreateFontIndirectW, font).rec(SelectObject, {1});
    w.rec(SetTextColor, {rgb(0, 0, 255)}).rec(SetBkMode, {1});
    const QString text = QStringLiteral("Ää");
    QByteArray t;
    // Bounds, graphics mode, two scale floats, then reference point (100,100) and the character
    // count; the string offset 76 is 8 header + 16 bounds + 4 mode + 8 scales + 8 point + 4 count
    // + 4 offset + 4 options + 16 rectangle + 4 dx offset, so the text follows at once.
    for (int v : {0, 0, 1000, 1000, 1})
        put32(t, v);
    t.append(float32(1)).append(float32(1));
    for (int v : {100, 100, int(text.size()), 76, 0, 0, 0, 0, 0, 0})
        put32(t, v);
    for (QChar c : text)
        put16(t, c.unicode());
    w.raw(ExtTextOutW, t);

    QImage src(8, 8, QImage::Format_RGB32); // top half red, bottom half blue
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            src.setPixel(x, y, y < 4 ? Red : Blue);
    const QByteArray dib = dib24(src);
    QByteArray s;
    // Bounds, destination point (500,0), source origin and 8 x 8 source size; the bitmap header
    // then sits at offset 80 (8 + 16 + 24 + 16 offset fields + 16 trailing fields), is 40 bytes
    // long, and its bits begin at 120.
    for (int v : {0, 0, 1000, 1000, 500, 0, 0, 0, 8, 8})
        put32(s, v);
    put32(s, 80);
    put32(s, 40);
    put32(s, 120);
    put32(s, dib.size() - 40);
    // The destination is 500 x 1000 logical units, so the bitmap fills the right half; because
    // `dib24` stores rows bottom-up, red must come out on top.
    for (qint64 v : {0, 0x00CC0020, 500, 1000})
        put32(s, v);
    s.append(dib);
    w.raw(StretchDiBits, s);

    const QImage img = render(w.bytes(2));
    int blueText = 0;
    // The reference point (100,100) is image (10,10), and the 300-unit font is about 30 image
    // pixels high, so the glyphs should fall inside this box.
    for (int y = 8; y < 45; ++y)
        for (int x = 8; x < 50; ++x)
            if (qBlue(img.pixel(x, y)) > 128 && qAlpha(img.pixel(x, y)) > 128)
                ++blueText;
    EXPECT_GT(blueText, 20) << "the text hangs below its reference point";
    EXPECT_EQ(at(img, 5, 80), None);
    EXPECT_EQ(at(img, 75, 25), Red);
    EXPECT_EQ(at(img, 75, 75), Blue);
}

TEST(WpMetafileEmf, DamagedFilesAreRefused)
{
    EmfWriter w = redBrush();
    w.rec(Rectangle, {250, 250, 750, 750});
    const QByteArray good = w.bytes(2);
    QByteArray oddSize = good;
    // The first record starts right after the 88-byte header; its size field's low byte becomes
    // 13, which is not a multiple of four.
    oddSize[88 + 4] = 13;
    QByteArray noFrame = good;
    // Bytes 8..39 hold the bounds and frame rectangles, so zeroing them leaves the file with no
    // size.
    for (int i = 8; i < 40; ++i)
        noFrame[i] = 0;
    QByteArray smallHeader = good;
    // Offset 4 is the header's own size, cut from 88 to 40.
    smallHeader[4] = 40;
    const struct
    {
        const char *name;
        QByteArray bytes;
    } cases[] = {
        {"header cut", good.left(60)},
        {"no end record", good.left(good.size() - 20)},
        {"record cut", good.left(good.size() - 30)},
        {"record size not in words", oddSize},
        {"no size at all", noFrame},
        {"header too small", smallHeader},
    };
    for (const auto &c : cases) {
        WpMetafile mf;
        QString error;
        EXPECT_FALSE(mf.load(c.bytes, &error)) << c.name;
        EXPECT_FALSE(error.isEmpty()) << c.name;
    }
}

TEST(WpMetafileEmf, EveryCutOfAFileIsRefusedOrPaintsSafely)
{
    EmfWriter e = redBrush();
    // The zero window extent in mode 8 comes last, so long cuts must still paint through a mapping
    // without extent.
    e.rec(Rectangle, {250, 250, 750, 750}).rec(SetMapMode, {8}).rec(SetWindowExtEx, {0, 0});
    WmfWriter w;
    w.window(0, 0, 1000, 1000).brush(0, rgb(255, 0, 0)).select(0).rectangle(0, 0, 500, 500);
    w.points(0x0324, {0, 0, 500, 0, 0, 500});
    // Each of the EMF, the placeable WMF and the plain WMF is tried at every prefix length, from
    // empty to one byte short.
    for (const QByteArray &good : {e.bytes(2), w.bytes(1), w.bytes(1, false)}) {
        for (qsizetype n = 0; n < good.size(); ++n) {
            WpMetafile mf;
            if (mf.load(good.left(n))) {
                EXPECT_FALSE(mf.toImage(QSize(8, 8)).isNull()) << n;
            }
        }
        WpMetafile whole;
        // The uncut file must load, so the cuts above start from a file the loader accepts.
        EXPECT_TRUE(whole.load(good));
    }
}
