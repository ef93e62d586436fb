// Open and save of the XML grade file and the zipped grade file (with and without AES password) for a
// class (32 pupils) and a whole school (2,000 pupils), 60 columns each.
#include "../common/BenchClass.h"
#include "core/GradeDocument.h"
#include "gradefile/XmlGradeFile.h"
#include "gradefile/ZipGradeFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace kv;

namespace {

GradeFileEnvironment xmlBenchEnv()
{
    GradeFileEnvironment env;
    env.productName = QStringLiteral("KVX Zensoria light");
    env.productVersion = QStringLiteral("1.0.0.0");
    return env;
}

// kind: 0 ".xml", 1 ".zonx" without password, 2 ".zonx" with AES-256, 3 ".xml" as another program might write
// it, in ISO-8859-1 (read by QXmlStreamReader, not by the quick scanner).
QString saveXmlBench(GradeDocument &doc, const QTemporaryDir &dir, int kind)
{
    const bool xml = kind == 0 || kind == 3;
    const QString file = dir.filePath(xml ? QStringLiteral("bench.xml") : QStringLiteral("bench.zonx"));
    QString error;
    const QString password = kind == 2 ? QStringLiteral("Kennwort") : QString();
    const bool ok = xml ? XmlGradeFile::SaveXmlGradeFile(doc, file, xmlBenchEnv(), &error)
                        : ZipGradeFile::SaveZipGradeFile(doc, file, xmlBenchEnv(), password, &error);
    if (!ok)
        qFatal("save failed: %s", qPrintable(error));
    if (kind == 3) {
        QFile f(file);
        if (!f.open(QIODevice::ReadWrite))
            qFatal("cannot rewrite %s", qPrintable(file));
        const QByteArray bytes =
            QString::fromUtf8(f.readAll())
                .replace(QLatin1String("encoding=\"utf-8\""), QLatin1String("encoding=\"ISO-8859-1\""))
                .toLatin1();
        f.resize(0);
        f.write(bytes);
    }
    return file;
}

void BM_XmlSave(benchmark::State &state, int kind, int pupils)
{
    QTemporaryDir dir;
    GradeDocument doc;
    benchclass::fill(doc, pupils);
    for (auto _ : state)
        saveXmlBench(doc, dir, kind);
    state.SetItemsProcessed(state.iterations() * pupils);
}

void BM_XmlOpen(benchmark::State &state, int kind, int pupils)
{
    QTemporaryDir dir;
    GradeDocument doc;
    benchclass::fill(doc, pupils);
    const QString file = saveXmlBench(doc, dir, kind);
    GradeFileAnswers answers;
    answers.password = QStringLiteral("Kennwort");
    for (auto _ : state) {
        GradeDocument target;
        const GradeFileReadResult r = kind == 0 || kind == 3
                                          ? XmlGradeFile::OpenXmlGradeFile(target, file, xmlBenchEnv())
                                          : ZipGradeFile::OpenZipGradeFile(target, file, xmlBenchEnv(), answers);
        if (!r.isOk() || target.table().rowCount() != FirstPupilRow + pupils)
            qFatal("open failed");
        benchmark::DoNotOptimize(target.table().rowCount());
    }
    state.SetItemsProcessed(state.iterations() * pupils);
}

} // namespace

BENCHMARK_CAPTURE(BM_XmlSave, xml_class, 0, 32)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_XmlOpen, xml_class, 0, 32)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_XmlSave, xml_school, 0, 2000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_XmlOpen, xml_school, 0, 2000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_XmlSave, zonx_class, 1, 32)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_XmlOpen, zonx_class, 1, 32)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_XmlSave, zonx_school, 1, 2000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_XmlOpen, zonx_school, 1, 2000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_XmlSave, zonx_aes_class, 2, 32)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_XmlOpen, zonx_aes_class, 2, 32)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_XmlSave, zonx_aes_school, 2, 2000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_XmlOpen, zonx_aes_school, 2, 2000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_XmlOpen, xml_latin1_school, 3, 2000)->Unit(benchmark::kMillisecond);
