#pragma once
// The zipped grade file (".zonx"): the XML grade file as the one entry "KVX_Zeugnisnoten.xml" of a zip
// archive with the comment "KVX ZONX-Datei", deflated at level 1 and AES-256 encrypted when a password
// is given. The archive is built and read in memory only, so the clear text never reaches the disk.
#include "gradefile/GradeFileEnvironment.h"
#include "platform/xml/XmlElement.h"

#include <QByteArray>
#include <QString>

namespace kv {

class GradeDocument;

class ZipGradeFile
{
public:
    static constexpr const char *ArchiveComment = "KVX ZONX-Datei";
    static constexpr const char *EntryName = "KVX_Zeugnisnoten.xml";

    // How ReadZipEntry ended.
    enum class EntryResult {
        Ok,      // document loaded; password holds the password that passed
        Refused, // not an archive, wrong or missing password, other comment, no such entry, empty entry
        Failed,  // the archive or the entry's XML could not be processed; errorText says why
    };

    // The archive bytes for the table: comment, one entry, deflate level 1, AES-256 when password is set.
    static bool BuildArchive(const GradeDocument &doc, const GradeFileEnvironment &env, const QString &password,
                             QByteArray &archive, QString *error = nullptr);

    // Writes the file atomically. Uses doc.GradeFilePassword without asking; when that is empty, asks
    // for one (empty or Cancel: no encryption). A password entered here is kept in doc.GradeFilePassword
    // so that later saves of the same file stay encrypted. A table of fewer than 4 rows writes nothing.
    static bool SaveZipGradeFile(GradeDocument &doc, const QString &fileName, const GradeFileEnvironment &env,
                                 QString *error = nullptr);

    // Opens the file into doc. On Ok doc.GradeFilePassword holds the password that opened it (empty for
    // none); on any failure it is cleared and the user has been told.
    static GradeFileOpenResult OpenZipGradeFile(GradeDocument &doc, const QString &fileName,
                                                const GradeFileEnvironment &env);

    // Checks the archive and loads one entry into document (see EntryResult). Asks for the password when
    // the first entry is encrypted; the password counts only after that entry was read and verified.
    static EntryResult ReadZipEntry(XmlElement &document, const QString &archiveFile, const QString &entryName,
                                    QString &password, const QString &expectedComment, QString *errorText = nullptr);
    // The same on archive bytes held in memory; displayName is the file name shown in the password prompt.
    static EntryResult ReadZipEntryFromBytes(XmlElement &document, const QByteArray &archive,
                                             const QString &displayName, const QString &entryName, QString &password,
                                             const QString &expectedComment, QString *errorText = nullptr);
};

} // namespace kv
