#pragma once
// Sorting of the rows of a GridSource below its header rows, with format recognition per cell pair:
// whole and decimal numbers (German or plain notation) compare as numbers, "dd.mm.yyyy" texts as dates,
// everything else as text in the German collation. Equal rows keep their order.
#include <QList>
#include <QString>

namespace kv {

class GridSource;

class GridSort
{
public:
    // Negative, 0 or positive like strcmp.
    static int compareCells(const QString &a, const QString &b);
    // Sorts rows firstRow .. last by the columns in order (the first decides, the next breaks ties).
    static void sortRows(GridSource &source, int firstRow, const QList<int> &columns, bool ascending = true);
};

} // namespace kv
