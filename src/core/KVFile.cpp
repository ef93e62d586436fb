/*
 * Wraps platform folders, path strings and file operations in free functions that the rest of the
 * program calls with "/"-separated paths. Folder paths are given a trailing "/" by WithBackslash
 * and joined by PathJoin without doubled separators. ForceFolder records each folder branch it
 * creates in a process-wide set, and other callers can add folders through RegisterOwnFolder.
 * DeleteFolder refuses anything outside that set, so a folder must be registered before it can be
 * deleted. Copying and resource extraction create the target folder first and then write
 * atomically, and failures shown to the user go through the ui() service.
 */
#include "core/KVFile.h"

#include "base/AtomicFile.h"
#include "base/FileAccess.h"
#include "base/UiService.h"
#include "platform/system/DesktopLauncher.h"
#include "platform/system/Shell.h"
#include "platform/system/StandardFolders.h"
#include "platform/system/Trash.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryFile>

#include <cerrno>

namespace kv {

namespace {

// Process-wide set of folders the program created or claimed, stored in canonical or cleaned
// absolute form. Only RegisterOwnFolder fills it and only DeleteFolder reads it. As a
// function-local static it exists from first use.
QSet<QString> &ownFolders()
{
    static QSet<QString> folders;
    return folders;
}

QString canonicalOrClean(const QString &path)
{
    // canonicalFilePath resolves links but is empty for a path that does not exist, so a missing
    // folder still gets a cleaned absolute form. Registration and the check in DeleteFolder both
    // use this function, so their strings compare alike.
    const QString c = QFileInfo(path).canonicalFilePath();
    return c.isEmpty() ? QDir::cleanPath(QFileInfo(path).absoluteFilePath()) : c;
}

bool isInside(const QString &path, const QString &base)
{
    // Appending the separator keeps sibling names apart: "/tmp/kv-ab" is not inside "/tmp/kv-a",
    // while "/tmp/kv-a/x" is.
    return path == base || path.startsWith(base + QLatin1Char('/'));
}

} // namespace

QString AppDataFolder()
{
    return StandardFolders::appData();
}

QString DocumentsFolder()
{
    return StandardFolders::documents();
}

QString DesktopFolder()
{
    return StandardFolders::desktop();
}

QString TempFolder()
{
    // Of these four folder getters, only the temporary folder is given a trailing separator.
    return WithBackslash(StandardFolders::temp());
}

QString WithBackslash(const QString &path)
{
    // An empty path stays empty rather than becoming "/", which would name the root folder.
    if (path.isEmpty() || path.endsWith(QLatin1Char('/')))
        return path;
    return path + QLatin1Char('/');
}

QString ParentFolder(const QString &path)
{
    const QString p = WithBackslash(path);
    if (p.size() < 2)
        return p;
    // The search starts before the trailing separator. "/a/b/c" becomes "/a/b/c/", the search
    // stops at the slash before "c", and the result is "/a/b/". A bare "/" is returned as is, and
    // "a" gives "a/" because no earlier separator exists.
    const int at = p.lastIndexOf(QLatin1Char('/'), p.size() - 2);
    return at < 0 ? p : p.left(at + 1);
}

QString PathJoin(const QString &folder, const QString &name)
{
    if (folder.isEmpty())
        return name;
    QString f = folder;
    // The root "/" keeps its only character, so PathJoin("/", "x") gives "/x" rather than "//x".
    if (f.endsWith(QLatin1Char('/')) && f.size() > 1)
        f.chop(1);
    if (name.isEmpty())
        return f;
    QString n = name;
    // Only one leading separator of name is dropped: PathJoin("a/", "/b") gives "a/b".
    if (n.startsWith(QLatin1Char('/')))
        n.remove(0, 1);
    if (f == QLatin1String("/"))
        return f + n;
    return f + QLatin1Char('/') + n;
}

bool StoredPathParts(const QString &stored, QStringList *parts)
{
    QString rel = stored.trimmed();
    rel.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // Backslashes become "/" first, so paths written the Windows way are checked alike. A ":" as
    // second character catches drive letters such as "C:x".
    if (rel.isEmpty() || rel.startsWith(QLatin1Char('/')) || (rel.size() >= 2 && rel.at(1) == QLatin1Char(':')))
        return false;
    QStringList out;
    for (const QString &part : rel.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        // A single ".." part rejects the whole path, so a stored path cannot climb above the
        // folder it is resolved against. For example, "forms\.\a.kvf" yields ["forms", "a.kvf"].
        // *parts is written only on success.
        if (part == QLatin1String(".."))
            return false;
        if (part != QLatin1String("."))
            out << part;
    }
    if (out.isEmpty())
        return false;
    *parts = out;
    return true;
}

QString LookUpWithoutCase(const QString &base, const QStringList &parts, bool *allFound)
{
    QString current = base;
    // With an empty base nothing is looked up: every part is kept as written and *allFound ends
    // false.
    bool found = !base.isEmpty();
    for (const QString &part : parts) {
        QString name = part;
        if (found) {
            const QDir dir(current);
            // The exact name is tried first. Only when it is missing is the folder listed, hidden
            // entries included, and the first entry equal to it ignoring case is used. For
            // example, base "/d" holding "Forms" with parts ["forms", "x"] gives "/d/Forms/x".
            if (!dir.exists(part)) {
                found = false;
                const QStringList entries = dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
                for (const QString &entry : entries)
                    if (entry.compare(part, Qt::CaseInsensitive) == 0) {
                        name = entry;
                        found = true;
                        break;
                    }
            }
        }
        // Once a part is not found, found stays false, so later parts are appended unchanged and
        // no more folders are listed.
        current = current.isEmpty() ? name : PathJoin(current, name);
    }
    if (allFound)
        *allFound = found;
    return current;
}

void RegisterOwnFolder(const QString &folder)
{
    if (!folder.isEmpty())
        ownFolders().insert(canonicalOrClean(folder));
}

bool ForceFolder(const QString &path)
{
    if (path.isEmpty())
        return false;
    QFileInfo fi(path);
    if (fi.isDir())
        return true;
    // Remember the top-most folder this call creates.
    QString top = QDir::cleanPath(fi.absoluteFilePath());
    // Walks up from the target until the parent exists. For "/a/b/c" with only "/a" present, top
    // ends as "/a/b", the highest folder mkpath creates, so DeleteFolder later accepts the whole
    // new branch. The up == top test stops the walk at the root.
    while (true) {
        const QString up = QFileInfo(top).path();
        if (up == top || QFileInfo(up).exists())
            break;
        top = up;
    }
    if (!QDir().mkpath(path))
        return false;
    // Registration happens only after mkpath succeeded. When only the last level was missing, top
    // is the path itself.
    RegisterOwnFolder(top);
    return QFileInfo(path).isDir();
}

bool CanWriteFolder(const QString &folder, bool showMessage)
{
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return false;
    bool ok = false;
    {
        // The probe lives in its own block, so the temporary file is closed and auto-removed
        // before any dialog appears. Its random name cannot collide with an existing file.
        QTemporaryFile probe(PathJoin(folder, QStringLiteral("kvx-write-XXXXXX.tmp")));
        // Bytes are written and flushed, not merely opened, so a full or write-protected medium
        // also counts as failure.
        ok = probe.open() && probe.write("[P]\r\nM=1\r\n") > 0 && probe.flush();
    }
    if (!ok && showMessage) {
        TaskDialog d;
        d.title = QStringLiteral("Achtung");
        d.icon = DialogIcon::Shield;
        d.standardButtons = ButtonOk;
        d.instruction = QStringLiteral("Dateizugriff verweigert (ungenügende Zugriffsrechte)");
        d.content = QStringLiteral(
                        "Sie haben eine Funktion aufgerufen, die Dateien in einem Ordner ändern möchte, für den Sie "
                        "keine Zugriffsrechte besitzen.<br><br>Die gewünschte Änderung kann nicht durchgeführt "
                        "werden.<br><br><b>Zum Ausführen der Funktion muss das Programm von einem Administrator oder "
                        "Windowsbenutzer mit entsprechender Berechtigung gestartet werden.</b><br><br><br>") +
                    folder;
        ui().taskDialog(d);
    }
    return ok;
}

QString LongFileName(const QString &path)
{
    if (path.isEmpty())
        return QString();
    const QFileInfo fi(path);
    // An existing file returns its name as passed. Otherwise the parent folder is listed, hidden
    // and system files included, and the first name equal ignoring case wins: "Note.TXT" can
    // resolve to "note.txt". Folders never match.
    if (fi.isFile())
        return fi.fileName();
    const QDir dir = fi.dir();
    if (!dir.exists())
        return QString();
    const QStringList names = dir.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &n : names)
        if (n.compare(fi.fileName(), Qt::CaseInsensitive) == 0)
            return n;
    return QString();
}

bool CopyFileStreams(const QString &source, const QString &target, QString *error)
{
    // The steps run in a fixed order: readability check, open source, create the target folder,
    // open the atomic output, copy, commit. Each failure returns at once and puts its own text in
    // *error when given.
    const QString unreadable = unreadableReason(source);
    if (!unreadable.isEmpty()) {
        if (error)
            *error = unreadable;
        return false;
    }
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) {
        if (error)
            *error = fileErrorText(in, 0, FileAccessKind::Read);
        return false;
    }
    if (!ForceFolder(QFileInfo(target).absolutePath())) {
        if (error)
            *error = QStringLiteral("Der Ordner konnte nicht angelegt werden.");
        return false;
    }
    AtomicFile out(target);
    if (!out.open()) {
        if (error)
            *error = out.errorString();
        return false;
    }
    while (!in.atEnd()) {
        // errno is cleared before each read so that fileErrorText receives the code of this read
        // and not a stale one.
        errno = 0;
        // Copies in chunks of 1 << 16 = 65536 bytes, so a large file never sits in memory whole.
        const QByteArray chunk = in.read(1 << 16);
        if (chunk.isEmpty() && in.error() != QFile::NoError) {
            if (error)
                *error = fileErrorText(in, errno, FileAccessKind::Read);
            return false; // the unfinished copy is discarded
        }
        if (!out.write(chunk)) {
            if (error)
                *error = out.errorString();
            return false;
        }
    }
    // Commit runs only after every chunk was written; every earlier return leaves the output
    // uncommitted.
    if (!out.commit()) {
        if (error)
            *error = out.errorString();
        return false;
    }
    return true;
}

bool DeleteToRecycleBin(const QString &fileName)
{
    return Trash::moveToTrash(fileName);
}

bool DeleteFolder(const QString &folder)
{
    if (folder.isEmpty())
        return false;
    const QFileInfo fi(folder);
    if (!fi.exists())
        return true;
    // Symbolic links are refused, so a link cannot lead the removal outside the registered
    // folders.
    if (!fi.isDir() || fi.isSymLink())
        return false;
    const QString path = canonicalOrClean(folder);
    bool allowed = false;
    // The resolved path must equal a registered folder or lie below one. With "/tmp/kv-Ab12"
    // registered, "/tmp/kv-Ab12/x" is accepted and "/tmp" is refused.
    for (const QString &own : std::as_const(ownFolders()))
        if (isInside(path, own))
            allowed = true;
    if (!allowed)
        return false;
    // The trash is tried first; permanent recursive removal is used only when moving fails.
    if (Trash::moveToTrash(path))
        return true;
    return QDir(path).removeRecursively();
}

void ListFiles(const QString &folder, const QString &mask, QStringList &list, bool relativeNames)
{
    // Masks written the Windows way work too: "\" separates folders and "*.*" means every file.
    QString subFolder;
    // Splits the mask into a relative sub-folder and a file pattern: "sub\*.txt" gives subFolder
    // "sub/" and pattern "*.txt". A mask ending in a separator leaves an empty pattern, which is
    // read as "*" below.
    QString pattern = QString(mask).replace(QLatin1Char('\\'), QLatin1Char('/'));
    const int slash = pattern.lastIndexOf(QLatin1Char('/'));
    if (slash >= 0) {
        subFolder = pattern.left(slash + 1);
        pattern = pattern.mid(slash + 1);
    }
    if (pattern == QLatin1String("*.*"))
        pattern = QStringLiteral("*");
    const QString base = WithBackslash(folder);
    const QDir dir(base + subFolder);
    if (!dir.exists())
        return;
    // Sub-folders are visited before this folder's files, in name order. NoSymLinks keeps linked
    // folders from causing loops, and names starting with "." are skipped.
    const QFileInfoList subs =
        dir.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::NoSymLinks, QDir::Name);
    for (const QFileInfo &sub : subs) {
        if (sub.fileName().startsWith(QLatin1Char('.')))
            continue;
        // The recursion keeps the original folder and lengthens the sub-folder part of the mask,
        // so relative names come out as "sub/deeper/file.txt".
        ListFiles(folder, subFolder + sub.fileName() + QLatin1Char('/') + pattern, list, relativeNames);
    }
    QDir files(dir);
    files.setNameFilters({pattern.isEmpty() ? QStringLiteral("*") : pattern});
    const QFileInfoList entries =
        files.entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name | QDir::IgnoreCase);
    // Entries are only appended; list is never cleared, so several calls can gather into one list.
    for (const QFileInfo &f : entries)
        list << (relativeNames ? subFolder + f.fileName() : f.absoluteFilePath());
}

bool ReadResource(const QString &resourceName, QByteArray &bytes)
{
    // A name containing "/" is refused, so only entries directly under DataResourcePrefix can be
    // read. bytes stays untouched on failure.
    if (resourceName.isEmpty() || resourceName.contains(QLatin1Char('/')))
        return false;
    QFile f(QLatin1String(DataResourcePrefix) + resourceName);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    bytes = f.readAll();
    return true;
}

bool ExtractResourceFile(const QString &resourceName, const QString &fileName, QString *error)
{
    QByteArray bytes;
    if (!ReadResource(resourceName, bytes)) {
        if (error)
            *error = QStringLiteral("Die Programmressource \"%1\" ist nicht vorhanden.").arg(resourceName);
        return false;
    }
    if (!ForceFolder(QFileInfo(fileName).absolutePath())) {
        if (error)
            *error = QStringLiteral("Der Ordner konnte nicht angelegt werden.");
        return false;
    }
    return saveAtomically(fileName, bytes, error);
}

bool RunProgram(const QString &fileName, const QString &parameters)
{
    const QFileInfo fi(fileName);
    if (fileName.isEmpty() || !fi.exists()) {
        ui().messageBox(QStringLiteral("Das ausgewählte Programm wurde nicht gefunden.\r\r") + fileName);
        return false;
    }
    bool started = false;
    // Executable files are started directly, with the parameters split into arguments. Anything
    // else, such as a document or a folder, goes to the shell's open action, and the parameters
    // are not used.
    if (fi.isFile() && fi.isExecutable())
        started = Shell::startProgram(fi.absoluteFilePath(), Shell::splitArguments(parameters));
    else
        started = Shell::open(fi.absoluteFilePath());
    if (!started)
        ui().messageBox(QStringLiteral("Kann Program : ") + fileName + QStringLiteral(" nicht starten !!! "));
    return started;
}

bool SaveShortcutFile(const QString &linkName, const QString &folder, const DesktopLauncher &launcher, QString *savedAs)
{
    // Tries linkName, then "linkName (1)" and "linkName (2)". A name already present is skipped
    // and never overwritten, and a failed save also moves on to the next name. *savedAs is set
    // only on success.
    for (int attempt = 0; attempt < 3; ++attempt) {
        const QString name = attempt == 0 ? linkName : linkName + QStringLiteral(" (%1)").arg(attempt);
        const QString file = PathJoin(folder, name + QStringLiteral(".desktop"));
        if (QFileInfo::exists(file))
            continue;
        if (launcher.save(file)) {
            if (savedAs)
                *savedAs = file;
            return true;
        }
    }
    return false;
}

bool CreateShortcut(const QString &target, const QString &workingFolder, QString linkName, const QString &subFolder,
                    int location, bool silent)
{
    // The link name defaults to the target's file name. Each "/" becomes "-", and text from the
    // last dot on is dropped unless that dot is first: "kv.tool.bin" gives "kv.tool", while ".cfg"
    // stays.
    if (linkName.isEmpty())
        linkName = QFileInfo(target).fileName();
    linkName.replace(QLatin1Char('/'), QLatin1Char('-'));
    const int dot = linkName.lastIndexOf(QLatin1Char('.'));
    if (dot > 0)
        linkName.truncate(dot);

    DesktopLauncher launcher;
    launcher.name = linkName;
    launcher.target = QFileInfo(target).absoluteFilePath();
    if (!workingFolder.isEmpty() && QFileInfo(workingFolder).isDir())
        launcher.workingDir = workingFolder;
    // A program shipped with its icon beside it ("kvx-zensoria" and "kvx-zensoria.svg") shows it on the launcher.
    const QFileInfo targetInfo(launcher.target);
    // completeBaseName drops only the last suffix, so "/opt/kv/tool.bin" looks for
    // "/opt/kv/tool.svg".
    const QString icon =
        WithBackslash(targetInfo.absolutePath()) + targetInfo.completeBaseName() + QStringLiteral(".svg");
    if (QFileInfo(icon).isFile())
        launcher.icon = icon;

    QString place;
    QString targetFolder;
    const QString desktop = DesktopFolder();
    // Locations 2, 3 and 4 use the applications folder. Location 1 and every other value leave
    // targetFolder empty, which falls back to the desktop below. place only feeds the report text.
    switch (location) {
    case 1:
        place = QStringLiteral("Quick Launch (SysTray) area");
        break;
    case 2:
        place = QStringLiteral("SendTo menu");
        targetFolder = StandardFolders::applications();
        break;
    case 3:
        place = QStringLiteral("Start Menu");
        targetFolder = StandardFolders::applications();
        break;
    case 4:
        place = QStringLiteral("Start |\"Programs\" menu");
        targetFolder = StandardFolders::applications();
        break;
    default:
        place = QStringLiteral("Desktop");
        break;
    }
    if (targetFolder.isEmpty())
        targetFolder = desktop;
    if (targetFolder.isEmpty() || !ForceFolder(targetFolder)) {
        ui().messageBox(QStringLiteral("Could not determine where to create new shortcut!"));
        return false;
    }

    QString report = QStringLiteral("Added shortcut \"%1\" to the %2").arg(linkName, place);
    // The sub-folder applies only to locations 0, 2 and 4, and only when it already exists; it is
    // never created. When it is missing, this is reported and the shortcut goes into the base
    // folder.
    if (!subFolder.isEmpty() && (location == 0 || location == 2 || location == 4)) {
        const QString sub = PathJoin(targetFolder, subFolder);
        if (QFileInfo(sub).isDir()) {
            targetFolder = sub;
            report += QStringLiteral(" in the subfolder \"%1\"").arg(subFolder);
        } else {
            report = QStringLiteral("\"%1\" is not a subfolder of the %2. Added the shortcut directly instead.")
                         .arg(subFolder, place);
        }
    }
    bool result = SaveShortcutFile(linkName, targetFolder, launcher);
    if (!result)
        report = QStringLiteral("Could not create shortcut to ") + target;
    // A failure is always shown; a success is shown only when silent is false.
    if (!result || !silent)
        ui().messageBox(report);

    // The desktop question is asked whenever the shortcut went elsewhere, including into an
    // existing desktop sub-folder, and it is asked even when silent. A successful desktop launcher
    // makes the result true even if the first save failed.
    if (!desktop.isEmpty() && QDir::cleanPath(desktop) != QDir::cleanPath(targetFolder)) {
        if (ui().messageBox(QStringLiteral("Möchten Sie auch ein Symbol auf dem Desktop einfügen?"), QString(),
                            ButtonYes | ButtonNo, DialogIcon::Question) == ResultYes) {
            const bool ok = ForceFolder(desktop) && SaveShortcutFile(linkName, desktop, launcher);
            if (ok) {
                result = true;
                report = QStringLiteral("Desktop shortcut to ") + target + QStringLiteral(" successfully created!");
            } else {
                report = QStringLiteral("Could not create desktop shortcut to ") + target;
            }
            if (!ok || !silent)
                ui().messageBox(report);
        }
    }
    return result;
}

} // namespace kv
