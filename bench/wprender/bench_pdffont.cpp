// Subsetting one font for a class PDF: about 100 glyphs (a German text's letters, digits and a few accented
// letters), then everything the PDF objects need from it.
#include "wp/render/PdfFontSubset.h"

#include <QFile>

#include <benchmark/benchmark.h>

using kv::wp::PdfFontSubset;

namespace {

void subsetFont(benchmark::State &state, const char *path)
{
    QFile file(QString::fromLatin1(path));
    if (!file.open(QIODevice::ReadOnly)) {
        state.SkipWithError("font missing");
        return;
    }
    const PdfFontSubset::Tables tables = PdfFontSubset::tablesOfFile(file.readAll());
    for (auto _ : state) {
        PdfFontSubset subset(tables, "Font");
        for (quint32 g = 3; g < 96; ++g)
            subset.addGlyph(g, QString(QChar(char16_t(g + 29))));
        for (const quint32 g : {98u, 105u, 117u, 124u, 136u, 140u, 162u})
            subset.addGlyph(g, QStringLiteral("ä"));
        benchmark::DoNotOptimize(subset.fontProgram());
        benchmark::DoNotOptimize(subset.widths());
        benchmark::DoNotOptimize(subset.toUnicodeCMap());
        benchmark::DoNotOptimize(subset.descriptorEntries());
        benchmark::DoNotOptimize(subset.baseFontName());
    }
}

void BM_SubsetLiberationSans(benchmark::State &state)
{
    subsetFont(state, "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf");
}
BENCHMARK(BM_SubsetLiberationSans)->Unit(benchmark::kMicrosecond);

void BM_SubsetDejaVuSans(benchmark::State &state)
{
    subsetFont(state, "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
}
BENCHMARK(BM_SubsetDejaVuSans)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
