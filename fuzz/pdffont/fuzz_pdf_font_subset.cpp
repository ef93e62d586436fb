// Fuzz target of embedding a font in a PDF: any font file (TrueType, OpenType, a collection; the fonts come from
// the system's font folders, which a user may fill) must give a subset with widths, names and a text map, or be
// refused as invalid, without crashing, hanging or reading outside the file.
#include "wp/render/PdfFontSubset.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using kv::wp::PdfFontSubset;
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    PdfFontSubset font(PdfFontSubset::tablesOfFile(input, 0));
    if (!font.isValid())
        return 0;
    // glyphs chosen by the input's last bytes, with and without the characters they stand for
    for (qsizetype i = 0; i < qMin<qsizetype>(input.size(), 64); ++i)
        font.addGlyph(quint32(uchar(input.at(input.size() - 1 - i))) * 7u, i % 2 ? QStringLiteral("a") : QString());
    if (font.baseFontName().size() < 7 || font.baseFontName().at(6) != '+')
        abort();
    const QByteArray program = font.fontProgram();
    const QByteArray widths = font.widths();
    if (!widths.startsWith('[') || !widths.endsWith(']'))
        abort();
    if (!font.toUnicodeCMap().contains("endcmap"))
        abort();
    font.descriptorEntries();
    font.advance(0);
    (void)program;
    return 0;
}
