#pragma once
// The program environment: one object (kv::Prog()) that knows the program, data and forms folders, product name
// and version, portable mode, the settings key, the last grade file, the grade-file marker, the passwords of the
// user's password file and the private temporary folder; and the program-wide services around it: password
// prompt and checks, wait window, about box, shell open, update start, desktop launcher and window placements.
#include "platform/settings/IniFile.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>

namespace kv {

class TKVProg
{
public:
    TKVProg();
    ~TKVProg();
    TKVProg(const TKVProg &) = delete;
    TKVProg &operator=(const TKVProg &) = delete;

    QString DataPath;        // data folder (grade files, text modules, report header)
    QString FormsPath;       // report-form folder
    QString ProgramPath;     // program folder with separator, stored by InitProgramDir
    QString LastFile;        // the open or last grade file
    QString GradeFileMarker; // "KVX-ZONoten_1", set when the main window is created
    QString ProductName;     // "KVX-Programm" until the version data is read
    QString InternalName;
    QString ProductVersion;
    QString LegalCopyright;
    bool Portable = false;
    QString RegKey; // "Software\Kuvel Software\" + product name
    QString AdminPassword;
    QString AdminPasswordEntered; // the administrator password last typed in this run
    QString ProgramPassword;
    // The password file is there but could not be read (no right to read it, a folder of that name, too large):
    // its passwords are unknown, so the program and its administrator functions stay closed.
    bool PasswordFileUnreadable = false;
    QDate DatumLUCHK; // last update-check offer; null = never
    // Base addresses of the maker's servers ("https://host" or "https://host/prefix"); empty: not set up.
    QString DownloadServer; // form-collection list and archives
    QString WebServer;      // the older collections ("ZO5-")
    QString UpdateServer;   // program updates ("updates/ZOL_update.inf")
    QString UpdateKey;      // Base64 Ed25519 public key of the update control file; empty: nothing is installed
    // Addresses of the maker's pages set up by the school ("AdresseInternetseite", "AdresseDownloadseite");
    // empty: not set up, and nothing names or opens an address.
    QString WebPage;
    QString DownloadPage;

    // Steps run before the main block: version data, portable flag, settings key, first data folder.
    // The program password is checked separately (CheckProgramPassword).
    void Initialise();

    // The program file; tests point it at a file in a temporary folder.
    QString ProgramFileName() const;
    void SetProgramFileName(const QString &fileName) { m_programFile = fileName; }

    QString ProgramDir() const; // with separator, derived anew on every call
    QString DataDir() const;    // DataPath with separator; empty stays empty
    QString FormsDir() const;
    QString DefaultDataDir() const;
    QString PasswordFileName() const; // program file with ".kvl"
    QString SettingsFileName() const; // program file with ".ini" (portable settings)

    void ReadVersionInfo();
    bool ReadPortableFlag() const;
    void LoadPasswords();
    // The password prompt; the typed text, or "" when the prompt was closed other than with OK.
    QString PromptPassword(const QString &title, const QString &text);
    bool CheckProgramPassword();
    bool CheckAdminPassword();
    QString PasswordFileUnreadableText() const;

    void ShowWaitInfo(const QString &text);
    void HideWaitInfo();
    void ShowAbout(const QString &title);
    void ShellOpen(const QString &target);

    // The private temporary folder of this process (mode 0700), created on first use; with separator.
    // Empty when it cannot be created.
    QString TempDir();
    // Deletes the temporary folder with its content (at program end).
    void RemoveTempDir();

private:
    QString m_programFile;
    QString m_tempDir;
    bool m_waitShown = false;
};

// The one program environment.
TKVProg &Prog();

// Codec of the program's single-byte INI files (Windows-1252).
IniCodec Windows1252IniCodec();

inline constexpr const char *MakerName = "Kuvel Software";

// True when the process runs with administrator rights (effective user root).
bool IsUserAdmin();
// The start after an update installation: with administrator rights and the first parameter equal to "UPDATE",
// shows the installed version and returns true (the program then ends); else false.
bool HandleUpdateStart(const QStringList &parameters, bool isAdmin);
// Task-dialog message for a message code; the one code is 510 (wrong administrator password).
void ShowProgramMessage(int code);
// Desktop launcher of the program with a result dialog.
bool CreateProgramShortcut();
// Where window placements are kept: the bytes of one window (named after its object name, "frmMain") under
// key. In portable use nothing is read or written. The windows use them through SaveWindowPlacement and
// RestoreWindowPlacement (platform/ui/WindowPlacement.h).
std::function<void(const QString &name, const QByteArray &geometry)> WindowPlacementWriter(const QString &key);
std::function<QByteArray(const QString &name)> WindowPlacementReader(const QString &key);

} // namespace kv
