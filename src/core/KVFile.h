#pragma once
// File and folder helpers of the program: standard folders, path joining, folder creation, the write test,
// copying, deleting into the trash, file lists, built-in resources, starting programs and desktop launchers.
// Paths end in the platform separator "/" where a folder "with separator" is meant.
#include <QString>
#include <QStringList>

namespace kv {

struct DesktopLauncher;

// Built-in data resources ("DBDATA") live below this prefix of the Qt resource system.
inline constexpr const char *DataResourcePrefix = ":/dbdata/";

QString AppDataFolder();
QString DocumentsFolder();
QString DesktopFolder();
QString TempFolder(); // with separator

QString WithBackslash(const QString &path);
QString ParentFolder(const QString &path);
QString PathJoin(const QString &folder, const QString &name);
// Stored relative paths (a form, a background picture): "\" and "/" separate, empty and "." parts vanish.
// False for a path that must not be followed (empty, absolute, a drive letter, ".." anywhere).
bool StoredPathParts(const QString &stored, QStringList *parts);
// The parts looked up below `base` one by one, each without regard to case where the exact name is missing;
// from the first part not found on, the rest is kept as written (*allFound false then).
QString LookUpWithoutCase(const QString &base, const QStringList &parts, bool *allFound = nullptr);

// Creates the folder and all missing folders above it; true when it exists afterwards.
bool ForceFolder(const QString &path);
// True when a new file can be written in folder. Uses a unique temporary file and never touches existing files.
bool CanWriteFolder(const QString &folder, bool showMessage);
// The name (without folder) of the file path names, as the file system spells it (found without regard to case);
// empty when no file matches.
QString LongFileName(const QString &path);
// Copies source to target atomically, creating target's folder; false (and error) on failure.
bool CopyFileStreams(const QString &source, const QString &target, QString *error = nullptr);
// Moves the file into the trash; true on success.
bool DeleteToRecycleBin(const QString &fileName);
// Deletes a folder with its content. Only the program's own temporary folder (and folders below it) and
// folders that this run created with ForceFolder may be deleted; anything else is refused (false).
// A missing folder is left alone (true).
bool DeleteFolder(const QString &folder);
// Marks a folder as created by the program, so that DeleteFolder accepts it.
void RegisterOwnFolder(const QString &folder);
// Adds every file matching mask (which may start with a relative sub-folder) in folder and its sub-folders.
void ListFiles(const QString &folder, const QString &mask, QStringList &list, bool relativeNames);
// The bytes of a built-in data resource; false when there is none of that name.
bool ReadResource(const QString &resourceName, QByteArray &bytes);
// Writes a built-in data resource to fileName (atomically), creating the folder first.
bool ExtractResourceFile(const QString &resourceName, const QString &fileName, QString *error = nullptr);
// Starts a program (or opens a document) with the parameters split into separate arguments; shows the
// program's messages when the file does not exist or cannot be started.
bool RunProgram(const QString &fileName, const QString &parameters);
// Saves launcher as linkName + ".desktop" in folder; when that name is taken, tries " (1)" and " (2)".
bool SaveShortcutFile(const QString &linkName, const QString &folder, const DesktopLauncher &launcher,
                      QString *savedAs = nullptr);
// Creates a launcher for target. location: 0 desktop, 1 quick launch (desktop), 2 send-to (applications),
// 3 start menu and 4 programs (applications folder of the user).
bool CreateShortcut(const QString &target, const QString &workingFolder, QString linkName, const QString &subFolder,
                    int location, bool silent);

} // namespace kv
