// Caret geometry from the layout: every position comes back from its own caret rectangle (body, table
// cell, header, a later page), moves by character, word, line and document, and selection rectangles.
#include "EditTestSupport.h"

#include "wp/model/WpAttributes.h"
#include "wp/view/WpLayoutCaret.h"
#include "wp/render/WpRichText.h"

#include <gtest/gtest.h>

using namespace kv::wp;
using namespace edittest;

namespace {

// Every position of the paragraph at `base` maps to a rectangle from which the same position comes back.
void expectRoundTrips(WpRichText &rt, WpPosition base, int length, int page)
{
    const WpLayoutCaret caret(rt.layout(), rt.document());
    double lastX = -1;
    for (int pos = 0; pos <= length; ++pos) {
        base.pos = pos;
        SCOPED_TRACE(pos);
        const WpPageRect r = caret.caretRect(base);
        ASSERT_TRUE(r.isValid());
        EXPECT_EQ(r.page, page);
        EXPECT_GT(r.rect.height(), 100); // about a line of 11 pt
        EXPECT_GT(r.rect.left(), lastX);
        lastX = r.rect.left();
        WpPosition back;
        ASSERT_TRUE(caret.positionAt(r.page, QPointF(r.rect.left(), r.rect.center().y()), &back));
        EXPECT_EQ(back, base);
    }
}

} // namespace

TEST(WpLayoutCaret, PositionsComeBackFromTheirRectangles)
{
    WpRichText rt;
    rt.setDocument(document({"Erste Zeile", "Zweiter Absatz"}));
    expectRoundTrips(rt, at(0, 0), 11, 0);
    expectRoundTrips(rt, at(1, 0), 14, 0);
    const WpLayoutCaret caret(rt.layout(), rt.document());
    EXPECT_GT(caret.caretRect(at(1, 0)).rect.top(), caret.caretRect(at(0, 0)).rect.bottom() - 1);
    EXPECT_GE(caret.caretRect(at(0, 0)).rect.left(), 1400.0); // the left margin

    // a table cell, the paragraph after the table
    WpRichText table;
    table.setDocument(tableDocument({"A1", "B1"}));
    expectRoundTrips(table, {-1, {1, 0, 0}, 0}, 2, 0);
    expectRoundTrips(table, {-1, {1, 0, 1}, 0}, 2, 0);
    expectRoundTrips(table, at(2, 0), 4, 0);
    const WpLayoutCaret tc(table.layout(), table.document());
    EXPECT_GT(tc.caretRect({-1, {1, 0, 1}, 0}).rect.left(), tc.caretRect({-1, {1, 0, 0}, 2}).rect.left());

    // a header shown on every page
    WpRichText header;
    WpDocument doc = document({"Text"});
    WpElement &h = doc.ensureElement(WpElementKind::Header, WpElementRange::OnAllPages);
    WpParagraph p;
    p.appendText(QStringLiteral("Kopf"));
    h.paragraphs.push_back(p);
    header.setDocument(doc);
    expectRoundTrips(header, {0, {0}, 0}, 4, 0);
    const WpLayoutCaret hc(header.layout(), header.document());
    EXPECT_LT(hc.caretRect({0, {0}, 0}).rect.top(), hc.caretRect(at(0, 0)).rect.top());

    // the last paragraph of a long document stands on a later page
    QStringList many;
    for (int i = 0; i < 120; ++i)
        many << QStringLiteral("Absatz %1").arg(i);
    WpRichText pages;
    pages.setDocument(document(many));
    ASSERT_GE(pages.pageCount(), 2);
    expectRoundTrips(pages, at(119, 0), 10, pages.pageCount() - 1);

    // an indented paragraph: the caret stands at the indented text
    WpRichText indented;
    WpDocument in = document({"Eingerückt"});
    in.body[0].attrs.set(IndentLeft, 1440);
    indented.setDocument(in);
    expectRoundTrips(indented, at(0, 0), 10, 0);
    EXPECT_GE(WpLayoutCaret(indented.layout(), indented.document()).caretRect(at(0, 0)).rect.left(), 2800.0);

    // a paragraph whose line no longer fits at the foot of a page starts the next page, and so does its caret
    for (int filler = 40; filler < 70; ++filler) {
        QStringList lines;
        for (int i = 0; i < filler; ++i)
            lines << QStringLiteral("Zeile %1").arg(i);
        lines << QStringLiteral("Letzte");
        WpRichText rt2;
        rt2.setDocument(document(lines));
        if (rt2.pageCount() < 2)
            continue;
        const WpLayoutCaret c2(rt2.layout(), rt2.document());
        const WpPageRect last = c2.caretRect(at(filler, 0));
        const WpPageRect before = c2.caretRect(at(filler - 1, 0));
        if (last.page == before.page)
            continue;
        // the first paragraph of page 2 sits below its top margin, not at the foot of page 1
        EXPECT_EQ(last.page, 1);
        EXPECT_LT(last.rect.top(), 3000.0);
        expectRoundTrips(rt2, at(filler, 0), 6, 1);
        break;
    }
}

TEST(WpLayoutCaret, Moves)
{
    WpRichText rt;
    rt.setDocument(document({"Erste Zeile", "Zweiter Absatz", "a{b}c"}));
    const WpLayoutCaret caret(rt.layout(), rt.document());
    using Move = WpLayoutCaret::Move;
    struct Case
    {
        const char *name;
        WpPosition from;
        Move move;
        WpPosition to;
    };
    const Case cases[] = {
        {"right", at(0, 0), Move::Right, at(0, 1)},
        {"right into the next paragraph", at(0, 11), Move::Right, at(1, 0)},
        {"left into the paragraph before", at(1, 0), Move::Left, at(0, 11)},
        {"left at the start stays", at(0, 0), Move::Left, at(0, 0)},
        {"word right", at(0, 0), Move::WordRight, at(0, 6)},
        {"word left", at(0, 8), Move::WordLeft, at(0, 6)},
        {"line end", at(1, 3), Move::LineEnd, at(1, 14)},
        {"line start", at(1, 3), Move::LineStart, at(1, 0)},
        {"document end", at(0, 3), Move::DocumentEnd, at(2, 5)},
        {"document start", at(2, 2), Move::DocumentStart, at(0, 0)},
        // "a{b}c": the field's objects take no room; the caret steps over them
        {"into a field", at(2, 0), Move::Right, at(2, 1)},
        {"to the field's end", at(2, 1), Move::Right, at(2, 3)},
        {"out of the field", at(2, 3), Move::Right, at(2, 5)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(caret.move(c.from, c.move), c.to);
    }
    // up and down keep the horizontal place
    double x = -1;
    const WpPosition down = caret.move(at(0, 5), Move::Down, &x);
    EXPECT_EQ(down.path, at(1, 0).path);
    EXPECT_NEAR(down.pos, 5, 1);
    EXPECT_EQ(caret.move(down, Move::Up, &x), at(0, 5));
    EXPECT_EQ(caret.move(at(0, 5), Move::Up), at(0, 5)); // nothing above

    // down from the last line of a page to the first of the next, over the page margins
    QStringList many;
    for (int i = 0; i < 120; ++i)
        many << QStringLiteral("Absatz %1").arg(i);
    WpRichText pages;
    pages.setDocument(document(many));
    const WpLayoutCaret pc(pages.layout(), pages.document());
    int last = 0;
    while (pc.caretRect(at(last + 1, 0)).page == 0)
        ++last;
    EXPECT_EQ(pc.move(at(last, 2), Move::Down).path, at(last + 1, 0).path);
    EXPECT_EQ(pc.move(at(last + 1, 2), Move::Up).path, at(last, 0).path);
    EXPECT_EQ(pc.move(at(119, 2), Move::Down), at(119, 2)); // nothing below
}

TEST(WpLayoutCaret, SelectionRectanglesCoverTheLines)
{
    WpRichText rt;
    rt.setDocument(document({"Erste Zeile", "Zweiter Absatz"}));
    const WpLayoutCaret caret(rt.layout(), rt.document());
    const auto rects = caret.selectionRects(at(1, 3), at(0, 2)); // either order
    ASSERT_EQ(rects.size(), 2u);
    EXPECT_EQ(rects[0].page, 0);
    EXPECT_DOUBLE_EQ(rects[0].rect.left(), caret.caretRect(at(0, 2)).rect.left());
    EXPECT_GT(rects[0].rect.right(), caret.caretRect(at(0, 11)).rect.left()); // the paragraph's end too
    EXPECT_DOUBLE_EQ(rects[1].rect.right(), caret.caretRect(at(1, 3)).rect.left());
    EXPECT_TRUE(caret.selectionRects(at(0, 2), at(0, 2)).empty());

    const auto word = caret.wordAt(at(1, 9));
    EXPECT_EQ(word.first, at(1, 8));
    EXPECT_EQ(word.second, at(1, 14));
}
