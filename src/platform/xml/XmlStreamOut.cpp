#include "platform/xml/XmlStreamOut.h"

#include <array>
#include <cstring>

namespace kv {

namespace {

constexpr char kDeclaration[] = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n";

// The ASCII characters written as they are in texts and in attributes (nearly every character of a grade file),
// so that the loop over a text tests one table entry per character.
struct PlainAscii
{
    std::array<bool, 128> text{};
    std::array<bool, 128> attribute{};
    constexpr PlainAscii()
    {
        for (int c = 0x20; c < 0x80; ++c) {
            const bool markup = c == '&' || c == '<' || c == '>';
            text[size_t(c)] = !markup;
            attribute[size_t(c)] = !markup && c != '"';
        }
        text['\t'] = true;
        text['\n'] = true;
    }
};
constexpr PlainAscii kPlain;

// Writes s at p; returns the end.
char *put(char *p, const char *s, qsizetype n)
{
    std::memcpy(p, s, size_t(n));
    return p + n;
}

// The UTF-8 bytes of the characters at or above U+0080 that XML 1.0 can hold; every other one as "?". The ASCII
// characters the caller handles. Returns the end; *i moves past a surrogate pair.
char *putWide(char *p, const char16_t *in, qsizetype n, qsizetype *i)
{
    const char16_t c = in[*i];
    if (c < 0x800) {
        *p++ = char(0xC0 | (c >> 6));
        *p++ = char(0x80 | (c & 0x3F));
    } else if (QChar::isSurrogate(c)) {
        if (QChar::isHighSurrogate(c) && *i + 1 < n && QChar::isLowSurrogate(in[*i + 1])) {
            const char32_t u = QChar::surrogateToUcs4(c, in[++*i]);
            *p++ = char(0xF0 | (u >> 18));
            *p++ = char(0x80 | ((u >> 12) & 0x3F));
            *p++ = char(0x80 | ((u >> 6) & 0x3F));
            *p++ = char(0x80 | (u & 0x3F));
        } else {
            *p++ = '?';
        }
    } else if (c >= 0xFFFE) {
        *p++ = '?';
    } else {
        *p++ = char(0xE0 | (c >> 12));
        *p++ = char(0x80 | ((c >> 6) & 0x3F));
        *p++ = char(0x80 | (c & 0x3F));
    }
    return p;
}

} // namespace

XmlStreamOut::XmlStreamOut(qsizetype expectedSize)
{
    m_open.reserve(16);
    const qsizetype n = qsizetype(sizeof(kDeclaration)) - 1;
    char *p = room(qMax(expectedSize, n + 256));
    put(p, kDeclaration, n);
    m_used = n;
}

void XmlStreamOut::grow(qsizetype n)
{
    m_size = qMax(m_used + n, m_size * 2);
    m_bytes.resize(m_size);
    m_data = m_bytes.data();
}

void XmlStreamOut::writeName(QStringView name)
{
    const qsizetype n = name.size();
    char *p = room(3 * n);
    const char16_t *in = name.utf16();
    for (qsizetype i = 0; i < n; ++i) {
        if (in[i] < 0x80)
            *p++ = char(in[i]);
        else
            p = putWide(p, in, n, &i);
    }
    m_used = p - m_data;
}

void XmlStreamOut::writeEscaped(QStringView text, bool inAttribute)
{
    const qsizetype n = text.size();
    // No character takes more than six bytes ("&quot;"; a surrogate pair takes four for two).
    char *p = room(6 * n);
    const char16_t *in = text.utf16();
    const std::array<bool, 128> &plain = inAttribute ? kPlain.attribute : kPlain.text;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = in[i];
        if (c >= 0x80) {
            p = putWide(p, in, n, &i);
            continue;
        }
        if (plain[c]) {
            *p++ = char(c);
            continue;
        }
        switch (c) {
        case '&':
            p = put(p, "&amp;", 5);
            break;
        case '<':
            p = put(p, "&lt;", 4);
            break;
        case '>':
            p = put(p, "&gt;", 4);
            break;
        case '"':
            p = put(p, "&quot;", 6);
            break;
        case '\r':
            // A carriage return would be read back as a line feed.
            p = put(p, "&#13;", 5);
            break;
        case '\n': // in an attribute a line feed or TAB would be read back as a space
            p = put(p, "&#10;", 5);
            break;
        case '\t':
            p = put(p, "&#9;", 4);
            break;
        default: // a control character XML 1.0 cannot hold
            *p++ = '?';
        }
    }
    m_used = p - m_data;
}

void XmlStreamOut::closeStartTag(Open &e)
{
    if (e.tagOpen) {
        *room(1) = '>';
        ++m_used;
        e.tagOpen = false;
    }
}

void XmlStreamOut::startElement(QStringView name)
{
    if (!m_open.empty()) {
        Open &parent = m_open.back();
        closeStartTag(parent);
        if (!parent.hasChildren) {
            *room(1) = '\n';
            ++m_used;
            parent.hasChildren = true;
        }
    }
    const qsizetype depth = qsizetype(m_open.size());
    char *p = room(depth + 1);
    std::memset(p, '\t', size_t(depth));
    p[depth] = '<';
    m_used += depth + 1;
    const qsizetype nameAt = m_used;
    writeName(name);
    m_open.push_back({nameAt, m_used - nameAt, true, false});
}

void XmlStreamOut::attribute(QStringView name, QStringView value)
{
    *room(1) = ' ';
    ++m_used;
    writeName(name);
    put(room(2), "=\"", 2);
    m_used += 2;
    writeEscaped(value, true);
    *room(1) = '"';
    ++m_used;
}

void XmlStreamOut::attribute(QStringView name, qint64 number)
{
    // Digits from the right; a number is written thousands of times per school, so without printf's parsing.
    char digits[24];
    char *end = digits + sizeof digits;
    char *d = end;
    quint64 v = number < 0 ? 0 - quint64(number) : quint64(number);
    do {
        *--d = char('0' + v % 10);
        v /= 10;
    } while (v);
    if (number < 0)
        *--d = '-';
    *room(1) = ' ';
    ++m_used;
    writeName(name);
    char *p = room(end - d + 3);
    p = put(p, "=\"", 2);
    p = put(p, d, end - d);
    *p++ = '"';
    m_used = p - m_data;
}

void XmlStreamOut::text(QStringView text)
{
    if (text.isEmpty() || m_open.empty())
        return;
    closeStartTag(m_open.back());
    writeEscaped(text, false);
}

void XmlStreamOut::endElement()
{
    if (m_open.empty())
        return;
    const Open e = m_open.back();
    m_open.pop_back();
    if (e.tagOpen) {
        put(room(3), "/>\n", 3);
        m_used += 3;
        return;
    }
    const qsizetype depth = e.hasChildren ? qsizetype(m_open.size()) : 0;
    char *p = room(depth + e.nameSize + 4);
    std::memset(p, '\t', size_t(depth));
    p += depth;
    p = put(p, "</", 2);
    p = put(p, m_data + e.nameAt, e.nameSize); // room() has run, so m_data is where the name stands now
    *p++ = '>';
    *p++ = '\n';
    m_used = p - m_data;
}

QByteArray XmlStreamOut::finish()
{
    while (!m_open.empty())
        endElement();
    m_bytes.resize(m_used);
    QByteArray bytes = std::move(m_bytes);
    m_bytes = QByteArray();
    m_data = nullptr;
    m_size = 0;
    m_used = 0;
    return bytes;
}

} // namespace kv
