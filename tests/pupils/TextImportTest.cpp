// Pupils from text files: the field rules per line, header lines, tabs and quotes, line ends, and a second
// import of the same file that updates everyone and empties nothing.
#include "PupilFixture.h"

#include "base/KVCodec.h"
#include "exchange/TextPupilImport.h"

#include <QStringEncoder>

using namespace kv;
using pupiltest::makeClass;
using pupiltest::pupilRow;

namespace {

// Each line goes alone into a fresh class, and its pupil is expected in table row 4, which holds
// the first pupil. With the fields
// Name;Vorname;Geschlecht;Geburtsdatum;Geburtsort;…;Schulform;Stufe;Klasse,
// "Meier;Anna;w;5.10.1997;…;HS;5;5c" fills columns 4, 5, 7, 8, 9, 1, 2 and 3, builds column 6 as
// "Meier, Anna", turns "w" into "W" and pads the date to "05.10.1997".
TEST(TextImport, LineRules)
{
    // Lines skipped: header lines in any case or with spaces around the fields, an empty or blank
    // surname, a blank line. With no level field the level comes from the class ("10b" gives 10,
    // "Sonne" none). A missing or unknown gender such as "x" gives W, a time after the date is
    // dropped, quotes around tab-separated fields go, and an eleventh field is ignored.
    const struct
    {
        const char *line;
        const char *row; // pupil columns 0..11, "" when the line is skipped
    } cases[] = {
        {"Meier;Anna;w;5.10.1997;Hannover;EV;D;HS;5;5c", "|HS|5|5c|Meier|Anna|Meier, Anna|W|05.10.1997|Hannover||"},
        {"Name;Vorname;Geschlecht;Geburtsdatum", ""},
        {"NACHNAME;VORNAME;...", ""},
        {";Anna;w", ""},
        {"   ;Anna;w;;;;;;;5a", ""},
        {" \t \t ", ""},
        {" Name ; Vorname ;Geschlecht", ""},
        {"Kurz;Karl;M;;;;;;;10b", "||10|10b|Kurz|Karl|Kurz, Karl|M||||"},
        {"\"Tab\"\t\"Tina\"\tx\t01.02.2011\tPeine\t\t\tGS\t\t1a\tmehr",
         "|GS|1|1a|Tab|Tina|Tab, Tina|W|01.02.2011|Peine||"},
        {"Solo", "||||Solo||Solo, |W||||"},
        {"Zeit;Zoe;w;05.10.1997 00:00:00;;;;;;5a", "||5|5a|Zeit|Zoe|Zeit, Zoe|W|05.10.1997|||"},
        {"Uhr;Udo;m;1.2.2011 0:00;;;;;;1a", "||1|1a|Uhr|Udo|Uhr, Udo|M|01.02.2011|||"},
        {" Rand ; Rolf ;m;;;;;;;Sonne", "|||Sonne|Rand|Rolf|Rand, Rolf|M||||"},
    };
    for (const auto &c : cases) {
        GradeDocument doc;
        makeClass(doc);
        // The import reads bytes, so each case is encoded as Windows-1252 before it is run.
        const PupilImportResult r = TextPupilImport::run(doc, toWindows1252(QString::fromUtf8(c.line)));
        // Even a skipped line leaves the document marked modified.
        EXPECT_TRUE(doc.GradeFileModified()) << c.line;
        if (*c.row == 0) {
            EXPECT_EQ(doc.PupilCount(), 0) << c.line;
            continue;
        }
        // ASSERT ends the case before row 4 is read if nothing was inserted.
        ASSERT_EQ(r.inserted, 1) << c.line;
        EXPECT_EQ(pupilRow(doc, 4), QString::fromUtf8(c.row)) << c.line;
    }
}

TEST(TextImport, SecondImportUpdatesEveryoneAndKeepsWhatTheFileLacks)
{
    // The file mixes CRLF, a bare LF and a last line ended by a bare CR alone; the header is
    // skipped and all three pupil lines count.
    const QByteArray file = toWindows1252(QStringLiteral("Name;Vorname;Geschlecht;Geburtsdatum;Geburtsort\r\n"
                                                         "Jäger;Jörn;m;3.4.2012;Celle\r\n"
                                                         "  Ohne ; Datum ;w\n"
                                                         "Letzte;Zeile;w;;Peine;;;RS;6;6a\r"));
    GradeDocument doc;
    makeClass(doc);
    const PupilImportResult first = TextPupilImport::run(doc, file);
    EXPECT_EQ(first.inserted, 3);
    // The log opens with a name line for the pupil and then the line saying it was inserted.
    EXPECT_EQ(first.log.mid(0, 2), (QStringList{"Jörn Jäger:", "Jörn Jäger  (Neu eingefügt)"}));
    // Teacher edits the file does not carry: SNR, school type and personal data of the first
    // pupil, and the Z1 cell of the second.
    doc.table().setText(spSNR, 4, QStringLiteral("7"));
    doc.table().setText(spSchulform, 4, QStringLiteral("GY"));
    doc.table().setText(spPersonaldaten, 4, QStringLiteral("EV#DE#Weg 1"));
    doc.table().setText(spZ1, 5, QStringLiteral("eigen.kvt"));
    // "Kurz;Karl" gives no gender and no level: what the teacher set stays
    TextPupilImport::run(doc, QByteArray("Kurz;Karl"));
    // A new pupil without a gender gets W.
    EXPECT_EQ(pupilRow(doc, 7), QStringLiteral("||||Kurz|Karl|Kurz, Karl|W||||"));
    doc.table().setText(spGeschlecht, 7, QStringLiteral("M"));
    doc.table().setText(spStufe, 7, QStringLiteral("8"));
    // The same surname and first name match the pupil of row 7, so the run counts one found pupil
    // and keeps M and level 8.
    EXPECT_EQ(TextPupilImport::run(doc, QByteArray("Kurz;Karl")).found, 1);
    EXPECT_EQ(pupilRow(doc, 7), QStringLiteral("||8||Kurz|Karl|Kurz, Karl|M||||"));
    // nor does a line whose gender, birthplace and school type are there but empty
    doc.table().setText(spGeburtsort, 7, QStringLiteral("Celle"));
    doc.table().setText(spSchulform, 7, QStringLiteral("HS"));
    // Gender here is a blank and birthplace, school type and class are empty; none of them
    // overwrites row 7.
    EXPECT_EQ(TextPupilImport::run(doc, QByteArray("Kurz;Karl; ;;;EV;D;;;")).found, 1);
    EXPECT_EQ(pupilRow(doc, 7), QStringLiteral("|HS|8||Kurz|Karl|Kurz, Karl|M||Celle||"));
    // Karl is removed so the second import is checked against the file's three pupils alone.
    doc.table().removeRows(7);

    const PupilImportResult second = TextPupilImport::run(doc, file);
    EXPECT_EQ(second.inserted, 0);
    EXPECT_EQ(second.found, 3);
    EXPECT_EQ(doc.PupilCount(), 3);
    // Gender, birth date and birthplace come from the file; SNR 7, GY and the personal data stay
    // because the file has no values for them.
    EXPECT_EQ(pupilRow(doc, 4), QStringLiteral("7|GY|||Jäger|Jörn|Jäger, Jörn|M|03.04.2012|Celle||EV#DE#Weg 1"));
    EXPECT_EQ(pupilRow(doc, 5), QStringLiteral("||||Ohne|Datum|Ohne, Datum|W|||eigen.kvt|"));
    EXPECT_EQ(doc.table().text(spZ1, 5), QStringLiteral("eigen.kvt"));
    // The line ended by a lone CR still gives school type RS, level 6 and class 6a.
    EXPECT_EQ(pupilRow(doc, 6), QStringLiteral("|RS|6|6a|Letzte|Zeile|Letzte, Zeile|W||Peine||"));
}

// What a spreadsheet saves as "CSV UTF-8": the byte-order mark does not make the header line a pupil, and the
// umlauts arrive whole.
TEST(TextImport, AUtf8FileWithByteOrderMark)
{
    GradeDocument doc;
    makeClass(doc);
    // The literal holds the UTF-8 byte-order mark and UTF-8 bytes; the row below shows them
    // decoded.
    const PupilImportResult r =
        TextPupilImport::run(doc, "\xEF\xBB\xBFName;Vorname;Geschlecht\r\nJ\xC3\xA4ger;J\xC3\xB6rn;m\r\n");
    EXPECT_EQ(r.inserted, 1);
    EXPECT_EQ(doc.PupilCount(), 1);
    EXPECT_EQ(pupilRow(doc, 4), QStringLiteral("||||Jäger|Jörn|Jäger, Jörn|M||||"));
}

// What a spreadsheet saves as "Unicode text": UTF-16 with its byte-order mark, tab-separated, read in either byte
// order like the same table in Windows-1252.
TEST(TextImport, AUtf16FileWithByteOrderMark)
{
    const QString table = QStringLiteral("Name\tVorname\tGeschlecht\r\nJäger\tJörn\tm\r\nŞahin\tAyşe\tw\r\n");
    const auto utf16 = [&](QStringConverter::Encoding e) {
        // WriteBom puts the mark of the chosen byte order first, the only sign in the file of
        // which order it uses.
        QStringEncoder enc(e, QStringEncoder::Flag::WriteBom);
        return QByteArray(enc(table));
    };
    for (const auto e : {QStringConverter::Utf16LE, QStringConverter::Utf16BE}) {
        GradeDocument doc;
        makeClass(doc);
        const PupilImportResult r = TextPupilImport::run(doc, utf16(e));
        // The encoding number tags any failure with the byte order it happened in.
        EXPECT_EQ(r.inserted, 2) << int(e);
        ASSERT_EQ(doc.PupilCount(), 2) << int(e);
        EXPECT_EQ(pupilRow(doc, 4), QStringLiteral("||||Jäger|Jörn|Jäger, Jörn|M||||")) << int(e);
        // Ş is not in Windows-1252, so this row can only come out right through UTF-16 decoding.
        EXPECT_EQ(pupilRow(doc, 5), QStringLiteral("||||Şahin|Ayşe|Şahin, Ayşe|W||||")) << int(e);
    }
}

TEST(TextImport, HeaderOnlyAndOversizedFiles)
{
    GradeDocument doc;
    makeClass(doc);
    const PupilImportResult r = TextPupilImport::run(doc, QByteArray("Nachname;Vorname\r\n"));
    // A header alone gives no inserts and no updates, yet the document is still marked modified
    // and the summary reports both counts as 0.
    EXPECT_EQ(r.inserted + r.found, 0);
    EXPECT_TRUE(doc.GradeFileModified());
    EXPECT_EQ(TextPupilImport::summary(r),
              QStringLiteral("Datenübernahme aus Textdatei abgeschlossen.\n\nSchüler neu eingefügt: 0\n"
                             "Schüler aktualisiert: 0"));
    // With 1000 passed as the third argument, the 2000 bytes yield an error text and no pupil is
    // added.
    const PupilImportResult big = TextPupilImport::run(doc, QByteArray(2000, 'x'), 1000);
    EXPECT_FALSE(big.error.isEmpty());
    EXPECT_EQ(doc.PupilCount(), 0);
}

} // namespace
