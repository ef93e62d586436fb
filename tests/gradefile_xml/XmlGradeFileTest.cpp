/*
 * Tests reading and writing of XML grade files. Files are saved with
 * XmlGradeFile::SaveXmlGradeFile and mostly opened through GradeFileCommands::openWithQuestions.
 * That command asks its questions and shows its messages through the fixture's RecordingUi, where
 * answers are queued beforehand and each ask is recorded for checking. Tables are compared with
 * compareTables, which returns an empty string when they match. Other tests call the reader alone
 * with preset GradeFileAnswers, compare the one-pass reader with LoadDocument on a parsed
 * XmlElement tree, and cover the XML layer, date parsing and an xmllint check. The fixture pins
 * today's date in SetUp so that written files carry a fixed Datum.
 */
#include "GradeFileXmlSupport.h"
#include "TestSupport.h"

#include "core/GradeDocument.h"
#include "core/Kvdate.h"
#include "gradefile/GradeFileFormats.h"
#include "gradefile/XmlGradeFile.h"
#include "mainwindow/GradeFileCommands.h"
#include "platform/ui/RecordingUi.h"
#include "platform/xml/XmlDocument.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace kv;
using kvtest::compareTables;
using kvtest::fillSampleClass;

namespace {

// The product name and version reappear as Programm and Programmversion at the head of a written
// file, as the first round-trip test checks. formsDir is the folder that stored class-form paths
// are resolved under.
GradeFileEnvironment env()
{
    GradeFileEnvironment e;
    e.productName = QStringLiteral("KVX Zensoria light");
    e.productVersion = QStringLiteral("1.0.0.0");
    e.formsDir = QStringLiteral("/forms/");
    return e;
}

class XmlGradeFileTest : public ::testing::Test
{
protected:
    // With today fixed to 29 Jan 2010, every written file carries
    // <Datum>2010-01-29T00:00:00Z</Datum>.
    void SetUp() override { setTodayForTests(QDate(2010, 1, 29)); }
    void TearDown() override { setTodayForTests(QDate()); }
    QString path(const QString &name) const { return m_dir.path() + QLatin1Char('/') + name; }
    QString write(const QString &name, const QByteArray &bytes) const
    {
        kvtest::writeFile(path(name), bytes);
        return path(name);
    }
    // Open as the file commands do it: the questions are asked there, the messages shown there.
    static GradeFileOpenResult open(GradeDocument &doc, const QString &file, const GradeFileEnvironment &e = env())
    {
        return GradeFileCommands::openWithQuestions(*GradeFileFormats::byExtension(QStringLiteral(".xml")), doc, file,
                                                    e);
    }

    QTemporaryDir m_dir;
    // The file commands' questions and messages are recorded here. Tests queue answers with
    // answer, clear the record between cases, and read it back with asked and texts.
    RecordingUi m_ui;
};

// The PGC and body are pasted in unescaped, so a test can put any bytes there. The school year
// 2011/2012 and half-year 1 are always present, and root renames the outer element.
QByteArray minimalFile(const QByteArray &pgc, const QByteArray &body, const QByteArray &root = "Zeugnisdaten")
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<" + root + "><Programm>KVX Zensoria light</Programm><PGC>" +
           pgc + "</PGC><Schuljahr>2011/2012</Schuljahr><Halbjahr>1</Halbjahr>" + body + "</" + root + ">\n";
}

} // namespace

TEST_F(XmlGradeFileTest, WrittenFileReadsBackAsTheSameTable)
{
    GradeDocument doc;
    fillSampleClass(doc, 4, 6);
    ASSERT_TRUE(XmlGradeFile::SaveXmlGradeFile(doc, path("k.xml"), env()));
    const QByteArray bytes = kvtest::readFile(path("k.xml"));
    // Fixes the order and tab indentation of the header elements; the Datum value comes from the
    // date pinned in SetUp.
    EXPECT_TRUE(bytes.startsWith("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Zeugnisdaten>\n\t<Programm>KVX Zensoria "
                                 "light</Programm>\n\t<Programmversion>1.0.0.0</Programmversion>\n\t<PGC>KVXZGD</PGC>\n"
                                 "\t<Datum>2010-01-29T00:00:00Z</Datum>\n"));
    EXPECT_TRUE(bytes.contains("<Zeugnisformular>Zeugnis NI\\A.zoz</Zeugnisformular>"));
    EXPECT_TRUE(bytes.contains("<Zeugnis SJ=\"2009/2010\" HJ=\"2\">\n\t\t\t<SNR>100</SNR>"));
    EXPECT_TRUE(bytes.contains("<Geburtsdatum>1998-03-01T00:00:00Z</Geburtsdatum>"));
    EXPECT_TRUE(bytes.contains("<S F=\"Note_DE\" KZ=\"K0\" A=\"1\" PX=\"30\">"));
    EXPECT_TRUE(bytes.contains("<Fach F=\"Note_DE\" AM=\"1\">1</Fach>")); // pupil 0, column 12
    EXPECT_TRUE(bytes.contains("<Fach F=\"Text_AV\">2</Fach>"));          // no mark, no "AM"
    // The writer puts no UTF-8 byte order mark at the start or anywhere else.
    EXPECT_FALSE(bytes.contains("\xEF\xBB\xBF"));

    GradeDocument back;
    // Marked as modified before opening, so the check below shows that a successful open clears
    // the flag.
    back.setModified(true);
    ASSERT_EQ(open(back, path("k.xml")), GradeFileOpenResult::Ok);
    EXPECT_TRUE(compareTables(doc, back).isEmpty()) << qPrintable(compareTables(doc, back));
    EXPECT_FALSE(back.GradeFileModified());
    // The file has a column table, so opening it asks nothing.
    EXPECT_TRUE(m_ui.asked().isEmpty());
}

TEST_F(XmlGradeFileTest, PupilFieldsFollowTheFileRules)
{
    GradeDocument doc;
    fillSampleClass(doc, 7, 1);
    GradeTable &t = doc.table();
    // A birth date the program cannot read is kept as the text it is; the empty date mask stays empty. A level is
    // written as a number where it is one.
    const struct
    {
        const char *birthday;
        const char *stufe;
        const char *birthdayBack;
        const char *stufeBack;
    } rows[] = {
        {"01.01.1990", "", "01.01.1990", "0"},
        {"1990", "Q1", "01.01.1990", "Q1"}, // a level of the upper school is
                                            // kept, not turned into 0
        {"kein Datum", "12", "kein Datum", "12"},
        {"01.01.1900", "05", "", "5"},
        {"", "-3", "", "-3"},
        {"31.02.2014", "5", "31.02.2014", "5"},
        {"  .  .    ", "5", "", "5"},
    };
    const int count = int(std::size(rows));
    for (int i = 0; i < count; ++i) {
        // Pupil rows start at 4; seven pupils give rows 4 to 10, one per case in rows.
        t.setText(spGeburtstag, 4 + i, QString::fromUtf8(rows[i].birthday));
        t.setText(spStufe, 4 + i, QString::fromUtf8(rows[i].stufe));
    }
    // The stored name is overwritten with other text, yet it comes back as "Müßig0, Jörg", so the
    // name cell is not round-tripped as stored.
    t.setText(spSchueler, 4, QStringLiteral("wird neu gebildet"));
    // The personal data is one cell of parts separated by "#"; the written file shows its first
    // two parts as Religion and Staat.
    t.setText(spPersonaldaten, 4, QStringLiteral("rk#D#Weg 1#1#Ort#T#F#E#V#M"));
    ASSERT_TRUE(XmlGradeFile::SaveXmlGradeFile(doc, path("p.xml"), env()));
    const QByteArray written = kvtest::readFile(path("p.xml"));
    EXPECT_TRUE(written.contains("<Religion>rk</Religion>\n\t\t\t<Staat>D</Staat>"));
    // An empty level is written as 0 and "05" as 5, while Q1 and -3 are written as they stand.
    for (const char *level : {"<Stufe>0</Stufe>", "<Stufe>Q1</Stufe>", "<Stufe>5</Stufe>", "<Stufe>-3</Stufe>"})
        EXPECT_TRUE(written.contains(level)) << level;
    GradeDocument back;
    ASSERT_EQ(open(back, path("p.xml")), GradeFileOpenResult::Ok);
    for (int i = 0; i < count; ++i) {
        EXPECT_EQ(back.GetCell(spGeburtstag, 4 + i), QString::fromUtf8(rows[i].birthdayBack)) << i;
        EXPECT_EQ(back.GetCell(spStufe, 4 + i), QString::fromUtf8(rows[i].stufeBack)) << i;
    }
    EXPECT_EQ(back.GetCell(spSchueler, 4), QStringLiteral("Müßig0, Jörg"));
    // Religion and nationality come back with the other parts: a report printed after reopening still shows them.
    EXPECT_EQ(back.GetCell(spPersonaldaten, 4), QStringLiteral("rk#D#Weg 1#1#Ort#T#F#E#V#M"));
}

TEST_F(XmlGradeFileTest, EmptyAndTooSmallTables)
{
    GradeDocument doc;
    fillSampleClass(doc, 0, 3);
    ASSERT_TRUE(XmlGradeFile::SaveXmlGradeFile(doc, path("leer.xml"), env()));
    // A class without pupils still writes an empty Zeugnisse element.
    EXPECT_TRUE(kvtest::readFile(path("leer.xml")).contains("<Zeugnisse/>"));
    GradeDocument back;
    ASSERT_EQ(open(back, path("leer.xml")), GradeFileOpenResult::Ok);
    EXPECT_TRUE(compareTables(doc, back).isEmpty()) << qPrintable(compareTables(doc, back));

    GradeDocument none; // 0 x 0 after a rejected file
    // Saving a 0 x 0 document reports success but creates no file.
    EXPECT_TRUE(XmlGradeFile::SaveXmlGradeFile(none, path("nichts.xml"), env()));
    EXPECT_FALSE(QFile::exists(path("nichts.xml")));
}

TEST_F(XmlGradeFileTest, RandomTablesSurviveTheRoundTrip)
{
    // The fixed seed makes the 60 random tables identical on every run, so a failure at index i
    // can be reproduced.
    std::mt19937 rng(4711);
    for (int i = 0; i < 60; ++i) {
        GradeDocument doc;
        kvtest::fillRandomTable(doc, rng);
        const QString file = path(QStringLiteral("r%1.xml").arg(i));
        ASSERT_TRUE(XmlGradeFile::SaveXmlGradeFile(doc, file, env()));
        GradeDocument back;
        ASSERT_EQ(open(back, file), GradeFileOpenResult::Ok) << i;
        ASSERT_TRUE(compareTables(doc, back).isEmpty()) << qPrintable(compareTables(doc, back)) << i;
    }
}

TEST_F(XmlGradeFileTest, ProgramGroupCodeAndNamesIgnoreCaseOnlyWhereAllowed)
{
    // Element names in any case and any root name are accepted.
    GradeDocument doc;
    // The element names vary in case, the root is named Wurzel and there is no Halbjahr; the
    // attributes f, kz, a, px and am are lower case too.
    ASSERT_EQ(
        open(doc, write("a.xml", "<Wurzel><pgc>KVXZGD</pgc><SCHULJAHR>2011/2012</SCHULJAHR><z-tabelle><s f=\"Note_DE\" "
                                 "kz=\"DE\" a=\"1\" px=\"40\">Deutsch</s></z-tabelle><ZEUGNISSE><zeugnis><name>A"
                                 "</name><FAECHER><fach f=\"Note_DE\" am=\"2\">3</fach></FAECHER></zeugnis>"
                                 "</ZEUGNISSE></Wurzel>")),
        GradeFileOpenResult::Ok);
    EXPECT_EQ(doc.Schuljahr, QStringLiteral("2011/2012"));
    EXPECT_EQ(doc.Halbjahr, 0); // missing half-year gives 0
    EXPECT_EQ(doc.GetCellByKey(4, QStringLiteral("Note_DE")), QStringLiteral("3"));
    // Column 12 is the first subject column and row 4 the first pupil; the mark 2 comes from
    // am="2".
    EXPECT_EQ(doc.GetMark(12, 4), 2);
    // The column width comes from px="40".
    EXPECT_EQ(doc.table().colWidth(12), 40);

    // The code itself must match exactly.
    for (const QByteArray &pgc : {QByteArray("kvxzgd"), QByteArray(""), QByteArray("KVXZGD ")}) {
        m_ui.clear();
        GradeDocument bad;
        bad.setModified(true);
        EXPECT_EQ(open(bad, write("b.xml", minimalFile(pgc, "<Z-Tabelle/>"))), GradeFileOpenResult::Rejected);
        // A rejected file leaves a 0 x 0 table but does not touch the modified flag set before
        // opening.
        EXPECT_EQ(bad.table().rowCount(), 0);
        EXPECT_EQ(bad.table().colCount(), 0);
        EXPECT_TRUE(bad.GradeFileModified());
        // A rejection produces one recorded message that points the user to the import command.
        ASSERT_EQ(m_ui.asked().size(), 1);
        EXPECT_EQ(m_ui.asked()[0].title, QStringLiteral("Notendatei öffnen"));
        EXPECT_EQ(m_ui.asked()[0].instruction, QStringLiteral("Datei enthält keine gültigen Daten"));
        EXPECT_TRUE(m_ui.asked()[0].content.contains(QStringLiteral("\"Datei>Daten importieren\"")));
    }
}

// The class form is read below the forms folder only: found without regard to case, missing when it leaves it.
TEST_F(XmlGradeFileTest, ClassFormStaysInsideTheFormsFolder)
{
    const QString forms = path(QStringLiteral("Formulare/"));
    ASSERT_TRUE(QDir().mkpath(forms + QStringLiteral("Zeugnis NI")));
    ASSERT_TRUE(kvtest::writeFile(forms + QStringLiteral("Zeugnis NI/A.zoz"), "x"));
    GradeFileEnvironment e = env();
    e.formsDir = forms;
    const struct
    {
        const char *stored;
        QString expected;
    } cases[] = {
        {"Zeugnis NI\\A.zoz", forms + QStringLiteral("Zeugnis NI/A.zoz")},
        {"zeugnis ni\\a.ZOZ", forms + QStringLiteral("Zeugnis NI/A.zoz")},
        {"Neu\\B.zoz", forms + QStringLiteral("Neu/B.zoz")},
        {"", QString()},
        {"..\\..\\geheim.zoz", QString()},
        {"Zeugnis NI\\..\\..\\x.zoz", QString()},
        {"\\etc\\x.zoz", QString()},
        {"C:\\Formulare\\x.zoz", QString()},
    };
    // A stored path that differs in case resolves to the name on disk. A folder that does not
    // exist, as in Neu\B.zoz, is still joined under the forms folder. Empty, parent-step, rooted
    // and drive paths give an empty Zeugnisformular, yet the open still succeeds.
    for (const auto &c : cases) {
        GradeDocument doc;
        const QByteArray body = "<Zeugnisformular>" + QByteArray(c.stored) + "</Zeugnisformular><Z-Tabelle/>";
        ASSERT_EQ(open(doc, write("f.xml", minimalFile("KVXZGD", body)), e), GradeFileOpenResult::Ok);
        EXPECT_EQ(doc.Zeugnisformular, c.expected) << c.stored;
    }
}

// The one-pass reader and the element tree read every file alike: first element of a name, names in any
// case, layout whitespace, mixed content, nested and repeated elements.
TEST_F(XmlGradeFileTest, OnePassReaderMatchesTheTree)
{
    // File 1 repeats and nests elements and mixes their case. File 2 puts its Z-Tabelle one level
    // deeper, under Tief. File 3 places Programm before PGC and uses kind A="3" of the
    // subject-teacher program.
    const QByteArray files[] = {
        minimalFile("KVXZGD",
                    "<Lehrer>Erst</Lehrer><lehrer>Zweit</lehrer><Z-Tabelle><S F=\"Note_DE\" f=\"x\" KZ=\"DE\" A=\"2\" "
                    "PX=\"abc\"> Deutsch <b/>!</S><X/><S F=\"Note_DE\" KZ=\"D2\"/><S KZ=\"leer\"/></Z-Tabelle>"
                    "<Z-Tabelle><S F=\"Note_EN\"/></Z-Tabelle><Zeugnisse><Zeugnis><Name> A </Name><NAME>B</NAME>"
                    "<Vorname>V<i>x</i>w</Vorname><Geburtsdatum>1990-02-03T12:00:00Z</Geburtsdatum><Stufe> 7</Stufe>"
                    "<Strasse>a#b</Strasse><Faecher><Fach F=\"Note_DE\" AM=\"99\">1</Fach><Fach>ohne</Fach>"
                    "<Fach F=\"Note_DE\">2</Fach><Fach F=\"Note_EN\" AM=\"x\">3</Fach><Other F=\"Note_DE\">9</Other>"
                    "</Faecher><Faecher><Fach F=\"Note_DE\">8</Fach></Faecher></Zeugnis>\n\t<Pause/>\n"
                    "<zeugnis><faecher>\n\t<fach f=\"note_de\">4</fach>\n\t<FACH F=\"Note_DE\" am=\"2\">\n"
                    "\t</FACH></faecher></zeugnis></Zeugnisse><Zeugnisse><Zeugnis/></Zeugnisse>"),
        "<R><PGC>KVXZGD</PGC><Programm>KVX Zensoria Fachlehrer</Programm><Tief><Z-Tabelle><S F=\"a\"/></Z-Tabelle>"
        "</Tief><Zeugnisse><Zeugnis><SNR>1</SNR></Zeugnis></Zeugnisse></R>",
        "<R><Programm>KVX Zensoria Fachlehrer</Programm><PGC>KVXZGD</PGC><Z-Tabelle><S F=\"a\" A=\"3\"/></Z-Tabelle>"
        "</R>",
    };
    int i = 0;
    for (const QByteArray &bytes : files) {
        GradeDocument streamed;
        ASSERT_EQ(open(streamed, write("s.xml", bytes)), GradeFileOpenResult::Ok) << i;
        GradeDocument tree;
        // The tree path starts from a reset table; 4 rows and 12 columns is the reset state, as
        // the bad-input test shows.
        tree.ResetGradeTable();
        XmlElement root;
        ASSERT_TRUE(XmlDocument::parse(bytes, root));
        ASSERT_EQ(XmlGradeFile::LoadDocument(tree, root, env()).status, GradeFileReadResult::Status::Ok) << i;
        EXPECT_TRUE(compareTables(tree, streamed).isEmpty()) << qPrintable(compareTables(tree, streamed)) << i;
        // Besides the cells, the current cell position must also agree between the two paths.
        EXPECT_EQ(tree.table().currentCol(), streamed.table().currentCol()) << i;
        EXPECT_EQ(tree.table().currentRow(), streamed.table().currentRow()) << i;
        ++i;
    }
    GradeDocument doc;
    ASSERT_EQ(open(doc, write("s.xml", files[0])), GradeFileOpenResult::Ok);
    EXPECT_EQ(doc.Lehrer, QStringLiteral("Erst"));
    // Twelve fixed columns plus the three S elements of the first Z-Tabelle make 15; the X element
    // between them and the second Z-Tabelle add nothing.
    EXPECT_EQ(doc.table().colCount(), 15);
    // The description joins the text around the empty child element b and keeps its leading and
    // trailing spaces.
    EXPECT_EQ(doc.GetCell(12, rowBeschreibung), QStringLiteral(" Deutsch !"));
    // The first of Name and NAME wins, and its surrounding spaces are kept.
    EXPECT_EQ(doc.GetCell(spName, 4), QStringLiteral(" A "));
    EXPECT_EQ(doc.GetCell(12, 4), QStringLiteral("2"));
    // The mark 99 from AM is taken as it stands.
    EXPECT_EQ(doc.GetMark(12, 4), 99);
    // The second value of a key that two columns carry goes into the second of them, at its own place.
    EXPECT_EQ(doc.GetCell(13, 5), QStringLiteral("\n\t"));
    EXPECT_EQ(doc.GetMark(13, 5), 2);
    EXPECT_EQ(doc.GetCell(12, 5), QString());
}

// Two columns of one key (a column import adds one for another title) and a column without key keep their own
// values and marks through saving and opening; a key the column table has once still takes the later value.
TEST_F(XmlGradeFileTest, ColumnsSharingAKeyKeepTheirOwnValues)
{
    GradeDocument doc;
    fillSampleClass(doc, 3, 4);
    GradeTable &t = doc.table();
    // Column 13 now carries the same key as column 12, and column 14 has no key at all.
    t.setText(13, rowFeldname, QStringLiteral("Note_DE")); // the same key as column 12
    t.setText(14, rowFeldname, QString());
    for (int r = 4; r < 7; ++r) {
        t.setText(12, r, QStringLiteral("1"));
        t.setText(13, r, QStringLiteral("5"));
        t.setText(14, r, QStringLiteral("ohne Schlüssel %1").arg(r));
    }
    // Only column 13 of row 5 gets a mark, so a mark landing in the wrong one of the two same-key
    // columns would show in compareTables.
    t.setMark(13, 5, 2);
    // Both the plain .xml format and the .zonx format are written and reopened through the file
    // commands, with no password.
    for (const char *name : {"k.xml", "k.zonx"}) {
        ASSERT_TRUE(GradeFileCommands::writeWithPassword(*GradeFileFormats::byFileName(QString::fromLatin1(name)), doc,
                                                         path(QString::fromLatin1(name)), env(), nullptr));
        GradeDocument back;
        ASSERT_EQ(GradeFileCommands::openWithQuestions(*GradeFileFormats::byFileName(QString::fromLatin1(name)), back,
                                                       path(QString::fromLatin1(name)), env()),
                  GradeFileOpenResult::Ok);
        EXPECT_TRUE(compareTables(doc, back).isEmpty()) << name << qPrintable(compareTables(doc, back));
    }

    // The column table holds Note_DE once, but the pupil has two Fach elements for it.
    const QByteArray twice = minimalFile("KVXZGD", "<Z-Tabelle><S F=\"Note_DE\"/><S F=\"Note_EN\"/></Z-Tabelle>"
                                                   "<Zeugnisse><Zeugnis><Faecher><Fach F=\"Note_DE\">1</Fach>"
                                                   "<Fach F=\"Note_DE\">3</Fach></Faecher></Zeugnis></Zeugnisse>");
    GradeDocument later;
    ASSERT_EQ(open(later, write("zweimal.xml", twice)), GradeFileOpenResult::Ok);
    // The later value, 3, takes the single Note_DE column, and the Note_EN column stays empty
    // instead of receiving the extra value.
    EXPECT_EQ(later.GetCell(12, 4), QStringLiteral("3"));
    EXPECT_EQ(later.GetCell(13, 4), QString());
}

TEST_F(XmlGradeFileTest, SubjectTeacherKindsAreMapped)
{
    const struct
    {
        const char *kind;
        const char *program;
        const char *expected;
    } cases[] = {{"1", "KVX Zensoria Fachlehrer", "1"}, {"2", "KVX Zensoria Fachlehrer", "4"},
                 {"3", "KVX Zensoria Fachlehrer", "5"}, {"4", "KVX Zensoria Fachlehrer", "6"},
                 {"5", "KVX Zensoria Fachlehrer", "7"}, {"6", "KVX Zensoria Fachlehrer", "6"},
                 {"3", "KVX Zensoria light", "3"},      {"3", "kvx zensoria fachlehrer", "3"}};
    // For the subject-teacher program, kinds 2 to 5 become 4 to 7, while 1 and 6 stay as they are.
    // For another program, or for that program's name in other case, the kind passes through
    // unchanged.
    for (const auto &c : cases)
        EXPECT_EQ(XmlGradeFile::MapFieldKind(QString::fromUtf8(c.kind), QString::fromUtf8(c.program)),
                  QString::fromUtf8(c.expected));

    GradeDocument doc;
    const QByteArray file = "<Zeugnisdaten><Programm>KVX Zensoria Fachlehrer</Programm><PGC>KVXZGD</PGC>"
                            "<Z-Tabelle><S F=\"Fach_X\" KZ=\"F-X\" A=\"3\"/></Z-Tabelle></Zeugnisdaten>";
    ASSERT_EQ(open(doc, write("f.xml", file)), GradeFileOpenResult::Ok);
    EXPECT_EQ(doc.GetCell(12, rowFeldart), QStringLiteral("5"));
    // Without PX the column width is 50.
    EXPECT_EQ(doc.table().colWidth(12), 50); // missing "PX"
}

TEST_F(XmlGradeFileTest, MissingColumnTableIsBuiltAfterAsking)
{
    const QByteArray file = minimalFile(
        "KVXZGD", "<Zeugnisse><Zeugnis><Name>A</Name><Faecher><Fach F=\"Note_DE\">2</Fach><Fach F=\"Text_AV\">gut"
                  "</Fach><Fach F=\"Fach_WP1\">Bio</Fach><Fach F=\"Note_DE\">3</Fach></Faecher></Zeugnis><Zeugnis>"
                  "<Faecher><Fach F=\"FTG\">4</Fach><Fach F=\"AbschlussKZ\">x</Fach><Fach>ohne Schlüssel</Fach>"
                  "</Faecher></Zeugnis></Zeugnisse>");
    const QString f = write("n.xml", file);
    GradeDocument doc;
    // 100 picks the first button, "build automatically"; ResultOk then answers the note about the
    // table.
    m_ui.answer(100);
    m_ui.answer(ResultOk);
    ASSERT_EQ(open(doc, f), GradeFileOpenResult::Ok);
    ASSERT_EQ(m_ui.asked().size(), 2);
    EXPECT_EQ(m_ui.asked()[0].instruction, QStringLiteral("Noteneingabe: Fächertabelle neu anlegen?"));
    EXPECT_EQ(m_ui.asked()[0].buttons, (QStringList{QStringLiteral("Fächertabelle automatisch anlegen"),
                                                    QStringLiteral("Fächer später von Hand eintragen")}));
    EXPECT_EQ(m_ui.asked()[1].instruction, QStringLiteral("Hinweis Fächertabelle"));
    const GradeTable &t = doc.table();
    // Twelve fixed columns plus five distinct keys: Note_DE, Text_AV, Fach_WP1, FTG and
    // AbschlussKZ. The repeated Note_DE and the Fach without a key add no column.
    ASSERT_EQ(t.colCount(), 17);
    const QStringList labels = {QStringLiteral("DE"), QStringLiteral("T-AV"), QStringLiteral("F-WP1"), QString(),
                                QString()};
    const QStringList kinds = {"1", "4", "5", "8", "14"};
    const int widths[] = {35, 50, 120, 35, 35};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(t.text(12 + i, rowFachkuerzel), labels[i]);
        EXPECT_EQ(t.text(12 + i, rowFeldart), kinds[i]);
        EXPECT_EQ(t.colWidth(12 + i), widths[i]);
        EXPECT_EQ(t.text(12 + i, rowBeschreibung), QString());
    }
    EXPECT_EQ(doc.GetCellByKey(4, QStringLiteral("Note_DE")), QStringLiteral("3")); // the later one wins
    EXPECT_EQ(doc.GetCell(spSNR, 5), QString());                                    // a "Fach" without key is ignored

    // "Later by hand": no subject columns; the question comes again at the next opening (file unchanged).
    m_ui.clear();
    // 101 picks the second button, "later by hand".
    m_ui.answer(101);
    GradeDocument later;
    ASSERT_EQ(open(later, f), GradeFileOpenResult::Ok);
    EXPECT_EQ(later.table().colCount(), 12);
    // The table has 4 header rows plus 2 pupils, but no subject columns.
    EXPECT_EQ(later.table().rowCount(), 6);
    EXPECT_EQ(m_ui.asked().size(), 1);
    // The file is left byte for byte as it was, so the same question comes up at the next opening.
    EXPECT_EQ(kvtest::readFile(f), file);
}

// The reader alone never asks or shows anything: it returns its question, its refusal or its notes.
TEST_F(XmlGradeFileTest, ReaderAloneReturnsQuestionsAndTextsWithoutAsking)
{
    using Status = GradeFileReadResult::Status;
    const QByteArray withoutTable =
        minimalFile("KVXZGD", "<Zeugnisse><Zeugnis><Faecher><Fach F=\"Note_DE\">2</Fach><Fach F=\"Text_AV\">gut</Fach>"
                              "</Faecher></Zeugnis></Zeugnisse>");
    QByteArray tooManyKeys = "<Zeugnisse><Zeugnis><Faecher>";
    // The loop runs up to and including MaxSubjectColumns, giving MaxSubjectColumns + 1 distinct
    // keys, one more than the columns that can be built.
    for (int i = 0; i <= XmlGradeFile::MaxSubjectColumns; ++i)
        tooManyKeys += "<Fach F=\"Note_" + QByteArray::number(i) + "\"/>";
    tooManyKeys += "</Faecher></Zeugnis></Zeugnisse>";
    // An empty optional means the build question has no answer yet, so the reader stops with
    // Status::Question and leaves the 12 fixed columns.
    const std::optional<bool> unanswered;
    const struct
    {
        const char *name;
        QByteArray bytes;
        std::optional<bool> build;
        Status status;
        GradeFileQuestion question;
        GradeFileRejection rejection;
        // "too many keys" builds only MaxSubjectColumns columns and carries one warning. "wrong
        // pgc" and "too many columns" are rejected with 0 columns, while "malformed" fails with
        // the reset 12.
        int cols; // -1: not checked
    } cases[] = {
        {"unanswered", withoutTable, unanswered, Status::Question, GradeFileQuestion::SubjectTableMissing,
         GradeFileRejection::None, 12},
        {"build", withoutTable, true, Status::Ok, GradeFileQuestion::None, GradeFileRejection::None, 14},
        {"by hand", withoutTable, false, Status::Ok, GradeFileQuestion::None, GradeFileRejection::None, 12},
        {"too many keys", minimalFile("KVXZGD", tooManyKeys), true, Status::Ok, GradeFileQuestion::None,
         GradeFileRejection::None, 12 + XmlGradeFile::MaxSubjectColumns},
        {"wrong pgc", minimalFile("KVX", ""), unanswered, Status::Rejected, GradeFileQuestion::None,
         GradeFileRejection::NoGradeData, 0},
        {"too many columns",
         minimalFile("KVXZGD",
                     "<Z-Tabelle>" + QByteArray("<S/>").repeated(XmlGradeFile::MaxSubjectColumns + 1) + "</Z-Tabelle>"),
         unanswered, Status::Rejected, GradeFileQuestion::None, GradeFileRejection::TooLarge, 0},
        {"malformed", "<Zeugnisdaten><PGC>", unanswered, Status::Failed, GradeFileQuestion::None,
         GradeFileRejection::None, 12},
    };
    for (const auto &c : cases) {
        GradeDocument doc;
        GradeFileAnswers answers;
        answers.buildSubjectTable = c.build;
        const GradeFileReadResult r = XmlGradeFile::OpenXmlGradeFile(doc, write("r.xml", c.bytes), env(), answers);
        EXPECT_EQ(r.status, c.status) << c.name;
        EXPECT_EQ(r.question, c.question) << c.name;
        EXPECT_EQ(r.rejection, c.rejection) << c.name;
        EXPECT_EQ(doc.table().colCount(), c.cols) << c.name;
        // Only the case named "build" reports subjectTableBuilt, since in "too many keys" the
        // table could not be built completely.
        EXPECT_EQ(r.subjectTableBuilt, QByteArray(c.name) == "build") << c.name;
        EXPECT_EQ(r.warnings.size(), QByteArray(c.name) == "too many keys" ? 1 : 0) << c.name;
        // Ok and Question leave error empty; Rejected and Failed fill it, a failure starting with
        // the file's path.
        EXPECT_EQ(r.error.isEmpty(), c.status == Status::Ok || c.status == Status::Question) << c.name;
        if (c.rejection == GradeFileRejection::NoGradeData) {
            EXPECT_EQ(r.error, QString::fromUtf8(GradeFileReadResult::NoGradeDataText));
        }
        if (c.status == Status::Failed) {
            EXPECT_TRUE(r.error.startsWith(QStringLiteral("Die Datei \"") + path("r.xml"))) << qPrintable(r.error);
        }
    }
    // The whole loop used the reader alone, so nothing was asked or shown through the fixture's
    // RecordingUi.
    EXPECT_TRUE(m_ui.asked().isEmpty());

    // The command shows the note of a table that could not be built completely, then opens the file.
    m_ui.answer(100);
    GradeDocument doc;
    ASSERT_EQ(open(doc, write("k.xml", minimalFile("KVXZGD", tooManyKeys))), GradeFileOpenResult::Ok);
    ASSERT_EQ(m_ui.asked().size(), 2);
    EXPECT_EQ(m_ui.asked()[1].content, QStringLiteral("Beim Einlesen der Fächertabelle ist ein Fehler aufgetreten."));
}

// Broken and hostile input: a clear message, no half-loaded table, no crash.
TEST_F(XmlGradeFileTest, BadInputIsRefusedCleanly)
{
    const struct
    {
        const char *name;
        QByteArray bytes;
        GradeFileOpenResult result;
    } cases[] = {
        {"malformed", "<Zeugnisdaten><PGC>KVXZGD</PGC><Zeugnisse>", GradeFileOpenResult::Failed},
        {"not xml", "TPF0\x01\x02", GradeFileOpenResult::Failed},
        {"empty", "", GradeFileOpenResult::Failed},
        {"dtd", "<?xml version=\"1.0\"?><!DOCTYPE z [<!ENTITY a \"KVXZGD\">]><z><PGC>&a;</PGC></z>",
         GradeFileOpenResult::Failed},
        {"external entity", "<!DOCTYPE z [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><z><PGC>KVXZGD</PGC>&x;</z>",
         GradeFileOpenResult::Failed},
        {"laughs",
         "<!DOCTYPE z [<!ENTITY a \"aaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;\">"
         "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;\">]><z><PGC>KVXZGD</PGC><Lehrer>&c;</Lehrer></z>",
         GradeFileOpenResult::Failed},
        {"undeclared entity", "<z><PGC>KVXZGD</PGC><Lehrer>&foo;</Lehrer></z>", GradeFileOpenResult::Failed},
        {"deep",
         QByteArray("<z><PGC>KVXZGD</PGC>") + QByteArray("<a>").repeated(5000) + QByteArray("</a>").repeated(5000) +
             "</z>",
         GradeFileOpenResult::Failed},
        {"wrong pgc", minimalFile("KVX", "<Z-Tabelle/>"), GradeFileOpenResult::Rejected},
        {"too many columns",
         minimalFile("KVXZGD",
                     "<Z-Tabelle>" + QByteArray("<S/>").repeated(XmlGradeFile::MaxSubjectColumns + 1) + "</Z-Tabelle>"),
         GradeFileOpenResult::Rejected},
    };
    for (const auto &c : cases) {
        m_ui.clear();
        GradeDocument doc;
        // A known header value is set beforehand, and every open below must replace it, whether
        // the file fails or is rejected.
        doc.Lehrer = QStringLiteral("vorher");
        const auto result = open(doc, write("bad.xml", c.bytes));
        EXPECT_EQ(result, c.result) << c.name;
        ASSERT_EQ(m_ui.asked().size(), 1) << c.name;
        EXPECT_FALSE(m_ui.texts().join(QString()).isEmpty()) << c.name;
        EXPECT_NE(doc.Lehrer, QStringLiteral("vorher")) << c.name;
        // A failed read leaves the reset 4 x 12 table, while a rejection leaves no rows at all.
        if (result == GradeFileOpenResult::Failed) {
            EXPECT_EQ(doc.table().rowCount(), 4) << c.name; // as reset
            EXPECT_EQ(doc.table().colCount(), 12) << c.name;
        } else {
            EXPECT_EQ(doc.table().rowCount(), 0) << c.name;
        }
    }
    m_ui.clear();
    GradeDocument missing;
    // A file that does not exist also fails with exactly one message.
    EXPECT_EQ(open(missing, path("gibt-es-nicht.xml")), GradeFileOpenResult::Failed);
    EXPECT_EQ(m_ui.asked().size(), 1);
}

TEST_F(XmlGradeFileTest, UnwritableTargetIsReported)
{
    GradeDocument doc;
    fillSampleClass(doc, 1, 1);
    QString error;
    // The target folder does not exist, so the save returns false and fills error.
    EXPECT_FALSE(XmlGradeFile::SaveXmlGradeFile(doc, path("fehlt/ordner/k.xml"), env(), &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(XmlLayer, TreeLookupsAndEscaping)
{
    XmlElement root(QStringLiteral("R"));
    // The text mixes CR LF, a tab, markup characters, the control character \x01 and a quote; the
    // attribute holds CR LF, a quote and "<".
    root.addChild(QStringLiteral("A"), QStringLiteral("x\r\ny\t<&>\x01\""))
        .setAttribute(QStringLiteral("k"), QStringLiteral("a\r\n\"<"));
    root.addChild(QStringLiteral("B"));
    const QByteArray bytes = XmlDocument::serialize(root);
    XmlElement back;
    QString error;
    ASSERT_TRUE(XmlDocument::parse(bytes, back, &error)) << qPrintable(error);
    // childText finds "A" under the name "a". The text comes back unchanged apart from \x01, which
    // XML cannot carry and which arrives as "?".
    EXPECT_EQ(back.childText(u"a"), QStringLiteral("x\r\ny\t<&>?\""));
    // Attribute names are matched without regard to case too, and CR LF in the attribute value
    // survives the round trip.
    EXPECT_EQ(back.child(u"A")->attribute(u"K"), QStringLiteral("a\r\n\"<"));
    EXPECT_NE(back.child(u"b"), nullptr);
    // A missing child gives nullptr, and its text gives an empty string.
    EXPECT_EQ(back.child(u"c"), nullptr);
    EXPECT_EQ(back.childText(u"c"), QString());
}

// Independent checkers accept every file the writer makes.
TEST_F(XmlGradeFileTest, XmllintAcceptsWrittenFiles)
{
    const QString xmllint = QStandardPaths::findExecutable(QStringLiteral("xmllint"));
    KV_REQUIRE_TOOLS("xmllint");
    std::mt19937 rng(99);
    for (int i = 0; i < 6; ++i) {
        GradeDocument doc;
        if (i == 0)
            fillSampleClass(doc, 3, 6);
        else
            kvtest::fillRandomTable(doc, rng);
        // A control character and the noncharacter U+FFFE are put into the table. xmllint must
        // still accept the file, so neither can appear raw in it.
        doc.table().setText(spName, 3, QStringLiteral("Steuerzeichen \x02 und \xEF\xBF\xBE"));
        const QString f = path(QStringLiteral("lint%1.xml").arg(i));
        ASSERT_TRUE(XmlGradeFile::SaveXmlGradeFile(doc, f, env()));
        QByteArray out;
        EXPECT_EQ(kvtest::runTool(xmllint, {QStringLiteral("--noout"), f}, &out), 0) << out.constData();
    }
}

// Dates of digits are read without the date parser; they must come out as that parser reads them.
TEST(XmlDates, DatesReadAsTheDateParserReadsThem)
{
    // Years, months from 0 to 13 and days from 0 to 32 cover impossible dates such as month 13 or
    // 31 February. For each, the result must match QDate::fromString on the first ten characters,
    // including its null date.
    for (int year : {0, 1, 999, 1000, 1900, 1998, 2000, 2024, 2100, 9999}) {
        for (int month = 0; month <= 13; ++month) {
            for (int day = 0; day <= 32; ++day) {
                const QString text = QString::asprintf("%04d-%02d-%02dT00:00:00Z", year, month, day);
                EXPECT_EQ(XmlGradeFile::ParseXmlDate(text), QDate::fromString(text.left(10), u"yyyy-MM-dd"))
                    << qPrintable(text);
            }
        }
    }
    // Odd inputs cover spaces around the date, a one-digit month, a leading sign, a letter, a
    // digit outside ASCII and a bare date. Each is compared with the trimmed text read by the date
    // parser.
    for (const char *text : {" 1998-03-12 ", "1998-3-12T", "+998-03-12", "1998-03-1x", "19٩8-03-12", "1998-03-12"})
        EXPECT_EQ(XmlGradeFile::ParseXmlDate(QString::fromUtf8(text)),
                  QDate::fromString(QString::fromUtf8(text).trimmed().left(10), u"yyyy-MM-dd"))
            << text;
}

TEST_F(XmlGradeFileTest, PupilDataFromTheFileKeepsItsParts)
{
    const QByteArray bytes = minimalFile(
        "KVXZGD", "<Z-Tabelle/><Zeugnisse><Zeugnis><Name>N</Name><Geburtsdatum>0999-12-31T00:00:00Z</Geburtsdatum>"
                  "<Strasse>Weg #1</Strasse><Ort>#</Ort><EB2>E&amp;B</EB2><Religion>rk</Religion><Staat>D#A</Staat>"
                  "</Zeugnis><Zeugnis>"
                  "<Geburtsdatum>2008-02-29T00:00:00Z</Geburtsdatum><Stufe>EF</Stufe></Zeugnis></Zeugnisse>");
    GradeDocument doc;
    ASSERT_EQ(open(doc, write("p.xml", bytes)), GradeFileOpenResult::Ok);
    // The ten parts follow the order seen in the earlier test, starting with Religion and Staat. A
    // "#" inside a value becomes a space, so "Weg #1" reads "Weg  1", "D#A" reads "D A" and an Ort
    // of "#" reads " ".
    EXPECT_EQ(doc.GetCell(spPersonaldaten, 4), QStringLiteral("rk#D A#Weg  1## #####E&B"));
    EXPECT_EQ(doc.GetCell(spGeburtstag, 4), QString()); // a real date, but before the calendar starts
    EXPECT_EQ(doc.GetCell(spGeburtstag, 5), QStringLiteral("29.02.2008"));
    // A pupil without any of these fields still gets ten empty parts, that is nine separators.
    EXPECT_EQ(doc.GetCell(spPersonaldaten, 5), QStringLiteral("#########"));
    // a missing level reads as 0, a level that is no number as it stands
    EXPECT_EQ(doc.GetCell(spStufe, 4), QStringLiteral("0"));
    EXPECT_EQ(doc.GetCell(spStufe, 5), QStringLiteral("EF"));
}
