// The exchange import on files written by independent tools: Python's xml.etree and zipfile, and 7-Zip for
// AES-encrypted archives.
#include "ExchangeFixture.h"

#include "exchange/ExchangeExport.h"
#include "exchange/ExchangeImport.h"
#include "gradefile/ZipGradeFile.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace kv;
using exchangetest::addPupil;
using exchangetest::makeTable;

namespace {

// Writes an XML grade file from a JSON description with xml.etree: root values, pupils with their fields and
// "Fach" list ([key, text, mark or null]), the column table ([F, KZ, A, text]).
const char *kWriteXml = R"PY(
import json, sys, xml.etree.ElementTree as ET
spec = json.loads(sys.argv[1])
root = ET.Element('Zeugnisdaten')
for k, v in spec.get('root', {}).items():
    ET.SubElement(root, k).text = v
zs = ET.SubElement(root, 'Zeugnisse')
for p in spec.get('pupils', []):
    z = ET.SubElement(zs, 'Zeugnis')
    for k, v in p.items():
        if k != 'faecher':
            ET.SubElement(z, k).text = v
    if 'faecher' in p:
        fs = ET.SubElement(z, 'Faecher')
        for key, text, mark in p['faecher']:
            f = ET.SubElement(fs, 'Fach', {'F': key})
            if mark is not None:
                f.set('AM', str(mark))
            f.text = text
tab = ET.SubElement(root, 'Z-Tabelle')
for f, kz, a, text in spec.get('columns', []):
    ET.SubElement(tab, 'S', {'F': f, 'KZ': kz, 'A': a, 'PX': '40'}).text = text
ET.ElementTree(root).write(sys.argv[2], encoding='utf-8', xml_declaration=True)
)PY";

QString writeXml(const QString &path, const QJsonObject &spec)
{
    exchangetest::python(QLatin1String(kWriteXml),
                         {QString::fromUtf8(QJsonDocument(spec).toJson(QJsonDocument::Compact)), path});
    return path;
}

// A zipped grade file of the XML file: with a password through 7-Zip (AES-256), without through Python's zipfile;
// the archive comment set by zipfile.
QString zipXml(const QString &xmlPath, const QString &zonx, const QString &password, const QString &comment)
{
    const QString entry = QFileInfo(xmlPath).dir().filePath(QLatin1String(ZipGradeFile::EntryName));
    QFile::remove(entry);
    QFile::copy(xmlPath, entry);
    if (!password.isEmpty()) {
        QProcess p;
        p.setWorkingDirectory(QFileInfo(entry).path());
        p.start(QStringLiteral("7z"), {QStringLiteral("a"), QStringLiteral("-tzip"), QStringLiteral("-p") + password,
                                       QStringLiteral("-mem=AES256"), zonx, QLatin1String(ZipGradeFile::EntryName)});
        p.waitForFinished(60000);
        exchangetest::python(
            QStringLiteral("import sys, zipfile\nwith zipfile.ZipFile(sys.argv[1], 'a') as z: z.comment = "
                           "sys.argv[2].encode()"),
            {zonx, comment});
    } else {
        exchangetest::python(QStringLiteral("import sys, zipfile\nwith zipfile.ZipFile(sys.argv[1], 'w', "
                                            "zipfile.ZIP_DEFLATED) as z:\n    z.comment = sys.argv[3].encode()\n"
                                            "    z.write(sys.argv[2], 'KVX_Zeugnisnoten.xml')"),
                             {zonx, entry, comment});
    }
    return zonx;
}

QJsonObject rootValues(const QString &halbjahr = QStringLiteral("1"), const QString &pgc = QStringLiteral("KVXZGD"))
{
    return {{QStringLiteral("Programm"), QStringLiteral("KVX Zensoria light")},
            {QStringLiteral("PGC"), pgc},
            {QStringLiteral("Schuljahr"), QStringLiteral("2025/2026")},
            {QStringLiteral("Halbjahr"), halbjahr},
            {QStringLiteral("Lehrer"), QStringLiteral("Frau Fach")}};
}

QJsonArray fach(const QString &key, const QString &text, int mark = -1)
{
    return {key, text, mark < 0 ? QJsonValue() : QJsonValue(mark)};
}

// A list of one "Fach" (a braced QJsonArray of one array would copy that array instead).
QJsonArray one(const QJsonArray &fach)
{
    QJsonArray list;
    list.append(fach);
    return list;
}

QJsonObject pupil(const QString &klasse, const QString &name, const QString &vorname, const QString &birth,
                  const QJsonArray &faecher)
{
    return {{QStringLiteral("SNR"), QStringLiteral("77")},
            {QStringLiteral("Name"), name},
            {QStringLiteral("Vorname"), vorname},
            {QStringLiteral("Geschlecht"), QStringLiteral("w")},
            {QStringLiteral("Geburtsdatum"), birth},
            {QStringLiteral("Klasse"), klasse},
            {QStringLiteral("Strasse"), QStringLiteral("Am Bach 3")},
            {QStringLiteral("Ort"), QStringLiteral("Musterdorf")},
            {QStringLiteral("faecher"), faecher}};
}

// The fixture of the merge rules: Anna matches, Bert's birth date is written differently in the table, Carl is in
// another class, the fourth report has no name.
QJsonObject mergeFile()
{
    QJsonObject spec{{QStringLiteral("root"), rootValues()}};
    spec[QStringLiteral("pupils")] = QJsonArray{
        pupil(QStringLiteral("7a"), QStringLiteral("Alt"), QStringLiteral("Anna"),
              QStringLiteral("2012-03-04T00:00:00Z"),
              {fach(QStringLiteral("Note_DE"), QStringLiteral("2"), 1),
               fach(QStringLiteral("Text_AV"), QStringLiteral("neu")), fach(QStringLiteral("Note_MA"), QString(), 99),
               fach(QStringLiteral("Note_BIO"), QStringLiteral("1"))}),
        pupil(QStringLiteral("7a"), QStringLiteral("Berg"), QStringLiteral("Bert"),
              QStringLiteral("2012-01-05T00:00:00Z"), one(fach(QStringLiteral("Note_DE"), QStringLiteral("3")))),
        pupil(QStringLiteral("7b"), QStringLiteral("Alt"), QStringLiteral("Anna"),
              QStringLiteral("2012-03-04T00:00:00Z"), one(fach(QStringLiteral("Note_DE"), QStringLiteral("5")))),
        pupil(QStringLiteral("7a"), QString(), QStringLiteral("Niemand"), QString(),
              one(fach(QStringLiteral("Note_DE"), QStringLiteral("1")))),
    };
    spec[QStringLiteral("columns")] = QJsonArray{
        QJsonArray{QStringLiteral("Note_DE"), QStringLiteral("DE"), QStringLiteral("1"), QStringLiteral("Deutsch")},
        QJsonArray{QStringLiteral("Text_AV"), QStringLiteral("T-AV"), QStringLiteral("4"),
                   QStringLiteral("Arbeitsverhalten")},
        QJsonArray{QStringLiteral("Note_MA"), QStringLiteral("MA"), QStringLiteral("1"), QStringLiteral("Mathematik")},
        QJsonArray{QStringLiteral("Note_BIO"), QStringLiteral("BIO"), QStringLiteral("3"), QStringLiteral("Biologie")}};
    return spec;
}

// The class teacher's table: Anna with old values, Bert with a birth date without leading zeros.
void classTable(GradeDocument &doc)
{
    makeTable(doc, {QStringLiteral("DE|Note_DE|1"), QStringLiteral("T-AV|Text_AV|4"), QStringLiteral("MA|Note_MA|1")});
    const int anna = addPupil(doc, QStringLiteral("7a"), QStringLiteral("Alt"), QStringLiteral("Anna"),
                              QStringLiteral("04.03.2012"));
    doc.table().setText(12, anna, QStringLiteral("4"));
    doc.table().setText(13, anna, QStringLiteral("alt"));
    doc.table().setText(14, anna, QStringLiteral("3"));
    doc.table().setMark(14, anna, 2);
    addPupil(doc, QStringLiteral("7a"), QStringLiteral("Berg"), QStringLiteral("Bert"), QStringLiteral("5.1.2012"));
    doc.setModified(false);
}

class ExchangeImportTest : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    QString path(const QString &name) const { return dir.filePath(name); }
};

} // namespace

TEST_F(ExchangeImportTest, AnalysisListsFieldsOnceAndTicksThoseWithValues)
{
    QJsonObject spec = mergeFile();
    QJsonArray pupils = spec[QStringLiteral("pupils")].toArray();
    QJsonObject extra = pupils.at(1).toObject();
    // the same key in other letter case is listed once; its value does not tick the listed key
    extra[QStringLiteral("faecher")] =
        QJsonArray{fach(QStringLiteral("note_de"), QStringLiteral("1")), fach(QStringLiteral("Note_SP"), QString())};
    pupils.replace(1, extra);
    spec[QStringLiteral("pupils")] = pupils;
    ExchangeImport import;
    ASSERT_EQ(import.open(writeXml(path(QStringLiteral("f.xml")), spec)), ExchangeImport::Status::Ok);
    EXPECT_EQ(import.fields(),
              (QStringList{QStringLiteral("Note_DE"), QStringLiteral("Text_AV"), QStringLiteral("Note_MA"),
                           QStringLiteral("Note_BIO"), QStringLiteral("Note_SP")}));
    EXPECT_EQ(import.fieldsWithValues(), (QList<bool>{true, true, false, true, false}));
    EXPECT_EQ(import.pupilLines().first(), QStringLiteral("Alt, Anna [04.03.2012]"));
    EXPECT_EQ(import.pupilLines().last(), QStringLiteral(", Niemand []"));
    EXPECT_EQ(import.halfYearLine(), QStringLiteral("1. Halbjahr 2025/2026  Frau Fach"));
    EXPECT_EQ(import.contentLine(), QStringLiteral("Inhalt: 4 Schüler"));
}

TEST_F(ExchangeImportTest, RefusedFilesChangeNothing)
{
    const QString good = writeXml(path(QStringLiteral("good.xml")), mergeFile());
    QJsonObject foreign = mergeFile();
    foreign[QStringLiteral("root")] = rootValues(QStringLiteral("1"), QStringLiteral("kvxzgd"));
    QJsonObject noCode = mergeFile();
    QJsonObject noCodeRoot = rootValues();
    noCodeRoot.remove(QStringLiteral("PGC"));
    noCode[QStringLiteral("root")] = noCodeRoot;
    QJsonObject thirdHalf = mergeFile();
    thirdHalf[QStringLiteral("root")] = rootValues(QStringLiteral("3"));
    QJsonObject noHalf = mergeFile();
    QJsonObject noHalfRoot = rootValues();
    noHalfRoot.remove(QStringLiteral("Halbjahr"));
    noHalf[QStringLiteral("root")] = noHalfRoot;
    QFile::copy(good, path(QStringLiteral("good.txt")));
    {
        QFile f(path(QStringLiteral("broken.xml")));
        f.open(QIODevice::WriteOnly);
        f.write("<Zeugnisdaten><PGC>KVXZGD</PGC><Zeugnisse>");
    }
    {
        QFile f(path(QStringLiteral("entity.xml")));
        f.open(QIODevice::WriteOnly);
        f.write("<!DOCTYPE x [<!ENTITY e SYSTEM \"/etc/passwd\">]><Zeugnisdaten><PGC>&e;</PGC></Zeugnisdaten>");
    }
    const QString otherComment = zipXml(good, path(QStringLiteral("other.zonx")), QString(), QStringLiteral("Fremd"));

    const struct
    {
        QString file;
        ExchangeImport::Status status;
    } cases[] = {
        {path(QStringLiteral("missing.xml")), ExchangeImport::Status::Missing},
        {path(QStringLiteral("good.txt")), ExchangeImport::Status::NotImportable},
        {writeXml(path(QStringLiteral("foreign.xml")), foreign), ExchangeImport::Status::NoUsableData},
        {writeXml(path(QStringLiteral("nocode.xml")), noCode), ExchangeImport::Status::NoUsableData},
        {writeXml(path(QStringLiteral("third.xml")), thirdHalf), ExchangeImport::Status::WrongHalfYear},
        {writeXml(path(QStringLiteral("nohalf.xml")), noHalf), ExchangeImport::Status::WrongHalfYear},
        {path(QStringLiteral("broken.xml")), ExchangeImport::Status::Failed},
        {path(QStringLiteral("entity.xml")), ExchangeImport::Status::Failed},
        {otherComment, ExchangeImport::Status::NotImportable},
    };
    for (const auto &c : cases) {
        ExchangeImport import;
        EXPECT_EQ(import.open(c.file), c.status) << c.file.toStdString();
        if (c.status == ExchangeImport::Status::Failed) {
            EXPECT_FALSE(import.errorText().isEmpty());
        }
    }
}

TEST_F(ExchangeImportTest, ZippedFilesWithAndWithoutPassword)
{
    const QString xml = writeXml(path(QStringLiteral("f.xml")), mergeFile());
    const QString comment = QLatin1String(ZipGradeFile::ArchiveComment);
    ExchangeImport plain;
    EXPECT_EQ(plain.open(zipXml(xml, path(QStringLiteral("plain.zonx")), QString(), comment)),
              ExchangeImport::Status::Ok);
    EXPECT_EQ(plain.pupilCount(), 4);

    const QString locked = zipXml(xml, path(QStringLiteral("locked.zonx")), QStringLiteral("Geheim1"), comment);
    ExchangeImport aes;
    EXPECT_EQ(aes.open(locked), ExchangeImport::Status::PasswordNeeded);
    EXPECT_EQ(aes.open(locked, QString()), ExchangeImport::Status::NotImportable); // a cancelled prompt
    EXPECT_EQ(aes.open(locked, QStringLiteral("falsch")), ExchangeImport::Status::NotImportable);
    EXPECT_EQ(aes.open(locked, QStringLiteral("Geheim1")), ExchangeImport::Status::Ok);
    EXPECT_EQ(aes.fields().size(), 4);

    // a foreign comment with an encrypted entry still asks for the password before it is refused
    const QString foreign =
        zipXml(xml, path(QStringLiteral("foreign.zonx")), QStringLiteral("Geheim1"), QStringLiteral("Fremd"));
    ExchangeImport other;
    EXPECT_EQ(other.open(foreign), ExchangeImport::Status::PasswordNeeded);
    EXPECT_EQ(other.open(foreign, QStringLiteral("Geheim1")), ExchangeImport::Status::NotImportable);
}

TEST_F(ExchangeImportTest, MergeRulesByOption)
{
    ExchangeImport import;
    ASSERT_EQ(import.open(writeXml(path(QStringLiteral("f.xml")), mergeFile())), ExchangeImport::Status::Ok);
    const QStringList all = import.fields();

    struct Case
    {
        const char *name;
        ExchangeOptions options;
        QStringList ticked;
        int rows;       // rows of the table afterwards
        int cols;       // columns afterwards
        QString annaDE; // Anna's DE grade
        QString annaAV; // Anna's work-behaviour text
        QString annaMA; // Anna's MA grade (empty in the file with the mark 99)
        int annaMAMark;
        QString bertDE; // Bert's row of the table (birth date written differently: never matched)
    };
    const Case cases[] = {
        {"all options", {}, all, 4 + 4, 12 + 4, "2", "alt\nneu", "3", 99, ""},
        {"no pupils added", {false, true, true, true}, all, 4 + 2, 12 + 4, "2", "alt\nneu", "3", 99, ""},
        {"no fields added", {true, false, true, true}, all, 4 + 4, 12 + 3, "2", "alt\nneu", "3", 99, ""},
        {"replace texts", {true, true, false, true}, all, 4 + 4, 12 + 4, "2", "neu", "3", 99, ""},
        {"empty values written", {true, true, true, false}, all, 4 + 4, 12 + 4, "2", "alt\nneu", "", 99, ""},
        {"only DE ticked", {}, {QStringLiteral("Note_DE")}, 4 + 4, 12 + 3, "2", "alt", "3", 2, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        GradeDocument doc;
        classTable(doc);
        const ExchangeSummary summary = import.merge(doc, c.ticked, c.options);
        const GradeTable &t = doc.table();
        EXPECT_EQ(t.rowCount(), c.rows);
        EXPECT_EQ(t.colCount(), c.cols);
        EXPECT_EQ(t.text(12, 4), c.annaDE);
        EXPECT_EQ(t.mark(12, 4), 1);
        EXPECT_EQ(t.text(13, 4), c.annaAV);
        EXPECT_EQ(t.text(14, 4), c.annaMA);
        EXPECT_EQ(t.mark(14, 4), c.annaMAMark);
        EXPECT_EQ(t.text(12, 5), c.bertDE);
        EXPECT_TRUE(doc.GradeFileModified());
        // master data of a matched pupil is never changed
        EXPECT_EQ(t.text(spSNR, 4), QStringLiteral("4"));
        EXPECT_EQ(summary.matched, 1);
        if (c.options.addPupils) {
            // Bert (other birth-date text) and Anna of 7b are added; the report without a name never is
            EXPECT_EQ(t.text(spName, 6), QStringLiteral("Berg"));
            EXPECT_EQ(t.text(spGeburtstag, 6), QStringLiteral("05.01.2012"));
            EXPECT_EQ(t.text(12, 6), QStringLiteral("3"));
            EXPECT_EQ(t.text(spKlasse, 7), QStringLiteral("7b"));
            EXPECT_EQ(t.text(12, 7), QStringLiteral("5"));
            EXPECT_EQ(t.text(spSchueler, 7), QStringLiteral("Alt, Anna"));
            EXPECT_EQ(t.text(spSNR, 7), QStringLiteral("77"));
            EXPECT_EQ(t.text(spPersonaldaten, 7), QStringLiteral("##Am Bach 3##Musterdorf#####"));
            EXPECT_EQ(summary.added, 2);
        }
        if (c.options.addFields && c.ticked.contains(QStringLiteral("Note_BIO"))) {
            EXPECT_EQ(t.text(15, rowFachkuerzel), QStringLiteral("BIO"));
            EXPECT_EQ(t.text(15, rowFeldart), QStringLiteral("3"));
            EXPECT_EQ(t.text(15, rowBeschreibung), QStringLiteral("Biologie"));
            EXPECT_EQ(t.colWidth(15), doc.DefaultWidthNote);
            EXPECT_EQ(t.text(15, 4), QStringLiteral("1"));
        }
    }
}

TEST_F(ExchangeImportTest, ReportWithoutTheFieldKeepsTheCellAndRunningTwiceAppendsTwice)
{
    ExchangeImport import;
    ASSERT_EQ(import.open(writeXml(path(QStringLiteral("f.xml")), mergeFile())), ExchangeImport::Status::Ok);
    GradeDocument doc;
    classTable(doc);
    doc.table().setText(14, 5, QStringLiteral("2")); // Bert's MA; his report has no MA at all
    doc.table().setText(spGeburtstag, 5, QStringLiteral("05.01.2012"));
    const ExchangeOptions replaceAll{false, false, true, false};
    import.merge(doc, import.fields(), replaceAll);
    import.merge(doc, import.fields(), replaceAll);
    EXPECT_EQ(doc.table().text(14, 5), QStringLiteral("2"));
    EXPECT_EQ(doc.table().text(12, 5), QStringLiteral("3"));
    EXPECT_EQ(doc.table().text(13, 4), QStringLiteral("alt\nneu\nneu"));
    // an imported text that is empty appended to a text leaves the old text with a line feed
    ExchangeImport second;
    QJsonObject spec = mergeFile();
    QJsonArray pupils = spec[QStringLiteral("pupils")].toArray();
    QJsonObject anna = pupils.at(0).toObject();
    anna[QStringLiteral("faecher")] = one(fach(QStringLiteral("Text_AV"), QString()));
    pupils.replace(0, anna);
    spec[QStringLiteral("pupils")] = pupils;
    ASSERT_EQ(second.open(writeXml(path(QStringLiteral("g.xml")), spec)), ExchangeImport::Status::Ok);
    second.merge(doc, {QStringLiteral("Text_AV")}, {false, false, true, true});
    EXPECT_EQ(doc.table().text(13, 4), QStringLiteral("alt\nneu\nneu\n"));
}

// A field whose key is empty is listed like any other but names no column: ticked, even with "add fields", it
// writes nowhere, neither into a pupil column nor into a subject column that has no key either.
TEST_F(ExchangeImportTest, AFieldWithAnEmptyKeyWritesNowhere)
{
    QJsonObject spec = mergeFile();
    QJsonArray pupils = spec[QStringLiteral("pupils")].toArray();
    QJsonObject anna = pupils.at(0).toObject();
    anna[QStringLiteral("faecher")] = one(fach(QString(), QStringLiteral("frei")));
    pupils.replace(0, anna);
    spec[QStringLiteral("pupils")] = pupils;
    QJsonArray columns = spec[QStringLiteral("columns")].toArray();
    columns.append(QJsonArray{QString(), QStringLiteral("FR"), QStringLiteral("4"), QStringLiteral("Freitext")});
    spec[QStringLiteral("columns")] = columns;
    ExchangeImport import;
    ASSERT_EQ(import.open(writeXml(path(QStringLiteral("f.xml")), spec)), ExchangeImport::Status::Ok);
    ASSERT_TRUE(import.fields().contains(QString()));
    GradeDocument doc;
    classTable(doc);
    GradeTable &t = doc.table();
    const int remarks = t.colCount(); // the class teacher's remark column, made without a key
    t.setColCount(remarks + 1);
    t.setText(remarks, rowFachkuerzel, QStringLiteral("Bem"));
    t.setText(remarks, rowFeldart, QStringLiteral("4"));
    t.setText(remarks, 4, QStringLiteral("Bemerkung des Klassenlehrers"));
    const QStringList before = [&] {
        QStringList cells;
        for (int c = 0; c < t.colCount(); ++c)
            cells << t.text(c, 4);
        return cells;
    }();
    for (const ExchangeOptions &options :
         {ExchangeOptions{false, true, true, true}, ExchangeOptions{false, true, false, false}}) {
        const ExchangeSummary summary = import.merge(doc, {QString()}, options);
        EXPECT_EQ(summary.columnsAdded, 0);
        ASSERT_EQ(t.colCount(), remarks + 1);
        for (int c = 0; c < t.colCount(); ++c)
            EXPECT_EQ(t.text(c, 4), before.at(c)) << c;
    }
}

// The export writes its file under the typed name with the extension ".xml" in place of any other; the proposal,
// taken as it is, keeps the whole teacher's name, points included.
TEST(ExchangeExportName, TypedNameGetsTheXmlExtension)
{
    const char *proposal = "ZONoten_S2025-2026-1_Fr. Müller";
    const struct
    {
        const char *typed;
        const char *written;
    } cases[] = {{"/d/englisch.txt", "/d/englisch.xml"},
                 {"/d/englisch", "/d/englisch.xml"},
                 {"/d/englisch.", "/d/englisch.xml"},
                 {"/d/Klasse 7.v2/englisch", "/d/Klasse 7.v2/englisch.xml"},
                 {"/d/englisch.xml", "/d/englisch.xml"},
                 {"/d/ZONoten_S2025-2026-1_Fr. Müller", "/d/ZONoten_S2025-2026-1_Fr. Müller.xml"},
                 {"/d/ZONoten_S2025-2026-1_Fr. Müller.xml", "/d/ZONoten_S2025-2026-1_Fr. Müller.xml"},
                 {"/d/X_ZONoten_S2025-2026-1_Fr. Müller", "/d/X_ZONoten_S2025-2026-1_Fr.xml"}};
    for (const auto &c : cases)
        EXPECT_EQ(kv::ExchangeExport::withXmlExtension(QString::fromUtf8(c.typed), QString::fromUtf8(proposal)),
                  QString::fromUtf8(c.written))
            << c.typed;
}
