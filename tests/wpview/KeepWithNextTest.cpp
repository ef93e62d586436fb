// A heading that is to stay with the following paragraph moves to that paragraph's page instead of ending
// a page on its own; the view's option can switch this off, and a run of such paragraphs that already starts
// its page stays where it is. With widow and orphan control a paragraph leaves no single line alone on a page.
#include "WpViewTestSupport.h"

#include "wp/model/WpAttributes.h"
#include "wp/model/WpEditor.h"
#include "wp/view/WpLayoutCaret.h"
#include "wp/render/WpRichText.h"

#include <gtest/gtest.h>

using namespace kv::wp;

namespace {

// `filler` lines, then "Überschrift" (paragraph `filler`) and "Text" after it.
WpDocument headingAfter(int filler, bool keep)
{
    WpDocument doc;
    for (int i = 0; i < filler; ++i)
        doc.body.push_back(wptest::para(QStringLiteral("Zeile %1").arg(i)));
    WpParagraph heading = wptest::para(QStringLiteral("Überschrift"));
    if (keep)
        heading.attrs.set(ParKeepN, 1);
    doc.body.push_back(heading);
    doc.body.push_back(wptest::para(QStringLiteral("Text")));
    return doc;
}

int pageOfParagraph(WpRichText &view, int index)
{
    const WpLayoutCaret caret(view.layout(), view.document());
    return caret.caretRect(WpPosition{-1, {index}, 0}).page;
}

} // namespace

TEST(KeepWithNext, HeadingGoesToThePageOfItsText)
{
    // find the filler after which the heading ends page 1 and its text starts page 2
    int filler = -1;
    for (int n = 30; n < 80 && filler < 0; ++n) {
        WpRichText view;
        view.setDocument(headingAfter(n, false));
        if (pageOfParagraph(view, n) == 0 && pageOfParagraph(view, n + 1) == 1)
            filler = n;
    }
    ASSERT_GT(filler, 0);

    WpRichText kept;
    kept.setDocument(headingAfter(filler, true));
    EXPECT_EQ(pageOfParagraph(kept, filler), 1);
    EXPECT_EQ(pageOfParagraph(kept, filler + 1), 1);
    EXPECT_EQ(pageOfParagraph(kept, filler - 1), 0);

    kept.ignoreKeepN = true;
    kept.reformat();
    EXPECT_EQ(pageOfParagraph(kept, filler), 0);
}

TEST(KeepWithNext, ParagraphsThatAllKeepWithTheNextStillEnd)
{
    WpDocument doc;
    for (int i = 0; i < 200; ++i) {
        doc.body.push_back(wptest::para(QStringLiteral("Zeile %1").arg(i)));
        doc.body.back().attrs.set(ParKeepN, 1);
    }
    WpRichText view;
    view.setDocument(doc);
    EXPECT_GE(view.pageCount(), 3);
    EXPECT_EQ(pageOfParagraph(view, 0), 0);
}

TEST(WidowOrphanControl, ALonelyFirstLineTakesItsParagraphToTheNextPage)
{
    const QString words = QStringLiteral("Wort ").repeated(120);
    for (int filler = 35; filler < 70; ++filler) {
        WpDocument doc;
        for (int i = 0; i < filler; ++i)
            doc.body.push_back(wptest::para(QStringLiteral("Zeile %1").arg(i)));
        doc.body.push_back(wptest::para(words));
        WpRichText view;
        view.setDocument(doc);
        const WpLayoutCaret caret(view.layout(), view.document());
        const WpPageRect start = caret.caretRect(WpPosition{-1, {filler}, 0});
        // the start of the paragraph's second line
        int second = 1;
        while (second < words.size() &&
               caret.caretRect(WpPosition{-1, {filler}, second}).rect.top() == start.rect.top() &&
               caret.caretRect(WpPosition{-1, {filler}, second}).page == start.page)
            ++second;
        if (start.page != 0 || caret.caretRect(WpPosition{-1, {filler}, second}).page != 1)
            continue; // not a lonely first line
        view.orphanControl = true;
        view.reformat();
        EXPECT_EQ(pageOfParagraph(view, filler), 1);
        EXPECT_EQ(pageOfParagraph(view, filler - 1), 0);
        return;
    }
    FAIL() << "no filler gave a lonely first line";
}
