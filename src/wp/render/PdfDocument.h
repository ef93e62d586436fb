#pragma once
// The program's own PDF writer: pages are painted through PdfPage (one paint device per page, which worker
// threads may fill side by side) and appended here in order; every font is embedded once per file as a subset,
// every picture once per file. The file is PDF/A-1b: document information and XMP metadata agree, the sRGB
// output intent is included. Much leaner and faster than the general writer of the toolkit: text goes out as
// glyph runs, not glyph by glyph.
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QRect>
#include <QSizeF>
#include <QString>

#include <memory>
#include <vector>

class QFontEngine;
class QImage;

namespace kv::wp {

class PdfFontSubset;

// What one painted page leaves for the file.
struct PdfPageContent
{
    QSizeF sizePoints;
    QByteArray stream; // the content stream, compressed (FlateDecode)
    QList<int> fonts;  // the document's fonts the page uses (PdfDocument::fontIndex)
    QList<int> images; // the document's pictures the page uses (PdfDocument::imageIndex)
    // glyphs shown per font, with the characters they stand for; handed to the document with the page
    QHash<int, QHash<quint32, QString>> glyphs;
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
    // zlib level of content streams and pictures (1 fastest .. 9 smallest).
    void setCompressionLevel(int level) { m_level = level; }
    int compressionLevel() const { return m_level; }

    // Appends a page; pages come in order from one thread.
    void addPage(PdfPageContent page);
    int pageCount() const { return m_pageCount; }
    // The whole file; the document is spent afterwards.
    QByteArray finish();

    // For the pages' paint engines, from any thread:
    // The document's number of the font an engine renders with; -1 when it cannot be embedded (the text is
    // then drawn as outlines).
    int fontIndex(QFontEngine *engine);
    // The subset of a font index: its advances (1/1000 em, as the file's widths give them) may be read from any
    // thread; glyphs are added only when the file is finished.
    const PdfFontSubset *fontSubset(int font) const;
    // The one-byte code of a glyph in the content streams: code page << 8 | code. A code page is a font
    // resource of its own (fontResourceName of font index * MaxCodePages + code page).
    // `space`: the glyph of a blank, which gets code 32 of the first code page when that is still free, so that
    // the word spacing (Tw) of justified lines applies to it.
    quint16 glyphCode(int font, quint32 glyph, bool space = false);
    static constexpr int MaxCodePages = 256;
    static constexpr int SpaceCode = 32;
    static QByteArray fontResourceName(int resource);
    // The document's number of a picture (a part of it when `part` is not the whole): encoded and written once
    // per key (the picture's cache key: a copy of the picture is the same picture).
    int imageIndex(const QImage &image, const QRect &part, qint64 key);

    // Compresses bytes for a stream with FlateDecode.
    static QByteArray deflate(const QByteArray &data, int level);

private:
    struct Font;
    struct Image;
    int reserveObject();
    // Thread-safe appends of whole objects.
    void writeObject(int number, const QByteArray &body);
    void writeStream(int number, const QByteArray &dictionary, const QByteArray &data, bool compressed);
    void writeFonts();
    QByteArray metadata(const QByteArray &date) const;

    QString m_title;
    QString m_creator;
    QString m_producer;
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

    mutable QMutex m_fontMutex;
    std::vector<std::unique_ptr<Font>> m_fonts;
    QHash<QByteArray, int> m_fontByKey;

    QMutex m_imageMutex;
    std::vector<std::unique_ptr<Image>> m_images;
    QHash<QByteArray, int> m_imageByKey;
};

} // namespace kv::wp
