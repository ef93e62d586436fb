#pragma once
// The German text for what made an XML reader stop, with line and column: the reader's own texts are English.
#include <QString>

class QXmlStreamReader;

namespace kv {

// "Die XML-Datei ist fehlerhaft (Zeile 3, Spalte 7): Start- und End-Tag passen nicht zusammen."
// A text the caller raised itself (QXmlStreamReader::raiseError) is kept as it is.
QString xmlErrorText(const QXmlStreamReader &reader);

} // namespace kv
