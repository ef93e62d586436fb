#pragma once
// A TrueType/OpenType font as a PDF font subset (Type0 font, CIDFontType2, Identity-H, CIDToGIDMap /Identity):
// the glyphs a document used, with their widths and the text they stand for. Glyph numbers are kept, so the
// 2-byte codes of the content streams are the font's own glyph numbers; unused glyphs are emptied, not renumbered.
// Built in one thread, then safe to read from any (no hidden caches).
#include <QByteArray>
#include <QHash>
#include <QString>

#include <map>
#include <vector>

namespace kv::wp {

class PdfFontSubset
{
public:
    // The font's sfnt tables by tag ('glyf', 'loca', 'head', 'hhea', 'hmtx', 'maxp', 'cvt ', 'fpgm', 'prep',
    // 'OS/2', 'post', 'name', 'CFF ', ...): whatever the caller could read; a tag missing from the map is absent.
    using Tables = QHash<quint32, QByteArray>;

    static constexpr quint32 tag(const char (&name)[5])
    {
        return quint32(quint8(name[0])) << 24 | quint32(quint8(name[1])) << 16 | quint32(quint8(name[2])) << 8 |
               quint32(quint8(name[3]));
    }
    // The tables of a font file (.ttf/.otf), or of its index-th font when it is a TrueType collection (.ttc);
    // empty when the file is no readable font or has no such font.
    static Tables tablesOfFile(const QByteArray &fontFile, int index = 0);

    // postscriptName is used when the tables have no PostScript name ('name' id 6).
    explicit PdfFontSubset(Tables tables, QByteArray postscriptName = {});
    bool isValid() const;        // the tables needed are there and sane (head, hhea, maxp, hmtx, and glyf+loca or CFF)
    QString errorString() const; // German, when not valid

    // A glyph the document shows, with the characters it stands for (empty when unknown; the first text
    // given for a glyph wins). Glyphs out of range are ignored.
    void addGlyph(quint32 glyph, const QString &text);
    bool isEmpty() const;

    // "ABCDEF+PostScriptName": the tag follows from the used glyphs, so the same subset gets the same name.
    QByteArray baseFontName() const;
    // The subset font file for /FontFile2 (tables head, hhea, maxp, loca, glyf, hmtx and, when present, cvt, fpgm,
    // prep; unused glyphs empty, components of used composite glyphs kept). For a CFF-outline font the whole font,
    // unchanged (see isCff()). Empty when not valid.
    QByteArray fontProgram() const;
    // True for CFF outlines: the writer embeds /FontFile3 /Subtype /OpenType with a CIDFontType0.
    bool isCff() const;
    // The /W array of the used glyphs in 1/1000 em, runs of consecutive glyphs grouped: "[3 [278] 17 [556 556]]".
    QByteArray widths() const;
    int defaultWidth() const; // /DW: the most common width of the used glyphs, 1000 when none is used
    // A complete ToUnicode CMap stream (uncompressed); glyphs without text are left out.
    QByteArray toUnicodeCMap() const;
    // The /FontDescriptor entries but /Type, /FontName and /FontFile*: "/Flags 32 /FontBBox [..] /ItalicAngle 0
    // /Ascent .. /Descent .. /CapHeight .. /StemV ..", in 1/1000 em.
    QByteArray descriptorEntries() const;
    // Advance width of a glyph in 1/1000 em (what /W says for it), for the writer's TJ spacing.
    double advance(quint32 glyph) const;

private:
    QByteArray table(quint32 tableTag) const { return m_tables.value(tableTag); }
    int scaled(double fontUnits) const;
    int advanceUnits(quint32 glyph) const;
    // Byte range of a glyph's outline in 'glyf'; empty (begin == end) for glyphs without outline or bad offsets.
    std::pair<quint32, quint32> glyphRange(quint32 glyph) const;
    QByteArray trueTypeProgram() const;
    QByteArray psName() const;

    Tables m_tables;
    QByteArray m_postscriptName;
    QString m_error;
    bool m_cff = false;
    quint32 m_numGlyphs = 0;
    quint32 m_numHMetrics = 0;
    int m_unitsPerEm = 1000;
    bool m_longLoca = false;
    std::map<quint32, QString> m_used; // ordered by glyph: /W runs and CMap ranges need the order
};

} // namespace kv::wp
