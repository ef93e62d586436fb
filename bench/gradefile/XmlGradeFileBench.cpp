// Open and save of the XML grade file and the zipped grade file (with and without AES password) for a
// class (32 pupils) and a whole school (2,000 pupils), 60 columns each.
#include "core/GradeDocument.h"
#include "gradefile/XmlGradeFile.h"
#include "gradefile/ZipGradeFile.h"
#include "platform/ui/RecordingUi.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace kv;

namespace {

constexpr int kXmlColumns = 60;

void fillXmlBenchDocument(GradeDocument &doc, int pupils)
{
    doc.ResetGradeTable();
    GradeTable &t = doc.table();
    t.setSize(kXmlColumns, FirstPupilRow + pupils);
    for (int c = FirstSubjectCol; c < kXmlColumns; ++c) {
        const bool text = c % 10 == 0;
        t.setText(c, rowFachkuerzel, text ? QStringLiteral("T-%1").arg(c) : QStringLiteral("F%1").arg(c));
        t.setText(c, rowFeldname, text ? QStringLiteral("Text_%1").arg(c) : QStringLiteral("Note_F%1").arg(c));
        t.setText(c, rowFeldart, text ? QStringLiteral("4") : QStringLiteral("1"));
        t.setText(c, rowBeschreibung, QStringLiteral("Fach %1").arg(c));
        t.setColWidth(c, 35);
    }
    for (int p = 0; p < pupils; ++p) {
        const int r = FirstPupilRow + p;
        t.setText(spSNR, r, QString::number(1000 + p));
        t.setText(spSchulform, r, QStringLiteral("RS"));
        t.setText(spStufe, r, QStringLiteral("7"));
        t.setText(spKlasse, r, QStringLiteral("7a"));
        t.setText(spName, r, QStringLiteral("Müller%1").arg(p));
        t.setText(spVorname, r, QStringLiteral("Jörg"));
        t.setText(spSchueler, r, QStringLiteral("Müller%1, Jörg").arg(p));
        t.setText(spGeschlecht, r, QStringLiteral("M"));
        t.setText(spGeburtstag, r, QStringLiteral("12.03.1998"));
        t.setText(spGeburtsort, r, QStringLiteral("Hannover"));
        t.setText(spPersonaldaten, r, QStringLiteral("ev.#deutsch#Hauptstr. 1#30159#Hannover#0511 123####"));
        for (int c = FirstSubjectCol; c < kXmlColumns; ++c) {
            if (c % 10 == 0)
                t.setText(c, r, QStringLiteral("Jörg arbeitet im Unterricht aufmerksam und zuverlässig mit."));
            else
                t.setText(c, r, QString::number(1 + (p + c) % 6));
            if (c % 7 == 0)
                t.setMark(c, r, 1);
        }
    }
    doc.Schuljahr = QStringLiteral("2009/2010");
    doc.Halbjahr = 1;
}

GradeFileEnvironment xmlBenchEnv()
{
    GradeFileEnvironment env;
    env.productName = QStringLiteral("KVX Zensoria light");
    env.productVersion = QStringLiteral("1.0.0.0");
    return env;
}

// kind: 0 ".xml", 1 ".zonx" without password, 2 ".zonx" with AES-256.
QString saveXmlBench(GradeDocument &doc, const QTemporaryDir &dir, int kind)
{
    const QString file = dir.filePath(kind == 0 ? QStringLiteral("bench.xml") : QStringLiteral("bench.zonx"));
    QString error;
    doc.GradeFilePassword = kind == 2 ? QStringLiteral("Kennwort") : QString();
    const bool ok = kind == 0 ? XmlGradeFile::SaveXmlGradeFile(doc, file, xmlBenchEnv(), &error)
                              : ZipGradeFile::SaveZipGradeFile(doc, file, xmlBenchEnv(), &error);
    if (!ok)
        qFatal("save failed: %s", qPrintable(error));
    return file;
}

void BM_XmlSave(benchmark::State &state, int kind, int pupils)
{
    RecordingUi ui; // the password question of an unencrypted save answers "no password"
    QTemporaryDir dir;
    GradeDocument doc;
    fillXmlBenchDocument(doc, pupils);
    for (auto _ : state)
        saveXmlBench(doc, dir, kind);
    state.SetItemsProcessed(state.iterations() * pupils);
}

void BM_XmlOpen(benchmark::State &state, int kind, int pupils)
{
    RecordingUi ui;
    QTemporaryDir dir;
    GradeDocument doc;
    fillXmlBenchDocument(doc, pupils);
    const QString file = saveXmlBench(doc, dir, kind);
    for (auto _ : state) {
        GradeDocument target;
        if (kind == 2)
            ui.answer(QStringLiteral("Kennwort"));
        const GradeFileOpenResult r = kind == 0 ? XmlGradeFile::OpenXmlGradeFile(target, file, xmlBenchEnv())
                                                : ZipGradeFile::OpenZipGradeFile(target, file, xmlBenchEnv());
        if (r != GradeFileOpenResult::Ok || target.table().rowCount() != FirstPupilRow + pupils)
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
