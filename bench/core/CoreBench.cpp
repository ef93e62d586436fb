// Speed of the grade-table lookups and of a full statistics pass, for one class and for a whole school.
#include "core/GradeDocument.h"

#include <benchmark/benchmark.h>

#include <memory>

using namespace kv;

namespace {

constexpr int SubjectColumns = 48; // 12 pupil columns + 48 = 60 columns

// A table like a real class file: grades, courses, texts and absences, pupils in classes of 32.
// (The document is a QObject and cannot be returned by value: it is made on the heap.)
std::unique_ptr<GradeDocument> makeDocument(int pupils)
{
    auto owned = std::make_unique<GradeDocument>();
    GradeDocument &doc = *owned;
    doc.ResetGradeTable();
    GradeTable &t = doc.table();
    const char *subjects[] = {"DE", "MA", "EN", "FS1", "SU", "KU", "MU", "SP", "RE", "GE", "EK", "BI", "PH", "CH"};
    t.setSize(FirstSubjectCol + SubjectColumns, FirstPupilRow + pupils);
    for (int i = 0; i < SubjectColumns; ++i) {
        const int col = FirstSubjectCol + i;
        QString title;
        QString key;
        int kind;
        if (i < 14) {
            title = QLatin1String(subjects[i]);
            key = QStringLiteral("Note_") + title;
            kind = i < 8 ? faZensurPF : (i < 12 ? faZensurWPF : faZensurWF);
        } else if (i < 16) {
            title = i == 14 ? QStringLiteral("K-MA") : QStringLiteral("K-EN");
            key = QStringLiteral("Kurs_") + title.mid(2);
            kind = faKurs;
        } else if (i < 22) {
            static const char *absence[] = {"FTG", "FTGUE", "FST", "FSTUE", "VSP", "VSPUE"};
            title = key = QLatin1String(absence[i - 16]);
            kind = faFehltage + (i - 16);
        } else {
            title = QStringLiteral("T-%1").arg(i);
            key = QStringLiteral("Text_%1").arg(i);
            kind = faTextfeld;
        }
        t.setText(col, rowFachkuerzel, title);
        t.setText(col, rowFeldname, key);
        t.setText(col, rowFeldart, QString::number(kind));
    }
    for (int p = 0; p < pupils; ++p) {
        const int row = FirstPupilRow + p;
        t.setText(spKlasse, row, QStringLiteral("%1%2").arg(5 + p / 32 % 6).arg(QChar(u'a' + p / 192)));
        t.setText(spName, row, QStringLiteral("Name%1").arg(p));
        t.setText(spVorname, row, QStringLiteral("Vorname%1").arg(p));
        t.setText(spGeburtstag, row, QStringLiteral("%1.03.2001").arg(1 + p % 28, 2, 10, QLatin1Char('0')));
        for (int i = 0; i < SubjectColumns; ++i) {
            const int col = FirstSubjectCol + i;
            if (i < 14)
                t.setText(col, row, (p + i) % 9 == 0 ? QStringLiteral("2-") : QString::number(1 + (p + i) % 6));
            else if (i < 16)
                t.setText(col, row, p % 2 ? QStringLiteral("E") : QStringLiteral("G"));
            else if (i < 22)
                t.setText(col, row, QString::number((p * 7 + i) % 5));
            else
                t.setText(col, row, QStringLiteral("Ein Text über die Mitarbeit im Unterricht."));
        }
    }
    doc.ApplyBasicLayout();
    return owned;
}

void BM_FindPupilRow(benchmark::State &state)
{
    const int pupils = int(state.range(0));
    const auto owned = makeDocument(pupils);
    const GradeDocument &doc = *owned;
    const int last = FirstPupilRow + pupils - 1;
    const GradeTable &t = doc.table();
    const QString name = t.text(spName, last), vorname = t.text(spVorname, last);
    const QString birth = t.text(spGeburtstag, last), klasse = t.text(spKlasse, last);
    for (auto _ : state)
        benchmark::DoNotOptimize(doc.FindPupilRow(name, vorname, birth, klasse));
}
BENCHMARK(BM_FindPupilRow)->Arg(32)->Arg(2000);

void BM_ColumnLookups(benchmark::State &state)
{
    const auto owned = makeDocument(32);
    const GradeDocument &doc = *owned;
    const QString key = doc.table().text(doc.table().colCount() - 1, rowFeldname);
    const QString label = doc.table().text(doc.table().colCount() - 1, rowFachkuerzel);
    for (auto _ : state) {
        benchmark::DoNotOptimize(doc.FindColumnByKey(key));
        benchmark::DoNotOptimize(doc.FindColumnByLabel(label));
        benchmark::DoNotOptimize(doc.GetCellAndMarkByKey(FirstPupilRow, key));
    }
}
BENCHMARK(BM_ColumnLookups);

// Everything the status bar and the report variables compute: per pupil the six averages and the six grade
// counts, per column the class average or the absence sum.
void BM_StatisticsPass(benchmark::State &state)
{
    const int pupils = int(state.range(0));
    const auto owned = makeDocument(pupils);
    const GradeDocument &doc = *owned;
    for (auto _ : state) {
        double total = 0;
        for (int row = FirstPupilRow; row < doc.table().rowCount(); ++row) {
            total += doc.Notendurchschnitt(row) + doc.NotendurchschnittPFWPF(row) + doc.NotendurchschnittDEMAEN(row) +
                     doc.NotendurchschnittD3(row) + doc.NotendurchschnittGS1(row) + doc.NotendurchschnittGS2(row);
            for (int grade = 1; grade <= 6; ++grade)
                total += doc.NotenAnzahl(row, grade);
        }
        for (int col = FirstSubjectCol; col < doc.table().colCount(); ++col)
            total += doc.IsGradeColumn(col) ? doc.ClassAverage(col) : doc.ColumnSum(col);
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(state.iterations() * pupils);
}
BENCHMARK(BM_StatisticsPass)->Arg(32)->Arg(2000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
