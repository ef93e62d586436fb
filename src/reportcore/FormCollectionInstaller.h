#pragma once
// Installs a form collection (a zip archive ".kvz" or ".zip") in two passes: its forms into the forms folder,
// limited to the report forms ".zoz" by the archive comment or the archive's name, then a report header
// "Zeugniskopf.skv" found in a folder of the archive as the own report header, keeping the one it replaces as
// "Zeugniskopf.bak". Everything is unpacked through the safe extractor; no window, no question. An archive with
// an entry that cannot be read whole (damaged data, beyond the size cap) is refused before anything is written.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace kv {

class FormCollectionInstaller
{
public:
    static constexpr qint64 kMaxUnpackedBytes = qint64(256) * 1024 * 1024;
    static constexpr int kMaxEntries = 2000;
    static inline const QString AllEntries = QStringLiteral("*.*");
    static inline const QString ReportForms = QStringLiteral("*.zoz");

    struct Target
    {
        QString formsDir;                   // the forms folder
        QString headerFile;                 // the own report header (data folder + "Zeugniskopf.skv")
        bool formsOnlyWhenWritable = false; // a forms folder without write access skips the forms pass silently
        qint64 maxUnpackedBytes = kMaxUnpackedBytes;
        int maxEntries = kMaxEntries;
    };

    struct Refused
    {
        QString name;   // the entry as stored in the archive
        QString reason; // German
    };

    struct Result
    {
        bool readable = false;     // the archive could be opened
        QString error;             // German: unreadable, damaged, too large or too many entries; empty otherwise
        QString mask;              // the mask of the forms pass
        QStringList forms;         // forms written, relative to the forms folder ("/"-separated)
        bool formsSkipped = false; // the forms folder was not writable
        bool headerInstalled = false;
        QString headerBackup;   // the backup made of the replaced header, empty when there was none
        QList<Refused> refused; // entries left out for their name, a link or a failed write
        // Everything of the archive is where it belongs; a skipped forms pass is no success either.
        bool complete() const { return readable && error.isEmpty() && refused.isEmpty() && !formsSkipped; }
    };

    // The mask of the forms pass: field 1 of the comment ("#"-separated) "ZO5-Formulare" or "ZO6-Formulare", or a
    // name containing "ZO5-", "ZO6-" or "ZO-", give "*.zoz"; every other archive installs all its entries.
    static QString installMask(const QString &comment, const QString &name);
    // Whether an entry (a cleaned relative path) is selected by "*.zoz" or "*.*".
    static bool matchesMask(const QString &relativePath, const QString &mask);
    // Whether an entry is a report header stored in a folder of the archive ("*\Zeugniskopf.skv").
    static bool isHeaderEntry(const QString &relativePath);

    // maskName: the archive's name (downloads) or the full path of a local archive; it decides the mask.
    static Result install(const QByteArray &archive, const QString &maskName, const Target &target);
    static Result installFile(const QString &archivePath, const QString &maskName, const Target &target);
};

} // namespace kv
