#pragma once
// Documents in other formats read into the native model for "AUTO" loading: RTF (with its formatting,
// tables, pictures and fields, see WpRtfReader), HTML (with its formatting, lists, tables, embedded
// pictures and links, see WpHtmlReader) and plain text (UTF-8 or Windows-1252). Also the pieces of the
// model that these readers build alike.
#include "wp/model/WpDocument.h"

#include <QByteArray>
#include <QSharedDataPointer>

namespace kv::wp {

class WpForeignImport
{
public:
    static bool isRtf(const QByteArray &bytes);
    static bool isHtml(const QByteArray &bytes);
    // A new document; false when nothing could be read (RTF when the bytes are no RTF, HTML when its
    // elements nest too deeply or its tables have too many cells to be read in reasonable time).
    static bool readRtf(const QByteArray &bytes, WpDocument *document);
    static bool readHtml(const QByteArray &bytes, WpDocument *document);
    static bool readPlainText(const QByteArray &bytes, WpDocument *document);
    // A document with one paragraph per line of the text.
    static void fromLines(const QString &text, WpDocument *document);

    // ---- pieces the readers share
    // A picture object holding picture bytes ("PNG", "JPG", "BMP", "WMF", "EMF"), its size in twips.
    static QSharedDataPointer<WpTextObject> pictureObject(const QByteArray &format, const QByteArray &data, int widthTw,
                                                          int heightTw);
    // The opening object of a pair (hyperlink, merge field, bookmark) and the closing object that belongs to it.
    static QSharedDataPointer<WpTextObject> pairOpening(int type, const QString &name, int tag);
    static QSharedDataPointer<WpTextObject> pairClosing(const QSharedDataPointer<WpTextObject> &opening);
    // A font name as the native format can hold it: printable characters without quotes, at most 256 of them.
    static QString fontName(const QString &name);
};

} // namespace kv::wp
