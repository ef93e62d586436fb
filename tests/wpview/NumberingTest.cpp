// Numbered and bulleted paragraphs: counting per list and level, restarts, number texts, and the
// number painted in front of the text while the block's text stays the paragraph's text.
#include "WpViewTestSupport.h"

#include "wp/model/WpAttributes.h"

#include <gtest/gtest.h>

#include <QTextBlock>

using namespace kv::wp;
using namespace wpview;

namespace {

WpNumberStyle numberStyle(int number, int mode, const QString &before = {}, const QString &after = {}, int group = 0,
                          int level = 0)
{
    WpNumberStyle n;
    n.number = number;
    n.group = group;
    n.level = level;
    if (mode)
        n.attrs.set(NumberMode, mode);
    if (!before.isEmpty())
        n.attrs.setText(NumberTEXTB, before);
    if (!after.isEmpty())
        n.attrs.setText(NumberTEXTA, after);
    return n;
}

WpParagraph item(const QString &text, int style, int level = 0)
{
    WpParagraph p = wptest::para(text);
    p.attrs.set(NumberStyle, style);
    if (level)
        p.attrs.set(NumberLevel, level);
    return p;
}

QStringList numberTexts(WpDocument &doc)
{
    const WpConvertedPart part = convertBody(doc);
    QStringList out;
    for (QTextBlock b = part.doc->begin(); b.isValid(); b = b.next()) {
        QString n;
        for (const auto &num : part.numbers)
            if (num.blockPosition == b.position())
                n = num.text;
        out << n;
    }
    return out;
}

} // namespace

TEST(Numbering, NumberTextsOfTheModes)
{
    struct Case
    {
        int mode;
        QString before, after;
        QStringList expected;
    };
    const Case cases[] = {
        {1, {}, ".", {"1.", "2.", "3."}},
        {2, {}, ")", {"I)", "II)", "III)"}},
        {3, "(", ")", {"(i)", "(ii)", "(iii)"}},
        {4, {}, ".", {"A.", "B.", "C."}},
        {5, {}, ")", {"a)", "b)", "c)"}},
        {7, {}, {}, {"\u2022", "\u2022", "\u2022"}},
        {10, {}, {}, {"", "", ""}},
    };
    for (const Case &c : cases) {
        WpDocument doc;
        doc.numberStyles.push_back(numberStyle(1, c.mode, c.before, c.after));
        for (const char *t : {"eins", "zwei", "drei"})
            doc.body.push_back(item(t, 1));
        EXPECT_EQ(numberTexts(doc), c.expected) << "mode " << c.mode;
    }
    EXPECT_EQ(WpTextConverter::numberText(1994, 2), "MCMXCIV");
    EXPECT_EQ(WpTextConverter::numberText(28, 4), "AB");
}

TEST(Numbering, CountsPerListAndLevelWithRestarts)
{
    WpDocument doc;
    // group 1: level 1 decimal, level 2 lower letters; an outline text "1.2" for level 3
    doc.numberStyles.push_back(numberStyle(1, 1, {}, ".", 1, 1));
    doc.numberStyles.push_back(numberStyle(2, 5, {}, ")", 1, 2));
    WpNumberStyle outline = numberStyle(3, 1, {}, {}, 1, 3);
    outline.attrs.setText(NumberTEXT, QString(QChar(1)) + "." + QChar(3));
    doc.numberStyles.push_back(outline);
    // another list that starts at 5
    WpNumberStyle other = numberStyle(9, 1, {}, ".");
    other.attrs.set(Number_STARTAT, 5);
    doc.numberStyles.push_back(other);

    doc.body.push_back(item("a", 1));      // 1.
    doc.body.push_back(item("b", 1, 2));   // a)  the level's own style through the group
    doc.body.push_back(item("c", 1, 2));   // b)
    doc.body.push_back(item("d", 9));      // 5.  another list does not disturb group 1
    doc.body.push_back(wptest::para("x")); // not numbered: the list goes on
    doc.body.push_back(item("e", 1));      // 2.
    doc.body.push_back(item("f", 2));      // a)  the deeper level starts again after level 1
    doc.body.push_back(item("g", 3));      // 2.1
    doc.body.push_back(item("h", 9));      // 6.
    WpParagraph restart = item("i", 9);
    restart.attrs.set(NumberStart, 1);
    doc.body.push_back(restart);       // 1.
    doc.body.push_back(item("j", 9));  // 2.
    doc.body.push_back(item("k", 77)); // a style that does not exist: no number

    EXPECT_EQ(numberTexts(doc), (QStringList{"1.", "a)", "b)", "5.", "", "2.", "a)", "2.1", "6.", "1.", "2.", ""}));
}

TEST(Numbering, BlockTextStaysTheParagraphAndTheNumberIsPaintedInFront)
{
    WpDocument doc;
    doc.pageFormat.marginLeft = 1440;
    WpNumberStyle bullets = numberStyle(1, 7);
    bullets.attrs.setText(NumberTEXT, QString(QChar(0xB7))); // the Symbol font's bullet
    bullets.attrs.set(NumberINDENT, 720);
    doc.numberStyles.push_back(bullets);
    WpParagraph p = item("Liste", 1);
    doc.body.push_back(p);

    WpConvertedPart part = convertBody(doc);
    const QTextBlock b = part.doc->begin();
    EXPECT_EQ(b.text(), "Liste");
    const auto *data = static_cast<const WpBlockData *>(b.userData());
    ASSERT_TRUE(data);
    EXPECT_EQ(data->modelPos, (std::vector<int>{0, 1, 2, 3, 4}));
    ASSERT_EQ(part.numbers.size(), 1u);
    EXPECT_EQ(part.numbers[0].text, QString(QChar(0x2022)));
    // hanging indent of one level: the text starts at 720 twips, the bullet at 0
    EXPECT_EQ(b.blockFormat().leftMargin(), 720);
    EXPECT_EQ(b.blockFormat().textIndent(), 0);

    WpPageLayout layout;
    layout.build(doc, {});
    const QImage img = paint(layout);
    // one pixel is 20 twips: the margin ends at x 72, the text starts at x 108
    EXPECT_TRUE(hasInk(img, QRect(72, 60, 30, 40))) << "bullet in front of the text";
    EXPECT_FALSE(hasInk(img, QRect(0, 60, 70, 40)));
    EXPECT_TRUE(hasInk(img, QRect(108, 60, 60, 40)));
    keep(img, QStringLiteral("numbering"));
}
