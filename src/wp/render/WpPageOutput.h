#pragma once
// One print job or PDF file made of the pages of one or more documents: every page gets the paper size
// of its document page and is painted by WpRichText::paintPage, so printer, PDF and preview agree.
// A PDF names the program as its creator and producer. It comes from the program's own writer (PdfDocument) when
// the build has it (KV_OWN_PDF_WRITER, chosen by the top CMakeLists.txt for the one Qt version it knows), else
// from the toolkit's (PdfToolkitWriter).
#include <QPageSize>
#include <QSizeF>
#include <QString>

#ifndef KV_OWN_PDF_WRITER
#error "KV_OWN_PDF_WRITER comes with kv_wp_render: link it"
#endif

#include <memory>

class QPagedPaintDevice;
class QPainter;

namespace kv {
class AtomicFile;
}

namespace kv::wp {

class PdfDocument;
struct PdfPageContent;
class PdfToolkitWriter;
class WpRichText;

class WpPageOutput
{
public:
    WpPageOutput();
    ~WpPageOutput();
    WpPageOutput(const WpPageOutput &) = delete;
    WpPageOutput &operator=(const WpPageOutput &) = delete;

    // A job on a printer (QPrinter) or any paged device that the caller owns; `resolution` 0 takes the
    // device's own. A printer that prints into a PDF file gets the file of beginPdf, named by the printer's
    // document name and creator.
    bool begin(QPagedPaintDevice *device, int resolution = 0);
    // A PDF file, written atomically when end() succeeds; `program` is its creator and producer.
    // `resolution`: pixels per inch of the page's coordinate system (the page-paint hook sees it).
    bool beginPdf(const QString &fileName, const QString &title, const QString &program, int resolution = 96);
    // Pages [from, to] of a document (to -1: the last page).
    bool printDocument(WpRichText &document, int from = 0, int to = -1);
#if KV_OWN_PDF_WRITER
    // The PDF being written (between beginPdf and end), for pages painted elsewhere, e.g. on other threads
    // (paintPdfPage), and appended in order (addPdfPage).
    PdfDocument *pdfDocument() const
    {
        return m_pdf.get();
    }
    static PdfPageContent paintPdfPage(PdfDocument &pdf, WpRichText &document, int page, int resolution);
    // The paper of a PDF page of `size` (in `unit`) in points: a size within a point of a standard paper size is
    // that size exactly, either way round.
    static QSizeF pdfPaper(const QSizeF &size, QPageSize::Unit unit);
    void addPdfPage(PdfPageContent page);
#endif
    bool end();
    int pagesWritten() const
    {
        return m_pages;
    }
    QString errorString() const
    {
        return m_error;
    }

private:
    bool startPage(WpRichText &document, int page);
    QPagedPaintDevice *m_device = nullptr;
    std::unique_ptr<AtomicFile> m_file;
#if KV_OWN_PDF_WRITER
    std::unique_ptr<PdfDocument> m_pdf;
#else
    std::unique_ptr<PdfToolkitWriter> m_pdf; // its device is m_device
#endif
    std::unique_ptr<QPainter> m_painter;
    int m_resolution = 96;
    int m_pages = 0;
    QString m_error;
};

} // namespace kv::wp
