#include "wp/render/PdfDocument.h"

#include "wp/render/PdfFontSubset.h"

#include <QColorSpace>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QImage>
#include <QMutexLocker>
#include <QPageSize>

#include <private/qfontengine_p.h>

#include <zlib.h>

#include <algorithm>

namespace kv::wp {

struct PdfDocument::Font
{
    std::unique_ptr<PdfFontSubset> subset;
    int object = 0;                 // the Type0 font
    QHash<quint32, QString> glyphs; // shown on the pages added so far
};

struct PdfDocument::Image
{
    int object = 0;
};

namespace {

QByteArray pdfTextString(const QString &text)
{
    QByteArray hex = "<FEFF";
    hex.reserve(6 + 4 * text.size());
    static const char digits[] = "0123456789ABCDEF";
    for (QChar c : text) {
        const ushort u = c.unicode();
        hex += digits[(u >> 12) & 15];
        hex += digits[(u >> 8) & 15];
        hex += digits[(u >> 4) & 15];
        hex += digits[u & 15];
    }
    return hex + '>';
}

QByteArray xmlText(const QString &text)
{
    return text.toHtmlEscaped().replace(QLatin1Char('\''), QLatin1String("&apos;")).toUtf8();
}

QByteArray hexBytes(const QByteArray &bytes)
{
    return bytes.toHex().toUpper();
}

// A picture as an image XObject: the dictionary entries but /Length and /Filter, its samples, and the samples of
// its soft mask when it is not opaque.
struct EncodedImage
{
    QByteArray dictionary;
    QByteArray samples;
    QByteArray mask;
};

EncodedImage encodeImage(const QImage &source)
{
    EncodedImage e;
    const int w = source.width();
    const int h = source.height();
    const QByteArray size = "/Width " + QByteArray::number(w) + " /Height " + QByteArray::number(h);
    auto rows = [&](const QImage &img, int bytesPerRow) {
        QByteArray data;
        data.resize(qsizetype(bytesPerRow) * h);
        for (int y = 0; y < h; ++y)
            memcpy(data.data() + qsizetype(y) * bytesPerRow, img.constScanLine(y), size_t(bytesPerRow));
        return data;
    };
    QImage img = source;
    if (img.format() == QImage::Format_MonoLSB)
        img = img.convertToFormat(QImage::Format_Mono);
    if ((img.format() == QImage::Format_Mono || img.format() == QImage::Format_Indexed8) && !img.hasAlphaChannel()) {
        const QList<QRgb> table = img.colorTable();
        QByteArray palette;
        for (QRgb c : table) {
            palette += char(qRed(c));
            palette += char(qGreen(c));
            palette += char(qBlue(c));
        }
        if (!table.isEmpty()) {
            const bool mono = img.format() == QImage::Format_Mono;
            e.dictionary = size + " /ColorSpace [/Indexed /DeviceRGB " + QByteArray::number(table.size() - 1) + " <" +
                           hexBytes(palette) + ">] /BitsPerComponent " + (mono ? "1" : "8");
            e.samples = rows(img, mono ? (w + 7) / 8 : w);
            return e;
        }
    }
    if (img.format() == QImage::Format_Grayscale8) {
        e.dictionary = size + " /ColorSpace /DeviceGray /BitsPerComponent 8";
        e.samples = rows(img, w);
        return e;
    }
    const bool alpha = img.hasAlphaChannel();
    img = img.convertToFormat(alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
    e.dictionary = size + " /ColorSpace /DeviceRGB /BitsPerComponent 8";
    if (!alpha) {
        e.samples = rows(img, 3 * w);
        return e;
    }
    e.samples.resize(qsizetype(3) * w * h);
    e.mask.resize(qsizetype(w) * h);
    char *rgb = e.samples.data();
    char *a = e.mask.data();
    bool opaque = true;
    for (int y = 0; y < h; ++y) {
        const uchar *line = img.constScanLine(y);
        for (int x = 0; x < w; ++x) {
            *rgb++ = char(line[4 * x]);
            *rgb++ = char(line[4 * x + 1]);
            *rgb++ = char(line[4 * x + 2]);
            *a++ = char(line[4 * x + 3]);
            opaque = opaque && line[4 * x + 3] == 255;
        }
    }
    if (opaque)
        e.mask.clear();
    return e;
}

} // namespace

PdfDocument::PdfDocument()
{
    m_out.reserve(1 << 20);
    m_out += "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
    m_offsets.push_back(0);
    m_pagesObject = reserveObject();
}

PdfDocument::~PdfDocument() = default;

QByteArray PdfDocument::deflate(const QByteArray &data, int level)
{
    uLongf bound = compressBound(uLong(data.size()));
    QByteArray out;
    out.resize(qsizetype(bound));
    if (compress2(reinterpret_cast<Bytef *>(out.data()), &bound, reinterpret_cast<const Bytef *>(data.constData()),
                  uLong(data.size()), level) != Z_OK)
        return QByteArray();
    out.resize(qsizetype(bound));
    return out;
}

int PdfDocument::reserveObject()
{
    QMutexLocker lock(&m_outMutex);
    m_offsets.push_back(0);
    return m_nextObject++;
}

void PdfDocument::writeObject(int number, const QByteArray &body)
{
    QMutexLocker lock(&m_outMutex);
    m_offsets[size_t(number)] = m_out.size();
    m_out += QByteArray::number(number);
    m_out += " 0 obj\n";
    m_out += body;
    m_out += "\nendobj\n";
}

void PdfDocument::writeStream(int number, const QByteArray &dictionary, const QByteArray &data, bool compressed)
{
    QMutexLocker lock(&m_outMutex);
    m_offsets[size_t(number)] = m_out.size();
    m_out += QByteArray::number(number);
    m_out += " 0 obj\n<<";
    m_out += dictionary;
    if (compressed)
        m_out += " /Filter /FlateDecode";
    m_out += " /Length ";
    m_out += QByteArray::number(data.size());
    m_out += ">>\nstream\n";
    m_out += data;
    m_out += "\nendstream\nendobj\n";
}

int PdfDocument::fontIndex(QFontEngine *engine)
{
    if (!engine)
        return -1;
    const QFontEngine::FaceId face = engine->faceId();
    QByteArray key = face.filename + '\n' + face.uuid + '\n' + QByteArray::number(face.index);
    if (face.filename.isEmpty() && face.uuid.isEmpty())
        key = engine->fontDef.families.join(QLatin1Char(',')).toUtf8() + '\n' +
              QByteArray::number(engine->fontDef.weight) + '\n' + QByteArray::number(engine->fontDef.style);
    {
        QMutexLocker lock(&m_fontMutex);
        const auto found = m_fontByKey.constFind(key);
        if (found != m_fontByKey.cend())
            return *found;
    }
    // read outside the lock: the engine belongs to the calling thread
    static const char *const tags[] = {"head", "hhea", "maxp", "loca", "glyf", "hmtx", "cvt ",
                                       "fpgm", "prep", "OS/2", "post", "name", "CFF "};
    PdfFontSubset::Tables tables;
    for (const char *t : tags) {
        const quint32 tag = (quint32(uchar(t[0])) << 24) | (quint32(uchar(t[1])) << 16) | (quint32(uchar(t[2])) << 8) |
                            quint32(uchar(t[3]));
        const QByteArray table = engine->getSfntTable(tag);
        if (!table.isEmpty())
            tables.insert(tag, table);
    }
    auto subset = std::make_unique<PdfFontSubset>(std::move(tables), engine->properties().postscriptName);
    QMutexLocker lock(&m_fontMutex);
    const auto found = m_fontByKey.constFind(key); // another thread may have been quicker
    if (found != m_fontByKey.cend())
        return *found;
    int index = -1;
    if (subset->isValid()) {
        auto font = std::make_unique<Font>();
        font->subset = std::move(subset);
        font->object = reserveObject();
        index = int(m_fonts.size());
        m_fonts.push_back(std::move(font));
    }
    m_fontByKey.insert(key, index);
    return index;
}

const PdfFontSubset *PdfDocument::fontSubset(int font) const
{
    QMutexLocker lock(&m_fontMutex);
    if (font < 0 || size_t(font) >= m_fonts.size())
        return nullptr;
    return m_fonts[size_t(font)]->subset.get();
}

int PdfDocument::imageIndex(const QImage &image, const QRect &part, qint64 cacheKey)
{
    const bool whole = part == image.rect();
    QByteArray key = QByteArray::number(cacheKey);
    if (!whole)
        key += '/' + QByteArray::number(part.x()) + ',' + QByteArray::number(part.y()) + ',' +
               QByteArray::number(part.width()) + ',' + QByteArray::number(part.height());
    // one picture is encoded once; a page that wants it meanwhile waits for it
    QMutexLocker lock(&m_imageMutex);
    const auto found = m_imageByKey.constFind(key);
    if (found != m_imageByKey.cend())
        return *found;
    const EncodedImage e = encodeImage(whole ? image : image.copy(part));
    const int object = reserveObject();
    QByteArray dictionary = " /Type /XObject /Subtype /Image " + e.dictionary;
    if (!e.mask.isEmpty()) {
        const int mask = reserveObject();
        writeStream(mask,
                    " /Type /XObject /Subtype /Image /Width " + QByteArray::number(part.width()) + " /Height " +
                        QByteArray::number(part.height()) + " /ColorSpace /DeviceGray /BitsPerComponent 8",
                    deflate(e.mask, m_level), true);
        dictionary += " /SMask " + QByteArray::number(mask) + " 0 R";
    }
    writeStream(object, dictionary, deflate(e.samples, m_level), true);
    auto img = std::make_unique<Image>();
    img->object = object;
    const int index = int(m_images.size());
    m_images.push_back(std::move(img));
    m_imageByKey.insert(key, index);
    return index;
}

void PdfDocument::addPage(PdfPageContent page)
{
    {
        QMutexLocker lock(&m_fontMutex);
        for (auto it = page.glyphs.cbegin(); it != page.glyphs.cend(); ++it) {
            if (it.key() < 0 || size_t(it.key()) >= m_fonts.size())
                continue;
            QHash<quint32, QString> &used = m_fonts[size_t(it.key())]->glyphs;
            for (auto g = it->cbegin(); g != it->cend(); ++g)
                if (!used.contains(g.key()) || (used.value(g.key()).isEmpty() && !g->isEmpty()))
                    used.insert(g.key(), g.value());
        }
    }
    const int content = reserveObject();
    writeStream(content, QByteArray(), page.stream, true);
    QByteArray resources = "/ProcSet [/PDF /Text /ImageB /ImageC /ImageI]";
    if (!page.fonts.isEmpty()) {
        std::sort(page.fonts.begin(), page.fonts.end());
        resources += " /Font <<";
        QMutexLocker lock(&m_fontMutex);
        for (int f : page.fonts)
            if (f >= 0 && size_t(f) < m_fonts.size())
                resources +=
                    " /F" + QByteArray::number(f) + ' ' + QByteArray::number(m_fonts[size_t(f)]->object) + " 0 R";
        resources += ">>";
    }
    if (!page.images.isEmpty()) {
        std::sort(page.images.begin(), page.images.end());
        resources += " /XObject <<";
        QMutexLocker lock(&m_imageMutex);
        for (int i : page.images)
            if (i >= 0 && size_t(i) < m_images.size())
                resources +=
                    " /Im" + QByteArray::number(i) + ' ' + QByteArray::number(m_images[size_t(i)]->object) + " 0 R";
        resources += ">>";
    }
    auto number = [](double v) { return QByteArray::number(v, 'f', 2); };
    const int pageObject = reserveObject();
    writeObject(pageObject, "<</Type /Page /Parent " + QByteArray::number(m_pagesObject) + " 0 R /MediaBox [0 0 " +
                                number(page.sizePoints.width()) + ' ' + number(page.sizePoints.height()) +
                                "] /Resources <<" + resources + ">> /Contents " + QByteArray::number(content) +
                                " 0 R>>");
    m_pageObjects.push_back(pageObject);
    ++m_pageCount;
}

void PdfDocument::writeFonts()
{
    for (size_t i = 0; i < m_fonts.size(); ++i) {
        Font &font = *m_fonts[i];
        PdfFontSubset &subset = *font.subset;
        for (auto g = font.glyphs.cbegin(); g != font.glyphs.cend(); ++g)
            subset.addGlyph(g.key(), g.value());
        const QByteArray name = subset.baseFontName();
        const QByteArray program = subset.fontProgram();
        const int cid = reserveObject();
        const int descriptor = reserveObject();
        const int file = reserveObject();
        const int toUnicode = reserveObject();
        const bool cff = subset.isCff();
        writeStream(file, cff ? QByteArray(" /Subtype /OpenType") : " /Length1 " + QByteArray::number(program.size()),
                    deflate(program, m_level), true);
        writeStream(toUnicode, QByteArray(), deflate(subset.toUnicodeCMap(), m_level), true);
        writeObject(descriptor, "<</Type /FontDescriptor /FontName /" + name + ' ' + subset.descriptorEntries() +
                                    (cff ? " /FontFile3 " : " /FontFile2 ") + QByteArray::number(file) + " 0 R>>");
        writeObject(cid, "<</Type /Font /Subtype " + QByteArray(cff ? "/CIDFontType0" : "/CIDFontType2") +
                             " /BaseFont /" + name +
                             " /CIDSystemInfo <</Registry (Adobe) /Ordering (Identity) /Supplement 0>>"
                             " /FontDescriptor " +
                             QByteArray::number(descriptor) + " 0 R /DW " + QByteArray::number(subset.defaultWidth()) +
                             " /W " + subset.widths() + (cff ? "" : " /CIDToGIDMap /Identity") + ">>");
        writeObject(font.object, "<</Type /Font /Subtype /Type0 /BaseFont /" + name +
                                     " /Encoding /Identity-H /DescendantFonts [" + QByteArray::number(cid) +
                                     " 0 R] /ToUnicode " + QByteArray::number(toUnicode) + " 0 R>>");
    }
}

QByteArray PdfDocument::metadata(const QByteArray &date) const
{
    const QString program = m_creator.isEmpty() ? QCoreApplication::applicationName() : m_creator;
    const QString producer = m_producer.isEmpty() ? program : m_producer;
    return "<?xpacket begin='' id='W5M0MpCehiHzreSzNTczkc9d'?>\n"
           "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">\n"
           "  <rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n"
           "    <rdf:Description xmlns:dc=\"http://purl.org/dc/elements/1.1/\" rdf:about=\"\">\n"
           "      <dc:title>\n"
           "        <rdf:Alt>\n"
           "          <rdf:li xml:lang=\"x-default\">" +
           xmlText(m_title) +
           "</rdf:li>\n"
           "        </rdf:Alt>\n"
           "      </dc:title>\n"
           "    </rdf:Description>\n"
           "    <rdf:Description xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\" rdf:about=\"\" xmp:CreatorTool=\"" +
           xmlText(program) + "\" xmp:CreateDate=\"" + date + "\" xmp:ModifyDate=\"" + date +
           "\"/>\n"
           "    <rdf:Description xmlns:pdf=\"http://ns.adobe.com/pdf/1.3/\" rdf:about=\"\" pdf:Producer=\"" +
           xmlText(producer) +
           "\"/>\n"
           "    <rdf:Description xmlns:pdfaid=\"http://www.aiim.org/pdfa/ns/id/\" rdf:about=\"\" pdfaid:part=\"1\" "
           "pdfaid:conformance=\"B\"/>\n"
           "  </rdf:RDF>\n"
           "</x:xmpmeta>\n"
           "<?xpacket end='w'?>";
}

QByteArray PdfDocument::finish()
{
    if (m_pageCount == 0) { // a file without a page is no PDF readers accept; the toolkit's writer has a blank one
        PdfPageContent blank;
        blank.sizePoints = QPageSize(QPageSize::A4).size(QPageSize::Point);
        blank.stream = deflate(QByteArray(), m_level);
        addPage(std::move(blank));
    }
    writeFonts();
    QByteArray kids;
    for (int p : m_pageObjects)
        kids += QByteArray::number(p) + " 0 R ";
    writeObject(m_pagesObject,
                "<</Type /Pages /Kids [" + kids.trimmed() + "] /Count " + QByteArray::number(m_pageCount) + ">>");

    const QDateTime now = QDateTime::currentDateTimeUtc();
    const QByteArray xmpDate = now.toString(QStringLiteral("yyyy-MM-ddThh:mm:ssZ")).toLatin1();
    const QByteArray pdfDate = now.toString(QStringLiteral("'D:'yyyyMMddhhmmss'Z'")).toLatin1();
    const QString program = m_creator.isEmpty() ? QCoreApplication::applicationName() : m_creator;
    const QString producer = m_producer.isEmpty() ? program : m_producer;

    const int info = reserveObject();
    writeObject(info, "<</Title " + pdfTextString(m_title) + " /Creator " + pdfTextString(program) + " /Producer " +
                          pdfTextString(producer) + " /CreationDate (" + pdfDate + ")>>");
    const int meta = reserveObject();
    writeStream(meta, " /Type /Metadata /Subtype /XML", metadata(xmpDate), false);
    const int icc = reserveObject();
    writeStream(icc, " /N 3 /Alternate /DeviceRGB", deflate(QColorSpace(QColorSpace::SRgb).iccProfile(), m_level),
                true);
    const int intent = reserveObject();
    writeObject(intent, "<</Type /OutputIntent /S /GTS_PDFA1 /OutputConditionIdentifier (sRGB) /Info (sRGB) "
                        "/RegistryName (http://www.color.org) /DestOutputProfile " +
                            QByteArray::number(icc) + " 0 R>>");
    const int catalog = reserveObject();
    writeObject(catalog, "<</Type /Catalog /Pages " + QByteArray::number(m_pagesObject) + " 0 R /Metadata " +
                             QByteArray::number(meta) + " 0 R /OutputIntents [" + QByteArray::number(intent) +
                             " 0 R]>>");

    QMutexLocker lock(&m_outMutex);
    const qint64 xref = m_out.size();
    m_out += "xref\n0 " + QByteArray::number(m_nextObject) + "\n0000000000 65535 f \n";
    char entry[24];
    for (int n = 1; n < m_nextObject; ++n) {
        qsnprintf(entry, sizeof entry, "%010lld 00000 n \n", static_cast<long long>(m_offsets[size_t(n)]));
        m_out += entry;
    }
    const QByteArray id =
        QCryptographicHash::hash(m_title.toUtf8() + pdfDate + QByteArray::number(m_out.size()), QCryptographicHash::Md5)
            .toHex();
    m_out += "trailer\n<</Size " + QByteArray::number(m_nextObject) + " /Info " + QByteArray::number(info) +
             " 0 R /Root " + QByteArray::number(catalog) + " 0 R /ID [<" + id + "> <" + id + ">]>>\nstartxref\n" +
             QByteArray::number(xref) + "\n%%EOF\n";
    return std::move(m_out);
}

} // namespace kv::wp
