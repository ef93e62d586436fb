// Open and save of a class (32 pupils) and of a whole school (2,000 pupils), 60 columns each, per grade-file
// format. Formats are reached through the format table by extension; add an extension to kFormats to measure it.
#include "../common/BenchClass.h"
#include "core/GradeDocument.h"
#include "gradefile/GradeFileFormats.h"
#include "gradefile/GridGradeFile.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace kv;

namespace {

const char *const kFormats[] = {".zon"};

GradeFileEnvironment benchEnv()
{
    GradeFileEnvironment env;
    env.productName = QStringLiteral("KVX Zensoria light");
    env.productVersion = QStringLiteral("1.0.0.0");
    return env;
}

// The table as Save writes it: header cells first, marked cells with their property records.
void fillDocument(GradeDocument &doc, int pupils)
{
    benchclass::fill(doc, pupils);
    doc.WriteHeaderCells(QStringLiteral("KVX-ZONoten_1"), QString());
    GridGradeFile::KeepMarkRecords(doc.table());
}

QString saveAs(GradeDocument &doc, const QTemporaryDir &dir, const QString &ext)
{
    const QString file = dir.filePath(QStringLiteral("bench") + ext);
    QString error;
    if (!GradeFileFormats::byExtension(ext)->save(doc, file, benchEnv(), &error))
        qFatal("save failed: %s", qPrintable(error));
    return file;
}

void benchSave(benchmark::State &state, QString ext, int pupils)
{
    QTemporaryDir dir;
    GradeDocument doc;
    fillDocument(doc, pupils);
    for (auto _ : state)
        saveAs(doc, dir, ext);
    state.SetItemsProcessed(state.iterations() * pupils);
}

void benchOpen(benchmark::State &state, QString ext, int pupils)
{
    QTemporaryDir dir;
    GradeDocument doc;
    fillDocument(doc, pupils);
    const QString file = saveAs(doc, dir, ext);
    const GradeFileFormat *format = GradeFileFormats::byExtension(ext);
    for (auto _ : state) {
        GradeDocument target;
        bool ok = format->open ? format->open(target, file, benchEnv(), GradeFileAnswers()).isOk()
                               : GridGradeFile::LoadGridFile(target.table(), file);
        if (!ok || target.table().rowCount() != FirstPupilRow + pupils)
            qFatal("open failed");
        benchmark::DoNotOptimize(target.table().rowCount());
    }
    state.SetItemsProcessed(state.iterations() * pupils);
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    for (const char *ext : kFormats) {
        const QString e = QString::fromLatin1(ext);
        for (const auto &[label, pupils] : {std::pair{"class", 32}, std::pair{"school", 2000}}) {
            benchmark::RegisterBenchmark((std::string("save/") + ext + "/" + label).c_str(), benchSave, e, pupils)
                ->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark((std::string("open/") + ext + "/" + label).c_str(), benchOpen, e, pupils)
                ->Unit(benchmark::kMillisecond);
        }
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
