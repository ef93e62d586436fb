#pragma once
// Saving a document by format name, the one entry for every window that saves by a file's extension:
// "WPTOOLS" (or "WPT", with options after "-") the native text format, "RTF", "HTML" and "ANSI" (plain
// Windows-1252 text). Names are compared without regard to case; any other name saves the native format.
#include "wp/model/WpDocument.h"

#include <QByteArray>
#include <QString>

namespace kv::wp {

class WpDocumentExport
{
public:
    static QByteArray save(const WpDocument &document, const QString &format);
    // The save format a file's extension asks for (without regard to case): ".rtf" "RTF", ".htm" and
    // ".html" "HTML", ".txt" "ANSI", everything else "WPTOOLS".
    static QString formatForFileName(const QString &fileName);
};

} // namespace kv::wp
