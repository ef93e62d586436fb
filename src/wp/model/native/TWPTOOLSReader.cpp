#include "wp/model/native/TWPTOOLSReader.h"

#include "base/KVCodec.h"
#include "wp/model/WpAttributes.h"
#include "wp/model/native/WpBase64.h"
#include "wp/model/native/WpNamedReferences.h"
#include "wp/model/native/WpObjectStream.h"
#include "wp/model/native/WpPropertyStrings.h"

#include <algorithm>
#include <cstring>

namespace kv::wp {
namespace {

constexpr int kMaxTagName = 50;
constexpr int kMaxAttrName = 50;
constexpr int kMaxAttributes = 64;

bool isSpace(char c)
{
    return uchar(c) <= 32;
}

bool isLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

int parKindOf(const QByteArray &name)
{
    for (int i = 0; i < WpParKindCount; ++i)
        if (name == parKindName(WpParKind(i)))
            return i;
    return -1;
}

// Picture formats that may stand in the "type" attribute instead of a class name.
QByteArray pictureFormatOf(const QString &type)
{
    const QString t = type.toUpper();
    if (t == QLatin1String("JPEG") || t == QLatin1String("JPG"))
        return "JPG";
    if (t == QLatin1String("GIF") || t == QLatin1String("PNG") || t == QLatin1String("BMP") ||
        t == QLatin1String("EMF") || t == QLatin1String("WMF"))
        return t.toLatin1();
    return {};
}

} // namespace

TWPTOOLSReader::TWPTOOLSReader(const WpFormatOptions &options) : m_opt(options)
{
    const QString upper = kv::fromWindows1252([] {
        QByteArray all(256, '\0');
        for (int i = 0; i < 256; ++i)
            all[i] = char(i);
        return all;
    }());
    for (int i = 0; i < 256; ++i)
        m_bytes[size_t(i)] = i < upper.size() ? upper[i].unicode() : char16_t(i);
}

bool TWPTOOLSReader::load(const QByteArray &bytes, WpDocument *document, QStringList *warnings,
                          const QString &formatName, QString *error)
{
    TWPTOOLSReader reader(WpFormatOptions::parse(formatName));
    const bool ok = reader.read(bytes, document, error);
    if (warnings)
        *warnings = reader.warnings();
    return ok;
}

const QByteArray *TWPTOOLSReader::Tag::find(const char *name) const
{
    for (const auto &a : attrs)
        if (a.name == name)
            return &a.value;
    return nullptr;
}

void TWPTOOLSReader::warn(const QString &message)
{
    if (m_warnings.size() < m_limits.maxWarnings)
        m_warnings << message;
    else
        ++m_suppressedWarnings;
}

void TWPTOOLSReader::reset()
{
    m_warnings.clear();
    m_suppressedWarnings = 0;
    m_pos = 0;
    m_part = -1;
    m_path.clear();
    m_cur = nullptr;
    m_curCharSet = -1;
    m_hyphenNext = false;
    m_skipTag.clear();
    m_skipDepth = 0;
    m_pairs.clear();
    m_openPairTags.clear();
    m_pairWarned = m_depthWarned = m_limitWarned = m_flatWarned = false;
    m_flatTables = 0;
    m_flatBase = 0;
    m_paragraphCount = m_charCount = 0;
    m_pendingObject.reset();
    m_binary.clear();
    m_base64Mode = false;
    m_lastMergeField.reset();
    m_charSetMap.clear();
    m_charSetIndex.clear();
    m_styleMap.clear();
    m_numberMap.clear();
    m_sectionMap.clear();
    m_sectionIds.clear();
    m_nextSectionId = 1;
    m_pageFormatSection = 0;
    m_pendingSection = 0;
    m_pendingPageBreak = false;
}

bool TWPTOOLSReader::read(const QByteArray &bytes, WpDocument *document, QString *error)
{
    reset();
    *document = WpDocument();
    if (bytes.size() > m_limits.maxInputBytes) {
        if (error)
            *error = QStringLiteral("Die Datei ist zu groß, um als Formular gelesen zu werden.");
        return false;
    }
    m_doc = document;
    m_data = bytes.constData();
    m_size = bytes.size();
    while (m_pos < m_size) {
        const char c = m_data[m_pos];
        if (m_base64Mode) {
            if (c == '<' && m_pos + 1 < m_size && m_data[m_pos + 1] == '/') {
                m_base64Mode = false;
                continue;
            }
            // up to the next '<' in one step; the decoder skips everything outside the alphabet later
            const void *lt = memchr(m_data + m_pos + 1, '<', size_t(m_size - m_pos - 1));
            const qsizetype end = lt ? static_cast<const char *>(lt) - m_data : m_size;
            const qsizetype room = m_limits.maxBinaryBytes / 3 * 4 + 1024 - m_binary.size();
            if (end - m_pos > room)
                m_binaryTruncated = true;
            m_binary.append(m_data + m_pos, qMax<qsizetype>(0, qMin(end - m_pos, room)));
            m_pos = end;
            continue;
        }
        if (c == '<') {
            parseTag();
            continue;
        }
        if (!m_skipTag.isEmpty()) {
            ++m_pos;
            continue;
        }
        if (c == '&') {
            parseReference();
            continue;
        }
        if (uchar(c) >= 32)
            addChar(m_bytes[uchar(c)]);
        ++m_pos;
    }
    if (m_pendingObject) {
        warn(QStringLiteral("Ein eingebettetes Objekt ist unvollständig und wurde verworfen."));
        m_pendingObject.reset();
    }
    if (m_pendingSection) {
        m_part = -1;
        m_path.clear();
        refreshCurrent();
        Tag none;
        openParagraph(WpParKind::Div, false, false, none);
    }
    if (m_suppressedWarnings > 0)
        m_warnings << QStringLiteral("%1 weitere Warnungen wurden ausgelassen.").arg(m_suppressedWarnings);
    m_doc = nullptr;
    m_data = nullptr;
    return true;
}

// ---------------------------------------------------------------- characters

void TWPTOOLSReader::addChar(char16_t c, const QSharedDataPointer<WpTextObject> &object)
{
    WpParagraph *p = current();
    if (!p)
        return;
    if (m_charCount >= m_limits.maxCharacters) {
        if (!m_limitWarned)
            warn(QStringLiteral("Der Text ist zu lang; der Rest wurde nicht gelesen."));
        m_limitWarned = true;
        return;
    }
    ++m_charCount;
    p->chars.push_back(WpChar{c, m_hyphenNext, m_curCharSet, object});
    m_hyphenNext = false;
}

void TWPTOOLSReader::addCode(qint64 code)
{
    if (code <= 0)
        return;
    if (code > 0x10FFFF) {
        addChar(u'?');
    } else if (code > 0xFFFF) {
        const char32_t u = char32_t(code);
        addChar(QChar::highSurrogate(u));
        addChar(QChar::lowSurrogate(u));
    } else {
        addChar(char16_t(code));
    }
}

void TWPTOOLSReader::parseReference()
{
    // at '&'
    qsizetype i = m_pos + 1;
    if (i < m_size && m_data[i] == '#') {
        ++i;
        bool negative = false;
        if (i < m_size && m_data[i] == '-') {
            negative = true;
            ++i;
        }
        qint64 v = 0;
        int digits = 0;
        while (i < m_size && m_data[i] >= '0' && m_data[i] <= '9') {
            if (digits < 9)
                v = v * 10 + (m_data[i] - '0');
            ++digits;
            ++i;
        }
        if (i < m_size && m_data[i] == ';')
            ++i;
        m_pos = i;
        if (!negative)
            addCode(v);
        return;
    }
    QString name;
    while (i < m_size) {
        const char c = m_data[i];
        if (c == ';' || isSpace(c) || !(isLetter(c) || (c >= '0' && c <= '9')) || name.size() >= MaxReferenceNameLength)
            break;
        name.append(QLatin1Char(c));
        ++i;
        if (const char16_t hit = namedReference(name)) {
            if (i < m_size && m_data[i] == ';')
                ++i;
            m_pos = i;
            addChar(hit);
            return;
        }
    }
    // no hit: the '&' and the letters are text; the character that stopped the scan is handled as usual
    addChar(u'&');
    for (QChar ch : name)
        addChar(ch.unicode());
    m_pos = i;
}

QString TWPTOOLSReader::raw(const QByteArray &v) const
{
    QString s;
    s.reserve(v.size());
    for (char c : v)
        s.append(QChar(m_bytes[uchar(c)]));
    return s;
}

QString TWPTOOLSReader::decoded(const QByteArray &v) const
{
    QString s;
    s.reserve(v.size());
    const qsizetype n = v.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char c = v[i];
        if (c == '&' && i + 1 < n) {
            if (v[i + 1] == '#') {
                qsizetype j = i + 2;
                qint64 code = 0;
                int digits = 0;
                while (j < n && v[j] >= '0' && v[j] <= '9') {
                    if (digits < 9)
                        code = code * 10 + (v[j] - '0');
                    ++digits;
                    ++j;
                }
                if (digits > 0) {
                    if (j < n && v[j] == ';')
                        ++j;
                    if (code > 0xFFFF && code <= 0x10FFFF) {
                        s.append(QChar::highSurrogate(char32_t(code)));
                        s.append(QChar::lowSurrogate(char32_t(code)));
                    } else {
                        s.append(QChar(char16_t(code > 0xFFFF ? '?' : code)));
                    }
                    i = j - 1;
                    continue;
                }
            } else {
                qsizetype j = i + 1;
                while (j < n && j - i <= MaxReferenceNameLength && (isLetter(v[j]) || (v[j] >= '0' && v[j] <= '9')))
                    ++j;
                if (j < n && v[j] == ';' && j > i + 1) {
                    if (const char16_t hit = namedReference(QString::fromLatin1(v.mid(i + 1, j - i - 1)))) {
                        s.append(QChar(hit));
                        i = j;
                        continue;
                    }
                }
            }
            s.append(QLatin1Char('&'));
            continue;
        }
        if (c == '%' && i + 1 < n) {
            const auto hexVal = [](char h) {
                if (h >= '0' && h <= '9')
                    return h - '0';
                if (h >= 'a' && h <= 'f')
                    return h - 'a' + 10;
                if (h >= 'A' && h <= 'F')
                    return h - 'A' + 10;
                return -1;
            };
            if (i + 2 < n && hexVal(v[i + 1]) >= 0 && hexVal(v[i + 2]) >= 0) {
                s.append(QChar(m_bytes[uchar(hexVal(v[i + 1]) * 16 + hexVal(v[i + 2]))]));
                i += 2;
                continue;
            }
            s.append(QChar(m_bytes[uchar(v[i + 1])]));
            ++i;
            continue;
        }
        s.append(QChar(m_bytes[uchar(c)]));
    }
    return s;
}

QString TWPTOOLSReader::rawAttr(const Tag &t, const char *name) const
{
    const QByteArray *v = t.find(name);
    return v ? raw(*v) : QString();
}

QString TWPTOOLSReader::decodedAttr(const Tag &t, const char *name) const
{
    const QByteArray *v = t.find(name);
    return v ? decoded(*v) : QString();
}

QString TWPTOOLSReader::nameAttr(const Tag &t, const char *name) const
{
    // names written unescaped between double quotes: read raw, and a double quote cannot be part of them
    return rawAttr(t, name).remove(QLatin1Char('"'));
}

int TWPTOOLSReader::intAttr(const Tag &t, const char *name, int fallback) const
{
    const QByteArray *v = t.find(name);
    if (!v)
        return fallback;
    bool ok = false;
    const int r = v->trimmed().toInt(&ok);
    return ok ? r : fallback;
}

// ---------------------------------------------------------------- tags

void TWPTOOLSReader::parseTag()
{
    const qsizetype start = m_pos;
    qsizetype i = m_pos + 1;
    auto at = [&](qsizetype k, const char *s) {
        const qsizetype len = qsizetype(strlen(s));
        return k + len <= m_size && memcmp(m_data + k, s, size_t(len)) == 0;
    };
    if (at(i, "!--")) {
        const QByteArrayView rest(m_data + i + 3, m_size - i - 3);
        const qsizetype end = rest.indexOf(QByteArrayView("-->"));
        m_pos = end < 0 ? m_size : i + 3 + end + 3;
        return;
    }
    if (at(i, "![") || at(i, "?")) {
        while (i < m_size && m_data[i] != '>')
            ++i;
        m_pos = qMin(i + 1, m_size);
        return;
    }
    if (at(i, "!"))
        ++i;
    Tag t;
    if (i < m_size && m_data[i] == '/') {
        t.closing = true;
        ++i;
    }
    const qsizetype nameStart = i;
    while (i < m_size && !isSpace(m_data[i]) && m_data[i] != '>' && m_data[i] != '!' && m_data[i] != '/' &&
           m_data[i] != '\\' && i - nameStart <= kMaxTagName)
        ++i;
    if (i == nameStart || i - nameStart > kMaxTagName) {
        // not a tag: the '<' is ignored and what follows is read as text
        m_pos = start + 1;
        return;
    }
    t.name = QByteArray(m_data + nameStart, i - nameStart).toLower();
    for (;;) {
        while (i < m_size && isSpace(m_data[i]))
            ++i;
        if (i >= m_size)
            break;
        const char c = m_data[i];
        if (c == '>') {
            ++i;
            break;
        }
        if (c == '/' && i + 1 < m_size && m_data[i + 1] == '>') {
            t.standalone = true;
            i += 2;
            break;
        }
        if (!isLetter(c)) {
            ++i;
            continue;
        }
        const qsizetype an = i;
        while (i < m_size && isLetter(m_data[i]) && i - an < kMaxAttrName)
            ++i;
        Attr a;
        a.name = QByteArray(m_data + an, i - an).toLower();
        while (i < m_size && m_data[i] == ' ')
            ++i;
        if (i < m_size && m_data[i] == '=') {
            ++i;
            while (i < m_size && m_data[i] == ' ')
                ++i;
            if (i + 1 < m_size && m_data[i] == '[' && m_data[i + 1] == '[') {
                qsizetype j = i + 2;
                const qsizetype vs = j;
                int depth = 1;
                while (j < m_size) {
                    if (j + 1 < m_size && m_data[j] == '[' && m_data[j + 1] == '[') {
                        ++depth;
                        j += 2;
                    } else if (j + 1 < m_size && m_data[j] == ']' && m_data[j + 1] == ']') {
                        if (j + 2 < m_size && m_data[j + 2] == ']') {
                            ++j;
                            continue;
                        }
                        if (--depth == 0)
                            break;
                        j += 2;
                    } else {
                        ++j;
                    }
                }
                a.value = QByteArray(m_data + vs, qMin(j, m_size) - vs);
                i = qMin(j + 2, m_size);
            } else if (i < m_size && (m_data[i] == '"' || m_data[i] == '\'')) {
                const char q = m_data[i];
                qsizetype j = i + 1;
                while (j < m_size && m_data[j] != q)
                    ++j;
                a.value = QByteArray(m_data + i + 1, j - i - 1);
                i = qMin(j + 1, m_size);
            } else {
                // a bare value ends at a blank, ">" or "/>"
                const qsizetype vs = i;
                while (i < m_size && !isSpace(m_data[i]) && m_data[i] != '>' &&
                       !(m_data[i] == '/' && i + 1 < m_size && m_data[i + 1] == '>'))
                    ++i;
                a.value = QByteArray(m_data + vs, i - vs);
            }
        }
        if (t.attrs.size() < size_t(kMaxAttributes))
            t.attrs.push_back(std::move(a));
    }
    m_pos = i;
    if (!m_skipTag.isEmpty()) {
        handleSkip(t);
        return;
    }
    handleTag(t);
}

bool TWPTOOLSReader::handleSkip(const Tag &t)
{
    if (t.name != m_skipTag || t.standalone)
        return true;
    if (!t.closing) {
        ++m_skipDepth;
        return true;
    }
    if (--m_skipDepth <= 0) {
        m_skipTag.clear();
        m_skipDepth = 0;
    }
    return true;
}

void TWPTOOLSReader::handleTag(const Tag &t)
{
    const QByteArray &n = t.name;
    if (t.standalone) {
        if (n == "wptools_format") {
            m_doc->version = intAttr(t, "v", m_doc->version);
        } else if (n == "globalpageformat") {
            if (!m_opt.noPageInfo) {
                WpPageFormat *target = &m_doc->pageFormat;
                for (auto &s : m_doc->sections)
                    if (m_pageFormatSection && s.id == m_pageFormatSection)
                        target = &s.pageFormat;
                props::readPageFormat(rawAttr(t, "wpcss"), *target);
            }
        } else if (n == "standardfont") {
            readStandardFont(t);
        } else if (n == "sectionpageformat") {
            readSectionPageFormat(t);
        } else if (n == "newsection") {
            newSection(t);
        } else if (n == "c") {
            m_curCharSet = m_charSetMap.value(intAttr(t, "nr", 0), -1);
        } else if (n == "cs") {
            WpAttributeSet set;
            if (const QByteArray *v = t.find("wsty"))
                props::readCharAttributes(decoded(*v), set, true);
            else if (const QByteArray *v2 = t.find("wpsty"))
                props::readCharAttributes(decoded(*v2), set, false);
            const int base = intAttr(t, "base", 0);
            if (base > 0 && m_styleMap.contains(base))
                set.set(CharStyleSheet, m_styleMap.value(base) + 1);
            const int index = charSetIndex(set);
            m_curCharSet = index;
            const int nr = intAttr(t, "nr", 0);
            if (m_charSetMap.size() < m_limits.maxMapEntries || m_charSetMap.contains(nr))
                m_charSetMap.insert(nr, index);
        } else if (n == "hy") {
            m_hyphenNext = true;
        } else if (n == "variable") {
            if (!m_opt.noVariables && !m_opt.dontAddRtfVariables && t.find("name"))
                m_doc->setVariable(nameAttr(t, "name"), decodedAttr(t, "text"));
        } else if (n == "nstyle") {
            readNumberStyle(t);
        } else if (n == "pstyle") {
            readParagraphStyle(t);
        } else if (n == "begin") {
            beginPair(t);
        } else if (n == "end") {
            endPair(t);
        } else if (n == "txtobj") {
            standaloneTextObject(t);
        }
        return;
    }
    if (handleFlatTableTag(t))
        return;
    if (t.closing) {
        if (n == "txtobj") {
            closeTextObject();
        } else if (n == "mergefield") {
            if (m_lastMergeField) {
                QSharedDataPointer<WpTextObject> close = m_lastMergeField;
                close->mode =
                    (close->mode & ~quint32(WpTextObject::IsOpening)) | WpTextObject::IsPair | WpTextObject::IsClosing;
                addChar(1, close);
                m_lastMergeField.reset();
            }
        } else if (n == "element") {
            m_part = -1;
            m_path.clear();
            m_flatTables = 0;
            refreshCurrent();
        } else if (n == "td" || n == "th") {
            closeCell();
        } else if (n == "table") {
            closeTable();
        } else if (parKindOf(n) >= 0) {
            closeParagraph();
        }
        return;
    }
    // opening tags
    if (n == "variable") {
        if (m_opt.noVariables || m_opt.dontAddRtfVariables || !t.find("name"))
            return;
        const QString data = rawAttr(t, "data");
        if (data.compare(QLatin1String("binary"), Qt::CaseInsensitive) == 0)
            readBinaryVariable(nameAttr(t, "name"));
        else if (data.compare(QLatin1String("ansi"), Qt::CaseInsensitive) == 0)
            m_doc->setVariable(nameAttr(t, "name"), rawAttr(t, "text"));
    } else if (n == "txtobj") {
        openTextObject(t);
    } else if (n == "mergefield") {
        if (m_opt.noMergeFields)
            return;
        QSharedDataPointer<WpTextObject> o(new WpTextObject);
        o->type = wpobjMergeField;
        o->mode = WpTextObject::IsPair | WpTextObject::IsOpening;
        o->name = rawAttr(t, "name");
        o->params = rawAttr(t, "command");
        o->tag = ++m_mergeTagCounter;
        addChar(1, o);
        m_lastMergeField = o;
    } else if (n == "element") {
        openElement(t);
    } else if (n == "foot") {
        m_skipTag = "foot";
        m_skipDepth = 1;
    } else if (n == "td" || n == "th") {
        openCell(t, n == "th");
    } else if (const int kind = parKindOf(n); kind >= 0) {
        openParagraph(WpParKind(kind), false, false, t);
    }
}

// ---------------------------------------------------------------- paragraphs and tables

std::vector<WpParagraph> &TWPTOOLSReader::partParagraphs()
{
    return m_doc->paragraphs(m_part);
}

WpParagraph *TWPTOOLSReader::current()
{
    return m_cur;
}

void TWPTOOLSReader::refreshCurrent()
{
    m_cur = nullptr;
    std::vector<WpParagraph> *list = &partParagraphs();
    for (size_t k = 0; k < m_path.size(); ++k) {
        if (m_path[k] >= list->size()) {
            m_path.resize(k);
            break;
        }
        m_cur = &(*list)[m_path[k]];
        list = &m_cur->children;
    }
}

bool TWPTOOLSReader::openParagraph(WpParKind kind, bool cell, bool headerCell, const Tag &t)
{
    if (m_paragraphCount >= m_limits.maxParagraphs) {
        if (!m_limitWarned)
            warn(QStringLiteral("Das Dokument hat zu viele Absätze; der Rest wurde nicht gelesen."));
        m_limitWarned = true;
        return false;
    }
    if (m_path.size() >= size_t(m_limits.maxNesting)) {
        if (!m_depthWarned)
            warn(QStringLiteral("Die Absätze sind zu tief verschachtelt; tiefere Ebenen wurden angehängt."));
        m_depthWarned = true;
        m_path.pop_back();
        refreshCurrent();
    }
    ++m_paragraphCount;
    std::vector<WpParagraph> &list = m_cur ? m_cur->children : partParagraphs();
    list.emplace_back();
    m_path.push_back(list.size() - 1);
    refreshCurrent();
    WpParagraph &p = *m_cur;
    p.kind = kind;
    p.isCell = cell;
    if (headerCell)
        p.mode |= WpParagraph::HeaderCell;
    applyParagraphAttrs(p, t);
    return true;
}

void TWPTOOLSReader::applyParagraphAttrs(WpParagraph &p, const Tag &t)
{
    m_curCharSet = -1;
    const int cs = intAttr(t, "cs", 0);
    if (cs > 0 && m_charSetMap.contains(cs))
        p.charAttr = m_charSetMap.value(cs);
    quint32 mode = quint32(intAttr(t, "mode", 0));
    if (m_opt.noPageBreaks)
        mode &= ~quint32(WpParagraph::PageBreakBefore);
    p.mode |= mode & 0x1FFF;
    const int section = intAttr(t, "section", -1);
    if (m_sectionMap.contains(section)) {
        p.startsSection = true;
        p.sectionId = m_sectionMap.value(section);
    }
    // a section begun by "<newsection" starts with the next paragraph of the body's top level, not with one of a
    // header or footer read before it
    if (m_pendingSection && m_part == -1 && m_path.size() == 1) {
        p.startsSection = true;
        p.sectionId = m_pendingSection;
        if (m_pendingPageBreak && !m_opt.noPageBreaks)
            p.mode |= WpParagraph::PageBreakBefore;
        m_pendingSection = 0;
        m_pendingPageBreak = false;
    }
    if (const QByteArray *v = t.find("wsty"))
        props::readAttributeString(decoded(*v), p.attrs, true);
    else if (const QByteArray *v2 = t.find("wpsty"))
        props::readAttributeString(decoded(*v2), p.attrs, false);
    translateNumberStyle(p.attrs);
    if (p.attrs.has(BoxWidth) && p.attrs.value(BoxWidth) < 0)
        p.attrs.remove(BoxWidth);
    if (m_opt.ignoreKeepN)
        p.attrs.remove(ParKeepN);
    if (!m_opt.noStyles && !m_opt.baseText) {
        const int base = intAttr(t, "base", 0);
        if (m_styleMap.contains(base))
            p.style = m_styleMap.value(base);
    }
    p.name = decodedAttr(t, "name"); // written escaped, so read decoded
    const QString cls = rawAttr(t, "class");
    if (!cls.isEmpty() && !m_opt.noStyles) {
        const int s = m_doc->findStyle(cls);
        if (s >= 0)
            p.style = s;
    }
}

void TWPTOOLSReader::closeParagraph()
{
    if (!m_path.empty())
        m_path.pop_back();
    refreshCurrent();
}

void TWPTOOLSReader::openCell(const Tag &t, bool header)
{
    if (!(m_cur && m_cur->isRow())) {
        // a cell of a row above the current paragraph?
        bool repaired = false;
        {
            std::vector<WpParagraph *> chain;
            std::vector<WpParagraph> *list = &partParagraphs();
            for (size_t k = 0; k < m_path.size(); ++k) {
                chain.push_back(&(*list)[m_path[k]]);
                list = &chain.back()->children;
            }
            for (size_t k = chain.size(); k-- > 1;)
                if (chain[k]->isCell && chain[k - 1]->isRow()) {
                    m_path.resize(k);
                    repaired = true;
                    break;
                }
        }
        if (repaired) {
            warn(QStringLiteral("WPTOOLS READER: </TD> missing"));
            refreshCurrent();
        } else {
            warn(QStringLiteral("WPTOOLS READER: <TR> missing"));
            Tag none;
            if (!m_cur && !openParagraph(WpParKind::Table, false, false, none))
                return;
            if (m_cur && m_cur->isTable() && !openParagraph(WpParKind::Tr, false, false, none))
                return;
        }
    }
    openParagraph(WpParKind::Div, true, header, t);
}

void TWPTOOLSReader::closeCell()
{
    std::vector<WpParagraph *> chain;
    std::vector<WpParagraph> *list = &partParagraphs();
    for (size_t k = 0; k < m_path.size(); ++k) {
        chain.push_back(&(*list)[m_path[k]]);
        list = &chain.back()->children;
    }
    for (size_t k = chain.size(); k-- > 1;)
        if (chain[k]->isCell && chain[k - 1]->isRow()) {
            m_path.resize(k);
            refreshCurrent();
            return;
        }
    warn(QStringLiteral("WPTOOLS READER: <TD> missing"));
}

void TWPTOOLSReader::closeTable()
{
    std::vector<WpParagraph *> chain;
    std::vector<WpParagraph> *list = &partParagraphs();
    for (size_t k = 0; k < m_path.size(); ++k) {
        chain.push_back(&(*list)[m_path[k]]);
        list = &chain.back()->children;
    }
    for (size_t k = chain.size(); k-- > 0;) {
        if (!chain[k]->isTable())
            continue;
        // rows without any cell between the current paragraph and the table are removed
        for (size_t r = chain.size(); r-- > k + 1;) {
            WpParagraph *row = chain[r];
            if (!row->isRow())
                continue;
            const bool hasCell =
                std::any_of(row->children.begin(), row->children.end(), [](const WpParagraph &c) { return c.isCell; });
            if (!hasCell) {
                auto &siblings = chain[r - 1]->children;
                siblings.erase(siblings.begin() + qsizetype(m_path[r]));
                break;
            }
        }
        m_path.resize(k); // the table's parent becomes current
        refreshCurrent();
        return;
    }
    closeParagraph();
}

int TWPTOOLSReader::tableDepth()
{
    int depth = 0;
    const std::vector<WpParagraph> *list = &partParagraphs();
    for (size_t k = 0; k < m_path.size() && m_path[k] < list->size(); ++k) {
        const WpParagraph &p = (*list)[m_path[k]];
        if (p.isTable())
            ++depth;
        list = &p.children;
    }
    return depth;
}

bool TWPTOOLSReader::handleFlatTableTag(const Tag &t)
{
    const QByteArray &n = t.name;
    const bool cell = n == "td" || n == "th";
    if (n != "table" && n != "tr" && !cell)
        return false;
    if (m_flatTables == 0) {
        if (n != "table" || t.closing || tableDepth() < WpMaxTableNesting)
            return false;
        if (!m_flatWarned)
            warn(QStringLiteral("Tabellen sind tiefer als %1 Ebenen ineinander verschachtelt; die tieferen Tabellen "
                                "wurden als einfache Absätze gelesen.")
                     .arg(WpMaxTableNesting));
        m_flatWarned = true;
        m_flatBase = m_path.size();
    }
    if (n == "table" && !t.closing) {
        ++m_flatTables;
        return true;
    }
    if (n == "table")
        --m_flatTables;
    // every cell of a flattened table becomes a paragraph in the paragraph that holds the table
    if (m_path.size() > m_flatBase) {
        m_path.resize(m_flatBase);
        refreshCurrent();
    }
    if (cell && !t.closing)
        openParagraph(WpParKind::Div, false, false, t);
    return true;
}

// ---------------------------------------------------------------- head, styles, sections, elements

void TWPTOOLSReader::readStandardFont(const Tag &t)
{
    if (m_opt.noDefaultFont)
        return;
    QString css = rawAttr(t, "wpcss");
    // Legacy lines carry the size after a "$": rebuilt before parsing.
    if (css.contains(QLatin1Char('$')) && css.size() >= 2 && css[css.size() - 2] == QLatin1Char('$')) {
        const qsizetype firstDollar = css.indexOf(QLatin1Char('$'));
        const qsizetype lastColon = css.lastIndexOf(QLatin1Char(':'));
        const qsizetype from = lastColon + 2;
        const qsizetype to = css.size() - 2;
        const QString size = lastColon >= 0 && from <= to ? css.mid(from, to - from) : QString();
        css = css.left(firstDollar) + QLatin1String("';CharFontSize:") + size;
    }
    WpAttributeSet font;
    props::readCharAttributes(css, font, false);
    m_doc->standardFont = font;
}

void TWPTOOLSReader::readSectionPageFormat(const Tag &t)
{
    if (m_opt.noPageInfo)
        return;
    if (int(m_doc->sections.size()) >= m_limits.maxMapEntries)
        return;
    const int fileId = intAttr(t, "id", 0);
    WpSection s;
    s.id = freeSectionId(fileId);
    s.pageFormat.defined = 0;
    props::readPageFormat(rawAttr(t, "wpcss"), s.pageFormat);
    addSection(s);
    m_sectionMap.insert(fileId, s.id);
}

int TWPTOOLSReader::freeSectionId(int wanted) const
{
    // looked up in a set, not in the list: a file of many sections is read in linear time
    if (wanted > 0 && !m_sectionIds.contains(wanted))
        return wanted;
    return m_nextSectionId;
}

void TWPTOOLSReader::addSection(const WpSection &section)
{
    m_doc->sections.push_back(section);
    m_sectionIds.insert(section.id);
    m_nextSectionId = std::max(m_nextSectionId, section.id + 1);
}

void TWPTOOLSReader::newSection(const Tag &t)
{
    if (int(m_doc->sections.size()) >= m_limits.maxMapEntries)
        return;
    WpSection s;
    s.id = freeSectionId(0);
    s.pageFormat.defined = 0;
    addSection(s);
    m_pageFormatSection = s.id;
    m_pendingSection = s.id;
    m_pendingPageBreak = intAttr(t, "pagebreak", 0) == 1;
    // the section starts with the next paragraph at the top level of the body
    m_part = -1;
    m_path.clear();
    m_flatTables = 0;
    refreshCurrent();
}

void TWPTOOLSReader::readNumberStyle(const Tag &t)
{
    const int id = intAttr(t, "id", 0);
    if (id <= 0)
        return;
    WpNumberStyle ns;
    ns.group = intAttr(t, "group", 0);
    ns.level = intAttr(t, "level", 0);
    ns.name = decodedAttr(t, "name");
    props::NumberStyleFlags flags;
    if (const QByteArray *v = t.find("wsty"))
        props::readAttributeString(decoded(*v), ns.attrs, true, true, &flags);
    else if (const QByteArray *v2 = t.find("wpsty"))
        props::readAttributeString(decoded(*v2), ns.attrs, false, true, &flags);
    if (flags.levelInGroup >= 0)
        ns.level = flags.levelInGroup;
    ns.isDefault = flags.isDefault;
    ns.noClear = flags.noClear;
    ns.noOverride = flags.noOverride;
    if (ns.group != 0) {
        for (auto &existing : m_doc->numberStyles)
            if (existing.group == ns.group && existing.level == ns.level && !existing.noOverride) {
                existing.attrs = ns.attrs;
                m_numberMap.insert(id, existing.number);
                return;
            }
    }
    if (int(m_doc->numberStyles.size()) >= m_limits.maxMapEntries)
        return;
    int number = id;
    if (m_doc->numberStyle(number)) {
        number = 1;
        for (const auto &x : m_doc->numberStyles)
            number = std::max(number, x.number + 1);
    }
    ns.number = number;
    ns.saveAlways = true; // a style of the file is kept even when nothing refers to it
    m_doc->numberStyles.push_back(ns);
    m_numberMap.insert(id, number);
}

void TWPTOOLSReader::translateNumberStyle(WpAttributeSet &set) const
{
    if (set.has(NumberStyle)) {
        const int v = set.value(NumberStyle);
        set.set(NumberStyle, m_numberMap.value(v, v));
    }
}

void TWPTOOLSReader::readParagraphStyle(const Tag &t)
{
    if (m_opt.onlyBody || m_opt.noStyles)
        return;
    const QString name = decodedAttr(t, "name");
    int index = name.isEmpty() ? -1 : m_doc->findStyle(name);
    if (index < 0) {
        if (int(m_doc->styles.size()) >= m_limits.maxMapEntries)
            return;
        WpParagraphStyle st;
        st.name = name;
        m_doc->styles.push_back(st);
        index = int(m_doc->styles.size()) - 1;
    }
    const int nr = intAttr(t, "nr", 0);
    if (m_styleMap.size() < m_limits.maxMapEntries || m_styleMap.contains(nr))
        m_styleMap.insert(nr, index);
    WpParagraphStyle &st = m_doc->styles[size_t(index)];
    if (const QByteArray *v = t.find("wsty"))
        props::readAttributeString(decoded(*v), st.attrs, true);
    else if (const QByteArray *v2 = t.find("wpsty"))
        props::readAttributeString(decoded(*v2), st.attrs, false);
    translateNumberStyle(st.attrs);
    const int base = intAttr(t, "base", 0);
    if (m_styleMap.contains(base) && m_styleMap.value(base) != index)
        st.base = m_styleMap.value(base);
    if (intAttr(t, "default", 0) > 0)
        st.isDefault = true;
    if (t.find("next"))
        st.nextName = decodedAttr(t, "next");
}

void TWPTOOLSReader::openElement(const Tag &t)
{
    const QString kindText = rawAttr(t, "kind");
    WpElementKind kind = WpElementKind::OwnerSelected;
    for (int k = 0; k < 6; ++k)
        if (kindText.compare(QLatin1String(elementKindName(WpElementKind(k))), Qt::CaseInsensitive) == 0)
            kind = WpElementKind(k);
    if (m_opt.onlyBody && (kind == WpElementKind::Header || kind == WpElementKind::Footer)) {
        m_skipTag = "element";
        m_skipDepth = 1;
        return;
    }
    WpElementRange range = WpElementRange::OnAllPages;
    if (t.find("range")) {
        const QString r = rawAttr(t, "range");
        range = WpElementRange::Ignored;
        bool found = false;
        for (int k = 0; k < 10; ++k)
            if (r.compare(QLatin1String(elementRangeName(WpElementRange(k))), Qt::CaseInsensitive) == 0) {
                range = WpElementRange(k);
                found = true;
            }
        if (!found)
            warn(QStringLiteral("Wrong parameters for <Element>"));
    }
    if (int(m_doc->elements.size()) >= m_limits.maxMapEntries) {
        m_skipTag = "element";
        m_skipDepth = 1;
        return;
    }
    WpElement e;
    e.kind = kind;
    e.range = range;
    e.name = decodedAttr(t, "name");
    e.readOnly = intAttr(t, "readonly", 0) != 0;
    const int section = intAttr(t, "section", 0);
    if (m_sectionMap.contains(section))
        e.sectionId = m_sectionMap.value(section);
    m_doc->elements.push_back(std::move(e));
    m_part = int(m_doc->elements.size()) - 1;
    m_path.clear();
    m_flatTables = 0;
    refreshCurrent();
}

int TWPTOOLSReader::charSetIndex(const WpAttributeSet &set)
{
    const QString key = props::writeCharAttributes(set, false, 16);
    const auto it = m_charSetIndex.constFind(key);
    if (it != m_charSetIndex.constEnd())
        return it.value();
    m_doc->charAttrs.push_back(set);
    const int index = int(m_doc->charAttrs.size()) - 1;
    m_charSetIndex.insert(key, index);
    return index;
}

// ---------------------------------------------------------------- text objects

int TWPTOOLSReader::placeholder(const Tag &t, const char *name) const
{
    const int v = intAttr(t, name, 1);
    return v > 0 && v <= 0xFFFF ? v : 1;
}

QSharedDataPointer<WpTextObject> TWPTOOLSReader::objectFromTag(const Tag &t)
{
    QSharedDataPointer<WpTextObject> o(new WpTextObject);
    if (const QByteArray *v = t.find("wpsty"))
        props::readObjectProperties(decoded(*v), *o);
    if (t.find("class"))
        o->className = nameAttr(t, "class");
    if (const QByteArray *v = t.find("style")) {
        WpAttributeSet style;
        props::readAttributeString(decoded(*v), style, false, true);
        o->style = style;
    }
    if (t.find("params"))
        o->params = decodedAttr(t, "params");
    if (t.find("extra"))
        o->extra = decodedAttr(t, "extra");
    return o;
}

void TWPTOOLSReader::beginPair(const Tag &t)
{
    QSharedDataPointer<WpTextObject> o = objectFromTag(t);
    o->tag = intAttr(t, "tag", 0);
    o->mode |= WpTextObject::IsPair | WpTextObject::IsOpening;
    const bool dropped = m_opt.noMergeFields && o->type == wpobjMergeField;
    if (!dropped)
        addChar(char16_t(placeholder(t, "ch")), o);
    if (m_pairs.size() >= size_t(m_limits.maxPairStack)) {
        if (!m_pairWarned)
            warn(QStringLiteral("Zu viele offene Feldpaare; weitere Felder bleiben ohne Ende."));
        m_pairWarned = true;
        return;
    }
    pushPair(o->tag, dropped ? QSharedDataPointer<WpTextObject>() : o);
}

void TWPTOOLSReader::pushPair(int tag, const QSharedDataPointer<WpTextObject> &object)
{
    m_pairs.push_back({tag, object});
    ++m_openPairTags[tag];
}

void TWPTOOLSReader::erasePair(qsizetype k)
{
    const auto count = m_openPairTags.find(m_pairs[size_t(k)].tag);
    if (count != m_openPairTags.end() && --*count <= 0)
        m_openPairTags.erase(count);
    m_pairs.erase(m_pairs.begin() + k);
}

qsizetype TWPTOOLSReader::openPair(int tag) const
{
    // an end that closes nothing is passed over at once, however many pairs are open
    if (!m_openPairTags.contains(tag))
        return -1;
    for (size_t k = m_pairs.size(); k-- > 0;)
        if (m_pairs[k].tag == tag)
            return qsizetype(k);
    return -1;
}

void TWPTOOLSReader::endPair(const Tag &t)
{
    if (m_pairs.empty())
        return;
    if (!m_pairs.back().object) {
        erasePair(qsizetype(m_pairs.size()) - 1);
        return;
    }
    const qsizetype k = openPair(intAttr(t, "tag", 0));
    if (k < 0)
        return;
    QSharedDataPointer<WpTextObject> close = m_pairs[size_t(k)].object;
    if (close) {
        close->embedded.reset();
        close->mode =
            (close->mode & ~quint32(WpTextObject::IsOpening)) | WpTextObject::IsPair | WpTextObject::IsClosing;
        addChar(char16_t(placeholder(t, "ch")), close);
    }
    erasePair(k);
}

void TWPTOOLSReader::standaloneTextObject(const Tag &t)
{
    if (!m_cur)
        return;
    QSharedDataPointer<WpTextObject> o = objectFromTag(t);
    if ((m_opt.noImages && o->type == wpobjImage) || (m_opt.noMergeFields && o->type == wpobjMergeField))
        return;
    if (o->isPair()) {
        if (t.find("tag"))
            o->tag = intAttr(t, "tag", 0);
        if (o->mode & WpTextObject::IsOpening) {
            if (m_pairs.size() < size_t(m_limits.maxPairStack))
                pushPair(o->tag, o);
        } else if (o->mode & WpTextObject::IsClosing) {
            if (const qsizetype k = openPair(o->tag); k >= 0)
                erasePair(k);
        }
    }
    addChar(char16_t(placeholder(t, "ch")), o);
}

void TWPTOOLSReader::openTextObject(const Tag &t)
{
    m_pendingObject = objectFromTag(t);
    m_pendingCode = char16_t(placeholder(t, t.find("ch") ? "ch" : "anchor"));
    m_pendingData = rawAttr(t, "data");
    m_pendingType = nameAttr(t, "type");
    m_binary.clear();
    m_binaryTruncated = false;
    if (m_pendingData.contains(QLatin1String("-embedded"), Qt::CaseInsensitive)) {
        const qint64 size = intAttr(t, "size", -1);
        if (size < 0 || size > m_size - m_pos || size > m_limits.maxBinaryBytes) {
            warn(QStringLiteral("Ein eingebettetes Objekt hat eine ungültige Größe und wurde verworfen."));
            m_pendingObject.reset();
            // what follows is read as text up to the closing tag
            return;
        }
        m_binary = QByteArray(m_data + m_pos, qsizetype(size));
        m_pos += qsizetype(size);
        return;
    }
    m_base64Mode = true;
}

void TWPTOOLSReader::closeTextObject()
{
    if (!m_pendingObject)
        return;
    QSharedDataPointer<WpTextObject> o = m_pendingObject;
    m_pendingObject.reset();
    if (m_binaryTruncated)
        warn(QStringLiteral("Ein eingebettetes Objekt ist zu groß und wurde gekürzt."));
    if (m_pendingData.left(12).compare(QLatin1String("wpvcl-binary"), Qt::CaseInsensitive) == 0) {
        if (m_opt.noImages && o->type == wpobjImage)
            return;
        const bool raw = m_pendingData.contains(QLatin1String("embedded"), Qt::CaseInsensitive);
        const QByteArray bytes = raw ? m_binary : base64::decode(m_binary, m_limits.maxBinaryBytes);
        const QByteArray format = pictureFormatOf(m_pendingType);
        if (!format.isEmpty()) {
            WpEmbeddedObject e;
            e.pictureFormat = format;
            e.pictureData = bytes;
            o->embedded = e;
        } else {
            WpEmbeddedObject e;
            QString why;
            if (objectstream::read(bytes, m_pendingType, &e, &why))
                o->embedded = e;
            else
                warn(QStringLiteral("Ein eingebettetes Objekt konnte nicht gelesen werden (%1).").arg(why));
        }
    }
    m_binary.clear();
    if ((m_opt.noMergeFields && o->type == wpobjMergeField))
        return;
    addChar(m_pendingCode, o);
}

void TWPTOOLSReader::readBinaryVariable(const QString &name)
{
    qsizetype i = m_pos;
    while (i < m_size && (m_data[i] == ' ' || m_data[i] == '<' || m_data[i] == '!' || m_data[i] == '-' ||
                          m_data[i] == '\r' || m_data[i] == '\n' || m_data[i] == '\t'))
        ++i;
    const qsizetype start = i;
    // base64 characters, blanks and the line breaks of the base64 lines
    while (i < m_size && (base64::digit(m_data[i]) >= 0 || m_data[i] == ' ' || m_data[i] == '\r' || m_data[i] == '\n' ||
                          m_data[i] == '\t'))
        ++i;
    bool truncated = false;
    const QByteArray data = base64::decode(m_data + start, i - start, m_limits.maxBinaryBytes, &truncated);
    if (truncated)
        warn(QStringLiteral("Die Dokumentvariable %1 ist zu groß und wurde gekürzt.").arg(name));
    while (i < m_size && (m_data[i] == ' ' || m_data[i] == '>' || m_data[i] == '-'))
        ++i;
    m_pos = i;
    m_doc->setBinaryVariable(name, data);
}

} // namespace kv::wp
