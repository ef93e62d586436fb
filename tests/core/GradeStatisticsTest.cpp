/*
 * Tests the per-pupil averages, grade counts and per-column statistics of GradeDocument. The
 * fixture builds one pupil in class 7a with grade columns of the kinds faZensurPF, faZensurWPF and
 * faZensurWF, two course columns and an absence-days column. The set helper writes one cell of
 * that pupil. The cases show that averages count only plain positive grade numbers, and that each
 * course holding exactly "E" lowers the sum by one.
 */
#include "CoreFixture.h"

#include "core/GradeDocument.h"

#include <gtest/gtest.h>

using namespace kv;
using coretest::addColumn;
using coretest::addPupil;

namespace {

class GradeStatistics : public ::testing::Test
{
protected:
    void SetUp() override
    {
        doc.ResetGradeTable();
        // Pupil column 11 would be counted if it carried a kind; it must not.
        doc.table().setText(spPersonaldaten, rowFeldart, QStringLiteral("1"));
        doc.table().setText(spPersonaldaten, rowFeldart, QString());
        de = addColumn(doc, QStringLiteral("DE"), QStringLiteral("Note_DE"), faZensurPF);
        ma = addColumn(doc, QStringLiteral("MA"), QStringLiteral("Note_MA"), faZensurPF);
        en = addColumn(doc, QStringLiteral("EN"), QStringLiteral("Note_EN"), faZensurWPF);
        fs1 = addColumn(doc, QStringLiteral("FS1"), QStringLiteral("Note_FS1"), faZensurWPF);
        fs = addColumn(doc, QStringLiteral("FS"), QStringLiteral("Note_FS"), faZensurWPF);
        su = addColumn(doc, QStringLiteral("SU"), QStringLiteral("Note_SU"), faZensurPF);
        sa = addColumn(doc, QStringLiteral("SA"), QStringLiteral("Note_SA"), faZensurPF);
        ku = addColumn(doc, QStringLiteral("KU"), QStringLiteral("Note_KU"), faZensurPF);
        wf = addColumn(doc, QStringLiteral("IN"), QStringLiteral("Note_IN"), faZensurWF);
        kma = addColumn(doc, QStringLiteral("K-MA"), QStringLiteral("Kurs_MA"), faKurs);
        ken = addColumn(doc, QStringLiteral("K-EN"), QStringLiteral("Kurs_EN"), faKurs);
        ftg = addColumn(doc, QStringLiteral("FTG"), QStringLiteral("FTG"), faFehltage);
        row = addPupil(doc, QStringLiteral("7a"), QStringLiteral("A"), QStringLiteral("B"), QString());
    }
    void set(int col, const char *text) { doc.SetCell(col, row, QString::fromUtf8(text)); }

    GradeDocument doc;
    int de, ma, en, fs1, fs, su, sa, ku, wf, kma, ken, ftg, row;
};

} // namespace

TEST_F(GradeStatistics, SubjectAveragesWithFallbacksAndECourse)
{
    set(de, "2");
    set(ma, "3");
    set(en, "2");
    set(kma, "E");
    EXPECT_DOUBLE_EQ(doc.NotendurchschnittDEMAEN(row), 2.0); // (2 + 3 + 2 - 1) / 3
    set(ken, "E");
    // With both courses at E the sum drops by two: (7 - 2) / 3 = 5/3.
    EXPECT_DOUBLE_EQ(doc.NotendurchschnittDEMAEN(row), 5.0 / 3);
    set(ken, "e"); // only exactly "E" counts
    set(kma, "G");
    // K-EN now holds "e" and K-MA holds G, so no correction applies and the average is 7/3.
    EXPECT_DOUBLE_EQ(doc.NotendurchschnittDEMAEN(row), 7.0 / 3);

    // English empty or "TG": FS1 takes its place, then FS.
    struct Case
    {
        const char *en, *fs1, *fs;
        double expected;
    } cases[] = {
        {"", "4", "6", (2 + 3 + 4) / 3.0},
        {"TG", "4", "", (2 + 3 + 4) / 3.0},
        {"", "", "6", (2 + 3 + 6) / 3.0},
        {"", "", "", 2.5},
        {"1", "4", "6", 2.0},
    };
    // In the last case English itself is 1, so FS1 and FS are ignored: (2 + 3 + 1) / 3 = 2. With
    // no English and no fallback only DE and MA remain: 2.5.
    for (const Case &c : cases) {
        set(en, c.en);
        set(fs1, c.fs1);
        set(fs, c.fs);
        EXPECT_DOUBLE_EQ(doc.NotendurchschnittDEMAEN(row), c.expected) << c.en << "/" << c.fs1 << "/" << c.fs;
    }

    // Primary school: SU, else SA; no E-course correction.
    set(kma, "E");
    set(en, "");
    set(fs1, "");
    set(fs, "");
    set(sa, "4");
    // SA stands in for the empty SU: (2 + 3 + 4) / 3 = 3, and K-MA's E changes nothing. Once SU is
    // 1 it replaces SA: (2 + 3 + 1) / 3 = 2.
    EXPECT_DOUBLE_EQ(doc.NotendurchschnittGS1(row), 3.0);
    set(su, "1");
    EXPECT_DOUBLE_EQ(doc.NotendurchschnittGS1(row), 2.0);
    set(en, "2");
    EXPECT_DOUBLE_EQ(doc.NotendurchschnittGS2(row), 2.0);
}

TEST_F(GradeStatistics, RowAveragesByKind)
{
    set(de, "2");
    set(ma, "4");
    set(en, "2-"); // signed grades enter no statistic
    set(ku, "3");
    set(wf, "6");
    // DE, MA, KU and WF count and the signed EN does not, giving 15/4. PFWPF leaves the faZensurWF
    // column out: (2 + 4 + 3) / 3 = 3.
    EXPECT_DOUBLE_EQ(doc.Notendurchschnitt(row), (2 + 4 + 3 + 6) / 4.0);
    EXPECT_DOUBLE_EQ(doc.NotendurchschnittPFWPF(row), 3.0);
    EXPECT_DOUBLE_EQ(doc.NotendurchschnittD3(row), 3.0); // only KU is left once DE, MA, EN are skipped
    set(kma, "E");
    // The E in K-MA takes one from the sum: (9 - 1) / 3 = 8/3, and for D3 (3 - 1) / 1 = 2.
    EXPECT_DOUBLE_EQ(doc.NotendurchschnittPFWPF(row), 8.0 / 3);
    EXPECT_DOUBLE_EQ(doc.NotendurchschnittD3(row), 2.0);

    // NotenAnzahl counts the row's cells holding a given grade; the signed 2- is not counted as a
    // 2.
    EXPECT_EQ(doc.NotenAnzahl(row, 2), 1);
    EXPECT_EQ(doc.NotenAnzahl(row, 6), 1);
    EXPECT_EQ(doc.NotenAnzahl(row, 5), 0);

    // A grade typed with a blank before or after it is that grade, as its cell and the report show it.
    set(ku, " 3");
    set(wf, "6 ");
    EXPECT_DOUBLE_EQ(doc.Notendurchschnitt(row), (2 + 4 + 3 + 6 - 1) / 4.0); // "E" in K-MA
    EXPECT_EQ(doc.NotenAnzahl(row, 6), 1);

    // No positive grade at all: every average is 0, the E-course correction included.
    for (int col : {de, ma, en, ku, wf})
        set(col, "");
    for (double v : {doc.Notendurchschnitt(row), doc.NotendurchschnittPFWPF(row), doc.NotendurchschnittD3(row),
                     doc.NotendurchschnittDEMAEN(row), doc.NotendurchschnittGS1(row), doc.NotendurchschnittGS2(row)})
        EXPECT_EQ(v, 0.0);
    // Rows outside the table give 0 instead of failing.
    EXPECT_EQ(doc.Notendurchschnitt(999), 0.0);
    EXPECT_EQ(doc.NotenAnzahl(-1, 2), 0);
}

TEST_F(GradeStatistics, ColumnStatistics)
{
    // After trimming, the grades 1, 2 and 3 count and the empty and TG cells are skipped: (1 + 2 +
    // 3) / 3 = 2. The absences sum to 3 + 4 - 2 = 5: the blank before 4 is ignored, the negative
    // value is added, and the empty and "x" cells add nothing.
    const char *grades[] = {"1", " 2", "", "TG", "3 "};
    const char *absences[] = {"3", "", " 4", "-2", "x"};
    // The fixture's pupil is removed so that only the five rows added here count.
    doc.table().removeRows(row);
    for (int i = 0; i < 5; ++i) {
        const int r = addPupil(doc, QStringLiteral("7a"), QString::number(i), QString(), QString());
        doc.SetCell(de, r, QString::fromUtf8(grades[i]));
        doc.SetCell(ftg, r, QString::fromUtf8(absences[i]));
    }
    doc.SetCell(de, rowBeschreibung, QStringLiteral("5")); // header rows never count
    EXPECT_DOUBLE_EQ(doc.ClassAverage(de), 2.0);
    EXPECT_EQ(doc.ColumnSum(ftg), 5);
    // Columns outside the table and a document with no table give 0.
    EXPECT_EQ(doc.ClassAverage(999), 0.0);
    EXPECT_EQ(doc.ColumnSum(-1), 0);

    GradeDocument empty;
    EXPECT_EQ(empty.ClassAverage(0), 0.0);
    EXPECT_EQ(empty.ColumnSum(0), 0);
}
