#include "gradefile/ZipGradeFile.h"

#include "core/GradeDocument.h"
#include "core/MainWindowHooks.h"
#include "gradefile/XmlGradeFile.h"
#include "base/UiService.h"
#include "platform/xml/XmlDocument.h"
#include "platform/zip/ZipReader.h"
#include "platform/zip/ZipWriter.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace kv {

namespace {
// The whole archive file; ok is false when it cannot be read or is too large.
QByteArray readArchiveFile(const QString &archiveFile, bool *ok);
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

bool ZipGradeFile::SaveZipGradeFile(GradeDocument &doc, const QString &fileName, const GradeFileEnvironment &env,
                                    QString *error)
{
    if (doc.table().rowCount() < FirstPupilRow)
        return true;
    QString password = doc.GradeFilePassword;
    if (password.isEmpty()) {
        QString entered;
        if (ui().inputPassword(QStringLiteral("Kennwort Notendatei"),
                               QStringLiteral("Zum Datenschutz kann die Notendatei mit einem Kennwort geschützt "
                                              "werden. Sie lässt sich danach nur durch Eingabe dieses Kennworts "
                                              "öffnen."),
                               entered))
            password = entered;
    }
    BusyCursor busy;
    QByteArray archive;
    if (!BuildArchive(doc, env, password, archive, error))
        return false;
    QSaveFile f(fileName);
    if (!f.open(QIODevice::WriteOnly) || f.write(archive) != archive.size() || !f.commit()) {
        if (error)
            *error =
                QStringLiteral("Die Datei \"%1\" kann nicht geschrieben werden: %2").arg(fileName, f.errorString());
        return false;
    }
    // Once written with a password, later saves of this file keep it without asking.
    doc.GradeFilePassword = password;
    return true;
}

ZipGradeFile::EntryResult ZipGradeFile::ReadZipEntry(XmlElement &document, const QString &archiveFile,
                                                     const QString &entryName, QString &password,
                                                     const QString &expectedComment, QString *errorText)
{
    bool ok = false;
    const QByteArray bytes = readArchiveFile(archiveFile, &ok);
    if (!ok)
        return EntryResult::Refused;
    return ReadZipEntryFromBytes(document, bytes, QFileInfo(archiveFile).fileName(), entryName, password,
                                 expectedComment, errorText);
}

namespace {

// The checks of ReadZipEntry up to the entry's bytes (not yet parsed).
ZipGradeFile::EntryResult readEntryContent(const QByteArray &archive, const QString &displayName,
                                           const QString &entryName, QString &password, const QString &expectedComment,
                                           QByteArray &content, QString *errorText)
{
    using EntryResult = ZipGradeFile::EntryResult;
    auto failed = [&](const QString &why) {
        if (errorText)
            *errorText = why;
        return EntryResult::Failed;
    };
    ZipReader zip;
    if (!zip.open(archive) || zip.count() == 0)
        return EntryResult::Refused;

    // The password must open the first entry completely (its check value at the end included).
    QString key;
    const ZipEntryInfo &first = zip.entries().first();
    if (first.encrypted) {
        QString entered;
        if (ui().inputPassword(
                QStringLiteral("Dateikennwort:"),
                QStringLiteral("Bitte geben Sie das Kennwort zum Öffnen der Datei \"%1\" ein.").arg(displayName),
                entered))
            key = entered;
    }
    ZipReader::Status s = zip.read(first.index, content, key, XmlGradeFile::MaxFileSize);
    if (s == ZipReader::Status::NeedPassword || s == ZipReader::Status::WrongPassword)
        return EntryResult::Refused;
    if (s != ZipReader::Status::Ok)
        return failed(ZipReader::statusText(s));
    password = key;

    if (!expectedComment.isEmpty() && zip.comment() != expectedComment.toUtf8())
        return EntryResult::Refused;

    const int index = zip.indexOf(entryName, Qt::CaseInsensitive);
    if (index < 0)
        return EntryResult::Refused;
    if (index != first.index) {
        s = zip.read(index, content, key, XmlGradeFile::MaxFileSize);
        if (s == ZipReader::Status::NeedPassword || s == ZipReader::Status::WrongPassword)
            return EntryResult::Refused;
        if (s != ZipReader::Status::Ok)
            return failed(ZipReader::statusText(s));
    }
    if (content.isEmpty())
        return EntryResult::Refused;
    return EntryResult::Ok;
}

QByteArray readArchiveFile(const QString &archiveFile, bool *ok)
{
    QFile f(archiveFile);
    *ok = false;
    if (!f.open(QIODevice::ReadOnly) || f.size() > XmlGradeFile::MaxFileSize)
        return {};
    QByteArray bytes = f.readAll();
    *ok = f.error() == QFileDevice::NoError;
    return bytes;
}

} // namespace

ZipGradeFile::EntryResult ZipGradeFile::ReadZipEntryFromBytes(XmlElement &document, const QByteArray &archive,
                                                              const QString &displayName, const QString &entryName,
                                                              QString &password, const QString &expectedComment,
                                                              QString *errorText)
{
    QByteArray content;
    const EntryResult r =
        readEntryContent(archive, displayName, entryName, password, expectedComment, content, errorText);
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

GradeFileOpenResult ZipGradeFile::OpenZipGradeFile(GradeDocument &doc, const QString &fileName,
                                                   const GradeFileEnvironment &env)
{
    doc.ResetGradeTable();
    QString password;
    QString errorText;
    QByteArray content;
    bool readable = false;
    const QByteArray archive = readArchiveFile(fileName, &readable);
    EntryResult r = readable ? readEntryContent(archive, QFileInfo(fileName).fileName(), QLatin1String(EntryName),
                                                password, QLatin1String(ArchiveComment), content, &errorText)
                             : EntryResult::Refused;
    GradeFileOpenResult result = GradeFileOpenResult::Failed;
    if (r == EntryResult::Ok) {
        BusyCursor busy;
        result = XmlGradeFile::LoadBytes(doc, content, env, errorText);
        if (result == GradeFileOpenResult::Failed)
            r = EntryResult::Failed; // the entry is no well-formed XML
    }
    if (r != EntryResult::Ok) {
        doc.GradeFilePassword.clear();
        if (r == EntryResult::Refused) {
            TaskDialog d;
            d.title = env.effectiveProductName();
            d.icon = DialogIcon::Information;
            d.instruction = QStringLiteral("Einlesen nicht möglich");
            d.content = QStringLiteral("Die ausgewählte Notendatei enthält keine gültigen Daten, oder das "
                                       "eingegebene Kennwort ist ungültig.");
            d.standardButtons = ButtonOk;
            ui().taskDialog(d);
            doc.table().clear();
        } else {
            ui().messageBox(QStringLiteral("Die Datei \"%1\" kann nicht gelesen werden.\n%2").arg(fileName, errorText),
                            QString(), ButtonOk, DialogIcon::Error);
        }
        if (MainWindowHooks *h = mainWindowHooks())
            h->UpdateDisplay();
        return r == EntryResult::Refused ? GradeFileOpenResult::Rejected : GradeFileOpenResult::Failed;
    }
    doc.GradeFilePassword = result == GradeFileOpenResult::Ok ? password : QString();
    return result;
}

} // namespace kv
