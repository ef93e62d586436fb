// The program update against a real HTTP server on 127.0.0.1 with a key pair made here: only a control file
// signed with the key whose files all match their SHA-256 and lie in the allowed folders installs anything.
#include "platform/net/ProgramUpdater.h"
#include "UpdateFixture.h"
#include "platform/net/UpdateControlFile.h"
#include "platform/net/UpdateFolders.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QTemporaryDir>

#include <functional>
#include <unistd.h>

using kv::ProgramUpdater;
using kv::UpdateControlFile;
using kv::UpdateFolders;
using kvtest::LocalHttpServer;
using kvtest::UpdateFixture;
using Status = ProgramUpdater::Status;

namespace {

// Every file below root, relative, with its content: what a failed update must leave unchanged.
QMap<QString, QString> snapshot(const UpdateFixture &f)
{
    QMap<QString, QString> files;
    QDirIterator it(f.root.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        files.insert(QDir(f.root.path()).relativeFilePath(file), f.read(file));
    }
    return files;
}

} // namespace

TEST(ProgramUpdater, ASignedMatchingUpdateIsInstalledWithItsVersionAndNotice)
{
    UpdateFixture f;
    f.write(f.formsDir + QStringLiteral("alt.zoz"), "alt");
    const QByteArray lines = f.publish(QStringLiteral("2.0.0/kvx-zensoria"), "neues Programm", "{APP}\\kvx-zensoria") +
                             f.publish(QStringLiteral("2.0.0/neu.zoz"), "Formular", "{formulardir}Neu\\neu.zoz") +
                             f.publish(QStringLiteral("2.0.0/liesmich.txt"), "Hinweise", "{DATADIR}liesmich.txt");
    f.publishControl(lines, f.key);

    ProgramUpdater updater(f.settings());
    const ProgramUpdater::Check check = updater.check();
    ASSERT_TRUE(check.ok()) << check.error.toStdString();
    EXPECT_TRUE(check.newer);
    EXPECT_EQ(check.installedVersion, QStringLiteral("1.0.0"));
    EXPECT_EQ(check.control.version, QStringLiteral("2.0.0"));
    EXPECT_EQ(check.control.whatsNew, QStringList{QStringLiteral("Neue Zeugnisformulare")});

    const ProgramUpdater::Install done = updater.install(check.control);
    ASSERT_TRUE(done.ok()) << done.error.toStdString();
    EXPECT_EQ(f.read(f.programDir + QStringLiteral("kvx-zensoria")), QStringLiteral("neues Programm"));
    EXPECT_EQ(f.read(f.formsDir + QStringLiteral("Neu/neu.zoz")), QStringLiteral("Formular"));
    EXPECT_EQ(f.read(f.dataDir + QStringLiteral("liesmich.txt")), QStringLiteral("Hinweise"));
    EXPECT_EQ(f.read(f.formsDir + QStringLiteral("alt.zoz")), QStringLiteral("alt"));
    EXPECT_EQ(ProgramUpdater::installedVersion(f.programDir, QStringLiteral("1.0.0")), QStringLiteral("2.0.0"));
    EXPECT_EQ(ProgramUpdater::installedVersion(f.programDir, QStringLiteral("2.1")), QStringLiteral("2.1"));
    for (const QString &file : snapshot(f).keys())
        EXPECT_FALSE(file.endsWith(QStringLiteral(".zolneu")) || file.endsWith(QStringLiteral(".zolalt")))
            << file.toStdString();

    // The same version again is nothing new.
    EXPECT_FALSE(updater.check().newer);

    // A signature file written by a Base64 tool that wraps its lines is read the same.
    const QByteArray control = "[ZOL-Update]\r\nVersion=2.0.1\r\n" + lines;
    f.server.set(QStringLiteral("/updates/ZOL_update.inf"), control);
    QByteArray wrapped = f.key.sign(control).trimmed();
    wrapped.insert(64, "\r\n");
    f.server.set(QStringLiteral("/updates/ZOL_update.inf.sig"), wrapped + "\r\n");
    const ProgramUpdater::Check wrappedCheck = updater.check();
    EXPECT_TRUE(wrappedCheck.ok()) << wrappedCheck.error.toStdString();
    EXPECT_TRUE(wrappedCheck.newer);

    updater.sendNotice(check.control.version);
    EXPECT_TRUE(f.server.requested().contains(QStringLiteral("/download_update.php")));
}

TEST(ProgramUpdater, NothingIsInstalledFromAnUpdateThatDoesNotCheckOut)
{
    struct Case
    {
        const char *name;
        std::function<void(UpdateFixture &)> setUp;
        bool checkFails; // the control file itself is refused
        QString message; // part of the German message
    };
    const auto goodFirst = [](UpdateFixture &f) {
        return f.publish(QStringLiteral("kvx-zensoria"), "neues Programm", QStringLiteral("{APP}/kvx-zensoria"));
    };
    const QList<Case> cases{
        {"signed with another key",
         [&](UpdateFixture &f) {
             const kvtest::UpdateKeyPair other;
             f.publishControl(goodFirst(f), other);
         },
         true, QStringLiteral("Signatur der Update-Steuerdatei ist ungültig")},
        {"a file differs from its SHA-256",
         [&](UpdateFixture &f) {
             QByteArray lines = goodFirst(f) + f.publish(QStringLiteral("b.dll"), "echt", "{APP}/b.dll");
             f.server.set(QStringLiteral("/updates/b.dll"), "untergeschoben");
             f.publishControl(lines, f.key);
         },
         false, QStringLiteral("Prüfsumme der Datei \"b.dll\" stimmt nicht")},
        {"a target outside the allowed folders",
         [&](UpdateFixture &f) {
             f.publishControl(goodFirst(f) + f.publish(QStringLiteral("x"), "x", "{PARENTAPPDIR}/autostart.sh"), f.key);
         },
         false, QStringLiteral("außerhalb des Programm-, Daten- und Formularordners")},
        {"one target named twice",
         [&](UpdateFixture &f) {
             f.publishControl(goodFirst(f) + f.publish(QStringLiteral("b"), "zweites", "{APP}\\.\\kvx-zensoria"),
                              f.key);
         },
         false, QStringLiteral("nennt das Ziel \"{APP}\\.\\kvx-zensoria\" mehrfach")},
        {"the version file as a target",
         [&](UpdateFixture &f) {
             f.publishControl(goodFirst(f) + f.publish(QStringLiteral("v"), "9.9.9\n", "{APP}/ZOL_version.inf"), f.key);
         },
         false, QStringLiteral("darf \"{APP}/ZOL_version.inf\" nicht ersetzen")},
        {"a target through a link that leads out of the data folder",
         [&](UpdateFixture &f) {
             QDir().mkpath(f.root.filePath(QStringLiteral("draussen")));
             QFile::link(f.root.filePath(QStringLiteral("draussen")), f.dataDir + QStringLiteral("raus"));
             f.publishControl(goodFirst(f) + f.publish(QStringLiteral("x"), "x", "{DATADIR}raus/autostart.sh"), f.key);
         },
         false, QStringLiteral("außerhalb des Programm-, Daten- und Formularordners")},
        {"a file the server sends a byte at a time",
         [&](UpdateFixture &f) {
             const QByteArray lines = goodFirst(f) + f.publish(QStringLiteral("b.dll"), QByteArray(5000, 'b'),
                                                               QStringLiteral("{APP}/b.dll"));
             f.server.set(QStringLiteral("/updates/b.dll"),
                          {200, QByteArray(5000, 'b'), LocalHttpServer::Mode::Trickle});
             f.publishControl(lines, f.key);
         },
         false, QStringLiteral("zu langsam")},
        {"a control file the server sends a byte at a time",
         [&](UpdateFixture &f) {
             f.publishControl(goodFirst(f), f.key);
             f.server.set(QStringLiteral("/updates/ZOL_update.inf"),
                          {200, QByteArray(5000, ';'), LocalHttpServer::Mode::Trickle});
         },
         true, QStringLiteral("zu langsam")},
        {"a control file sent on to a local file",
         [&](UpdateFixture &f) {
             f.server.set(QStringLiteral("/updates/ZOL_update.inf"),
                          {302, "", LocalHttpServer::Mode::Whole, "file:///etc/passwd"});
         },
         true, QStringLiteral("leitet auf eine unzulässige Adresse weiter")},
        {"a truncated download",
         [&](UpdateFixture &f) {
             const QByteArray lines = goodFirst(f) + f.publish(QStringLiteral("b.dll"), QByteArray(5000, 'b'),
                                                               QStringLiteral("{APP}/b.dll"));
             f.server.set(QStringLiteral("/updates/b.dll"), {200, QByteArray(5000, 'b'), LocalHttpServer::Mode::Cut});
             f.publishControl(lines, f.key);
         },
         false, QStringLiteral("Fehler beim Download des Updates")},
        {"a file the server does not answer",
         [&](UpdateFixture &f) {
             const QByteArray lines = goodFirst(f) + f.publish(QStringLiteral("b.dll"), "b", "{APP}/b.dll");
             f.server.set(QStringLiteral("/updates/b.dll"), {200, "b", LocalHttpServer::Mode::Silent});
             f.publishControl(lines, f.key);
         },
         false, QStringLiteral("Fehler beim Download des Updates")},
        {"a server that does not answer",
         [&](UpdateFixture &f) {
             f.server.set(QStringLiteral("/updates/ZOL_update.inf"), {200, "", LocalHttpServer::Mode::Silent});
         },
         true, QStringLiteral("Konnte den Updateserver nicht erreichen")},
        {"a signed control file that is not one",
         [&](UpdateFixture &f) { f.publishControl(goodFirst(f) + "Ausfuehren=rm -rf /\n", f.key); }, true,
         QStringLiteral("unbekannter Eintrag \"Ausfuehren\"")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        UpdateFixture f;
        c.setUp(f);
        const auto before = snapshot(f);
        ProgramUpdater updater(f.settings(400));
        const ProgramUpdater::Check check = updater.check();
        QString error = check.error;
        if (!c.checkFails) {
            ASSERT_TRUE(check.ok()) << check.error.toStdString();
            const ProgramUpdater::Install done = updater.install(check.control);
            EXPECT_FALSE(done.ok());
            error = done.error;
        } else {
            EXPECT_FALSE(check.ok());
        }
        EXPECT_TRUE(error.contains(c.message)) << error.toStdString();
        EXPECT_EQ(snapshot(f), before);
        EXPECT_EQ(ProgramUpdater::installedVersion(f.programDir, QStringLiteral("1.0.0")), QStringLiteral("1.0.0"));
    }
}

TEST(ProgramUpdater, WithoutKeyOrServerOrWritableFolderNothingIsFetchedOrInstalled)
{
    UpdateFixture f;
    f.publishControl(f.publish(QStringLiteral("p"), "neu", QStringLiteral("{APP}/kvx-zensoria")), f.key);

    ProgramUpdater::Settings noKey = f.settings();
    noKey.publicKey.clear();
    EXPECT_EQ(ProgramUpdater(noKey).check().status, Status::NoKey);
    noKey.publicKey = QStringLiteral("kein Schlüssel");
    EXPECT_EQ(ProgramUpdater(noKey).check().status, Status::NoKey);
    ProgramUpdater::Settings noServer = f.settings();
    noServer.updateServer.clear();
    EXPECT_EQ(ProgramUpdater(noServer).check().status, Status::NoServer);
    EXPECT_TRUE(f.server.requested().isEmpty());

    ProgramUpdater updater(f.settings());
    const ProgramUpdater::Check check = updater.check();
    ASSERT_TRUE(check.ok());
    ProgramUpdater::Settings installed = f.settings();
    installed.folders.programDir = f.root.filePath(QStringLiteral("gibt es nicht"));
    EXPECT_EQ(ProgramUpdater(installed).install(check.control).status, Status::NotWritable);
    if (geteuid() != 0) { // root writes everywhere
        QFile::setPermissions(f.programDir, QFile::ReadOwner | QFile::ExeOwner);
        EXPECT_EQ(updater.install(check.control).status, Status::NotWritable);
        QFile::setPermissions(f.programDir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    EXPECT_EQ(f.read(f.programDir + QStringLiteral("kvx-zensoria")), QStringLiteral("altes Programm"));
}

// A file that cannot be put in place (a folder stands in its way) leaves every other file as it was.
TEST(ProgramUpdater, AFailedSwapLeavesTheOldProgram)
{
    UpdateFixture f;
    QDir().mkpath(f.programDir + QStringLiteral("lib.so"));
    f.publishControl(f.publish(QStringLiteral("p"), "neues Programm", QStringLiteral("{APP}/kvx-zensoria")) +
                         f.publish(QStringLiteral("l"), "neue Bibliothek", QStringLiteral("{APP}/lib.so")),
                     f.key);
    const auto before = snapshot(f);
    ProgramUpdater updater(f.settings());
    const ProgramUpdater::Check check = updater.check();
    ASSERT_TRUE(check.ok());
    const ProgramUpdater::Install done = updater.install(check.control);
    EXPECT_EQ(done.status, Status::WriteError);
    EXPECT_EQ(snapshot(f), before);
    EXPECT_TRUE(QFileInfo(f.programDir + QStringLiteral("lib.so")).isDir());
}

TEST(UpdateFolders, PlaceholdersBecomeFoldersAndTargetsStayInside)
{
    const UpdateFolders folders{QStringLiteral("/opt/kvx/"), QStringLiteral("/home/l/Daten/"),
                                QStringLiteral("/home/l/Daten/Formulare/")};
    const QList<std::pair<QString, QString>> prefixes{
        {QStringLiteral("{APP}\\kvx"), QStringLiteral("/opt/kvx\\kvx")},
        {QStringLiteral("{appdir}/x"), QStringLiteral("/opt/kvx/x")},
        {QStringLiteral("{PARENTAPPDIR}/x"), QStringLiteral("/opt/x")},
        {QStringLiteral("{DATADIR}x"), QStringLiteral("/home/l/Daten/x")},
        {QStringLiteral("{TemplateDir}x"), QStringLiteral("/home/l/Daten/Formulare/x")},
        {QStringLiteral("{FORMULARDIR}x"), QStringLiteral("/home/l/Daten/Formulare/x")},
        {QStringLiteral("{APP}/{APP}"), QStringLiteral("/opt/kvx/{APP}")},
    };
    for (const auto &[in, out] : prefixes)
        EXPECT_EQ(folders.convertPrefix(in), out) << in.toStdString();

    const UpdateFolders atRoot{QStringLiteral("/"), QString(), QString()};
    EXPECT_EQ(atRoot.convertPrefix(QStringLiteral("{APP}kvx")), QStringLiteral("/kvx"));

    // Where a target lands is checked on the disk: the folders exist, and links are followed.
    QTemporaryDir root;
    const QString r = root.path();
    const UpdateFolders real{r + QStringLiteral("/opt/kvx/"), r + QStringLiteral("/Daten/"),
                             r + QStringLiteral("/Daten/Formulare/")};
    for (const QString &folder : {real.programDir, real.formsDir, r + QStringLiteral("/draussen")})
        QDir().mkpath(folder);
    // Links in the data folder: one leads out of it, one stays inside, one leads nowhere.
    QFile::link(r + QStringLiteral("/draussen"), real.dataDir + QStringLiteral("raus"));
    QFile::link(real.formsDir, real.dataDir + QStringLiteral("formulare-link"));
    QFile::link(r + QStringLiteral("/gibt-es-nicht"), real.dataDir + QStringLiteral("ins-leere"));
    const QList<std::pair<QString, QString>> targets{
        {QStringLiteral("{APP}\\kvx"), r + QStringLiteral("/opt/kvx/kvx")},
        {QStringLiteral("{PARENTAPPDIR}/kvx/lib/a.so"), r + QStringLiteral("/opt/kvx/lib/a.so")},
        {QStringLiteral("{FORMULARDIR}Neu/a.zoz"), r + QStringLiteral("/Daten/Formulare/Neu/a.zoz")},
        {QStringLiteral("{DATADIR}formulare-link/a.zoz"), r + QStringLiteral("/Daten/formulare-link/a.zoz")},
        {QStringLiteral("{PARENTAPPDIR}/evil"), QString()},
        {QStringLiteral("{APP}/../evil"), QString()},
        {QStringLiteral("{DATADIR}../x"), QString()},
        {QStringLiteral("{DATADIR}raus/x"), QString()},
        {QStringLiteral("{DATADIR}raus/neu/x"), QString()},
        {QStringLiteral("{DATADIR}ins-leere/x"), QString()},
        {QStringLiteral("/etc/passwd"), QString()},
        {QStringLiteral("kvx"), QString()},
        {QStringLiteral("{APP}"), QString()},
        {QStringLiteral("{UNBEKANNT}/x"), QString()},
        {QStringLiteral("{APP}/{APP}"), QString()},
    };
    for (const auto &[in, out] : targets)
        EXPECT_EQ(real.resolveTarget(in), out) << in.toStdString();
    // A folder that does not exist holds nothing.
    EXPECT_EQ(folders.resolveTarget(QStringLiteral("{APP}/kvx")), QString());
}

TEST(UpdateControlFile, ReadsOnlyWhatItKnows)
{
    const QByteArray sha(64, 'a');
    UpdateControlFile c;
    QString error;
    ASSERT_TRUE(c.parse("; Kommentar\r\n[ZOL-Update]\r\nVersion=2.10\r\nNeu=Eins\r\nNeu=\r\nDatei=" + sha +
                            "|2.10/kvx|{APP}/kvx\r\n",
                        &error))
        << error.toStdString();
    EXPECT_EQ(c.whatsNew, (QStringList{QStringLiteral("Eins"), QString()}));
    ASSERT_EQ(c.files.size(), 1);
    EXPECT_EQ(c.files[0].source, QStringLiteral("2.10/kvx"));
    EXPECT_EQ(c.files[0].target, QStringLiteral("{APP}/kvx"));

    const QList<QByteArray> bad{
        "Version=2\nDatei=" + sha + "|a|b\n",
        "[ZOL-Update]\nDatei=" + sha + "|a|b\n",
        "[ZOL-Update]\nVersion=2 beta\nDatei=" + sha + "|a|b\n",
        "[ZOL-Update]\nVersion=2\nDatei=" + sha.left(62) + "|a|b\n",
        "[ZOL-Update]\nVersion=2\nDatei=" + sha + "|../a|b\n",
        "[ZOL-Update]\nVersion=2\nDatei=" + sha + "|http://x/a|b\n",
        "[ZOL-Update]\nVersion=2\nDatei=" + sha + "|a\n",
        "[ZOL-Update]\nVersion=2\nVersion=3\nDatei=" + sha + "|a|b\n",
    };
    for (const QByteArray &text : bad)
        EXPECT_FALSE(c.parse(text, &error)) << text.toStdString();

    EXPECT_GT(UpdateControlFile::compareVersions(QStringLiteral("1.10"), QStringLiteral("1.9")), 0);
    EXPECT_EQ(UpdateControlFile::compareVersions(QStringLiteral("2"), QStringLiteral("2.0.0")), 0);
    EXPECT_LT(UpdateControlFile::compareVersions(QStringLiteral("1.0.0"), QStringLiteral("1.0.1")), 0);
}

// An install killed half-way leaves staged and old files beside the targets; the next check puts the old
// program back (or, when every file was in place, keeps the new one) and removes every leftover.
TEST(ProgramUpdater, TheLeftoversOfAKilledInstallAreClearedByTheNextCheck)
{
    for (const bool finished : {false, true}) {
        SCOPED_TRACE(finished ? "all files in place" : "stopped while swapping");
        UpdateFixture f;
        const QString program = f.programDir + QStringLiteral("kvx-zensoria");
        const QString library = f.programDir + QStringLiteral("lib.so");
        f.write(program, "neues Programm");
        f.write(program + QStringLiteral(".zolalt"), "altes Programm");
        f.write(library, "alte Bibliothek");
        f.write(library + QStringLiteral(".zolneu"), "neue Bibliothek");
        const QString outside = f.root.filePath(QStringLiteral("fremd"));
        f.write(outside + QStringLiteral(".zolneu"), "bleibt");
        f.write(ProgramUpdater::journalFile(f.programDir), (finished ? QByteArray("fertig\n") : QByteArray()) +
                                                               program.toUtf8() + "\n" + library.toUtf8() + "\n" +
                                                               outside.toUtf8() + "\n");

        ProgramUpdater updater(f.settings());
        updater.check(); // no update on the server: the clearing does not depend on it
        EXPECT_EQ(f.read(program), finished ? QStringLiteral("neues Programm") : QStringLiteral("altes Programm"));
        EXPECT_EQ(f.read(library), QStringLiteral("alte Bibliothek"));
        for (const QString &file : snapshot(f).keys())
            EXPECT_FALSE(file.startsWith(QStringLiteral("prog/")) &&
                         (file.endsWith(QStringLiteral(".zolneu")) || file.endsWith(QStringLiteral(".zolalt"))))
                << file.toStdString();
        EXPECT_FALSE(QFileInfo::exists(ProgramUpdater::journalFile(f.programDir)));
        // The journal cannot make the updater touch a file outside its folders.
        EXPECT_EQ(f.read(outside + QStringLiteral(".zolneu")), QStringLiteral("bleibt"));
    }
}
