// The program environment: file names, portable flag, passwords, update start, wait window, temporary
// folder and window placements.
#include "core/KVFile.h"
#include "core/KVProg.h"
#include "platform/ui/RecordingUi.h"
#include "platform/ui/WindowPlacement.h"

#include "FoundationSupport.h"
#include "TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QWidget>

#include <gtest/gtest.h>

using namespace kv;

namespace {
// Writes a file into the scope's temporary program folder and fails the test if the write does not
// succeed.
void writeProgramFile(const kvtest::ProgScope &scope, const char *name, const QByteArray &content)
{
    ASSERT_TRUE(kvtest::writeFile(scope.programDir() + QLatin1Char('/') + QString::fromLatin1(name), content));
}
} // namespace

// Password and settings names come from the program file name by swapping only its last suffix:
// prog.v2.bin becomes prog.v2.kvl, not prog.kvl. The portable flag is read from setup.ini beside
// the program.
TEST(ProgramEnvironment, FileNamesAndPortableFlag)
{
    kvtest::ProgScope scope;
    TKVProg &p = Prog();
    EXPECT_EQ(p.ProgramDir(), scope.programDir() + QLatin1Char('/'));
    EXPECT_EQ(p.PasswordFileName(), scope.programDir() + QStringLiteral("/kvx-zensoria.kvl"));
    EXPECT_EQ(p.SettingsFileName(), scope.programDir() + QStringLiteral("/kvx-zensoria.ini"));
    p.SetProgramFileName(scope.programDir() + QStringLiteral("/prog.v2.bin"));
    EXPECT_EQ(p.PasswordFileName(), scope.programDir() + QStringLiteral("/prog.v2.kvl"));
    p.SetProgramFileName(scope.programDir() + QStringLiteral("/kvx-zensoria"));

    struct Case
    {
        const char *content; // nullptr = no setup.ini
        bool portable;
    };
    // Section and key match whatever their case, and spaces around '=' are allowed. Only the value
    // 1 turns portable mode on; 0, 2 or text leave it off, and so does PV in another section or no
    // file at all.
    const Case cases[] = {
        {nullptr, false},
        {"[SETUP]\r\nPV=1\r\n", true},
        {"[setup]\npv = 1\n", true},
        {"[SETUP]\nPV=0\n", false},
        {"[SETUP]\nPV=2\n", false},
        {"[SETUP]\nPV=ja\n", false},
        {"[ANDERS]\nPV=1\n", false},
    };
    for (const Case &c : cases) {
        // Removed first so a file left by the previous case cannot decide a case that has none.
        QFile::remove(scope.programDir() + QStringLiteral("/setup.ini"));
        if (c.content)
            writeProgramFile(scope, "setup.ini", c.content);
        EXPECT_EQ(p.ReadPortableFlag(), c.portable) << (c.content ? c.content : "(none)");
    }

    writeProgramFile(scope, "setup.ini", "[SETUP]\nPV=1\n");
    // Initialise keeps the product name but replaces the scope's unique settings key with one
    // built from it, and the destructor puts the saved key back. With setup.ini saying portable,
    // the data folder is expected as Daten under the program folder.
    p.Initialise();
    EXPECT_EQ(p.ProductName, QStringLiteral("KVX Zensoria light"));
    EXPECT_FALSE(p.ProductVersion.isEmpty());
    EXPECT_EQ(p.RegKey, QStringLiteral("Software\\Kuvel Software\\KVX Zensoria light"));
    EXPECT_TRUE(p.Portable);
    EXPECT_EQ(p.DataDir(), scope.programDir() + QStringLiteral("/Daten/"));
}

TEST(ProgramEnvironment, ProgramPasswordCheck)
{
    struct Case
    {
        const char *name;
        const char *kvl; // nullptr = no password file
        QVariant answer; // QVariant() = prompt closed
        bool prompted;
        bool result;
    };
    // An empty program password opens without asking, even when an admin password is set. The
    // single byte \xE4 in the file must match a typed ä, and case must match too. When a key
    // repeats, the first value counts, so the empty second one does not open. Double quotes around
    // a value are dropped, but single quotes stay part of it.
    const Case cases[] = {
        {"no file", nullptr, {}, false, true},
        {"empty password", "[Kennwort]\r\nPWProg=\r\nPWAdmin=geheim\r\n", {}, false, true},
        {"right", "[Kennwort]\r\nPWProg=Se\xE4krEt\r\n", QStringLiteral("SeäkrEt"), true, true},
        {"wrong case", "[Kennwort]\r\nPWProg=SeakrEt\r\n", QStringLiteral("seakret"), true, false},
        {"closed", "[X]\r\nPWProg=abc\r\n", {}, true, false},
        {"repeated key: the first counts", "[X]\r\nPWProg=abc\r\nPWProg=\r\n", QStringLiteral("x"), true, false},
        {"quoted as Windows reads it", "[X]\r\nPWProg=\"ab c\"\r\n", QStringLiteral("ab c"), true, true},
        {"single quotes too", "[X]\r\nPWProg='abc'\r\n", QStringLiteral("'abc'"), true, false},
    };
    for (const Case &c : cases) {
        // A new scope per case gives a clean folder and cleared passwords, so no case sees the
        // previous one's file.
        kvtest::ProgScope scope;
        if (c.kvl)
            writeProgramFile(scope, "kvx-zensoria.kvl", c.kvl);
        RecordingUi ui;
        ui.answer(c.answer);
        EXPECT_EQ(Prog().CheckProgramPassword(), c.result) << c.name;
        // Counts as prompted only when the first question shown was a password input rather than a
        // message.
        const bool prompted = !ui.asked().isEmpty() && ui.asked().first().kind == RecordingUi::Kind::InputPassword;
        EXPECT_EQ(prompted, c.prompted) << c.name;
        if (prompted) {
            EXPECT_EQ(ui.asked().first().title, QStringLiteral("Programmkennwort")) << c.name;
        }
        // The refusal message must appear exactly when the check fails, including when the prompt
        // was just closed.
        EXPECT_EQ(ui.wasAsked(QStringLiteral("Sie haben ein ungültiges Kennwort eingegeben\rund dürfen das Programm "
                                             "nicht verwenden.")),
                  !c.result)
            << c.name;
        // The stored password never appears in anything shown.
        for (const QString &t : ui.texts()) {
            EXPECT_FALSE(t.contains(QStringLiteral("krEt"))) << c.name;
        }
    }
}

// A password file saved as "Unicode" by a Windows editor (UTF-16 with its byte-order mark) keeps its passwords.
TEST(ProgramEnvironment, PasswordFileInUtf16)
{
    // Builds both UTF-16 byte orders by hand, each behind its byte-order mark, at two bytes per
    // character; ü checks that characters beyond ASCII survive the decoding.
    const QString text = QStringLiteral("[Kennwort]\r\nPWProg=Schl\u00fcssel\r\nPWAdmin=Verwaltung\r\n");
    QByteArray little("\xFF\xFE"), big("\xFE\xFF");
    for (const QChar c : text) {
        little += char(c.unicode() & 0xFF);
        little += char(c.unicode() >> 8);
        big += char(c.unicode() >> 8);
        big += char(c.unicode() & 0xFF);
    }
    for (const QByteArray &kvl : {little, big}) {
        kvtest::ProgScope scope;
        writeProgramFile(scope, "kvx-zensoria.kvl", kvl);
        Prog().LoadPasswords();
        EXPECT_EQ(Prog().ProgramPassword, QStringLiteral("Schlüssel"));
        EXPECT_EQ(Prog().AdminPassword, QStringLiteral("Verwaltung"));
    }
}

// A password file that is there but cannot be read keeps the program closed: its passwords are unknown, and
// a file the user may not read must not open the program without a password.
TEST(ProgramEnvironment, UnreadablePasswordFileKeepsTheProgramClosed)
{
    kvtest::ProgScope scope;
    // A folder at the password file's path exists but cannot be read as a file.
    ASSERT_TRUE(QDir().mkpath(Prog().PasswordFileName())); // a folder of that name: there, but no readable file
    RecordingUi ui;
    EXPECT_FALSE(Prog().CheckProgramPassword());
    EXPECT_FALSE(Prog().CheckAdminPassword());
    // One notice per check and no password prompt: the program refuses instead of asking.
    ASSERT_EQ(ui.asked().size(), 2);
    for (const auto &asked : ui.asked())
        EXPECT_NE(asked.kind, RecordingUi::Kind::InputPassword);
    EXPECT_TRUE(ui.wasAsked(Prog().PasswordFileUnreadableText()));
    // a missing file still means no passwords
    ASSERT_TRUE(QDir().rmdir(Prog().PasswordFileName()));
    EXPECT_TRUE(Prog().CheckProgramPassword());
    EXPECT_TRUE(Prog().CheckAdminPassword());
}

// With no admin password, everything passes without a question. A wrong answer gives the prompt,
// then a warning under the product name and one beep. The right answer is accepted after one
// prompt and then remembered, so the third check asks nothing.
TEST(ProgramEnvironment, AdminPasswordAskedOncePerRun)
{
    kvtest::ProgScope scope;
    TKVProg &p = Prog();
    RecordingUi ui;
    EXPECT_TRUE(p.CheckAdminPassword()); // none set
    EXPECT_TRUE(ui.asked().isEmpty());

    writeProgramFile(scope, "kvx-zensoria.kvl", "[Kennwort]\nPWAdmin=admin\n");
    p.LoadPasswords();
    ui.answer(QStringLiteral("falsch"));
    EXPECT_FALSE(p.CheckAdminPassword());
    ASSERT_EQ(ui.asked().size(), 2);
    EXPECT_EQ(ui.asked().at(0).title, QStringLiteral("Administratorkennwort"));
    EXPECT_EQ(ui.asked().at(1).instruction, QStringLiteral("Kennwort ungültig"));
    EXPECT_EQ(ui.asked().at(1).title, QStringLiteral("KVX Zensoria light"));
    EXPECT_EQ(ui.asked().at(1).icon, DialogIcon::Warning);
    EXPECT_EQ(ui.beeps(), 1);

    ui.clear();
    ui.answer(QStringLiteral("admin"));
    EXPECT_TRUE(p.CheckAdminPassword());
    EXPECT_EQ(ui.asked().size(), 1);
    ui.clear();
    EXPECT_TRUE(p.CheckAdminPassword()); // remembered for the run
    EXPECT_TRUE(ui.asked().isEmpty());
}

TEST(ProgramEnvironment, UpdateStartNeedsExactParameterAndAdministrator)
{
    kvtest::ProgScope scope;
    Prog().ProductVersion = QStringLiteral("1.2.3");
    struct Case
    {
        QStringList parameters;
        bool admin;
        bool ends;
    };
    // Only the single parameter UPDATE, in capitals and given by an administrator, returns true
    // and shows the installed-version notice. A non-admin, lower case, a file path ending in
    // UPDATE.zon, no parameter, or UPDATE after another parameter all return false with no notice.
    const Case cases[] = {
        {{"UPDATE"}, true, true},  {{"UPDATE"}, false, false}, {{"/home/x/UPDATE.zon"}, true, false},
        {{"update"}, true, false}, {{}, true, false},          {{"Klasse", "UPDATE"}, true, false},
    };
    for (const Case &c : cases) {
        RecordingUi ui;
        EXPECT_EQ(HandleUpdateStart(c.parameters, c.admin), c.ends) << c.parameters.join(' ').toStdString();
        EXPECT_EQ(ui.wasAsked(QStringLiteral("Programmversion 1.2.3 wurde installiert.\r\n\r\nKlicken Sie auf OK")),
                  c.ends);
    }
}

// The environment keeps a single wait window: a second Show replaces its text instead of nesting,
// one Hide closes it, and a further Hide changes nothing. QtUiService::showWait, by contrast,
// counts nested calls.
TEST(ProgramEnvironment, WaitWindowIsOneWindow)
{
    RecordingUi ui;
    TKVProg &p = Prog();
    p.ShowWaitInfo(QStringLiteral("Import läuft"));
    p.ShowWaitInfo(QStringLiteral("Zeugnis 2"));
    EXPECT_EQ(ui.waitDepth(), 1);
    EXPECT_EQ(ui.asked().last().content, QStringLiteral("Zeugnis 2"));
    p.HideWaitInfo();
    EXPECT_EQ(ui.waitDepth(), 0);
    p.HideWaitInfo();
    EXPECT_EQ(ui.waitDepth(), 0);
}

// The temporary folder must end in a slash, be closed to group and others, and differ from the
// system temp path plus product name. It stays the same between calls until RemoveTempDir deletes
// it with its contents, and the next call then makes a different folder.
TEST(ProgramEnvironment, PrivateTemporaryFolder)
{
    TKVProg &p = Prog();
    const QString dir = p.TempDir();
    ASSERT_FALSE(dir.isEmpty());
    EXPECT_TRUE(dir.endsWith(QLatin1Char('/')));
    EXPECT_TRUE(QFileInfo(dir).fileName().isEmpty());
    EXPECT_EQ(QFileInfo(dir).permissions() &
                  (QFileDevice::ReadOther | QFileDevice::ReadGroup | QFileDevice::WriteOther | QFileDevice::WriteGroup |
                   QFileDevice::ExeOther | QFileDevice::ExeGroup),
              QFileDevice::Permissions());
    EXPECT_NE(dir, WithBackslash(QDir::tempPath()) + p.ProductName + QLatin1Char('/'));
    EXPECT_EQ(p.TempDir(), dir);
    ASSERT_TRUE(kvtest::writeFile(dir + QStringLiteral("inhalt.xml"), "clear text"));
    // Deleting a missing subfolder inside it still reports success.
    EXPECT_TRUE(DeleteFolder(dir + QStringLiteral("sub"))); // own folder: missing is fine
    p.RemoveTempDir();
    EXPECT_FALSE(QFileInfo::exists(dir));
    const QString again = p.TempDir();
    EXPECT_NE(again, dir);
    p.RemoveTempDir();
}

TEST(ProgramEnvironment, WindowPlacement)
{
    struct Case
    {
        QRect window, screen, expected;
    };
    // With a 1024 by 768 screen, x 2000 moves to 0 rather than to the right edge. y 900 and x -10
    // both go to 0. Width 1500 shrinks to 1024 with x 0. On a second screen starting at x 1024, a
    // window already inside stays put.
    const Case cases[] = {
        {{100, 50, 400, 300}, {0, 0, 1024, 768}, {100, 50, 400, 300}},
        {{2000, 50, 400, 300}, {0, 0, 1024, 768}, {0, 50, 400, 300}},
        {{-10, 900, 400, 300}, {0, 0, 1024, 768}, {0, 0, 400, 300}},
        {{100, 50, 1500, 300}, {0, 0, 1024, 768}, {0, 0, 1024, 300}},
        {{1100, 50, 400, 300}, {1024, 0, 800, 600}, {1100, 50, 400, 300}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(PullOntoScreen(c.window, c.screen), c.expected);

    kvtest::ProgScope scope;
    // Placements go under the scope's own settings key and are matched by the widget's object
    // name, so b takes the size saved from a.
    const QString key = Prog().RegKey + QStringLiteral("\\Ansicht");
    QWidget a;
    a.setObjectName(QStringLiteral("frmMain"));
    a.setGeometry(40, 60, 320, 200);
    SaveWindowPlacement(&a, WindowPlacementWriter(key));
    QWidget b;
    b.setObjectName(QStringLiteral("frmMain"));
    b.setGeometry(0, 0, 100, 100);
    RestoreWindowPlacement(&b, WindowPlacementReader(key));
    EXPECT_EQ(b.size(), QSize(320, 200));

    // Portable mode stores and restores nothing.
    Prog().Portable = true;
    a.setGeometry(10, 10, 500, 400);
    SaveWindowPlacement(&a, WindowPlacementWriter(key));
    Prog().Portable = false;
    QWidget c;
    c.setObjectName(QStringLiteral("frmMain"));
    RestoreWindowPlacement(&c, WindowPlacementReader(key));
    EXPECT_EQ(c.size(), QSize(320, 200));
}

TEST(ProgramEnvironment, ProgramShortcutAndAbout)
{
    kvtest::ProgScope scope;
    // Gives the shortcut an existing, executable program file to point at.
    ASSERT_TRUE(kvtest::writeFile(Prog().ProgramFileName(), "#!/bin/sh\n"));
    QFile::setPermissions(Prog().ProgramFileName(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    RecordingUi ui;
    EXPECT_TRUE(CreateProgramShortcut());
    ASSERT_EQ(ui.asked().size(), 1);
    EXPECT_EQ(ui.asked().first().instruction, QStringLiteral("Programmsymbol angelegt"));
    EXPECT_TRUE(ui.asked().first().content.contains(QStringLiteral("<b>KVX Zensoria light</b>")));
    // The launcher is a .desktop file named after the product in the desktop folder. Its Exec line
    // starts with the quoted program path, and it has no Icon line while no icon file sits beside
    // the program.
    const QString launcher = DesktopFolder() + QStringLiteral("/KVX Zensoria light.desktop");
    EXPECT_TRUE(
        QString::fromUtf8(kvtest::readFile(launcher)).contains(QStringLiteral("Exec=\"") + Prog().ProgramFileName()));
    EXPECT_FALSE(QString::fromUtf8(kvtest::readFile(launcher)).contains(QStringLiteral("Icon=")));
    QFile::remove(launcher);

    // Shipped with its icon beside it, the launcher shows it.
    const QFileInfo program(Prog().ProgramFileName());
    // The icon is found by the program's complete base name plus .svg in the same folder.
    const QString icon =
        program.absolutePath() + QLatin1Char('/') + program.completeBaseName() + QStringLiteral(".svg");
    ASSERT_TRUE(kvtest::writeFile(icon, "<svg xmlns=\"http://www.w3.org/2000/svg\"/>"));
    ui.clear();
    EXPECT_TRUE(CreateProgramShortcut());
    EXPECT_TRUE(
        QString::fromUtf8(kvtest::readFile(launcher)).contains(QStringLiteral("Icon=") + icon + QLatin1Char('\n')));
    QFile::remove(launcher);
    QFile::remove(icon);

    ui.clear();
    ui.answer(ResultOk);
    Prog().ProductVersion = QStringLiteral("1.0.0");
    Prog().ShowAbout(QString());
    ASSERT_EQ(ui.asked().size(), 1);
    // Without a web page, the box starts with the version, contains no link and offers no extra
    // buttons.
    EXPECT_EQ(ui.asked().first().title, QStringLiteral(" Infos zum Programm"));
    EXPECT_EQ(ui.asked().first().icon, DialogIcon::Program);
    EXPECT_TRUE(ui.asked().first().content.startsWith(QStringLiteral("Version 1.0.0")));
    // No web address is built in: without one set up the box names none and offers none to open.
    EXPECT_FALSE(ui.asked().first().content.contains(QStringLiteral("http")));
    EXPECT_TRUE(ui.asked().first().buttons.isEmpty());

    // A web address set up by the school is shown as it is written: the box escapes its text itself.
    ui.clear();
    ui.answer(ResultOk);
    Prog().WebPage = QStringLiteral("https://schule.example/?seite=1&art=2");
    Prog().ShowAbout(QString());
    // Cleared right away because ProgScope neither saves nor restores WebPage.
    Prog().WebPage.clear();
    ASSERT_EQ(ui.asked().size(), 1);
    // The ampersand arrives unescaped, so escaping is left to the dialog.
    EXPECT_TRUE(ui.asked().first().content.contains(QStringLiteral("<br>https://schule.example/?seite=1&art=2<br>")));
}
