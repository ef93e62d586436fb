#pragma once
// The form server's list of form collections ("ZOL_Formularliste.txt": one collection a line, fields separated by
// ";": shown name, unused, archive name, "1" for ticked) and where each archive lies on the maker's servers.
// Names that come from the list or from a typed form number are reduced to a plain file name before they
// become part of a path or an address.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

namespace kv {

class FormCollectionList
{
public:
    static constexpr qint64 kMaxBytes = qint64(1024) * 1024;
    static constexpr int kMaxLines = 10000;
    static inline const QString ListFileName = QStringLiteral("ZOL_Formularliste.txt");
    static inline const QString ListPath = QStringLiteral("/formulare/ZOL_Formularliste.txt");

    struct Entry
    {
        QString name;    // field 1, without control characters
        QString archive; // field 3 as written (see plainFileName)
        bool checked = false;
    };

    struct ReadResult
    {
        bool ok = false;
        QString error;        // German, when !ok
        QStringList lines;    // every line, an empty one too
        QList<Entry> entries; // entry i belongs to line i
    };

    // Windows-1252 text (UTF-8 after a byte-order mark or when it is valid UTF-8); lines end at CR LF, LF or CR, and a
    // break at the very end starts no further line. Refuses more than kMaxBytes or kMaxLines.
    static ReadResult read(const QByteArray &bytes);

    // The last part of name after "/" or "\", without control characters and surrounding blanks; empty when
    // nothing usable remains ("", "." or "..").
    static QString plainFileName(const QString &name);
    // "ZOL-" + the typed number without surrounding blanks and control characters + ".kvz".
    static QString formNumberArchive(const QString &typed);

    enum class Server { Download, Web };
    struct Location
    {
        Server server = Server::Download;
        QString path; // absolute path on that server
    };
    // By the archive name: "ZO5-" on the web server below "/software/download/fm_zo5/", else "ZO-" below
    // "/formulare/zo/", else "/formulare/zol/" on the download server (case-sensitive tests).
    static Location location(const QString &archiveName);

    // base ("https://host" or with a path prefix) joined with path; an empty URL when base is empty or no
    // HTTP(S) address.
    static QUrl serverUrl(const QString &base, const QString &path);
};

} // namespace kv
