#pragma once
// Documents in other formats read into the native model for "AUTO" loading: RTF (with its formatting,
// tables, pictures and fields, see WpRtfReader), HTML (through QTextDocument) and plain text (UTF-8 or
// Windows-1252).
#include "wp/model/WpDocument.h"

#include <QByteArray>

namespace kv::wp {

class WpForeignImport
{
public:
    static bool isRtf(const QByteArray &bytes);
    static bool isHtml(const QByteArray &bytes);
    // A new document; false when nothing could be read (RTF when the bytes are no RTF, HTML also when
    // its elements nest too deeply to be read in reasonable time).
    static bool readRtf(const QByteArray &bytes, WpDocument *document);
    static bool readHtml(const QByteArray &bytes, WpDocument *document);
    static bool readPlainText(const QByteArray &bytes, WpDocument *document);
    // A document with one paragraph per line of the text.
    static void fromLines(const QString &text, WpDocument *document);
};

} // namespace kv::wp
