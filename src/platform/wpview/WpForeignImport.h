#pragma once
// Documents in other formats read into the native model for "AUTO" loading: RTF (its text and paragraphs;
// formatting is not taken over), HTML (through QTextDocument) and plain text (UTF-8 or Windows-1252).
#include "platform/wp/WpDocument.h"

#include <QByteArray>

namespace kv::wp {

class WpForeignImport
{
public:
    static bool isRtf(const QByteArray &bytes);
    static bool isHtml(const QByteArray &bytes);
    // Paragraphs of the text in a new document; false when nothing could be read (HTML also when its
    // elements nest too deeply to be read in reasonable time).
    static bool readRtf(const QByteArray &bytes, WpDocument *document);
    static bool readHtml(const QByteArray &bytes, WpDocument *document);
    static bool readPlainText(const QByteArray &bytes, WpDocument *document);
    // A document with one paragraph per line of the text.
    static void fromLines(const QString &text, WpDocument *document);
};

} // namespace kv::wp
