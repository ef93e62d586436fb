// Fuzz target of the report-template reader: whatever it reads is prepared by the band engine and its first
// page painted to a small picture, as the preview does, and into a PDF page, as a PDF file gets it. No input may
// crash or hang any of them.
#include "report/FrEngine.h"
#include "report/FrPainter.h"
#include "report/FrReader.h"
#include "wp/render/WpPageOutput.h"
#if KV_OWN_PDF_WRITER
#include "wp/render/PdfDocument.h"
#include "wp/render/PdfPage.h"
#endif

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace kv::report;
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    FrReader::Result result = FrReader::read(input);
    if (!result.ok())
        return 0;
    // a template may print a band thousands of times by design; a few rows show the same paths
    for (FrPage &page : result.report.pages)
        for (FrBand &band : page.bands)
            band.rowCount = std::min(band.rowCount, 3);
    FrEngine engine(result.report);
    engine.setGetValue([](const QString &name, bool) -> std::optional<QString> {
        return name.size() % 2 ? std::optional<QString>(QStringLiteral("Wert <b>&amp;</b> ") + name) : std::nullopt;
    });
    engine.bindDataSet(QStringLiteral("Schueler"), 5, [](int) {});
    FrPreparedReport prepared;
    engine.prepare(prepared);
    if (prepared.pages.isEmpty())
        return 0;
    {
        QImage image(64, 90, QImage::Format_RGB32);
        QPainter painter(&image);
        FrPainter::paintPage(painter, prepared.pages.first(), 0.08);
    }
#if KV_OWN_PDF_WRITER
    kv::wp::PdfDocument pdf;
    kv::wp::PdfPage page(pdf, QSizeF(595, 842), 96);
    {
        QPainter painter(&page);
        FrPainter::paintPage(painter, prepared.pages.first(), 1);
    }
    pdf.addPage(page.take());
    (void)pdf.finish();
#endif
    return 0;
}
