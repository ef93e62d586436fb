#pragma once
// The program's own PDF writer: pages are painted through PdfPage (one paint device per page, which worker
// threads may fill side by side) and appended here in order; every font is embedded once per file (TrueType as a
// subset, any other font as its glyphs' outlines or pictures), every picture once per file; what a page shows is
// numbered when the page is added, so that the file does not depend on the threads. The file is PDF/A-1b:
// document information and XMP metadata agree, the sRGB output intent is included. Much leaner and faster than the
// general writer of the toolkit: text goes out as glyph runs, not glyph by glyph.
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QRect>
#include <QSizeF>
#include <QString>
#include <QThreadPool>

#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <vector>

class QFontEngine;
class QImage;

namespace kv::wp {

class PdfFontSubset;

// What one painted page leaves for the file. The content stream is not finished yet: the codes of the glyphs,
// the fonts that show them and the names of the pictures are filled in when the page is added to the document,
// in page order, so that the file is the same whichever thread painted which page first.
struct PdfPageContent
{
    QSizeF sizePoints;
    QByteArray stream; // the content stream, uncompressed, without the parts the marks stand for
    // A glyph the page shows: the document's font, the glyph and the characters it stands for (empty when it is
    // part of a cluster whose characters an earlier glyph gives back).
    struct Glyph
    {
        int font = -1;
        quint32 glyph = 0;
        QString text;
    };
    QList<Glyph> glyphs; // each once
    // What goes in at a place of the stream.
    enum class Mark : quint8 {
        Text,    // the start of a text object's glyphs: size is the font size, value unused
        Glyph,   // the code of glyphs[value], with a change of font before it when needed
        Restore, // the graphics state was restored: the font must be set again
        Picture, // the name of the document's picture `value`
    };
    struct Place
    {
        qsizetype at = 0;
        int value = 0;
        Mark mark = Mark::Glyph;
        double size = 0;
    };
    QList<Place> places; // in the order of the stream
    QList<int> images;   // the document's pictures the page uses (PdfDocument::imageIndex)
};

class PdfDocument
{
public:
    PdfDocument();
    ~PdfDocument();
    PdfDocument(const PdfDocument &) = delete;
    PdfDocument &operator=(const PdfDocument &) = delete;

    void setTitle(const QString &title) { m_title = title; }
    // Creator and producer; none: the program's name as the application knows it.
    void setCreator(const QString &creator) { m_creator = creator; }
    void setProducer(const QString &producer) { m_producer = producer; }
    // The document's author; none by default.
    void setAuthor(const QString &author) { m_author = author; }
    // zlib level of content streams and pictures (1 fastest .. 9 smallest).
    void setCompressionLevel(int level) { m_level = level; }
    int compressionLevel() const { return m_level; }

    // Appends a page; pages come in order from one thread.
    void addPage(PdfPageContent page);
    int pageCount() const { return m_pageCount; }
    // The whole file; the document is spent afterwards.
    QByteArray finish();

    // For the pages' paint engines, from any thread:
    // The document's number of the font an engine renders with: a TrueType font is embedded as a subset, any
    // other font the engine has outlines for (OpenType/CFF, Type 1, ...) as a font of those outlines (Type 3).
    // The engine that stands in when no font has a character gets the box font. -1 for a font engine of several
    // fonts.
    int fontIndex(QFontEngine *engine);
    // The font that draws a visible box and gives back U+FFFD: what a character no font can draw is shown with.
    int boxFont();
    // The glyph of a blank of a font (NoGlyph when unknown): code 32 of the first code page is kept for it, so
    // that the word spacing (Tw) of justified lines applies to it.
    quint32 spaceGlyph(int font) const;
    // The advance of a glyph in 1/1000 em, as the file's widths give it. `engine` (the font's engine, of the
    // calling thread) gives the outline of a glyph of a Type 3 font the first time it is asked for.
    double advance(int font, quint32 glyph, QFontEngine *engine);
    static constexpr quint32 NoGlyph = 0xFFFFFFFFu;
    static constexpr int SpaceCode = 32;
    // The document's number of a picture (a part of it when `part` is not the whole): encoded and written once
    // per key (the picture's cache key: a copy of the picture is the same picture).
    int imageIndex(const QImage &image, const QRect &part, qint64 key);

    // Appends a number with at most `decimals` decimals and no trailing zeros (PDF wants no exponent).
    static void appendNumber(QByteArray &out, double v, int decimals = 2);
    // Compresses bytes for a stream with FlateDecode.
    static QByteArray deflate(const QByteArray &data, int level);

private:
    struct Font;
    struct Image;
    struct GlyphProgram;
    static GlyphProgram boxProgram(int width);
    int reserveObject();
    int fileFont(int font); // the font's number in the file, given in page order
    quint16 glyphCode(Font &font, quint32 glyph, const QString &text);
    QByteArray fontResource(const Font &font, int codePage) const;
    // The page's content stream with its codes, fonts and pictures filled in; the resources it uses go to
    // `resources`.
    QByteArray finishStream(const PdfPageContent &page, QByteArray &resources);
    int fileImage(int image);
    void writeType3(Font &font);
    static void subsetTrueType(Font &font, int level); // the subset's program, made on any thread
    void writeTrueType(Font &font);
    // Thread-safe appends of whole objects.
    void writeObject(int number, const QByteArray &body);
    void writeStream(int number, const QByteArray &dictionary, const QByteArray &data, bool compressed);
    void writeFonts();
    QByteArray metadata(const QByteArray &date) const;

    QString m_title;
    QString m_creator;
    QString m_producer;
    QString m_author;
    int m_level = 6;

    mutable QMutex m_outMutex; // m_out, m_offsets, m_nextObject
    QByteArray m_out;
    std::vector<qint64> m_offsets; // by object number; 0: not written
    int m_nextObject = 1;

    int m_pagesObject = 0;
    std::vector<int> m_pageObjects;
    QHash<QByteArray, int> m_resourceObjects; // resource dictionaries by their text
    QByteArray m_inheritedMediaBox = "[0 0 595.28 841.89]";
    int m_inheritedResources = 0;
    int m_pageCount = 0;
    struct Compressing
    {
        int object = 0;
        std::future<QByteArray> data;
    };
    std::deque<Compressing> m_compressing; // content streams of the last pages, in order
    static constexpr size_t MaxCompressing = 4;
    void writeCompressed(); // the first of them, when it is ready
    // Runs `work` on one of the document's own threads, which are made once for the whole file (a thread per
    // page would cost more than compressing a page), and destroyed with it.
    std::future<QByteArray> beside(std::function<QByteArray()> work);
    std::unique_ptr<QThreadPool> m_helpers;

    QMutex m_pictureMutex;                  // the engines that colour pictures of glyphs are taken from
    static constexpr int PictureSize = 128; // pixels per em of those pictures
    mutable QMutex m_fontMutex;
    std::vector<std::unique_ptr<Font>> m_fonts; // in the order the painting threads asked for them
    QHash<QByteArray, int> m_fontByKey;
    int m_boxFont = -1;
    std::vector<int> m_fileFonts; // the fonts in the order of the pages that show them

    QMutex m_imageMutex;
    std::vector<std::unique_ptr<Image>> m_images;
    QHash<QByteArray, int> m_imageByKey;
    int m_fileImages = 0;
};

} // namespace kv::wp
