/*
 * Tests GradeDocument: reading and writing cells by label, key, position and pupil, resetting to
 * the basic table, and passing header and report data to the shared school records. The fixture
 * fixes today at 15 August 2010 and resets the shared records and the document's table. It then
 * adds two columns both labelled DE with different keys, a text column, a column with an empty
 * key, and two pupils in class 5a, keeping their indexes. TearDown clears the main-window hooks
 * and the test clock so neither carries over into later tests.
 */
#include "CoreFixture.h"

#include "core/GradeDocument.h"
#include "core/Kvdate.h"
#include "core/MainWindowHooks.h"
#include "core/kvSchule.h"

#include <gtest/gtest.h>

using namespace kv;
using coretest::addColumn;
using coretest::addPupil;

namespace {

class GradeDocumentTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        setTodayForTests(QDate(2010, 8, 15));
        // The shared school records outlive each test, so they are reset here together with the
        // table.
        ResetSchoolRecords();
        doc.ResetGradeTable();
        de = addColumn(doc, QStringLiteral("DE"), QStringLiteral("Note_DE"), faZensurPF);
        // dup shares the label DE with de, so label lookups must pick the leftmost column while
        // dup stays reachable through its own key.
        dup = addColumn(doc, QStringLiteral("DE"), QStringLiteral("Note_DE2"), faZensurPF);
        tav = addColumn(doc, QStringLiteral("T-AV"), QStringLiteral("Text_Arbeitsverhalten@zeugnis"), faTextfeld);
        // An info column with an empty key, which ListFieldKeys must leave out.
        addColumn(doc, QStringLiteral("X"), QString(), faInfofeld);
        p1 = addPupil(doc, QStringLiteral("5a"), QStringLiteral("Meier"), QStringLiteral("Anna"),
                      QStringLiteral("01.02.2000"));
        p2 = addPupil(doc, QStringLiteral("5a"), QStringLiteral("Schulz"), QStringLiteral("Ben"),
                      QStringLiteral("03.04.2000"));
    }
    void TearDown() override
    {
        setMainWindowHooks(nullptr);
        setTodayForTests(QDate());
    }

    GradeDocument doc;
    // Column and row indexes returned by addColumn and addPupil, used by the tests instead of
    // fixed numbers.
    int de = 0, dup = 0, tav = 0, p1 = 0, p2 = 0;
};

} // namespace

TEST_F(GradeDocumentTest, ResetGivesTheEmptyTableAndKeepsFormAndFlags)
{
    // A separate document whose fields are set before the reset, to show which ones
    // ResetGradeTable clears and which it keeps.
    GradeDocument d;
    d.Lehrer = QStringLiteral("Frau X");
    d.Konferenzdatum = QStringLiteral("1.1.2010");
    d.Zeugnisformular = QStringLiteral("/forms/a.zoz");
    d.setModified(true);
    d.GradeFilePassword = QStringLiteral("pw");
    d.Schuljahr = QStringLiteral("2001/2002");
    d.ResetGradeTable();

    // The basic table has 4 rows and 12 columns from SNR to M. The school year and half year come
    // from the fixed 15 August 2010, giving 2010/2011 and half 1.
    EXPECT_EQ(d.table().rowCount(), 4);
    EXPECT_EQ(d.table().colCount(), 12);
    EXPECT_EQ(d.table().rowTexts(0), (QStringList{"SNR", "Schulform", "Stufe", "Kl.", "Name", "Vorname", " Schüler",
                                                  "G", "Geburtstag", "Geburtsort", "Z1", "M"}));
    EXPECT_EQ(d.FindColumnByLabel(QStringLiteral("Kl.")), 3);
    EXPECT_EQ(d.FindColumnByLabel(QStringLiteral("Klasse")), -1);
    EXPECT_EQ(d.Schuljahr, QStringLiteral("2010/2011"));
    EXPECT_EQ(d.Halbjahr, 1);
    // Teacher and conference date are cleared and the signatures get their default texts. The
    // modified flag, the password and the form path survive the reset.
    EXPECT_TRUE(d.Lehrer.isEmpty());
    EXPECT_TRUE(d.Konferenzdatum.isEmpty());
    EXPECT_EQ(d.UnterschriftSL, QStringLiteral("Schulleiterin oder Schulleiter"));
    EXPECT_EQ(d.UnterschriftKL, QStringLiteral("Klassenlehrerin oder Klassenlehrer"));
    EXPECT_EQ(d.Zeugnisformular, QStringLiteral("/forms/a.zoz"));
    EXPECT_TRUE(d.GradeFileModified());
    EXPECT_EQ(d.GradeFilePassword, QStringLiteral("pw"));
    // Row 1 and the last column M have zero size, while the pupil column " Schüler" has a positive
    // width.
    EXPECT_EQ(d.table().rowHeight(1), 0);
    EXPECT_EQ(d.table().colWidth(11), 0);
    EXPECT_GT(d.table().colWidth(6), 0);
}

TEST_F(GradeDocumentTest, ResetLaysOutTheDataAndTellsTheWindow)
{
    // The checks run inside the slot, so they see the table at the moment tableReset is emitted,
    // already in its basic layout.
    int resets = 0;
    QObject::connect(&doc, &GradeDocument::tableReset, [&] {
        ++resets;
        // the window's layout starts from the basic one
        EXPECT_EQ(doc.table().text(spKlasse, rowFachkuerzel), QStringLiteral("Kl."));
        EXPECT_EQ(doc.table().rowHeight(rowFeldname), 0);
    });
    doc.ResetGradeTable();
    EXPECT_EQ(resets, 1);
    GradeDocument other;
    other.ResetGradeTable(); // another document tells only its own listeners
    EXPECT_EQ(resets, 1);
}

TEST_F(GradeDocumentTest, LabelAndKeyLookupsUseTheLeftmostColumnAndReportMisses)
{
    // p1 gets text in both DE columns and p2 only a mark, so each lookup shows which column it
    // reached and that text and mark are kept apart.
    doc.SetCell(de, p1, QStringLiteral("2"));
    doc.SetCell(dup, p1, QStringLiteral("5"));
    doc.SetMark(de, p2, 99);
    // Making p1 the current row lets row -1 stand for it in the reading lookups.
    doc.table().setCurrentCell(0, p1);

    EXPECT_EQ(doc.FindColumnByLabel(QStringLiteral("DE")), de);
    EXPECT_EQ(doc.GetCellByLabel(p1, QStringLiteral("DE")), QStringLiteral("2"));
    EXPECT_EQ(doc.GetCellByLabel(-1, QStringLiteral("DE")), QStringLiteral("2")); // current row
    EXPECT_EQ(doc.GetCellByKey(p1, QStringLiteral("Note_DE2")), QStringLiteral("5"));
    EXPECT_EQ(doc.GetCellByLabel(p1, QStringLiteral("de")), QString()); // case-sensitive
    // Pupil columns carry empty keys: an empty key must not find (and let a writer overwrite) one of them.
    EXPECT_EQ(doc.FindColumnByKey(QString()), -1);
    EXPECT_EQ(doc.SetCellByKey(p1, QString(), QStringLiteral("x")), -1);
    EXPECT_EQ(doc.GetCell(0, p1), QString());
    // A row beyond the table reads as empty text instead of failing.
    EXPECT_EQ(doc.GetCellByKey(999, QStringLiteral("Note_DE")), QString());

    // GetCellAndMarkByKey returns text and mark together. A found cell without a mark gives mark
    // 0, while a missing key or a row beyond the table gives empty text with mark -1.
    struct Case
    {
        int row;
        const char *key;
        const char *text;
        int mark;
    } cases[] = {
        {p1, "Note_DE", "2", 0}, {p2, "Note_DE", "", 99},  {p1, "Note_XX", "", -1},
        {-1, "Note_DE", "2", 0}, {999, "Note_DE", "", -1},
    };
    for (const Case &c : cases) {
        const TKVZellwert v = doc.GetCellAndMarkByKey(c.row, QLatin1String(c.key));
        EXPECT_EQ(v.Text, QLatin1String(c.text)) << c.key << c.row;
        EXPECT_EQ(v.Anmerkung, c.mark) << c.key << c.row;
    }

    // Setters return the column written, or -1. Unlike the readers they do not treat row -1 as the
    // current row. A row beyond the table is not written and no rows are added, as the unchanged
    // count of 6 (4 basic rows plus 2 pupils) shows.
    EXPECT_EQ(doc.SetCellByKey(p2, QStringLiteral("Note_XX"), QStringLiteral("1")), -1);
    EXPECT_EQ(doc.SetCellByLabel(p2, QStringLiteral("DE"), QStringLiteral("3")), de);
    EXPECT_EQ(doc.GetCell(de, p2), QStringLiteral("3"));
    EXPECT_EQ(doc.GetMark(de, p2), 99);                                                  // writing text keeps the mark
    EXPECT_EQ(doc.SetCellByKey(-1, QStringLiteral("Note_DE"), QStringLiteral("1")), -1); // no current-row rule
    EXPECT_EQ(doc.SetCellByLabel(999, QStringLiteral("DE"), QStringLiteral("1")), -1);
    EXPECT_EQ(doc.table().rowCount(), 6);
}

TEST_F(GradeDocumentTest, SubjectColumnLookupsNeverHitPupilColumns)
{
    // Column 4 is the pupil Name column, which the subject lookup must pass over and report as -1.
    EXPECT_EQ(doc.FindColumnByLabel(QStringLiteral("Name")), 4);
    EXPECT_EQ(doc.FindSubjectColumnByLabel(QStringLiteral("Name")), -1);
    EXPECT_EQ(doc.FindSubjectColumnByKey(QStringLiteral("Note_DE")), de);
}

TEST_F(GradeDocumentTest, FindPupilRowNeedsAllFourExactValuesAndSearchesPupilRowsOnly)
{
    // Values are compared as stored text, so 3.4.2000 does not find the row stored as 03.04.2000,
    // and the class has to match as well.
    EXPECT_EQ(doc.FindPupilRow(QStringLiteral("Schulz"), QStringLiteral("Ben"), QStringLiteral("03.04.2000"),
                               QStringLiteral("5a")),
              p2);
    EXPECT_EQ(doc.FindPupilRow(QStringLiteral("Schulz"), QStringLiteral("Ben"), QStringLiteral("3.4.2000"),
                               QStringLiteral("5a")),
              -1);
    EXPECT_EQ(doc.FindPupilRow(QStringLiteral("Schulz"), QStringLiteral("Ben"), QStringLiteral("03.04.2000"),
                               QStringLiteral("5b")),
              -1);
    // The empty header cells of rows 2 and 3 must not count as a pupil with empty data.
    EXPECT_EQ(doc.FindPupilRow(QString(), QString(), QString(), QString()), -1);
    // Once a real pupil with four empty values exists, the same search finds that row.
    const int empty = addPupil(doc, QString(), QString(), QString(), QString());
    EXPECT_EQ(doc.FindPupilRow(QString(), QString(), QString(), QString()), empty);
    // the pupil dialog stores an empty birth date as its mask: it is the same "no date" as an import's ""
    const int masked = addPupil(doc, QStringLiteral("5a"), QStringLiteral("Ohne"), QStringLiteral("Datum"),
                                QStringLiteral("  .  .    "));
    // The masked date and an empty birth date count as equal, but a real date still does not match
    // the masked one.
    EXPECT_EQ(doc.FindPupilRow(QStringLiteral("Ohne"), QStringLiteral("Datum"), QString(), QStringLiteral("5a")),
              masked);
    EXPECT_EQ(doc.FindPupilRow(QStringLiteral("Ohne"), QStringLiteral("Datum"), QStringLiteral("01.01.2010"),
                               QStringLiteral("5a")),
              -1);
}

TEST_F(GradeDocumentTest, ListFieldKeysSkipsEmptyKeysAndKeepsExistingSuffix)
{
    // Keys come back in column order with @zeugnis appended unless already present, and the info
    // column's empty key is left out.
    EXPECT_EQ(doc.ListFieldKeys(),
              (QStringList{"Note_DE@zeugnis", "Note_DE2@zeugnis", "Text_Arbeitsverhalten@zeugnis"}));
    // The list-filling overload replaces what the list held, so for a document without columns
    // "old" is gone and the list is empty.
    QStringList list{QStringLiteral("old")};
    GradeDocument empty;
    empty.ListFieldKeys(list);
    EXPECT_TRUE(list.isEmpty());
}

TEST_F(GradeDocumentTest, PersonalFieldsByName)
{
    // Personal data is one #-separated cell, and each name maps to a position in it: Religion 1st,
    // Strasse 3rd, PLZ 4th, EMail 8th, EB2 10th. Wrongly cased or unknown names, absent trailing
    // fields and rows beyond the table give an empty string.
    doc.SetCell(spPersonaldaten, p1, QStringLiteral("EV#DE#Weg 1#12345#Ort#0123#fax#a@b.de#Eltern1#Eltern2"));
    doc.SetCell(spPersonaldaten, p2, QStringLiteral("RK#DE#Weg 2"));
    struct Case
    {
        int row;
        const char *name;
        const char *expected;
    } cases[] = {
        {p1, "Religion", "EV"}, {p1, "PLZ", "12345"},  {p1, "EMail", "a@b.de"},  {p1, "EB2", "Eltern2"},
        {p1, "religion", ""},   {p1, "Name", ""},      {p2, "Strasse", "Weg 2"}, {p2, "PLZ", ""},
        {p2, "EB2", ""},        {999, "Religion", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(doc.GetPersonalField(c.row, QLatin1String(c.name)), QLatin1String(c.expected)) << c.name;
    // Text without any # is the whole first field, so it is returned as Religion.
    doc.SetCell(spPersonaldaten, p2, QStringLiteral("nur Religion"));
    EXPECT_EQ(doc.GetPersonalField(p2, QStringLiteral("Religion")), QStringLiteral("nur Religion"));
}

TEST_F(GradeDocumentTest, LoadPupilRecordFillsThePupilWithClassAndLevel)
{
    // Schueler() is the shared pupil record; the stale SNR shows that loading a row clears it
    // first.
    TKVSchueler &s = Schueler();
    s.SNR = QStringLiteral("stale");
    doc.SetCell(spGeschlecht, p1, QStringLiteral("weiblich"));
    doc.SetCell(spGeburtsort, p1, QStringLiteral("Celle"));
    doc.SetCell(spStufe, p1, QStringLiteral("5"));
    // The gender text "weiblich" is stored as "w", the class comes from the Kl. cell, and the
    // level is stored as a number. The enrolment date is the fixed today that clearing sets.
    doc.LoadPupilRecord(p1);
    EXPECT_EQ(s.Name, QStringLiteral("Meier"));
    EXPECT_EQ(s.Vorname, QStringLiteral("Anna"));
    EXPECT_EQ(s.Geschlecht, QStringLiteral("w"));
    EXPECT_EQ(s.Geburtsdatum, QDate(2000, 2, 1));
    EXPECT_EQ(s.Geburtsort, QStringLiteral("Celle"));
    EXPECT_EQ(s.Klasse, QStringLiteral("5a"));
    EXPECT_EQ(s.Stufe, 5);
    EXPECT_TRUE(s.SNR.isEmpty());
    EXPECT_EQ(s.Zugangsdatum, QDate(2010, 8, 15));

    // A birth date that does not parse leaves Geburtsdatum invalid.
    doc.SetCell(spGeburtstag, p2, QStringLiteral("irgendwann"));
    doc.LoadPupilRecord(p2);
    EXPECT_FALSE(s.Geburtsdatum.isValid());
    EXPECT_EQ(s.Geschlecht, QString()); // an empty "G" cell gives no gender, not the cleared "M"

    // A row beyond the table still clears the record, so the name ends up empty.
    doc.LoadPupilRecord(999);
    EXPECT_TRUE(s.Name.isEmpty());
}

TEST_F(GradeDocumentTest, SyncReportDataAndHeaderCellsRoundTrip)
{
    // SyncReportData copies the document's report fields into the shared school record. It parses
    // the issue date and leaves an empty conference date invalid.
    doc.Schuljahr = QStringLiteral("2009/2010");
    doc.Halbjahr = 2;
    doc.Ausstellungsdatum = QStringLiteral("01.07.2010");
    doc.Ausstellungsort = QStringLiteral("Celle");
    doc.Elternsprechtag = QStringLiteral("Mo");
    doc.Unterrichtsbeginn = QStringLiteral("08.08.2010");
    doc.Konferenzdatum = QString();
    doc.Lehrer = QStringLiteral("Frau #Meier");
    doc.SchuleName = QStringLiteral("Schule");
    doc.SyncReportData();
    const TKVSchule &s = Schule();
    EXPECT_EQ(s.Schuljahr, QStringLiteral("2009/2010"));
    EXPECT_EQ(s.Halbjahr, 2);
    EXPECT_EQ(s.Ort, QStringLiteral("Celle"));
    EXPECT_EQ(s.Zeugnisdatum, QDate(2010, 7, 1));
    EXPECT_FALSE(s.Konferenzdatum.isValid());
    EXPECT_EQ(s.Unterrichtsbeginn, QStringLiteral("08.08.2010"));

    // Row 1 holds the file tag in column 0 and #-joined report fields in columns 3 and 4. A #
    // inside the teacher's name becomes a blank so it cannot split the field.
    doc.WriteHeaderCells(QStringLiteral("KVX-ZONoten_1"), QStringLiteral("NI\\a.zoz"));
    EXPECT_EQ(doc.GetCell(0, 1), QStringLiteral("KVX-ZONoten_1"));
    EXPECT_EQ(doc.GetCell(3, 1), QStringLiteral("01.07.2010#Celle#Mo#08.08.2010#"));
    EXPECT_EQ(doc.GetCell(4, 1), QStringLiteral("Frau  Meier#Schule#Schulleiterin oder Schulleiter#"
                                                "Klassenlehrerin oder Klassenlehrer"));
    // Only the table is copied into a fresh document, so reading its header cells proves the cells
    // alone carry these fields and the form path; the teacher keeps the blank that replaced the #.
    GradeDocument copy;
    copy.table() = doc.table();
    EXPECT_EQ(copy.ReadHeaderCells(), QStringLiteral("NI\\a.zoz"));
    EXPECT_EQ(copy.Schuljahr, doc.Schuljahr);
    EXPECT_EQ(copy.Halbjahr, 2);
    EXPECT_EQ(copy.Unterrichtsbeginn, doc.Unterrichtsbeginn);
    EXPECT_EQ(copy.Lehrer, QStringLiteral("Frau  Meier"));
    EXPECT_EQ(copy.UnterschriftKL, doc.UnterschriftKL);
}
