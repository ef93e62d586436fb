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

namespace {
constexpr quint32 NoGlyph = 0xFFFFFFFFu; // a code no glyph has yet
} // namespace

struct PdfDocument::Font
{
    std::unique_ptr<PdfFontSubset> subset;
    // The content streams show a font's glyphs by one-byte codes, given out as the pages ask for them: 256 codes
    // to a code page, each code page its own Type0 font of the same embedded subset.
    QHash<quint32, quint16> codes;               // glyph -> code page << 8 | code
    std::vector<std::vector<quint32>> codePages; // code page -> the glyph of each code (NoGlyph: unused)
    int nextCode = 0;                            // code page << 8 | code of the next glyph
    std::vector<int> objects;                    // code page -> its Type0 font
    QHash<quint32, QString> glyphs;              // shown on the pages added so far, with their characters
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
    if (!img.hasAlphaChannel() && img.depth() == 32 && w > 0 && h > 0) {
        // a picture of few colours (a scanned or drawn form background) as indexed samples: a third of the
        // bytes to compress
        QRgb palette[256];
        int colours = 0;
        QByteArray samples;
        samples.resize(qsizetype(w) * h);
        uchar *out = reinterpret_cast<uchar *>(samples.data());
        QRgb last = 0;
        int lastIndex = -1;
        bool indexed = true;
        for (int y = 0; y < h && indexed; ++y) {
            const QRgb *line = reinterpret_cast<const QRgb *>(img.constScanLine(y));
            for (int x = 0; x < w; ++x) {
                const QRgb c = line[x] | 0xFF000000u;
                if (c != last || lastIndex < 0) {
                    lastIndex = -1;
                    for (int k = 0; k < colours; ++k)
                        if (palette[k] == c) {
                            lastIndex = k;
                            break;
                        }
                    if (lastIndex < 0) {
                        if (colours == 256) {
                            indexed = false;
                            break;
                        }
                        palette[colours] = c;
                        lastIndex = colours++;
                    }
                    last = c;
                }
                *out++ = uchar(lastIndex);
            }
        }
        if (indexed) {
            QByteArray table;
            for (int k = 0; k < colours; ++k) {
                table += char(qRed(palette[k]));
                table += char(qGreen(palette[k]));
                table += char(qBlue(palette[k]));
            }
            e.dictionary = size + " /ColorSpace [/Indexed /DeviceRGB " + QByteArray::number(colours - 1) + " <" +
                           hexBytes(table) + ">] /BitsPerComponent 8";
            e.samples = std::move(samples);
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

quint16 PdfDocument::glyphCode(int index, quint32 glyph, bool space)
{
    QMutexLocker lock(&m_fontMutex);
    if (index < 0 || size_t(index) >= m_fonts.size())
        return 0;
    Font &font = *m_fonts[size_t(index)];
    const auto found = font.codes.constFind(glyph);
    if (found != font.codes.cend())
        return *found;
    auto newPage = [&] {
        font.codePages.emplace_back(256, NoGlyph);
        font.objects.push_back(reserveObject());
    };
    if (font.codePages.empty())
        newPage();
    int position;
    if (space && font.codePages[0][SpaceCode] == NoGlyph) {
        position = SpaceCode;
    } else {
        if (font.nextCode == SpaceCode) // kept for the space: the word spacing of justified lines applies to it
            ++font.nextCode;
        position = font.nextCode++;
        if (position / 256 == MaxCodePages)
            return quint16((MaxCodePages - 1) << 8); // beyond all reason: the first glyph of the last page
        if (size_t(position / 256) == font.codePages.size())
            newPage();
    }
    font.codePages[size_t(position / 256)][size_t(position % 256)] = glyph;
    const quint16 code = quint16(position);
    font.codes.insert(glyph, code);
    return code;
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
    QByteArray resources;
    if (!page.fonts.isEmpty()) {
        std::sort(page.fonts.begin(), page.fonts.end());
        resources += "/Font <<";
        QMutexLocker lock(&m_fontMutex);
        for (int f : page.fonts) {
            const int index = f / MaxCodePages;
            const int codePage = f % MaxCodePages;
            if (index >= 0 && size_t(index) < m_fonts.size() &&
                size_t(codePage) < m_fonts[size_t(index)]->objects.size())
                resources += " /" + fontResourceName(f) + ' ' +
                             QByteArray::number(m_fonts[size_t(index)]->objects[size_t(codePage)]) + " 0 R";
        }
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
    // pages that use the same fonts and pictures share one resource dictionary; the first page's resources
    // and paper size are the page tree's, which the pages like it inherit
    int resourcesObject = m_resourceObjects.value(resources);
    if (!resourcesObject) {
        resourcesObject = reserveObject();
        writeObject(resourcesObject, "<<" + resources + ">>");
        m_resourceObjects.insert(resources, resourcesObject);
    }
    auto number = [](double v) { return QByteArray::number(v, 'f', 2); };
    const QByteArray mediaBox =
        "[0 0 " + number(page.sizePoints.width()) + ' ' + number(page.sizePoints.height()) + ']';
    if (m_pageObjects.empty()) {
        m_inheritedMediaBox = mediaBox;
        m_inheritedResources = resourcesObject;
    }
    QByteArray dictionary = "<</Type /Page /Parent " + QByteArray::number(m_pagesObject) + " 0 R";
    if (mediaBox != m_inheritedMediaBox)
        dictionary += " /MediaBox " + mediaBox;
    if (resourcesObject != m_inheritedResources)
        dictionary += " /Resources " + QByteArray::number(resourcesObject) + " 0 R";
    const int pageObject = reserveObject();
    writeObject(pageObject, dictionary + " /Contents " + QByteArray::number(content) + " 0 R>>");
    m_pageObjects.push_back(pageObject);
    ++m_pageCount;
}

QByteArray PdfDocument::fontResourceName(int resource)
{
    const int codePage = resource % MaxCodePages;
    QByteArray name = 'F' + QByteArray::number(resource / MaxCodePages);
    if (codePage)
        name += '.' + QByteArray::number(codePage);
    return name;
}

namespace {

QByteArray hex2(uint byte)
{
    static const char digits[] = "0123456789ABCDEF";
    QByteArray h(2, '0');
    h[0] = digits[(byte >> 4) & 15];
    h[1] = digits[byte & 15];
    return h;
}

const QByteArray CMapHead = "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n";
const QByteArray CMapTail = "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";

// Mapping lines in the blocks of at most 100 that a CMap allows, e.g. "begincidchar" ... "endcidchar".
QByteArray mappings(const QList<QByteArray> &lines, const QByteArray &kind)
{
    QByteArray c;
    for (qsizetype from = 0; from < lines.size(); from += 100) {
        const qsizetype to = std::min(lines.size(), from + 100);
        c += QByteArray::number(to - from) + " begin" + kind + '\n';
        for (qsizetype i = from; i < to; ++i)
            c += lines[i] + '\n';
        c += "end" + kind + '\n';
    }
    return c;
}

// code -> glyph (the CID of the font, whose CIDs are its glyph numbers)
QByteArray encodingCMap(const QByteArray &name, const std::vector<quint32> &glyphs)
{
    QByteArray c = CMapHead +
                   "/CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> def\n"
                   "/CMapName /" +
                   name + " def\n/CMapType 1 def\n1 begincodespacerange\n<00> <FF>\nendcodespacerange\n";
    QList<QByteArray> lines;
    for (size_t code = 0; code < glyphs.size(); ++code)
        if (glyphs[code] != NoGlyph)
            lines += '<' + hex2(uint(code)) + "> " + QByteArray::number(glyphs[code]);
    return c + mappings(lines, "cidchar") + CMapTail;
}

// code -> the characters the glyph stands for
QByteArray toUnicodeCMap(const std::vector<quint32> &glyphs, const QHash<quint32, QString> &texts)
{
    QList<QByteArray> lines;
    for (size_t code = 0; code < glyphs.size(); ++code) {
        const QString text = glyphs[code] == NoGlyph ? QString() : texts.value(glyphs[code]);
        if (text.isEmpty())
            continue;
        QByteArray line = '<' + hex2(uint(code)) + "> <";
        for (const QChar ch : text)
            line += hex2(ch.unicode() >> 8) + hex2(ch.unicode() & 0xFF);
        lines += line + '>';
    }
    QByteArray c = CMapHead + "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
                              "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n1 begincodespacerange\n<00> "
                              "<FF>\nendcodespacerange\n";
    return c + mappings(lines, "bfchar") + CMapTail;
}

} // namespace

void PdfDocument::writeFonts()
{
    for (size_t i = 0; i < m_fonts.size(); ++i) {
        Font &font = *m_fonts[i];
        if (font.objects.empty())
            continue;
        PdfFontSubset &subset = *font.subset;
        for (const auto &page : font.codePages)
            for (quint32 glyph : page)
                if (glyph != NoGlyph)
                    subset.addGlyph(glyph, font.glyphs.value(glyph));
        const QByteArray name = subset.baseFontName();
        const QByteArray program = subset.fontProgram();
        const int cid = reserveObject();
        const int descriptor = reserveObject();
        const int file = reserveObject();
        const int cidSet = reserveObject();
        const bool cff = subset.isCff();
        writeStream(file, cff ? QByteArray(" /Subtype /OpenType") : " /Length1 " + QByteArray::number(program.size()),
                    deflate(program, m_level), true);
        // the glyphs the subset holds, one bit each (PDF/A wants it for a font subset)
        QByteArray bits(1, char(0x80)); // .notdef
        for (const auto &page : font.codePages)
            for (quint32 glyph : page)
                if (glyph != NoGlyph) {
                    if (bits.size() <= qsizetype(glyph / 8))
                        bits.resize(glyph / 8 + 1, '\0');
                    bits[glyph / 8] = char(uchar(bits[glyph / 8]) | (0x80 >> (glyph % 8)));
                }
        writeStream(cidSet, QByteArray(), deflate(bits, m_level), true);
        writeObject(descriptor, "<</Type /FontDescriptor /FontName /" + name + ' ' + subset.descriptorEntries() +
                                    (cff ? " /FontFile3 " : " /FontFile2 ") + QByteArray::number(file) +
                                    " 0 R /CIDSet " + QByteArray::number(cidSet) + " 0 R>>");
        writeObject(cid, "<</Type /Font /Subtype " + QByteArray(cff ? "/CIDFontType0" : "/CIDFontType2") +
                             " /BaseFont /" + name +
                             " /CIDSystemInfo <</Registry (Adobe) /Ordering (Identity) /Supplement 0>>"
                             " /FontDescriptor " +
                             QByteArray::number(descriptor) + " 0 R /DW " + QByteArray::number(subset.defaultWidth()) +
                             " /W " + subset.widths() + (cff ? "" : " /CIDToGIDMap /Identity") + ">>");
        for (size_t page = 0; page < font.codePages.size(); ++page) {
            const QByteArray cmapName = "KV-" + fontResourceName(int(i) * MaxCodePages + int(page)).replace('.', '-');
            const int encoding = reserveObject();
            writeStream(encoding,
                        " /Type /CMap /CMapName /" + cmapName +
                            " /CIDSystemInfo <</Registry (Adobe) /Ordering (Identity) /Supplement 0>>",
                        deflate(encodingCMap(cmapName, font.codePages[page]), m_level), true);
            const int toUnicode = reserveObject();
            writeStream(toUnicode, QByteArray(), deflate(toUnicodeCMap(font.codePages[page], font.glyphs), m_level),
                        true);
            writeObject(font.objects[page], "<</Type /Font /Subtype /Type0 /BaseFont /" + name + " /Encoding " +
                                                QByteArray::number(encoding) + " 0 R /DescendantFonts [" +
                                                QByteArray::number(cid) + " 0 R] /ToUnicode " +
                                                QByteArray::number(toUnicode) + " 0 R>>");
        }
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
                "<</Type /Pages /Kids [" + kids.trimmed() + "] /Count " + QByteArray::number(m_pageCount) +
                    " /MediaBox " + m_inheritedMediaBox +
                    (m_inheritedResources ? " /Resources " + QByteArray::number(m_inheritedResources) + " 0 R>>"
                                          : QByteArray(">>")));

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
