/*
 * Turns the state of a stopped QXmlStreamReader into one German message. The reason is chosen
 * first by the reader's error kind, then by the start of its English text, then by words in it,
 * with a general fallback. The line and column of the stop are put in front.
 */
#include "platform/xml/XmlErrorText.h"

#include <QXmlStreamReader>

namespace kv {

namespace {

// CustomError returns the caller's own text unchanged, and two kinds have fixed texts. Every other
// kind is recognised through its error string.
QString reason(const QXmlStreamReader &r)
{
    const QString text = r.errorString();
    switch (r.error()) {
    case QXmlStreamReader::CustomError:
        return text;
    case QXmlStreamReader::PrematureEndOfDocumentError:
        return QStringLiteral("Die Datei endet vorzeitig.");
    case QXmlStreamReader::UnexpectedElementError:
        return QStringLiteral("Ein Element steht an einer Stelle, an der es nicht erwartet wird.");
    default:
        break;
    }
    // The reader's most frequent complaints, each in German; the rest by kind.
    static const struct
    {
        const char *start;
        const char *german;
    } known[] = {
        {"Premature end of document", "Die Datei endet vorzeitig."},
        {"Opening and ending tag mismatch", "Start- und End-Tag passen nicht zusammen."},
        {"Encountered incorrectly encoded content", "Die Datei enthält falsch kodierte Zeichen."},
        {"Extra content at end of document", "Nach dem Ende des Dokuments folgt weiterer Inhalt."},
        {"Invalid XML character", "Die Datei enthält ein Zeichen, das in XML nicht erlaubt ist."},
        {"Invalid character reference", "Die Datei enthält einen ungültigen Zeichenverweis."},
        {"Attribute '", "Ein Attribut ist doppelt angegeben."},
        {"Entity '", "Die Datei verweist auf eine unbekannte Entität."},
        {"Start tag expected", "Am Anfang der Datei fehlt ein Element."},
        {"XML declaration not at start of document", "Die XML-Deklaration steht nicht am Anfang der Datei."},
        {"Invalid XML version string", "Die XML-Version ist ungültig."},
        {"Unsupported XML version", "Diese XML-Version wird nicht unterstützt."},
        {"Invalid document", "Die Datei ist kein gültiges XML-Dokument."},
    };
    // Entries are compared in table order and the first matching prefix wins. "Attribute '" and
    // "Entity '" cover texts that go on with the name found in the file.
    for (const auto &k : known)
        if (text.startsWith(QLatin1String(k.start)))
            return QString::fromUtf8(k.german);
    // Looked at anywhere in the text and without regard to case, so any message about the encoding
    // ends up here once no prefix matched.
    if (text.contains(QLatin1String("encoding"), Qt::CaseInsensitive))
        return QStringLiteral("Die Zeichenkodierung der Datei wird nicht unterstützt.");
    if (text.startsWith(QLatin1String("Unexpected")) || text.startsWith(QLatin1String("Expected")))
        return QStringLiteral("An dieser Stelle steht ein Zeichen, das hier nicht erlaubt ist.");
    // Every text that matched nothing above gets this general reason.
    return QStringLiteral("Die Datei ist kein wohlgeformtes XML.");
}

} // namespace

QString xmlErrorText(const QXmlStreamReader &reader)
{
    // The line and column are where the reader stopped, which can lie after the actual fault.
    return QStringLiteral("Die XML-Datei ist fehlerhaft (Zeile %1, Spalte %2): %3")
        .arg(reader.lineNumber())
        .arg(reader.columnNumber())
        .arg(reason(reader));
}

} // namespace kv
