#pragma once
// One print job or PDF file made of the pages of one or more documents: every page gets the paper size
// of its document page and is painted by WpRichText::paintPage, so printer, PDF and preview agree.
// A PDF names the program as its creator and producer.
#include <QString>

#include <memory>

class QBuffer;
class QPagedPaintDevice;
class QPainter;
class QPdfWriter;

namespace kv {
class AtomicFile;
}

namespace kv::wp {

class WpRichText;

class WpPageOutput
{
public:
    WpPageOutput();
    ~WpPageOutput();
    WpPageOutput(const WpPageOutput &) = delete;
    WpPageOutput &operator=(const WpPageOutput &) = delete;

    // A job on a printer (QPrinter) or any paged device that the caller owns; `resolution` 0 takes the
    // device's own.
    bool begin(QPagedPaintDevice *device, int resolution = 0);
    // A PDF file, written atomically when end() succeeds; `program` is its creator and producer (none: Qt's
    // producer stays). `resolution`: pixels per inch of the page's coordinate system (the page-paint hook
    // sees it).
    bool beginPdf(const QString &fileName, const QString &title, const QString &program, int resolution = 96);
    // Pages [from, to] of a document (to -1: the last page).
    bool printDocument(WpRichText &document, int from = 0, int to = -1);
    bool end();
    int pagesWritten() const { return m_pages; }
    QString errorString() const { return m_error; }

private:
    bool startPage(WpRichText &document, int page);
    QPagedPaintDevice *m_device = nullptr;
    std::unique_ptr<AtomicFile> m_file;
    std::unique_ptr<QBuffer> m_buffer; // the PDF before its producer is set
    std::unique_ptr<QPdfWriter> m_pdf;
    QString m_producer;
    std::unique_ptr<QPainter> m_painter;
    int m_resolution = 96;
    int m_pages = 0;
    QString m_error;
};

} // namespace kv::wp
