// Laying out documents of growing length whose pages each carry a picture placed on the page that the text
// flows around, against the same documents without pictures: the cost of making room beside the pictures
// should grow with the pages, not faster.
#include "wp/model/WpPictures.h"
#include "wp/render/WpPageLayout.h"

#include <QApplication>
#include <QBuffer>
#include <QImage>

#include <benchmark/benchmark.h>

using namespace kv::wp;

namespace {

QByteArray png()
{
    QImage img(32, 24, QImage::Format_RGB32);
    img.fill(Qt::darkGreen);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    img.save(&buffer, "PNG");
    return bytes;
}

// About one page of text per paragraph; with pictures one on each paragraph, beside its first lines.
WpDocument document(int pages, bool pictures)
{
    static const QByteArray bytes = png();
    WpDocument doc;
    QString text;
    for (int i = 0; i < 420; ++i)
        text += QStringLiteral("Wort%1 ").arg(i);
    for (int i = 0; i < pages; ++i) {
        WpParagraph p;
        p.mode = i > 0 ? quint32(WpParagraph::PageBreakBefore) : 0u;
        if (pictures) {
            QSharedDataPointer<WpTextObject> o(new WpTextObject);
            o->type = wpobjImage;
            o->mode = WpPictures::RelativeToMargins;
            o->relX = i % 2 ? 5000 : 0;
            o->relY = 500;
            o->width = 3000;
            o->height = 2400;
            WpEmbeddedObject e;
            e.pictureFormat = "PNG";
            e.pictureData = bytes;
            o->embedded = e;
            p.chars.push_back(WpChar{1, false, -1, o});
        }
        p.appendText(text);
        doc.body.push_back(p);
    }
    return doc;
}

void BM_LayoutWithPlacedPictures(benchmark::State &state)
{
    WpDocument doc = document(int(state.range(0)), state.range(1) != 0);
    for (auto _ : state) {
        WpPageLayout layout;
        layout.build(doc, {});
        benchmark::DoNotOptimize(layout.pageCount());
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_LayoutWithPlacedPictures)
    ->ArgsProduct({{4, 16, 64}, {0, 1}})
    ->ArgNames({"pages", "pictures"})
    ->Unit(benchmark::kMillisecond);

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
