#include "wp/render/WpPageOutput.h"

#include "base/AtomicFile.h"
#include "wp/render/WpRichText.h"

#include <QBuffer>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>

#include <algorithm>
#include <optional>
#include <vector>

#include <malloc.h>

namespace kv::wp {

WpPageOutput::WpPageOutput() = default;

WpPageOutput::~WpPageOutput()
{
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
    static const bool done = [] {
        mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
        mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
        return true;
    }();
    Q_UNUSED(done);
#endif
}

// ---- The producer of a PDF. Qt names itself ("Qt 6.4.2") in the document information dictionary and in
// the XMP metadata and has no setter for it, so the finished file is edited: both texts are replaced (PDF/A
// wants them to agree), the metadata stream's length is corrected and every offset of the cross-reference
// table moves by what the texts grew or shrank. A file whose structure is not the expected one is left as
// it is.

struct Edit
{
    qsizetype from = 0;
    qsizetype to = 0; // exclusive
    QByteArray bytes;
};

bool isPdfSpace(char c)
{
    return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == '\0';
}

qsizetype skipSpace(const QByteArray &pdf, qsizetype i)
{
    while (i < pdf.size() && isPdfSpace(pdf[i]))
        ++i;
    return i;
}

// A non-negative decimal number at i; its end in *end.
std::optional<qint64> numberAt(const QByteArray &pdf, qsizetype i, qsizetype *end)
{
    qsizetype j = i;
    qint64 value = 0;
    while (j < pdf.size() && j - i < 15 && pdf[j] >= '0' && pdf[j] <= '9')
        value = value * 10 + (pdf[j++] - '0');
    if (j == i)
        return std::nullopt;
    *end = j;
    return value;
}

// The number n of "key n 0 R" within [from, to).
std::optional<qint64> referenceIn(const QByteArray &pdf, qsizetype from, qsizetype to, const char *key)
{
    const qsizetype k = pdf.indexOf(key, from);
    if (k < 0 || k >= to)
        return std::nullopt;
    qsizetype end = 0;
    return numberAt(pdf, skipSpace(pdf, k + qsizetype(qstrlen(key))), &end);
}

// End (exclusive) of the string object starting at i: a literal "( ... )" with nesting and escapes, or "< ... >".
qsizetype stringEnd(const QByteArray &pdf, qsizetype i)
{
    if (i >= pdf.size())
        return -1;
    if (pdf[i] == '<') {
        const qsizetype e = pdf.indexOf('>', i);
        return e < 0 ? -1 : e + 1;
    }
    if (pdf[i] != '(')
        return -1;
    int depth = 0;
    for (qsizetype j = i; j < pdf.size(); ++j) {
        if (pdf[j] == '\\') {
            ++j;
        } else if (pdf[j] == '(') {
            ++depth;
        } else if (pdf[j] == ')' && --depth == 0) {
            return j + 1;
        }
    }
    return -1;
}

QByteArray pdfTextString(const QString &text)
{
    QByteArray hex = "<FEFF";
    for (QChar c : text)
        hex += QByteArray::number(c.unicode(), 16).rightJustified(4, '0').toUpper();
    return hex + '>';
}

QByteArray xmlAttributeText(const QString &text)
{
    return text.toHtmlEscaped().replace(QLatin1Char('\''), QLatin1String("&apos;")).toUtf8();
}

QByteArray withProducer(const QByteArray &pdf, const QString &producer)
{
    // the cross-reference table: the offset of every object in use
    const qsizetype startxref = pdf.lastIndexOf("startxref");
    if (startxref < 0)
        return pdf;
    qsizetype end = 0;
    const qsizetype numberPos = skipSpace(pdf, startxref + 9);
    const std::optional<qint64> xref = numberAt(pdf, numberPos, &end);
    if (!xref || *xref >= startxref || !pdf.mid(*xref, 4).startsWith("xref"))
        return pdf;
    const qsizetype startxrefEnd = end;
    struct Entry
    {
        qsizetype pos; // of the ten digits in the table
        qint64 offset;
    };
    std::vector<std::pair<qint64, Entry>> objects; // object number -> its entry
    qsizetype i = skipSpace(pdf, *xref + 4);
    while (i < startxref && pdf[i] >= '0' && pdf[i] <= '9') {
        const std::optional<qint64> first = numberAt(pdf, i, &end);
        const std::optional<qint64> count = first ? numberAt(pdf, skipSpace(pdf, end), &end) : std::nullopt;
        if (!count || *count > (startxref - end) / 20)
            return pdf;
        i = skipSpace(pdf, end);
        for (qint64 k = 0; k < *count; ++k, i += 20) {
            if (i + 20 > startxref || pdf[i + 10] != ' ')
                return pdf;
            qsizetype digitsEnd = 0;
            const std::optional<qint64> offset = numberAt(pdf, i, &digitsEnd);
            if (!offset || digitsEnd != i + 10)
                return pdf;
            if (pdf[i + 17] == 'n')
                objects.push_back({*first + k, Entry{i, *offset}});
        }
        i = skipSpace(pdf, i);
    }
    const qsizetype trailer = pdf.indexOf("trailer", i);
    if (trailer < 0 || trailer > startxref)
        return pdf;
    auto objectAt = [&](qint64 number) -> std::pair<qsizetype, qsizetype> {
        const QByteArray head = QByteArray::number(number) + " 0 obj";
        for (const auto &[n, e] : objects)
            if (n == number && e.offset + head.size() < *xref &&
                QByteArrayView(pdf.constData() + e.offset, head.size()) == head) {
                const qsizetype close = pdf.indexOf("endobj", e.offset);
                if (close > 0 && close < *xref)
                    return {e.offset, close};
            }
        return {-1, -1};
    };

    std::vector<Edit> edits;
    // the document information dictionary
    const std::optional<qint64> info = referenceIn(pdf, trailer, startxref, "/Info");
    const auto [infoFrom, infoTo] = info ? objectAt(*info) : std::pair<qsizetype, qsizetype>{-1, -1};
    if (infoFrom < 0)
        return pdf;
    const qsizetype key = pdf.indexOf("/Producer", infoFrom);
    if (key < 0 || key > infoTo)
        return pdf;
    const qsizetype valueFrom = skipSpace(pdf, key + 9);
    const qsizetype valueTo = stringEnd(pdf, valueFrom);
    if (valueTo < 0 || valueTo > infoTo)
        return pdf;
    edits.push_back({valueFrom, valueTo, pdfTextString(producer)});

    // the XMP metadata of the catalogue
    const std::optional<qint64> root = referenceIn(pdf, trailer, startxref, "/Root");
    const auto [rootFrom, rootTo] = root ? objectAt(*root) : std::pair<qsizetype, qsizetype>{-1, -1};
    const std::optional<qint64> metadata =
        rootFrom >= 0 ? referenceIn(pdf, rootFrom, rootTo, "/Metadata") : std::nullopt;
    if (metadata) {
        const auto [metaFrom, metaTo] = objectAt(*metadata);
        const qsizetype stream = metaFrom < 0 ? -1 : pdf.indexOf("stream", metaFrom);
        const qsizetype lengthKey = metaFrom < 0 ? -1 : pdf.indexOf("/Length", metaFrom);
        if (stream < 0 || stream > metaTo || lengthKey < 0 || lengthKey > stream)
            return pdf;
        const qsizetype lengthFrom = skipSpace(pdf, lengthKey + 7);
        qsizetype lengthTo = 0;
        const std::optional<qint64> length = numberAt(pdf, lengthFrom, &lengthTo);
        // a length given by reference ("n 0 R") cannot be corrected here
        const qsizetype afterLength = skipSpace(pdf, lengthTo);
        if (!length || (afterLength < pdf.size() && pdf[afterLength] >= '0' && pdf[afterLength] <= '9'))
            return pdf;
        qsizetype data = stream + 6;
        if (pdf.mid(data, 2) == "\r\n")
            data += 2;
        else if (data < pdf.size() && pdf[data] == '\n')
            ++data;
        if (data + *length > metaTo)
            return pdf;
        const QByteArray xmp = pdf.mid(data, *length);
        const QByteArray value = xmlAttributeText(producer);
        qsizetype from = -1, to = -1;
        if (const qsizetype a = xmp.indexOf("pdf:Producer=\""); a >= 0) {
            from = a + 14;
            to = xmp.indexOf('"', from);
        } else if (const qsizetype e = xmp.indexOf("<pdf:Producer>"); e >= 0) {
            from = e + 14;
            to = xmp.indexOf("</pdf:Producer>", from);
        }
        if (from < 0 || to < 0)
            return pdf;
        const qint64 newLength = *length + value.size() - (to - from);
        edits.push_back({lengthFrom, lengthTo, QByteArray::number(newLength)});
        edits.push_back({data + from, data + to, value});
    }

    std::sort(edits.begin(), edits.end(), [](const Edit &a, const Edit &b) { return a.from < b.from; });
    for (size_t k = 1; k < edits.size(); ++k)
        if (edits[k].from < edits[k - 1].to)
            return pdf;
    auto moved = [&](qint64 offset) {
        qint64 shift = 0;
        for (const Edit &e : edits)
            if (e.from < offset)
                shift += e.bytes.size() - (e.to - e.from);
        return offset + shift;
    };
    QByteArray out;
    out.reserve(pdf.size() + 256);
    qsizetype copied = 0;
    for (const Edit &e : edits) {
        out.append(pdf.constData() + copied, e.from - copied);
        out.append(e.bytes);
        copied = e.to;
    }
    // the table and the trailer stay as they are but for the offsets (all edits lie before them)
    const qint64 tableShift = moved(*xref) - *xref;
    out.append(pdf.constData() + copied, numberPos - copied);
    for (const auto &[n, e] : objects)
        out.replace(e.pos + tableShift, 10, QByteArray::number(moved(e.offset)).rightJustified(10, '0'));
    out.append(QByteArray::number(moved(*xref)));
    out.append(pdf.constData() + startxrefEnd, pdf.size() - startxrefEnd);
    return out;
}
} // namespace

bool WpPageOutput::begin(QPagedPaintDevice *device, int resolution)
{
    keepFreedMemory();
    m_device = device;
    m_pages = 0;
    m_error.clear();
    if (!device) {
        m_error = QStringLiteral("Kein Drucker vorhanden.");
        return false;
    }
    if (auto *printer = dynamic_cast<QPrinter *>(device))
        printer->setFullPage(true);
    m_resolution = resolution > 0 ? resolution : device->logicalDpiX();
    return true;
}

bool WpPageOutput::beginPdf(const QString &fileName, const QString &title, const QString &program, int resolution)
{
    m_file = std::make_unique<AtomicFile>(fileName);
    if (!m_file->open()) {
        m_error =
            QStringLiteral("Die Datei \"%1\" kann nicht geschrieben werden: %2").arg(fileName, m_file->errorString());
        m_file.reset();
        return false;
    }
    // written into memory first: the producer is set in the finished file (see withProducer)
    m_buffer = std::make_unique<QBuffer>();
    m_buffer->open(QIODevice::WriteOnly);
    m_producer = program;
    m_pdf = std::make_unique<QPdfWriter>(m_buffer.get());
    m_pdf->setTitle(title);
    m_pdf->setCreator(program);
    m_pdf->setPdfVersion(QPagedPaintDevice::PdfVersion_A1b);
    m_pdf->setResolution(resolution);
    return begin(m_pdf.get(), resolution);
}

bool WpPageOutput::startPage(WpRichText &document, int page)
{
    const QSizeF tw = document.pageSizeTwips(page);
    const QSizeF points(tw.width() / 20.0, tw.height() / 20.0);
    const bool landscape = points.width() > points.height();
    const QPageSize size(landscape ? points.transposed() : points, QPageSize::Point, QString(), QPageSize::FuzzyMatch);
    const QPageLayout layout(size, landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(0, 0, 0, 0));
    if (!m_painter) {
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

bool WpPageOutput::printDocument(WpRichText &document, int from, int to)
{
    if (!m_device)
        return false;
    const int count = document.pageCount();
    if (to < 0 || to >= count)
        to = count - 1;
    for (int page = qMax(0, from); page <= to; ++page) {
        if (!startPage(document, page))
            return false;
        const QSizeF tw = document.pageSizeTwips(page);
        const QRectF target(0, 0, tw.width() * m_resolution / 1440.0, tw.height() * m_resolution / 1440.0);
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
    if (m_painter) {
        ok = m_painter->end();
        m_painter.reset();
    } else if (m_pdf) {
        // a PDF without pages still gets one empty page, so that the file is valid
        QPainter p;
        ok = p.begin(m_pdf.get()) && p.end();
    }
    m_pdf.reset();
    if (m_file) {
        if (ok && m_buffer) {
            const QByteArray bytes =
                m_producer.isEmpty() ? m_buffer->data() : withProducer(m_buffer->data(), m_producer);
            ok = m_file->write(bytes);
        }
        m_buffer.reset();
        if (!ok) {
            m_file->cancel();
            m_error = QStringLiteral("Die PDF-Datei konnte nicht geschrieben werden.");
        } else if (!m_file->commit()) {
            ok = false;
            m_error = QStringLiteral("Die PDF-Datei konnte nicht geschrieben werden: %1").arg(m_file->errorString());
        }
        m_file.reset();
    }
    m_device = nullptr;
    return ok && m_error.isEmpty();
}

} // namespace kv::wp
