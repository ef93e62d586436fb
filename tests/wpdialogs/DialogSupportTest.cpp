// Units with the German decimal comma and the merging of change sets into attribute sets.
#include "wp/model/WpAttributes.h"
#include "wp/view/dialogs/WpDialogSupport.h"

#include <gtest/gtest.h>

using namespace kv::wp;
using namespace kv::wp::dialogs;

// Each row is tried on a fresh target of -99999, so a refused text is checked only for its result
// and its number is never compared. Accepted texts take a comma or a point, a trailing "cm" and
// spaces around the number. Refused texts include an empty text, a second comma, stray letters, a
// lone sign or comma, exponent form and a value past the accepted range.
TEST(WpDialogUnits, CentimetreTextsReadAndWriteWithDecimalComma)
{
    struct Case
    {
        const char *text;
        bool ok;
        int twips;
    };
    const Case cases[] = {
        {"2,5", true, 1417},   {"2.5", true, 1417}, {"2,5 cm", true, 1417}, {"  3 ", true, 1701}, {"0", true, 0},
        {"-1,27", true, -720}, {"", false, 0},      {"abc", false, 0},      {"1,2,3", false, 0},  {"2,5x", false, 0},
        {"-", false, 0},       {"1e3", false, 0},   {",", false, 0},        {"5000", false, 0},
    };
    for (const Case &c : cases) {
        // The start value -99999 differs from every expected result, so a parse that succeeds
        // without writing would fail the check.
        int twips = -99999;
        EXPECT_EQ(parseCm(QString::fromUtf8(c.text), &twips), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(twips, c.twips) << c.text;
        }
    }
    // The output rounds to two decimals and drops trailing zeros. For example, 1440 twips is
    // 2,5400 cm and shows as "2,54", while 1134 twips is 2,0003 cm and shows as "2".
    EXPECT_EQ(formatCm(1440), QStringLiteral("2,54"));
    EXPECT_EQ(formatCm(1134), QStringLiteral("2"));
    EXPECT_EQ(formatCm(850), QStringLiteral("1,5"));
    EXPECT_EQ(formatCm(-720), QStringLiteral("-1,27"));
    // One twip is about 0,0018 cm, which rounds to "0".
    EXPECT_EQ(formatCm(1), QStringLiteral("0"));
    // what is shown reads back to the same twips for the usual values
    for (int twips : {0, 283, 567, 720, 850, 1134, 1417, 11906, 16838}) {
        int back = 0;
        ASSERT_TRUE(parseCm(formatCm(twips), &back));
        EXPECT_NEAR(back, twips, 3) << twips;
    }
}

TEST(WpDialogUnits, ColourValuesAreBlueGreenRed)
{
    // The packed value holds red in the low byte, then green, then blue. Here 31 is 0x1F, 73 is
    // 0x49 and 125 is 0x7D.
    EXPECT_EQ(colorValue(QColor(31, 73, 125)), 0x007D491Fu);
    EXPECT_EQ(colorToQColor(0x007D491F), QColor(31, 73, 125));
    // The automatic and the none colours have no QColor, so both give an invalid colour.
    EXPECT_FALSE(colorToQColor(ColorAutomatic).isValid());
    EXPECT_FALSE(colorToQColor(ColorNone).isValid());
}

// Each case fits the rule on = (targetOn & ~changeMask) | changeOn with mask = targetMask |
// changeMask. For example, in the last row super & ~(super|sub) | sub leaves only sub switched on.
TEST(WpDialogMerge, StyleBitsChangeOnlyTheBitsOfTheChange)
{
    struct Case
    {
        int targetMask, targetOn; // -1 mask: the target has no mask entry
        int changeMask, changeOn;
        int mask, on;
    };
    const Case cases[] = {
        // bold on, italic off; the change switches bold off
        {afsBold | afsItalic, afsBold, afsBold, 0, afsBold | afsItalic, 0},
        // a set with CharStyleON only decides its on bits; underline added
        {-1, afsItalic, afsUnderline, afsUnderline, afsItalic | afsUnderline, afsItalic | afsUnderline},
        // undecided target
        {0, 0, afsSuper | afsSub, afsSuper, afsSuper | afsSub, afsSuper},
        // subscript replaces superscript
        {afsSuper | afsSub, afsSuper, afsSuper | afsSub, afsSub, afsSuper | afsSub, afsSub},
    };
    for (const Case &c : cases) {
        WpAttributeSet target;
        // A negative targetMask leaves CharStyleMask out, so the target decides only the bits that
        // CharStyleON switches on.
        if (c.targetMask >= 0)
            target.set(CharStyleMask, c.targetMask);
        target.set(CharStyleON, c.targetOn);
        WpAttributeSet change;
        change.set(CharStyleMask, c.changeMask);
        change.set(CharStyleON, c.changeOn);
        mergeAttributes(target, change);
        EXPECT_EQ(target.value(CharStyleMask), c.mask);
        EXPECT_EQ(target.value(CharStyleON), c.on);
    }
}

// Only the entries the change holds are overwritten. The size, the tab list and the absent style
// mask of the target come through the merge untouched.
TEST(WpDialogMerge, EntriesReplaceAndKeepTheRest)
{
    WpAttributeSet target;
    target.setText(CharFont, QStringLiteral("Arial"));
    target.set(CharFontSize, 1100);
    target.tabs().push_back({720, tkLeft, 0, 0});
    WpAttributeSet change;
    change.setText(CharFont, QStringLiteral("Times New Roman"));
    change.set(CharColor, 0x000000FF);
    mergeAttributes(target, change);
    EXPECT_EQ(target.text(CharFont), QStringLiteral("Times New Roman"));
    EXPECT_EQ(target.value(CharFontSize), 1100);
    EXPECT_EQ(target.value(CharColor), 0x000000FF);
    EXPECT_EQ(target.tabs().size(), 1u);
    EXPECT_FALSE(target.has(CharStyleMask));
}
