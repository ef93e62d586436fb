#include "gradefile/PlainXmlScanner.h"

#include <cstring>

namespace kv {

namespace {

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool isNameStart(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

bool isNameChar(char c)
{
    return isNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

// Length of the UTF-8 sequence at p when it is a character that XML 1.0 allows (0 otherwise), *cp its code point.
// Beyond the encoding rules this refuses U+FFFE and U+FFFF, which QXmlStreamReader refuses, and the same pair in
// every other plane, where refusing costs nothing but a slower read.
int utf8Char(const char *p, const char *end, char32_t *cp)
{
    const auto byte = [p](int i) { return char32_t(static_cast<unsigned char>(p[i])); };
    const auto follows = [&](int i) { return (byte(i) & 0xC0) == 0x80; };
    const char32_t c = byte(0);
    if (c < 0xC2)
        return 0; // ASCII is handled by the callers; a lone continuation byte or an overlong form
    if (c < 0xE0) {
        if (end - p < 2 || !follows(1))
            return 0;
        *cp = ((c & 0x1F) << 6) | (byte(1) & 0x3F);
        return 2;
    }
    if (c < 0xF0) {
        if (end - p < 3 || !follows(1) || !follows(2))
            return 0;
        *cp = ((c & 0x0F) << 12) | ((byte(1) & 0x3F) << 6) | (byte(2) & 0x3F);
        if (*cp < 0x800 || (*cp >= 0xD800 && *cp <= 0xDFFF) || *cp >= 0xFFFE)
            return 0;
        return 3;
    }
    if (c < 0xF5) {
        if (end - p < 4 || !follows(1) || !follows(2) || !follows(3))
            return 0;
        *cp = ((c & 0x07) << 18) | ((byte(1) & 0x3F) << 12) | ((byte(2) & 0x3F) << 6) | (byte(3) & 0x3F);
        if (*cp < 0x10000 || *cp > 0x10FFFF || (*cp & 0xFFFE) == 0xFFFE)
            return 0;
        return 4;
    }
    return 0;
}

// Length of the character reference ("&#228;", "&#xE4;") at p when it names a character that XML 1.0 allows
// (0 otherwise: no reference, a forbidden character, an unusual form), *cp the character.
int characterReference(const char *p, const char *end, char32_t *cp)
{
    if (end - p < 4 || p[1] != '#')
        return 0;
    const bool hex = p[2] == 'x';
    const char *q = p + (hex ? 3 : 2);
    const char *digits = q;
    char32_t value = 0;
    for (; q < end && q - digits < 8; ++q) {
        const char c = *q;
        int digit = -1;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (hex && c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (hex && c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        if (digit < 0)
            break;
        value = value * (hex ? 16 : 10) + char32_t(digit);
    }
    if (q == digits || q >= end || *q != ';')
        return 0;
    const bool allowed = value == 0x9 || value == 0xA || value == 0xD || (value >= 0x20 && value <= 0xD7FF) ||
                         (value >= 0xE000 && value <= 0x10FFFF && (value & 0xFFFE) != 0xFFFE);
    if (!allowed)
        return 0;
    *cp = value;
    return int(q - p) + 1;
}

void appendCodePoint(std::u16string &out, char32_t cp)
{
    if (cp < 0x10000) {
        out.push_back(char16_t(cp));
    } else {
        out.push_back(char16_t(0xD800 + ((cp - 0x10000) >> 10)));
        out.push_back(char16_t(0xDC00 + ((cp - 0x10000) & 0x3FF)));
    }
}

bool startsWith(const char *p, const char *end, const char *prefix)
{
    const size_t n = std::strlen(prefix);
    return size_t(end - p) >= n && std::memcmp(p, prefix, n) == 0;
}

} // namespace

PlainXmlScanner::PlainXmlScanner(const QByteArray &bytes, Handler &handler)
    : m_p(bytes.constData()), m_end(bytes.constData() + bytes.size()), m_handler(handler)
{}

bool PlainXmlScanner::scan(const QByteArray &bytes, Handler &handler)
{
    PlainXmlScanner scanner(bytes, handler);
    return scanner.run();
}

QStringView PlainXmlScanner::attribute(QStringView name) const
{
    for (int i = 0; i < m_attributeCount; ++i) {
        const Attribute &a = m_attributes[size_t(i)];
        if (qsizetype(a.name.size()) == name.size() && QStringView(a.name).compare(name, Qt::CaseInsensitive) == 0)
            return QStringView(a.value.data(), qsizetype(a.value.size()));
    }
    return QStringView();
}

QStringView PlainXmlScanner::attributeName(int i) const
{
    const std::u16string &n = m_attributes[size_t(i)].name;
    return QStringView(n.data(), qsizetype(n.size()));
}

QStringView PlainXmlScanner::attributeValue(int i) const
{
    const std::u16string &v = m_attributes[size_t(i)].value;
    return QStringView(v.data(), qsizetype(v.size()));
}

bool PlainXmlScanner::run()
{
    if (!skipProlog() || !readElement())
        return false;
    while (!m_open.empty()) {
        if (m_p >= m_end)
            return false;
        if (*m_p != '<') {
            const bool decode = m_handler.wantsText();
            bool whitespace = true;
            if (!readText(decode, whitespace))
                return false;
            if (decode)
                m_handler.characters(QStringView(m_text.data(), qsizetype(m_text.size())), whitespace);
            continue;
        }
        if (m_end - m_p < 2)
            return false;
        if (m_p[1] == '/') {
            m_p += 2;
            const char *begin = nullptr;
            const char *end = nullptr;
            if (!readName(begin, end))
                return false;
            const Open &open = m_open.back();
            if (end - begin != open.size || std::memcmp(begin, open.name, size_t(open.size)) != 0)
                return false;
            skipSpace();
            if (m_p >= m_end || *m_p != '>')
                return false;
            ++m_p;
            m_open.pop_back();
            m_handler.endElement();
        } else if (m_p[1] == '!') {
            if (!skipComment())
                return false;
        } else if (!readElement()) {
            return false; // a processing instruction, or no name
        }
    }
    // After the root: layout and comments only.
    for (;;) {
        skipSpace();
        if (m_p >= m_end)
            return true;
        if (!skipComment())
            return false;
    }
}

bool PlainXmlScanner::skipSpace()
{
    const char *start = m_p;
    while (m_p < m_end && isSpace(*m_p))
        ++m_p;
    return m_p != start;
}

bool PlainXmlScanner::skipProlog()
{
    if (startsWith(m_p, m_end, "\xEF\xBB\xBF"))
        m_p += 3; // the byte-order mark that Windows programs put in front of UTF-8
    if (startsWith(m_p, m_end, "<?xml") && m_end - m_p > 5 && isSpace(m_p[5])) {
        if (!readDeclaration())
            return false;
    }
    for (;;) {
        skipSpace();
        if (m_end - m_p < 2 || *m_p != '<')
            return false;
        if (isNameStart(m_p[1]))
            return true;
        if (!skipComment())
            return false; // a doctype, a processing instruction or a stray character
    }
}

bool PlainXmlScanner::readDeclaration()
{
    // <?xml version="1.0"?> with an optional encoding="utf-8"; anything else is left to the full reader.
    m_p += 5;
    int stage = 0; // 0: version expected, 1: encoding allowed, 2: done
    for (;;) {
        const bool spaced = skipSpace();
        if (startsWith(m_p, m_end, "?>")) {
            m_p += 2;
            return stage > 0;
        }
        if (!spaced)
            return false;
        const char *name = m_p;
        while (m_p < m_end && *m_p >= 'a' && *m_p <= 'z')
            ++m_p;
        const QByteArray key(name, qsizetype(m_p - name));
        skipSpace();
        if (m_p >= m_end || *m_p != '=')
            return false;
        ++m_p;
        skipSpace();
        if (m_p >= m_end || (*m_p != '"' && *m_p != '\''))
            return false;
        const char quote = *m_p++;
        const char *value = m_p;
        while (m_p < m_end && *m_p != quote) {
            if (static_cast<unsigned char>(*m_p) < 0x20 || static_cast<unsigned char>(*m_p) >= 0x80)
                return false;
            ++m_p;
        }
        if (m_p >= m_end)
            return false;
        const QByteArray text(value, qsizetype(m_p - value));
        ++m_p;
        if (stage == 0 && key == "version" && text == "1.0")
            stage = 1;
        else if (stage == 1 && key == "encoding" && text.compare("utf-8", Qt::CaseInsensitive) == 0)
            stage = 2;
        else
            return false;
    }
}

bool PlainXmlScanner::skipComment()
{
    if (!startsWith(m_p, m_end, "<!--"))
        return false;
    m_p += 4;
    while (m_p < m_end) {
        const char c = *m_p;
        if (c == '-' && m_end - m_p >= 2 && m_p[1] == '-') {
            // "--" may only close the comment.
            if (m_end - m_p < 3 || m_p[2] != '>')
                return false;
            m_p += 3;
            return true;
        }
        if (static_cast<unsigned char>(c) >= 0x80) {
            char32_t cp = 0;
            const int n = utf8Char(m_p, m_end, &cp);
            if (n == 0)
                return false;
            m_p += n;
            continue;
        }
        if (static_cast<unsigned char>(c) < 0x20 && !isSpace(c))
            return false;
        ++m_p;
    }
    return false;
}

bool PlainXmlScanner::readName(const char *&begin, const char *&end)
{
    if (m_p >= m_end || !isNameStart(*m_p))
        return false;
    begin = m_p++;
    while (m_p < m_end && isNameChar(*m_p))
        ++m_p;
    end = m_p;
    // A prefix (":") or a character beyond ASCII is left to the full reader.
    return m_p < m_end && (isSpace(*m_p) || *m_p == '>' || *m_p == '/' || *m_p == '=');
}

bool PlainXmlScanner::readAttributeValue(std::u16string &out)
{
    out.clear();
    if (m_p >= m_end || (*m_p != '"' && *m_p != '\''))
        return false;
    const char quote = *m_p++;
    while (m_p < m_end) {
        const char c = *m_p;
        if (c == quote) {
            ++m_p;
            return true;
        }
        const auto u = static_cast<unsigned char>(c);
        if (u >= 0x80) {
            char32_t cp = 0;
            const int n = utf8Char(m_p, m_end, &cp);
            if (n == 0)
                return false;
            appendCodePoint(out, cp);
            m_p += n;
            continue;
        }
        // References, "<" (an error) and the characters that attribute values normalise are left to the full reader.
        if (c == '&' || c == '<' || u < 0x20)
            return false;
        out.push_back(char16_t(u));
        ++m_p;
    }
    return false;
}

bool PlainXmlScanner::readElement()
{
    ++m_p; // '<'
    const char *nameBegin = nullptr;
    const char *nameEnd = nullptr;
    if (!readName(nameBegin, nameEnd))
        return false;
    m_attributeCount = 0;
    bool empty = false;
    for (;;) {
        const bool spaced = skipSpace();
        if (m_p >= m_end)
            return false;
        if (*m_p == '>') {
            ++m_p;
            break;
        }
        if (*m_p == '/') {
            if (m_end - m_p < 2 || m_p[1] != '>')
                return false;
            m_p += 2;
            empty = true;
            break;
        }
        const char *begin = nullptr;
        const char *end = nullptr;
        if (!spaced || !readName(begin, end))
            return false;
        if (end - begin >= 3 && (begin[0] | 0x20) == 'x' && (begin[1] | 0x20) == 'm' && (begin[2] | 0x20) == 'l')
            return false; // reserved names, namespace declarations
        skipSpace();
        if (m_p >= m_end || *m_p != '=')
            return false;
        ++m_p;
        skipSpace();
        if (size_t(m_attributeCount) == m_attributes.size())
            m_attributes.emplace_back();
        Attribute &a = m_attributes[size_t(m_attributeCount)];
        a.name.assign(begin, end); // ASCII
        for (int i = 0; i < m_attributeCount; ++i) {
            if (m_attributes[size_t(i)].name == a.name)
                return false; // an attribute given twice
        }
        if (!readAttributeValue(a.value))
            return false;
        ++m_attributeCount;
    }
    m_name.assign(nameBegin, nameEnd);
    if (!m_handler.startElement(QStringView(m_name.data(), qsizetype(m_name.size())), *this))
        return false;
    m_attributeCount = 0;
    if (empty)
        m_handler.endElement();
    else
        m_open.push_back({nameBegin, qsizetype(nameEnd - nameBegin)});
    return true;
}

bool PlainXmlScanner::readText(bool decode, bool &whitespace)
{
    whitespace = true;
    m_text.clear();
    while (m_p < m_end) {
        const char c = *m_p;
        const auto u = static_cast<unsigned char>(c);
        if (c == '<')
            return true;
        if (u >= 0x80) {
            char32_t cp = 0;
            const int n = utf8Char(m_p, m_end, &cp);
            if (n == 0)
                return false;
            whitespace = false;
            if (decode)
                appendCodePoint(m_text, cp);
            m_p += n;
            continue;
        }
        if (c == '&') {
            static const struct
            {
                const char *name;
                char value;
            } entities[] = {{"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
            bool known = false;
            char32_t cp = 0;
            if (const int n = characterReference(m_p, m_end, &cp)) {
                if (decode)
                    appendCodePoint(m_text, cp);
                m_p += n;
                known = true;
            }
            for (const auto &e : entities) {
                if (known)
                    break;
                if (startsWith(m_p, m_end, e.name)) {
                    if (decode)
                        m_text.push_back(char16_t(e.value));
                    m_p += std::strlen(e.name);
                    known = true;
                    break;
                }
            }
            if (!known)
                return false; // other entities, references the scanner leaves to the full reader
            whitespace = false;
            continue;
        }
        if (c == '\r') {
            // Line ends are read as "\n", as every XML reader does.
            if (decode)
                m_text.push_back(u'\n');
            ++m_p;
            if (m_p < m_end && *m_p == '\n')
                ++m_p;
            continue;
        }
        if (u < 0x20) {
            if (c != '\t' && c != '\n')
                return false;
        } else if (c != ' ') {
            whitespace = false;
            if (c == ']' && startsWith(m_p, m_end, "]]>"))
                return false;
        }
        if (decode)
            m_text.push_back(char16_t(u));
        ++m_p;
    }
    return true;
}

} // namespace kv
