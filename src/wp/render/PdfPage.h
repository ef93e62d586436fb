#pragma once
// One page of a PdfDocument as a paint device: what a QPainter draws on it becomes the page's content stream,
// in the device's pixels at the page's resolution. Text goes out as runs of glyphs of the embedded fonts,
// pictures as the document's shared images. Pages of one document may be painted on several threads at once;
// each is handed to the document, in order, once painted.
#include "wp/render/PdfDocument.h"

#include <QPaintDevice>

#include <memory>

namespace kv::wp {

class PdfPaintEngine;

class PdfPage : public QPaintDevice
{
public:
    PdfPage(PdfDocument &document, const QSizeF &sizePoints, int resolution);
    ~PdfPage() override;
    PdfPage(const PdfPage &) = delete;
    PdfPage &operator=(const PdfPage &) = delete;

    QPaintEngine *paintEngine() const override;
    // The painted page, its content compressed; call after the painter has ended.
    PdfPageContent take();

protected:
    int metric(PaintDeviceMetric metric) const override;

private:
    friend class PdfPaintEngine;
    PdfDocument &m_document;
    QSizeF m_sizePoints;
    int m_resolution;
    std::unique_ptr<PdfPaintEngine> m_engine;
};

} // namespace kv::wp
