#pragma once
// Directory data of one zip entry as the zip layer reports it.
#include <QString>
#include <QtGlobal>

namespace kv {

struct ZipEntryInfo
{
    int index = -1;
    QString name;          // decoded: UTF-8 when the entry says so, else Windows-1252
    QByteArray rawName;    // the name's bytes as stored
    bool utf8Name = false; // the name was stored as UTF-8 (or is plain ASCII)
    qint64 size = 0;       // uncompressed size as declared by the archive
    qint64 compressedSize = 0;
    quint16 compressionMethod = 0; // 0 stored, 8 deflate, ...
    quint16 encryptionMethod = 0;  // 0 none, 1 traditional, 0x0101..0x0103 AES-128..256
    bool encrypted = false;
    bool directory = false; // the name ends with "/" or "\"
    bool symlink = false;   // Unix external attributes say symbolic link
};

} // namespace kv
