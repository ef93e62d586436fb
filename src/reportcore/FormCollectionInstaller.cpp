/*
 * Installs an archive's entries in two extraction passes over the same bytes. The archive is first
 * opened once to choose the mask, then fully read once more by damagedEntry before anything is
 * written. After that the forms pass writes selected entries straight into the forms folder. The
 * header pass unpacks into a temporary folder and copies the file over the own header, after a
 * backup. Both passes merge their skipped entries into one Result, so one entry skipped twice is
 * reported once.
 */
#include "reportcore/FormCollectionInstaller.h"

#include "core/KVFile.h"
#include "core/KVProg.h"
#include "core/KVText.h"
#include "platform/zip/SafeExtractor.h"
#include "platform/zip/ZipReader.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace kv {

namespace {

// Skipped entries that carry this reason are not turned into refused entries by addRefused.
const QString notChosen = QStringLiteral("nicht ausgewählt");

// Merges one pass's outcome into the result. Both passes scan the whole archive, so the same entry
// can be skipped by each; it is recorded only under its first name match. Only the first error is
// kept.
void addRefused(FormCollectionInstaller::Result &r, const SafeExtractor::Result &x)
{
    for (const SafeExtractor::Skipped &s : x.skipped) {
        if (s.reason == notChosen)
            continue;
        bool known = false;
        for (const auto &had : std::as_const(r.refused))
            known = known || had.name == s.name;
        if (!known)
            r.refused.append({s.name, s.reason});
    }
    if (!x.ok && r.error.isEmpty())
        r.error = x.error;
}

// Same folder and base name with ".bak", e.g. "/d/Zeugniskopf.skv" gives "/d/Zeugniskopf.bak".
// completeBaseName keeps inner dots, so "a.b.skv" gives "a.b.bak".
QString backupName(const QString &file)
{
    const QFileInfo fi(file);
    return fi.path() + QLatin1Char('/') + fi.completeBaseName() + QStringLiteral(".bak");
}

// Reads every entry that one of the two passes would write, so that an archive with damaged data (a wrong
// checksum, an entry that cannot be unpacked or unpacks beyond the cap) is refused before anything is written.
// Empty when all of them can be read; else the German reason.
QString damagedEntry(const QByteArray &archive, const QString &mask, const FormCollectionInstaller::Target &target)
{
    ZipReader zip;
    if (!zip.open(archive))
        return zip.errorString();
    // Checked before any entry is read, so an archive with too many entries costs no unpacking.
    if (zip.count() > target.maxEntries)
        return QStringLiteral("Das Archiv enthält zu viele Dateien.");
    zip.setLimits({target.maxUnpackedBytes, target.maxUnpackedBytes});
    for (const ZipEntryInfo &e : zip.entries()) {
        const QString rel = SafeExtractor::cleanEntryName(e.name);
        if (rel.isEmpty() || e.directory || e.symlink)
            continue; // never written; the passes name them
        // Only entries one of the passes selects are read, so damage in an entry that is never
        // installed does not refuse the archive.
        if (!FormCollectionInstaller::matchesMask(rel, mask) && !FormCollectionInstaller::isHeaderEntry(rel))
            continue;
        QByteArray data;
        const ZipReader::Status s = zip.read(e.index, data);
        if (s == ZipReader::Status::TooLarge)
            return QStringLiteral("Das Archiv ist entpackt zu groß.");
        if (s != ZipReader::Status::Ok)
            return QStringLiteral("Der Eintrag \"%1\" kann nicht gelesen werden (%2).")
                .arg(e.name, ZipReader::statusText(s));
    }
    return QString();
}

// False when either file cannot be opened, so a missing header file always leads to a fresh
// install.
bool sameContent(const QString &a, const QString &b)
{
    QFile fa(a), fb(b);
    if (!fa.open(QIODevice::ReadOnly) || !fb.open(QIODevice::ReadOnly) || fa.size() != fb.size())
        return false;
    return fa.readAll() == fb.readAll();
}

} // namespace

QString FormCollectionInstaller::installMask(const QString &comment, const QString &name)
{
    // The comment decides first. A matching field gives the forms mask whatever the name says.
    const QString field1 = GetField(comment, QLatin1Char('#'), 1);
    if (field1 == QLatin1String("ZO5-Formulare") || field1 == QLatin1String("ZO6-Formulare"))
        return ReportForms;
    // Needed because "ZO5-" and "ZO6-" do not contain "ZO-" and would otherwise fall to all
    // entries.
    if (name.contains(QLatin1String("ZO5-")) || name.contains(QLatin1String("ZO6-")))
        return ReportForms;
    // "ZOL-12.kvz" has no "ZO-" (the "L" breaks it), so form-number collections install every
    // entry, while "ZO-Grund.kvz" gets "*.zoz".
    if (!name.contains(QLatin1String("ZO-")))
        return AllEntries;
    return ReportForms;
}

bool FormCollectionInstaller::matchesMask(const QString &relativePath, const QString &mask)
{
    if (mask == AllEntries)
        return true;
    // Every mask other than AllEntries is treated as "*.zoz": a case-insensitive suffix test, so
    // "a/B.ZOZ" matches.
    return relativePath.endsWith(QLatin1String(".zoz"), Qt::CaseInsensitive);
}

bool FormCollectionInstaller::isHeaderEntry(const QString &relativePath)
{
    const qsizetype slash = relativePath.lastIndexOf(QLatin1Char('/'));
    // slash > 0 demands a folder: "Zeugniskopf.skv" at the top (-1) is not a header,
    // "Kopf/zeugniskopf.SKV" is.
    return slash > 0 && relativePath.mid(slash + 1).compare(QLatin1String("Zeugniskopf.skv"), Qt::CaseInsensitive) == 0;
}

FormCollectionInstaller::Result FormCollectionInstaller::installFile(const QString &archivePath,
                                                                     const QString &maskName, const Target &target)
{
    QFile f(archivePath);
    if (!f.open(QIODevice::ReadOnly)) {
        Result r;
        r.error = QStringLiteral("Die Datei \"%1\" kann nicht gelesen werden.").arg(archivePath);
        return r;
    }
    // The compressed file already beyond the unpacked cap is refused before it is read into
    // memory.
    if (f.size() > target.maxUnpackedBytes) {
        Result r;
        r.error = QStringLiteral("Das Archiv \"%1\" ist zu groß.").arg(archivePath);
        return r;
    }
    return install(f.readAll(), maskName, target);
}

FormCollectionInstaller::Result FormCollectionInstaller::install(const QByteArray &archive, const QString &maskName,
                                                                 const Target &target)
{
    Result r;
    {
        // The reader lives only in this block; damagedEntry opens its own.
        ZipReader zip;
        if (!zip.open(archive)) {
            r.error = zip.errorString();
            if (r.error.isEmpty())
                r.error = QStringLiteral("Die Datei ist kein lesbares ZIP-Archiv.");
            return r;
        }
        // Set before the damage check, so a damaged archive reports readable with an error.
        r.readable = true;
        r.mask = installMask(zip.commentText(), maskName);
    }
    // nothing of a damaged collection is installed
    r.error = damagedEntry(archive, r.mask, target);
    if (!r.error.isEmpty())
        return r;

    SafeExtractor::Options options;
    options.maxTotalBytes = target.maxUnpackedBytes;
    options.maxEntries = target.maxEntries;
    options.overwrite = true;

    // Forms pass.
    if (target.formsOnlyWhenWritable && !CanWriteFolder(target.formsDir, false)) {
        r.formsSkipped = true;
    } else {
        const QString mask = r.mask;
        // The mask is captured by copy.
        options.accept = [mask](const QString &rel) { return matchesMask(rel, mask); };
        const SafeExtractor::Result forms = SafeExtractor::extract(archive, target.formsDir, options);
        r.forms = forms.written;
        addRefused(r, forms);
    }

    // Header pass: the entry is unpacked into a private folder first, so that only its bytes reach the header
    // file, whatever folders the archive names.
    const QString tempBase = Prog().TempDir();
    QTemporaryDir staging(tempBase.isEmpty() ? QString() : tempBase + QStringLiteral("kopf-XXXXXX"));
    // The forms pass may already have written files, which stay; the result then lists the header
    // as refused.
    if (!staging.isValid()) {
        r.refused.append(
            {QStringLiteral("Zeugniskopf.skv"), QStringLiteral("Der temporäre Ordner kann nicht angelegt werden.")});
        return r;
    }
    options.accept = [](const QString &rel) { return isHeaderEntry(rel); };
    const SafeExtractor::Result header = SafeExtractor::extract(archive, staging.path(), options);
    addRefused(r, header);
    // No header in the archive, or it was refused: the own header stays untouched.
    if (header.written.isEmpty())
        return r;
    // With several header entries in different folders, the last one written is the one installed.
    const QString unpacked = staging.path() + QLatin1Char('/') + header.written.last();
    QString reason;
    // The same header installed again (the same collection twice) is already in place: a backup now would
    // replace the copy of the teacher's own header with it.
    if (sameContent(unpacked, target.headerFile)) {
        r.headerInstalled = true;
        return r;
    }
    if (QFileInfo::exists(target.headerFile)) {
        const QString backup = backupName(target.headerFile);
        // When the backup fails the own header is left as it is.
        if (!CopyFileStreams(target.headerFile, backup, &reason)) {
            r.refused.append({header.written.last(),
                              QStringLiteral("Der bisherige Zeugniskopf kann nicht gesichert werden: ") + reason});
            return r;
        }
        r.headerBackup = backup;
    }
    // A failed write after a successful backup leaves headerBackup set.
    if (!CopyFileStreams(unpacked, target.headerFile, &reason)) {
        r.refused.append({header.written.last(), QStringLiteral("Datei kann nicht geschrieben werden: ") + reason});
        return r;
    }
    r.headerInstalled = true;
    return r;
}

} // namespace kv
