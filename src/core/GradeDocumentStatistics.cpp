// The grade statistics of the grade table: class average, absence sums, grade counts and pupil averages.
#include "core/CellValue.h"
#include "core/GradeDocument.h"

#include <algorithm>
#include <limits>

namespace kv {

// Averages only the positive values of pupil rows 4 and below, so empty or zero cells do not lower
// the mean: 2, 3, "", 1 gives 6 / 3 = 2.0. It returns 0 for a column outside the table, for a
// table without pupil rows and when nothing positive is found.
double GradeDocument::ClassAverage(int col) const
{
    if (col < 0 || col >= m_table.colCount() || m_table.rowCount() < FirstPupilRow)
        return 0;
    // A 64-bit sum keeps many large cell values from overflowing before the division.
    qint64 sum = 0;
    int count = 0;
    for (int row = FirstPupilRow; row < m_table.rowCount(); ++row) {
        const int v = cellIntValue(m_table.text(col, row));
        if (v > 0) {
            sum += v;
            ++count;
        }
    }
    return count > 0 ? double(sum) / count : 0.0;
}

// Unlike ClassAverage, this adds every value, zero and negative ones included.
int GradeDocument::ColumnSum(int col) const
{
    if (col < 0 || col >= m_table.colCount() || m_table.rowCount() < FirstPupilRow)
        return 0;
    qint64 sum = 0;
    for (int row = FirstPupilRow; row < m_table.rowCount(); ++row)
        sum += cellIntValue(m_table.text(col, row));
    // The 64-bit total is pinned into the int range, so an oversized sum gives INT_MAX or INT_MIN
    // instead of wrapping.
    return int(std::clamp<qint64>(sum, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// Counts grade columns (field kind 1 to 3) from FirstScrollingCol on whose value equals grade
// exactly. With DE 2, MA 2 and EN 3, grade 2 gives 2.
int GradeDocument::NotenAnzahl(int row, int grade) const
{
    if (m_table.colCount() < 4 || row < 0 || row >= m_table.rowCount())
        return 0;
    int count = 0;
    for (int col = FirstScrollingCol(); col < m_table.colCount(); ++col) {
        if (IsGradeColumn(col) && cellIntValue(m_table.text(col, row)) == grade)
            ++count;
    }
    return count;
}

// Returns 0, 1 or 2: one for each of the columns titled K-MA and K-EN whose text is exactly "E".
// The averages subtract it from their grade sums.
int GradeDocument::eCourseCorrection(int row) const
{
    int correction = 0;
    if (GetCellByLabel(row, QStringLiteral("K-MA")) == QLatin1String("E"))
        ++correction;
    if (GetCellByLabel(row, QStringLiteral("K-EN")) == QLatin1String("E"))
        ++correction;
    return correction;
}

// Averages the positive grades of columns whose kind is PF to WPF, or PF to WF with includeWF.
// With skipDeMaEn, columns keyed Note_DE, Note_MA and Note_EN are skipped. Grades 2, 3 and 4 with
// K-MA "E" give (9 - 1) / 3 = 2.67.
double GradeDocument::rowAverageByKind(int row, bool includeWF, bool skipDeMaEn) const
{
    if (m_table.colCount() < 4 || row < 0 || row >= m_table.rowCount())
        return 0;
    qint64 sum = 0;
    int count = 0;
    for (int col = FirstScrollingCol(); col < m_table.colCount(); ++col) {
        const int kind = FieldKind(col);
        if (kind < faZensurPF || kind > (includeWF ? faZensurWF : faZensurWPF))
            continue;
        if (skipDeMaEn) {
            const QString key = m_table.text(col, rowFeldname);
            if (key == QLatin1String("Note_DE") || key == QLatin1String("Note_MA") || key == QLatin1String("Note_EN"))
                continue;
        }
        const int v = cellIntValue(m_table.text(col, row));
        if (v > 0) {
            sum += v;
            ++count;
        }
    }
    // The correction lowers the sum but not the count.
    sum -= eCourseCorrection(row);
    return count > 0 ? double(sum) / count : 0.0;
}

double GradeDocument::Notendurchschnitt(int row) const
{
    return rowAverageByKind(row, true, false);
}
double GradeDocument::NotendurchschnittPFWPF(int row) const
{
    return rowAverageByKind(row, false, false);
}
double GradeDocument::NotendurchschnittD3(int row) const
{
    return rowAverageByKind(row, false, true);
}

// Tries the titles in the given order and returns the first value that is not 0. With EN empty and
// FS1 4, {"EN", "FS1", "FS"} gives 4. It returns 0 when no title yields a value.
int GradeDocument::valueByLabels(int row, std::initializer_list<const char *> labels) const
{
    for (const char *label : labels) {
        const int v = cellIntValue(GetCellByLabel(row, QLatin1String(label)));
        if (v != 0)
            return v;
    }
    return 0;
}

namespace {
// The sum takes every value, but the count rises only for positive ones, so a subject that
// valueByLabels found no value for (0) leaves the average unchanged.
struct Tally
{
    qint64 sum = 0;
    int count = 0;
    void add(int v)
    {
        sum += v;
        if (v > 0)
            ++count;
    }
    double average(int correction) const { return count > 0 ? double(sum - correction) / count : 0.0; }
};
} // namespace

// DE, MA and the first foreign-language value, minus the E-course correction. DE 2, MA 3 and FS1 4
// with K-EN "E" give (9 - 1) / 3 = 2.67.
double GradeDocument::NotendurchschnittDEMAEN(int row) const
{
    if (m_table.colCount() < 4 || row < 0 || row >= m_table.rowCount())
        return 0;
    Tally t;
    t.add(valueByLabels(row, {"DE"}));
    t.add(valueByLabels(row, {"MA"}));
    t.add(valueByLabels(row, {"EN", "FS1", "FS"}));
    return t.average(eCourseCorrection(row));
}

// DE, MA and SU (or SA when SU has no value), with no E-course correction. DE 1, MA 2 and neither
// SU nor SA give 3 / 2 = 1.5.
double GradeDocument::NotendurchschnittGS1(int row) const
{
    if (m_table.colCount() < 4 || row < 0 || row >= m_table.rowCount())
        return 0;
    Tally t;
    t.add(valueByLabels(row, {"DE"}));
    t.add(valueByLabels(row, {"MA"}));
    t.add(valueByLabels(row, {"SU", "SA"}));
    return t.average(0);
}

// Like GS1, with the foreign-language value (EN, FS1 or FS) as a fourth subject.
double GradeDocument::NotendurchschnittGS2(int row) const
{
    if (m_table.colCount() < 4 || row < 0 || row >= m_table.rowCount())
        return 0;
    Tally t;
    t.add(valueByLabels(row, {"DE"}));
    t.add(valueByLabels(row, {"MA"}));
    t.add(valueByLabels(row, {"EN", "FS1", "FS"}));
    t.add(valueByLabels(row, {"SU", "SA"}));
    return t.average(0);
}

} // namespace kv
