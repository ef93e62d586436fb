// Text flowing around pictures placed on the page: lines beside a picture start right of it or end left of
// it, or stay empty where too little room is left; pictures behind the text let it run over them; pictures
// beside their paragraph are drawn behind or in front of the text.
#include "WpViewTestSupport.h"

#include "wp/model/WpPictures.h"
#include "wp/render/WpRichText.h"
#include "wp/view/WpLayoutCaret.h"

#include <QBuffer>

#include <gtest/gtest.h>

using namespace kv::wp;
using namespace wpview;

namespace {

// Page geometry at 72 dpi: one pixel is 20 twips; the text runs from 72 to 523 pixels.
constexpr int Margin = 1440;
constexpr int TextWidth = 11906 - 2 * Margin;

QByteArray redPng()
{
    QImage img(8, 8, QImage::Format_RGB32);
    img.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    img.save(&buffer, "PNG");
    return bytes;
}

WpChar picture(quint32 mode, const QRect &twips)
{
    QSharedDataPointer<WpTextObject> o(new WpTextObject);
    o->type = wpobjImage;
    o->mode = mode;
    o->relX = twips.x();
    o->relY = twips.y();
    o->width = twips.width();
    o->height = twips.height();
    WpEmbeddedObject e;
    e.pictureFormat = "PNG";
    e.pictureData = redPng();
    o->embedded = e;
    return WpChar{1, false, -1, o};
}

// A long paragraph of black text with the picture standing on its first character.
WpDocument withPicture(quint32 mode, const QRect &twips)
{
    WpDocument doc;
    WpParagraph p = wptest::para(QString());
    p.chars.push_back(picture(mode, twips));
    QString text;
    for (int i = 0; i < 150; ++i)
        text += QStringLiteral("Wort%1 ").arg(i);
    p.appendText(text);
    doc.body.push_back(p);
    doc.body.push_back(wptest::para(QStringLiteral("Ende")));
    return doc;
}

// Columns of black ink (not red) in a band of rows of the page: first and last column, or -1.
std::pair<int, int> inkColumns(const QImage &img, int top, int bottom)
{
    int first = -1, last = -1;
    for (int y = qMax(0, top); y <= qMin(img.height() - 1, bottom); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QColor c = img.pixelColor(x, y);
            if (c.red() < 100 && c.green() < 100 && c.blue() < 100) {
                first = first < 0 ? x : qMin(first, x);
                last = qMax(last, x);
            }
        }
    return {first, last};
}

bool blackIn(const QImage &img, const QRect &area)
{
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = img.pixelColor(x, y);
            if (c.red() < 100 && c.green() < 100 && c.blue() < 100)
                return true;
        }
    return false;
}

} // namespace

TEST(PictureWrap, LinesMakeRoomBesideAPictureOnThePage)
{
    const quint32 onPage = WpPictures::RelativeToMargins;
    struct Case
    {
        const char *name;
        quint32 mode;
        QRect twips;           // relative to the margins
        int firstInk, lastInk; // expected bounds of the text beside the picture in pixels; -1: no text there
    } cases[] = {
        {"on the left: text starts right of it", onPage, {0, 400, 3000, 2000}, (Margin + 3000) / 20, 523},
        {"on the right: text ends left of it",
         onPage,
         {TextWidth - 3000, 400, 3000, 2000},
         72,
         (Margin + TextWidth - 3000) / 20},
        {"too little room on either side: no text", onPage, {1000, 400, TextWidth - 2000, 2000}, -1, -1},
        {"behind the text: text runs over it", onPage | WpPictures::BehindText, {0, 400, 3000, 2000}, 72, 523},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        WpDocument doc = withPicture(c.mode, c.twips);
        WpPageLayout layout;
        layout.build(doc, {});
        const QImage img = paint(layout);
        keep(img, QStringLiteral("wrap-%1").arg(&c - cases));
        // rows beside the picture (a little inside, so that lines touching its edges do not count)
        const int top = (Margin + c.twips.top()) / 20 + 4, bottom = (Margin + c.twips.bottom()) / 20 - 4;
        const auto [first, last] = inkColumns(img, top, bottom);
        if (c.firstInk < 0) {
            EXPECT_EQ(first, -1);
        } else if (c.mode & WpPictures::BehindText) {
            EXPECT_LE(first, c.firstInk + 2);
            EXPECT_GT(last, (Margin + c.twips.right()) / 20);
        } else {
            EXPECT_GE(first, c.firstInk);
            EXPECT_LE(last, c.lastInk);
            EXPECT_LT(first, c.firstInk + 15) << "the lines use the room beside the picture";
            EXPECT_GT(last, c.lastInk - 60);
        }
        // below the picture the lines take the whole width again
        const auto [belowFirst, belowLast] = inkColumns(img, bottom + 30, bottom + 60);
        EXPECT_LE(belowFirst, 74);
        EXPECT_GT(belowLast, 450);
        // the picture itself stays where it was placed
        const QRect red = colorBox(img, QColor(Qt::red));
        EXPECT_EQ(red.topLeft(), QPoint((Margin + c.twips.left()) / 20, (Margin + c.twips.top()) / 20));
    }
}

TEST(PictureWrap, TheCaretStillFindsTheTextBesideAPicture)
{
    WpDocument doc = withPicture(WpPictures::RelativeToMargins, {0, 0, 3000, 2000});
    WpPageLayout layout;
    layout.build(doc, {});
    WpLayoutCaret caret(layout, doc);
    // the first word stands right of the picture, and a click there finds it
    const WpPageRect r = caret.caretRect(WpPosition{-1, {0}, 3});
    ASSERT_TRUE(r.isValid());
    EXPECT_GT(r.rect.left(), Margin + 3000);
    WpPosition pos;
    ASSERT_TRUE(caret.positionAt(0, r.rect.center() + QPointF(1, 0), &pos));
    EXPECT_EQ(pos, (WpPosition{-1, {0}, 3}));
}

TEST(PictureWrap, PicturesBehindAreDrawnBeforeTheTextAndInFrontAfterIt)
{
    // pictures beside their paragraph keep the text where it is, so both orders show over the same text
    for (bool behind : {true, false}) {
        SCOPED_TRACE(behind ? "behind" : "in front");
        const quint32 mode = WpPictures::RelativeToParagraph | (behind ? quint32(WpPictures::BehindText) : 0u);
        WpDocument doc = withPicture(mode, {0, 0, 4000, 1000});
        WpPageLayout layout;
        layout.build(doc, {});
        const QImage img = paint(layout);
        keep(img, QStringLiteral("order-%1").arg(behind));
        const QRect area((Margin + 100) / 20, (Margin + 100) / 20, 3800 / 20, 800 / 20);
        EXPECT_EQ(blackIn(img, area), behind) << "text visible over the picture";
        EXPECT_FALSE(colorBox(img, QColor(Qt::red)).isNull());
    }
}

TEST(PictureWrap, TheDocumentsPagePainterShowsTheWrappedLines)
{
    // preview, printer and PDF all paint pages through this painter, so they show the same lines
    WpRichText rt;
    rt.setDocument(withPicture(WpPictures::RelativeToMargins, {0, 400, 3000, 2000}));
    QImage screen(595, 842, QImage::Format_RGB32);
    screen.fill(Qt::white);
    {
        QPainter p(&screen);
        rt.paintPage(0, p, QRectF(0, 0, 595, 842), 72, 72);
    }
    const auto [first, last] = inkColumns(screen, (Margin + 400) / 20 + 4, (Margin + 2400) / 20 - 4);
    EXPECT_GE(first, (Margin + 3000) / 20);
    EXPECT_GT(last, 450);
}
