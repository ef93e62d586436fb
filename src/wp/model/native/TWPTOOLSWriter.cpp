/*
 * Turns a WpDocument into the native text format, version 610, as Windows-1252 bytes, with
 * character references for anything that cannot be written as a plain byte. write() resets the
 * numbering state of a run, then writes the head (page format, standard font, section formats,
 * variables), the number styles, the style sheet, the header and footer elements, the body, the
 * other elements and the closing END tags. Character sets are numbered on first use and their
 * "<cs>" definition is written inline just before the first text that needs it. Begin/end
 * text-object pairs are tracked in m_openPairs and m_openPairCount; each element swaps that state
 * out, so its pairs are closed inside the element. Options in m_opt drop whole parts or
 * attributes.
 */
#include "wp/model/native/TWPTOOLSWriter.h"

#include "base/KVCodec.h"
#include "wp/model/WpAttributes.h"
#include "wp/model/native/WpBase64.h"
#include "wp/model/native/WpObjectStream.h"
#include "wp/model/native/WpPropertyStrings.h"

#include <algorithm>

namespace kv::wp {
namespace {

// Caps how far writeStyle follows a chain of base styles; a style reached at this depth is written
// without its base first, so it gets a base attribute only if that base already has a number.
constexpr int kMaxStyleDepth = 64;

// Byte of a character in Windows-1252, or -1 when the code page lacks it.
int cp1252Byte(char16_t c)
{
    // ASCII and 0xA0 to 0xFF have the same byte value in Windows-1252, so only 0x80 to 0x9F need
    // the table.
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return c;
    // Built once, by decoding each byte from 0x80 to 0x9F; a byte that does not decode to exactly
    // one character gets no entry, so no character maps to it.
    static const QHash<char16_t, int> upper = [] {
        QHash<char16_t, int> h;
        for (int b = 0x80; b < 0xA0; ++b) {
            const QString s = kv::fromWindows1252(QByteArray(1, char(b)));
            if (s.size() == 1)
                h.insert(s[0].unicode(), b);
        }
        return h;
    }();
    return upper.value(c, -1);
}

// Tab stops count as entries too, so a set with only tabs still gets a wpsty attribute.
bool hasEntries(const WpAttributeSet &s)
{
    return !s.entries().empty() || !s.tabs().empty();
}

} // namespace

TWPTOOLSWriter::TWPTOOLSWriter(const WpFormatOptions &options) : m_opt(options) {}

QByteArray TWPTOOLSWriter::save(const WpDocument &document, const QString &formatName)
{
    // The options come from the format name, and a fresh writer is used, so no numbering state
    // carries over between saves.
    return TWPTOOLSWriter(WpFormatOptions::parse(formatName)).write(document);
}

// Escapes text for quoted attribute values and wpsty blocks. Quotes, control characters and
// anything outside Windows-1252 become decimal references. For example, U+0100 is written as
// "&#256;", while 'é' is written as its single byte.
void TWPTOOLSWriter::putEscaped(const QString &s)
{
    for (QChar qc : s) {
        const char16_t c = qc.unicode();
        switch (c) {
        case '%':
            put("&#37;");
            continue;
        case '<':
            put("&lt;");
            continue;
        case '>':
            put("&gt;");
            continue;
        case '&':
            put("&amp;");
            continue;
        case 0xA0:
            put("&nbsp;");
            continue;
        default:
            break;
        }
        const int b = cp1252Byte(c);
        if (c == '"' || c == '\'' || c < 32 || b < 0) {
            put("&#");
            putNum(c);
            put(";");
        } else {
            m_out.append(char(b));
        }
    }
}

// Writes without any escaping; callers remove '"' first where the text sits inside double quotes.
void TWPTOOLSWriter::putUnescaped(const QString &s)
{
    m_out.append(kv::toWindows1252(s));
}

// Escapes paragraph text. Unlike putEscaped, a byte is written only when the character code itself
// is below 256, with no code-page lookup. For example, 'é' (233) becomes byte 233 under code page
// 1252 and "&#233;" under any other code page.
void TWPTOOLSWriter::putTextChar(char16_t c)
{
    switch (c) {
    case 0:
        return; // a zero character cannot be read back
    case '<':
        put("&lt;");
        return;
    case '>':
        put("&gt;");
        return;
    case '&':
        put("&amp;");
        return;
    case 163:
        put("&pound;");
        return;
    case 160:
        put("&nbsp;");
        return;
    default:
        break;
    }
    // Codes 128 to 159 are written as references too: as raw bytes they would read back as the
    // Windows-1252 characters of those bytes.
    const bool asReference =
        c == '"' || c == '\'' || c < 32 || c > 255 || (c >= 128 && c < 160) || (m_opt.codePage != 1252 && c >= 128);
    if (asReference) {
        put("&#");
        putNum(c);
        put(";");
    } else {
        m_out.append(char(c));
    }
}

QByteArray TWPTOOLSWriter::write(const WpDocument &doc)
{
    m_doc = &doc;
    m_out.clear();
    m_out.reserve(64 * 1024);
    // 0 means not written yet; writeStyle uses -1 while a style is being written.
    m_styleNumbers.assign(doc.styles.size(), 0);
    m_styleCounter = 0;
    m_charSetNumbers.clear();
    // Slot 0 serves a missing or out-of-range character attribute, and slot i+1 serves index i; 0
    // in a slot means no number yet.
    m_charSetByIndex.assign(doc.charAttrs.size() + 1, 0);
    m_charSetCounter = 0;
    m_openPairs.clear();
    m_openPairCount.clear();
    m_elementWritten.assign(doc.elements.size(), false);

    writeHead();
    if (!m_opt.noNumStyles && !m_opt.baseText)
        writeNumberStyles();
    if (!m_opt.noStyles && !m_opt.baseText)
        writeStyleSheet();
    // Headers and footers come before the body and are marked as written, so the loop after the
    // body skips them.
    if (!m_opt.onlyBody)
        for (size_t i = 0; i < doc.elements.size(); ++i)
            if (doc.elements[i].kind == WpElementKind::Header || doc.elements[i].kind == WpElementKind::Footer)
                writeElement(i);
    for (const auto &p : doc.body)
        writeParagraph(p);
    for (size_t i = 0; i < doc.elements.size(); ++i)
        writeElement(i);
    // Closes the pairs still open at the end of the body, innermost first.
    writeEndTags();
    m_doc = nullptr;
    return std::move(m_out);
}

void TWPTOOLSWriter::writeHead()
{
    const WpDocument &doc = *m_doc;
    put("<!WPTools_Format V=610/>\r\n");
    if (!m_opt.noPageInfo) {
        WpPageFormat global = doc.pageFormat;
        // Paper, margins, default tab and mirror are always marked defined, so the global format
        // always carries them, even when the document never set them.
        global.defined |= WpPageFormat::Paper | WpPageFormat::Margins | WpPageFormat::DefaultTab | WpPageFormat::Mirror;
        put("<GlobalPageFormat wpcss=\"");
        putUnescaped(props::writePageFormat(global));
        put("\"/>");
    }
    if (!m_opt.noDefaultFont) {
        // The attributes the font has, then the default name and size where it has none. A name of
        // apostrophes only cannot be written, so it counts as none.
        const WpAttributeSet &font = doc.standardFont;
        QString css = props::writeCharAttributes(font, false, 16);
        // A font name made only of apostrophes counts as empty here; for example, "''" gets the
        // Arial default.
        if (QString(font.text(CharFont)).remove(QLatin1Char('\'')).isEmpty())
            css += QStringLiteral("CharFont:'Arial';");
        if (font.value(CharFontSize) == 0)
            css += QStringLiteral("CharFontSize:1100;");
        // The css goes between double quotes, so any quote in it is dropped.
        css.remove(QLatin1Char('"'));
        put("<StandardFont wpcss=\"");
        putUnescaped(css);
        put("\"/>");
    }
    // Section formats need both page info and section data; sectionWritten checks the same two
    // options, so section references agree with what is written.
    if (!m_opt.noPageInfo && !m_opt.noSectionData)
        for (const auto &s : doc.sections) {
            put("\r\n<SectionPageFormat id=");
            putNum(s.id);
            put(" wpcss=\"");
            putUnescaped(props::writePageFormat(s.pageFormat));
            put("\"/>");
        }
    if (!m_opt.noVariables && !doc.variables.empty()) {
        put("\r\n<variables>");
        for (const auto &v : doc.variables) {
            put("\r\n<variable name=\"");
            QString name = v.name;
            putUnescaped(name.remove(QLatin1Char('"')));
            put("\"");
            // Binary data goes base64-encoded inside a comment block, and text variables go
            // escaped in the text attribute.
            if (v.binary) {
                put(" data=\"binary\">\r\n<!--");
                put(base64::encodeLines(v.data));
                put("--></variable>");
            } else {
                put(" data=\"ansi\" text=\"");
                putEscaped(v.text);
                put("\"/>");
            }
        }
        put("</variables>");
    }
}

// Writes only the number styles that a style or paragraph refers to, unless allNumberStyles is set
// or the style is marked saveAlways.
void TWPTOOLSWriter::writeNumberStyles()
{
    const WpDocument &doc = *m_doc;
    QSet<int> used;
    auto collect = [&](const WpAttributeSet &s) {
        if (s.has(NumberStyle))
            used.insert(s.value(NumberStyle));
    };
    for (const auto &st : doc.styles)
        collect(st.attrs);
    // forEachParagraph takes a mutable document, but the callback only reads the attributes.
    const_cast<WpDocument &>(doc).forEachParagraph([&](int, WpParagraph &p) { collect(p.attrs); });
    put("\r\n<numberstyles>");
    for (const auto &n : doc.numberStyles) {
        if (!m_opt.allNumberStyles && !n.saveAlways && !used.contains(n.number))
            continue;
        put("<nstyle id=");
        putNum(n.number);
        if (n.group) {
            put(" group=");
            putNum(n.group);
        }
        if (n.level) {
            put(" level=");
            putNum(n.level);
        }
        if (!n.name.isEmpty()) {
            put(" name=\"");
            putEscaped(n.name);
            put("\"");
        }
        // The flags are appended as Default, NoClear and NoOverride entries, after the attributes.
        QString css = props::writeAttributeString(n.attrs, false);
        // the style's flags travel as entries the reader understands
        if (n.isDefault)
            css += QLatin1String("Default:1;");
        if (n.noClear)
            css += QLatin1String("NoClear:1;");
        if (n.noOverride)
            css += QLatin1String("NoOverride:1;");
        put(" wpsty=[[");
        putEscaped(css);
        put("]]/>\r\n");
    }
    put("</numberstyles>");
}

void TWPTOOLSWriter::writeStyleSheet()
{
    put("\r\n<stylesheet>");
    for (size_t i = 0; i < m_doc->styles.size(); ++i)
        writeStyle(int(i), 0);
    put("</stylesheet>");
}

int TWPTOOLSWriter::styleNumber(int index)
{
    // Returns 0 for a bad index or a style not yet written, and -1 for a style being written;
    // callers test for > 0.
    if (index < 0 || size_t(index) >= m_styleNumbers.size())
        return 0;
    return m_styleNumbers[size_t(index)];
}

void TWPTOOLSWriter::writeStyle(int index, int depth)
{
    // A style already written or being written is left alone. In a cycle where A's base is B and
    // B's base is A, writing A makes B number 1 with no base, and A number 2 with base=1.
    if (index < 0 || size_t(index) >= m_styleNumbers.size() || m_styleNumbers[size_t(index)] != 0)
        return;
    const WpParagraphStyle &st = m_doc->styles[size_t(index)];
    m_styleNumbers[size_t(index)] = -1; // being written: breaks cycles of base styles
    if (st.base >= 0 && st.base != index && depth < kMaxStyleDepth)
        writeStyle(st.base, depth + 1);
    m_styleNumbers[size_t(index)] = ++m_styleCounter;
    put("<pstyle");
    if (!st.name.isEmpty()) {
        put(" name=\"");
        putEscaped(st.name);
        put("\"");
    }
    put(" nr=");
    putNum(m_styleCounter);
    if (st.base >= 0 && st.base != index && styleNumber(st.base) > 0) {
        put(" base=");
        putNum(styleNumber(st.base));
    }
    if (st.isDefault)
        put(" default=1");
    if (!st.nextName.isEmpty()) {
        put(" next=\"");
        putEscaped(st.nextName);
        put("\"");
    }
    put(m_opt.abbreviated ? " wsty=[[" : " wpsty=[[");
    putEscaped(props::writeAttributeString(st.attrs, m_opt.abbreviated));
    put("]]/>\r\n");
}

int TWPTOOLSWriter::defineCharSet(int charAttr)
{
    // Every invalid index shares slot 0, which holds the number of the set charAttr() gives for
    // it.
    const size_t slot = charAttr < 0 || size_t(charAttr) >= m_doc->charAttrs.size() ? 0 : size_t(charAttr) + 1;
    // The slot caches the number, so each index builds and compares its css only once.
    if (m_charSetByIndex[slot])
        return m_charSetByIndex[slot];
    WpAttributeSet set = m_doc->charAttr(charAttr);
    // The protected bit is cleared both from the mask and from the flags that are switched on.
    if (m_opt.noAfsProtected) {
        if (set.has(CharStyleMask))
            set.set(CharStyleMask, set.value(CharStyleMask) & ~afsProtected);
        if (set.has(CharStyleON))
            set.set(CharStyleON, set.value(CharStyleON) & ~afsProtected);
    }
    int base = 0;
    // CharStyleSheet holds a style index plus one, so 0 means no style. writeStyle does nothing if
    // the style sheet already wrote that style.
    if (!m_opt.noStyles && !m_opt.baseText && set.value(CharStyleSheet) > 0) {
        const int styleIndex = set.value(CharStyleSheet) - 1;
        writeStyle(styleIndex, 0);
        base = styleNumber(styleIndex);
    }
    const QString css = props::writeCharAttributes(set, m_opt.abbreviated, 15);
    // The key joins the base style number and the css. Two indices with equal attributes and the
    // same base share one "<cs>" and one number.
    const QString key = QString::number(base) + QLatin1Char('|') + css;
    int nr = m_charSetNumbers.value(key);
    if (!nr) {
        nr = ++m_charSetCounter;
        m_charSetNumbers.insert(key, nr);
        put("<cs nr=");
        putNum(nr);
        if (base > 0) {
            put(" base=");
            putNum(base);
        }
        if (!css.isEmpty()) {
            put(m_opt.abbreviated ? " wsty=[[" : " wpsty=[[");
            putEscaped(css);
            put("]]");
        }
        put("/>");
    }
    m_charSetByIndex[slot] = nr;
    return nr;
}

// A section reference reads back only when the section's page format is written too.
bool TWPTOOLSWriter::sectionWritten(int id) const
{
    return !m_opt.noPageInfo && !m_opt.noSectionData && m_doc->section(id) != nullptr;
}

void TWPTOOLSWriter::writeElement(size_t i)
{
    // The flag lets write() call this for every element after the body without writing headers and
    // footers twice.
    if (m_elementWritten[i])
        return;
    const WpElement &e = m_doc->elements[i];
    // Unused, loaded-body and deleted elements, and owner-selected elements with a named range,
    // are never written.
    if (e.kind == WpElementKind::Unused || e.kind == WpElementKind::LoadedBody || e.kind == WpElementKind::Deleted)
        return;
    if (e.kind == WpElementKind::OwnerSelected && e.range == WpElementRange::Named)
        return;
    if (m_opt.onlyBody && e.kind != WpElementKind::Body)
        return;
    // Marked before its paragraphs are written.
    m_elementWritten[i] = true;
    put("<element");
    if (e.sectionId && sectionWritten(e.sectionId)) {
        put(" section=");
        putNum(e.sectionId);
    }
    if (!e.name.isEmpty()) {
        put(" name=\"");
        putEscaped(e.name);
        put("\"");
    }
    if (e.readOnly)
        put(" readonly=1");
    put(" kind=\"");
    put(elementKindName(e.kind));
    put("\" Range=\"");
    put(elementRangeName(e.range));
    put("\">\r\n");
    // The outer pair state is set aside, so begin/end pairs match only within this element.
    // writeEndTags then closes what the element left open, before "</element>".
    std::vector<int> outer = std::move(m_openPairs);
    QHash<int, int> outerCount = std::move(m_openPairCount);
    m_openPairs.clear();
    m_openPairCount.clear();
    for (const auto &p : e.paragraphs)
        writeParagraph(p);
    writeEndTags();
    m_openPairs = std::move(outer);
    m_openPairCount = std::move(outerCount);
    put("</element>\r\n");
}

void TWPTOOLSWriter::writeEndTags()
{
    for (auto it = m_openPairs.rbegin(); it != m_openPairs.rend(); ++it) {
        put("<END Tag=");
        putNum(*it);
        put("/>");
    }
    m_openPairs.clear();
    m_openPairCount.clear();
}

void TWPTOOLSWriter::writeParagraph(const WpParagraph &p, bool inRow)
{
    const bool ownSet = p.charAttr >= 0;
    // The set is defined before the tag opens, because defineCharSet may write a "<cs>" tag, which
    // must not land inside this tag.
    const int ownNr = ownSet ? defineCharSet(p.charAttr) : 0;
    // A cell outside a row cannot be read back as a cell; it is written as the paragraph it is.
    const bool cell = p.isCell && inRow;
    const char *tag = cell ? (p.isHeaderCell() ? "th" : "td") : parKindName(p.kind);
    put("<");
    put(tag);
    if (ownSet) {
        put(" cs=");
        putNum(ownNr);
    }
    quint32 mode = p.mode;
    if (m_opt.noPageBreaks)
        mode &= ~quint32(WpParagraph::PageBreakBefore);
    if (mode) {
        put(" mode=");
        putNum(mode);
    }
    if (p.startsSection && p.sectionId != 0 && sectionWritten(p.sectionId)) {
        put(" section=");
        putNum(p.sectionId);
    }
    if (!p.name.isEmpty()) {
        put(" name=\"");
        putEscaped(p.name);
        put("\"");
    }
    // In base-text mode the style travels by name in a class attribute, with quotes removed;
    // otherwise it goes as a base number, and only if the style has been numbered.
    if (p.style >= 0 && size_t(p.style) < m_doc->styles.size()) {
        if (m_opt.baseText) {
            put(" class=\"");
            QString n = m_doc->styles[size_t(p.style)].name;
            putUnescaped(n.remove(QLatin1Char('"')));
            put("\"");
        } else if (!m_opt.noStyles && styleNumber(p.style) > 0) {
            put(" base=");
            putNum(styleNumber(p.style));
        }
    }
    if (hasEntries(p.attrs)) {
        put(m_opt.abbreviated ? " wsty=[[" : " wpsty=[[");
        putEscaped(props::writeAttributeString(p.attrs, m_opt.abbreviated));
        put("]]");
    }
    put(">");
    writeText(p);
    // Passes whether this paragraph is a row, so only direct children of a row are written as td
    // or th.
    for (const auto &c : p.children)
        writeParagraph(c, p.isRow());
    put("</");
    put(tag);
    put(">\r\n");
}

void TWPTOOLSWriter::writeText(const WpParagraph &p)
{
    // Reset per paragraph, so the first written character always starts with a "<c nr>" tag. For
    // example, characters with sets numbered 1, 1 and 2 give "<c nr=1/>ab<c nr=2/>c".
    m_lastCharSet = 0;
    for (const WpChar &c : p.chars) {
        if (!c.object && c.code == 0)
            continue; // a zero character cannot be read back, so nothing of it is written
        // the character set comes first, also for an object that is then left out
        const int nr = defineCharSet(c.charAttr);
        if (nr != m_lastCharSet) {
            put("<c nr=");
            putNum(nr);
            put("/>");
            m_lastCharSet = nr;
        }
        if (c.object) {
            if (willWrite(*c.object))
                writeObject(c);
            continue;
        }
        if (c.hyphen)
            put("<hy/>");
        putTextChar(c.code);
    }
}

bool TWPTOOLSWriter::willWrite(const WpTextObject &o) const
{
    // Objects whose kind an option turns off are left out.
    if ((o.type == wpobjImage && m_opt.noImages) || (o.type == wpobjMergeField && m_opt.noMergeFields) ||
        (o.type == wpobjHyperlink && m_opt.noHyperlinks) || (o.type == wpobjBookmark && m_opt.noBookmarks))
        return false;
    // A closing object is written only while a pair with its tag is open.
    if (o.isClosing())
        return m_openPairCount.contains(o.tag);
    return true;
}

void TWPTOOLSWriter::writeObject(const WpChar &c)
{
    const WpTextObject &o = *c.object;
    auto classStyleProps = [&](bool withObject) {
        if (!o.className.isEmpty()) {
            put(" class=\"");
            QString n = o.className;
            putUnescaped(n.remove(QLatin1Char('"')));
            put("\"");
        }
        const QString style = props::writeAttributeString(o.style, false, true);
        if (!style.isEmpty()) {
            put(" style=\"");
            putEscaped(style);
            put("\"");
        }
        put(" wpsty=[[");
        putEscaped(props::writeObjectProperties(o, withObject));
        put("]]");
    };
    // An opening object writes a begin tag and records its tag as open; the count allows the same
    // tag to be open more than once.
    if (o.isOpening()) {
        put("<begin Tag=");
        putNum(o.tag);
        classStyleProps(false);
        put(" ch=");
        putNum(c.code);
        put("/>\r\n");
        m_openPairs.push_back(o.tag);
        ++m_openPairCount[o.tag];
        return;
    }
    if (o.isClosing()) {
        // a closing object whose pair is not open is left out at once, however many pairs are open
        const auto count = m_openPairCount.find(o.tag);
        if (count == m_openPairCount.end())
            return;
        if (--*count <= 0)
            m_openPairCount.erase(count);
        // Removes the innermost open entry with this tag. The reverse find locates it, and
        // next(...).base() turns that into the forward iterator of the same element. The entry
        // exists, because the count was found.
        m_openPairs.erase(std::next(std::find(m_openPairs.rbegin(), m_openPairs.rend(), o.tag)).base());
        put("<end Tag=");
        putNum(o.tag);
        put(" ch=");
        putNum(c.code);
        put("/>\r\n");
        return;
    }
    // Other objects are written as txtobj. An embedded object follows as a base64 object stream
    // inside a comment, with its class name as the type.
    put("<txtobj");
    classStyleProps(true);
    put(" ch=");
    putNum(c.code);
    if (!o.embedded) {
        put("/>\r\n");
        return;
    }
    put(" data=\"wpvcl-binary\" type=\"");
    QString cls = o.embedded->className;
    putUnescaped(cls.remove(QLatin1Char('"')));
    put("\">\r\n<!--");
    put(base64::encodeLines(objectstream::write(*o.embedded)));
    put("-->\r\n</txtobj>");
}

} // namespace kv::wp
