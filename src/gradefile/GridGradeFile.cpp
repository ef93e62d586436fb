/*
 * Converts between a table reached through GridTableAccess and a grid stream: one header record
 * with the table size, column widths, row heights and a full-grid flag, then one cell record per
 * cell in row order, each followed by the cell's property records when HasProp is set.
 * WriteGridStream builds the stream and can hand it to a drain callback in pieces, which
 * SaveGridFile uses to write through an AtomicFile. ReadGridStream runs readStream in a try block,
 * so a GridStreamError becomes a false return with its message. Both directions keep a ring of
 * eight recent property records, so identical records shared by many cells are decoded or encoded
 * once.
 */
#include "gradefile/GridGradeFile.h"

#include "base/AtomicFile.h"
#include "base/FileAccess.h"
#include "core/GradeTable.h"
#include "gradefile/GradeTableGridAccess.h"
#include "gradefile/GridCellRecord.h"
#include "gradefile/GridNumberText.h"
#include "gradefile/GridStreamReader.h"
#include "gradefile/GridStreamWriter.h"

#include <QFileInfo>
#include <QHash>

#include <algorithm>
#include <utility>
#include <vector>

namespace kv {

namespace {

// How much of a grade stream is gathered before it goes to the file while saving.
constexpr qsizetype DrainBytes = 1024 * 1024;

// Upper bound for ColCount and RowCount in applyFullGridHeader.
constexpr int MaxTableSide = 65536; // column and row numbers are stored in 16 bits
// Together with SmallTable this rejects headers that claim more cells than the stream could hold:
// 200 × 100 = 20000 cells need at least 160000 remaining bytes, while up to 4096 cells pass
// whatever the length.
constexpr qint64 MinRecordSize = 8; // "TPF0", empty class and object name, two end bytes
constexpr qint64 SmallTable = 4096; // cells a header may always claim

// Exact, case-sensitive comparison of a property name with a literal.
bool is(QByteArrayView name, const char *literal)
{
    return name == QByteArrayView(literal);
}

// Writes "1,2,3" with no blanks; an empty list gives an empty string, which parseIntList reads
// back as an empty list.
QString joinInts(const QList<int> &values)
{
    QString out;
    out.reserve(values.size() * 3);
    for (qsizetype i = 0; i < values.size(); ++i) {
        if (i)
            out += QLatin1Char(',');
        out += QString::number(values.at(i));
    }
    return out;
}

// Entries are separated by commas and blanks; an empty entry between two commas is not an integer.
bool parseIntList(const QString &text, QList<int> *values)
{
    // Example: "64, 64,80" gives [64, 64, 80]; "1 2,3" gives [1, 2, 3], since blanks separate
    // entries too; "1,,2" fails because the middle part has no words.
    values->clear();
    if (text.trimmed().isEmpty())
        return true;
    const QStringList parts = text.split(QLatin1Char(','));
    for (const QString &part : parts) {
        const QStringList words = part.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (words.isEmpty())
            return false;
        for (const QString &w : words) {
            bool ok = false;
            const int v = w.toInt(&ok);
            if (!ok)
                return false;
            values->append(v);
        }
    }
    return true;
}

// A non-integer value goes to wrongType; an integer is cut to 32 bits.
qint32 integerOf(const GridValue &v, QByteArrayView name)
{
    if (!v.isInteger())
        GridStreamReader::wrongType(name);
    return qint32(v.integer);
}

// Accepts the True and False tags or an identifier compared without case; an identifier other than
// true or false keeps the current value.
bool booleanOf(const GridValue &v, QByteArrayView name, bool current)
{
    if (v.tag == GridValue::True)
        return true;
    if (v.tag == GridValue::False)
        return false;
    if (v.tag != GridValue::Ident)
        GridStreamReader::wrongType(name);
    const QByteArray ident = v.bytes.toLower();
    return ident == "true" ? true : ident == "false" ? false : current;
}

QString textOf(const GridValue &v, QByteArrayView name)
{
    if (!v.isText())
        GridStreamReader::wrongType(name);
    return v.text;
}

[[noreturn]] void unknownProperty(QByteArrayView name)
{
    GridStreamReader::fail(
        QStringLiteral("Unbekannte Eigenschaft \"%1\".").arg(QString::fromLatin1(name.data(), name.size())));
}

// A cell gets property records when it has a mark or when its kept bytes start with "TPF0", so a
// cell whose mark was removed but whose record was kept still writes HasProp true.
bool hasPropertyRecord(const GradeCell &cell)
{
    return cell.mark != 0 || cell.extra.startsWith("TPF0");
}

struct Header
{
    qint32 colCount = 0;
    qint32 rowCount = 0;
    QString colWidths;
    QString rowHeights;
    bool fullGrid = false;
};

// Tag, Left, Top and ID are type-checked and dropped; any other unknown name ends reading.
void readHeader(GridStreamReader &reader, Header &h)
{
    reader.beginRecord();
    QByteArrayView name;
    while (reader.nextProperty(&name)) {
        const GridValue v = reader.readValue();
        if (is(name, "Tag") || is(name, "Left") || is(name, "Top") || is(name, "ID"))
            integerOf(v, name);
        else if (is(name, "ColCount"))
            h.colCount = integerOf(v, name);
        else if (is(name, "RowCount"))
            h.rowCount = integerOf(v, name);
        else if (is(name, "ColWidths"))
            h.colWidths = textOf(v, name);
        else if (is(name, "RowHeights"))
            h.rowHeights = textOf(v, name);
        else if (is(name, "FullGrid"))
            h.fullGrid = booleanOf(v, name, h.fullGrid);
        else
            unknownProperty(name);
    }
}

// Runs only for full-grid headers. The checks come before clearAndResize, so an oversized or
// truncated file fails before the table is allocated. Width and height lists may be longer than
// the counts; extra entries are ignored, and each value is clamped to 0..32767.
void applyFullGridHeader(GridTableAccess &table, const Header &h, qsizetype remaining)
{
    if (h.colCount < 0 || h.rowCount < 0 || h.colCount > MaxTableSide || h.rowCount > MaxTableSide)
        GridStreamReader::fail(QStringLiteral("Die Tabellengröße in der Datei ist ungültig."));
    const qint64 cells = qint64(h.colCount) * h.rowCount;
    if (cells > SmallTable && cells > remaining / MinRecordSize)
        GridStreamReader::fail(QStringLiteral("Die Datei ist kürzer, als ihre Tabellengröße verlangt."));
    QList<int> widths, heights;
    if (!parseIntList(h.colWidths, &widths) || widths.size() < h.colCount)
        GridStreamReader::fail(QStringLiteral("Die Spaltenbreiten passen nicht zur Spaltenzahl."));
    if (!parseIntList(h.rowHeights, &heights) || heights.size() < h.rowCount)
        GridStreamReader::fail(QStringLiteral("Die Zeilenhöhen passen nicht zur Zeilenzahl."));
    table.clearAndResize(h.rowCount, h.colCount);
    for (int c = 0; c < h.colCount; ++c)
        table.setColWidth(c, qBound(0, widths.at(c), 32767));
    for (int r = 0; r < h.rowCount; ++r)
        table.setRowHeight(r, qBound(0, heights.at(r), 32767));
}

// A class file holds the same property record for thousands of cells (every marked cell of a column, say).
// Reading a record is a function of its bytes and of what the reader brings into it (the cell's mark and
// whether the last record announced a graphic); a record read before gives the same result without being read
// again, and its kept bytes are shared by all cells that hold them.
class PropertyRecordMemo
{
public:
    // markIn, graphicIn and bytes form the key; markOut, graphicOut and extra are the result of
    // reading that record.
    struct Entry
    {
        int markIn = 0;
        bool graphicIn = false;
        QByteArray bytes; // the record as it stands in the stream
        int markOut = 0;
        bool graphicOut = false;
        QByteArray extra; // what the cell keeps
    };

    // Linear search over at most eight entries; a hit needs equal inputs and the stream's next
    // bytes equal to the stored record.
    const Entry *find(const GridStreamReader &reader, int mark, bool graphic) const
    {
        for (const Entry &e : m_entries)
            if (e.markIn == mark && e.graphicIn == graphic && reader.nextBytesAre(e.bytes))
                return &e;
        return nullptr;
    }

    // Once eight entries exist, new ones overwrite in turn: the ninth add replaces slot 0, the
    // tenth slot 1.
    void add(Entry entry)
    {
        if (m_entries.size() < Size)
            m_entries.push_back(std::move(entry));
        else
            m_entries[m_next++ % Size] = std::move(entry);
    }

private:
    static constexpr size_t Size = 8;
    std::vector<Entry> m_entries;
    size_t m_next = 0;
};

// Without FullGrid, the first cell record's Col and Row become the anchor, and every cell is moved
// so the anchor lands on point: with the first record at (3,5) and point (10,2), a record at (4,5)
// goes to (11,2). With FullGrid the anchor is (0,0).
void readStream(GridTableAccess &table, const QPoint &point, GridStreamReader &reader)
{
    Header header;
    readHeader(reader, header);
    if (header.fullGrid)
        applyFullGridHeader(table, header, reader.remaining());

    bool anchorSet = header.fullGrid;
    QPoint anchor(0, 0);

    // Record objects reused from record to record (see the format's reuse rules).
    int col = 0, row = 0;
    // These live outside the loop: a cell record without HasProp keeps the previous record's
    // value, and propHasGraphic carries the last property record's announcement.
    bool hasProp = false;
    bool propHasGraphic = false;
    GridCellGraphic graphicRecord;
    GridCellRecord::ContentState content;
    PropertyRecordMemo memo;

    const int rows = table.rowCount();
    const int cols = table.colCount();
    // Reading stops when fewer than two bytes remain.
    while (reader.remaining() >= 2) {
        reader.beginRecord();
        QString text;
        QByteArrayView name;
        while (reader.nextProperty(&name)) {
            const GridValue v = reader.readValue();
            if (is(name, "Col"))
                col = integerOf(v, name) & 0xFFFF;
            else if (is(name, "Row"))
                row = integerOf(v, name) & 0xFFFF;
            else if (is(name, "Cell"))
                text = textOf(v, name);
            else if (is(name, "HasProp"))
                hasProp = booleanOf(v, name, hasProp);
            else if (is(name, "Tag") || is(name, "Left") || is(name, "Top"))
                integerOf(v, name);
            else
                unknownProperty(name);
        }
        if (!anchorSet) {
            anchor = QPoint(col, row);
            anchorSet = true;
        }
        const qint64 targetCol = qint64(col) + point.x() - anchor.x();
        const qint64 targetRow = qint64(row) + point.y() - anchor.y();
        if (targetCol < 0 || targetRow < 0 || targetCol >= cols || targetRow >= rows)
            GridStreamReader::fail(QStringLiteral("Eine Zelle der Datei liegt außerhalb der Tabelle."));

        // Starts from the cell already in the table, so reading into a partly filled table keeps
        // its mark and kept bytes as input.
        GradeCell cell = table.cell(int(targetCol), int(targetRow));
        cell.text = GridNumberText::NumberFromNeutral(text);
        // Only cells without kept bytes use the memo, because decode of existing bytes would make
        // the result depend on more than the entry's key.
        if (hasProp && cell.extra.isEmpty()) {
            if (const PropertyRecordMemo::Entry *e = memo.find(reader, cell.mark, propHasGraphic)) {
                // Skipping the record's bytes leaves the reader where reading would have; entries
                // come only from records announcing no graphic, so propHasGraphic becomes false.
                reader.skip(e->bytes.size());
                cell.mark = e->markOut;
                cell.extra = e->extra;
                propHasGraphic = e->graphicOut;
                table.setCell(int(targetCol), int(targetRow), cell);
                continue;
            }
        }
        if (hasProp) {
            const bool fresh = cell.extra.isEmpty();
            PropertyRecordMemo::Entry entry;
            entry.markIn = cell.mark;
            entry.graphicIn = propHasGraphic;
            const qsizetype start = reader.position();
            GridCellProperties props;
            GridCellGraphic graphic;
            bool cellHasGraphic = false;
            // Existing kept bytes are decoded so properties the record leaves out keep their
            // values; for anything else decode gives defaults, and its result is not checked.
            GridCellRecord::decode(cell.extra, &props, &graphic, &cellHasGraphic);
            props.cellObject = cell.mark; // the cell's own record holds the cell's mark
            reader.beginRecord();
            GridCellRecord::readProperties(reader, props, propHasGraphic);
            // Only records without a graphic are memoised, since graphic and content reading
            // depends on graphicRecord and content, which carry over between records.
            const bool plain = !propHasGraphic;
            if (fresh && plain)
                entry.bytes = reader.bytesSince(start).toByteArray();
            if (propHasGraphic) {
                reader.beginRecord();
                GridCellRecord::readGraphic(reader, graphicRecord);
                graphic = GridCellRecord::cellGraphicFromRecord(graphicRecord);
                GridCellRecord::readContent(reader, content, graphic);
                cellHasGraphic = true;
            }
            cell.mark = props.cellObject;
            // The kept bytes are always re-encoded into canonical form, whatever form the stream
            // used.
            cell.extra = GridCellRecord::encode(props, cellHasGraphic ? &graphic : nullptr);
            if (fresh && plain) {
                entry.markOut = cell.mark;
                entry.graphicOut = propHasGraphic;
                entry.extra = cell.extra;
                memo.add(std::move(entry));
            }
        }
        table.setCell(int(targetCol), int(targetRow), cell);
    }
}

} // namespace

bool GridGradeFile::WriteGridStream(const GridTableAccess &table, const QRect &rect, QByteArray &stream,
                                    bool withHiddenColumns, const std::function<bool(QByteArray &)> &drain)
{
    Q_UNUSED(withHiddenColumns);
    // The rectangle is clipped to the table: for a 10 × 20 table, QRect(2,3,5,4) gives columns
    // 2..6 and rows 3..6, ColCount 5, RowCount 4 and FullGrid false. Cell records keep absolute
    // Col and Row; the reader re-anchors them.
    const int left = qMax(0, rect.left());
    const int top = qMax(0, rect.top());
    const int right = qMin(rect.right(), table.colCount() - 1);
    const int bottom = qMin(rect.bottom(), table.rowCount() - 1);
    const int cols = qMax(0, right - left + 1);
    const int rows = qMax(0, bottom - top + 1);

    GridStreamWriter w(stream);
    QList<int> widths, heights;
    for (int c = left; c <= right; ++c)
        widths.append(table.colWidth(c));
    for (int r = top; r <= bottom; ++r)
        heights.append(table.rowHeight(r));
    w.beginRecord("TGridPropIO");
    w.writeInteger("ColCount", cols);
    w.writeInteger("RowCount", rows);
    w.writeText("ColWidths", joinInts(widths));
    w.writeText("RowHeights", joinInts(heights));
    w.writeBoolean("FullGrid", left == 0 && top == 0 && cols == table.colCount() && rows == table.rowCount());
    w.writeInteger("ID", table.windowId());
    w.endRecord();

    // The records of a cell depend on its mark and kept bytes only; most marked cells share them, so the bytes
    // written for the last few are written again as they are.
    struct Written
    {
        int mark;
        QByteArray extra;
        QByteArray bytes;
    };
    std::vector<Written> written;
    size_t nextWritten = 0;
    for (int r = top; r <= bottom; ++r) {
        for (int c = left; c <= right; ++c) {
            // Checked before each cell: once more than DrainBytes have gathered, drain must take
            // them, and a false return stops writing with false.
            if (drain && stream.size() > DrainBytes && !drain(stream))
                return false;
            const GradeCell cell = table.cell(c, r);
            const bool hasProp = hasPropertyRecord(cell);
            w.beginRecord("TGridCellIO");
            w.writeUInt16("Col", quint16(c));
            w.writeUInt16("Row", quint16(r));
            w.writeText("Cell", GridNumberText::NumberToNeutral(cell.text));
            w.writeBoolean("HasProp", hasProp);
            w.endRecord();
            if (!hasProp)
                continue;
            // Cells sharing the same kept-bytes buffer, as KeepMarkRecords and the read memo make
            // them, compare by size only; other cells compare byte by byte.
            auto same = std::find_if(written.begin(), written.end(), [&cell](const Written &e) {
                return e.mark == cell.mark &&
                       (e.extra.constData() == cell.extra.constData() ? e.extra.size() == cell.extra.size()
                                                                      : e.extra == cell.extra);
            });
            if (same != written.end()) {
                stream.append(same->bytes);
                continue;
            }
            const qsizetype start = stream.size();
            GridCellRecord::writeCellRecords(w, cell);
            // The appended bytes are copied out of the stream, so a later drain that empties the
            // stream leaves the cache intact.
            Written e{cell.mark, cell.extra, stream.sliced(start)};
            if (written.size() < 8)
                written.push_back(std::move(e));
            else
                written[nextWritten++ % 8] = std::move(e);
        }
    }
    return true;
}

QByteArray GridGradeFile::SaveGridStream(const GridTableAccess &table)
{
    QByteArray stream;
    // Estimates about 40 bytes per cell plus room for the header.
    stream.reserve(qsizetype(table.rowCount()) * table.colCount() * 40 + 256);
    // No drain is given, so the whole stream is built in memory.
    WriteGridStream(table, QRect(0, 0, table.colCount(), table.rowCount()), stream, false);
    return stream;
}

bool GridGradeFile::ReadGridStream(GridTableAccess &table, const QPoint &point, const QByteArray &stream,
                                   qsizetype offset, QString *error)
{
    // A positive offset past the end gives an empty view; zero or a negative offset reads the
    // whole stream.
    QByteArray view = offset > 0 ? stream.sliced(qMin(offset, stream.size())) : stream;
    GridStreamReader reader(view);
    try {
        readStream(table, point, reader);
    } catch (const GridStreamError &e) {
        if (error)
            *error = e.message;
        return false;
    }
    return true;
}

bool GridGradeFile::LoadGridStream(GridTableAccess &table, const QByteArray &stream, QString *error)
{
    return ReadGridStream(table, QPoint(0, 0), stream, 0, error);
}

bool GridGradeFile::LoadGridFile(GridTableAccess &table, const QString &fileName, QString *error)
{
    // The size is checked before reading, and readWholeFile receives the same limit.
    if (QFileInfo(fileName).size() > MaxFileSize) {
        if (error)
            *error = QStringLiteral("Die Datei \"%1\" ist zu groß für eine Notendatei.").arg(fileName);
        return false;
    }
    QByteArray data;
    QString reason;
    if (!readWholeFile(fileName, MaxFileSize, data, &reason)) {
        if (error)
            *error = QStringLiteral("Die Datei \"%1\" kann nicht gelesen werden: %2").arg(fileName, reason);
        return false;
    }
    return LoadGridStream(table, data, error);
}

bool GridGradeFile::SaveGridFile(const GridTableAccess &table, const QString &fileName, QString *error)
{
    // The stream goes to the file a megabyte at a time: a school's 16 MB are never held at once, and the memory
    // of one megabyte is written again and again instead of fresh memory for every byte.
    AtomicFile file(fileName);
    bool ok = file.open();
    if (ok) {
        QByteArray chunk;
        chunk.reserve(DrainBytes + 64 * 1024);
        const auto drain = [&file](QByteArray &bytes) {
            const bool written = file.write(bytes);
            bytes.resize(0); // keeps the memory for the next megabyte
            return written;
        };
        // Writes go in order: full chunks through drain, then the remainder, then commit; any
        // false step makes ok false, and the message comes from file.errorString.
        ok = WriteGridStream(table, QRect(0, 0, table.colCount(), table.rowCount()), chunk, false, drain) &&
             file.write(chunk) && file.commit();
    }
    if (!ok) {
        if (error)
            *error = QStringLiteral("Die Datei \"%1\" kann nicht geschrieben werden: %2")
                         .arg(QFileInfo(fileName).fileName(), file.errorString());
        return false;
    }
    return true;
}

bool GridGradeFile::SaveGridFile(GradeTable &table, const QString &fileName, QString *error)
{
    // Changes the table before saving: marked cells without kept bytes get the program's default
    // property record.
    KeepMarkRecords(table);
    GradeTableGridAccess access(table);
    return SaveGridFile(access, fileName, error);
}

bool GridGradeFile::LoadGridFile(GradeTable &table, const QString &fileName, QString *error)
{
    // Without an observer there is no view to notify, so reading goes straight into the table.
    if (!table.observer()) {
        GradeTableGridAccess access(table);
        return LoadGridFile(access, fileName, error);
    }
    // A copy has no observer; assigning it back tells the view once. Cells read before a failure stay, as
    // they would when loading in place.
    GradeTable aside(table);
    GradeTableGridAccess access(aside);
    const bool ok = LoadGridFile(access, fileName, error);
    // Assigned back even on failure, so cells read before the error remain.
    table = std::move(aside);
    return ok;
}

void GridGradeFile::KeepMarkRecords(GradeTable &table)
{
    // the new record depends on the mark alone: made once per mark and shared by the cells
    QHash<int, QByteArray> records;
    // Example: 300 cells marked 2 and none kept cause one setMark call, and all 300 share one
    // QByteArray.
    const int rows = table.rowCount();
    const int cols = table.colCount();
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            const GradeCell &cell = table.cell(c, r);
            if (cell.mark != 0 && cell.extra.isEmpty()) {
                auto record = records.find(cell.mark);
                if (record == records.end()) {
                    GradeCell marked = cell;
                    GridCellRecord::setMark(marked, cell.mark);
                    record = records.insert(cell.mark, marked.extra);
                }
                table.setExtra(c, r, *record);
            }
        }
    }
}

} // namespace kv
