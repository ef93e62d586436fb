// The dBase reader and writer against Python's dbf package: tables it writes are read value by value, and the
// tables we write open there with the same fields, language driver and values. Broken headers are refused.
#include "platform/dbf/DbfReader.h"
#include "platform/dbf/DbfWriter.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace kv;

namespace {

// Runs a Python snippet through "-c" with the given arguments and returns its standard output. A
// non-zero exit fails the test and shows standard error. The interpreter path is looked up once
// and kept in a static.
QString python(const QString &script, const QStringList &args)
{
    // the system's interpreter has python3-dbf; version-manager shims take seconds to start
    static const QString interpreter = QFileInfo::exists(QStringLiteral("/usr/bin/python3"))
                                           ? QStringLiteral("/usr/bin/python3")
                                           : QStringLiteral("python3");
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // PYTHONUTF8 and a UTF-8 locale make Python print UTF-8, matching the fromUtf8 decoding of the
    // output on return.
    env.insert(QStringLiteral("PYTHONUTF8"), QStringLiteral("1"));
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    p.setProcessEnvironment(env);
    p.start(interpreter, QStringList{QStringLiteral("-c"), script} + args);
    // Waits at most 60 seconds; the exit code is checked only after that.
    p.waitForFinished(60000);
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().constData();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Takes the table path as argv[1] and the code page name as argv[2]. It builds a dBase III table
// of seven fields with three records: the second is marked deleted, and the third has an empty
// date and a null logical.
const char *kWriteTable = R"(
import dbf, datetime, sys
path, cp = sys.argv[1], sys.argv[2]
t = dbf.Table(path, 'NAME C(30); Vorname C(20); GEBDATUM D; STUFE N(3,0); SCHNITT N(5,2); AKTIV L; KLASSE C(8)',
              codepage=cp, dbf_type='db3')
t.open(dbf.READ_WRITE)
t.append(('Müßig', 'Jörg', datetime.date(2011, 5, 3), 5, 2.25, True, '5a'))
t.append(('Weg', 'Gelöscht', None, 6, 0, False, '6b'))
dbf.delete(t[-1])
t.append(('Öztürk', 'Ayla', None, 0, 0, None, '10b'))
t.close()
)";

// Pairs the code page name handed to Python with the matching CodePage of the reader.
struct ReadCase
{
    const char *codePage;
    CodePage ours;
};

class DbfReadFromPython : public ::testing::TestWithParam<ReadCase>
{
};

// The code page is set after loadFile and before any value is read. Field names match without
// case: "vorname" finds index 1 and "Name" finds NAME. An unknown name gives -1 from fieldIndex
// and an empty value. Dates come out as day.month.year, numbers trimmed with a decimal point, and
// logicals as "T". A deleted record still yields its values.
TEST_P(DbfReadFromPython, ValuesDeletedFlagAndFieldNames)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("schueler.dbf"));
    python(QString::fromUtf8(kWriteTable), {path, QLatin1String(GetParam().codePage)});

    DbfReader r;
    ASSERT_TRUE(r.loadFile(path)) << r.errorString().toStdString();
    r.setCodePage(GetParam().ours);
    ASSERT_EQ(r.recordCount(), 3);
    ASSERT_EQ(r.fields().size(), 7);
    EXPECT_EQ(r.fieldIndex(QStringLiteral("vorname")), 1);
    EXPECT_EQ(r.fieldIndex(QStringLiteral("GEBURTSORT")), -1);

    EXPECT_EQ(r.value(0, QStringLiteral("Name")), QStringLiteral("Müßig"));
    EXPECT_EQ(r.value(0, QStringLiteral("VORNAME")), QStringLiteral("Jörg"));
    EXPECT_EQ(r.value(0, QStringLiteral("GEBDATUM")), QStringLiteral("03.05.2011"));
    EXPECT_EQ(r.value(0, QStringLiteral("STUFE")), QStringLiteral("5"));
    EXPECT_EQ(r.value(0, QStringLiteral("SCHNITT")), QStringLiteral("2.25"));
    EXPECT_EQ(r.value(0, QStringLiteral("AKTIV")), QStringLiteral("T"));
    EXPECT_FALSE(r.isDeleted(0));
    EXPECT_TRUE(r.isDeleted(1));
    EXPECT_EQ(r.value(1, QStringLiteral("VORNAME")), QStringLiteral("Gelöscht"));
    EXPECT_EQ(r.value(2, QStringLiteral("NAME")), QStringLiteral("Öztürk"));
    EXPECT_EQ(r.value(2, QStringLiteral("GEBDATUM")), QString());
    EXPECT_EQ(r.value(2, QStringLiteral("KLASSE")), QStringLiteral("10b"));
    EXPECT_EQ(r.value(2, QStringLiteral("FEHLT")), QString());
}

// Runs the read test once per code page, cp850 and Windows-1252.
INSTANTIATE_TEST_SUITE_P(CodePages, DbfReadFromPython,
                         ::testing::Values(ReadCase{"cp850", CodePage::Cp850},
                                           ReadCase{"cp1252", CodePage::Windows1252}));

// The table is written in cp850 but read as Windows-1252, so the umlaut bytes decode to other
// characters and the name no longer matches.
TEST(DbfReader, TheWrongCodePageGarblesUmlauts)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("schueler.dbf"));
    python(QString::fromUtf8(kWriteTable), {path, QStringLiteral("cp850")});
    DbfReader r;
    ASSERT_TRUE(r.loadFile(path));
    r.setCodePage(CodePage::Windows1252);
    EXPECT_NE(r.value(0, QStringLiteral("NAME")), QStringLiteral("Müßig"));
}

// Tables of Clipper/Harbour programs (a character field wider than 255) and of Visual FoxPro (integer and
// date-time fields, a memo file beside the table) are read with their values.
TEST(DbfReader, ClipperWideCharactersAndFoxProIntegersAndDateTimes)
{
    QTemporaryDir dir;
    const QString clp = dir.filePath(QStringLiteral("clp.dbf"));
    const QString vfp = dir.filePath(QStringLiteral("vfp.dbf"));
    python(QStringLiteral(R"(
import dbf, datetime, sys
t = dbf.Table(sys.argv[1], 'NAME C(20); BEMERKUNG C(300); KLASSE C(5)', dbf_type='clp', codepage='cp850')
t.open(dbf.READ_WRITE)
t.append(('Müller', 'x' * 299 + 'y', '5a'))
t.close()
t = dbf.Table(sys.argv[2], 'NAME C(20); GEBURTSTAG T; STUFE I; NOTIZ M; KLASSE C(5)', dbf_type='vfp',
              codepage='cp1252')
t.open(dbf.READ_WRITE)
t.append(('Öztürk', datetime.datetime(1997, 10, 5, 13, 30), 7, 'langer Text', '7b'))
t.append(('Ohne', None, -3, '', '7c'))
t.close()
)"),
           {clp, vfp});

    // The 300-wide character field keeps its full length. Its value is 299 x's and a closing y, so
    // a cut at 255 or 256 would lose the y.
    DbfReader c;
    ASSERT_TRUE(c.loadFile(clp)) << c.errorString().toStdString();
    ASSERT_EQ(c.recordCount(), 1);
    EXPECT_EQ(c.fields().at(1).length, 300);
    EXPECT_EQ(c.value(0, QStringLiteral("NAME")), QStringLiteral("Müller"));
    EXPECT_EQ(c.value(0, QStringLiteral("BEMERKUNG")), QString(299, QLatin1Char('x')) + QLatin1Char('y'));
    EXPECT_EQ(c.value(0, QStringLiteral("KLASSE")), QStringLiteral("5a"));

    // The date-time field shows only its date: 1997-10-05 13:30 gives "05.10.1997". The integer
    // field gives "7" and "-3", and a missing date-time gives an empty value.
    DbfReader v;
    ASSERT_TRUE(v.loadFile(vfp)) << v.errorString().toStdString();
    v.setCodePage(CodePage::Windows1252);
    ASSERT_EQ(v.recordCount(), 2);
    EXPECT_EQ(v.value(0, QStringLiteral("NAME")), QStringLiteral("Öztürk"));
    EXPECT_EQ(v.value(0, QStringLiteral("GEBURTSTAG")), QStringLiteral("05.10.1997"));
    EXPECT_EQ(v.value(0, QStringLiteral("STUFE")), QStringLiteral("7"));
    EXPECT_EQ(v.value(0, QStringLiteral("KLASSE")), QStringLiteral("7b"));
    EXPECT_EQ(v.value(1, QStringLiteral("GEBURTSTAG")), QString());
    EXPECT_EQ(v.value(1, QStringLiteral("STUFE")), QStringLiteral("-3"));
    EXPECT_EQ(v.value(1, QStringLiteral("KLASSE")), QStringLiteral("7c"));
}

// A dBase 7 table (as the Borland database engine writes "Level 7"): the header names its language driver before
// the fields, each field is described in 48 bytes with a long name, and a long integer is stored big-endian with
// its sign bit flipped.
TEST(DbfReader, DBase7Table)
{
    struct F
    {
        const char *name;
        char type;
        int length;
    };
    const F fields[] = {{"NAME", 'C', 20},
                        {"VORNAME_LANGER_NAME", 'C', 15},
                        {"GEBDATUM", 'D', 8},
                        {"STUFE", 'I', 4},
                        {"KLASSE", 'C', 5}};
    // The header is 68 + 48 × 5 + 1 = 309 bytes: a 68-byte block before the descriptors, 48 bytes
    // per field, and the terminator. The record length of 53 is the deletion flag plus the five
    // field widths.
    const int headerLength = 68 + 48 * 5 + 1;
    const int recordLength = 1 + 20 + 15 + 8 + 4 + 5;
    QByteArray b(headerLength, '\0');
    b[0] = char(0x8C); // with memo file
    // Record count 2 goes in the lowest byte of the count.
    b[4] = 2;
    // The header length is stored little-endian: 309 is 0x0135, so byte 8 gets 0x35 and byte 9
    // gets 0x01.
    b[8] = char(headerLength & 0xFF);
    b[9] = char(headerLength >> 8);
    b[10] = char(recordLength);
    // The language driver name goes at offset 32 of the header.
    b.replace(32, 8, "DBWINUS0");
    int pos = 68;
    // Each 48-byte descriptor holds the name from its start, the type at offset 32 and the length
    // at offset 33.
    for (const F &f : fields) {
        b.replace(pos, int(qstrlen(f.name)), f.name);
        b[pos + 32] = f.type;
        b[pos + 33] = char(f.length);
        pos += 48;
    }
    // After five descriptors pos is 68 + 240 = 308, the last header byte, which takes the 0x0D
    // terminator.
    b[pos] = char(0x0D);
    // Appends one record: the flag byte, then each field padded with blanks to its width. Date and
    // level are passed already at their exact widths.
    const auto record = [&](char flag, const QByteArray &name, const QByteArray &vorname, const char *date,
                            const QByteArray &level, const QByteArray &klasse) {
        b.append(flag);
        b.append(name.leftJustified(20, ' '));
        b.append(vorname.leftJustified(15, ' '));
        b.append(date);
        b.append(level);
        b.append(klasse.leftJustified(5, ' '));
    };
    // STUFE 0x80000007 with its sign bit flipped is 0x00000007, so 7. In the next record
    // 0x7FFFFFFD flips to 0xFFFFFFFD, which is -3.
    record(' ', "M\x81ller", "Anna", "20111005", QByteArray("\x80\x00\x00\x07", 4), "7b");
    // Eight blanks stand for an empty date and read back as an empty value; the '*' flag marks the
    // record deleted.
    record('*', "Weg", "Ben", "        ", QByteArray("\x7F\xFF\xFF\xFD", 4), "7c");
    // 0x1A closes the data after the last record.
    b.append(char(0x1A));

    DbfReader r;
    // load reads the bytes from memory, so no file is needed.
    ASSERT_TRUE(r.load(b)) << r.errorString().toStdString();
    ASSERT_EQ(r.recordCount(), 2);
    ASSERT_EQ(r.fields().size(), 5);
    EXPECT_EQ(r.fieldIndex(QStringLiteral("vorname_langer_name")), 1);
    EXPECT_EQ(r.value(0, QStringLiteral("NAME")), QStringLiteral("Müller"));
    // value also takes a field index; index 1 is the long-named field.
    EXPECT_EQ(r.value(0, 1), QStringLiteral("Anna"));
    EXPECT_EQ(r.value(0, QStringLiteral("GEBDATUM")), QStringLiteral("05.10.2011"));
    EXPECT_EQ(r.value(0, QStringLiteral("STUFE")), QStringLiteral("7"));
    EXPECT_EQ(r.value(0, QStringLiteral("KLASSE")), QStringLiteral("7b"));
    EXPECT_TRUE(r.isDeleted(1));
    EXPECT_EQ(r.value(1, QStringLiteral("STUFE")), QStringLiteral("-3"));
    EXPECT_EQ(r.value(1, QStringLiteral("GEBDATUM")), QString());
}

TEST(DbfWriter, PythonReadsFieldsLanguageDriverAndValues)
{
    // Each field gives name, type, length and decimals. "Müller-Lüdenscheidt" is longer than the
    // 10-character Name field.
    const QList<DbfField> fields{{QStringLiteral("Name"), 'C', 10, 0},
                                 {QStringLiteral("Gebdatum"), 'D', 8, 0},
                                 {QStringLiteral("Stufe"), 'N', 9, 0}};
    DbfWriter w(fields);
    w.addRecord({QStringLiteral("Müller-Lüdenscheidt"), DbfWriter::dateValue(QDate(1997, 10, 5)), QStringLiteral("5")});
    w.addRecord({QStringLiteral("Ende"), QString(), QStringLiteral("0")});
    // The date passed to bytes() goes into the header, which keeps the output fixed for the
    // comparison.
    const QByteArray bytes = w.bytes(QDate(2026, 12, 13));

    // 0x03 is the version byte. 0x10 at byte 29 is the language driver, which Python reports as
    // cp850 below. 0x1A is the final byte.
    EXPECT_EQ(quint8(bytes[0]), 0x03);
    EXPECT_EQ(quint8(bytes[29]), 0x10);
    EXPECT_EQ(quint8(bytes.back()), 0x1A);
    const int headerLength = 32 + 3 * 32 + 1;
    // The header is 32 + 3 × 32 + 1 = 129 bytes. The first 28 record bytes are the blank flag, the
    // name cut to 10 bytes with ü as 0x81, the date as YYYYMMDD, and the number right-aligned in 9
    // places: 1 + 10 + 8 + 9 = 28.
    EXPECT_EQ(bytes.mid(headerLength, 28), QByteArray(" M\x81ller-L\x81") + "d19971005" + "        5");

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("export.dbf"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    f.close();
    // The script prints one JSON object. It holds the code page name, each field as name, type
    // letter, length and decimals, and each record with the name right-trimmed, the date as text
    // or "", and the number as an int.
    const QString out = python(QStringLiteral(R"(
import dbf, json, sys
t = dbf.Table(sys.argv[1]); t.open()
fields = [[n] + list(t.field_info(n)[:3]) for n in t.field_names]
fields = [[n, chr(f) if isinstance(f, int) else str(f), l, d] for n, f, l, d in fields]
recs = [[str(r[0]).rstrip(), str(r[1]) if r[1] else '', int(r[2])] for r in t]
print(json.dumps({'cp': t.codepage.name, 'fields': fields, 'recs': recs}))
)"),
                               {path});
    const QJsonObject o = QJsonDocument::fromJson(out.toUtf8()).object();
    EXPECT_EQ(o[QStringLiteral("cp")].toString(), QStringLiteral("cp850"));
    // Python reports field names in lower case, so the writer's mixed-case names come back as
    // "name", "gebdatum" and "stufe".
    EXPECT_EQ(QJsonDocument(o[QStringLiteral("fields")].toArray()).toJson(QJsonDocument::Compact),
              QByteArray(R"([["name","C",10,0],["gebdatum","D",8,0],["stufe","N",9,0]])"));
    // The empty date comes back as "" and the cut name as "Müller-Lüd".
    EXPECT_EQ(QJsonDocument(o[QStringLiteral("recs")].toArray()).toJson(QJsonDocument::Compact),
              QByteArray(R"([["Müller-Lüd","1997-10-05",5],["Ende","",0]])"));
}

TEST(DbfReader, BrokenHeadersAreRefused)
{
    // A well-formed table of one record with a character field and a memo field. Each broken case
    // below changes one byte of it or cuts it short.
    DbfWriter w({{QStringLiteral("NAME"), 'C', 10, 0}, {QStringLiteral("NOTIZ"), 'M', 10, 0}});
    w.addRecord({QStringLiteral("Anna"), QStringLiteral("0000000001")});
    const QByteArray good = w.bytes(QDate(2026, 1, 1));
    DbfReader ok;
    ASSERT_TRUE(ok.load(good));
    EXPECT_EQ(ok.value(0, 0), QStringLiteral("Anna"));
    EXPECT_EQ(ok.value(0, 1), QString()); // memo fields are not read

    // Returns a copy of the good bytes with one byte replaced, so good stays unchanged for the
    // next case.
    const auto patched = [&](int pos, char c) {
        QByteArray b = good;
        b[pos] = c;
        return b;
    };
    // Worked offsets: the header is 32 + 2 × 32 + 1 = 97 bytes, so 0x7F in byte 9 claims far more
    // than the file holds, and 0x10 in byte 8 claims only 16. The record is 1 + 10 + 10 = 21
    // bytes, not 30. A count byte of 9 claims nine records with data for one. Offset 96 is where
    // the 0x0D terminator stands.
    const struct
    {
        const char *what;
        QByteArray bytes;
    } cases[] = {
        {"empty", QByteArray()},
        {"header only in part", good.left(20)},
        {"unknown version", patched(0, char(0x47))},
        {"header longer than the file", patched(9, char(0x7F))},
        {"header too short", patched(8, char(0x10))},
        {"record length differs from the fields", patched(10, char(30))},
        {"more records than bytes", patched(4, char(9))},
        {"no field terminator", patched(32 + 64, 'X')},
        {"records cut off", good.left(good.size() - 10)},
    };
    // A fresh reader is used per case. Each refusal must leave an error text and a record count of
    // 0.
    for (const auto &c : cases) {
        DbfReader r;
        EXPECT_FALSE(r.load(c.bytes)) << c.what;
        EXPECT_FALSE(r.errorString().isEmpty()) << c.what;
        EXPECT_EQ(r.recordCount(), 0) << c.what;
    }
}

// A table that cannot be read is named with a German reason; the system's English text never reaches the
// import's message.
TEST(DbfReader, UnreadableFilesAreNamedInGerman)
{
    // One path names a file that does not exist, the other the temporary directory itself. Both
    // must give the German sentence with the path and the reason filled in.
    QTemporaryDir dir;
    const struct
    {
        QString path;
        const char *reason;
    } cases[] = {
        {dir.filePath(QStringLiteral("fehlt.dbf")), "Die Datei ist nicht vorhanden."},
        {dir.path(), "Unter diesem Namen gibt es einen Ordner, keine Datei."},
    };
    for (const auto &c : cases) {
        DbfReader r;
        EXPECT_FALSE(r.loadFile(c.path)) << c.reason;
        EXPECT_EQ(
            r.errorString(),
            QStringLiteral("Die Datei \"%1\" kann nicht geöffnet werden: %2").arg(c.path, QString::fromUtf8(c.reason)));
    }
}

} // namespace
