#pragma once
// The one way to unpack zip archives that come from outside (form collections, template archives).
// Entry names with "..", a root ("/" or "\") or a drive letter are skipped, "\" counts as a separator,
// names without the UTF-8 flag are decoded as Windows-1252, symbolic links are never created nor followed
// inside the target, and the total size (while unpacking) and entry count are capped. Every file is written
// atomically inside the target folder.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

namespace kv {

class SafeExtractor
{
public:
    struct Options
    {
        QString password;                                 // for encrypted entries; empty: they are skipped
        qint64 maxTotalBytes = qint64(512) * 1024 * 1024; // sum of all unpacked bytes
        int maxEntries = 20000;
        // Called with the cleaned relative path ("/"-separated); false skips the entry.
        std::function<bool(const QString &relativePath)> accept;
        bool overwrite = true; // false: an existing file is kept and the entry reported as skipped
    };

    struct Skipped
    {
        QString name;   // the entry's decoded name as stored
        QString reason; // German
    };

    struct Result
    {
        bool ok = false;     // false: the archive could not be read or a cap was hit
        QString error;       // German, when !ok
        QStringList written; // cleaned relative paths of the files written
        QList<Skipped> skipped;
        qint64 unpackedBytes = 0; // read from the archive, written or not; never beyond maxTotalBytes
    };

    // Cleans an entry name: "\" becomes "/", empty and "." parts vanish. Returns an empty string for
    // names that must not be unpacked (absolute, drive letter, "..", control characters).
    static QString cleanEntryName(const QString &name);

    static Result extract(const QByteArray &archive, const QString &targetDir, const Options &options);
    static Result extractFile(const QString &archivePath, const QString &targetDir, const Options &options);
};

} // namespace kv
