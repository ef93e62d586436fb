/*
 * Reads the tables of a TrueType or OpenType font (also one font of a collection) and turns the
 * glyphs that pages show into what a PDF file embeds for that font. tablesOfFile splits a font
 * file into tables by tag. The constructor checks those tables and sets m_error, which later calls
 * consult through isValid. addGlyph collects the used glyphs with their text. From that set come
 * the embedded program (a TrueType subset, or the whole CFF font rewrapped), the subset-tagged
 * name, the widths array, the default width, the ToUnicode CMap and the descriptor entries. Every
 * read goes through bounds-checked helpers that give 0 past the end.
 */
#include "wp/render/PdfFontSubset.h"

#include <QtEndian>

#include <algorithm>
#include <cstring>

namespace kv::wp {

namespace {

// Table tags as 32-bit big-endian numbers, so they compare directly with the tags read from a
// table directory.
constexpr quint32 kHead = PdfFontSubset::tag("head");
constexpr quint32 kHhea = PdfFontSubset::tag("hhea");
constexpr quint32 kMaxp = PdfFontSubset::tag("maxp");
constexpr quint32 kHmtx = PdfFontSubset::tag("hmtx");
constexpr quint32 kLoca = PdfFontSubset::tag("loca");
constexpr quint32 kGlyf = PdfFontSubset::tag("glyf");
constexpr quint32 kCff = PdfFontSubset::tag("CFF ");
constexpr quint32 kCvt = PdfFontSubset::tag("cvt ");
constexpr quint32 kFpgm = PdfFontSubset::tag("fpgm");
constexpr quint32 kPrep = PdfFontSubset::tag("prep");
constexpr quint32 kOs2 = PdfFontSubset::tag("OS/2");
constexpr quint32 kPost = PdfFontSubset::tag("post");
constexpr quint32 kName = PdfFontSubset::tag("name");

// Big-endian reads that give 0 past the end, so that short tables never read out of bounds.
quint16 u16(const QByteArray &data, qsizetype pos)
{
    // Testing pos + 2 > size also gives 0 for a read that straddles the end, not only for one
    // wholly past it.
    if (pos < 0 || pos + 2 > data.size())
        return 0;
    return qFromBigEndian<quint16>(data.constData() + pos);
}

// The same two bytes as u16, read as signed: 0xFFFF gives -1, and past the end gives 0.
qint16 s16(const QByteArray &data, qsizetype pos)
{
    return qint16(u16(data, pos));
}

quint32 u32(const QByteArray &data, qsizetype pos)
{
    if (pos < 0 || pos + 4 > data.size())
        return 0;
    return qFromBigEndian<quint32>(data.constData() + pos);
}

// Writes without a bounds check: callers only write inside buffers they sized themselves.
void put16(QByteArray &data, qsizetype pos, quint16 value)
{
    qToBigEndian<quint16>(value, data.data() + pos);
}

void put32(QByteArray &data, qsizetype pos, quint32 value)
{
    qToBigEndian<quint32>(value, data.data() + pos);
}

// Adds big-endian 32-bit words with unsigned wraparound. A trailing partial word is zero-padded,
// so the bytes 01 02 03 04 05 sum to 0x01020304 + 0x05000000.
quint32 checksum(const char *data, qsizetype size)
{
    quint32 sum = 0;
    qsizetype i = 0;
    for (; i + 4 <= size; i += 4)
        sum += qFromBigEndian<quint32>(data + i);
    if (i < size) {
        uchar last[4] = {0, 0, 0, 0};
        std::memcpy(last, data + i, size_t(size - i));
        sum += qFromBigEndian<quint32>(last);
    }
    return sum;
}

// The tag back as four characters for messages, trailing blank included, as in "cvt ".
QByteArray tagName(quint32 tableTag)
{
    QByteArray name(4, ' ');
    put32(name, 0, tableTag);
    return name;
}

// An sfnt file from tables sorted by tag, with table checksums and head.checkSumAdjustment.
QByteArray buildSfnt(quint32 version, const std::vector<std::pair<quint32, QByteArray>> &tables)
{
    const auto numTables = quint16(tables.size());
    // These become searchRange, entrySelector and rangeShift of the sfnt header. For 6 tables,
    // power ends at 4 and log2 at 2, so the header holds 64, 2 and 96 - 64 = 32.
    quint16 power = 1;
    quint16 log2 = 0;
    while (power * 2 <= numTables) {
        power *= 2;
        ++log2;
    }
    // Each table is padded to a multiple of 4 bytes. The padding stays zero from the buffer's
    // fill, which is what the checksums assume.
    qsizetype size = 12 + 16 * qsizetype(numTables);
    for (const auto &t : tables)
        size += (t.second.size() + 3) & ~qsizetype(3);

    QByteArray out(size, '\0');
    put32(out, 0, version);
    put16(out, 4, numTables);
    put16(out, 6, quint16(power * 16));
    put16(out, 8, log2);
    put16(out, 10, quint16(numTables * 16 - power * 16));
    qsizetype offset = 12 + 16 * qsizetype(numTables);
    qsizetype headOffset = -1;
    for (size_t i = 0; i < tables.size(); ++i) {
        const auto &[tableTag, data] = tables[i];
        const qsizetype record = 12 + 16 * qsizetype(i);
        std::memcpy(out.data() + offset, data.constData(), size_t(data.size()));
        // head's checkSumAdjustment (bytes 8..11) must be 0 while head's own checksum and the
        // file's sum are taken. The size test keeps that write inside the copied table.
        if (tableTag == kHead && data.size() >= 12) {
            headOffset = offset;
            put32(out, offset + 8, 0);
        }
        put32(out, record, tableTag);
        put32(out, record + 4, checksum(out.constData() + offset, data.size()));
        put32(out, record + 8, quint32(offset));
        put32(out, record + 12, quint32(data.size()));
        offset += (data.size() + 3) & ~qsizetype(3);
    }
    // The whole file, with the adjustment still zero, is summed, and the adjustment is set so that
    // the file sums to 0xB1B0AFBA. head's recorded checksum remains the one taken with the zero.
    if (headOffset >= 0)
        put32(out, headOffset + 8, 0xB1B0AFBAu - checksum(out.constData(), out.size()));
    return out;
}

// A name as PDF allows it after a slash, without delimiters, blanks or '#'.
QByteArray cleanName(const QByteArray &name)
{
    // Keeps printable ASCII except the PDF delimiters and '#', stopping at 100 characters: "Foo
    // Bar(1)" becomes "FooBar1".
    QByteArray out;
    for (const char c : name) {
        if (c > 0x20 && c < 0x7f && !std::strchr("()<>[]{}/%#", c))
            out += c;
        if (out.size() == 100)
            break;
    }
    return out;
}

// Four uppercase hex digits, zero-padded: 0x24 gives 0024.
void appendHex4(QByteArray &out, quint16 value)
{
    static const char digits[] = "0123456789ABCDEF";
    out += digits[value >> 12];
    out += digits[(value >> 8) & 0xf];
    out += digits[(value >> 4) & 0xf];
    out += digits[value & 0xf];
}

// Writes each UTF-16 unit as four digits, so a surrogate pair yields eight, matching the UTF-16BE
// destinations of a ToUnicode CMap.
void appendHexText(QByteArray &out, const QString &text)
{
    out += '<';
    for (const QChar c : text)
        appendHex4(out, c.unicode());
    out += '>';
}

// At most six significant digits, with trailing zeros dropped.
QByteArray number(double value)
{
    return QByteArray::number(value, 'g', 6);
}

} // namespace

PdfFontSubset::Tables PdfFontSubset::tablesOfFile(const QByteArray &fontFile, int index)
{
    // The offset of the font's table directory is 0 for a single font. In a "ttcf" collection it
    // is the index-th entry of the offset array after the 12-byte header. A collection index out
    // of range, or a nonzero index for a single font, gives no tables.
    qsizetype base = 0;
    if (u32(fontFile, 0) == tag("ttcf")) {
        const quint32 numFonts = u32(fontFile, 8);
        if (index < 0 || quint32(index) >= numFonts || 12 + 4 * qsizetype(index) + 4 > fontFile.size())
            return {};
        base = u32(fontFile, 12 + 4 * qsizetype(index));
    } else if (index != 0) {
        return {};
    }
    // Accepted versions are TrueType outlines (0x00010000 or "true") and CFF outlines ("OTTO").
    const quint32 version = u32(fontFile, base);
    if (version != 0x00010000 && version != tag("OTTO") && version != tag("true"))
        return {};
    const quint16 numTables = u16(fontFile, base + 4);
    if (base + 12 + 16 * qsizetype(numTables) > fontFile.size())
        return {};
    Tables tables;
    tables.reserve(numTables);
    for (qsizetype i = 0; i < numTables; ++i) {
        const qsizetype record = base + 12 + 16 * i;
        // Table offsets count from the start of the file even inside a collection, so base is not
        // added. A table reaching past the end is left out, and the constructor then reports it as
        // missing if it is needed.
        const qsizetype offset = u32(fontFile, record + 8);
        const qsizetype length = u32(fontFile, record + 12);
        if (offset + length <= fontFile.size())
            tables.insert(u32(fontFile, record), fontFile.mid(offset, length));
    }
    return tables;
}

PdfFontSubset::PdfFontSubset(Tables tables, QByteArray postscriptName)
    : m_tables(std::move(tables)), m_postscriptName(std::move(postscriptName))
{
    // Each failed check sets m_error and returns, so only the first problem found is reported.
    const auto missing = [this](quint32 tableTag) {
        m_error = QStringLiteral("Der Schrift fehlt die Tabelle „%1“.").arg(QString::fromLatin1(tagName(tableTag)));
    };
    const auto broken = [this](quint32 tableTag) {
        m_error = QStringLiteral("Die Tabelle „%1“ der Schrift ist beschädigt.")
                      .arg(QString::fromLatin1(tagName(tableTag).trimmed()));
    };
    for (const quint32 needed : {kHead, kHhea, kMaxp, kHmtx}) {
        if (!m_tables.contains(needed)) {
            missing(needed);
            return;
        }
    }
    // head holds the magic 0x5F0F3CF5 at 12, unitsPerEm at 18 and indexToLocFormat at 50. Reading
    // before the size check is harmless, since short data reads as 0. The 16..16384 range also
    // keeps scaled() from dividing by zero.
    const QByteArray head = table(kHead);
    m_unitsPerEm = u16(head, 18);
    const qint16 locaFormat = s16(head, 50);
    if (head.size() < 54 || u32(head, 12) != 0x5F0F3CF5 || m_unitsPerEm < 16 || m_unitsPerEm > 16384 ||
        (locaFormat != 0 && locaFormat != 1)) {
        broken(kHead);
        return;
    }
    m_longLoca = locaFormat == 1;
    const QByteArray maxp = table(kMaxp);
    // maxp's numGlyphs at offset 4 bounds every glyph number accepted later.
    m_numGlyphs = u16(maxp, 4);
    if (maxp.size() < 6 || m_numGlyphs == 0) {
        broken(kMaxp);
        return;
    }
    const QByteArray hhea = table(kHhea);
    // numberOfHMetrics, clamped to numGlyphs. At least one is required, because advanceUnits uses
    // the last long metric for all glyphs past it.
    m_numHMetrics = std::min<quint32>(u16(hhea, 34), m_numGlyphs);
    if (hhea.size() < 36 || m_numHMetrics == 0) {
        broken(kHhea);
        return;
    }
    // Each long metric takes 4 bytes: the advance, then the left side bearing.
    if (table(kHmtx).size() < 4 * qsizetype(m_numHMetrics)) {
        broken(kHmtx);
        return;
    }
    // TrueType outlines win when glyf and loca are both present, even if the font also has CFF.
    // loca needs numGlyphs + 1 offsets of 2 or 4 bytes each: 100 glyphs need 202 bytes in the
    // short format.
    if (m_tables.contains(kGlyf) && m_tables.contains(kLoca)) {
        if (table(kLoca).size() < qsizetype(m_numGlyphs + 1) * (m_longLoca ? 4 : 2))
            broken(kLoca);
        return;
    }
    // With CFF outlines, fontProgram embeds the whole font rather than a subset.
    if (!table(kCff).isEmpty()) {
        m_cff = true;
        return;
    }
    // Without CFF, having only one of glyf and loca reports the other one as missing.
    if (m_tables.contains(kGlyf) != m_tables.contains(kLoca)) {
        missing(m_tables.contains(kGlyf) ? kLoca : kGlyf);
        return;
    }
    m_error = QStringLiteral("Die Schrift enthält keine Glyphen (weder TrueType- noch CFF-Umrisse).");
}

bool PdfFontSubset::isValid() const
{
    return m_error.isEmpty();
}

QString PdfFontSubset::errorString() const
{
    return m_error;
}

void PdfFontSubset::addGlyph(quint32 glyph, const QString &text)
{
    // Glyphs out of range, and every glyph of an invalid font, are dropped, so later calls index
    // tables only with glyphs below numGlyphs. The first non-empty text given for a glyph is kept;
    // an empty text never replaces it.
    if (!isValid() || glyph >= m_numGlyphs)
        return;
    auto [it, added] = m_used.try_emplace(glyph, text);
    if (!added && it->second.isEmpty())
        it->second = text;
}

bool PdfFontSubset::isEmpty() const
{
    return m_used.empty();
}

bool PdfFontSubset::isCff() const
{
    return m_cff;
}

int PdfFontSubset::scaled(double fontUnits) const
{
    // Converts font units to 1/1000 em: 1024 units of a 2048-unit em give 500.
    return qRound(fontUnits * 1000.0 / m_unitsPerEm);
}

int PdfFontSubset::advanceUnits(quint32 glyph) const
{
    // Glyphs past the last long metric share its advance. With 3 long metrics, glyph 10 reads the
    // advance at offset 8.
    const quint32 metric = std::min(glyph, m_numHMetrics - 1);
    return u16(table(kHmtx), 4 * qsizetype(metric));
}

double PdfFontSubset::advance(quint32 glyph) const
{
    // Gives 0 for exactly the glyphs that addGlyph refuses.
    if (!isValid() || glyph >= m_numGlyphs)
        return 0;
    return scaled(advanceUnits(glyph));
}

QByteArray PdfFontSubset::psName() const
{
    // Searches the name table for name ID 6 and stops at the first record that yields a non-empty
    // cleaned name. Records with another ID, or whose string runs past the table, are skipped.
    const QByteArray name = table(kName);
    const quint16 count = u16(name, 2);
    const quint16 stringsAt = u16(name, 4);
    QByteArray fromTable;
    for (qsizetype i = 0; i < count && fromTable.isEmpty(); ++i) {
        const qsizetype record = 6 + 12 * i;
        const quint16 platform = u16(name, record);
        const quint16 length = u16(name, record + 8);
        const qsizetype at = qsizetype(stringsAt) + u16(name, record + 10);
        if (u16(name, record + 6) != 6 || at + length > name.size())
            continue;
        // Platforms 0 and 3 store UTF-16BE; non-ASCII units become blanks, which cleanName then
        // drops. Platform 1 strings are taken byte for byte.
        if (platform == 0 || platform == 3) {
            for (qsizetype k = 0; k + 1 < length; k += 2) {
                const quint16 c = u16(name, at + k);
                fromTable += c < 0x80 ? char(c) : ' ';
            }
        } else if (platform == 1) {
            fromTable = name.mid(at, length);
        }
        fromTable = cleanName(fromTable);
    }
    if (!fromTable.isEmpty())
        return fromTable;
    // Falls back to the name given by the caller, then to "Font".
    const QByteArray given = cleanName(m_postscriptName);
    return given.isEmpty() ? QByteArrayLiteral("Font") : given;
}

QByteArray PdfFontSubset::baseFontName() const
{
    const QByteArray name = psName();
    // FNV-1a over the used glyphs and the name: another subset of the same font gets another tag.
    quint64 hash = 0xcbf29ce484222325ull;
    const auto mix = [&hash](uchar byte) {
        hash ^= byte;
        hash *= 0x100000001b3ull;
    };
    for (const auto &entry : m_used) {
        for (int shift = 24; shift >= 0; shift -= 8)
            mix(uchar(entry.first >> shift));
    }
    for (const char c : name)
        mix(uchar(c));
    // Produces six capitals from the hash in base 26, least significant digit first, followed by
    // '+', giving the form XXXXXX+Name.
    QByteArray result(7, '+');
    for (int i = 0; i < 6; ++i) {
        result[i] = char('A' + hash % 26);
        hash /= 26;
    }
    return result + name;
}

std::pair<quint32, quint32> PdfFontSubset::glyphRange(quint32 glyph) const
{
    const QByteArray loca = table(kLoca);
    // The short format stores offsets halved, hence the 2u *. A glyph's data runs from its own
    // offset to the next glyph's offset.
    const quint32 begin = m_longLoca ? u32(loca, 4 * qsizetype(glyph)) : 2u * u16(loca, 2 * qsizetype(glyph));
    const quint32 end = m_longLoca ? u32(loca, 4 * qsizetype(glyph) + 4) : 2u * u16(loca, 2 * qsizetype(glyph) + 2);
    // A glyph shorter than its 10-byte header is as good as none.
    if (end < begin + 10 || end > quint32(table(kGlyf).size()))
        return {0, 0};
    return {begin, end};
}

QByteArray PdfFontSubset::trueTypeProgram() const
{
    const QByteArray glyf = table(kGlyf);
    // The used glyphs, .notdef, and every component of a composite glyph (components may be composite too).
    std::vector<uchar> kept(m_numGlyphs, 0);
    // Walks depth-first over a stack. Glyph 0 (.notdef) is pushed first, so it is always kept. A
    // composite pushes its components, and each popped glyph is checked against kept, so a
    // component cycle ends.
    std::vector<quint32> pending;
    pending.reserve(m_used.size() + 16);
    pending.push_back(0);
    for (const auto &entry : m_used)
        pending.push_back(entry.first);
    quint32 lastKept = 0;
    qsizetype glyfSize = 0;
    while (!pending.empty()) {
        const quint32 glyph = pending.back();
        pending.pop_back();
        if (kept[glyph])
            continue;
        kept[glyph] = 1;
        lastKept = std::max(lastKept, glyph);
        const auto [begin, end] = glyphRange(glyph);
        // Uses the same 4-byte padding as the copy loop below, so newGlyf ends up exactly large
        // enough.
        glyfSize += (qsizetype(end - begin) + 3) & ~qsizetype(3);
        // A non-negative numberOfContours marks a simple glyph; only composites (negative count)
        // are walked.
        if (begin == end || s16(glyf, begin) >= 0)
            continue;
        // Components start after the 10-byte header. Each has flags and a glyph index, then 2 or 4
        // bytes of arguments and 0, 2, 4 or 8 bytes of transform. Flags 0x0021 (word arguments,
        // more components) advance 8 bytes.
        qsizetype at = qsizetype(begin) + 10;
        while (at + 4 <= qsizetype(end)) {
            const quint16 flags = u16(glyf, at);
            const quint16 component = u16(glyf, at + 2);
            if (component < m_numGlyphs && !kept[component])
                pending.push_back(component);
            at += 4 + ((flags & 0x0001) ? 4 : 2); // ARG_1_AND_2_ARE_WORDS
            if (flags & 0x0008)                   // WE_HAVE_A_SCALE
                at += 2;
            else if (flags & 0x0040) // WE_HAVE_AN_X_AND_Y_SCALE
                at += 4;
            else if (flags & 0x0080) // WE_HAVE_A_TWO_BY_TWO
                at += 8;
            if (!(flags & 0x0020)) // MORE_COMPONENTS
                break;
        }
    }

    // Glyphs after the last kept one are dropped; the numbers of all others stay.
    const quint32 numGlyphs = lastKept + 1;
    // loca is rewritten in the long format with numGlyphs + 1 entries, and hmtx with one long
    // metric per glyph; head, hhea and maxp are patched to match below. Kept glyphs 0, 5 and 9
    // give 10 glyphs, 11 loca entries and 40 bytes of hmtx.
    QByteArray newGlyf(glyfSize, '\0');
    QByteArray newLoca(4 * qsizetype(numGlyphs + 1), '\0');
    QByteArray newHmtx(4 * qsizetype(numGlyphs), '\0');
    const QByteArray hmtx = table(kHmtx);
    qsizetype offset = 0;
    for (quint32 glyph = 0; glyph < numGlyphs; ++glyph) {
        // A dropped glyph gets the same offset as the next glyph, i.e. zero length, so glyph
        // numbers stay the ones the pages use.
        put32(newLoca, 4 * qsizetype(glyph), quint32(offset));
        if (kept[glyph]) {
            const auto [begin, end] = glyphRange(glyph);
            std::memcpy(newGlyf.data() + offset, glyf.constData() + begin, end - begin);
            offset += (qsizetype(end - begin) + 3) & ~qsizetype(3);
        }
        if (!kept[glyph])
            continue; // an emptied glyph keeps no metrics either: the zeros compress to nearly nothing
        // The left side bearing comes from the long metric, or, for glyphs past numberOfHMetrics,
        // from the trailing bearing array. With 3 long metrics, glyph 5 reads offset 12 + 4 = 16.
        const qsizetype lsbAt = glyph < m_numHMetrics ? 4 * qsizetype(glyph) + 2
                                                      : 4 * qsizetype(m_numHMetrics) + 2 * (glyph - m_numHMetrics);
        put16(newHmtx, 4 * qsizetype(glyph), quint16(advanceUnits(glyph)));
        put16(newHmtx, 4 * qsizetype(glyph) + 2, u16(hmtx, lsbAt));
    }
    put32(newLoca, 4 * qsizetype(numGlyphs), quint32(offset));

    QByteArray head = table(kHead);
    // indexToLocFormat becomes 1 (long), and numberOfHMetrics and numGlyphs both become the new
    // glyph count.
    put16(head, 50, 1);
    QByteArray hhea = table(kHhea);
    put16(hhea, 34, quint16(numGlyphs));
    QByteArray maxp = table(kMaxp);
    put16(maxp, 4, quint16(numGlyphs));

    std::vector<std::pair<quint32, QByteArray>> tables{{kGlyf, newGlyf}, {kHead, head},    {kHhea, hhea},
                                                       {kHmtx, newHmtx}, {kLoca, newLoca}, {kMaxp, maxp}};
    // The hinting tables are copied unchanged; no other table beyond the six above goes into the
    // subset.
    for (const quint32 optional : {kCvt, kFpgm, kPrep}) {
        if (m_tables.contains(optional))
            tables.emplace_back(optional, table(optional));
    }
    // The sfnt directory is sorted by tag.
    std::sort(tables.begin(), tables.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    return buildSfnt(0x00010000, tables);
}

QByteArray PdfFontSubset::fontProgram() const
{
    if (!isValid())
        return {};
    if (!m_cff)
        return trueTypeProgram();
    // A CFF font is rewrapped whole, every table it has, under the "OTTO" version.
    std::vector<std::pair<quint32, QByteArray>> tables;
    tables.reserve(size_t(m_tables.size()));
    for (auto it = m_tables.cbegin(); it != m_tables.cend(); ++it)
        tables.emplace_back(it.key(), it.value());
    std::sort(tables.begin(), tables.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    return buildSfnt(tag("OTTO"), tables);
}

QByteArray PdfFontSubset::widths() const
{
    // Groups runs of consecutive glyphs for the CID widths array: glyphs 3, 4 and 7 give [3 [w3
    // w4] 7 [w7]], in 1/1000 em. No glyphs give [].
    QByteArray out("[");
    out.reserve(qsizetype(m_used.size()) * 5 + 16);
    quint32 previous = 0;
    bool first = true;
    for (const auto &entry : m_used) {
        const quint32 glyph = entry.first;
        if (first || glyph != previous + 1) {
            if (!first)
                out += "] ";
            out += QByteArray::number(glyph);
            out += " [";
        } else {
            out += ' ';
        }
        out += QByteArray::number(scaled(advanceUnits(glyph)));
        previous = glyph;
        first = false;
    }
    out += first ? "]" : "]]";
    return out;
}

int PdfFontSubset::defaultWidth() const
{
    // Returns 1000 when no glyph is used.
    if (m_used.empty())
        return 1000;
    // Picks the most frequent width. On a tie the smaller wins, because the sort is ascending and
    // only a strictly longer run replaces the best: 500, 500, 600, 600 give 500.
    std::vector<int> all;
    all.reserve(m_used.size());
    for (const auto &entry : m_used)
        all.push_back(scaled(advanceUnits(entry.first)));
    std::sort(all.begin(), all.end());
    int best = all.front();
    size_t bestCount = 0;
    for (size_t i = 0; i < all.size();) {
        size_t j = i;
        while (j < all.size() && all[j] == all[i])
            ++j;
        if (j - i > bestCount) {
            best = all[i];
            bestCount = j - i;
        }
        i = j;
    }
    return best;
}

QByteArray PdfFontSubset::toUnicodeCMap() const
{
    struct Entry
    {
        quint32 glyph;
        QString text;
    };
    std::vector<Entry> entries;
    entries.reserve(m_used.size());
    for (const auto &[glyph, text] : m_used) {
        // Glyphs without text, the later glyphs of a cluster, get no entry.
        if (text.isEmpty())
            continue;
        // A CMap destination holds at most 512 bytes; a longer text is cut, never within a surrogate pair.
        QString cut = text.left(256);
        if (cut.size() < text.size() && cut.back().isHighSurrogate())
            cut.chop(1);
        entries.push_back({glyph, cut});
    }

    // Consecutive glyphs standing for consecutive single characters become one range; a range stays within one
    // block of 256 codes on both sides, as a CMap range must.
    const auto single = [](const QString &text) { return text.size() == 1 && !text.front().isSurrogate(); };
    // single excludes surrogates, so a range starts with one BMP character that incrementing can
    // advance.
    QByteArray chars;
    QByteArray ranges;
    int charCount = 0;
    int rangeCount = 0;
    // Writes the collected entries as one begin…end section and resets the count; sections are
    // flushed at 100 entries.
    const auto flush = [](QByteArray &out, QByteArray &block, int &count, const char *kind) {
        if (count == 0)
            return;
        out += QByteArray::number(count) + " begin" + kind + '\n' + block + "end" + kind + '\n';
        block.clear();
        count = 0;
    };
    QByteArray blocks;
    QByteArray rangeBlocks;
    for (size_t i = 0; i < entries.size();) {
        size_t j = i + 1;
        // Extends the run while glyph and character both rise by one and neither leaves the high
        // byte of the run's first entry. Glyphs 36..38 for A..C give <0024> <0026> <0041>.
        if (single(entries[i].text)) {
            while (j < entries.size() && entries[j].glyph == entries[j - 1].glyph + 1 &&
                   (entries[j].glyph >> 8) == (entries[i].glyph >> 8) && single(entries[j].text) &&
                   entries[j].text.front().unicode() == entries[j - 1].text.front().unicode() + 1 &&
                   (entries[j].text.front().unicode() >> 8) == (entries[i].text.front().unicode() >> 8))
                ++j;
        }
        // A run of one is written as bfchar, as is any entry whose text has several units.
        if (j - i >= 2) {
            ranges += '<';
            appendHex4(ranges, quint16(entries[i].glyph));
            ranges += "> <";
            appendHex4(ranges, quint16(entries[j - 1].glyph));
            ranges += "> ";
            appendHexText(ranges, entries[i].text);
            ranges += '\n';
            if (++rangeCount == 100)
                flush(rangeBlocks, ranges, rangeCount, "bfrange");
        } else {
            chars += '<';
            appendHex4(chars, quint16(entries[i].glyph));
            chars += "> ";
            appendHexText(chars, entries[i].text);
            chars += '\n';
            if (++charCount == 100)
                flush(blocks, chars, charCount, "bfchar");
        }
        i = j;
    }
    // Every bfchar section comes before every bfrange section, whatever the glyphs' order.
    flush(blocks, chars, charCount, "bfchar");
    flush(rangeBlocks, ranges, rangeCount, "bfrange");

    // Codes are two bytes over 0000..FFFF, which every glyph number fits, since maxp stores the
    // count in 16 bits.
    return QByteArrayLiteral("/CIDInit /ProcSet findresource begin\n"
                             "12 dict begin\n"
                             "begincmap\n"
                             "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
                             "/CMapName /Adobe-Identity-UCS def\n"
                             "/CMapType 2 def\n"
                             "1 begincodespacerange\n"
                             "<0000> <FFFF>\n"
                             "endcodespacerange\n") +
           blocks + rangeBlocks +
           QByteArrayLiteral("endcmap\n"
                             "CMapName currentdict /CMap defineresource pop\n"
                             "end\n"
                             "end\n");
}

QByteArray PdfFontSubset::descriptorEntries() const
{
    if (!isValid())
        return {};
    const QByteArray head = table(kHead);
    const QByteArray hhea = table(kHhea);
    const QByteArray os2 = table(kOs2);
    const QByteArray post = table(kPost);

    // post's italicAngle is 16.16 fixed at offset 4; a missing post reads as 0.
    const double italicAngle = qint32(u32(post, 4)) / 65536.0;
    int flags = 32; // nonsymbolic: the text is in Unicode
    // post's isFixedPitch is at offset 12.
    if (post.size() >= 16 && u32(post, 12) != 0)
        flags |= 1; // fixed pitch
    // PANOSE starts at OS/2 offset 32. Family kind 2 is Latin text, and serif styles 2..10 have
    // serifs.
    const int familyKind = u16(os2, 32) >> 8;
    const int serifStyle = u16(os2, 32) & 0xff;
    if (os2.size() >= 42 && familyKind == 2 && serifStyle >= 2 && serifStyle <= 10)
        flags |= 2; // serif (PANOSE: Latin text with serifs)
    // The italic flag (64) comes from a nonzero angle or from the italic bit of head's macStyle at
    // offset 44.
    if (italicAngle != 0 || (u16(head, 44) & 2))
        flags |= 64;

    // Uses hhea's ascender and descender, or OS/2's typographic values when hhea has both at zero.
    int ascent = s16(hhea, 4);
    int descent = s16(hhea, 6);
    if (ascent == 0 && descent == 0 && os2.size() >= 72) {
        ascent = s16(os2, 68);
        descent = s16(os2, 70);
    }
    // OS/2 version 2 adds sxHeight (86) and sCapHeight (88). Without them, cap height falls back
    // to the ascent and XHeight is left out.
    const bool version2 = u16(os2, 0) >= 2 && os2.size() >= 96;
    const int capHeight = version2 && s16(os2, 88) > 0 ? s16(os2, 88) : ascent;
    // usWeightClass at offset 4, or 700/400 from macStyle's bold bit when OS/2 is too short.
    const int weight = os2.size() >= 6 ? u16(os2, 4) : ((u16(head, 44) & 1) ? 700 : 400);
    // The usual estimate of the vertical stems' width from the weight class.
    const int stemV = qBound(10, qRound(10 + 220.0 * (weight - 50) / 900), 300);

    // For stemV, weight 400 gives 10 + 220·350/900 ≈ 95.6, rounded to 96; weight 700 gives 169.
    QByteArray out = "/Flags " + QByteArray::number(flags);
    // FontBBox takes head's xMin, yMin, xMax and yMax at 36..42, scaled to 1000 per em.
    out += " /FontBBox [" + QByteArray::number(scaled(s16(head, 36))) + ' ' +
           QByteArray::number(scaled(s16(head, 38))) + ' ' + QByteArray::number(scaled(s16(head, 40))) + ' ' +
           QByteArray::number(scaled(s16(head, 42))) + ']';
    out += " /ItalicAngle " + number(italicAngle);
    out += " /Ascent " + QByteArray::number(scaled(ascent));
    out += " /Descent " + QByteArray::number(scaled(descent));
    out += " /CapHeight " + QByteArray::number(scaled(capHeight));
    if (version2 && s16(os2, 86) > 0)
        out += " /XHeight " + QByteArray::number(scaled(s16(os2, 86)));
    out += " /StemV " + QByteArray::number(stemV);
    return out;
}

} // namespace kv::wp
