/*
 * Unpacks a zip archive into a folder in a fixed order. The archive as a whole is checked first
 * (entry count, then the sum of the declared sizes), then the target is created and resolved to
 * its real path. Each entry then goes through name cleaning, the link check, the caller's filter,
 * folder creation and the check of an existing target before it is unpacked. Folders are built one
 * part at a time and refused through links. Files go through saveAtomically, and a failure skips
 * only that entry unless the total cap is hit.
 */
#include "platform/zip/SafeExtractor.h"

#include "base/AtomicFile.h"
#include "platform/zip/ZipReader.h"

#include <QDir>
#include <QFileInfo>

namespace kv {

namespace {

// Creates the folders of a cleaned relative path below base one by one. Every part that exists must be a
// real folder: a symbolic link (to a folder outside or anywhere else) or a file stops it before anything
// is created through it.
bool makeFolders(const QString &base, const QString &relative)
{
    QString path = base;
    for (const QString &part : relative.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        path += QLatin1Char('/') + part;
        const QFileInfo info(path);
        // QFileInfo's exists and isDir follow links, so a link to a folder would pass them; the
        // link test has to come first.
        if (info.isSymLink())
            return false;
        if (info.exists()) {
            if (!info.isDir())
                return false;
            continue;
        }
        // mkdir rather than mkpath, so every part is tested before anything is created below it.
        if (!QDir().mkdir(path))
            return false;
    }
    return true;
}

} // namespace

QString SafeExtractor::cleanEntryName(const QString &name)
{
    QString n = name;
    n.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // After the backslash swap, "\x" and "/x" are both refused here as rooted.
    if (n.isEmpty() || n.startsWith(QLatin1Char('/')))
        return {};
    // Only an ASCII letter followed by a colon counts as a drive, so "C:x" is refused while "Ä:x"
    // stays.
    if (n.size() >= 2 && n.at(1) == QLatin1Char(':') && n.at(0).isLetter() && n.at(0).unicode() < 0x80)
        return {};
    QStringList parts;
    // Example: "a\.\b//c.txt" gives the parts a, b and c.txt and returns "a/b/c.txt". "a/../b"
    // returns empty even though it would stay inside the folder.
    for (const QString &p : n.split(QLatin1Char('/'))) {
        if (p.isEmpty() || p == QLatin1String("."))
            continue;
        if (p == QLatin1String(".."))
            return {};
        for (QChar c : p) {
            if (c.unicode() < 0x20 || c.unicode() == 0x7F)
                return {};
        }
        parts.append(p);
    }
    return parts.join(QLatin1Char('/'));
}

SafeExtractor::Result SafeExtractor::extractFile(const QString &archivePath, const QString &targetDir,
                                                 const Options &options)
{
    QFile f(archivePath);
    if (!f.open(QIODevice::ReadOnly)) {
        Result r;
        r.error = QStringLiteral("Die Datei \"%1\" kann nicht gelesen werden.").arg(archivePath);
        return r;
    }
    // A file larger than the unpacked cap plus 64 MiB is refused before readAll loads it into
    // memory.
    if (f.size() > options.maxTotalBytes + qint64(64) * 1024 * 1024) {
        Result r;
        r.error = QStringLiteral("Das Archiv \"%1\" ist zu groß.").arg(archivePath);
        return r;
    }
    return extract(f.readAll(), targetDir, options);
}

SafeExtractor::Result SafeExtractor::extract(const QByteArray &archive, const QString &targetDir,
                                             const Options &options)
{
    Result r;
    ZipReader zip;
    if (!zip.open(archive)) {
        r.error = zip.errorString();
        return r;
    }
    if (zip.count() > options.maxEntries) {
        r.error = QStringLiteral("Das Archiv enthält zu viele Dateien.");
        return r;
    }
    qint64 declared = 0;
    for (const ZipEntryInfo &e : zip.entries())
        declared += qMin(e.size, options.maxTotalBytes + 1);
    if (declared > options.maxTotalBytes) {
        r.error = QStringLiteral("Das Archiv ist entpackt zu groß.");
        return r;
    }
    if (!QDir().mkpath(targetDir)) {
        r.error = QStringLiteral("Der Ordner \"%1\" kann nicht angelegt werden.").arg(targetDir);
        return r;
    }
    // The real path of the target, with any links in it resolved. It is empty if the folder does
    // not exist, and all targets below are built from it.
    const QString base = QFileInfo(targetDir).canonicalFilePath();
    if (base.isEmpty()) {
        r.error = QStringLiteral("Der Ordner \"%1\" kann nicht angelegt werden.").arg(targetDir);
        return r;
    }

    // The total cap holds while reading: every byte unpacked counts, whether the entry is written or not.
    zip.setLimits({options.maxTotalBytes, options.maxTotalBytes});
    for (const ZipEntryInfo &e : zip.entries()) {
        const QString rel = cleanEntryName(e.name);
        if (rel.isEmpty()) {
            // An entry named "" or "/" is dropped without a report. Any other name that cleans to
            // nothing, such as "./", is reported.
            if (!e.name.isEmpty() && e.name != QLatin1String("/"))
                r.skipped.append({e.name, QStringLiteral("unzulässiger Name")});
            continue;
        }
        if (e.symlink) {
            r.skipped.append({e.name, QStringLiteral("symbolische Verknüpfung")});
            continue;
        }
        if (options.accept && !options.accept(rel)) {
            r.skipped.append({e.name, QStringLiteral("nicht ausgewählt")});
            continue;
        }
        const QString target = base + QLatin1Char('/') + rel;
        if (e.directory) {
            if (!makeFolders(base, rel))
                r.skipped.append({e.name, QStringLiteral("Ordner kann nicht angelegt werden")});
            continue;
        }
        const qsizetype slash = rel.lastIndexOf(QLatin1Char('/'));
        // A cleaned path never starts with "/", so a slash means parent folders. A file at the top
        // level needs none.
        if (slash > 0 && !makeFolders(base, rel.left(slash))) {
            r.skipped.append({e.name, QStringLiteral("Ordner kann nicht angelegt werden")});
            continue;
        }
        const QFileInfo existing(target);
        // isSymLink looks at the link itself, so even a dangling link is caught here. A folder
        // with the file's name is refused as well.
        if (existing.isSymLink() || existing.isDir()) {
            r.skipped.append({e.name, QStringLiteral("Ziel ist kein einfacher Dateiname")});
            continue;
        }
        if (!options.overwrite && existing.exists()) {
            r.skipped.append({e.name, QStringLiteral("Datei ist bereits vorhanden")});
            continue;
        }
        QByteArray data;
        // Entries skipped above are never unpacked and so do not count against the total.
        const ZipReader::Status s = zip.read(e.index, data, options.password);
        // Taken after every read, so the count is also current when the cap aborts below.
        r.unpackedBytes = zip.unpackedBytes();
        // Hitting the cap ends the whole extraction with ok false. Files written before that stay
        // in place.
        if (s == ZipReader::Status::TooLarge) {
            r.error = QStringLiteral("Das Archiv ist entpackt zu groß.");
            return r;
        }
        // Any other reader failure, for example a missing or wrong password, skips only this
        // entry, with the reader's own text.
        if (s != ZipReader::Status::Ok) {
            r.skipped.append({e.name, ZipReader::statusText(s)});
            continue;
        }
        QString reason;
        if (!saveAtomically(target, data, &reason)) {
            r.skipped.append({e.name, QStringLiteral("Datei kann nicht geschrieben werden: ") + reason});
            continue;
        }
        r.written.append(rel);
    }
    // ok only means the archive was read without hitting a cap. Entries may still have been
    // skipped.
    r.ok = true;
    return r;
}

} // namespace kv
