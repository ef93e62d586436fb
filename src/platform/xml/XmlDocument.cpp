/*
 * Reads XML bytes into an XmlElement tree and writes such a tree back out, and replaces characters
 * that XML cannot hold. parse walks the reader's tokens and keeps a stack of the open elements;
 * new children, attributes and text always go to the innermost one. It rejects DTDs, unknown
 * entity references, a second root, and documents past the element or depth limits.
 * Whitespace-only text around child elements is dropped, so indented files read the same as
 * compact ones. serialize recurses through XmlStreamOut, writing each element's text before its
 * children.
 */
#include "platform/xml/XmlDocument.h"

#include "platform/xml/XmlErrorText.h"
#include "platform/xml/XmlStreamOut.h"

#include <QXmlStreamReader>

namespace kv {

namespace {

bool isXmlChar(char16_t c)
{
    return c == 0x09 || c == 0x0A || c == 0x0D || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD);
}

void writeElement(XmlStreamOut &out, const XmlElement &e)
{
    out.startElement(e.name());
    for (const auto &a : e.attributes())
        out.attribute(a.first, a.second);
    out.text(e.text());
    for (const XmlElement &c : e.children())
        writeElement(out, c);
    out.endElement();
}

// Element and attribute names repeat thousands of times; each distinct name is allocated once.
class NameCache
{
public:
    // Linear search, so each call costs up to 256 comparisons. Once 256 names are stored, new
    // names are still returned but not stored, which keeps the search bounded.
    QString intern(QStringView name)
    {
        for (const QString &n : m_names) {
            if (n == name)
                return n;
        }
        QString n = name.toString();
        if (m_names.size() < 256)
            m_names.push_back(n);
        return n;
    }

private:
    std::vector<QString> m_names;
};

bool isBlank(const QString &s)
{
    for (QChar c : s) {
        if (!c.isSpace())
            return false;
    }
    return true;
}

} // namespace

QString XmlDocument::xmlSafe(const QString &text)
{
    const qsizetype n = text.size();
    const QChar *data = text.constData();
    qsizetype i = 0;
    // The first pass only looks for the first character that needs replacing. If there is none,
    // the input comes back as is, with no new string built.
    for (; i < n; ++i) {
        const char16_t c = data[i].unicode();
        if (c >= 0x20 && c < 0xD800)
            continue; // nearly every character of a grade file
        if (!isXmlChar(c) && !QChar::isSurrogate(c))
            break;
        // A high surrogate followed by a low one is a valid pair, and both halves are skipped. A
        // surrogate without its partner stops the scan.
        if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(text.at(i + 1).unicode())) {
            ++i;
            continue;
        }
        if (QChar::isSurrogate(c))
            break;
    }
    if (i == n)
        return text;
    // Example: "a\x01b" stops at i = 1, keeps "a", then writes "?b", giving "a?b". Each lone
    // surrogate, and U+FFFE and U+FFFF, likewise becomes one '?'.
    QString out = text.left(i);
    out.reserve(n);
    for (; i < n; ++i) {
        const char16_t c = text.at(i).unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(text.at(i + 1).unicode())) {
            out.append(text.at(i));
            out.append(text.at(++i));
        } else if (isXmlChar(c) && !QChar::isSurrogate(c)) {
            out.append(text.at(i));
        } else {
            out.append(QLatin1Char('?'));
        }
    }
    return out;
}

QByteArray XmlDocument::serialize(const XmlElement &root)
{
    XmlStreamOut out;
    writeElement(out, root);
    return out.finish();
}

bool XmlDocument::parse(const QByteArray &bytes, XmlElement &root, QString *error, const Limits &limits)
{
    // On every failure the caller gets an empty root, never a half-built tree.
    root = XmlElement();
    auto fail = [&](const QString &why) {
        root = XmlElement();
        if (error)
            *error = why;
        return false;
    };
    QXmlStreamReader r(bytes);
    r.setNamespaceProcessing(false);
    // Only the innermost open element ever gains children, so the elements the outer entries point
    // to are not moved while they are open.
    std::vector<XmlElement *> stack;
    NameCache names;
    qint64 elements = 0;
    bool haveRoot = false;
    while (!r.atEnd()) {
        switch (r.readNext()) {
        case QXmlStreamReader::DTD:
            return fail(QStringLiteral("Die XML-Datei enthält eine Dokumenttyp-Definition (DTD); "
                                       "solche Dateien werden nicht gelesen."));
        case QXmlStreamReader::EntityReference:
            return fail(QStringLiteral("Die XML-Datei enthält einen unbekannten Entitätsverweis."));
        case QXmlStreamReader::StartElement: {
            // The limits are inclusive: maxElements 3 accepts three elements, and maxDepth 1
            // accepts only the root.
            if (++elements > limits.maxElements)
                return fail(QStringLiteral("Die XML-Datei enthält zu viele Elemente."));
            if (int(stack.size()) >= limits.maxDepth)
                return fail(QStringLiteral("Die XML-Datei ist zu tief verschachtelt."));
            XmlElement *e = nullptr;
            // Blank text read before the parent's first child element is indentation, not content,
            // so it is cleared.
            if (!stack.empty() && stack.back()->children().empty() && isBlank(stack.back()->text()))
                stack.back()->setText(QString()); // layout before the first child element
            if (stack.empty()) {
                if (haveRoot)
                    return fail(QStringLiteral("Die XML-Datei enthält mehr als ein Wurzelelement."));
                haveRoot = true;
                root.setName(r.name().toString());
                e = &root;
            } else {
                e = &stack.back()->addChild(names.intern(r.name()));
            }
            for (const QXmlStreamAttribute &a : r.attributes())
                e->appendAttribute(names.intern(a.qualifiedName()), a.value().toString());
            stack.push_back(e);
            break;
        }
        case QXmlStreamReader::EndElement:
            if (!stack.empty()) {
                XmlElement *e = stack.back();
                // Blank text left on an element that has children is cleared when the element
                // closes. For "<a>\n  <b/>\n</a>", a ends with empty text.
                if (!e->children().empty() && isBlank(e->text()))
                    e->setText(QString());
                stack.pop_back();
            }
            break;
        case QXmlStreamReader::Characters:
            if (!stack.empty()) {
                XmlElement *e = stack.back();
                if (!e->children().empty() && r.isWhitespace())
                    break; // layout between child elements
                // The reader can report one text run as several tokens, so they are joined.
                // Non-blank text between children is kept and concatenated.
                if (e->text().isEmpty())
                    e->setText(r.text().toString());
                else
                    e->setText(e->text() + r.text().toString());
            }
            break;
        default:
            break;
        }
    }
    // Reader errors, such as broken markup or a truncated file, are turned into the message from
    // xmlErrorText.
    if (r.hasError())
        return fail(xmlErrorText(r));
    if (!haveRoot)
        return fail(QStringLiteral("Die XML-Datei enthält kein Wurzelelement."));
    return true;
}

} // namespace kv
