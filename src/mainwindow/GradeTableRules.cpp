#include "mainwindow/GradeTableRules.h"

#include "core/CellValue.h"
#include "core/GradeDocument.h"
#include "core/kvSchule.h"

#include <QLocale>

namespace kv {

namespace {

// Two decimals with the decimal comma, whatever the system locale.
QString twoDecimals(double value)
{
    return QLocale(QLocale::German, QLocale::Germany).toString(value, 'f', 2);
}

} // namespace

void GradeTableRules::cellStyle(int col, int row, GridCellStyle &style) const
{
    const int kind = m_doc.FieldKind(col);
    style.alignment = (col == spSchueler || kind == faTextfeld) ? (Qt::AlignLeft | Qt::AlignVCenter) : Qt::AlignCenter;
    if (row < FirstPupilRow)
        return;
    if (col < FirstSubjectCol) {
        style.foreground =
            m_doc.GetCell(spGeschlecht, row) == QStringLiteral("W") ? QColor(Qt::red) : QColor(0x00, 0x00, 0x80);
    } else if (kind >= faZensurPF && kind <= faZensurWF) {
        const int grade = GradeNumber(m_doc.GetCell(col, row));
        if (m_doc.NotenstufenFarbe) {
            if (grade == 1 || grade == 2)
                style.background = QColor(0x00, 0xFF, 0x00);
            else if (grade == 3 || grade == 4)
                style.background = QColor(Qt::yellow);
            else if (grade == 5 || grade == 6)
                style.background = QColor(Qt::red);
            else
                style.background = QColor(Qt::white);
            style.bold = true;
        } else if (grade == 5 || grade == 6) {
            style.foreground = QColor(Qt::red);
        }
    } else if (kind == faInfofeld) {
        style.background = m_infoBackground;
    }
}

bool GradeTableRules::canEditCell(int row, int col) const
{
    return row >= FirstPupilRow && col >= spPersonaldaten && m_doc.GetCell(col, rowFeldart) != QStringLiteral("4");
}

GridEditorKind GradeTableRules::editorKind(int col) const
{
    return m_doc.FieldKind(col) == faFachname ? GridEditorKind::Combo : GridEditorKind::Text;
}

bool GradeTableRules::validateCell(int col, const QString &value, GridNotice &notice) const
{
    const int kind = m_doc.FieldKind(col);
    if (kind >= faZensurPF && kind <= faZensurWF && qAbs(qint64(cellIntValue(value))) > 6) {
        notice.title = QStringLiteral("Stopp!");
        notice.text = QStringLiteral("ungültige Zeugnisnote");
        return false;
    }
    return true;
}

bool GradeTableRules::offersRemarks(int col) const
{
    const QString kind = m_doc.GetCell(col, rowFeldart);
    return kind == QStringLiteral("1") || kind == QStringLiteral("2") || kind == QStringLiteral("3");
}

QString GradeTableRules::remarkCode(const QString &caption)
{
    return caption.section(QLatin1Char(' '), 0, 0);
}

QStringList GradeTableRules::statusTexts(int col, int row, bool tableShown) const
{
    const GradeTable &t = m_doc.table();
    const int kind = m_doc.FieldKind(col);
    const QString title = m_doc.GetCell(col, rowFachkuerzel);
    QString p0, p1, p2, p3;
    if (t.rowCount() > FirstPupilRow)
        p0 = QStringLiteral(" ") + QString::number(t.rowCount() - FirstPupilRow) + QStringLiteral(" Schüler");
    if (kind >= faZensurPF && kind <= faZensurWF) {
        const double avg = m_doc.ClassAverage(col);
        if (avg > 0)
            p1 = QStringLiteral("Klassendurchschnitt ") + title + QStringLiteral(":  ") + twoDecimals(avg);
        const struct
        {
            const char *label;
            double value;
        } parts[] = {{" D: ", m_doc.Notendurchschnitt(row)},
                     {"   D1: ", m_doc.NotendurchschnittPFWPF(row)},
                     {"   D2: ", m_doc.NotendurchschnittDEMAEN(row)},
                     {"   DGS2: ", m_doc.NotendurchschnittGS2(row)}};
        for (const auto &p : parts) {
            if (p.value > 0)
                p2 += QString::fromLatin1(p.label) + twoDecimals(p.value);
        }
    } else if (kind >= faFehltage && kind <= faVerspaetungenUE) {
        const int sum = m_doc.ColumnSum(col);
        if (sum > 0)
            p1 = QStringLiteral(" Summe  ") + title + QStringLiteral(":  ") + QString::number(sum);
    }
    if (tableShown) {
        p3 = QStringLiteral(" ") + m_doc.GetCell(col, rowBeschreibung);
        const int mark = m_doc.GetMark(col, row);
        if (mark != 0)
            p2 = p3 + QStringLiteral(" *") + QString::number(mark) + QStringLiteral(")");
    } else {
        p3 = QStringLiteral(" ");
    }
    return {p0, p1, p2, p3};
}

const QList<int> &GradeTableRules::hiddenRows()
{
    static const QList<int> rows = {rowFeldname, rowFeldart, rowBeschreibung};
    return rows;
}

const QList<int> &GradeTableRules::hiddenColumns()
{
    static const QList<int> columns = {0, 1, 2, 4, 5, 7, 9, 10, 11};
    return columns;
}

} // namespace kv
