// A report-engine class list (the list template of the tests: title, page header and footer, a group per
// class, one row of six grades and a remark per pupil) for a class of 32 pupils and for a whole school of 2,000,
// prepared through the preview's report variables and written as one PDF file the way the preview's "PDF" button
// writes it; the preparation alone beside it.
#include "common/BenchClass.h"
#include "reports/fPreviewFR.h"
#include "reportcore/ReportOutput.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace kv;

namespace {

QString listTemplate(QTemporaryDir &dir)
{
    QFile source(QStringLiteral(KV_TEST_DATA_DIR "/report/Klassenliste.fr3"));
    source.open(QIODevice::ReadOnly);
    QByteArray bytes = source.readAll();
    // the grade columns of the benchmark class
    const char *subjects[] = {"DE", "MA", "EN", "BIO", "GE", "SP"};
    for (int i = 0; i < 6; ++i)
        bytes.replace(QByteArray("Note_") + subjects[i] + '"', QByteArray("Note_F") + QByteArray::number(12 + i) + '"')
            .replace(QByteArray("Note_") + subjects[i] + ']', QByteArray("Note_F") + QByteArray::number(12 + i) + ']');
    bytes.replace("Text_Bemerkung", "Text_20");
    const QString path = dir.filePath(QStringLiteral("Liste.fr3"));
    QFile out(path);
    out.open(QIODevice::WriteOnly);
    out.write(bytes);
    return path;
}

void BM_ClassListToPdf(benchmark::State &state)
{
    GradeDocument doc;
    benchclass::fill(doc, int(state.range(0)));
    QTemporaryDir dir;
    const QString file = listTemplate(dir);
    int pages = 0;
    qint64 bytes = 0;
    for (auto _ : state) {
        TfrmPreviewFR preview;
        preview.PreviewFormular(QStringLiteral("Liste"), file, QString(), &doc, true);
        const QString pdf = dir.filePath(QStringLiteral("Liste.pdf"));
        if (!ReportOutput::writePdf(preview.prepared(), pdf, QStringLiteral("Liste"), QStringLiteral("KVX")).ok)
            state.SkipWithError("the PDF file was not written");
        pages = preview.prepared().pageCount();
        bytes = QFileInfo(pdf).size();
        if (qEnvironmentVariableIsSet("KV_BENCH_KEEP_PDF"))
            QFile::copy(pdf, qEnvironmentVariable("KV_BENCH_KEEP_PDF") + QString::number(state.range(0)) + ".pdf");
    }
    state.counters["pages"] = pages;
    state.counters["pdf_kb"] = double(bytes) / 1024;
}
BENCHMARK(BM_ClassListToPdf)->Arg(32)->Arg(2000)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_ClassListPrepareOnly(benchmark::State &state)
{
    GradeDocument doc;
    benchclass::fill(doc, int(state.range(0)));
    QTemporaryDir dir;
    const QString file = listTemplate(dir);
    for (auto _ : state) {
        TfrmPreviewFR preview;
        preview.PreviewFormular(QStringLiteral("Liste"), file, QString(), &doc, true);
        benchmark::DoNotOptimize(preview.prepared().pageCount());
    }
}
BENCHMARK(BM_ClassListPrepareOnly)->Arg(32)->Arg(2000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
