#include "wp/model/WpForeignImport.h"

#include "wp/model/WpRtfReader.h"

#include "base/KVCodec.h"

#include <QStringDecoder>

#include <QTextDocument>
#include <cctype>

namespace kv::wp {

namespace {
QByteArray leading(const QByteArray &bytes)
{
    QByteArray head = bytes.left(512).trimmed();
    if (head.startsWith("\xEF\xBB\xBF"))
        head = head.mid(3).trimmed();
    return head;
}
} // namespace

bool WpForeignImport::isRtf(const QByteArray &bytes)
{
    return WpRtfReader::rtfStart(bytes) >= 0; // the reader's own rule, so that what is taken for RTF reads
}

bool WpForeignImport::isHtml(const QByteArray &bytes)
{
    const QByteArray head = leading(bytes).toLower();
    return head.startsWith("<!doctype html") || head.startsWith("<html") || head.contains("<body");
}

void WpForeignImport::fromLines(const QString &text, WpDocument *document)
{
    *document = WpDocument();
    QString t = text;
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const QStringList lines = t.split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        WpParagraph p;
        p.appendText(line);
        document->body.push_back(std::move(p));
    }
    while (document->body.size() > 1 && document->body.back().chars.empty())
        document->body.pop_back();
}

bool WpForeignImport::readPlainText(const QByteArray &bytes, WpDocument *document)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (utf8.hasError())
        text = kv::fromWindows1252(bytes);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    fromLines(text, document);
    return true;
}

namespace {
// The depth of open elements, as far as a quick look at the tags tells: elements that never take
// contents or that close themselves when the next one starts do not count. Qt's HTML reader takes time
// growing with the square of this depth.
int htmlNestingDepth(const QByteArray &bytes, int limit)
{
    static const char *const flat[] = {"br", "img", "hr", "meta", "link", "input", "col", "area",   "base",  "wbr",
                                       "p",  "li",  "td", "th",   "tr",   "dt",    "dd",  "option", "param", "source"};
    int depth = 0;
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (bytes[i] != '<')
            continue;
        if (bytes.mid(i, 4) == "<!--") {
            const qsizetype end = bytes.indexOf("-->", i + 4);
            if (end < 0)
                break;
            i = end + 2;
            continue;
        }
        qsizetype j = i + 1;
        const bool closing = j < n && bytes[j] == '/';
        if (closing)
            ++j;
        qsizetype k = j;
        while (k < n && std::isalnum(static_cast<unsigned char>(bytes[k])))
            ++k;
        if (k == j)
            continue;
        const QByteArray name = bytes.mid(j, k - j).toLower();
        const qsizetype end = bytes.indexOf('>', k);
        if (end < 0)
            break;
        const bool selfClosing = bytes[end - 1] == '/';
        i = end;
        bool counts = !selfClosing;
        for (const char *f : flat)
            if (name == f)
                counts = false;
        if (!counts)
            continue;
        if (closing)
            depth = qMax(0, depth - 1);
        else if (++depth > limit)
            return depth;
    }
    return depth;
}
} // namespace

bool WpForeignImport::readHtml(const QByteArray &bytes, WpDocument *document)
{
    constexpr int MaxNesting = 256;
    if (htmlNestingDepth(bytes, MaxNesting) > MaxNesting)
        return false;
    QTextDocument d;
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString html = utf8.decode(bytes);
    if (utf8.hasError())
        html = kv::fromWindows1252(bytes);
    d.setHtml(html);
    fromLines(d.toPlainText().replace(QChar::ParagraphSeparator, QLatin1Char('\n')), document);
    return true;
}

bool WpForeignImport::readRtf(const QByteArray &bytes, WpDocument *document)
{
    return WpRtfReader::read(bytes, document);
}

} // namespace kv::wp
