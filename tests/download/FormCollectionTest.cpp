// The collection list of the form server and the installation of a collection archive, without windows.
#include "CollectionArchives.h"
#include "TestSupport.h"
#include "platform/ui/RecordingUi.h"
#include "reportcore/FormCollectionInstaller.h"
#include "reportcore/FormCollectionList.h"
#include "reportcore/LocalFormCollectionInstall.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace kv;
using namespace downloadtest;

TEST(FormCollectionList, EveryLineIsOneEntryWhateverItsFields)
{
    const QByteArray file = "Grundschule NI;2024;ZOL_GS_NI.kvz;1\r\n"
                            "Nur ein Name\n"
                            "\n"
                            "Zwei;Felder\r"
                            "F\xf6rderschule \x01\x1f"
                            "Bayern;;ZOL_FS_BY.kvz;0\r\n"
                            "Letzte;;ZOL_L.kvz;1 \r\n";
    const FormCollectionList::ReadResult r = FormCollectionList::read(file);
    ASSERT_TRUE(r.ok);
    ASSERT_EQ(r.lines.size(), 6); // the break at the very end starts no further line
    ASSERT_EQ(r.entries.size(), 6);
    const QList<FormCollectionList::Entry> expected{
        {QStringLiteral("Grundschule NI"), QStringLiteral("ZOL_GS_NI.kvz"), true},
        {QStringLiteral("Nur ein Name"), QString(), false},
        {QString(), QString(), false},
        {QStringLiteral("Zwei"), QString(), false},
        {QStringLiteral("Förderschule Bayern"), QStringLiteral("ZOL_FS_BY.kvz"), false},
        {QStringLiteral("Letzte"), QStringLiteral("ZOL_L.kvz"), false}, // "1 " is not "1"
    };
    for (int i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(r.entries[i].name, expected[i].name);
        EXPECT_EQ(r.entries[i].archive, expected[i].archive);
        EXPECT_EQ(r.entries[i].checked, expected[i].checked);
    }
    EXPECT_EQ(FormCollectionList::read("\xEF\xBB\xBFGr\xC3\xBCn;;g.kvz;1").entries.value(0).name,
              QStringLiteral("Grün"));
    EXPECT_EQ(FormCollectionList::read("F\xC3\xB6rderschule Th\xC3\xBCringen;;f.kvz;1").entries.value(0).name,
              QStringLiteral("Förderschule Thüringen"));
    EXPECT_TRUE(FormCollectionList::read(QByteArray()).entries.isEmpty());

    EXPECT_FALSE(FormCollectionList::read(QByteArray(FormCollectionList::kMaxLines + 1, '\n')).ok);
    const FormCollectionList::ReadResult huge =
        FormCollectionList::read(QByteArray(FormCollectionList::kMaxBytes + 1, 'a'));
    EXPECT_FALSE(huge.ok);
    EXPECT_FALSE(huge.error.isEmpty());
}

TEST(FormCollectionList, NamesBecomePlainFileNamesAtTheirServerPaths)
{
    struct Case
    {
        QString name;
        QString plain;
    };
    const QList<Case> plainCases{
        {"ZOL_GS_NI.kvz", "ZOL_GS_NI.kvz"},
        {"../../etc/passwd", "passwd"},
        {"..\\..\\boese.kvz", "boese.kvz"},
        {"/abs/ZO-Sammlung.kvz", "ZO-Sammlung.kvz"},
        {"..", ""},
        {"a/..", ""},
        {" Zeile\r\n", "Zeile"},
        {"Na\x01me\x7f.kvz", "Name.kvz"},
        {"", ""},
    };
    for (const Case &c : plainCases)
        EXPECT_EQ(FormCollectionList::plainFileName(c.name), c.plain) << c.name.toStdString();

    EXPECT_EQ(FormCollectionList::formNumberArchive(QStringLiteral(" \t4711 \r\n")), QStringLiteral("ZOL-4711.kvz"));
    EXPECT_EQ(FormCollectionList::formNumberArchive(QStringLiteral("   ")), QStringLiteral("ZOL-.kvz"));

    using S = FormCollectionList::Server;
    struct Where
    {
        QString name;
        S server;
        QString path;
    };
    const QList<Where> places{
        {"ZO5-Hessen.kvz", S::Web, "/software/download/fm_zo5/ZO5-Hessen.kvz"},
        {"xZO5-ZO-.kvz", S::Web, "/software/download/fm_zo5/xZO5-ZO-.kvz"},
        {"ZO-Bayern.kvz", S::Download, "/formulare/zo/ZO-Bayern.kvz"},
        {"ZOL-4711.kvz", S::Download, "/formulare/zol/ZOL-4711.kvz"},
        {"zo5-klein.kvz", S::Download, "/formulare/zol/zo5-klein.kvz"}, // the tests are case-sensitive
    };
    for (const Where &w : places) {
        const FormCollectionList::Location l = FormCollectionList::location(w.name);
        EXPECT_EQ(l.server, w.server) << w.name.toStdString();
        EXPECT_EQ(l.path, w.path);
    }

    EXPECT_EQ(FormCollectionList::serverUrl(QStringLiteral("https://formulare.example/"), "/formulare/zol/a b#1.kvz")
                  .toString(QUrl::FullyEncoded),
              QStringLiteral("https://formulare.example/formulare/zol/a%20b%231.kvz"));
    EXPECT_EQ(
        FormCollectionList::serverUrl(QStringLiteral("http://127.0.0.1:8080/kvx//"), "/formulare/x.txt").toString(),
        QStringLiteral("http://127.0.0.1:8080/kvx/formulare/x.txt"));
    for (const char *bad : {"", "   ", "ftp://host", "file:///tmp", "kein url", "http://"})
        EXPECT_TRUE(FormCollectionList::serverUrl(QString::fromLatin1(bad), "/x").isEmpty()) << bad;
}

TEST(FormCollectionInstaller, MaskComesFromCommentThenName)
{
    struct Case
    {
        QByteArray comment;
        QString name;
        QString mask;
    };
    const QString zoz = FormCollectionInstaller::ReportForms, all = FormCollectionInstaller::AllEntries;
    const QList<Case> cases{
        {"ZO5-Formulare", "ZOL-1.kvz", zoz},
        {"ZO6-Formulare#Stand 2024", "ZOL-1.kvz", zoz},
        {"ZO6-Formulare-alt", "ZOL-1.kvz", all},
        {"", "ZOL-1.kvz", all},
        {"", "ZO5-Hessen.kvz", zoz},
        {"", "ZO6-Hessen.kvz", zoz},
        {"", "ZO-Bayern.kvz", zoz},
        {"", "/home/l/ZO-Muster/ZOL_Zeugnis_NI-01.zip", zoz}, // a local archive: the whole path decides
        {"", "/home/l/Muster/ZOL_Zeugnis_NI-01.zip", all},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FormCollectionInstaller::installMask(QString::fromLatin1(c.comment), c.name), c.mask)
            << c.comment.constData() << " " << c.name.toStdString();
}

namespace {

struct Folders
{
    QTemporaryDir tmp;
    QString forms = tmp.path() + QStringLiteral("/forms");
    QString header = tmp.path() + QStringLiteral("/data/Zeugniskopf.skv");
    bool madeData = QDir().mkpath(tmp.path() + QStringLiteral("/data"));
    FormCollectionInstaller::Target target() const
    {
        FormCollectionInstaller::Target t;
        t.formsDir = forms;
        t.headerFile = header;
        return t;
    }
};

const Entries collection{
    {QStringLiteral("Zeugnis NI/GS_Noten.zoz"), "form 1"},
    {QStringLiteral("Zeugnis NI\\Unterordner\\GS_Text.ZOZ"), "form 2"},
    {QStringLiteral("Zeugnis NI/Hintergrund.bmp"), "bild"},
    {QStringLiteral("Zeugnis NI/Zeugniskopf.skv"), "neuer Kopf"},
    {QStringLiteral("liesmich.txt"), "text"},
    {QStringLiteral("Zeugniskopf.skv"), "Kopf ohne Ordner"},
};

} // namespace

TEST(FormCollectionInstaller, InstallsFormsByMaskAndTheHeaderFromAFolderKeepingTheOldOne)
{
    {
        Folders f;
        ASSERT_TRUE(kvtest::writeFile(f.header, "alter Kopf"));
        const auto r =
            FormCollectionInstaller::install(archive(collection), QStringLiteral("ZOL-4711.kvz"), f.target());
        EXPECT_TRUE(r.complete());
        EXPECT_EQ(r.mask, FormCollectionInstaller::AllEntries);
        EXPECT_EQ(filesBelow(f.forms), QStringList({"Zeugnis NI/GS_Noten.zoz", "Zeugnis NI/Hintergrund.bmp",
                                                    "Zeugnis NI/Unterordner/GS_Text.ZOZ", "Zeugnis NI/Zeugniskopf.skv",
                                                    "Zeugniskopf.skv", "liesmich.txt"}));
        EXPECT_EQ(r.forms.size(), 6);
        EXPECT_TRUE(r.headerInstalled);
        EXPECT_EQ(kvtest::readFile(f.header), QByteArray("neuer Kopf"));
        EXPECT_EQ(r.headerBackup, f.tmp.path() + QStringLiteral("/data/Zeugniskopf.bak"));
        EXPECT_EQ(kvtest::readFile(r.headerBackup), QByteArray("alter Kopf"));
        EXPECT_EQ(filesBelow(f.tmp.path() + QStringLiteral("/data")),
                  QStringList({"Zeugniskopf.bak", "Zeugniskopf.skv"}));

        // the same collection again overwrites without asking
        ASSERT_TRUE(kvtest::writeFile(f.forms + QStringLiteral("/Zeugnis NI/GS_Noten.zoz"), "geändert"));
        EXPECT_TRUE(FormCollectionInstaller::install(archive(collection), QStringLiteral("ZOL-4711.kvz"), f.target())
                        .complete());
        EXPECT_EQ(kvtest::readFile(f.forms + QStringLiteral("/Zeugnis NI/GS_Noten.zoz")), QByteArray("form 1"));
        // and its header, already in place, leaves the copy of the teacher's own header alone
        const auto again =
            FormCollectionInstaller::install(archive(collection), QStringLiteral("ZOL-4711.kvz"), f.target());
        EXPECT_TRUE(again.headerInstalled);
        EXPECT_TRUE(again.headerBackup.isEmpty());
        EXPECT_EQ(kvtest::readFile(f.header), QByteArray("neuer Kopf"));
        EXPECT_EQ(kvtest::readFile(r.headerBackup), QByteArray("alter Kopf"));
    }
    for (const auto &[comment, name] : {std::pair{QByteArray(), QStringLiteral("ZO-Bayern.kvz")},
                                        {QByteArray("ZO6-Formulare#1"), QStringLiteral("ZOL-4711.kvz")}}) {
        Folders f;
        const auto r = FormCollectionInstaller::install(archive(collection, comment), name, f.target());
        EXPECT_TRUE(r.complete());
        EXPECT_EQ(filesBelow(f.forms), QStringList({"Zeugnis NI/GS_Noten.zoz", "Zeugnis NI/Unterordner/GS_Text.ZOZ"}));
        EXPECT_TRUE(r.headerInstalled); // the header pass has its own mask
        EXPECT_TRUE(r.headerBackup.isEmpty());
    }
    {
        Folders f; // no header inside a folder: the one at the root is no report header
        const auto r = FormCollectionInstaller::install(archive({{"Zeugniskopf.skv", "k"}, {"a/b.zoz", "f"}}),
                                                        QStringLiteral("ZOL-1.kvz"), f.target());
        EXPECT_FALSE(r.headerInstalled);
        EXPECT_FALSE(QFile::exists(f.header));
    }
    {
        Folders f; // a forms folder without write access is skipped for downloads; the header still comes
        FormCollectionInstaller::Target t = f.target();
        t.formsDir = f.tmp.path() + QStringLiteral("/eine Datei");
        ASSERT_TRUE(kvtest::writeFile(t.formsDir, "x"));
        t.formsOnlyWhenWritable = true;
        const auto r = FormCollectionInstaller::install(archive(collection), QStringLiteral("ZOL-1.kvz"), t);
        EXPECT_TRUE(r.formsSkipped);
        EXPECT_TRUE(r.forms.isEmpty());
        EXPECT_TRUE(r.headerInstalled);
        // and the teacher is told, so the closing words do not claim the forms were installed
        EXPECT_FALSE(r.complete());
        RecordingUi ui;
        EXPECT_FALSE(LocalFormCollectionInstall::reportLosses(QStringLiteral("ZOL-1.kvz"), r));
        EXPECT_TRUE(ui.wasAsked(QStringLiteral("ZOL-1.kvz\r\nDer Formularordner kann nicht beschrieben werden; die "
                                               "Formulare wurden nicht installiert.")))
            << ui.texts().join(QLatin1Char('|')).toStdString();
    }
}

TEST(FormCollectionInstaller, HostileArchivesWriteNothingOutsideTheFormsAndDataFolders)
{
    Entries many;
    for (int i = 0; i < 10000; ++i)
        many.append({QStringLiteral("viele/%1.zoz").arg(i), QByteArray()});
    Entries lying;
    for (int i = 0; i < 8; ++i)
        lying.append({QStringLiteral("bombe/%1.zoz").arg(i), QByteArray(1 << 20, '\0')});
    struct Case
    {
        const char *what;
        QByteArray archive;
        bool readable;
    };
    const QList<Case> cases{
        {"names that climb out or are absolute",
         archive({{"../../ausbruch.zoz", "x"},
                  {"Zeugnis/../../ausbruch2.zoz", "x"},
                  {"/tmp/absolut.zoz", "x"},
                  {"\\\\server\\freigabe\\unc.zoz", "x"},
                  {"C:\\Windows\\laufwerk.zoz", "x"},
                  {"Ordner/../../Zeugniskopf.skv", "x"},
                  {"gut/Form.zoz", "gut"}}),
         true},
        {"a symbolic link and a file written through it",
         withSymlink({{"link", "/etc"}, {"link/passwd.zoz", "x"}, {"kopf/Zeugniskopf.skv", "/etc/passwd"}},
                     QStringLiteral("kopf/Zeugniskopf.skv")),
         true},
        {"10,000 entries", archive(many), true},
        {"a deflate bomb that declares its size", declaringSize({{"bombe/a.zoz", QByteArray(1000, '\0')}}, 0xF0000000u),
         true},
        {"a deflate bomb that hides its size", declaringSize(lying, 1000), true},
        {"no archive at all", "PK\x03\x04 kaputt", false},
        {"an archive cut in half", archive(collection).left(archive(collection).size() / 2), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Folders f;
        const auto r = FormCollectionInstaller::install(c.archive, QStringLiteral("ZOL-1.kvz"), f.target());
        EXPECT_EQ(r.readable, c.readable);
        EXPECT_FALSE(r.complete());
        EXPECT_FALSE(r.error.isEmpty() && r.refused.isEmpty()); // the caller can tell the user what was left out
        EXPECT_FALSE(r.headerInstalled);
        for (const QString &file : filesBelow(f.tmp.path()))
            EXPECT_TRUE(file.startsWith(QLatin1String("forms/"))) << file.toStdString();
        EXPECT_EQ(QDir(f.tmp.path() + QStringLiteral("/forms")).entryList({QStringLiteral("*ausbruch*")}),
                  QStringList());
    }
}

// Installing an archive picked on this computer, the way both the updates dialog and the download window do it.
TEST(LocalFormCollectionInstall, InstallsKeepsTheOldHeaderAndNamesWhatWasLeftOut)
{
    QTemporaryDir tmp;
    const QString forms = tmp.path() + QStringLiteral("/forms/");
    const QString header = tmp.path() + QStringLiteral("/Zeugniskopf.skv");
    QDir().mkpath(forms);
    QFile old(header);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("alter Kopf");
    old.close();
    Entries entries{{QStringLiteral("NI/A.zoz"), "a"}, {QStringLiteral("NI/Zeugniskopf.skv"), "neuer Kopf"}};
    for (int i = 0; i < LocalFormCollectionInstall::ListedLosses + 2; ++i)
        entries.append({QStringLiteral("../weg%1.zoz").arg(i), "x"});
    const QString file = tmp.path() + QStringLiteral("/ZO-Sammlung.kvz");
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(archive(entries));
    out.close();

    RecordingUi ui;
    ui.answerFile(file);
    LocalFormCollectionInstall::Options how;
    how.formsDir = forms;
    how.headerFile = header;
    const FormCollectionInstaller::Result r = LocalFormCollectionInstall::run(how);
    EXPECT_TRUE(r.headerInstalled);
    EXPECT_EQ(filesBelow(QDir::cleanPath(forms)), QStringList{QStringLiteral("NI/A.zoz")});
    QFile backup(tmp.path() + QStringLiteral("/Zeugniskopf.bak"));
    ASSERT_TRUE(backup.open(QIODevice::ReadOnly));
    EXPECT_EQ(backup.readAll(), QByteArray("alter Kopf"));
    const QStringList texts = ui.texts();
    ASSERT_EQ(texts.size(), 4) << texts.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(texts[1].endsWith(QStringLiteral("1 neue Formulare wurden installiert und stehen in der "
                                                 "Formular-Auswahl zur Verfügung.")));
    // the refused entries are listed up to a limit, the rest summed up
    EXPECT_TRUE(texts[3].contains(QStringLiteral("ZO-Sammlung.kvz\r\nDiese Einträge der Formularsammlung wurden nicht "
                                                 "installiert:")));
    EXPECT_TRUE(texts[3].endsWith(QStringLiteral("\r\nund 2 weitere")));
    EXPECT_EQ(ui.busyDepth(), 0);

    // a forms folder that has to be writable and cannot even be made: no file dialog, nothing installed, and the
    // teacher is told why
    ui.clear();
    ui.answerFile(file);
    how.formsDir = file; // a file, not a folder
    how.requireWritableFormsDir = true;
    EXPECT_FALSE(LocalFormCollectionInstall::run(how).readable);
    EXPECT_EQ(ui.texts(), QStringList{QStringLiteral("Der Formularordner kann nicht angelegt werden:\r\n") + file});
}

// A collection whose data is damaged is refused whole: a part of a collection would leave forms that
// belong together (and the header) half replaced.
TEST(FormCollectionInstaller, DamagedArchiveInstallsNothing)
{
    const Entries entries{{QStringLiteral("Zeugnis NI/A.zoz"), "form 1"},
                          {QStringLiteral("Zeugnis NI/B.zoz"), QByteArray(3000, 'b')},
                          {QStringLiteral("Zeugnis NI/Zeugniskopf.skv"), "neuer Kopf"}};
    QByteArray damaged = archive(entries);
    // the stored checksum of the second entry no longer fits its data (local and central header)
    const QByteArray name = "Zeugnis NI/B.zoz";
    for (const auto &[signature, offset] : {std::pair{QByteArray("PK\x03\x04"), 14}, {QByteArray("PK\x01\x02"), 16}})
        for (qsizetype at = damaged.indexOf(signature); at >= 0; at = damaged.indexOf(signature, at + 4))
            if (damaged.mid(at + offset + 16 + (signature.at(2) == '\x01' ? 14 : 0), name.size()) == name)
                damaged[at + offset] = char(damaged[at + offset] ^ 0x5A);
    Folders f;
    ASSERT_TRUE(kvtest::writeFile(f.header, "alter Kopf"));
    const auto r = FormCollectionInstaller::install(damaged, QStringLiteral("ZOL-1.kvz"), f.target());
    EXPECT_FALSE(r.complete());
    EXPECT_TRUE(r.error.contains(QStringLiteral("Zeugnis NI/B.zoz"))) << r.error.toStdString();
    EXPECT_TRUE(r.forms.isEmpty());
    EXPECT_FALSE(r.headerInstalled);
    EXPECT_TRUE(filesBelow(f.forms).isEmpty()) << filesBelow(f.forms).join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(kvtest::readFile(f.header), QByteArray("alter Kopf"));
    EXPECT_EQ(filesBelow(f.tmp.path() + QStringLiteral("/data")), QStringList{QStringLiteral("Zeugniskopf.skv")});

    RecordingUi ui;
    EXPECT_FALSE(LocalFormCollectionInstall::reportLosses(QStringLiteral("ZOL-1.kvz"), r));
    EXPECT_TRUE(ui.wasAsked(QStringLiteral("ZOL-1.kvz\r\nDie Formularsammlung wurde nicht installiert: ")))
        << ui.texts().join(QLatin1Char('|')).toStdString();
}
