/*
 * Parses the form list into raw lines and their entries, cleans names taken from the list or typed
 * by a user, and maps an archive name to a server and an address. read keeps lines and entries
 * index-aligned, so a caller can change or write back line i for entry i.
 */
#include "reportcore/FormCollectionList.h"

#include "base/KVCodec.h"
#include "core/KVText.h"

namespace kv {

namespace {

// C0 controls, DEL and the C1 range 0x80–0x9F.
bool isControl(QChar c)
{
    return c.unicode() < 0x20 || c.unicode() == 0x7F || (c.unicode() >= 0x80 && c.unicode() < 0xA0);
}

QString withoutControls(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text)
        if (!isControl(c))
            out.append(c);
    return out;
}

// Delphi's Trim: blanks and control characters at both ends.
QString trimmed(const QString &text)
{
    qsizetype from = 0, to = text.size();
    // Everything up to U+0020 counts as blank here, controls included, e.g. "\t x \x01" gives "x".
    while (from < to && text.at(from).unicode() <= 0x20)
        ++from;
    while (to > from && text.at(to - 1).unicode() <= 0x20)
        --to;
    return text.mid(from, to - from);
}

} // namespace

FormCollectionList::ReadResult FormCollectionList::read(const QByteArray &bytes)
{
    ReadResult r;
    // Checked on the raw bytes, before decoding.
    if (bytes.size() > kMaxBytes) {
        r.error = QStringLiteral("Die Formularliste ist zu groß.");
        return r;
    }
    // A school's own server may serve the list as UTF-8, with or without a byte-order mark.
    const QString text = decodeImportedText(bytes);
    qsizetype start = 0;
    const qsizetype n = text.size();
    while (start < n) {
        qsizetype end = start;
        while (end < n && text.at(end) != QLatin1Char('\r') && text.at(end) != QLatin1Char('\n'))
            ++end;
        // Tested before appending, so the list is refused at line kMaxLines + 1 and no partial
        // lines are returned.
        if (r.lines.size() >= kMaxLines) {
            r.lines.clear();
            r.error = QStringLiteral("Die Formularliste hat zu viele Zeilen.");
            return r;
        }
        r.lines.append(text.mid(start, end - start));
        // CR LF counts as one break. "a\r\nb\n" gives "a","b", while "a\n\nb" gives "a","","b". A
        // final break leaves start at n and adds no empty line.
        if (end < n && text.at(end) == QLatin1Char('\r') && end + 1 < n && text.at(end + 1) == QLatin1Char('\n'))
            ++end;
        start = end + 1;
    }
    r.entries.reserve(r.lines.size());
    for (const QString &line : std::as_const(r.lines)) {
        Entry e;
        e.name = withoutControls(GetField(line, QLatin1Char(';'), 1));
        e.archive = GetField(line, QLatin1Char(';'), 3);
        // Only exactly "1" ticks; " 1" or "2" do not.
        e.checked = GetField(line, QLatin1Char(';'), 4) == QLatin1String("1");
        r.entries.append(e);
    }
    r.ok = true;
    return r;
}

QString FormCollectionList::plainFileName(const QString &name)
{
    QString n = name;
    n.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // lastIndexOf gives -1 without a separator, so mid(0) keeps the whole name. "x\\y/ZOL-1.kvz "
    // gives "ZOL-1.kvz".
    n = trimmed(withoutControls(n.mid(n.lastIndexOf(QLatin1Char('/')) + 1)));
    if (n == QLatin1String(".") || n == QLatin1String(".."))
        return {};
    return n;
}

QString FormCollectionList::formNumberArchive(const QString &typed)
{
    // Only ends are trimmed, e.g. " 42 " gives "ZOL-42.kvz".
    return QStringLiteral("ZOL-") + trimmed(typed) + QStringLiteral(".kvz");
}

FormCollectionList::Location FormCollectionList::location(const QString &archiveName)
{
    // Tested first. "ZOL-" and "ZO6-" names contain no "ZO-" and go to "/formulare/zol/".
    if (archiveName.contains(QLatin1String("ZO5-")))
        return {Server::Web, QStringLiteral("/software/download/fm_zo5/") + archiveName};
    if (archiveName.contains(QLatin1String("ZO-")))
        return {Server::Download, QStringLiteral("/formulare/zo/") + archiveName};
    return {Server::Download, QStringLiteral("/formulare/zol/") + archiveName};
}

QUrl FormCollectionList::serverUrl(const QString &base, const QString &path)
{
    const QString b = base.trimmed();
    if (b.isEmpty())
        return {};
    QUrl url(b, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return {};
    QString prefix = url.path();
    while (prefix.endsWith(QLatin1Char('/')))
        prefix.chop(1);
    url.setPath(prefix + path, QUrl::DecodedMode);
    // Any query or fragment of base is dropped.
    url.setQuery(QString());
    url.setFragment(QString());
    return url;
}

} // namespace kv
