// What the page painter shows beyond plain text: paragraph borders on some sides, boxes shared by
// paragraphs, minimum row heights, mirrored margins, horizontal lines, pictures placed on the page, tab stops and
// leaders, character styles, raised text and underline colours.
#include "WpViewTestSupport.h"

#include "wp/model/WpAttributes.h"

#include <gtest/gtest.h>

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QTextBlock>
#include <QTextTable>

using namespace kv::wp;
using namespace wpview;

namespace {

constexpr quint32 Red = 0x000000FF; // 00 blue green red
constexpr quint32 Blue = 0x00FF0000;

// One A4 page with 1 inch margins (72 pixels at 72 dpi) and the paragraphs given.
WpDocument page(std::vector<WpParagraph> body)
{
    WpDocument doc;
    doc.pageFormat.marginLeft = doc.pageFormat.marginRight = 1440;
    doc.pageFormat.marginTop = doc.pageFormat.marginBottom = 1440;
    doc.body = std::move(body);
    return doc;
}

QImage render(WpDocument &doc, int pageNo = 0, const QString &name = {})
{
    WpPageLayout layout;
    layout.build(doc, {});
    QImage img = paint(layout, pageNo);
    if (!name.isEmpty())
        keep(img, name);
    return img;
}

WpParagraph bordered(const QString &text, int sideFlags, quint32 colour = Red, int width = 60)
{
    WpParagraph p = wptest::para(text);
    p.attrs.set(BorderType, 1);
    p.attrs.set(BorderFlags, sideFlags);
    p.attrs.set(BorderWidth, width);
    p.attrs.set(BorderColor, qint32(colour));
    return p;
}

bool redIn(const QImage &img, const QRect &r)
{
    const QRect area = r.intersected(img.rect());
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = img.pixelColor(x, y);
            if (c.red() > 200 && c.green() < 80 && c.blue() < 80)
                return true;
        }
    return false;
}

QByteArray redPng(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::red);
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return bytes;
}

WpChar pictureChar(quint32 mode, int x, int y, int w, int h)
{
    QSharedDataPointer<WpTextObject> o(new WpTextObject);
    o->type = wpobjImage;
    o->mode = mode;
    o->relX = x;
    o->relY = y;
    o->width = w;
    o->height = h;
    WpEmbeddedObject e;
    e.pictureFormat = "PNG";
    e.pictureData = redPng(8, 8);
    o->embedded = e;
    return WpChar{1, false, -1, o};
}

} // namespace

TEST(ParagraphBorders, OnlyTheSidesThatAreSetAreDrawn)
{
    // the box of a four-sided border gives the places where each side would be
    WpDocument all = page({bordered("Umrandet", 15)});
    const QRect box = colorBox(render(all), QColor(Qt::red));
    ASSERT_FALSE(box.isNull());
    EXPECT_NEAR(box.left(), 72, 2);
    EXPECT_NEAR(box.right(), 595 - 72, 3);
    auto sideProbes = [&](const QImage &img) {
        const QPoint c = box.center();
        // a box without a top line is that much lower at the bottom
        return std::array<bool, 4>{
            redIn(img, QRect(box.left(), c.y() - 2, 3, 5)), redIn(img, QRect(c.x() - 2, box.top(), 5, 3)),
            redIn(img, QRect(box.right() - 2, c.y() - 2, 3, 5)), redIn(img, QRect(c.x() - 2, box.bottom() - 6, 5, 7))};
    };
    const struct
    {
        int flags;
        std::array<bool, 4> sides; // left, top, right, bottom
    } cases[] = {
        {15, {true, true, true, true}},  {2, {false, true, false, false}}, {8, {false, false, false, true}},
        {5, {true, false, true, false}}, {10, {false, true, false, true}},
    };
    for (const auto &c : cases) {
        WpDocument doc = page({bordered("Umrandet", c.flags)});
        const QImage img = render(doc, 0, QStringLiteral("border-%1").arg(c.flags));
        EXPECT_EQ(sideProbes(img), c.sides) << "flags " << c.flags;
    }
    // a side of its own (BorderTypeB with its width and colour) without BorderType
    WpParagraph p = wptest::para("Unterstrichen");
    p.attrs.set(63, 1);
    p.attrs.set(69, 60);
    p.attrs.set(75, qint32(Red));
    WpDocument own = page({p});
    EXPECT_EQ(sideProbes(render(own)), (std::array<bool, 4>{false, false, false, true}));
}

TEST(ParagraphBorders, EachSideKeepsItsOwnDistance)
{
    // the distances are stored left (24), right (25), top (26), bottom (27)
    auto gapAbove = [](int attr) {
        WpParagraph p = bordered("Abstand", 15);
        p.attrs.set(attr, 600); // 30 pixels
        WpDocument doc = page({p});
        const QImage img = render(doc);
        const QRect box = colorBox(img, QColor(Qt::red));
        int firstInk = -1;
        for (int y = box.top() + 4; y < box.bottom() && firstInk < 0; ++y)
            if (hasInk(img, QRect(box.left() + 40, y, 200, 1), 120) && !redIn(img, QRect(box.left() + 40, y, 200, 1)))
                firstInk = y;
        return std::make_pair(firstInk - box.top(), box.width());
    };
    const auto top = gapAbove(26), right = gapAbove(25);
    EXPECT_GT(top.first, right.first + 20) << top.first << " " << right.first;
    EXPECT_EQ(top.second, right.second);
}

TEST(ParagraphBorders, ConsecutiveParagraphsWithTheSameBorderShareOneBox)
{
    WpDocument doc = page({bordered("eins", 15), bordered("zwei", 15), bordered("drei", 15, Blue), wptest::para("ohne"),
                           bordered("vier", 2)});
    WpConvertedPart part = convertBody(doc);
    std::vector<int> blocksPerBox;
    for (QTextFrame *f : part.doc->rootFrame()->childFrames()) {
        auto *t = qobject_cast<QTextTable *>(f);
        ASSERT_TRUE(t && t->format().boolProperty(WpTextConverter::BoxTableProperty));
        int n = 0;
        for (QTextBlock b = t->cellAt(0, 0).firstCursorPosition().block();
             b.isValid() && b.position() <= t->cellAt(0, 0).lastPosition(); b = b.next()) {
            ASSERT_TRUE(b.userData()) << "every block in a box still maps to its paragraph";
            ++n;
        }
        blocksPerBox.push_back(n);
    }
    EXPECT_EQ(blocksPerBox, (std::vector<int>{2, 1, 1}));
    // the text keeps its place and the box its indent
    WpParagraph indented = bordered("eingerückt", 15);
    indented.attrs.set(IndentLeft, 1440);
    WpDocument ind = page({indented});
    const QRect box = colorBox(render(ind, 0, QStringLiteral("border-indent")), QColor(Qt::red));
    EXPECT_NEAR(box.left(), 72 + 72, 2);
}

TEST(TableRows, MinimumHeightMakesTheRowTallerAndKeepsTallerContent)
{
    auto table = [](int minHeight, int align, const QString &text) {
        WpParagraph t;
        t.kind = WpParKind::Table;
        for (int r = 0; r < 2; ++r) {
            WpParagraph row;
            row.kind = WpParKind::Tr;
            if (r == 0 && minHeight)
                row.attrs.set(BoxMinHeight, minHeight);
            for (int c = 0; c < 2; ++c) {
                WpParagraph cell = wptest::para(r == 0 && c == 0 ? text : QStringLiteral("x"));
                cell.kind = WpParKind::Tr;
                cell.isCell = true;
                cell.attrs.set(VertAlignment, align);
                row.children.push_back(cell);
            }
            t.children.push_back(row);
        }
        return t;
    };
    // top of the text in the first row and top of the second row
    auto rowGeometry = [](WpDocument &doc) {
        WpConvertedPart part = convertBody(doc);
        auto *t = qobject_cast<QTextTable *>(part.doc->rootFrame()->childFrames().value(0));
        QAbstractTextDocumentLayout *l = part.doc->documentLayout();
        const QRectF first = l->blockBoundingRect(t->cellAt(0, 1).firstCursorPosition().block());
        const QRectF second = l->blockBoundingRect(t->cellAt(1, 1).firstCursorPosition().block());
        return std::pair<double, double>{first.top(), second.top()};
    };
    WpDocument plain = page({table(0, 0, "x")});
    const auto [textTop, lineRowEnd] = rowGeometry(plain);
    const double lineRow = lineRowEnd - textTop;
    ASSERT_LT(lineRow, 700);

    WpDocument tall = page({table(1440, 0, "x")});
    EXPECT_NEAR(rowGeometry(tall).second - textTop, 1440, 2);

    // a middle-aligned row keeps its text in the middle of the taller row
    WpDocument middle = page({table(1440, 1, "x")});
    const auto [top, next] = rowGeometry(middle);
    EXPECT_NEAR(next - textTop, 1440, 2);
    EXPECT_NEAR(top, textTop + (1440 - lineRow) / 2, 30);

    // content taller than the minimum keeps its height
    WpDocument full = page({table(300, 0, QString("Zeile\nZeile\nZeile\nZeile\nZeile"))});
    EXPECT_GT(rowGeometry(full).second - textTop, 4 * lineRow);
}

TEST(PageFormat, MirroredMarginsSwapOnEvenPages)
{
    for (bool mirror : {false, true}) {
        WpParagraph second = wptest::para("Seite zwei");
        second.mode |= WpParagraph::PageBreakBefore;
        WpDocument doc = page({wptest::para("Seite eins"), second});
        doc.pageFormat.marginLeft = 2880;
        doc.pageFormat.marginRight = 720;
        doc.pageFormat.marginMirror = mirror;
        auto firstInk = [&](int pageNo) {
            const QImage img = render(doc, pageNo, QStringLiteral("mirror-%1-%2").arg(mirror).arg(pageNo));
            for (int x = 0; x < img.width(); ++x)
                if (hasInk(img, QRect(x, 60, 1, 40)))
                    return x;
            return -1;
        };
        EXPECT_NEAR(firstInk(0), 144, 3);
        EXPECT_NEAR(firstInk(1), mirror ? 36 : 144, 3) << "mirror " << mirror;
    }
}

TEST(HorizontalLines, DrawnAcrossTheTextOrAtTheirOwnWidth)
{
    const struct
    {
        int width;
        int align;
        QRect expected; // pixels; one pixel is 20 twips
    } cases[] = {
        {0, 0, QRect(72, 0, 451, 3)},
        {2880, 1, QRect(72 + (451 - 144) / 2, 0, 144, 3)},
    };
    for (const auto &c : cases) {
        WpParagraph p;
        QSharedDataPointer<WpTextObject> line(new WpTextObject);
        line->type = wpobjHorizontalLine;
        line->width = c.width;
        line->height = 60;
        line->style.set(CharColor, qint32(Red));
        p.chars.push_back(WpChar{1, false, -1, line});
        p.attrs.set(Alignment, c.align);
        WpDocument doc = page({wptest::para("oben"), p, wptest::para("unten")});
        const QRect box = colorBox(render(doc, 0, QStringLiteral("hline-%1").arg(c.width)), QColor(Qt::red));
        EXPECT_NEAR(box.left(), c.expected.left(), 2) << c.width;
        EXPECT_NEAR(box.width(), c.expected.width(), 3) << c.width;
        EXPECT_NEAR(box.height(), c.expected.height(), 1) << c.width;
        EXPECT_GT(box.top(), 72 + 8) << "below the first paragraph";
    }
}

TEST(PagePictures, PlacedOnThePageOfTheirParagraphRelativeToPaperOrMargins)
{
    const struct
    {
        quint32 mode;
        QPoint topLeft; // pixels on the second page
    } cases[] = {
        {PictureRelativeToPage, QPoint(10, 20)},
        {PictureRelativeToMargins, QPoint(72 + 10, 72 + 20)},
    };
    for (const auto &c : cases) {
        WpParagraph anchor = wptest::para("Bild");
        anchor.mode |= WpParagraph::PageBreakBefore;
        anchor.chars.push_back(pictureChar(c.mode, 200, 400, 1440, 720));
        WpDocument doc = page({wptest::para("erste Seite"), anchor});
        EXPECT_TRUE(colorBox(render(doc, 0), QColor(Qt::red)).isNull()) << "not on the first page";
        const QRect box = colorBox(render(doc, 1, QStringLiteral("picture-%1").arg(c.mode)), QColor(Qt::red));
        EXPECT_EQ(box, QRect(c.topLeft, QSize(72, 36))) << "mode " << c.mode;
    }
}

TEST(PagePictures, BehindOrAboveTheText)
{
    for (bool behind : {false, true}) {
        WpParagraph p = wptest::para("WWWWWWWWWWWW");
        p.chars.push_back(
            pictureChar(PictureRelativeToMargins | (behind ? quint32(PictureBehindText) : 0u), 0, 0, 2880, 400));
        WpDocument doc = page({p});
        const QImage img = render(doc, 0, QStringLiteral("picture-behind-%1").arg(behind));
        EXPECT_EQ(hasInk(img, QRect(74, 74, 140, 16), 60), behind) << "text visible over the picture";
    }
}

TEST(TabLeaders, FillTheRoomBeforeTheirTabStopInTheirColour)
{
    // "Datum<tab>Unterschrift": the tab stops at 4 inches (288 pixels after the margin of 72); a fill draws
    // its dots, dashes or line from behind "Datum" to the stop, in the stop's fill colour
    const struct
    {
        int fill;
        int kind;
        int position;
        bool ink;
    } cases[] = {
        {0, tkLeft, 5760, false}, {1, tkLeft, 5760, true},  {2, tkLeft, 5760, true},
        {3, tkLeft, 5760, true},  {1, tkRight, 7200, true}, {1, tkCenter, 6480, true},
    };
    for (const auto &c : cases) {
        WpParagraph p = wptest::para(QStringLiteral("Datum\tUnterschrift"));
        p.attrs.tabs().push_back({c.position, c.kind, c.fill, Red});
        WpDocument doc = page({p});
        const QImage img = render(doc, 0, QStringLiteral("tabfill-%1-%2").arg(c.fill).arg(c.kind));
        // between the end of "Datum" (well before 2 inches) and the start of the stop's text (after 3.5 inches)
        const QRect room(72 + 150, 72, 90, 30);
        EXPECT_EQ(redIn(img, room), c.ink) << "fill " << c.fill << " kind " << c.kind;
        EXPECT_FALSE(redIn(img, QRect(72, 72, 28, 30))) << "no fill over the text before the tab";
    }
    // a tab without a stop of its own (at the default distance) and the text after it stay as they were
    WpParagraph p = wptest::para(QStringLiteral("a\tb\tc"));
    p.attrs.tabs().push_back({2880, tkLeft, 1, Red});
    WpDocument doc = page({p});
    const QImage img = render(doc, 0, QStringLiteral("tabfill-default"));
    EXPECT_TRUE(redIn(img, QRect(72 + 30, 72, 80, 30)));
    EXPECT_FALSE(redIn(img, QRect(72 + 160, 72, 300, 30)));

    // a line to write on: the paragraph ends with its tab, whose fill reaches the stop at the right
    WpParagraph blank = wptest::para(QStringLiteral("Unterschrift:\t"));
    blank.attrs.tabs().push_back({8000, tkRight, 3, Red});
    WpDocument form = page({blank});
    const QImage line = render(form, 0, QStringLiteral("tabfill-end"));
    EXPECT_TRUE(redIn(line, QRect(72 + 100, 72, 250, 30)));
    EXPECT_FALSE(redIn(line, QRect(72 + 410, 72, 30, 30))) << "nothing beyond the stop";
}

TEST(CharacterStyles, TextOfACharacterSetTakesTheLookOfItsStyle)
{
    // "<cs nr=1 base=N/>": the set refers to a paragraph style used as character style; the text shows the
    // style's colour, and what the set itself says wins over the style
    WpDocument doc = page({});
    WpParagraphStyle basis;
    basis.name = QStringLiteral("Rot");
    basis.attrs.set(CharColor, qint32(Red));
    WpParagraphStyle betont;
    betont.name = QStringLiteral("Betont");
    betont.base = 0;
    betont.attrs.set(CharFontSize, 2400);
    doc.styles = {basis, betont};
    WpAttributeSet styled;
    styled.set(CharStyleSheet, 2); // style index 1, "Betont", based on "Rot"
    WpAttributeSet blue = styled;
    blue.set(CharColor, qint32(Blue));
    WpParagraph p;
    p.appendText(QStringLiteral("MMMM"), doc.addCharAttr(styled));
    p.appendText(QStringLiteral("MMMM"), doc.addCharAttr(blue));
    doc.body = {p};
    const QImage img = render(doc, 0, QStringLiteral("charstyle"));
    const QRect red = colorBox(img, QColor(Qt::red));
    ASSERT_FALSE(red.isNull()) << "the style's colour";
    EXPECT_GT(red.height(), 12) << "the size of the style's own attributes (24 points)";
    EXPECT_FALSE(colorBox(img, QColor(Qt::blue)).isNull()) << "the set's own colour over the style's";
    EXPECT_LT(red.right(), colorBox(img, QColor(Qt::blue)).left());
}

TEST(TabStops, MeasuredFromTheTextAreaWhateverTheParagraphsIndent)
{
    // a stop at 3 inches stands 3 inches right of the margin (1 inch), for a paragraph indented or not: the
    // text after the tab starts at 4 inches (288 pixels) in every line of this list
    const struct
    {
        int indentLeft;
        int indentFirst;
        int kind;
    } cases[] = {{0, 0, tkLeft}, {1440, 0, tkLeft}, {0, 720, tkLeft}, {720, -360, tkLeft}, {1440, 0, tkRight}};
    for (const auto &c : cases) {
        WpParagraph p = wptest::para(QStringLiteral("a\tIIII"));
        p.attrs.set(IndentLeft, c.indentLeft);
        p.attrs.set(IndentFirst, c.indentFirst);
        p.attrs.tabs().push_back({4320, c.kind, 0, 0});
        WpDocument doc = page({p});
        const QImage img =
            render(doc, 0, QStringLiteral("tabstop-%1-%2-%3").arg(c.indentLeft).arg(c.indentFirst).arg(c.kind));
        int first = -1, last = -1;
        for (int x = 72 + 100; x < img.width(); ++x)
            if (hasInk(img, QRect(x, 72, 1, 20))) {
                if (first < 0)
                    first = x;
                last = x;
            }
        if (c.kind == tkLeft)
            EXPECT_NEAR(first, 288, 3) << c.indentLeft << " " << c.indentFirst;
        else
            EXPECT_NEAR(last, 288, 3) << "right tab, indent " << c.indentLeft;
    }
    // without stops of its own a tab goes to the next multiple of the default distance from the margin (0.5
    // inch here): from behind "a" at an indent of 0.35 inch to 0.5 inch, not to 0.35 + 0.5 inch
    WpParagraph p = wptest::para(QStringLiteral("a\tIIII"));
    p.attrs.set(IndentLeft, 500);
    WpDocument doc = page({p});
    doc.pageFormat.defaultTabStop = 720;
    const QImage img = render(doc, 0, QStringLiteral("tabstop-default"));
    int first = -1;
    for (int x = 72 + 35; x < img.width() && first < 0; ++x)
        if (hasInk(img, QRect(x, 72, 1, 20)))
            first = x;
    EXPECT_NEAR(first, 72 + 36, 3);
}

TEST(CharacterAttributes, RaisedLoweredAndColouredUnderline)
{
    // CharLevel raises (or lowers) text by half points; UnderlineColor colours the underline
    auto inkRows = [](const QImage &img, int x0, int x1) {
        int top = -1, bottom = -1;
        for (int y = 0; y < img.height(); ++y)
            if (hasInk(img, QRect(x0, y, x1 - x0, 1))) {
                if (top < 0)
                    top = y;
                bottom = y;
            }
        return std::pair{top, bottom};
    };
    for (int level : {24, -24}) {
        WpDocument doc = page({});
        WpAttributeSet raised;
        raised.set(CharLevel, level); // 12 points
        WpParagraph p;
        p.appendText(QStringLiteral("IIII"));
        p.appendText(QStringLiteral("IIII"), doc.addCharAttr(raised));
        doc.body = {wptest::para(QStringLiteral("oben")), wptest::para(QString()), p};
        const QImage img = render(doc, 0, QStringLiteral("charlevel%1").arg(level));
        const auto plain = inkRows(img, 72, 84);
        const auto moved = inkRows(img, 90, 120);
        ASSERT_GE(plain.first, 0);
        ASSERT_GE(moved.first, 0);
        // 12 points are 12 pixels at 72 dpi
        EXPECT_NEAR(plain.second - moved.second, level / 2, 2) << level;
    }
    WpDocument doc = page({});
    WpAttributeSet underlined;
    underlined.set(CharStyleMask, afsUnderline);
    underlined.set(CharStyleON, afsUnderline);
    underlined.set(UnderlineColor, qint32(Red));
    WpParagraph p;
    p.appendText(QStringLiteral("unterstrichen"), doc.addCharAttr(underlined));
    doc.body = {p};
    const QImage img = render(doc, 0, QStringLiteral("underlinecolour"));
    EXPECT_TRUE(redIn(img, QRect(72, 72, 200, 30))) << "the line";
    EXPECT_FALSE(redIn(img, QRect(72, 72, 200, 8))) << "the letters keep their colour";
}
