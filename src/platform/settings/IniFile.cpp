#include "platform/settings/IniFile.h"

#include "base/AtomicFile.h"

#include <QFile>
#include <QStringDecoder>

namespace kv {

IniFile::IniFile(IniCodec codec) : m_codec(codec)
{
    m_sections.append(Section{});
}

bool IniFile::load(const QString &fileName)
{
    parse(QByteArray());
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    if (f.size() > MaxFileSize) {
        m_error = QStringLiteral("Die Datei ist zu groß.");
        return false;
    }
    const QByteArray bytes = f.read(MaxFileSize + 1);
    if (bytes.size() > MaxFileSize)
        return false;
    parse(bytes);
    return true;
}

void IniFile::parse(const QByteArray &input)
{
    m_sections.clear();
    m_sections.append(Section{});
    // Windows reads INI files saved as "Unicode" (UTF-16 with its byte-order mark) as well; a password file
    // saved so must not lose its passwords. Such a file is written back as UTF-8 with its byte-order mark.
    const bool utf16le = input.startsWith("\xFF\xFE");
    if (utf16le || input.startsWith("\xFE\xFF")) {
        QStringDecoder utf16(utf16le ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE);
        const QString decoded = utf16(input.mid(2));
        parse(QByteArray("\xEF\xBB\xBF") + decoded.toUtf8());
        return;
    }
    m_bom = input.startsWith("\xEF\xBB\xBF");
    const QByteArray bytes = m_bom ? input.mid(3) : input;

    QString text;
    bool nonAscii = false;
    for (char c : bytes)
        if (static_cast<uchar>(c) >= 0x80) {
            nonAscii = true;
            break;
        }
    if (m_bom || nonAscii) {
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString decoded = utf8(bytes);
        if (m_bom || !utf8.hasError()) {
            text = decoded;
            m_encoding = Encoding::Utf8;
        }
    }
    if (text.isNull()) {
        m_encoding = Encoding::SingleByte;
        text = m_codec.decode ? m_codec.decode(bytes) : QString::fromLatin1(bytes);
    }

    Section *current = &m_sections.first();
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        QString line = lines.at(i);
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (i == lines.size() - 1 && line.isEmpty())
            break;
        const QString t = line.trimmed();
        if (t.startsWith(QLatin1Char('[')) && t.endsWith(QLatin1Char(']'))) {
            const QString name = t.mid(1, t.size() - 2).trimmed();
            Section *existing = findSection(name);
            if (existing) {
                current = existing;
            } else {
                m_sections.append(Section{name, {}});
                current = &m_sections.last();
            }
            continue;
        }
        const int eq = line.indexOf(QLatin1Char('='));
        if (t.isEmpty() || t.startsWith(QLatin1Char(';')) || t.startsWith(QLatin1Char('#')) || eq <= 0 ||
            line.left(eq).trimmed().isEmpty()) {
            current->lines.append(Line{QString(), line});
            continue;
        }
        const QString key = line.left(eq).trimmed();
        const QString value = line.mid(eq + 1).trimmed();
        // A repeated key: the first one counts, as Windows reads INI files (an empty "PWProg=" further down
        // must not lift the password above it); the repetition is kept as an inert line.
        if (findKey(*current, key) >= 0)
            current->lines.append(Line{QString(), line});
        else
            current->lines.append(Line{key, value});
    }
}

QByteArray IniFile::toBytes() const
{
    QString text;
    for (const Section &s : m_sections) {
        if (!s.name.isEmpty() || &s != &m_sections.first())
            text += QLatin1Char('[') + s.name + QStringLiteral("]\r\n");
        for (const Line &l : s.lines)
            text += (l.key.isEmpty() ? l.text : l.key + QLatin1Char('=') + l.text) + QStringLiteral("\r\n");
    }
    if (m_encoding == Encoding::Utf8)
        return (m_bom ? QByteArray("\xEF\xBB\xBF") : QByteArray()) + text.toUtf8();
    const QByteArray single = m_codec.encode ? m_codec.encode(text) : text.toLatin1();
    // A value the single-byte code page cannot hold (a folder name with "ş", a school name with "ł") would come
    // back as "?": the file is written as UTF-8 with its byte-order mark instead, which load() reads as such.
    if ((m_codec.decode ? m_codec.decode(single) : QString::fromLatin1(single)) != text)
        return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
    return single;
}

bool IniFile::save(const QString &fileName)
{
    QString reason;
    if (!saveAtomically(fileName, toBytes(), &reason)) {
        m_error = reason;
        return false;
    }
    m_error.clear();
    return true;
}

const IniFile::Section *IniFile::findSection(const QString &name) const
{
    for (const Section &s : m_sections)
        if (s.name.compare(name, Qt::CaseInsensitive) == 0)
            return &s;
    return nullptr;
}

IniFile::Section *IniFile::findSection(const QString &name)
{
    for (Section &s : m_sections)
        if (s.name.compare(name, Qt::CaseInsensitive) == 0)
            return &s;
    return nullptr;
}

int IniFile::findKey(const Section &s, const QString &key)
{
    for (int i = 0; i < s.lines.size(); ++i)
        if (!s.lines.at(i).key.isEmpty() && s.lines.at(i).key.compare(key, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

bool IniFile::contains(const QString &section, const QString &key) const
{
    const Section *s = findSection(section);
    return s && findKey(*s, key) >= 0;
}

namespace {

bool enclosedInQuotes(const QString &text)
{
    return text.size() >= 2 && (text.front() == QLatin1Char('"') || text.front() == QLatin1Char('\'')) &&
           text.back() == text.front();
}

} // namespace

QString IniFile::value(const QString &section, const QString &key, const QString &def) const
{
    const Section *s = findSection(section);
    if (!s)
        return def;
    const int at = findKey(*s, key);
    if (at < 0)
        return def;
    // Windows reads a value enclosed in single or double quotes without them (PWProg="geheim" is geheim).
    const QString &text = s->lines.at(at).text;
    return enclosedInQuotes(text) ? text.mid(1, text.size() - 2) : text;
}

void IniFile::setValue(const QString &section, const QString &key, const QString &value)
{
    // Values are single lines; a line break would split the entry.
    QString clean = value;
    clean.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    // Reading drops the blanks around a value and one pair of enclosing quotes: such a value is written in
    // quotes of its own, so it reads back as it was (a text-end mark " •/•" keeps its blank).
    if (!clean.isEmpty() && (clean.front().isSpace() || clean.back().isSpace() || enclosedInQuotes(clean)))
        clean = QLatin1Char('"') + clean + QLatin1Char('"');
    Section *s = findSection(section);
    if (!s) {
        m_sections.append(Section{section, {}});
        s = &m_sections.last();
    }
    const int at = findKey(*s, key);
    if (at >= 0)
        s->lines[at].text = clean;
    else
        s->lines.append(Line{key, clean});
}

void IniFile::remove(const QString &section, const QString &key)
{
    Section *s = findSection(section);
    if (!s)
        return;
    const int at = findKey(*s, key);
    if (at >= 0)
        s->lines.removeAt(at);
}

QStringList IniFile::sections() const
{
    QStringList out;
    for (const Section &s : m_sections)
        if (!s.name.isEmpty())
            out << s.name;
    return out;
}

QStringList IniFile::keys(const QString &section) const
{
    QStringList out;
    if (const Section *s = findSection(section))
        for (const Line &l : s->lines)
            if (!l.key.isEmpty())
                out << l.key;
    return out;
}

QString IniFile::sectionOf(const QString &key) const
{
    for (const Section &s : m_sections)
        if (findKey(s, key) >= 0)
            return s.name;
    return QString();
}

} // namespace kv
