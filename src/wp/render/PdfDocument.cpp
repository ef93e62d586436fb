#include "wp/render/PdfDocument.h"

#include "wp/render/PdfXmpMetadata.h"

#include "wp/render/PdfFontSubset.h"

#include <QColorSpace>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QImage>
#include <QMap>
#include <QMutexLocker>
#include <QPageSize>
#include <QPainterPath>

#include <private/qfontengine_p.h>

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <map>

namespace kv::wp {

struct PdfDocument::GlyphProgram
{
    int width = 0;      // advance, 1/1000 em
    QRectF box;         // of the outline, 1/1000 em, y up
    QByteArray program; // the glyph's content stream in a Type 3 font
    QImage picture;     // a glyph of colour pictures (emoji): shown by the program as /E<glyph>
};

struct PdfDocument::Font
{
    enum Kind { TrueType, Type3, Box };
    Kind kind = TrueType;
    std::unique_ptr<PdfFontSubset> subset; // TrueType
    double scale = 1;                      // Type 3: 1/1000 em per font unit
    bool pictures = false;                 // Type 3 of colour pictures
    quint32 space = NoGlyph;
    QHash<quint32, GlyphProgram> programs; // Type 3 and box: from the painting threads, under m_fontMutex

    // The file's side, given out as the pages are added (in page order, by one thread). The content streams show
    // glyphs by one-byte codes: a glyph gets one code per text it stands for, so that each place gives back its
    // own characters. 256 codes to a code page, each code page a font of its own of the same embedded font.
    int fileNumber = -1;
    QHash<std::pair<quint32, QString>, quint16> codes;               // glyph and text -> code page << 8 | code
    std::vector<std::vector<std::pair<quint32, QString>>> codePages; // code -> glyph (NoGlyph: unused) and text
    int nextCode = 0;                                                // code page << 8 | code of the next glyph
    std::vector<int> objects;                                        // code page -> its font object

    // TrueType at the end of the file: the subset's program, as it is and compressed
    QByteArray program;
    QByteArray compressedProgram;
};

struct PdfDocument::Image
{
    // encoded by the thread that asked first, written when the first page that shows it is added
    QByteArray dictionary;
    QByteArray samples; // compressed
    QByteArray mask;    // compressed; empty when opaque
    QByteArray maskDictionary;
    int object = 0; // 0: not written yet
    int fileNumber = -1;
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
            if (mono && w % 8 != 0) {
                // the bits past the last pixel of a row are whatever the picture's memory held: clear them, so
                // the same picture always gives the same bytes
                const uchar keep = uchar(0xFF << (8 - w % 8));
                const int bytesPerRow = (w + 7) / 8;
                for (int y = 0; y < h; ++y)
                    e.samples[qsizetype(y) * bytesPerRow + bytesPerRow - 1] &= char(keep);
            }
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

PdfDocument::~PdfDocument()
{
    for (Compressing &c : m_compressing)
        c.data.wait();
}

std::future<QByteArray> PdfDocument::beside(std::function<QByteArray()> work)
{
    if (!m_helpers) {
        m_helpers = std::make_unique<QThreadPool>();
        m_helpers->setMaxThreadCount(int(MaxCompressing));
        m_helpers->setExpiryTimeout(-1);
    }
    auto task = std::make_shared<std::packaged_task<QByteArray()>>(std::move(work));
    std::future<QByteArray> result = task->get_future();
    m_helpers->start([task] { (*task)(); });
    return result;
}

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

void PdfDocument::appendNumber(QByteArray &out, double v, int decimals)
{
    static const double scales[] = {1, 10, 100, 1000, 10000, 100000, 1000000};
    if (!std::isfinite(v))
        v = 0;
    decimals = qBound(0, decimals, 6);
    const double scale = scales[decimals];
    long long scaled = std::llround(v * scale);
    if (scaled < 0) {
        out += '-';
        scaled = -scaled;
    }
    const long long whole = scaled / static_cast<long long>(scale);
    long long fraction = scaled % static_cast<long long>(scale);
    char buf[32];
    int n = 0;
    long long w = whole;
    do {
        buf[n++] = char('0' + w % 10);
        w /= 10;
    } while (w);
    while (n)
        out += buf[--n];
    if (fraction) {
        int digits = decimals;
        while (fraction % 10 == 0) {
            fraction /= 10;
            --digits;
        }
        char f[8];
        for (int i = digits - 1; i >= 0; --i) {
            f[i] = char('0' + fraction % 10);
            fraction /= 10;
        }
        out += '.';
        out.append(f, digits);
    }
}

// A frame as wide as the glyph it stands for (at least half an em, even for a glyph without advance), as high as
// a capital letter: the inner rectangle cut out of the outer one.
PdfDocument::GlyphProgram PdfDocument::boxProgram(int width)
{
    const int w = std::max(width, 500);
    const int left = width >= 500 ? w / 10 : 0;
    const int right = width >= 500 ? w - w / 10 : w;
    const int stroke = 60;
    GlyphProgram g;
    g.width = width;
    g.box = QRectF(QPointF(left, 0), QPointF(right, 700));
    g.program = QByteArray::number(width) + " 0 " + QByteArray::number(left) + " 0 " + QByteArray::number(right) +
                " 700 d1\n" + QByteArray::number(left) + " 0 " + QByteArray::number(right - left) + " 700 re " +
                QByteArray::number(left + stroke) + ' ' + QByteArray::number(stroke) + ' ' +
                QByteArray::number(right - left - 2 * stroke) + ' ' + QByteArray::number(700 - 2 * stroke) + " re f*\n";
    return g;
}

int PdfDocument::fontIndex(QFontEngine *engine)
{
    if (!engine || engine->type() == QFontEngine::Multi)
        return -1;
    if (engine->type() == QFontEngine::Box)
        return boxFont();
    const QFontEngine::FaceId face = engine->faceId();
    QByteArray key = face.filename + '\n' + face.uuid + '\n' + QByteArray::number(face.index);
    if (face.filename.isEmpty() && face.uuid.isEmpty())
        key = engine->fontDef.families.join(QLatin1Char(',')).toUtf8() + '\n' +
              QByteArray::number(engine->fontDef.weight) + '\n' + QByteArray::number(engine->fontDef.style);
    // the pictures of a colour font are taken from the engine as it is, made-up bold included
    if (engine->glyphFormat == QFontEngine::Format_ARGB)
        key += "\ncolour " + QByteArray::number(engine->synthesized());
    {
        QMutexLocker lock(&m_fontMutex);
        const auto found = m_fontByKey.constFind(key);
        if (found != m_fontByKey.cend())
            return *found;
    }
    // read outside the lock: the engine belongs to the calling thread
    static const char *const tags[] = {"head", "hhea", "maxp", "loca", "glyf", "hmtx",
                                       "cvt ", "fpgm", "prep", "OS/2", "post", "name"};
    PdfFontSubset::Tables tables;
    for (const char *t : tags) {
        const quint32 tag = (quint32(uchar(t[0])) << 24) | (quint32(uchar(t[1])) << 16) | (quint32(uchar(t[2])) << 8) |
                            quint32(uchar(t[3]));
        const QByteArray table = engine->getSfntTable(tag);
        if (!table.isEmpty())
            tables.insert(tag, table);
    }
    auto font = std::make_unique<Font>();
    const bool trueType = tables.contains(PdfFontSubset::tag("glyf")) && tables.contains(PdfFontSubset::tag("loca"));
    if (trueType) {
        // the toolkit makes up a name from the first family when the font has none; a font without any family
        // (one that stands in for a script) has none to make one of
        QByteArray postscriptName;
        if (!engine->fontDef.families.isEmpty())
            postscriptName = engine->properties().postscriptName;
        font->subset = std::make_unique<PdfFontSubset>(std::move(tables), postscriptName);
    }
    if (engine->glyphFormat == QFontEngine::Format_ARGB) {
        // glyphs that are colour pictures (emoji) have no outlines: they are embedded as pictures
        font->subset.reset();
        font->kind = Font::Type3;
        font->pictures = true;
    } else if (!font->subset || !font->subset->isValid()) {
        // every other font the engine has outlines for is embedded as those outlines
        font->subset.reset();
        font->kind = Font::Type3;
        const double em = engine->emSquareSize().toReal();
        font->scale = em > 0 ? 1000.0 / em : 1;
    }
    const glyph_t space = engine->glyphIndex(' ');
    font->space = space ? space : NoGlyph;
    QMutexLocker lock(&m_fontMutex);
    const auto found = m_fontByKey.constFind(key); // another thread may have been quicker
    if (found != m_fontByKey.cend())
        return *found;
    const int index = int(m_fonts.size());
    m_fonts.push_back(std::move(font));
    m_fontByKey.insert(key, index);
    return index;
}

int PdfDocument::boxFont()
{
    QMutexLocker lock(&m_fontMutex);
    if (m_boxFont < 0) {
        auto font = std::make_unique<Font>();
        font->kind = Font::Box;
        m_boxFont = int(m_fonts.size());
        m_fonts.push_back(std::move(font));
    }
    return m_boxFont;
}

quint32 PdfDocument::spaceGlyph(int font) const
{
    QMutexLocker lock(&m_fontMutex);
    return font >= 0 && size_t(font) < m_fonts.size() ? m_fonts[size_t(font)]->space : NoGlyph;
}

double PdfDocument::advance(int index, quint32 glyph, QFontEngine *engine)
{
    Font *font = nullptr;
    {
        QMutexLocker lock(&m_fontMutex);
        if (index < 0 || size_t(index) >= m_fonts.size())
            return 0;
        font = m_fonts[size_t(index)].get();
        if (font->kind == Font::Box) { // the box glyph's number is its advance
            if (!font->programs.contains(glyph))
                font->programs.insert(glyph, boxProgram(int(glyph)));
            return glyph;
        }
        if (font->kind == Font::Type3) {
            const auto found = font->programs.constFind(glyph);
            if (found != font->programs.cend())
                return found->width;
        }
    }
    if (font->kind == Font::TrueType)
        return font->subset->advance(glyph); // the subset's tables are only read until the file is finished
    GlyphProgram g;
    if (font->pictures) {
        // a colour picture, placed as the font places it: its top left corner at the glyph's bounding box; taken
        // at one size, whatever size asked first, so that the file does not depend on it (the copy of the engine
        // at that size belongs to the calling thread, as the engine does)
        std::unique_ptr<QFontEngine> sized(engine ? engine->cloneWithSize(PictureSize) : nullptr);
        QFontEngine *source = sized ? sized.get() : engine;
        glyph_metrics_t metrics;
        if (source) {
            metrics = source->boundingBox(glyph);
            g.picture = source->bitmapForGlyph(glyph, QFixedPoint(), QTransform());
        }
        const double size = sized ? PictureSize : engine ? engine->fontDef.pixelSize : 0;
        const double s = size > 0 ? 1000.0 / size : 1;
        g.width = qRound(metrics.xoff.toReal() * s);
        if (!g.picture.isNull()) {
            const double left = metrics.x.toReal() * s;
            const double top = -metrics.y.toReal() * s;
            const double w = g.picture.width() * s;
            const double h = g.picture.height() * s;
            g.box =
                QRectF(QPointF(std::floor(left), std::floor(top - h)), QPointF(std::ceil(left + w), std::ceil(top)));
            g.program = QByteArray::number(g.width) + " 0 d0\nq ";
            appendNumber(g.program, w, 1);
            g.program += " 0 0 ";
            appendNumber(g.program, h, 1);
            g.program += ' ';
            appendNumber(g.program, left, 1);
            g.program += ' ';
            appendNumber(g.program, top - h, 1);
            g.program += " cm /E" + QByteArray::number(glyph) + " Do Q\n";
        } else {
            g.program = QByteArray::number(g.width) + " 0 d0\n";
        }
        QMutexLocker lock(&m_fontMutex);
        return font->programs.insert(glyph, g).value().width;
    }
    // The outline in font units (y down), as a Type 3 glyph in 1/1000 em (y up). Any thread makes the same.
    QPainterPath path;
    glyph_metrics_t metrics;
    if (engine)
        engine->getUnscaledGlyph(glyph, &path, &metrics);
    const double s = font->scale;
    g.width = qRound(metrics.xoff.toReal() * s);
    QByteArray ops;
    const int n = path.elementCount();
    for (int i = 0; i < n; ++i) {
        const QPainterPath::Element &e = path.elementAt(i);
        const auto point = [&](const QPainterPath::Element &p) {
            appendNumber(ops, p.x * s, 1);
            ops += ' ';
            appendNumber(ops, -p.y * s, 1);
        };
        if (e.type == QPainterPath::MoveToElement) {
            point(e);
            ops += " m\n";
        } else if (e.type == QPainterPath::LineToElement) {
            point(e);
            ops += " l\n";
        } else if (e.type == QPainterPath::CurveToElement && i + 2 < n) {
            point(e);
            ops += ' ';
            point(path.elementAt(i + 1));
            ops += ' ';
            point(path.elementAt(i + 2));
            ops += " c\n";
            i += 2;
        }
    }
    QByteArray program = QByteArray::number(g.width) + " 0 ";
    if (ops.isEmpty()) {
        program += "d0\n";
    } else {
        const QRectF r = path.boundingRect();
        g.box = QRectF(QPointF(std::floor(r.left() * s), std::floor(-r.bottom() * s)),
                       QPointF(std::ceil(r.right() * s), std::ceil(-r.top() * s)));
        program += QByteArray::number(g.box.left()) + ' ' + QByteArray::number(g.box.top()) + ' ' +
                   QByteArray::number(g.box.right()) + ' ' + QByteArray::number(g.box.bottom()) + " d1\n" + ops + "f\n";
    }
    g.program = std::move(program);
    QMutexLocker lock(&m_fontMutex);
    return font->programs.insert(glyph, g).value().width;
}

int PdfDocument::fileFont(int index)
{
    Font &font = *m_fonts[size_t(index)];
    if (font.fileNumber < 0) {
        font.fileNumber = int(m_fileFonts.size());
        m_fileFonts.push_back(index);
    }
    return font.fileNumber;
}

quint16 PdfDocument::glyphCode(Font &font, quint32 glyph, const QString &text)
{
    const auto found = font.codes.constFind({glyph, text});
    if (found != font.codes.cend())
        return *found;
    // code 32 of the first code page is kept for the blank, and code 32 of the others is left unused: the word
    // spacing of justified lines widens every code 32, whatever font it is of; code 0 of each code page of a
    // Type 3 font names a glyph "m" that is never shown (see writeType3)
    const bool space = glyph == font.space && text == QLatin1String(" ");
    int position = space ? SpaceCode : font.nextCode;
    while (!space && ((position & 0xFF) == SpaceCode || (font.kind != Font::TrueType && (position & 0xFF) == 0)))
        ++position;
    const int codePage = position >> 8;
    while (size_t(codePage) >= font.codePages.size()) {
        font.codePages.emplace_back(256, std::pair<quint32, QString>(NoGlyph, QString()));
        font.objects.push_back(reserveObject());
    }
    font.codePages[size_t(codePage)][size_t(position & 0xFF)] = {glyph, text};
    if (!space)
        font.nextCode = position + 1;
    const quint16 code = quint16(position);
    font.codes.insert({glyph, text}, code);
    return code;
}

void PdfDocument::writeCompressed()
{
    Compressing &first = m_compressing.front();
    writeStream(first.object, QByteArray(), first.data.get(), true);
    m_compressing.pop_front();
}

QByteArray PdfDocument::fontResource(const Font &font, int codePage) const
{
    QByteArray name = 'F' + QByteArray::number(font.fileNumber);
    if (codePage)
        name += '.' + QByteArray::number(codePage);
    return name;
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
    auto img = std::make_unique<Image>();
    img->dictionary = " /Type /XObject /Subtype /Image " + e.dictionary;
    img->samples = deflate(e.samples, m_level);
    if (!e.mask.isEmpty()) {
        img->mask = deflate(e.mask, m_level);
        img->maskDictionary = " /Type /XObject /Subtype /Image /Width " + QByteArray::number(part.width()) +
                              " /Height " + QByteArray::number(part.height()) +
                              " /ColorSpace /DeviceGray /BitsPerComponent 8";
    }
    const int index = int(m_images.size());
    m_images.push_back(std::move(img));
    m_imageByKey.insert(key, index);
    return index;
}

int PdfDocument::fileImage(int index)
{
    QMutexLocker lock(&m_imageMutex);
    if (index < 0 || size_t(index) >= m_images.size())
        return -1;
    Image &img = *m_images[size_t(index)];
    if (!img.object) {
        img.object = reserveObject();
        img.fileNumber = m_fileImages++;
        QByteArray dictionary = img.dictionary;
        if (!img.mask.isEmpty()) {
            const int mask = reserveObject();
            writeStream(mask, img.maskDictionary, img.mask, true);
            dictionary += " /SMask " + QByteArray::number(mask) + " 0 R";
        }
        writeStream(img.object, dictionary, img.samples, true);
        img.samples.clear();
        img.mask.clear();
    }
    return img.fileNumber;
}

namespace {

// A one-byte code in a literal string.
void appendCode(QByteArray &out, quint16 code)
{
    const char c = char(code & 0xFF);
    if (c == '(' || c == ')' || c == '\\') {
        out += '\\';
        out += c;
    } else if (c == '\r') {
        out += "\\r";
    } else {
        out += c;
    }
}

} // namespace

QByteArray PdfDocument::finishStream(const PdfPageContent &page, QByteArray &resources)
{
    QByteArray out;
    out.reserve(page.stream.size() + 2 * page.places.size() + 64);
    std::vector<std::pair<int, quint16>> shown(size_t(page.glyphs.size())); // font resource, code
    QMap<int, QByteArray> fonts;  // the page's font resources by file font << 8 | code page
    QMap<int, QByteArray> images; // the page's pictures by their number in the file
    {
        QMutexLocker lock(&m_fontMutex);
        for (qsizetype i = 0; i < page.glyphs.size(); ++i) {
            const PdfPageContent::Glyph &g = page.glyphs[i];
            if (g.font < 0 || size_t(g.font) >= m_fonts.size())
                continue;
            const int file = fileFont(g.font);
            Font &font = *m_fonts[size_t(g.font)];
            const quint16 code = glyphCode(font, g.glyph, g.text);
            const int resource = (file << 8) | (code >> 8);
            shown[size_t(i)] = {resource, code};
            if (!fonts.contains(resource))
                fonts.insert(resource, fontResource(font, code >> 8) + ' ' +
                                           QByteArray::number(font.objects[size_t(code >> 8)]) + " 0 R");
        }
    }
    int current = -1; // the font resource in effect
    double currentSize = 0;
    double size = 0; // of the text object
    bool first = false;
    qsizetype from = 0;
    for (const PdfPageContent::Place &p : page.places) {
        out.append(page.stream.constData() + from, p.at - from);
        from = p.at;
        switch (p.mark) {
        case PdfPageContent::Mark::Text:
            size = p.size;
            first = true;
            break;
        case PdfPageContent::Mark::Restore:
            current = -1;
            break;
        case PdfPageContent::Mark::Picture: {
            const int number = fileImage(p.value);
            out += "/Im" + QByteArray::number(number);
            if (!images.contains(number)) {
                QMutexLocker lock(&m_imageMutex);
                images.insert(number, QByteArray::number(m_images[size_t(p.value)]->object));
            }
            break;
        }
        case PdfPageContent::Mark::Glyph: {
            const auto [resource, code] = shown[size_t(p.value)];
            const bool change = resource != current || std::abs(size - currentSize) > 1e-9;
            if (first || change) {
                if (!first)
                    out += ")] TJ ";
                if (change) {
                    const QByteArray &entry = fonts[resource];
                    out += '/';
                    out.append(entry.constData(), entry.indexOf(' '));
                    out += ' ';
                    appendNumber(out, size, 4);
                    out += " Tf ";
                    current = resource;
                    currentSize = size;
                }
                out += "[(";
                first = false;
            }
            appendCode(out, code);
            break;
        }
        }
    }
    out.append(page.stream.constData() + from, page.stream.size() - from);
    if (!fonts.isEmpty()) {
        resources += "/Font <<";
        for (const QByteArray &entry : std::as_const(fonts))
            resources += " /" + entry;
        resources += ">>";
    }
    if (!images.isEmpty()) {
        resources += " /XObject <<";
        for (auto it = images.cbegin(); it != images.cend(); ++it)
            resources += " /Im" + QByteArray::number(it.key()) + ' ' + it.value() + " 0 R";
        resources += ">>";
    }
    return out;
}

void PdfDocument::addPage(PdfPageContent page)
{
    QByteArray resources;
    QByteArray stream = finishStream(page, resources);
    // The content stream is compressed beside the next pages and written a few pages later, always at the
    // same point of the sequence of pages, so that the file does not depend on how fast that was.
    const int content = reserveObject();
    const int level = m_level;
    m_compressing.push_back({content, beside([stream = std::move(stream), level] { return deflate(stream, level); })});
    while (m_compressing.size() > MaxCompressing)
        writeCompressed();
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

using CodePage = std::vector<std::pair<quint32, QString>>;

// code -> glyph (the CID of the font, whose CIDs are its glyph numbers)
QByteArray encodingCMap(const QByteArray &name, const CodePage &glyphs)
{
    QByteArray c = CMapHead +
                   "/CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> def\n"
                   "/CMapName /" +
                   name + " def\n/CMapType 1 def\n1 begincodespacerange\n<00> <FF>\nendcodespacerange\n";
    QList<QByteArray> lines;
    for (size_t code = 0; code < glyphs.size(); ++code)
        if (glyphs[code].first != PdfDocument::NoGlyph)
            lines += '<' + hex2(uint(code)) + "> " + QByteArray::number(glyphs[code].first);
    return c + mappings(lines, "cidchar") + CMapTail;
}

// code -> the characters its glyph was drawn for
QByteArray toUnicodeCMap(const CodePage &glyphs)
{
    QList<QByteArray> lines;
    for (size_t code = 0; code < glyphs.size(); ++code) {
        if (glyphs[code].first == PdfDocument::NoGlyph || glyphs[code].second.isEmpty())
            continue;
        // a destination holds at most 512 bytes; a longer text is cut, never within a surrogate pair
        QString text = glyphs[code].second.left(256);
        if (text.size() < glyphs[code].second.size() && text.back().isHighSurrogate())
            text.chop(1);
        QByteArray line = '<' + hex2(uint(code)) + "> <";
        for (const QChar ch : std::as_const(text))
            line += hex2(ch.unicode() >> 8) + hex2(ch.unicode() & 0xFF);
        lines += line + '>';
    }
    QByteArray c = CMapHead + "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
                              "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n1 begincodespacerange\n<00> "
                              "<FF>\nendcodespacerange\n";
    return c + mappings(lines, "bfchar") + CMapTail;
}

} // namespace

void PdfDocument::subsetTrueType(Font &font, int level)
{
    PdfFontSubset &subset = *font.subset;
    for (const auto &page : font.codePages)
        for (const auto &[glyph, text] : page)
            if (glyph != NoGlyph)
                subset.addGlyph(glyph, text);
    font.program = subset.fontProgram();
    font.compressedProgram = deflate(font.program, level);
}

void PdfDocument::writeTrueType(Font &font)
{
    PdfFontSubset &subset = *font.subset;
    const QByteArray name = subset.baseFontName();
    const int cid = reserveObject();
    const int descriptor = reserveObject();
    const int file = reserveObject();
    const int cidSet = reserveObject();
    writeStream(file, " /Length1 " + QByteArray::number(font.program.size()), font.compressedProgram, true);
    font.program.clear();
    font.compressedProgram.clear();
    // the glyphs the subset holds, one bit each (PDF/A wants it for a font subset)
    QByteArray bits(1, char(0x80)); // .notdef
    for (const auto &page : font.codePages)
        for (const auto &entry : page) {
            const quint32 glyph = entry.first;
            if (glyph == NoGlyph)
                continue;
            if (bits.size() <= qsizetype(glyph / 8))
                bits.resize(glyph / 8 + 1, '\0');
            bits[glyph / 8] = char(uchar(bits[glyph / 8]) | (0x80 >> (glyph % 8)));
        }
    writeStream(cidSet, QByteArray(), deflate(bits, m_level), true);
    writeObject(descriptor, "<</Type /FontDescriptor /FontName /" + name + ' ' + subset.descriptorEntries() +
                                " /FontFile2 " + QByteArray::number(file) + " 0 R /CIDSet " +
                                QByteArray::number(cidSet) + " 0 R>>");
    writeObject(cid, "<</Type /Font /Subtype /CIDFontType2 /BaseFont /" + name +
                         " /CIDSystemInfo <</Registry (Adobe) /Ordering (Identity) /Supplement 0>>"
                         " /FontDescriptor " +
                         QByteArray::number(descriptor) + " 0 R /DW " + QByteArray::number(subset.defaultWidth()) +
                         " /W " + subset.widths() + " /CIDToGIDMap /Identity>>");
    for (size_t page = 0; page < font.codePages.size(); ++page) {
        const QByteArray cmapName = "KV-" + fontResource(font, int(page)).replace('.', '-');
        const int encoding = reserveObject();
        writeStream(encoding,
                    " /Type /CMap /CMapName /" + cmapName +
                        " /CIDSystemInfo <</Registry (Adobe) /Ordering (Identity) /Supplement 0>>",
                    deflate(encodingCMap(cmapName, font.codePages[page]), m_level), true);
        const int toUnicode = reserveObject();
        writeStream(toUnicode, QByteArray(), deflate(toUnicodeCMap(font.codePages[page]), m_level), true);
        writeObject(font.objects[page], "<</Type /Font /Subtype /Type0 /BaseFont /" + name + " /Encoding " +
                                            QByteArray::number(encoding) + " 0 R /DescendantFonts [" +
                                            QByteArray::number(cid) + " 0 R] /ToUnicode " +
                                            QByteArray::number(toUnicode) + " 0 R>>");
    }
}

void PdfDocument::writeType3(Font &font)
{
    constexpr int MWidth = 600;
    // every glyph's outline once, shared by the code pages
    std::map<quint32, int> procedures;
    for (const auto &page : font.codePages)
        for (const auto &entry : page)
            if (entry.first != NoGlyph)
                procedures.emplace(entry.first, 0);
    QRectF box;
    QByteArray names;
    QByteArray pictures;
    for (auto &[glyph, object] : procedures) {
        const GlyphProgram g = font.programs.value(glyph);
        box |= g.box;
        if (!g.picture.isNull()) {
            const EncodedImage e = encodeImage(g.picture);
            const int picture = reserveObject();
            QByteArray dictionary = " /Type /XObject /Subtype /Image " + e.dictionary;
            if (!e.mask.isEmpty()) {
                const int mask = reserveObject();
                writeStream(mask,
                            " /Type /XObject /Subtype /Image /Width " + QByteArray::number(g.picture.width()) +
                                " /Height " + QByteArray::number(g.picture.height()) +
                                " /ColorSpace /DeviceGray /BitsPerComponent 8",
                            deflate(e.mask, m_level), true);
                dictionary += " /SMask " + QByteArray::number(mask) + " 0 R";
            }
            writeStream(picture, dictionary, deflate(e.samples, m_level), true);
            pictures += " /E" + QByteArray::number(glyph) + ' ' + QByteArray::number(picture) + " 0 R";
        }
        object = reserveObject();
        if (g.program.size() > 256)
            writeStream(object, QByteArray(), deflate(g.program, m_level), true);
        else
            writeStream(object, QByteArray(), g.program, false);
        names += " /g" + QByteArray::number(glyph) + ' ' + QByteArray::number(object) + " 0 R";
    }
    const QByteArray resources = pictures.isEmpty() ? QByteArray() : "/XObject <<" + pictures + ">>";
    const int charProcs = reserveObject();
    writeObject(charProcs, "<<" + names + ">>");
    const QByteArray bbox =
        "[" + QByteArray::number(std::floor(box.left())) + ' ' + QByteArray::number(std::floor(box.top())) + ' ' +
        QByteArray::number(std::ceil(box.right())) + ' ' + QByteArray::number(std::ceil(box.bottom())) + ']';
    for (size_t page = 0; page < font.codePages.size(); ++page) {
        // Poppler guesses the size of a Type 3 font's glyphs for its text from the width of a glyph named "m" (or,
        // lacking one, of any glyph, taken as half an em): code 0, never shown, names one of the usual width.
        const CodePage &codes = font.codePages[page];
        int firstCode = 0;
        int lastCode = 0;
        QByteArray differences = "0 /m";
        int expected = 1;
        for (int code = 0; code < 256; ++code) {
            if (code == 0 || codes[size_t(code)].first == NoGlyph)
                continue;
            lastCode = code;
            if (code != expected)
                differences += ' ' + QByteArray::number(code);
            differences += " /g" + QByteArray::number(codes[size_t(code)].first);
            expected = code + 1;
        }
        QByteArray widths;
        for (int code = firstCode; code <= lastCode; ++code) {
            const quint32 glyph = codes[size_t(code)].first;
            widths += QByteArray::number(code == 0 ? MWidth : glyph == NoGlyph ? 0 : font.programs.value(glyph).width);
            widths += code < lastCode ? " " : "";
        }
        const int toUnicode = reserveObject();
        writeStream(toUnicode, QByteArray(), deflate(toUnicodeCMap(codes), m_level), true);
        writeObject(font.objects[page], "<</Type /Font /Subtype /Type3 /FontBBox " + bbox +
                                            " /FontMatrix [0.001 0 0 0.001 0 0] /CharProcs " +
                                            QByteArray::number(charProcs) +
                                            " 0 R /Encoding <</Type /Encoding /Differences [" + differences.trimmed() +
                                            "]>> /FirstChar " + QByteArray::number(firstCode) + " /LastChar " +
                                            QByteArray::number(lastCode) + " /Widths [" + widths + "] /Resources <<" +
                                            resources + ">> /ToUnicode " + QByteArray::number(toUnicode) + " 0 R>>");
    }
}

void PdfDocument::writeFonts()
{
    // The subsets, most of the work at the end of a file, are made side by side; the objects are written in
    // the fonts' order as before.
    std::map<int, std::future<QByteArray>> subsets;
    for (const int index : m_fileFonts) {
        Font &font = *m_fonts[size_t(index)];
        if (font.kind == Font::TrueType)
            subsets.emplace(index, beside([&font, level = m_level] {
                                subsetTrueType(font, level);
                                return QByteArray();
                            }));
    }
    for (const int index : m_fileFonts) {
        Font &font = *m_fonts[size_t(index)];
        if (font.kind == Font::TrueType) {
            subsets.at(index).get();
            writeTrueType(font);
        } else {
            writeType3(font);
        }
    }
}

QByteArray PdfDocument::metadata(const QByteArray &date) const
{
    const QString program = m_creator.isEmpty() ? QCoreApplication::applicationName() : m_creator;
    return PdfXmpMetadata::packet(m_title, program, m_producer.isEmpty() ? program : m_producer, date, m_author);
}

QByteArray PdfDocument::finish()
{
    if (m_pageCount == 0) { // a file without a page is no PDF readers accept; the toolkit's writer has a blank one
        PdfPageContent blank;
        blank.sizePoints = QPageSize(QPageSize::A4).size(QPageSize::Point);
        addPage(std::move(blank));
    }
    while (!m_compressing.empty())
        writeCompressed();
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
    const QByteArray author = m_author.isEmpty() ? QByteArray() : " /Author " + pdfTextString(m_author);
    writeObject(info, "<</Title " + pdfTextString(m_title) + author + " /Creator " + pdfTextString(program) +
                          " /Producer " + pdfTextString(producer) + " /CreationDate (" + pdfDate + ")>>");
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
