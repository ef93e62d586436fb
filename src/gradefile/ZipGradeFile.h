#pragma once
// The zipped grade file (".zonx"): the XML grade file as the one entry "KVX_Zeugnisnoten.xml" of a zip
// archive with the comment "KVX ZONX-Datei", deflated at level 1 and AES-256 encrypted when a password
// is given. The archive is built and read in memory only, so the clear text never reaches the disk.
// Reading never asks: a password is passed in, and an encrypted file without one stops at PasswordNeeded.
#include "gradefile/GradeFileAnswers.h"
#include "gradefile/GradeFileEnvironment.h"
#include "gradefile/GradeFileReadResult.h"
#include "platform/xml/XmlElement.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace kv {

class GradeDocument;

class ZipGradeFile
{
public:
    static constexpr const char *ArchiveComment = "KVX ZONX-Datei";
    static constexpr const char *EntryName = "KVX_Zeugnisnoten.xml";
    // The largest entry that is unpacked: far above any school's file (2,000 pupils take under 5 MB), far
    // below what a crafted archive could make the reader unpack.
    static constexpr qint64 MaxEntrySize = qint64(64) * 1024 * 1024;
    // The text of a refused archive (InvalidArchive).
    static constexpr const char *InvalidArchiveText =
        "Die ausgewählte Notendatei enthält keine gültigen Daten, oder das eingegebene Kennwort ist ungültig.";

    // How ReadZipEntry ended.
    enum class EntryResult {
        Ok,             // document loaded; *passed holds the password that opened it ("" for none)
        PasswordNeeded, // the first entry is encrypted and no password was given
        WrongPassword,  // the password given (an empty one included) does not open the first entry
        Refused,        // not an archive, other comment, no such entry, empty entry
        Failed,         // the archive or the entry's XML could not be processed; errorText says why
    };

    // The archive bytes for the table: comment, one entry, deflate level 1, AES-256 when password is set.
    static bool BuildArchive(const GradeDocument &doc, const GradeFileEnvironment &env, const QString &password,
                             QByteArray &archive, QString *error = nullptr);

    // Writes the file atomically, encrypted with password ("" = none). A table of fewer than 4 rows writes
    // nothing. The caller asks for the password and keeps it in GradeFilePassword for later saves.
    static bool SaveZipGradeFile(const GradeDocument &doc, const QString &fileName, const GradeFileEnvironment &env,
                                 const QString &password, QString *error = nullptr);

    // Reads the archive bytes into doc (reset first), the entry through the XML reader. On Ok
    // doc.GradeFilePassword holds the password that opened it (empty for none); otherwise it is cleared. A
    // wrong password is Rejected with the question WrongPassword.
    // maxEntrySize: the cap of the unpacked entry (lower in tests).
    static GradeFileReadResult ReadZipGradeFile(GradeDocument &doc, const QByteArray &archive,
                                                const GradeFileEnvironment &env, const GradeFileAnswers &answers = {},
                                                qint64 maxEntrySize = MaxEntrySize);
    // The same on the file. A missing file counts as no archive; a file that is there but cannot be read fails
    // with the German reason.
    static GradeFileReadResult OpenZipGradeFile(GradeDocument &doc, const QString &fileName,
                                                const GradeFileEnvironment &env, const GradeFileAnswers &answers = {});

    // Checks the archive and loads one entry into document (see EntryResult). password: the answer to the
    // password question, tried when the first entry is encrypted; it counts only after that entry was read and
    // verified.
    static EntryResult ReadZipEntry(XmlElement &document, const QString &archiveFile, const QString &entryName,
                                    const std::optional<QString> &password, const QString &expectedComment,
                                    QString *passed = nullptr, QString *errorText = nullptr);
    // The same on archive bytes held in memory.
    static EntryResult ReadZipEntryFromBytes(XmlElement &document, const QByteArray &archive, const QString &entryName,
                                             const std::optional<QString> &password, const QString &expectedComment,
                                             QString *passed = nullptr, QString *errorText = nullptr);
};

} // namespace kv
