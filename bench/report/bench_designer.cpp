// The designer's editing layer on the largest built-in list (a band of many memos): opening a template, and a
// drag that moves one memo in 50 steps (each step writes the element and reads its band again) with its undo.
#include "report/FrDesignDocument.h"

#include <QFile>

#include <benchmark/benchmark.h>

namespace {

QByteArray largestList()
{
    QFile file(QStringLiteral(KV_TEST_DATA_DIR "/../../src/resources/lists/Listen/Klassenbogen 4-Wochenplan.fr3"));
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

void BM_DesignerOpen(benchmark::State &state)
{
    const QByteArray bytes = largestList();
    for (auto _ : state) {
        kv::report::FrDesignDocument doc;
        benchmark::DoNotOptimize(doc.loadBytes(bytes));
    }
    state.counters["kb"] = double(bytes.size()) / 1024;
}
BENCHMARK(BM_DesignerOpen)->Unit(benchmark::kMillisecond);

void BM_DesignerDragAndUndo(benchmark::State &state)
{
    using namespace kv::report;
    FrDesignDocument doc;
    doc.loadBytes(largestList());
    // the band with the most objects
    FrObjectRef ref{0, 0, 0};
    for (int b = 0; b < doc.layout().pages[0].bands.size(); ++b)
        if (doc.layout().pages[0].bands[b].objects.size() > doc.layout().pages[0].bands[ref.band].objects.size())
            ref.band = b;
    state.counters["objects"] = double(doc.layout().pages[0].bands[ref.band].objects.size());
    const QRectF start = doc.object(ref)->rect;
    for (auto _ : state) {
        doc.beginGroup();
        for (int step = 1; step <= 50; ++step)
            doc.setGeometry(ref, start.translated(step, step / 2));
        doc.endGroup();
        doc.undo();
    }
}
BENCHMARK(BM_DesignerDragAndUndo)->Unit(benchmark::kMillisecond);

} // namespace
