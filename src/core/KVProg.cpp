/*
 * Holds program-wide state in one TKVProg object reached through Prog(), a function-local static
 * created on first call. Initialise must run before the data folder or registry key are used.
 * Password, settings and setup files are derived from the program file's folder and name.
 * CheckProgramPassword loads the passwords, and CheckAdminPassword reuses them. The temporary
 * folder is created lazily and registered so DeleteFolder accepts it, and window placement goes to
 * the registry store except in portable mode.
 */
#include "core/KVProg.h"

#include "base/KVCodec.h"
#include "base/UiService.h"
#include "core/KVFile.h"
#include "platform/settings/RegistryStore.h"
#include "platform/system/DesktopLauncher.h"
#include "platform/system/Privileges.h"
#include "platform/system/Shell.h"
#include "platform/system/VersionInfo.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

namespace kv {

namespace {

// Swaps the last suffix of the program file for suffix: "/opt/kv/kvx.bin" with ".ini" gives
// "/opt/kv/kvx.ini". A name without a dot, or whose only dot is first, keeps its whole name.
QString withSuffix(const QString &programFile, const QString &suffix)
{
    const QFileInfo fi(programFile);
    QString name = fi.fileName();
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot > 0)
        name.truncate(dot);
    return WithBackslash(fi.absolutePath()) + name + suffix;
}

} // namespace

// Codec for the program's INI files, with decode and encode wired to fromWindows1252 and
// toWindows1252.
IniCodec Windows1252IniCodec()
{
    IniCodec c;
    c.decode = &fromWindows1252;
    c.encode = &toWindows1252;
    return c;
}

TKVProg::TKVProg() : ProductName(QStringLiteral("KVX-Programm")) {}

TKVProg::~TKVProg() = default;

TKVProg &Prog()
{
    static TKVProg prog;
    return prog;
}

void TKVProg::Initialise()
{
    // Version info comes first because it may replace ProductName, from which RegKey and the
    // default data folder are built. Portable must also be set before DefaultDataDir reads it.
    ReadVersionInfo();
    Portable = ReadPortableFlag();
    RegKey = QStringLiteral("Software\\") + QLatin1String(MakerName) + QLatin1Char('\\') + ProductName;
    DataPath = Portable ? ProgramDir() + QStringLiteral("Daten/") : WithBackslash(DefaultDataDir());
}

QString TKVProg::ProgramFileName() const
{
    // A stored program path, when set, overrides the running executable's path, and every file and
    // folder derived from the program follows it.
    if (!m_programFile.isEmpty())
        return m_programFile;
    return QCoreApplication::applicationFilePath();
}

QString TKVProg::ProgramDir() const
{
    return WithBackslash(QFileInfo(ProgramFileName()).absolutePath());
}

QString TKVProg::DataDir() const
{
    return WithBackslash(DataPath);
}

QString TKVProg::FormsDir() const
{
    return WithBackslash(FormsPath);
}

QString TKVProg::DefaultDataDir() const
{
    const QString appData = AppDataFolder();
    // Portable mode, or a platform without an application data folder, keeps data in "Daten/"
    // beside the program. Otherwise it goes in a MakerName/ProductName folder below the
    // application data folder.
    if (Portable || appData.isEmpty())
        return ProgramDir() + QStringLiteral("Daten/");
    return WithBackslash(appData) + QLatin1String(MakerName) + QLatin1Char('/') + ProductName + QLatin1Char('/');
}

QString TKVProg::PasswordFileName() const
{
    return withSuffix(ProgramFileName(), QStringLiteral(".kvl"));
}

QString TKVProg::SettingsFileName() const
{
    return withSuffix(ProgramFileName(), QStringLiteral(".ini"));
}

void TKVProg::ReadVersionInfo()
{
    const VersionInfo v = VersionInfo::program();
    // Each field is replaced only by a non-empty value, so the constructor's product name stays
    // when the version data lacks one.
    if (!v.internalName.isEmpty())
        InternalName = v.internalName;
    if (!v.productVersion.isEmpty())
        ProductVersion = v.productVersion;
    if (!v.productName.isEmpty())
        ProductName = v.productName;
    if (!v.legalCopyright.isEmpty())
        LegalCopyright = v.legalCopyright;
}

bool TKVProg::ReadPortableFlag() const
{
    IniFile ini(Windows1252IniCodec());
    if (!ini.load(ProgramDir() + QStringLiteral("setup.ini")))
        return false;
    bool ok = false;
    // Only an integer equal to 1 after trimming turns portable mode on: " 1 " does, while "yes", a
    // missing file or a missing key do not.
    const int pv = ini.value(QStringLiteral("SETUP"), QStringLiteral("PV")).trimmed().toInt(&ok);
    return ok && pv == 1;
}

void TKVProg::LoadPasswords()
{
    // The section name is free; the keys are looked up in whichever section holds them.
    IniFile ini(Windows1252IniCodec());
    // Both passwords are cleared first, so values from an earlier load never survive a failed one.
    AdminPassword.clear();
    ProgramPassword.clear();
    PasswordFileUnreadable = false;
    if (!ini.load(PasswordFileName())) {
        // The file counts as unreadable only when it exists but cannot be loaded. A missing file
        // leaves both passwords empty, which CheckProgramPassword treats as no password set.
        PasswordFileUnreadable = QFileInfo::exists(PasswordFileName());
        return;
    }
    AdminPassword = ini.value(ini.sectionOf(QStringLiteral("PWAdmin")), QStringLiteral("PWAdmin"));
    ProgramPassword = ini.value(ini.sectionOf(QStringLiteral("PWProg")), QStringLiteral("PWProg"));
}

QString TKVProg::PromptPassword(const QString &title, const QString &text)
{
    QString value;
    // A cancelled dialog yields an empty string, which never matches a non-empty password.
    if (!ui().inputPassword(title, text, value))
        return QString();
    return value;
}

QString TKVProg::PasswordFileUnreadableText() const
{
    return QStringLiteral("Die Kennwortdatei \"%1\" kann nicht gelesen werden.\rBitte wenden Sie sich an den "
                          "Administrator.")
        .arg(QDir::toNativeSeparators(PasswordFileName()));
}

bool TKVProg::CheckProgramPassword()
{
    // The password file is reloaded on each call, which also prepares the values
    // CheckAdminPassword relies on; that method never loads them itself.
    LoadPasswords();
    if (PasswordFileUnreadable) {
        ui().messageBox(PasswordFileUnreadableText());
        return false;
    }
    if (ProgramPassword.isEmpty())
        return true;
    const QString entry = PromptPassword(QStringLiteral("Programmkennwort"), QString());
    if (entry == ProgramPassword)
        return true;
    ui().messageBox(QStringLiteral("Sie haben ein ungültiges Kennwort eingegeben\rund dürfen das Programm nicht "
                                   "verwenden."));
    return false;
}

bool TKVProg::CheckAdminPassword()
{
    if (PasswordFileUnreadable) {
        ui().messageBox(PasswordFileUnreadableText());
        return false;
    }
    if (AdminPassword.isEmpty())
        return true;
    // A correct entry is kept in AdminPasswordEntered, so later checks pass without asking again.
    // A wrong entry is stored too, and the next check prompts anew.
    if (AdminPasswordEntered == AdminPassword)
        return true;
    AdminPasswordEntered = PromptPassword(QStringLiteral("Administratorkennwort"), QString());
    if (AdminPasswordEntered == AdminPassword)
        return true;
    ShowProgramMessage(510);
    return false;
}

void TKVProg::ShowWaitInfo(const QString &text)
{
    ui().showWait(text);
    // One window at a time: a second call only changes its text.
    if (m_waitShown)
        ui().hideWait();
    m_waitShown = true;
}

void TKVProg::HideWaitInfo()
{
    if (!m_waitShown)
        return;
    m_waitShown = false;
    ui().hideWait();
}

void TKVProg::ShowAbout(const QString &title)
{
    TaskDialog d;
    d.title = QStringLiteral(" Infos zum Programm");
    d.icon = DialogIcon::Program;
    d.instruction = title.isEmpty() ? ProductName : title;
    const QString page = WebPage.trimmed();
    d.content = QStringLiteral("Version ") + ProductVersion + QStringLiteral("<br><br>") + QLatin1String(MakerName) +
                (page.isEmpty() ? QString() : QStringLiteral("<br>") + page) + QStringLiteral("<br><br>") +
                LegalCopyright;
    if (!page.isEmpty())
        d.buttons = {TaskButton{100, QStringLiteral("Internetseite öffnen")}};
    d.standardButtons = ButtonOk;
    d.defaultButton = ResultOk;
    // 100 is the id of the extra button, which is offered only when a web page is set.
    if (ui().taskDialog(d) == 100)
        ShellOpen(page);
}

void TKVProg::ShellOpen(const QString &target)
{
    Shell::open(target);
}

QString TKVProg::TempDir()
{
    // The folder is reused while it still exists; a vanished one is replaced by a new one.
    if (!m_tempDir.isEmpty() && QFileInfo(m_tempDir).isDir())
        return m_tempDir;
    QString base = ProductName;
    // "/" in the product name becomes "-" so the name stays one folder level, and QTemporaryDir
    // replaces "XXXXXX" with a unique part.
    base.replace(QLatin1Char('/'), QLatin1Char('-'));
    QTemporaryDir dir(WithBackslash(QDir::tempPath()) + base + QStringLiteral("-XXXXXX"));
    if (!dir.isValid())
        return QString();
    // Auto-remove is off so the folder outlives this object until RemoveTempDir deletes it. Access
    // is narrowed to the owner, and the folder is registered so DeleteFolder accepts it and its
    // content.
    dir.setAutoRemove(false);
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    m_tempDir = WithBackslash(dir.path());
    RegisterOwnFolder(m_tempDir);
    return m_tempDir;
}

void TKVProg::RemoveTempDir()
{
    // Removed for good rather than into the trash: it may hold clear text of protected files.
    if (!m_tempDir.isEmpty())
        QDir(m_tempDir).removeRecursively();
    // The path is forgotten even when removal fails, so the next TempDir call creates a fresh
    // folder.
    m_tempDir.clear();
}

bool IsUserAdmin()
{
    return Privileges::isAdministrator();
}

bool HandleUpdateStart(const QStringList &parameters, bool isAdmin)
{
    // Only an administrator start whose first parameter is exactly "UPDATE" is handled; true tells
    // the caller the message was shown.
    if (!isAdmin || parameters.isEmpty() || parameters.first() != QLatin1String("UPDATE"))
        return false;
    ui().messageBox(
        QStringLiteral("Programmversion ") + Prog().ProductVersion + QStringLiteral(" wurde installiert.\r\n\r\n") +
        QStringLiteral("Klicken Sie auf OK, um den Vorgang abzuschließen\r\n") +
        QStringLiteral("und starten Sie dann das Progamm unter Ihrem gewohnten Windows-Benutzerkonto neu."));
    return true;
}

void ShowProgramMessage(int code)
{
    // Only code 510, the invalid administrator password used by CheckAdminPassword, shows
    // anything; other codes do nothing.
    if (code != 510)
        return;
    ui().beep();
    TaskDialog d;
    d.title = Prog().ProductName;
    d.icon = DialogIcon::Warning;
    d.instruction = QStringLiteral("Kennwort ungültig");
    d.content = QStringLiteral("Sie haben ein ungültiges Administratorkennwort eingegeben und dürfen die gewünschte "
                               "Funktion nicht ausführen.<br><br>Bitte wenden Sie sich an den Administrator.");
    d.standardButtons = ButtonOk;
    ui().taskDialog(d);
}

bool CreateProgramShortcut()
{
    TKVProg &p = Prog();
    // Location 0 is the desktop, and MakerName is used as sub-folder only if it already exists
    // there; in that case CreateShortcut also offers a desktop launcher. silent only holds back
    // CreateShortcut's success message, so this dialog is the one the user sees.
    const bool ok =
        CreateShortcut(p.ProgramFileName(), p.ProgramDir(), p.ProductName, QLatin1String(MakerName), 0, true);
    TaskDialog d;
    d.title = p.ProductName;
    d.standardButtons = ButtonOk;
    if (ok) {
        d.icon = DialogIcon::Information;
        d.instruction = QStringLiteral("Programmsymbol angelegt");
        d.content = QStringLiteral("Auf dem Desktop wurde ein Programmsymbol mit dem Namen <b>") + p.ProductName +
                    QStringLiteral("</b> angelegt.<br><br>") +
                    QStringLiteral("Zukünftig können Sie das Programm durch Klick auf dieses Symbol starten.");
    } else {
        d.icon = DialogIcon::Error;
        d.instruction = QStringLiteral("Fehler");
        d.content = QStringLiteral("Programmsymbol auf dem Desktop konnte nicht angelegt werden.");
    }
    ui().taskDialog(d);
    return ok;
}

std::function<void(const QString &, const QByteArray &)> WindowPlacementWriter(const QString &key)
{
    // The key is captured by value, and Portable is checked at each call rather than when the
    // writer is made. In portable mode nothing is written; otherwise each write is flushed at
    // once.
    return [key](const QString &name, const QByteArray &geometry) {
        if (Prog().Portable)
            return;
        RegistryStore store(key);
        store.writeBytes(QString(), name, geometry);
        store.flush();
    };
}

std::function<QByteArray(const QString &)> WindowPlacementReader(const QString &key)
{
    // Returns empty bytes in portable mode, the same as for a name never written.
    return [key](const QString &name) {
        if (Prog().Portable)
            return QByteArray();
        return RegistryStore(key).readBytes(QString(), name);
    };
}

} // namespace kv
