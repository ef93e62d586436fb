#include "gradefile/ZipGradeFile.h"

#include "base/AtomicFile.h"
#include "base/FileAccess.h"
#include "core/GradeDocument.h"
#include "gradefile/XmlGradeFile.h"
#include "platform/xml/XmlDocument.h"
#include "platform/zip/ZipReader.h"
#include "platform/zip/ZipWriter.h"

#include <QFileInfo>

namespace kv {

namespace {

using EntryResult = ZipGradeFile::EntryResult;

// The whole archive file; ok is false when it cannot be read or is too large (*reason says why).
QByteArray readArchiveFile(const QString &archiveFile, bool *ok, QString *reason = nullptr)
{
    QByteArray bytes;
    *ok = readWholeFile(archiveFile, XmlGradeFile::MaxFileSize, bytes, reason);
    return bytes;
}

EntryResult entryTooLarge(qint64 maxEntrySize, QString *errorText)
{
    if (errorText)
        *errorText = QStringLiteral("Die Notendatei ist entpackt größer als %1 MB und wird nicht geöffnet.")
                         .arg(maxEntrySize / (1024 * 1024));
    return EntryResult::Failed;
}

// The checks of ReadZipEntry up to the entry's bytes (not yet parsed).
EntryResult readEntryContent(const QByteArray &archive, const QString &entryName,
                             const std::optional<QString> &password, const QString &expectedComment,
                             QByteArray &content, QString *passed, QString *errorText,
                             qint64 maxEntrySize = ZipGradeFile::MaxEntrySize)
{
    auto failed = [&](const QString &why) {
        if (errorText)
            *errorText = why;
        return EntryResult::Failed;
    };
    ZipReader zip;
    // Each entry is capped; all reads together (the first entry, a second try of the password, the grade entry)
    // at most three entries' worth.
    zip.setLimits({maxEntrySize, 3 * maxEntrySize});
    if (!zip.open(archive) || zip.count() == 0)
        return EntryResult::Refused;

    // The password must open the first entry completely (its check value at the end included).
    QString key;
    const ZipEntryInfo &first = zip.entries().first();
    if (first.encrypted) {
        if (!password)
            return EntryResult::PasswordNeeded;
        key = *password;
    }
    ZipReader::Status s = zip.read(first.index, content, key);
    if (s == ZipReader::Status::NeedPassword || s == ZipReader::Status::WrongPassword)
        return first.encrypted ? EntryResult::WrongPassword : EntryResult::Refused;
    if (s == ZipReader::Status::TooLarge)
        return entryTooLarge(maxEntrySize, errorText);
    if (s != ZipReader::Status::Ok)
        return failed(ZipReader::statusText(s));

    if (!expectedComment.isEmpty() && zip.comment() != expectedComment.toUtf8())
        return EntryResult::Refused;

    const int index = zip.indexOf(entryName, Qt::CaseInsensitive);
    if (index < 0)
        return EntryResult::Refused;
    if (index != first.index) {
        s = zip.read(index, content, key);
        if (s == ZipReader::Status::NeedPassword || s == ZipReader::Status::WrongPassword)
            return EntryResult::Refused;
        if (s == ZipReader::Status::TooLarge)
            return entryTooLarge(maxEntrySize, errorText);
        if (s != ZipReader::Status::Ok)
            return failed(ZipReader::statusText(s));
    }
    if (content.isEmpty())
        return EntryResult::Refused;
    if (passed)
        *passed = key;
    return EntryResult::Ok;
}

// An archive that is no zipped grade file: nothing of it stays. One message for every such file, whether a
// password was asked or not.
GradeFileReadResult invalidArchive(GradeDocument &doc)
{
    doc.table().clear();
    return GradeFileReadResult::rejected(GradeFileRejection::InvalidArchive,
                                         QString::fromUtf8(ZipGradeFile::InvalidArchiveText));
}

} // namespace

bool ZipGradeFile::BuildArchive(const GradeDocument &doc, const GradeFileEnvironment &env, const QString &password,
                                QByteArray &archive, QString *error)
{
    ZipWriter w;
    w.setComment(QByteArray(ArchiveComment));
    w.addEntry(QLatin1String(EntryName), XmlGradeFile::DocumentBytes(doc, env), 1, password);
    if (!w.write(archive)) {
        if (error)
            *error = w.errorString();
        return false;
    }
    return true;
}

bool ZipGradeFile::SaveZipGradeFile(const GradeDocument &doc, const QString &fileName, const GradeFileEnvironment &env,
                                    const QString &password, QString *error)
{
    if (doc.table().rowCount() < FirstPupilRow)
        return true;
    QByteArray archive;
    if (!BuildArchive(doc, env, password, archive, error))
        return false;
    QString reason;
    if (!saveAtomically(fileName, archive, &reason)) {
        if (error)
            *error = QStringLiteral("Die Datei \"%1\" kann nicht geschrieben werden: %2").arg(fileName, reason);
        return false;
    }
    return true;
}

ZipGradeFile::EntryResult ZipGradeFile::ReadZipEntry(XmlElement &document, const QString &archiveFile,
                                                     const QString &entryName, const std::optional<QString> &password,
                                                     const QString &expectedComment, QString *passed,
                                                     QString *errorText)
{
    bool ok = false;
    const QByteArray bytes = readArchiveFile(archiveFile, &ok);
    if (!ok)
        return EntryResult::Refused;
    return ReadZipEntryFromBytes(document, bytes, entryName, password, expectedComment, passed, errorText);
}

ZipGradeFile::EntryResult ZipGradeFile::ReadZipEntryFromBytes(XmlElement &document, const QByteArray &archive,
                                                              const QString &entryName,
                                                              const std::optional<QString> &password,
                                                              const QString &expectedComment, QString *passed,
                                                              QString *errorText)
{
    QByteArray content;
    const EntryResult r = readEntryContent(archive, entryName, password, expectedComment, content, passed, errorText);
    if (r != EntryResult::Ok)
        return r;
    QString xmlError;
    if (!XmlDocument::parse(content, document, &xmlError)) {
        if (errorText)
            *errorText = xmlError;
        return EntryResult::Failed;
    }
    return EntryResult::Ok;
}

GradeFileReadResult ZipGradeFile::ReadZipGradeFile(GradeDocument &doc, const QByteArray &archive,
                                                   const GradeFileEnvironment &env, const GradeFileAnswers &answers,
                                                   qint64 maxEntrySize)
{
    doc.ResetGradeTable();
    doc.GradeFilePassword.clear();
    QByteArray content;
    QString password;
    QString errorText;
    switch (readEntryContent(archive, QLatin1String(EntryName), answers.password, QLatin1String(ArchiveComment),
                             content, &password, &errorText, maxEntrySize)) {
    case EntryResult::Ok:
        break;
    case EntryResult::PasswordNeeded:
        return GradeFileReadResult::asked(GradeFileQuestion::PasswordNeeded);
    case EntryResult::WrongPassword: {
        GradeFileReadResult r = invalidArchive(doc);
        r.question = GradeFileQuestion::WrongPassword;
        return r;
    }
    case EntryResult::Refused:
        return invalidArchive(doc);
    case EntryResult::Failed:
        return GradeFileReadResult::failed(errorText);
    }
    GradeFileReadResult result = XmlGradeFile::LoadBytes(doc, content, env, answers);
    if (result.isOk())
        doc.GradeFilePassword = password;
    return result;
}

GradeFileReadResult ZipGradeFile::OpenZipGradeFile(GradeDocument &doc, const QString &fileName,
                                                   const GradeFileEnvironment &env, const GradeFileAnswers &answers)
{
    bool readable = false;
    QString reason;
    const QByteArray archive = readArchiveFile(fileName, &readable, &reason);
    if (!readable) {
        doc.ResetGradeTable();
        doc.GradeFilePassword.clear();
        // A file that is there but cannot be read is no wrong password: the user is told why.
        if (QFileInfo::exists(fileName))
            return GradeFileReadResult::failed(
                QStringLiteral("Die Datei \"%1\" kann nicht gelesen werden: %2").arg(fileName, reason));
        return invalidArchive(doc);
    }
    GradeFileReadResult result = ReadZipGradeFile(doc, archive, env, answers);
    if (result.status == GradeFileReadResult::Status::Failed)
        result.error = QStringLiteral("Die Datei \"%1\" kann nicht gelesen werden.\n%2").arg(fileName, result.error);
    return result;
}

} // namespace kv
