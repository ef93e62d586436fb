#pragma once
// The grid grade file (".zon"): the table as a chain of "TPF0" records, one header record with size, widths and
// heights, then one record per cell in row-major order, each optionally followed by the cell's property,
// graphic and content records. Reading and writing work on a whole file held in memory.
#include "gradefile/GridTableAccess.h"

#include <QByteArray>
#include <QPoint>
#include <QRect>
#include <QString>

#include <functional>

namespace kv {

class GradeTable;

class GridGradeFile
{
public:
    // Largest file the reader accepts.
    static constexpr qint64 MaxFileSize = qint64(256) * 1024 * 1024;

    // Builds the stream in memory, then replaces the file atomically; false and a German message on failure
    // (the old file then stays as it was).
    static bool SaveGridFile(const GridTableAccess &table, const QString &fileName, QString *error = nullptr);
    // Reads the whole file, then LoadGridStream; false and a German message on failure. Cells read before a
    // failure stay in the table.
    static bool LoadGridFile(GridTableAccess &table, const QString &fileName, QString *error = nullptr);

    // The same on the grade table. Saving first gives marked cells their property record (KeepMarkRecords).
    // A table shown in a view is loaded aside and assigned whole, so the view is told once, not per cell.
    static bool SaveGridFile(GradeTable &table, const QString &fileName, QString *error = nullptr);
    static bool LoadGridFile(GradeTable &table, const QString &fileName, QString *error = nullptr);

    // A cell that was once given a mark keeps its property record, so that a mark removed later is still
    // written as "CellObject" 0. Marks set without the grid layer (context menu, imports) get that record here:
    // every marked cell without one receives the record the program creates with a mark.
    static void KeepMarkRecords(GradeTable &table);

    // The whole table (column 0, row 0 to the last column and row).
    static QByteArray SaveGridStream(const GridTableAccess &table);
    static bool LoadGridStream(GridTableAccess &table, const QByteArray &stream, QString *error = nullptr);

    // Appends the records of the rectangle (inclusive) to stream. Hidden columns do not exist in this
    // program's table, so withHiddenColumns changes nothing. With `drain`, stream is handed to it between two
    // cells whenever it holds more than a megabyte; drain takes the bytes out and empties stream, and false from
    // it ends the writing (then the result is false too).
    static bool WriteGridStream(const GridTableAccess &table, const QRect &rect, QByteArray &stream,
                                bool withHiddenColumns = false, const std::function<bool(QByteArray &)> &drain = {});
    // Reads the records from offset to the end of stream into the table, relative to point.
    static bool ReadGridStream(GridTableAccess &table, const QPoint &point, const QByteArray &stream,
                               qsizetype offset = 0, QString *error = nullptr);
};

} // namespace kv
