/*
 * Compares cell texts as dates, then as numbers, then as German-collated text, and sorts a block
 * of GridSource rows with that comparison. sortRows stable-sorts a list of row numbers by the
 * given columns and hands it to reorderRows, so the source itself moves each row's contents.
 */
#include "platform/grid/GridSort.h"

#include "platform/grid/GridSource.h"

#include "base/KVCodec.h"

#include <QDate>
#include <QLocale>
#include <QRegularExpression>

#include <algorithm>
#include <optional>

namespace kv {

namespace {

std::optional<double> asNumber(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    bool ok = false;
    // German notation is tried first, so "1,5" reads as 1.5; plain C notation is the fallback.
    double v = QLocale(QLocale::German, QLocale::Germany).toDouble(t, &ok);
    if (ok)
        return v;
    v = QLocale::c().toDouble(t, &ok);
    if (ok)
        return v;
    return std::nullopt;
}

std::optional<QDate> asDate(const QString &text)
{
    static const QRegularExpression re(QStringLiteral("^\\s*(\\d{1,2})\\.(\\d{1,2})\\.(\\d{4})\\s*$"));
    const auto m = re.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const QDate d(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt());
    if (!d.isValid())
        return std::nullopt;
    return d;
}

} // namespace

int GridSort::compareCells(const QString &a, const QString &b)
{
    // Empty cells come before every non-empty cell, and two empty cells are equal.
    if (a.isEmpty() || b.isEmpty())
        return a.isEmpty() ? (b.isEmpty() ? 0 : -1) : 1;
    // Both cells must parse as the same kind; a date against a number falls through to the text
    // comparison.
    if (const auto da = asDate(a), db = asDate(b); da && db)
        return *da < *db ? -1 : (*db < *da ? 1 : 0);
    if (const auto na = asNumber(a), nb = asNumber(b); na && nb)
        return *na < *nb ? -1 : (*nb < *na ? 1 : 0);
    return compareGerman(a, b);
}

void GridSort::sortRows(GridSource &source, int firstRow, const QList<int> &columns, bool ascending)
{
    const int rows = source.rowCount();
    // Fewer than two rows from firstRow on leave nothing to sort, e.g. 5 rows with firstRow 4.
    if (firstRow < 0 || firstRow >= rows - 1 || columns.isEmpty())
        return;
    QList<int> order;
    for (int r = firstRow; r < rows; ++r)
        order.append(r);
    std::stable_sort(order.begin(), order.end(), [&](int x, int y) {
        for (int col : columns) {
            const int c = compareCells(source.text(col, x), source.text(col, y));
            if (c != 0)
                return ascending ? c < 0 : c > 0;
        }
        return false;
    });
    source.reorderRows(firstRow, order);
}

} // namespace kv
