#include "platform/xml/XmlDocument.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace kv {

namespace {

bool isXmlChar(char16_t c)
{
    return c == 0x09 || c == 0x0A || c == 0x0D || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD);
}

void writeElement(QXmlStreamWriter &w, const XmlElement &e)
{
    w.writeStartElement(e.name());
    for (const auto &a : e.attributes())
        w.writeAttribute(a.first, XmlDocument::xmlSafe(a.second));
    if (!e.text().isEmpty()) {
        // A carriage return would be read back as a line feed; it is written as a character reference.
        const QString text = XmlDocument::xmlSafe(e.text());
        qsizetype from = 0;
        for (qsizetype cr = text.indexOf(QLatin1Char('\r')); cr >= 0; cr = text.indexOf(QLatin1Char('\r'), from)) {
            if (cr > from)
                w.writeCharacters(text.mid(from, cr - from));
            w.writeEntityReference(QStringLiteral("#13"));
            from = cr + 1;
        }
        if (from < text.size())
            w.writeCharacters(from == 0 ? text : text.mid(from));
    }
    for (const XmlElement &c : e.children())
        writeElement(w, c);
    w.writeEndElement();
}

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
    qsizetype i = 0;
    for (; i < n; ++i) {
        const char16_t c = text.at(i).unicode();
        if (!isXmlChar(c) && !QChar::isSurrogate(c))
            break;
        if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(text.at(i + 1).unicode())) {
            ++i;
            continue;
        }
        if (QChar::isSurrogate(c))
            break;
    }
    if (i == n)
        return text;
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
    QByteArray body;
    {
        QXmlStreamWriter w(&body);
        w.setAutoFormatting(true);
        w.setAutoFormattingIndent(-1);
        writeElement(w, root);
    }
    QByteArray out("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n");
    out.reserve(body.size() + out.size() + 1);
    out.append(body.startsWith('\n') ? QByteArrayView(body).sliced(1) : QByteArrayView(body));
    if (!out.endsWith('\n'))
        out.append('\n');
    return out;
}

bool XmlDocument::parse(const QByteArray &bytes, XmlElement &root, QString *error, const Limits &limits)
{
    root = XmlElement();
    auto fail = [&](const QString &why) {
        root = XmlElement();
        if (error)
            *error = why;
        return false;
    };
    QXmlStreamReader r(bytes);
    r.setNamespaceProcessing(false);
    std::vector<XmlElement *> stack;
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
            if (++elements > limits.maxElements)
                return fail(QStringLiteral("Die XML-Datei enthält zu viele Elemente."));
            if (int(stack.size()) >= limits.maxDepth)
                return fail(QStringLiteral("Die XML-Datei ist zu tief verschachtelt."));
            XmlElement *e = nullptr;
            if (stack.empty()) {
                if (haveRoot)
                    return fail(QStringLiteral("Die XML-Datei enthält mehr als ein Wurzelelement."));
                haveRoot = true;
                root.setName(r.name().toString());
                e = &root;
            } else {
                e = &stack.back()->addChild(r.name().toString());
            }
            for (const QXmlStreamAttribute &a : r.attributes())
                e->setAttribute(a.qualifiedName().toString(), a.value().toString());
            stack.push_back(e);
            break;
        }
        case QXmlStreamReader::EndElement:
            if (!stack.empty()) {
                XmlElement *e = stack.back();
                if (!e->children().empty() && isBlank(e->text()))
                    e->setText(QString());
                stack.pop_back();
            }
            break;
        case QXmlStreamReader::Characters:
            if (!stack.empty()) {
                XmlElement *e = stack.back();
                e->setText(e->text() + r.text().toString());
            }
            break;
        default:
            break;
        }
    }
    if (r.hasError())
        return fail(QStringLiteral("Die XML-Datei ist fehlerhaft (Zeile %1, Spalte %2): %3")
                        .arg(r.lineNumber())
                        .arg(r.columnNumber())
                        .arg(r.errorString()));
    if (!haveRoot)
        return fail(QStringLiteral("Die XML-Datei enthält kein Wurzelelement."));
    return true;
}

} // namespace kv
