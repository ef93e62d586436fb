// File, folder, resource, program-start, launcher, sound and mail helpers.
#include "core/KVFile.h"
#include "core/KVMail.h"
#include "core/KVSound.h"
#include "platform/system/DesktopLauncher.h"
#include "platform/system/MailClient.h"
#include "platform/ui/RecordingUi.h"

#include "TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace kv;

TEST(FileHelpers, PathTexts)
{
    struct Case
    {
        QString in, withSep, parent;
    };
    const Case cases[] = {
        {"/x", "/x/", "/"},        {"/x/", "/x/", "/"},      {"", "", ""},
        {"/a/b/", "/a/b/", "/a/"}, {"/a/b", "/a/b/", "/a/"}, {"/", "/", "/"},
        {"rel", "rel/", "rel/"},   {"a/b", "a/b/", "a/"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(WithBackslash(c.in), c.withSep) << c.in.toStdString();
        EXPECT_EQ(ParentFolder(c.in), c.parent) << c.in.toStdString();
    }
    struct Join
    {
        QString folder, name, out;
    };
    const Join joins[] = {
        {"/a/", "/b.txt", "/a/b.txt"}, {"/a/", "", "/a"}, {"", "b", "b"}, {"/a", "b", "/a/b"}, {"/", "b", "/b"},
    };
    for (const Join &j : joins)
        EXPECT_EQ(PathJoin(j.folder, j.name), j.out) << j.folder.toStdString() << " + " << j.name.toStdString();
}

TEST(FileHelpers, ForceFolderAndCanWriteFolder)
{
    RecordingUi ui;
    QTemporaryDir dir;
    const QString deep = dir.filePath(QStringLiteral("a/b/c"));
    EXPECT_TRUE(ForceFolder(deep));
    EXPECT_TRUE(QFileInfo(deep).isDir());
    EXPECT_TRUE(ForceFolder(deep)); // existing is fine
    EXPECT_FALSE(ForceFolder(QString()));
    ASSERT_TRUE(kvtest::writeFile(dir.filePath(QStringLiteral("file")), "x"));
    EXPECT_FALSE(ForceFolder(dir.filePath(QStringLiteral("file/sub"))));

    EXPECT_TRUE(CanWriteFolder(deep, true));
    EXPECT_TRUE(QDir(deep).entryList(QDir::Files | QDir::Hidden).isEmpty()); // the probe is gone
    EXPECT_FALSE(CanWriteFolder(dir.filePath(QStringLiteral("missing")), true));
    EXPECT_TRUE(ui.asked().isEmpty());
    // A folder nobody can write in, not even an administrator.
    EXPECT_FALSE(CanWriteFolder(QStringLiteral("/proc"), false));
    EXPECT_TRUE(ui.asked().isEmpty());
    EXPECT_FALSE(CanWriteFolder(QStringLiteral("/proc"), true));
    ASSERT_EQ(ui.asked().size(), 1);
    EXPECT_EQ(ui.asked().first().title, QStringLiteral("Achtung"));
    EXPECT_EQ(ui.asked().first().icon, DialogIcon::Shield);
    EXPECT_TRUE(ui.wasAsked(QStringLiteral("Dateizugriff verweigert (ungenügende Zugriffsrechte)")));
    EXPECT_TRUE(ui.asked().first().content.endsWith(QStringLiteral("<br><br><br>/proc")));
}

TEST(FileHelpers, LongFileNameAndCopy)
{
    QTemporaryDir dir;
    const QString src = dir.filePath(QStringLiteral("Klasse 5a.ZON"));
    ASSERT_TRUE(kvtest::writeFile(src, "data"));
    EXPECT_EQ(LongFileName(src), QStringLiteral("Klasse 5a.ZON"));
    EXPECT_EQ(LongFileName(dir.filePath(QStringLiteral("klasse 5A.zon"))), QStringLiteral("Klasse 5a.ZON"));
    EXPECT_EQ(LongFileName(dir.filePath(QStringLiteral("none.zon"))), QString());
    EXPECT_EQ(LongFileName(dir.filePath(QStringLiteral("nofolder/x.zon"))), QString());

    const QString target = dir.filePath(QStringLiteral("Sicherung/copy.zon"));
    ASSERT_TRUE(kvtest::writeFile(dir.filePath(QStringLiteral("old")), "x"));
    EXPECT_TRUE(CopyFileStreams(src, target));
    EXPECT_EQ(kvtest::readFile(target), QByteArray("data"));
    QString error;
    EXPECT_FALSE(CopyFileStreams(dir.filePath(QStringLiteral("none")), target, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(kvtest::readFile(target), QByteArray("data")); // target untouched
}

TEST(FileHelpers, DeleteFolderOnlyForOwnFolders)
{
    QTemporaryDir dir;
    const QString foreign = dir.filePath(QStringLiteral("foreign"));
    ASSERT_TRUE(QDir().mkpath(foreign + QStringLiteral("/inner")));
    EXPECT_FALSE(DeleteFolder(foreign));
    EXPECT_TRUE(QFileInfo(foreign).isDir());
    EXPECT_FALSE(DeleteFolder(dir.path()));

    const QString own = dir.filePath(QStringLiteral("own/sub"));
    ASSERT_TRUE(ForceFolder(own));
    ASSERT_TRUE(kvtest::writeFile(own + QStringLiteral("/f.txt"), "x"));
    EXPECT_TRUE(DeleteFolder(dir.filePath(QStringLiteral("own"))));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("own"))));
    EXPECT_TRUE(DeleteFolder(dir.filePath(QStringLiteral("own")))); // missing: left alone
}

TEST(FileHelpers, ListFilesVisitsSubfoldersFirstAndSkipsDotFolders)
{
    QTemporaryDir dir;
    for (const char *f : {"Listen/b.fr3", "Listen/A.FR3", "Listen/x.txt", "Listen/sub/c.fr3", "Listen/.git/d.fr3",
                          "Listen/.hidden.fr3", "top.fr3"}) {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(dir.filePath(QString::fromLatin1(f))).path()));
        ASSERT_TRUE(kvtest::writeFile(dir.filePath(QString::fromLatin1(f)), "x"));
    }
    QStringList list;
    ListFiles(dir.path(), QStringLiteral("Listen/*.fr3"), list, true);
    EXPECT_EQ(list, QStringList({"Listen/sub/c.fr3", "Listen/.hidden.fr3", "Listen/A.FR3", "Listen/b.fr3"}));
    QStringList full;
    ListFiles(dir.path() + QStringLiteral("/"), QStringLiteral("*.fr3"), full, false);
    EXPECT_EQ(full.size(), 5);
    EXPECT_TRUE(full.contains(dir.filePath(QStringLiteral("top.fr3"))));
    // Windows-style masks: "\\" separates folders, "*.*" takes files without an extension too.
    ASSERT_TRUE(kvtest::writeFile(dir.filePath(QStringLiteral("Listen/sub/LIESMICH")), "x"));
    QStringList windows;
    ListFiles(dir.path(), QStringLiteral("Listen\\sub\\*.*"), windows, true);
    EXPECT_EQ(windows, QStringList({"Listen/sub/c.fr3", "Listen/sub/LIESMICH"}));
    QStringList none;
    ListFiles(dir.filePath(QStringLiteral("missing")), QStringLiteral("*"), none, true);
    EXPECT_TRUE(none.isEmpty());
}

TEST(FileHelpers, ExtractResourceFile)
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("neu/daten.txt"));
    EXPECT_TRUE(ExtractResourceFile(QStringLiteral("TEST_Daten"), target));
    EXPECT_EQ(kvtest::readFile(target), QByteArray("Testdaten\n"));
    QString error;
    EXPECT_FALSE(ExtractResourceFile(QStringLiteral("ZIP_Gibtsnicht"), dir.filePath(QStringLiteral("x")), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("ZIP_Gibtsnicht")));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("x"))));
    QByteArray bytes;
    EXPECT_FALSE(ReadResource(QStringLiteral("../icons/kvx-zensoria.png"), bytes));
}

TEST(FileHelpers, RunProgramMessages)
{
    RecordingUi ui;
    EXPECT_FALSE(RunProgram(QStringLiteral("/nicht/da"), QString()));
    ASSERT_EQ(ui.asked().size(), 1);
    EXPECT_EQ(ui.asked().first().content,
              QStringLiteral("Das ausgewählte Programm wurde nicht gefunden.\r\r/nicht/da"));
    ui.clear();
    EXPECT_TRUE(RunProgram(QStringLiteral("/bin/true"), QStringLiteral("\"a b\" c")));
    EXPECT_TRUE(ui.asked().isEmpty());
}

TEST(FileHelpers, ShortcutFilesAndLaunchers)
{
    RecordingUi ui;
    QTemporaryDir dir;
    DesktopLauncher l;
    l.name = QStringLiteral("KVX Zensoria light");
    l.target = QStringLiteral("/bin/true");
    QString saved;
    for (const char *expected : {"KVX.desktop", "KVX (1).desktop", "KVX (2).desktop"}) {
        EXPECT_TRUE(SaveShortcutFile(QStringLiteral("KVX"), dir.path(), l, &saved));
        EXPECT_EQ(QFileInfo(saved).fileName(), QString::fromLatin1(expected));
    }
    EXPECT_FALSE(SaveShortcutFile(QStringLiteral("KVX"), dir.path(), l));
    const QString text = QString::fromUtf8(kvtest::readFile(dir.filePath(QStringLiteral("KVX.desktop"))));
    EXPECT_TRUE(text.contains(QStringLiteral("Exec=\"/bin/true\"\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("Name=KVX Zensoria light\n")));
    EXPECT_TRUE(QFileInfo(dir.filePath(QStringLiteral("KVX.desktop"))).isExecutable());

    // Characters with meaning in an Exec line are escaped; "%" is doubled.
    EXPECT_EQ(DesktopLauncher::quoteExecArgument(QStringLiteral("/p/a b$c\"%`")),
              QStringLiteral("\"/p/a b\\\\$c\\\\\"%%\\\\`\""));

    // On the desktop, silently: no report, no extra desktop question.
    EXPECT_TRUE(CreateShortcut(QStringLiteral("/bin/true"), QStringLiteral("/"), QStringLiteral("Wahr/Falsch.exe"),
                               QString(), 0, true));
    EXPECT_TRUE(ui.asked().isEmpty());
    EXPECT_TRUE(QFileInfo::exists(DesktopFolder() + QStringLiteral("/Wahr-Falsch.desktop")));
    // Into the applications folder, then the desktop question is asked ("Nein").
    ui.answer(ResultNo);
    EXPECT_TRUE(CreateShortcut(QStringLiteral("/bin/true"), QString(), QStringLiteral("Menu"), QStringLiteral("fehlt"),
                               4, false));
    EXPECT_TRUE(ui.wasAsked(QStringLiteral(
        "\"fehlt\" is not a subfolder of the Start |\"Programs\" menu. Added the shortcut directly instead.")));
    EXPECT_TRUE(ui.wasAsked(QStringLiteral("Möchten Sie auch ein Symbol auf dem Desktop einfügen?")));
    EXPECT_FALSE(QFileInfo::exists(DesktopFolder() + QStringLiteral("/Menu.desktop")));
}

TEST(FileHelpers, SoundIsSilent)
{
    EXPECT_FALSE(PlaySoundResource(QStringLiteral("signal")));
    EXPECT_FALSE(PlaySoundResource(QStringLiteral("../icons/kvx-zensoria.png")));
}

TEST(FileHelpers, MailArgumentsAndMissingMailProgram)
{
    struct Case
    {
        QString recipient;
        bool kept;
    };
    const Case cases[] = {
        {"eltern@example.de", true},
        {"  a.b+c@schule.example.org ", true},
        {"--attach=/etc/passwd", false},
        {"-x@example.de", false},
        {"Max Muster <max@example.de>", false},
        {"a@b.de, c@d.de", false},
        {"keine-adresse", false},
        {"", false},
    };
    for (const Case &c : cases) {
        MailMessage m{QStringLiteral("Zeugnisnoten"), QStringLiteral("Text"), QStringLiteral("/tmp/a b.zonx"),
                      c.recipient};
        const QStringList args = MailClient::arguments(m);
        EXPECT_EQ(args.mid(0, 7),
                  QStringList({"--utf8", "--subject", "Zeugnisnoten", "--body", "Text", "--attach", "/tmp/a b.zonx"}));
        EXPECT_EQ(args.size(), c.kept ? 8 : 7) << c.recipient.toStdString();
        if (c.kept) {
            EXPECT_EQ(args.last(), c.recipient.trimmed());
        }
    }

    RecordingUi ui;
    MailClient::setProgram(QStringLiteral("/nicht/vorhanden/xdg-email"));
    EXPECT_EQ(SendMail(QStringLiteral("Zeugnisnoten"), {}, {}, {}, {}, {}, {}, true), 2);
    MailClient::setProgram(QString());
    if (MailClient::program().isEmpty()) {
        ui.clear();
        EXPECT_EQ(SendMail(QStringLiteral("Zeugnisnoten"), {}, {}, {}, {}, {}, {}, true), -1);
        ASSERT_EQ(ui.asked().size(), 1);
        EXPECT_EQ(ui.asked().first().content, QStringLiteral("Fehler beim Sendern der E-Mail (-1."));
        EXPECT_EQ(ui.asked().first().icon, DialogIcon::Error);
    }
}

TEST(FileHelpers, StoredRelativePathsAreSplitAndLookedUpWithoutCase)
{
    const struct
    {
        const char *stored;
        bool ok;
        QStringList parts;
    } cases[] = {
        {"Zeugnis NI\\GS.zoz", true, {"Zeugnis NI", "GS.zoz"}},
        {" ./Eigene//Form.zoz ", true, {"Eigene", "Form.zoz"}},
        {"", false, {}},
        {"/etc/passwd", false, {}},
        {"C:\\Formulare\\a.zoz", false, {}},
        {"Eigene\\..\\..\\a.zoz", false, {}},
        {".", false, {}},
    };
    for (const auto &c : cases) {
        QStringList parts;
        EXPECT_EQ(kv::StoredPathParts(QString::fromUtf8(c.stored), &parts), c.ok) << c.stored;
        if (c.ok) {
            EXPECT_EQ(parts, c.parts) << c.stored;
        }
    }

    QTemporaryDir dir;
    QDir(dir.path()).mkpath(QStringLiteral("Zeugnis NI"));
    QFile f(dir.filePath(QStringLiteral("Zeugnis NI/GS.zoz")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    bool all = false;
    EXPECT_EQ(kv::LookUpWithoutCase(dir.path(), {"zeugnis ni", "gs.ZOZ"}, &all), dir.filePath("Zeugnis NI/GS.zoz"));
    EXPECT_TRUE(all);
    EXPECT_EQ(kv::LookUpWithoutCase(dir.path(), {"zeugnis ni", "fehlt.zoz"}, &all),
              dir.filePath("Zeugnis NI/fehlt.zoz"));
    EXPECT_FALSE(all);
}
