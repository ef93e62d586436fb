/*
 * Checks the text helpers and the two cell-number readers against tables of inputs and expected
 * strings. Each table test loops over its cases and streams the input into the failure message, so
 * a failing row can be found. The expected strings show the rules the helpers keep: 1-based field
 * numbers, a decimal comma with dot grouping, rounding of ties away from zero, case folding of
 * ASCII letters only, and strict versus trimming integer reading.
 */
#include "core/CellValue.h"
#include "core/KVText.h"

#include <gtest/gtest.h>

using namespace kv;

// GetField numbers its pieces from 1. A number of zero or below, or one past the last piece, gives
// an empty string. An empty piece, such as the one before the leading separator in "#x", comes
// back empty.
TEST(TextHelpers, GetFieldSplitsAtSeparator)
{
    struct Case
    {
        const char *text;
        int n;
        const char *expected;
    } cases[] = {
        {"a#b#c", 1, "a"}, {"a#b#c", 2, "b"}, {"a#b#c", 3, "c"}, {"a#b#c", 4, ""}, {"a#b#", 3, ""}, {"abc", 1, "abc"},
        {"abc", 2, ""},    {"", 1, ""},       {"a#b", 0, ""},    {"a#b", -1, ""},  {"#x", 1, ""},   {"#x", 2, "x"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(GetField(QString::fromUtf8(c.text), QLatin1Char('#'), c.n), QString::fromUtf8(c.expected))
            << c.text << " n=" << c.n;
    // Long texts are split correctly too (no 8-bit position arithmetic).
    const QString longText = QString(300, QLatin1Char('x')) + QLatin1Char('#') + QStringLiteral("tail");
    // The separator sits at index 300, so field 2 starts at index 301; positions past 255 must
    // still be found.
    EXPECT_EQ(GetField(longText, QLatin1Char('#'), 2), QStringLiteral("tail"));
}

// CountChar counts the pieces the character cuts the text into, not the character itself. "A+B+C"
// has two separators and so three pieces, "+" alone makes two empty pieces, and only the empty
// text gives 0.
TEST(TextHelpers, CountCharCountsPieces)
{
    EXPECT_EQ(CountChar(QString(), QLatin1Char('+')), 0);
    EXPECT_EQ(CountChar(QStringLiteral("A"), QLatin1Char('+')), 1);
    EXPECT_EQ(CountChar(QStringLiteral("+"), QLatin1Char('+')), 2);
    EXPECT_EQ(CountChar(QStringLiteral("A+B+C"), QLatin1Char('+')), 3);
}

// GenderedText keeps the part before the slash for "M", "m" or an empty gender and the part after
// it for "w". A text without a slash comes back whole.
TEST(TextHelpers, GenderedTextAndGenderFromWord)
{
    const QString text = QStringLiteral("Schüler/Schülerin");
    EXPECT_EQ(GenderedText(text, QStringLiteral("M")), QStringLiteral("Schüler"));
    EXPECT_EQ(GenderedText(text, QStringLiteral("m")), QStringLiteral("Schüler"));
    EXPECT_EQ(GenderedText(text, QString()), QStringLiteral("Schüler"));
    EXPECT_EQ(GenderedText(text, QStringLiteral("w")), QStringLiteral("Schülerin"));
    EXPECT_EQ(GenderedText(QStringLiteral("Kind"), QStringLiteral("W")), QStringLiteral("Kind"));

    // Words are trimmed and ASCII letters compared without case, so "J" and "  junge " give "M".
    // "MÄNNLICH" gives "W" while "männlich" gives "M", and the empty word also gives "W".
    struct Case
    {
        const char *word;
        const char *expected;
    } cases[] = {
        {"  junge ", "M"}, {"m", "M"}, {"Mann", "M"}, {"1", "M"},        {"+", "M"},
        {"adam", "M"},     {"j", "M"}, {"J", "M"},    {"männlich", "M"}, {"MÄNNLICH", "W"},
        {"Mädchen", "W"},  {"", "W"},  {"w", "W"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(GenderFromWord(QString::fromUtf8(c.word)), QLatin1String(c.expected)) << c.word;
}

TEST(TextHelpers, ComposeCountIntOrFormat)
{
    const QString a = QStringLiteral("a"), b = QStringLiteral("b"), sep = QStringLiteral(", ");
    // With both parts present the result is first part, separator, prefix, second part. An empty
    // first part drops the separator, and an empty second part drops both separator and prefix.
    EXPECT_EQ(ComposeText(a, b, sep, QString()), QStringLiteral("a, b"));
    EXPECT_EQ(ComposeText(QString(), b, sep, QStringLiteral("p")), QStringLiteral("pb"));
    EXPECT_EQ(ComposeText(a, QString(), sep, QStringLiteral("p")), QStringLiteral("a"));
    EXPECT_EQ(ComposeText(a, b, sep, QStringLiteral("p")), QStringLiteral("a, pb"));

    // CountText puts a blank between the number and the chosen word, so " Seite" yields a double
    // blank. 1 takes the singular; 0 and 12 take the plural.
    EXPECT_EQ(CountText(0, QStringLiteral(" Seite"), QStringLiteral(" Seiten")), QStringLiteral("0  Seiten"));
    EXPECT_EQ(CountText(1, QStringLiteral(" Seite"), QStringLiteral(" Seiten")), QStringLiteral("1  Seite"));
    EXPECT_EQ(CountText(12, QStringLiteral("x"), QStringLiteral("xe")), QStringLiteral("12 xe"));

    // Only zero is replaced by the text; negative numbers are still printed.
    EXPECT_EQ(IntOrText(0, QStringLiteral("---")), QStringLiteral("---"));
    EXPECT_EQ(IntOrText(-3, QStringLiteral("---")), QStringLiteral("-3"));

    // Numbers print with a decimal comma, "%n" adds a dot between thousands, and a value of zero
    // gives the empty string.
    EXPECT_EQ(FormatOrEmpty(QStringLiteral("%.1f"), 2.5), QStringLiteral("2,5"));
    EXPECT_EQ(FormatOrEmpty(QStringLiteral("Schnitt: %1.2f"), 2.0), QStringLiteral("Schnitt: 2,00"));
    EXPECT_EQ(FormatOrEmpty(QStringLiteral("%.2n"), 1234.5), QStringLiteral("1.234,50"));
    EXPECT_EQ(FormatOrEmpty(QStringLiteral("%.1f"), 0.0), QString());
}

TEST(TextHelpers, FormatOrEmptyRoundsHalfAwayFromZero)
{
    // Averages of four grades end in ,25 or ,75; the printed one-place average rounds such ties up.
    struct Case
    {
        const char *format;
        double value;
        const char *expected;
    } cases[] = {
        {"%.1f", 9.0 / 4, "2,3"}, {"%.1f", 11.0 / 4, "2,8"}, {"%.1f", 1.25, "1,3"},          {"%.2f", 2.125, "2,13"},
        {"%.1f", 9.96, "10,0"},   {"%.0f", 2.5, "3"},        {"%.1f", -2.25, "-2,3"},        {"%.1f", 2.24, "2,2"},
        {"%5.1f", 3.25, "  3,3"}, {"%f", 2.5, "2,50"},       {"%.2n", 1234.125, "1.234,13"},
    };
    // Worked ties: 9.0/4 is 2.25 and prints "2,3", and 11.0/4 is 2.75 and prints "2,8". 9.96
    // carries to "10,0", -2.25 rounds away from zero to "-2,3", and a bare "%f" gives two places
    // here, "2,50".
    for (const Case &c : cases)
        EXPECT_EQ(FormatOrEmpty(QString::fromLatin1(c.format), c.value), QString::fromLatin1(c.expected))
            << c.format << " " << c.value;
}

TEST(TextHelpers, CaseFoldingTouchesOnlyAsciiLetters)
{
    // asciiUpper and asciiLower change only a–z and A–Z, so umlauts keep their case. trimControl
    // strips blanks, tab, CR and LF from both ends.
    EXPECT_EQ(asciiUpper(QStringLiteral("äbc")), QStringLiteral("äBC"));
    EXPECT_EQ(asciiLower(QStringLiteral("ÄBC")), QStringLiteral("Äbc"));
    EXPECT_EQ(trimControl(QStringLiteral("\t x \r\n")), QStringLiteral("x"));
}

// readCellInt takes a sign and digits alone; a cell's value leaves out blanks and control characters around them,
// so a grade typed with a blank counts, and is checked, as the grade it shows.
TEST(CellValue, OnlySignAndDigitsAreNumbers)
{
    // Each case gives readCellInt's success flag and the number cellIntValue makes of the same
    // text.
    struct Case
    {
        const char *text;
        int expected;
        bool ok;
        int cell; // cellIntValue
    } cases[] = {
        {"2", 2, true, 2},
        {"-3", -3, true, -3},
        {"+4", 4, true, 4},
        {"0", 0, true, 0},
        {"", 0, false, 0},
        {"2-", 0, false, 0},
        {"3+", 0, false, 0},
        {"TG", 0, false, 0},
        {"E", 0, false, 0},
        {" 2", 0, false, 2},
        {"2 ", 0, false, 2},
        {"\t7\r\n", 0, false, 7},
        {" - 2", 0, false, 0},
        {"2 -", 0, false, 0},
        {"-", 0, false, 0},
        {"1.5", 0, false, 0},
        {"99999999999", 0, false, 0},
        {"-2147483648", -2147483647 - 1, true, -2147483647 - 1},
    };
    // The smallest int is written as -2147483647 - 1 because 2147483648 alone does not fit an int.
    // It is accepted, while 99999999999 overflows and both readers refuse it.
    for (const Case &c : cases) {
        int v = 12345;
        EXPECT_EQ(readCellInt(QString::fromUtf8(c.text), &v), c.ok) << c.text;
        // cellIntValue trims first, so " 2" and "\t7\r\n" give 2 and 7 though readCellInt refuses
        // them. Text that is still no number after trimming, such as " - 2" or "1.5", gives 0.
        EXPECT_EQ(cellIntValue(QString::fromUtf8(c.text)), c.cell) << c.text;
    }
}
