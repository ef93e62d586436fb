/*
 * Tests the German date helpers of Kvdate against a fixed clock. They cover parsing, spotting
 * impossible dates in free text, formatting, the school-year and half-year split, and the
 * replaceable today(). The fixture sets the test clock to 10 May 2024 before each test, so
 * year-less and two-digit-year inputs resolve against 2024. It clears the clock with an invalid
 * date afterwards, so later tests see the real clock again.
 */
#include "core/Kvdate.h"

#include <gtest/gtest.h>

using namespace kv;

namespace {
class DateHelpers : public ::testing::Test
{
protected:
    void SetUp() override { setTodayForTests(QDate(2024, 5, 10)); }
    void TearDown() override { setTodayForTests(QDate()); }
};
} // namespace

TEST_F(DateHelpers, ParseDateReadsGermanDatesYearsAndRejectsTheRest)
{
    // Each case pairs an input with its expected date, and an invalid QDate means the text is
    // rejected. Two-digit years become 2000+yy up to 73 and 1900+yy from 74. A lone number is read
    // as a year on 1 January: 5 is accepted, while 10000, 0 and negative numbers are rejected.
    struct Case
    {
        const char *text;
        QDate expected;
    } cases[] = {
        {"12.03.2010", QDate(2010, 3, 12)},
        {"1.2.2010", QDate(2010, 2, 1)},
        {"12.03", QDate(2024, 3, 12)},    // current year
        {"12.03.10", QDate(2010, 3, 12)}, // two digits: window 1974..2073
        {"12.03.73", QDate(2073, 3, 12)},
        {"12.03.74", QDate(1974, 3, 12)},
        {"2010", QDate(2010, 1, 1)}, // a plain year
        {"5", QDate(5, 1, 1)},
        {"10000", QDate()},
        {"31.02.2010", QDate()},
        {"abc", QDate()},
        {"", QDate()},
        {"0", QDate()},
        {"-5", QDate()},
        {"12.13.2010", QDate()},
        {"1.2.3.4", QDate()},
        {"12.03.", QDate()},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ParseDate(QString::fromUtf8(c.text)), c.expected) << c.text;
}

// Free texts of the report data may hold dates among other words; only a date-shaped part naming no real day
// is reported, the first one.
TEST_F(DateHelpers, ImpossibleDateInFindsDaysNoCalendarHas)
{
    // An empty expected string means nothing impossible was found. 29.02 is impossible in 2023 but
    // valid in 2024, and the year-less "am 29.02." passes because the fixture's year 2024 is a
    // leap year. With "01.02.2014 und 30.02.2014" the valid first date is passed over and the
    // later impossible one is returned.
    struct Case
    {
        const char *text;
        const char *impossible;
    } cases[] = {
        {"31.02.2014", "31.02.2014"},
        {"31.2.14", "31.2.14"},
        {"29.02.2023", "29.02.2023"},
        {"29.02.2024", ""},
        {"am 31.04. um 10 Uhr", "31.04."},
        {"am 29.02.", ""},
        {"12.03.2010, 14.30 Uhr bis 16.30.", ""}, // times are no dates
        {"01.02.2014 und 30.02.2014", "30.02.2014"},
        {"12.13.2010", "12.13.2010"},
        {"1.2.3.4", ""},
        {"Ende Januar", ""},
        {"", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ImpossibleDateIn(QString::fromUtf8(c.text)), QString::fromUtf8(c.impossible)) << c.text;
}

TEST_F(DateHelpers, DateTextFormatsGermanAndUnsetDatesAreEmpty)
{
    // The cases show the format codes: d and dd give the day without and with padding, mmmm the
    // German month name, dddd the weekday, yy a two-digit year, and quoted text is copied. dddddd
    // gives a long form, and an empty format gives dd.mm.yyyy.
    const QDate d(2010, 3, 5); // a Friday
    EXPECT_EQ(DateText(QString(), d), QStringLiteral("05.03.2010"));
    EXPECT_EQ(DateText(QStringLiteral("d. mmmm yyyy"), d), QStringLiteral("5. März 2010"));
    EXPECT_EQ(DateText(QStringLiteral("dddd, dd.mm.yy"), d), QStringLiteral("Freitag, 05.03.10"));
    EXPECT_EQ(DateText(QStringLiteral("'Tag' d"), d), QStringLiteral("Tag 5"));
    EXPECT_EQ(DateText(QStringLiteral("dddddd"), d), QStringLiteral("Freitag, 5. März 2010"));
    EXPECT_EQ(DateText(QString(), QDate()), QString());
    EXPECT_EQ(DateText(QString(), QDate(1899, 12, 30)), QString()); // the zero day is "no date"
    EXPECT_EQ(DateText(QString(), serialToDate(0)), QString());
    // Serial day numbers make 30 Dec 1899 day 0, so 1 Jan 1900 is day 2; the last check shows the
    // conversion round-trips.
    EXPECT_EQ(dateToSerial(QDate(1900, 1, 1)), 2);
    EXPECT_EQ(serialToDate(dateToSerial(d)), d);
}

TEST_F(DateHelpers, SchoolYearChangesOnFirstAugust)
{
    // The school year turns on 1 August, so 31 July 2010 still belongs to 2009/2010. HalfYearOf
    // gives 1 from August to January, 2 from February to July, and 0 for an invalid date.
    EXPECT_EQ(SchoolYearText(QDate(2010, 7, 31)), QStringLiteral("2009/2010"));
    EXPECT_EQ(SchoolYearText(QDate(2010, 8, 1)), QStringLiteral("2010/2011"));
    EXPECT_EQ(SchoolYearText(QDate(2009, 8, 1)), QStringLiteral("2009/2010"));
    EXPECT_EQ(SchoolYearText(QDate()), QString());
    EXPECT_EQ(HalfYearOf(QDate(2011, 1, 31)), 1);
    EXPECT_EQ(HalfYearOf(QDate(2011, 2, 1)), 2);
    EXPECT_EQ(HalfYearOf(QDate(2011, 7, 31)), 2);
    EXPECT_EQ(HalfYearOf(QDate(2011, 8, 1)), 1);
    EXPECT_EQ(HalfYearOf(QDate()), 0);
}

TEST_F(DateHelpers, ClockCanBeReplaced)
{
    // The fixture's date is in force here; clearing it with an invalid date falls back to
    // QDate::currentDate().
    EXPECT_EQ(today(), QDate(2024, 5, 10));
    setTodayForTests(QDate());
    EXPECT_EQ(today(), QDate::currentDate());
}
