/*
 * Tests the school vocabulary helpers and the shared school records. It covers grade numbers and
 * their German words, AVSVLevel scales, and class levels. It also covers names and codes for
 * school types, states, religions and other import values, and the start values the records take
 * from the test clock. Tests that read shared lists call ResetSchoolRecords first, and the clock
 * tests clear the date again at their end.
 */
#include "core/Kvdate.h"
#include "core/kvPersonal.h"
#include "core/kvSchule.h"

#include <gtest/gtest.h>

using namespace kv;

TEST(SchoolVocabulary, GradeNumberAndGradeText)
{
    struct Num
    {
        const char *text;
        int expected;
    } nums[] = {{"2", 2}, {"2-", 2}, {"1+", 1}, {"15", 15}, {" 3 ", 3}, {"sehr gut", 0}, {"", 0}, {"0", 0}, {"-1", -1}};
    for (const Num &n : nums)
        EXPECT_EQ(GradeNumber(QString::fromUtf8(n.text)), n.expected) << n.text;

    struct Txt
    {
        const char *grade;
        bool asWords;
        const char *expected;
    } texts[] = {
        {"1-", true, "sehr gut"},
        {"1-", false, "1"},
        {"7", true, "7"},
        {"", true, ""},
        {"2 (zwei)", true, "gut (zwei)"},
        {"6", true, "ungenügend"},
        {" 3+ ", true, "befriedigend"},
        {"4 und noch viel mehr Text", true, "ausreichend und noch "},
    };
    for (const Txt &t : texts)
        EXPECT_EQ(GradeText(QString::fromUtf8(t.grade), t.asWords, true), QString::fromUtf8(t.expected)) << t.grade;
}

TEST(SchoolVocabulary, GradeTextLooksUpAbbreviationsWhenListed)
{
    ResetSchoolRecords();
    // The third argument turns on lookup in Notenkuerzel, which matches "tg" to TG regardless of
    // case; with it off the text is returned unchanged.
    Notenkuerzel().Add(QStringLiteral("TG"), QStringLiteral("teilgenommen"));
    EXPECT_EQ(GradeText(QStringLiteral("tg"), true, true), QStringLiteral("teilgenommen"));
    EXPECT_EQ(GradeText(QStringLiteral("tg"), true, false), QStringLiteral("tg"));
    // ResetSchoolRecords empties the list in place, so a held reference still points at it and the
    // TG entry is gone.
    TKVFaecher *const before = &Notenkuerzel();
    ResetSchoolRecords();
    EXPECT_EQ(&Notenkuerzel(), before); // references stay valid
    EXPECT_EQ(GradeText(QStringLiteral("tg"), true, true), QStringLiteral("tg"));
}

TEST(SchoolVocabulary, AvsvLevelLastMatchWins)
{
    const QString full = QStringLiteral("Er entspricht den Erwartungen in vollem Umfang.");
    // The second argument picks the scale: 1 gives digits, 2 lower-case letters and 3 upper-case
    // letters, and other values give an empty string. When two phrases occur, the later one
    // decides, as the E after "besondere Anerkennung" shows.
    EXPECT_EQ(AVSVLevel(full, 1), QStringLiteral("2"));
    EXPECT_EQ(AVSVLevel(full, 2), QStringLiteral("b"));
    EXPECT_EQ(AVSVLevel(full, 3), QStringLiteral("B"));
    EXPECT_EQ(AVSVLevel(full, 0), QString());
    EXPECT_EQ(AVSVLevel(full, 4), QString());
    EXPECT_EQ(AVSVLevel(QStringLiteral("entspricht den Erwartungen mit Einschränkungen"), 3), QStringLiteral("D"));
    EXPECT_EQ(AVSVLevel(QStringLiteral("verdient besondere Anerkennung; entspricht nicht den Erwartungen"), 3),
              QStringLiteral("E"));
    EXPECT_EQ(AVSVLevel(QStringLiteral("verdient besondere Anerkennung"), 1), QStringLiteral("1"));
    EXPECT_EQ(AVSVLevel(QStringLiteral("irgendwas"), 3), QString());
}

TEST(SchoolVocabulary, ClassLevel)
{
    struct Case
    {
        const char *name;
        int expected;
    } cases[] = {{"10b", 10}, {"5a", 5}, {"13", 13}, {"14", 0}, {"Ab", 0}, {"-1", -1}, {"", 0}, {"05c", 5}};
    for (const Case &c : cases)
        EXPECT_EQ(ClassLevel(QString::fromUtf8(c.name)), c.expected) << c.name;
}

TEST(SchoolVocabulary, NamesAreSpelledCorrectly)
{
    // Code lookups are case-sensitive, as "gy" and "ni" show, and WS has a name but no genitive.
    EXPECT_EQ(SchoolTypeName(QStringLiteral("WS")), QStringLiteral("Wirtschaftsschule"));
    EXPECT_EQ(SchoolTypeGenitive(QStringLiteral("WS")), QString());
    EXPECT_EQ(SchoolTypeGenitive(QStringLiteral("GY")), QStringLiteral("des Gymnasiums"));
    EXPECT_EQ(SchoolTypeName(QStringLiteral("FÖS")), QStringLiteral("Förderschule"));
    EXPECT_EQ(SchoolTypeName(QStringLiteral("gy")), QString());
    EXPECT_EQ(StateName(QStringLiteral("HH")), QStringLiteral("Hamburg"));
    EXPECT_EQ(StateName(QStringLiteral("--")), QStringLiteral("Sonstiges"));
    EXPECT_EQ(StateName(QStringLiteral("ni")), QString());
    EXPECT_EQ(StateName(QStringLiteral("NW")), QStringLiteral("Nordrhein-Westfalen"));
    EXPECT_EQ(StateCodes().size(), 19);
    EXPECT_EQ(ReportTypeName(1), QStringLiteral("Halbjahreszeugnis"));
    EXPECT_EQ(ReportTypeName(2), QStringLiteral("Jahreszeugnis"));
    EXPECT_EQ(GraduationText(QStringLiteral("HSA")), QStringLiteral("HSA"));
}

TEST(SchoolVocabulary, ImportCodes)
{
    // ReligionCode passes unknown names through and maps OHNE to "--". ReligionCodeEx returns
    // empty for unknown names and does not accept the code "rk".
    EXPECT_EQ(ReligionCode(QStringLiteral("Katholisch")), QStringLiteral("RK"));
    EXPECT_EQ(ReligionCode(QStringLiteral("Buddhismus")), QStringLiteral("Buddhismus"));
    EXPECT_EQ(ReligionCode(QStringLiteral("OHNE")), QStringLiteral("--"));
    EXPECT_EQ(ReligionCodeEx(QStringLiteral("Buddhismus")), QString());
    EXPECT_EQ(ReligionCodeEx(QStringLiteral("rk")), QString());
    EXPECT_EQ(ReligionCodeEx(QStringLiteral("Werte und Normen")), QStringLiteral("WN"));
    // GenderCode gives M only for the exact "gMaennlich" and W for anything else, an empty string
    // included.
    EXPECT_EQ(GenderCode(QStringLiteral("gMaennlich")), QStringLiteral("M"));
    EXPECT_EQ(GenderCode(QStringLiteral("gmaennlich")), QStringLiteral("W"));
    EXPECT_EQ(GenderCode(QString()), QStringLiteral("W"));
    EXPECT_EQ(NationalityCode(QStringLiteral("Türkei")), QStringLiteral("TR"));
    EXPECT_EQ(NationalityCode(QStringLiteral("Frankreich")), QString());
    EXPECT_EQ(SchoolTypeCode(QStringLiteral("Förderschule")), QStringLiteral("FÖS"));
    EXPECT_EQ(RecommendationCode(QStringLiteral("empfFörderschule")), QStringLiteral("FÖ"));
    EXPECT_EQ(RecommendationCode(QStringLiteral("Gymnasium")), QString());
}

TEST(SchoolRecords, StartValuesFollowTheClock)
{
    struct Case
    {
        QDate today;
        const char *year;
        int half;
    } cases[] = {{QDate(2010, 8, 15), "2010/2011", 1},
                 {QDate(2010, 7, 15), "2009/2010", 2},
                 {QDate(2011, 1, 31), "2010/2011", 1},
                 {QDate(2011, 2, 1), "2010/2011", 2}};
    // Each date sets the school year and half year the records start with: August to January is
    // half 1, February to July half 2, and the year turns on 1 August.
    for (const Case &c : cases) {
        setTodayForTests(c.today);
        ResetSchoolRecords();
        EXPECT_EQ(Schule().Schuljahr, QLatin1String(c.year));
        EXPECT_EQ(Schule().Halbjahr, c.half);
        EXPECT_EQ(Zeugnis().Schuljahr, QLatin1String(c.year));
        EXPECT_FALSE(Schule().Zeugnisdatum.isValid());
        EXPECT_EQ(SchulPersonal().Geschlecht, QStringLiteral("M"));
    }
    setTodayForTests(QDate());
}

TEST(SchoolRecords, ClearKeepsEnrolmentYearAndGuardians)
{
    setTodayForTests(QDate(2010, 8, 15));
    // A fresh pupil has no enrolment date. Clear sets it to today and Geschlecht to M, empties
    // name and level, and leaves Einschuljahr and the guardian fields as they were.
    TKVSchueler s;
    EXPECT_FALSE(s.Zugangsdatum.isValid());
    s.Geschlecht = QStringLiteral("W");
    s.Name = QStringLiteral("Meier");
    s.Stufe = 7;
    s.Einschuljahr = 2004;
    s.EB1Name = QStringLiteral("Eltern");
    s.EB2Anrede = QStringLiteral("Frau");
    s.Abgangsdatum = QDate(2011, 7, 1);
    s.Clear();
    EXPECT_EQ(s.Geschlecht, QStringLiteral("M"));
    EXPECT_TRUE(s.Name.isEmpty());
    EXPECT_EQ(s.Stufe, 0);
    EXPECT_EQ(s.Zugangsdatum, QDate(2010, 8, 15));
    EXPECT_FALSE(s.Abgangsdatum.isValid());
    EXPECT_EQ(s.Einschuljahr, 2004);
    EXPECT_EQ(s.EB1Name, QStringLiteral("Eltern"));
    EXPECT_EQ(s.EB2Anrede, QStringLiteral("Frau"));
    setTodayForTests(QDate());
}

TEST(SchoolRecords, NamedListsLookup)
{
    ResetSchoolRecords();
    // There are 18 named lists, each reachable by its name. With the flag true, Lookup returns an
    // unknown key itself; with false it returns an empty string.
    EXPECT_EQ(NamedLists().size(), 18);
    EXPECT_EQ(&NamedList(QStringLiteral("F-Ausbildungsberuf")), &FAusbildungsberuf());
    EXPECT_EQ(FAusbildungsberuf().Lookup(QStringLiteral("Koch"), true), QStringLiteral("Koch"));
    EXPECT_EQ(FAusbildungsberuf().Lookup(QStringLiteral("Koch"), false), QString());
    EXPECT_EQ(FAusbildungsberuf().GetKey(0), QString());

    // Lookup folds only A-Z and returns the first match, so "Ma" finds Mathematik ahead of the
    // later "ma" entry. Indexes outside the list give an empty string.
    TKVFaecher list(QStringLiteral("Test"));
    list.Add(QStringLiteral("Ä-Kürzel"), QStringLiteral("eins"));
    list.Add(QStringLiteral("MA"), QStringLiteral("Mathematik"));
    list.Add(QStringLiteral("ma"), QStringLiteral("zweiter"));
    EXPECT_EQ(list.Lookup(QStringLiteral("Ma"), false), QStringLiteral("Mathematik"));
    EXPECT_EQ(list.Lookup(QStringLiteral("ä-kürzel"), false), QString()); // only A-Z are folded
    EXPECT_EQ(list.GetKey(1), QStringLiteral("MA"));
    EXPECT_EQ(list.GetValue(2), QStringLiteral("zweiter"));
    EXPECT_EQ(list.GetValue(3), QString());
    EXPECT_EQ(list.GetValue(-1), QString());
}
