/*
 * Registers an "ini" QSettings format whose read and write hooks turn a SettingsMap into INI text
 * and back. toBytes() groups keys by the part before their first "/" into "[section]" blocks and
 * escapes keys and values; fromBytes() cuts the data into logical lines with nextLine(), splits
 * each at its first unquoted "=", and unescapes key and value, turning "@"-marked texts back into
 * variants through valueOf(). write() passes the bytes to the device and then to
 * AtomicFile::finishWrite, and reports false to QSettings when either step fails. format()
 * registers the hooks once and returns that same format afterwards.
 */
#include "platform/settings/SettingsIniFormat.h"

#include "base/AtomicFile.h"

#include <QDataStream>
#include <QFileDevice>
#include <QStringDecoder>
#include <QStringList>

namespace kv {

namespace {

// Indexed by a nibble (0 to 15) for upper-case hex output; unescapedValue also searches it to turn
// a hex digit back into its value, which is why it upper-cases lower-case digits first.
const char HexDigits[] = "0123456789ABCDEF";

// Counts line breaks as blanks too, so nextLine() skips empty lines together with leading
// indentation.
bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

bool isHexDigit(char16_t c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Keys: letters, digits, "_", "-" and "." stay; "/" becomes "\"; anything else "%XX" or "%UXXXX".
void appendEscapedKey(QByteArray &out, const QString &key)
{
    for (const QChar qc : key) {
        const char16_t c = qc.unicode();
        // "/" separates groups in QSettings keys; inside a written name it becomes "\", and
        // unescapedKey turns every "\" back into "/".
        if (c == '/') {
            out += '\\';
        } else if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
                   c == '.') {
            out += char(c);
        } else if (c <= 0xFF) {
            out += '%';
            out += HexDigits[c / 16];
            out += HexDigits[c % 16];
        } else {
            out += "%U";
            for (int shift = 12; shift >= 0; shift -= 4)
                out += HexDigits[(c >> shift) & 0xF];
        }
    }
}

QString unescapedKey(QByteArrayView bytes)
{
    // Decoding as UTF-8 first means the escapes are resolved on characters, so a name typed by
    // hand with plain UTF-8 letters also reads correctly.
    const QString decoded = QString::fromUtf8(bytes);
    QString out;
    out.reserve(decoded.size());
    qsizetype i = 0;
    while (i < decoded.size()) {
        const QChar c = decoded.at(i);
        if (c == QLatin1Char('\\')) {
            out += QLatin1Char('/');
            ++i;
            continue;
        }
        // A "%" as the last character cannot start an escape and is copied as it stands.
        if (c != QLatin1Char('%') || i == decoded.size() - 1) {
            out += c;
            ++i;
            continue;
        }
        qsizetype first = i + 1;
        int digits = 2;
        if (decoded.at(first) == QLatin1Char('U')) {
            ++first;
            digits = 4;
        }
        bool ok = false;
        // The length is checked before slicing: "%4" at the end, or "%U12" with too few digits,
        // leaves ok false and the "%" is copied literally, the digits following as ordinary text.
        const ushort value =
            first + digits <= decoded.size() ? QStringView(decoded).sliced(first, digits).toUShort(&ok, 16) : 0;
        if (!ok) {
            out += QLatin1Char('%');
            ++i;
            continue;
        }
        // For "%U0142", i moves past the "%", the "U" and four digits, six characters in all.
        out += QChar(value);
        i = first + digits;
    }
    return out;
}

// Gives the text the writer stores for a variant: an invalid variant and a byte array get "@"
// markers that valueOf() recognises, a text holding a NUL character is wrapped in "@String(...)",
// and a text that already starts with "@" gets a second one, so "@home" is stored as "@@home" and
// reads back unchanged.
QString valueText(const QVariant &value)
{
    switch (value.metaType().id()) {
    case QMetaType::UnknownType:
        return QStringLiteral("@Invalid()");
    case QMetaType::QByteArray:
        // Each byte becomes one Latin-1 character; the "@ByteArray(" prefix then makes
        // appendEscapedValue write bytes of 0x7F and above as "\x" escapes instead of UTF-8.
        return QStringLiteral("@ByteArray(") + QString::fromLatin1(value.toByteArray()) + QLatin1Char(')');
    default: {
        QString text = value.toString();
        if (text.contains(QChar::Null))
            return QStringLiteral("@String(") + text + QLatin1Char(')');
        if (text.startsWith(QLatin1Char('@')))
            text.prepend(QLatin1Char('@'));
        return text;
    }
    }
}

// Values: control characters and quotes escaped with "\", texts with ";", "," or "=" or with blanks at either end
// in quotes; other characters as UTF-8, except inside "@ByteArray(...)", where bytes of 0x7F and above are "\x..".
void appendEscapedValue(QByteArray &out, const QString &text)
{
    // Texts with these prefixes carry raw bytes as Latin-1 characters, so their characters are not
    // to be encoded as UTF-8.
    const bool utf8 = !(text.startsWith(QLatin1String("@ByteArray(")) || text.startsWith(QLatin1String("@Variant(")));
    // Remembers where this value starts in out, so quotes can be put around just this value when
    // several list items share one line.
    const qsizetype start = out.size();
    bool needsQuotes = false;
    // The reader takes every hex digit after "\x" (and octal digits after "\0") into the same
    // escape, so a hex digit that follows is escaped too: NUL followed by "ab" is written
    // "\0\x61\x62".
    bool escapeNextIfHexDigit = false;
    QStringEncoder toUtf8(QStringEncoder::Utf8);
    for (const QChar qc : text) {
        const char16_t c = qc.unicode();
        if (c == ';' || c == ',' || c == '=')
            needsQuotes = true;
        if (escapeNextIfHexDigit && isHexDigit(c)) {
            // QByteArray::number gives lower-case digits without padding, e.g. "\x61".
            out += "\\x" + QByteArray::number(uint(c), 16);
            continue;
        }
        escapeNextIfHexDigit = false;
        switch (c) {
        case 0:
            out += "\\0";
            escapeNextIfHexDigit = true;
            break;
        case '\a':
            out += "\\a";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\v':
            out += "\\v";
            break;
        case '"':
        case '\\':
            out += '\\';
            out += char(c);
            break;
        default:
            // Remaining control characters below 0x20, and in byte mode every unit from 0x7F up,
            // are written as "\x" escapes and arm the hex-digit rule above.
            if (c <= 0x1F || (c >= 0x7F && !utf8)) {
                out += "\\x" + QByteArray::number(uint(c), 16);
                escapeNextIfHexDigit = true;
            } else if (utf8) {
                out += toUtf8(QStringView(&qc, 1));
            } else {
                out += char(c);
            }
        }
    }
    // Quotes are added when the text holds ";", "," or "=", which would cut or split it, or when
    // its escaped form starts or ends with a blank, which the reader would trim; " a" is written
    // as "\" a\"".
    if (needsQuotes || (start < out.size() && (out.at(start) == ' ' || out.back() == ' '))) {
        out.insert(start, '"');
        out += '"';
    }
}

// Trims blanks and tabs at the end but never below limit, so trailing blanks that came from
// escapes or quotes survive.
void chopTrailingSpaces(QString &s, qsizetype limit)
{
    qsizetype n = s.size();
    while (n > limit && (s.at(n - 1) == QLatin1Char(' ') || s.at(n - 1) == QLatin1Char('\t')))
        --n;
    s.truncate(n);
}

// A value as QSettings' INI reader takes it apart: escapes, quoted parts, and "," outside quotes separating the
// items of a string list. True when it is a list (items in list), else the text is in text.
bool unescapedValue(QByteArrayView in, QString &text, QStringList &list)
{
    // Each pair is the letter after "\" and the character it stands for.
    static const char escapes[][2] = {{'a', '\a'}, {'b', '\b'}, {'f', '\f'}, {'n', '\n'},  {'r', '\r'}, {'t', '\t'},
                                      {'v', '\v'}, {'"', '"'},  {'?', '?'},  {'\'', '\''}, {'\\', '\\'}};
    bool isList = false;
    bool inQuotes = false;
    // An item with any quoted part is not trimmed at its end at all.
    bool quoted = false;
    QStringDecoder fromUtf8(QStringDecoder::Utf8);
    qsizetype i = 0;
    auto skipSpaces = [&] {
        while (i < in.size() && (in.at(i) == ' ' || in.at(i) == '\t'))
            ++i;
    };
    skipSpaces();
    // Text up to chopLimit came from escapes or quotes and must keep its blanks; only plain text
    // after it may be trimmed.
    qsizetype chopLimit = text.size();
    while (i < in.size()) {
        const char c = in.at(i);
        if (c == '\\') {
            ++i;
            if (i >= in.size())
                break;
            const char e = in.at(i++);
            bool simple = false;
            for (const auto &pair : escapes) {
                if (e == pair[0]) {
                    text += QLatin1Char(pair[1]);
                    simple = true;
                    break;
                }
            }
            if (simple) {
                chopLimit = text.size();
                continue;
            }
            // "\x" reads any number of hex digits, an octal escape any number of octal digits,
            // kept in 16 bits: "\x41" and "\101" both give "A".
            if (e == 'x' || (e >= '0' && e <= '7')) {
                const bool hex = e == 'x';
                char16_t value = hex ? 0 : char16_t(e - '0');
                if (hex && (i >= in.size() || !isHexDigit(uchar(in.at(i))))) {
                    chopLimit = text.size(); // "\x" without digits stands for nothing
                    continue;
                }
                while (i < in.size()) {
                    const char d = in.at(i);
                    if (hex && isHexDigit(uchar(d)))
                        value = char16_t((value << 4) + QByteArrayView(HexDigits).indexOf(char(d >= 'a' ? d - 32 : d)));
                    else if (!hex && d >= '0' && d <= '7')
                        value = char16_t((value << 3) + (d - '0'));
                    else
                        break;
                    ++i;
                }
                text += QChar(value);
            } else if (e == '\n' || e == '\r') {
                // A line continued with "\" at its end.
                if (i < in.size() && (in.at(i) == '\n' || in.at(i) == '\r') && in.at(i) != e)
                    ++i;
            }
            // A line break escaped with "\" adds nothing to the text and only ends the trimming
            // range here.
            chopLimit = text.size();
            continue;
        }
        // The quote itself is dropped; after a closing quote, blanks are skipped, so the value "a"
        // b reads as "ab".
        if (c == '"') {
            ++i;
            quoted = true;
            inQuotes = !inQuotes;
            if (!inQuotes) {
                skipSpaces();
                chopLimit = text.size();
            }
            continue;
        }
        // An unquoted comma ends one list item: the value "a , b" gives the items "a" and "b",
        // each trimmed unless quoted; a value with no such comma is plain text.
        if (c == ',' && !inQuotes) {
            if (!quoted)
                chopTrailingSpaces(text, chopLimit);
            isList = true;
            list.append(text);
            text.clear();
            quoted = false;
            ++i;
            skipSpaces();
            chopLimit = 0;
            continue;
        }
        // Copies the run up to the next backslash, quote or unquoted comma in one piece; these
        // delimiters are single ASCII bytes, so a multi-byte UTF-8 character is never split.
        qsizetype j = i + 1;
        while (j < in.size() && in.at(j) != '\\' && in.at(j) != '"' && (in.at(j) != ',' || inQuotes))
            ++j;
        text += fromUtf8(in.sliced(i, j - i));
        i = j;
    }
    if (!quoted)
        chopTrailingSpaces(text, chopLimit);
    if (isList)
        list.append(text);
    return isList;
}

// Reverses the markers of valueText(): "@ByteArray(...)" to bytes, "@String(...)" to text,
// "@Variant(...)" through a Qt 4.0 data stream, "@Invalid()" to an invalid variant, and "@@" to a
// text with one "@" less; any other text stays a plain string.
QVariant valueOf(const QString &s)
{
    if (s.startsWith(QLatin1Char('@'))) {
        if (s.endsWith(QLatin1Char(')'))) {
            if (s.startsWith(QLatin1String("@ByteArray(")))
                return QVariant(QStringView(s).sliced(11).chopped(1).toLatin1());
            if (s.startsWith(QLatin1String("@String(")))
                return QVariant(QStringView(s).sliced(8).chopped(1).toString());
            if (s.startsWith(QLatin1String("@Variant("))) {
                QByteArray bytes = QStringView(s).sliced(9).chopped(1).toLatin1();
                QDataStream stream(&bytes, QIODevice::ReadOnly);
                stream.setVersion(QDataStream::Qt_4_0);
                QVariant v;
                stream >> v;
                return v;
            }
            if (s == QLatin1String("@Invalid()"))
                return QVariant();
        }
        if (s.startsWith(QLatin1String("@@")))
            return QVariant(s.sliced(1));
    }
    return QVariant(s);
}

// The next logical line as QSettings' INI reader cuts it: blank lines and ";" comments skipped, quotes may span
// lines, "\" escapes the next character (a line break too). equals: the first "=" outside quotes, or -1.
bool nextLine(QByteArrayView data, qsizetype &pos, qsizetype &lineStart, qsizetype &lineLen, qsizetype &equals)
{
    const qsizetype size = data.size();
    bool inQuotes = false;
    equals = -1;
    // Leading whitespace, including any blank lines, is skipped before the logical line starts.
    lineStart = pos;
    while (lineStart < size && isSpace(data.at(lineStart)))
        ++lineStart;
    qsizetype i = lineStart;
    while (i < size) {
        const char c = data.at(i++);
        if (c == '=') {
            if (!inQuotes && equals == -1)
                equals = i - 1;
        } else if (c == '\n' || c == '\r') {
            if (i == lineStart + 1) {
                ++lineStart;
            } else if (!inQuotes) {
                --i;
                break;
            }
        } else if (c == '\\') {
            // The byte after "\" is taken unexamined, so an escaped quote, "=" or line break does
            // not count; a "\r\n" or "\n\r" pair after it is consumed as one break.
            if (i < size) {
                const char next = data.at(i++);
                if (i < size && ((next == '\n' && data.at(i) == '\r') || (next == '\r' && data.at(i) == '\n')))
                    ++i;
            }
        } else if (c == '"') {
            inQuotes = !inQuotes;
        } else if (c == ';') {
            if (i == lineStart + 1) {
                while (i < size && data.at(i) != '\n' && data.at(i) != '\r')
                    ++i;
                while (i < size && isSpace(data.at(i)))
                    ++i;
                lineStart = i;
            } else if (!inQuotes) {
                --i;
                break;
            }
        }
    }
    // pos stays on the terminating break or ";" so the next call starts from there.
    pos = i;
    lineLen = i - lineStart;
    // A zero length means no further logical line, which ends the loop in fromBytes().
    return lineLen > 0;
}

} // namespace

QSettings::Format SettingsIniFormat::format()
{
    // A static local is initialised once, so the format is registered a single time and every call
    // returns the same value.
    static const QSettings::Format registered =
        QSettings::registerFormat(QStringLiteral("ini"), &SettingsIniFormat::read, &SettingsIniFormat::write);
    return registered;
}

QByteArray SettingsIniFormat::toBytes(const QSettings::SettingsMap &map)
{
    // Keys without a section first (as "[General]"), then the sections in the order of the map.
    QList<QString> sections;
    // Keeps iterators into the key-ordered map per section, so keys within a section come out in
    // map order; each section is listed at its first key, and the unnamed one is put first.
    QMap<QString, QList<QSettings::SettingsMap::const_iterator>> bySection;
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        const qsizetype slash = it.key().indexOf(QLatin1Char('/'));
        const QString section = slash < 0 ? QString() : it.key().left(slash);
        if (!bySection.contains(section)) {
            if (section.isEmpty())
                sections.prepend(section);
            else
                sections.append(section);
        }
        bySection[section].append(it);
    }
    QByteArray out;
    bool first = true;
    for (const QString &section : std::as_const(sections)) {
        QByteArray header;
        appendEscapedKey(header, section);
        // Keys without a section go under "[General]"; a real section called "general" in any
        // letter case is written "[%General]" so the reader keeps it apart.
        if (header.isEmpty())
            header = "[General]";
        else if (header.compare("general", Qt::CaseInsensitive) == 0)
            header = "[%General]";
        else
            header = '[' + header + ']';
        // A blank line separates sections.
        if (!first)
            out += '\n';
        first = false;
        out += header + '\n';
        for (const auto &it : bySection.value(section)) {
            const qsizetype slash = it.key().indexOf(QLatin1Char('/'));
            appendEscapedKey(out, slash < 0 ? it.key() : it.key().mid(slash + 1));
            out += '=';
            const QVariant &value = it.value();
            // List items are escaped one by one and joined with ", "; an empty list is written as
            // "@Invalid()".
            if (value.metaType().id() == QMetaType::QStringList) {
                const QStringList items = value.toStringList();
                if (items.isEmpty())
                    out += "@Invalid()";
                for (qsizetype i = 0; i < items.size(); ++i) {
                    if (i > 0)
                        out += ", ";
                    appendEscapedValue(out, items.at(i));
                }
            } else {
                appendEscapedValue(out, valueText(value));
            }
            out += '\n';
        }
    }
    return out;
}

QSettings::SettingsMap SettingsIniFormat::fromBytes(const QByteArray &bytes)
{
    QSettings::SettingsMap map;
    QByteArrayView data(bytes);
    // A leading UTF-8 byte-order mark is skipped.
    if (data.startsWith("\xEF\xBB\xBF"))
        data = data.sliced(3);
    QString section; // with its trailing "/", empty for "[General]"
    qsizetype pos = 0, lineStart = 0, lineLen = 0, equals = -1;
    while (nextLine(data, pos, lineStart, lineLen, equals)) {
        const QByteArrayView line = data.sliced(lineStart, lineLen);
        // The section name runs to the first "]", or to the line end when there is none, and is
        // trimmed.
        if (line.startsWith('[')) {
            const qsizetype close = line.indexOf(']');
            const QByteArrayView name = (close < 0 ? line.sliced(1) : line.sliced(1, close - 1)).trimmed();
            // "[General]" clears the prefix; "[%General]" gives the prefix "General/".
            if (name.compare("general", Qt::CaseInsensitive) == 0)
                section.clear();
            else if (name.compare("%general", Qt::CaseInsensitive) == 0)
                section = QString::fromLatin1(name.sliced(1)) + QLatin1Char('/');
            else
                section = unescapedKey(name) + QLatin1Char('/');
            continue;
        }
        if (equals < 0)
            continue; // neither a section nor a value
        // A later line with the same full key replaces the earlier one in the map.
        const QString key = section + unescapedKey(data.sliced(lineStart, equals - lineStart).trimmed());
        QString text;
        QStringList list;
        // The value runs from after the "=" to the end of the logical line.
        if (unescapedValue(data.sliced(equals + 1, lineStart + lineLen - equals - 1), text, list))
            map.insert(key, list);
        else
            map.insert(key, valueOf(text));
    }
    return map;
}

bool SettingsIniFormat::read(QIODevice &device, QSettings::SettingsMap &map)
{
    // Lines that are neither sections nor values are skipped, so reading always succeeds.
    map = fromBytes(device.readAll());
    return true;
}

bool SettingsIniFormat::write(QIODevice &device, const QSettings::SettingsMap &map)
{
    const QByteArray bytes = toBytes(map);
    // A short write returns false before the file is finished.
    if (device.write(bytes) != bytes.size())
        return false;
    // Returning false keeps QSettings from putting the unfinished file in place of the old one.
    auto *file = qobject_cast<QFileDevice *>(&device);
    // A device that is not a file needs no finishing; for a file the result of finishWrite
    // decides.
    return !file || AtomicFile::finishWrite(*file);
}

} // namespace kv
