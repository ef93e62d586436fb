/*
 * Tests the grid grade file code from end to end: converting and classifying number texts, the
 * exact bytes the writer emits, and how the reader handles reused record values, graphics, partial
 * loads, observers and malformed input, plus the Extended80 conversion. Expected bytes come from
 * the separate helpers in ZonBytes.h, so each writer test compares two encodings built
 * independently. Most reader tests then save the sheet again and reload it to check that nothing
 * changes. The anonymous-namespace helpers cut one cell record out of a written stream, build the
 * record the writer should emit, and turn a load result into an error text.
 */
#include "TestSupport.h"
#include "ZonBytes.h"

#include "core/GradeTable.h"
#include "core/GradeTableObserver.h"
#include "gradefile/Extended80.h"
#include "gradefile/GridCellRecord.h"
#include "gradefile/GridGradeFile.h"
#include "gradefile/GridNumberText.h"
#include "gradefile/GridSheet.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kv;
using namespace zontest;

namespace {

// The bytes of the cell record that the writer makes for one cell holding text at (col, row).
QByteArray writtenCellRecord(const QString &text, int col = 0, int row = 0, int mark = -1)
{
    // The sheet is only just large enough to contain (col, row), with rows given first and columns
    // second, as the 3000-by-40 test below also shows.
    GridSheet sheet(row + 1, col + 1);
    GradeCell c;
    c.text = text;
    // The default of -1 leaves the cell without a mark, so no property record is written; a mark
    // of 0 still goes through setMark.
    if (mark >= 0)
        GridCellRecord::setMark(c, mark);
    sheet.setCell(col, row, c);
    QByteArray stream;
    GridGradeFile::WriteGridStream(sheet, QRect(col, row, 1, 1), stream);
    // The header record's signature sits at offset 0, so searching from offset 4 finds the first
    // cell record; the result runs from there to the end of the stream, including any property
    // record after the cell.
    const qsizetype start = stream.indexOf("TPF0", 4);
    return stream.mid(start);
}

// Mirrors cell() from ZonBytes.h but takes Col and Row as already-tagged values, so a test can
// choose the integer width; an empty cellValue leaves out the Cell property, as the writer does
// for empty text.
QByteArray expectedCellRecord(const QByteArray &colValue, const QByteArray &rowValue, const QByteArray &cellValue,
                              bool hasProp = false)
{
    Rec r("TGridCellIO");
    r.p("Col", colValue).p("Row", rowValue);
    if (!cellValue.isEmpty())
        r.p("Cell", cellValue);
    r.p("HasProp", hasProp ? T : F);
    return r;
}

// Returns an empty string on success, otherwise the loader's error text or "?" if it gave none, so
// a failed load never compares equal to QString() and ASSERT_EQ shows the reason.
QString load(GridSheet &sheet, const QByteArray &bytes)
{
    QString error;
    if (GridGradeFile::LoadGridStream(sheet, bytes, &error))
        return QString();
    return error.isEmpty() ? QStringLiteral("?") : error;
}

} // namespace

TEST(GridNumberText, ConvertsGermanNumbersToNeutralAndBack)
{
    // cell is the text as typed, stored is the form written to the file, and back is what reading
    // that form gives. Thousands dots are dropped and not restored: "1.234.567,5" becomes
    // "1234567.5" and comes back as "1234567,5". Dates, times, grade suffixes, exponent forms,
    // "1.000.000" and "2,5,3" pass through unchanged.
    struct Case
    {
        const char16_t *cell;
        const char16_t *stored;
        const char16_t *back;
    } cases[] = {
        {u"2,5", u"2.5", u"2,5"},
        {u"1.234", u"1234", u"1234"},
        {u"-2,5", u"-2.5", u"-2,5"},
        {u"3.", u"3", u"3"},
        {u"12.03.2010", u"12.03.2010", u"12.03.2010"},
        {u"2-", u"2-", u"2-"},
        {u"1+", u"1+", u"1+"},
        {u"1e5", u"1e5", u"1e5"},
        {u"2,5,3", u"2,5,3", u"2,5,3"},
        {u"8:00", u"8:00", u"8:00"},
        {u"TG", u"TG", u"TG"},
        {u"", u"", u""},
        {u"12", u"12", u"12"},
        {u"1.000.000", u"1.000.000", u"1.000.000"},
        {u"1.234.567,5", u"1234567.5", u"1234567,5"},
    };
    for (const auto &c : cases) {
        const QString cell = QString::fromUtf16(c.cell);
        const QString stored = GridNumberText::NumberToNeutral(cell);
        EXPECT_EQ(stored, QString::fromUtf16(c.stored)) << qPrintable(cell);
        EXPECT_EQ(GridNumberText::NumberFromNeutral(stored), QString::fromUtf16(c.back)) << qPrintable(cell);
    }
}

TEST(GridNumberText, ClassifiesTexts)
{
    struct Case
    {
        const char *text;
        int type;
    } cases[] = {{"", 2},           {"12", 0},   {"-5", 0},   {"2,5", 1},   {"1e5", 5}, {"1e", 2}, {"e5", 2},
                 {"12.03.2010", 3}, {"1..2", 2}, {"8:00", 4}, {"8::00", 2}, {"--", 2},  {"abc", 2}};
    // The codes are pinned per input: "12" and "-5" share one code, while "1e", "e5", "1..2",
    // "8::00" and "--" fall into the same code as the empty text and "abc".
    for (const auto &c : cases)
        EXPECT_EQ(GridNumberText::CellTextTypeLocale(QString::fromLatin1(c.text)), c.type) << c.text;
}

TEST(GridGradeFileWriter, EncodesTextsAndNumbersLikeTheFormat)
{
    struct Case
    {
        const char16_t *text;
        QByteArray cellValue;
    } cases[] = {
        {u"SNR", str("SNR")},
        {u" Schüler", QByteArray("\x14") + le(9, 4) + QString::fromUtf16(u" Schüler").toUtf8()},
        {u"ü", kvtest::hex("12 01000000 FC00")},
        {u"•/•", kvtest::hex("12 03000000 2220 2F00 2220")},
        {u"2,5", str("2.5")},
        {u"", QByteArray()},
        // Outside Windows-1252: every character kept, as UTF-8 or UTF-16, whichever is shorter.
        {u"Ayşe", kvtest::hex("14 05000000 4179C59F65")},
        {u"Ω", kvtest::hex("12 01000000 A903")},
        {u"Łódź 😀", kvtest::hex("14 0C000000 C5 81 C3 B3 64 C5 BA 20 F0 9F 98 80")},
    };
    // Each text is checked twice: first that the writer's record matches the expected bytes, then
    // that reading those expected bytes gives back the original text.
    for (const auto &c : cases) {
        const QString text = QString::fromUtf16(c.text);
        const QByteArray expected = expectedCellRecord(i8(0), i8(0), c.cellValue);
        EXPECT_EQ(kvtest::hex(writtenCellRecord(text).toHex().constData()), expected) << qPrintable(text);
        // And read back unchanged.
        GridSheet back;
        // A 1-by-1 header is placed before the record so it forms a complete stream; "2,5" has to
        // come back with its comma from the stored "2.5".
        ASSERT_EQ(load(back, header(1, 1, "0", "0") + expected), QString()) << qPrintable(text);
        EXPECT_EQ(back.text(0, 0), text);
    }
    // A 256-character text cannot use str(), whose length is a single byte holding at most 255, so
    // the expected value uses tag 0x0C and a four-byte length.
    const QString longText(256, QLatin1Char('a'));
    EXPECT_EQ(writtenCellRecord(longText),
              expectedCellRecord(i8(0), i8(0), QByteArray("\x0C") + le(256, 4) + longText.toLatin1()));
}

// Col and Row each get the narrowest tag that holds the value: 127 fits in one byte, 200 (0xC8)
// and 128 need two bytes, and 40000 (0x9C40) needs four.
TEST(GridGradeFileWriter, WritesColumnAndRowWithTheSmallestUnsignedTag)
{
    EXPECT_EQ(writtenCellRecord(QString(), 127, 0), expectedCellRecord(i8(127), i8(0), {}));
    EXPECT_EQ(writtenCellRecord(QString(), 200, 128), expectedCellRecord(kvtest::hex("03 C800"), i16(128), {}));
    EXPECT_EQ(writtenCellRecord(QString(), 40000, 0), expectedCellRecord(kvtest::hex("04 409C0000"), i8(0), {}));
}

TEST(GridGradeFileWriter, WritesTheWholeFileByteForByte)
{
    // Column 0 and row 1 are given zero size on purpose, so zeros must appear in the width and
    // height lists.
    GridSheet sheet(2, 2);
    sheet.setColWidth(0, 0);
    sheet.setColWidth(1, 180);
    sheet.setRowHeight(0, 22);
    sheet.setRowHeight(1, 0);
    sheet.setText(0, 0, QStringLiteral("SNR"));
    sheet.setText(1, 1, QStringLiteral("2,5"));
    // The cells follow the header in row-major order, (0,0), (1,0), (0,1), (1,1), and empty cells
    // get a record as well; the text "2,5" is stored as "2.5".
    const QByteArray expected = Rec("TGridPropIO")
                                    .p("ColCount", i8(2))
                                    .p("RowCount", i8(2))
                                    .p("ColWidths", str("0,180"))
                                    .p("RowHeights", str("22,0"))
                                    .p("FullGrid", T)
                                    .p("ID", i32(0x00100000))
                                    .bytes() +
                                cell(0, 0, str("SNR")) + cell(1, 0) + cell(0, 1) + cell(1, 1, str("2.5"));
    // Comparing spaced hex makes a failure print readable byte dumps rather than raw arrays.
    EXPECT_EQ(GridGradeFile::SaveGridStream(sheet).toHex(' '), expected.toHex(' '));
}

// A file of several megabytes goes to the disk a megabyte at a time: the saved file holds exactly the stream's
// bytes, cells with marks and their property records included, and reads back; a file that cannot be written
// stays as it was.
TEST(GridGradeFileWriter, LargeFileIsSavedPieceByPieceAsOneStream)
{
    // 120000 cells hold texts from "1,5" to "6,5", and every cell where (r + c) % 3 == 0 gets a
    // mark from 1 to 4, so many property records are interleaved with the cells.
    GridSheet sheet(3000, 40);
    for (int r = 0; r < 3000; ++r)
        for (int c = 0; c < 40; ++c) {
            GradeCell cell;
            cell.text = QString::number((r * 7 + c) % 6 + 1) + QStringLiteral(",5");
            if ((r + c) % 3 == 0)
                GridCellRecord::setMark(cell, (r + c) % 4 + 1);
            sheet.setCell(c, r, cell);
        }
    const QByteArray stream = GridGradeFile::SaveGridStream(sheet);
    // The stream has to exceed 4 MiB so that writing to disk really takes several pieces.
    ASSERT_GT(stream.size(), 4 * 1024 * 1024);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("schule.zon"));
    QString error;
    ASSERT_TRUE(GridGradeFile::SaveGridFile(sheet, file, &error)) << error.toStdString();
    QFile saved(file);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    // EXPECT_TRUE is used here because EXPECT_EQ would print both multi-megabyte arrays if it
    // failed.
    EXPECT_TRUE(saved.readAll() == stream);
    saved.close();
    GridSheet back(1, 1);
    ASSERT_EQ(load(back, stream), QString());
    // Traced through the fill formula: (2999 * 7 + 39) % 6 + 1 = 21032 % 6 + 1 = 3, stored as
    // "3.5" and read back as "3,5".
    EXPECT_EQ(back.cell(39, 2999).text, QStringLiteral("3,5"));
    // For cell (1, 2), (2 + 1) % 3 == 0 gives it a mark, and (2 + 1) % 4 + 1 = 4.
    EXPECT_EQ(back.cell(1, 2).mark, 4);

    // The directory "fehlt" is never created, so the save has to fail, report the expected
    // message, and leave no file behind.
    const QString blocked = dir.filePath(QStringLiteral("fehlt/schule.zon"));
    EXPECT_FALSE(GridGradeFile::SaveGridFile(sheet, blocked, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("kann nicht geschrieben werden"))) << error.toStdString();
    EXPECT_FALSE(QFile::exists(blocked));
}

TEST(GridGradeFileWriter, RemovedMarkKeepsThePropertyRecord)
{
    GradeCell c;
    // Setting and then clearing the mark leaves the cell with property data, so the writer still
    // sets HasProp and follows the cell with a property record.
    GridCellRecord::setMark(c, 1);
    GridCellRecord::setMark(c, 0);
    GridSheet sheet(1, 1);
    sheet.setCell(0, 0, c);
    const QByteArray stream = GridGradeFile::SaveGridStream(sheet);
    const QByteArray cellRec = expectedCellRecord(i8(0), i8(0), {}, true);
    ASSERT_TRUE(stream.contains(cellRec));
    // Everything after the cell record must be exactly the default property record with CellObject
    // 0, which also means it is the last thing in the stream.
    const QByteArray prop = stream.mid(stream.indexOf(cellRec) + cellRec.size());
    const QByteArray expectedProp = markPropertyRecord(0);
    EXPECT_EQ(prop.toHex(' '), expectedProp.toHex(' '));
}

TEST(GridGradeFileReader, ReadsTheHeaderOfAStateTemplate)
{
    const QByteArray widths = "0,0,0,22,0,0,180,0,71,0,0,0,50,66,63,59,64,64,62,50,50,50,50,50";
    QByteArray file = Rec("TGridPropIO")
                          .p("ColCount", i8(24))
                          .p("RowCount", i8(4))
                          .p("ColWidths", str(widths))
                          .p("RowHeights", str("22,0,0,0"))
                          .p("FullGrid", T)
                          .p("ID", i32(0x0003029A));
    // The ColCount property starts at offset 17: 4 signature bytes, 12 for the length-prefixed
    // "TGridPropIO", and 1 for the empty object name; 0x18 is the 24 columns.
    ASSERT_EQ(file.mid(0, 30).indexOf(kvtest::hex("08 436F6C436F756E74 02 18")), 17);
    // All 96 cells get a record, and only (0, 0) holds text.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 24; ++c)
            file += cell(c, r, r == 0 && c == 0 ? str("SNR") : QByteArray());
    GridSheet sheet;
    ASSERT_EQ(load(sheet, file), QString());
    EXPECT_EQ(sheet.rowCount(), 4);
    EXPECT_EQ(sheet.colCount(), 24);
    QList<int> expected;
    for (const QByteArray &w : widths.split(','))
        expected.append(w.toInt());
    EXPECT_EQ(sheet.colWidths(), expected);
    EXPECT_EQ(sheet.rowHeights(), (QList<int>{22, 0, 0, 0}));
    EXPECT_EQ(sheet.text(0, 0), QStringLiteral("SNR"));
}

TEST(GridGradeFileReader, FileFromWindowsKeepsEveryCellText)
{
    GridSheet sheet;
    QString error;
    ASSERT_TRUE(GridGradeFile::LoadGridFile(sheet, kvtest::dataPath("zon/windows_class.zon"), &error))
        << qPrintable(error);
    ASSERT_EQ(sheet.rowCount(), 8);
    ASSERT_EQ(sheet.colCount(), 3);
    const QStringList expected[] = {
        {"SNR", "Name", "DE"},
        {"KVX-ZONoten_1", "2009/2010", "1"},
        {"", "", ""},
        {"", "", ""},
        {"1", QString::fromUtf16(u"Müller, Jörg"), "2,5"},
        {"2", QString::fromUtf16(u"•/•"), "12.03.2010"},
        {"3", QString::fromUtf16(u"Zoë Ça"), "1234"},
        {"4", "x", "-2,5"},
    };
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(sheet.text(c, r), expected[r].at(c)) << c << "," << r;
    // The mark is read from the property record that the file keeps for cell (2, 4).
    EXPECT_EQ(sheet.cell(2, 4).mark, 99);
    EXPECT_EQ(sheet.colWidths(), (QList<int>{0, 180, 35}));

    // Written again, read again: the same table.
    QTemporaryDir dir;
    const QString copy = dir.filePath(QStringLiteral("copy.zon"));
    ASSERT_TRUE(GridGradeFile::SaveGridFile(sheet, copy, &error)) << qPrintable(error);
    GridSheet again;
    ASSERT_TRUE(GridGradeFile::LoadGridFile(again, copy, &error)) << qPrintable(error);
    // A round trip through SaveGridFile and LoadGridFile must give a sheet equal to the one loaded
    // from the data file.
    EXPECT_TRUE(again == sheet);
    // The kept property record comes back with every value: font size 9 <-> height -12 at 96 dpi, the odd colour.
    GridCellProperties props;
    GridCellGraphic graphic;
    // hasGraphic starts out true, so the EXPECT_FALSE below shows that decode clears it.
    bool hasGraphic = true;
    ASSERT_TRUE(GridCellRecord::decode(again.cell(2, 4).extra, &props, &graphic, &hasGraphic));
    EXPECT_EQ(props.fontHeight, -12);
    EXPECT_EQ(props.alignment, 2);
    EXPECT_EQ(props.brushColorTo, 0x00123456);
    EXPECT_EQ(props.fontStyle, 1);
    EXPECT_FALSE(hasGraphic);
}

TEST(GridGradeFileReader, ReusesRecordValuesAsTheFormatSays)
{
    // The second cell record has no Col: it keeps the previous one; the third has no "Cell": the cell is emptied.
    const QByteArray file = header(2, 1, "5,6", "7") + cell(0, 0, str("a")) +
                            Rec("TGridCellIO").p("Row", i8(0)).p("Cell", str("b")).p("HasProp", F).bytes() +
                            cell(1, 0, str("c")) + Rec("TGridCellIO").p("Col", i8(1)).bytes();
    GridSheet sheet;
    ASSERT_EQ(load(sheet, file), QString());
    // (1, 0) ends up empty even though "c" was written to it, because the last record names column
    // 1 and carries no Cell.
    EXPECT_EQ(sheet.text(0, 0), QStringLiteral("b"));
    EXPECT_EQ(sheet.text(1, 0), QString());
}

TEST(GridGradeFileReader, KeepsGraphicsAndTheirContentForWritingBack)
{
    // The same property record is used for all three cells: CellObject 2 becomes the mark, and
    // HasGraphic makes a graphic record follow.
    const QByteArray propRec = Rec("TGridCellPropIO").p("CellProperties.CellObject", i8(2)).p("HasGraphic", T);
    const QByteArray file =
        header(3, 1, "1,2,3", "4") + cell(0, 0, str("x"), true) + propRec +
        Rec("TGridGraphicIO")
            .p("CellGraphic.CellType", ident("ctBitmap"))
            .p("CellGraphic.CellIndex", i8(5))
            .p("CellGraphic.CellValue", kvtest::hex("05 0000000000000080 FF3F"))
            .bytes() +
        Rec("TGridBMPIO").p("Bitmap.Data", kvtest::hex("0A 03000000 424D00")).bytes() + cell(1, 0, {}, true) + propRec +
        // A comment graphic: every property but the text keeps the value of the previous graphic record.
        Rec("TGridGraphicIO").p("CellGraphic.CellType", ident("ctComment")).p("CellGraphic.CellText", str("Hinweis")) +
        cell(2, 0, {}, true) + propRec +
        Rec("TGridGraphicIO").p("CellGraphic.CellType", ident("ctImages")).p("CellGraphic.CellIndex", i32(70000)) +
        Rec("TGridSLIO").p("Strings.Strings", QByteArray("\x01") + str("1") + str("4") + QByteArray(1, '\0'));
    GridSheet sheet;
    ASSERT_EQ(load(sheet, file), QString());
    GridCellProperties props;
    GridCellGraphic g;
    bool hasGraphic = false;

    ASSERT_TRUE(GridCellRecord::decode(sheet.cell(0, 0).extra, &props, &g, &hasGraphic));
    EXPECT_TRUE(hasGraphic);
    EXPECT_EQ(g.cellType, GridCellGraphic::ctBitmap);
    EXPECT_EQ(g.data, kvtest::hex("424D00"));
    // The CellValue bytes are the same ones that Extended80::fromDouble(1.0) must give in the last
    // test of this file.
    EXPECT_DOUBLE_EQ(g.value.toDouble(), 1.0);
    EXPECT_EQ(sheet.cell(0, 0).mark, 2);

    ASSERT_TRUE(GridCellRecord::decode(sheet.cell(1, 0).extra, &props, &g, &hasGraphic));
    // The comment cell reads back as ctNone with the text, and commentColour 5 and value 1.0 are
    // inherited from the bitmap record before it.
    EXPECT_EQ(g.cellType, GridCellGraphic::ctNone);
    EXPECT_EQ(g.comment, QStringLiteral("Hinweis"));
    EXPECT_EQ(g.commentColour, 5);
    EXPECT_DOUBLE_EQ(g.value.toDouble(), 1.0);

    ASSERT_TRUE(GridCellRecord::decode(sheet.cell(2, 0).extra, &props, &g, &hasGraphic));
    EXPECT_EQ(g.cellType, GridCellGraphic::ctImages);
    // The two entries of the string list arrive as one string, "1,4"; index 70000 is above the
    // range of 16 bits, so it was given an i32 tag.
    EXPECT_EQ(g.strings, QStringList{QStringLiteral("1,4")});
    EXPECT_EQ(g.index, 70000);

    // Written and read again, the table is the same, and so are the bytes.
    const QByteArray written = GridGradeFile::SaveGridStream(sheet);
    GridSheet again;
    ASSERT_EQ(load(again, written), QString());
    EXPECT_TRUE(again == sheet);
    // Saving the reloaded sheet must reproduce the exact bytes, so nothing inherited or kept is
    // lost or changed on the way.
    EXPECT_EQ(GridGradeFile::SaveGridStream(again), written);
}

TEST(GridGradeFileReader, RepeatedPropertyRecordsReadAsEachOnItsOwn)
{
    // A school file repeats the same few property records thousands of times. A repeated record must give what
    // it gives when read on its own: the mark it names, and after a record that announced a graphic (which the
    // next records inherit) the graphic record that follows.
    const QByteArray one = Rec("TGridCellPropIO").p("CellProperties.CellObject", i8(1)); // inherits HasGraphic
    const QByteArray two = markPropertyRecord(2);
    const QByteArray file =
        header(7, 1, "1,1,1,1,1,1,1", "4") + cell(0, 0, {}, true) + one + cell(1, 0, {}, true) + one +
        cell(2, 0, {}, true) + two + cell(3, 0, {}, true) + one + cell(4, 0, {}, true) +
        Rec("TGridCellPropIO").p("CellProperties.CellObject", i8(2)).p("HasGraphic", T) +
        Rec("TGridGraphicIO").p("CellGraphic.CellType", ident("ctComment")).p("CellGraphic.CellText", str("Eins")) +
        cell(5, 0, {}, true) + one +
        Rec("TGridGraphicIO").p("CellGraphic.CellType", ident("ctComment")).p("CellGraphic.CellText", str("Zwei")) +
        cell(6, 0, {}, true) + two;
    GridSheet sheet;
    ASSERT_EQ(load(sheet, file), QString());
    // Traced: cells 0 and 1 get `one` before any HasGraphic, so they have no graphic; cell 3
    // follows `two`, whose HasGraphic is false; cell 4 announces a graphic ("Eins"); cell 5's
    // `one` inherits that flag, so "Zwei" is read as its graphic; cell 6's `two` clears the flag
    // again.
    const int marks[] = {1, 1, 2, 1, 2, 1, 2};
    const char *comments[] = {"", "", "", "", "Eins", "Zwei", ""};
    for (int c = 0; c < 7; ++c) {
        SCOPED_TRACE(c);
        EXPECT_EQ(sheet.cell(c, 0).mark, marks[c]);
        GridCellProperties props;
        GridCellGraphic g;
        bool hasGraphic = false;
        ASSERT_TRUE(GridCellRecord::decode(sheet.cell(c, 0).extra, &props, &g, &hasGraphic));
        EXPECT_EQ(hasGraphic, *comments[c] != 0);
        EXPECT_EQ(g.comment, QString::fromLatin1(comments[c]));
        EXPECT_EQ(props.cellObject, marks[c]);
    }
    // written and read again: the same table and the same bytes
    const QByteArray written = GridGradeFile::SaveGridStream(sheet);
    GridSheet again;
    ASSERT_EQ(load(again, written), QString());
    EXPECT_TRUE(again == sheet);
    EXPECT_EQ(GridGradeFile::SaveGridStream(again), written);
}

TEST(GridGradeFileReader, AcceptsWhatOtherWritersAdd)
{
    // An object name, a prefix byte with a position value, Tag/Left/Top, one stray byte at the end.
    const QByteArray file = Rec("TGridPropIO", "sg", kvtest::hex("F2 0205"))
                                .p("Tag", i8(0))
                                .p("ColCount", i8(1))
                                .p("RowCount", i8(1))
                                .p("ColWidths", str("64"))
                                .p("RowHeights", str("22"))
                                .p("FullGrid", ident("True"))
                                .bytes() +
                            Rec("TGridCellIO", "x", kvtest::hex("F0"))
                                .p("Left", i8(1))
                                .p("Col", i8(0))
                                .p("Row", i8(0))
                                .p("Cell", str("1.5"))
                                .bytes() +
                            QByteArray(1, '\x00');
    GridSheet sheet;
    ASSERT_EQ(load(sheet, file), QString());
    // The stored "1.5" is shown with a comma, and neither the extra properties, FullGrid given as
    // an identifier, nor the trailing zero byte causes an error.
    EXPECT_EQ(sheet.text(0, 0), QStringLiteral("1,5"));
}

TEST(GridGradeFileReader, PartialFilePlacesItsFirstCellAtTheLoadPoint)
{
    GridSheet sheet(5, 5);
    sheet.setText(0, 0, QStringLiteral("bleibt"));
    // A header with full set to false and no size lists marks the stream as partial; its cells are
    // at (7, 9) and (8, 9), away from the origin.
    const QByteArray stream = header(2, 1, "", "", false) + cell(7, 9, str("a")) + cell(8, 9, str("b"));
    QString error;
    ASSERT_TRUE(GridGradeFile::ReadGridStream(sheet, QPoint(2, 3), stream, 0, &error)) << qPrintable(error);
    // The first cell lands on the load point (2, 3) and the second keeps its offset of one column,
    // so it lands on (3, 3); the sheet keeps its size and its other text.
    EXPECT_EQ(sheet.rowCount(), 5);
    EXPECT_EQ(sheet.text(0, 0), QStringLiteral("bleibt"));
    EXPECT_EQ(sheet.text(2, 3), QStringLiteral("a"));
    EXPECT_EQ(sheet.text(3, 3), QStringLiteral("b"));
}

TEST(GridGradeFileReader, PropertyRecordStartsFromTheCellsOwnValues)
{
    // The cell was marked by the program and has no record yet; the file's record carries no "CellObject"
    // and an explicitly empty font name.
    GridSheet sheet(2, 1);
    GradeCell marked;
    marked.mark = 99;
    sheet.setCell(0, 0, marked);
    const QByteArray stream = header(1, 1, "", "", false) + cell(0, 0, {}, true) +
                              Rec("TGridCellPropIO").p("CellProperties.FontName", str("")).p("HasGraphic", F).bytes();
    QString error;
    ASSERT_TRUE(GridGradeFile::ReadGridStream(sheet, QPoint(0, 0), stream, 0, &error)) << qPrintable(error);
    // Because the record carries no CellObject, the mark the cell already had survives.
    EXPECT_EQ(sheet.cell(0, 0).mark, 99);
    const QByteArray written = GridGradeFile::SaveGridStream(sheet);
    // 0x19 is the length byte of "CellProperties.CellObject": 14 + 1 + 10 = 25 characters.
    EXPECT_TRUE(written.contains(QByteArray("\x19"
                                            "CellProperties.CellObject") +
                                 i8(99)));
    EXPECT_FALSE(written.contains("FontName")) << "an empty font name is left out";
}

TEST(GridGradeFileReader, TableShownInAViewIsToldOnceNotPerCell)
{
    // Counts shape and per-cell notifications so the test can check that a load reports only shape
    // changes.
    struct CountingObserver : GradeTableObserver
    {
        void tableShapeChanged() override { ++shapes; }
        void cellChanged(int, int) override { ++cells; }
        int shapes = 0;
        int cells = 0;
    };
    GradeTable source(3, 5);
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 3; ++c)
            source.setText(c, r, QString::number(r * 3 + c));
    source.setMark(2, 4, 99);
    source.setColWidth(1, 180);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("v.zon"));
    ASSERT_TRUE(GridGradeFile::SaveGridFile(source, file));
    QByteArray truncated = kvtest::readFile(file);
    // Dropping the last 40 bytes leaves the header and most of the cells intact but breaks the end
    // of the stream.
    truncated.chop(40);
    const QString broken = dir.filePath(QStringLiteral("kaputt.zon"));
    ASSERT_TRUE(kvtest::writeFile(broken, truncated));

    // For each file, the intact one and the truncated one, loading into an observed table must
    // give the same success flag and the same cells as loading into a plain table, with no
    // per-cell notifications, at least one shape notification, and the observer still attached
    // afterwards.
    for (const QString &name : {file, broken}) {
        GradeTable plain(1, 1);
        const bool plainOk = GridGradeFile::LoadGridFile(plain, name);
        GradeTable shown(1, 1);
        CountingObserver view;
        shown.setObserver(&view);
        EXPECT_EQ(GridGradeFile::LoadGridFile(shown, name), plainOk) << qPrintable(name);
        EXPECT_EQ(view.cells, 0);
        EXPECT_GE(view.shapes, 1);
        EXPECT_EQ(shown.observer(), &view);
        ASSERT_EQ(shown.rowCount(), plain.rowCount());
        ASSERT_EQ(shown.colCount(), plain.colCount());
        for (int r = 0; r < plain.rowCount(); ++r)
            EXPECT_EQ(shown.rowCells(r), plain.rowCells(r)) << r;
        // Width 180 is expected for both files, since truncation only affects the tail of the
        // stream, not the header.
        EXPECT_EQ(shown.colWidth(1), 180);
    }
}

TEST(GridGradeFileReader, RejectsBrokenAndHostileFiles)
{
    const QByteArray good = header(1, 1, "5", "6") + cell(0, 0, str("a"));
    struct Case
    {
        const char *what;
        QByteArray bytes;
        // message is a substring that the error text must contain; the texts are matched as UTF-8
        // because some contain non-ASCII letters.
        const char *message;
    } cases[] = {
        {"empty file", QByteArray(), "endet mitten"},
        {"two stray bytes", good + QByteArray(2, '\0'), "endet mitten"},
        {"wrong signature", "TPF1" + good.mid(4), "TPF0"},
        {"truncated record", good.left(good.size() - 3), "endet mitten"},
        {"unknown property", header(1, 1, "5", "6") + Rec("TGridCellIO").p("Farbe", i8(1)).bytes(),
         "Unbekannte Eigenschaft"},
        {"no such sub-object",
         header(1, 1, "5", "6") + cell(0, 0, {}, true) +
             Rec("TGridCellPropIO").p("Cellproperties.CellObject", i8(1)).bytes(),
         "Unbekannte Eigenschaft"},
        {"text as integer", header(1, 1, "5", "6") + Rec("TGridCellIO").p("Col", str("0")).bytes(), "unpassenden Typ"},
        {"64-bit integer", header(1, 1, "5", "6") + Rec("TGridCellIO").p("Col", QByteArray("\x13") + le(0, 8)).bytes(),
         "unpassenden Typ"},
        {"unknown colour",
         header(1, 1, "5", "6") + cell(0, 0, {}, true) +
             Rec("TGridCellPropIO").p("CellProperties.BrushColor", ident("clPink")).bytes(),
         "Farbname"},
        {"child records", good.left(good.size() - 1) + "\x01", "untergeordnete"},
        {"short width list", header(3, 1, "5,6", "7") + cell(0, 0), "Spaltenbreiten"},
        {"width not a number", header(2, 1, "5,x", "7") + cell(0, 0), "Spaltenbreiten"},
        {"missing heights", header(1, 2, "5", "") + cell(0, 0), "Zeilenh"},
        {"unknown tag", header(1, 1, "5", "6") + Rec("TGridCellIO").p("Col", QByteArray("\x0E")).bytes(), "Werttyp"},
        {"long text beyond the end",
         header(1, 1, "5", "6") + Rec("TGridCellIO").p("Cell", kvtest::hex("0C FFFFFF7F")).bytes(), "endet mitten"},
        {"negative long text",
         header(1, 1, "5", "6") + Rec("TGridCellIO").p("Cell", kvtest::hex("0C FFFFFFFF")).bytes(), "endet mitten"},
        {"wide text count beyond the end",
         header(1, 1, "5", "6") + Rec("TGridCellIO").p("Cell", kvtest::hex("12 00000040")).bytes(), "endet mitten"},
        {"byte block beyond the end",
         header(1, 1, "5", "6") + Rec("TGridCellIO").p("Cell", kvtest::hex("0A 00FFFFFF")).bytes(), "endet mitten"},
        {"cell outside the table", header(1, 1, "5", "6") + cell(1, 0, str("a")), "außerhalb"},
        {"negative size", Rec("TGridPropIO").p("ColCount", i8(-1)).p("RowCount", i8(1)).p("FullGrid", T).bytes(),
         "Tabellengröße"},
        {"size claimed but not there",
         Rec("TGridPropIO").p("ColCount", i32(60000)).p("RowCount", i32(60000)).p("FullGrid", T).bytes(), "kürzer"},
        {"list of numbers",
         header(1, 1, "5", "6") + cell(0, 0, {}, true) + Rec("TGridCellPropIO").p("HasGraphic", T) +
             Rec("TGridGraphicIO").p("CellGraphic.CellType", ident("ctRadio")) +
             Rec("TGridSLIO").p("Strings.Strings", QByteArray("\x01") + i8(1) + QByteArray(1, '\0')).bytes(),
         "kein Text"},
    };
    for (const auto &c : cases) {
        GridSheet sheet;
        const QString error = load(sheet, c.bytes);
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.message))) << c.what << ": " << qPrintable(error);
    }
    GridSheet sheet;
    // A single trailing zero byte is accepted, while two bytes fail, as the "two stray bytes" case
    // above shows.
    EXPECT_EQ(load(sheet, good + QByteArray(1, '\0')), QString()) << "one stray byte is ignored";
}

TEST(GridGradeFileReader, UnknownEnumerationNamesLeaveTheValue)
{
    const QByteArray file = header(1, 1, "5", "6") + cell(0, 0, {}, true) +
                            Rec("TGridCellPropIO")
                                .p("CellProperties.Alignment", ident("taJustify"))
                                .p("CellProperties.FontStyle", kvtest::hex("0B 06 6673426F6C64 05 6673466F6F 00"))
                                .p("CellProperties.Control", kvtest::hex("0D"))
                                .p("CellProperties.CellObject", i8(1))
                                .bytes();
    GridSheet sheet;
    ASSERT_EQ(load(sheet, file), QString());
    GridCellProperties props;
    GridCellGraphic g;
    bool hasGraphic = false;
    ASSERT_TRUE(GridCellRecord::decode(sheet.cell(0, 0).extra, &props, &g, &hasGraphic));
    // An unrecognised alignment name leaves alignment at 0, and the font style still reads as 1;
    // the other properties of the record, including CellObject, are applied.
    EXPECT_EQ(props.alignment, 0);
    EXPECT_EQ(props.fontStyle, 1);
    EXPECT_EQ(sheet.cell(0, 0).mark, 1);
}

TEST(Extended80, ConvertsExactly)
{
    // These expected bytes are the CellValue used in the graphics test above.
    EXPECT_EQ(Extended80::fromDouble(1.0).bytes(), kvtest::hex("0000000000000080 FF3F"));
    EXPECT_EQ(Extended80::fromInteger(-3).bytes(), Extended80::fromDouble(-3.0).bytes());
    EXPECT_EQ(Extended80::fromInteger(3).bytes(), kvtest::hex("00000000000000C0 0040"));
    for (double v : {0.1, -2.5, 1e300, 5e-324, 123456789.125})
        EXPECT_EQ(Extended80::fromDouble(v).toDouble(), v);
    EXPECT_TRUE(Extended80::fromDouble(-0.0).isZero());
    EXPECT_FALSE(Extended80::fromDouble(2.0).isZero());
}
