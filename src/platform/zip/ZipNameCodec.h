#pragma once
// Decoding of entry names and comments: the zip layer stands alone (no core library), so it carries
// its own small Windows-1252 table for names that are not marked as UTF-8.
#include <QByteArray>
#include <QString>

namespace kv {

class ZipNameCodec
{
public:
    static QString fromWindows1252(const QByteArray &bytes);
    // UTF-8 when the bytes are valid UTF-8, else Windows-1252.
    static QString fromUtf8OrWindows1252(const QByteArray &bytes);
    static bool isValidUtf8(const QByteArray &bytes);
    // A character Windows-1252 lacks becomes '?'.
    static QByteArray toWindows1252(const QString &text);
};

} // namespace kv
