/*
 * Sends the pages of WpRichText documents either to a paged device such as a printer or into a PDF
 * file written through an AtomicFile. begin() or beginPdf() opens a job, printDocument() may then
 * run for several documents in turn, and end() finishes it, with m_painter, m_pdf, m_file and
 * m_pages carrying the job's state in between. On the device path each page gets its own page
 * layout and a new device page. With the own writer, each page is painted onto a PdfPage and
 * appended to m_pdf.
 */
#include "wp/render/WpPageOutput.h"

#include "base/AtomicFile.h"
#if KV_OWN_PDF_WRITER
#include "wp/render/PdfDocument.h"
#include "wp/render/PdfPage.h"
#else
#include "wp/render/PdfToolkitWriter.h"
#endif
#include "wp/render/WpRichText.h"

#include <QPageLayout>
#include <QPainter>
#include <QPrinter>

#include <malloc.h>

namespace kv::wp {

WpPageOutput::WpPageOutput() = default;

WpPageOutput::~WpPageOutput()
{
    // A job dropped without end() still stops the painter and cancels the file instead of
    // committing it, so a half-written PDF is not put in place.
    if (m_painter && m_painter->isActive())
        m_painter->end();
    if (m_file)
        m_file->cancel();
}

namespace {
// The PDF engine frees its page buffer and compression state after every page and takes them again for
// the next; with the C library's default thresholds each free gives the memory back to the system and
// each page faults it in anew. Keeping freed memory in the process makes many-page jobs much cheaper.
// The compression buffers are a little over 16 MB, so blocks up to the C library's largest threshold
// (32 MB) come from the heap; only their touched pages count as used memory.
void keepFreedMemory()
{
#ifdef M_TRIM_THRESHOLD
    // The lambda runs once per process, the first time any job begins; later calls only read the
    // static.
    static const bool done = [] {
        mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
        mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
        return true;
    }();
    Q_UNUSED(done);
#endif
}

} // namespace

bool WpPageOutput::begin(QPagedPaintDevice *device, int resolution)
{
    keepFreedMemory();
    // Stored before the null check, so a failed begin leaves m_device null and printDocument()
    // refuses to paint.
    m_device = device;
    m_pages = 0;
    m_error.clear();
    if (!device) {
        m_error = QStringLiteral("Kein Drucker vorhanden.");
        return false;
    }
    auto *printer = dynamic_cast<QPrinter *>(device);
    // printing into a PDF file (the print dialog's "print to file") is the job of the program's own PDF writer
    if (printer && printer->outputFormat() == QPrinter::PdfFormat && !printer->outputFileName().isEmpty())
        return beginPdf(printer->outputFileName(), printer->docName(), printer->creator(),
                        resolution > 0 ? resolution : printer->resolution());
    // Full page puts the painter's origin at the paper's corner instead of the printable area,
    // which the target rectangle at (0, 0) in printDocument() relies on.
    if (printer)
        printer->setFullPage(true);
    m_resolution = resolution > 0 ? resolution : device->logicalDpiX();
    return true;
}

bool WpPageOutput::beginPdf(const QString &fileName, const QString &title, const QString &program, int resolution)
{
    keepFreedMemory();
    m_pages = 0;
    m_error.clear();
    m_file = std::make_unique<AtomicFile>(fileName);
    if (!m_file->open()) {
        m_error =
            QStringLiteral("Die Datei \"%1\" kann nicht geschrieben werden: %2").arg(fileName, m_file->errorString());
        // Dropped at once, so end() and the destructor find no file to commit or cancel.
        m_file.reset();
        return false;
    }
    m_resolution = resolution > 0 ? resolution : 96;
#if KV_OWN_PDF_WRITER
    m_pdf = std::make_unique<PdfDocument>();
    m_pdf->setTitle(title);
    m_pdf->setCreator(program);
    m_pdf->setProducer(program);
#else
    m_pdf = std::make_unique<PdfToolkitWriter>(title, program, m_resolution);
    // Pages then take the same QPainter path as a printer, on the writer's device.
    m_device = m_pdf->device();
#endif
    return true;
}

bool WpPageOutput::startPage(WpRichText &document, int page)
{
    const QSizeF tw = document.pageSizeTwips(page);
    // Twips to points, 20 per point: 11906 × 16838 twips (A4) give 595.3 × 841.9 points.
    const QSizeF points(tw.width() / 20.0, tw.height() / 20.0);
    const bool landscape = points.width() > points.height();
    // QPageSize is given the upright size and the orientation carries the rest; FuzzyMatch lets a
    // size close to a standard paper become that paper.
    const QPageSize size(landscape ? points.transposed() : points, QPageSize::Point, QString(), QPageSize::FuzzyMatch);
    const QPageLayout layout(size, landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(0, 0, 0, 0));
    if (!m_painter) {
        // The first page's layout must be on the device before QPainter::begin starts the job;
        // later pages change it only when it differs, and then call newPage().
        m_device->setPageLayout(layout);
        m_painter = std::make_unique<QPainter>();
        if (!m_painter->begin(m_device)) {
            m_error = QStringLiteral("Der Druckauftrag konnte nicht begonnen werden.");
            m_painter.reset();
            return false;
        }
        return true;
    }
    if (m_device->pageLayout() != layout)
        m_device->setPageLayout(layout);
    if (!m_device->newPage()) {
        m_error = QStringLiteral("Eine neue Seite konnte nicht begonnen werden.");
        return false;
    }
    return true;
}

#if KV_OWN_PDF_WRITER
PdfPageContent WpPageOutput::paintPdfPage(PdfDocument &pdf, WpRichText &document, int page, int resolution)
{
    const QSizeF tw = document.pageSizeTwips(page);
    PdfPage device(pdf, pdfPaper(QSizeF(tw.width() / 20.0, tw.height() / 20.0), QPageSize::Point), resolution);
    {
        // The painter lives in its own scope so that it has ended on the page before take()
        // collects the content.
        QPainter painter(&device);
        const QRectF target(0, 0, tw.width() * resolution / 1440.0, tw.height() * resolution / 1440.0);
        document.paintPage(page, painter, target, resolution, resolution);
    }
    return device.take();
}

QSizeF WpPageOutput::pdfPaper(const QSizeF &size, QPageSize::Unit unit)
{
    const bool landscape = size.width() > size.height();
    const QSizeF paper =
        QPageSize(landscape ? size.transposed() : size, unit, QString(), QPageSize::FuzzyMatch).size(QPageSize::Point);
    // Turned back so a landscape page keeps its width larger than its height.
    return landscape ? paper.transposed() : paper;
}

void WpPageOutput::addPdfPage(PdfPageContent page)
{
    m_pdf->addPage(std::move(page));
    ++m_pages;
}
#endif

bool WpPageOutput::printDocument(WpRichText &document, int from, int to)
{
    if (!m_device && !m_pdf)
        return false;
    const int count = document.pageCount();
    // A negative or too large `to` means the last page; with no pages `to` becomes -1, so the loop
    // paints nothing and the call still succeeds.
    if (to < 0 || to >= count)
        to = count - 1;
    for (int page = qMax(0, from); page <= to; ++page) {
#if KV_OWN_PDF_WRITER
        if (m_pdf) {
            // With the own writer the PDF path needs neither a painter on m_device nor
            // startPage().
            addPdfPage(paintPdfPage(*m_pdf, document, page, m_resolution));
            continue;
        }
#endif
        if (!startPage(document, page))
            return false;
        const QSizeF tw = document.pageSizeTwips(page);
        // Twips to device pixels, 1440 per inch: 11906 twips at 96 dpi give about 793.7 pixels.
        const QRectF target(0, 0, tw.width() * m_resolution / 1440.0, tw.height() * m_resolution / 1440.0);
        // save() and restore() keep one page's painter state from leaking into the next page.
        m_painter->save();
        document.paintPage(page, *m_painter, target, m_resolution, m_resolution);
        m_painter->restore();
        ++m_pages;
    }
    return true;
}

bool WpPageOutput::end()
{
    bool ok = true;
#if KV_OWN_PDF_WRITER
    if (m_pdf) {
        const QByteArray bytes = m_pdf->finish(); // a PDF without pages gets one blank page there
        m_pdf.reset();
        ok = m_file && m_file->write(bytes);
    } else if (m_painter) {
        ok = m_painter->end();
        m_painter.reset();
    }
#else
    // The painter must end on the toolkit writer's device before finish() collects its pages.
    if (m_painter) {
        ok = m_painter->end();
        m_painter.reset();
    }
    if (m_pdf) {
        ok = ok && m_file && m_file->write(m_pdf->finish()); // a PDF without pages gets one blank page there
        m_pdf.reset();
    }
#endif
    if (m_file) {
        if (!ok) {
            const QString reason = m_file->errorString();
            m_file->cancel();
            m_error = reason.isEmpty()
                          ? QStringLiteral("Die PDF-Datei konnte nicht geschrieben werden.")
                          : QStringLiteral("Die PDF-Datei konnte nicht geschrieben werden: %1").arg(reason);
        } else if (!m_file->commit()) {
            ok = false;
            m_error = QStringLiteral("Die PDF-Datei konnte nicht geschrieben werden: %1").arg(m_file->errorString());
        }
        m_file.reset();
    }
    m_device = nullptr;
    // An error recorded earlier, such as a failed page in startPage(), makes end() fail even when
    // the file was written.
    return ok && m_error.isEmpty();
}

} // namespace kv::wp
