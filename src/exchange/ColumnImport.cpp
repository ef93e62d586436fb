#include "exchange/ColumnImport.h"

#include "gradefile/GridGradeFile.h"

namespace kv {

namespace {

int untitledSubjectColumn(const GradeDocument &doc)
{
    const GradeTable &t = doc.table();
    for (int col = FirstSubjectCol; col < t.colCount(); ++col)
        if (t.text(col, rowFachkuerzel).isEmpty())
            return col;
    return -1;
}

} // namespace

bool ColumnImport::load(const QString &fileName, const QString &gradeFileMarker)
{
    m_titles.clear();
    m_source = GradeTable();
    if (!GridGradeFile::LoadGridFile(m_source, fileName)) {
        m_source = GradeTable();
        return false;
    }
    for (int c = 0; c < m_source.colCount(); ++c)
        m_source.setColHidden(c, false);
    for (int r = 0; r < m_source.rowCount(); ++r)
        m_source.setRowHidden(r, false);
    m_source.setFixedRows(0);
    m_source.setFixedCols(0);
    if (m_source.colCount() <= FirstSubjectCol || m_source.rowCount() <= FirstPupilRow ||
        m_source.text(0, rowFeldname) != gradeFileMarker)
        return false;
    for (int c = FirstSubjectCol; c < m_source.colCount(); ++c)
        m_titles << m_source.text(c, rowFachkuerzel);
    return !m_titles.isEmpty();
}

ExchangeSummary ColumnImport::transfer(GradeDocument &doc, const QList<int> &tickedItems,
                                       const ExchangeOptions &options) const
{
    ExchangeSummary summary;
    if (doc.table().rowCount() < FirstPupilRow || doc.table().colCount() < PupilColumnCount)
        return summary;
    for (int r = FirstPupilRow; r < m_source.rowCount(); ++r) {
        ExchangePupilColumns pupil;
        for (int c = 0; c < PupilColumnCount; ++c)
            pupil.values << m_source.text(c, r);
        pupil.values[spSchueler] = pupil.name() + QStringLiteral(", ") + pupil.vorname();
        const int row = ExchangeMerge::findOrAddPupil(doc, pupil, options, summary);
        if (row < FirstPupilRow)
            continue;
        for (int item : tickedItems) {
            const int c = FirstSubjectCol + item;
            if (item < 0 || c >= m_source.colCount())
                continue;
            const QString title = m_source.text(c, rowFachkuerzel);
            // An empty title finds the first untitled subject column (the pupil columns all have titles), the
            // one added for it included, so every pupil's value lands in that one column.
            int col = title.isEmpty() ? untitledSubjectColumn(doc) : doc.FindSubjectColumnByLabel(title);
            if (col < 0 && options.addFields) {
                col = ExchangeMerge::appendColumn(doc, title, m_source.text(c, rowFeldname),
                                                  m_source.text(c, rowFeldart), m_source.text(c, rowBeschreibung));
                ++summary.columnsAdded;
            }
            if (col < FirstSubjectCol)
                continue;
            ExchangeMerge::mergeCell(doc, col, row, m_source.text(c, r), m_source.mark(c, r),
                                     m_source.text(c, rowFeldart).trimmed() == QLatin1String("4"), options, summary);
        }
    }
    doc.setModified(true);
    return summary;
}

} // namespace kv
