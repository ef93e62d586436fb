// Every file write goes through AtomicFile: on a full disk the old file stays byte for byte and the reason is
// German; a target that cannot be written says why.
#include "base/AtomicFile.h"
#include "base/FileAccess.h"
#include "core/KVFile.h"
#include "platform/settings/IniFile.h"
#include "platform/system/DesktopLauncher.h"

#include "ChildProcess.h"
#include "TestSupport.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

using namespace kv;

namespace {

// One writer of the program, replacing the file "ziel" in folder with about 4 KB; false and the German reason
// (where the writer gives one) when it failed.
struct Writer
{
    const char *name;
    std::function<bool(const QString &folder, QString *reason)> write;
    bool givesReason = true;
};

const QByteArray NewContent = QByteArray(4000, 'n');

QString target(const QString &folder)
{
    return folder + QStringLiteral("/ziel");
}

const Writer Writers[] = {
    {"saveAtomically",
     [](const QString &folder, QString *reason) { return saveAtomically(target(folder), NewContent, reason); }},
    {"AtomicFile piecemeal and through its device",
     [](const QString &folder, QString *reason) {
         AtomicFile f(target(folder));
         bool ok = f.open();
         for (int i = 0; ok && i < 20; ++i)
             ok = f.write(NewContent.left(100)) && f.device()->write(NewContent.left(100)) == 100;
         ok = ok && f.commit();
         *reason = f.errorString();
         return ok;
     }},
    {"CopyFileStreams",
     [](const QString &folder, QString *reason) {
         return CopyFileStreams(folder + QStringLiteral("/quelle"), target(folder), reason);
     }},
    {"IniFile",
     [](const QString &folder, QString *reason) {
         IniFile ini;
         ini.setValue(QStringLiteral("A"), QStringLiteral("k"), QString::fromLatin1(NewContent));
         const bool ok = ini.save(target(folder));
         *reason = ini.errorString();
         return ok;
     }},
    {"DesktopLauncher",
     [](const QString &folder, QString *) {
         DesktopLauncher l;
         l.name = QString::fromLatin1(NewContent);
         l.target = QStringLiteral("/usr/bin/true");
         return l.save(target(folder));
     },
     false},
};

struct Disk
{
    const char *name;
    bool tmpfs;
    const char *reason;
};
const Disk Disks[] = {
    {"file size limit", false, "Die Datei ist größer, als der Datenträger oder das System erlaubt."},
    {"full tmpfs", true, "Auf dem Datenträger ist kein Speicherplatz mehr frei."},
};

} // namespace

// The fault this guards against: QSaveFile::commit() reports success after a buffered write failed, and a file
// under 16 KB became an empty one.
TEST(AtomicFile, FullDiskLeavesTheOldFileAndSaysWhy)
{
    for (const Disk &disk : Disks) {
        for (const Writer &writer : Writers) {
            QTemporaryDir dir;
            ASSERT_TRUE(dir.isValid());
            const QString folder = dir.filePath(QStringLiteral("platte"));
            ASSERT_TRUE(QDir().mkpath(folder));
            kvtest::ChildSetup setup;
            if (disk.tmpfs)
                setup.tmpfsAt = folder;
            const kvtest::ChildResult r = kvtest::runInChild(setup, [&](QDataStream &out) {
                kvtest::writeFile(target(folder), "alter Inhalt");
                kvtest::writeFile(folder + QStringLiteral("/quelle"), NewContent);
                if (disk.tmpfs)
                    kvtest::fillFileSystem(folder);
                else
                    kvtest::limitFileSize(1024);
                QString reason;
                const bool ok = writer.write(folder, &reason);
                QDir(folder).remove(QStringLiteral("fuellung"));
                out << ok << reason << kvtest::readFile(target(folder)) << QDir(folder).entryList(QDir::Files);
            });
            if (r.status == kvtest::ChildResult::Status::Unavailable)
                GTEST_SKIP() << qPrintable(r.detail);
            ASSERT_EQ(r.status, kvtest::ChildResult::Status::Ok) << qPrintable(r.detail);
            QDataStream in(r.output);
            bool ok = true;
            QString reason;
            QByteArray after;
            QStringList files;
            in >> ok >> reason >> after >> files;
            const std::string what = std::string(disk.name) + ", " + writer.name;
            EXPECT_FALSE(ok) << what;
            EXPECT_EQ(after, QByteArray("alter Inhalt")) << what;
            EXPECT_EQ(files, (QStringList{"quelle", "ziel"})) << what << ": nothing left behind";
            if (writer.givesReason) {
                EXPECT_EQ(reason, QString::fromUtf8(disk.reason)) << what;
            }
        }
    }
}

TEST(AtomicFile, TargetsThatCannotBeWrittenSayWhyInGerman)
{
    QTemporaryDir dir;
    ASSERT_TRUE(kvtest::writeFile(dir.filePath(QStringLiteral("datei")), "x"));
    ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("ordner.zon"))));
    const struct
    {
        const char *path;
        const char *reason;
    } cases[] = {
        {"fehlt/k.zon", "Der Ordner ist nicht vorhanden."},
        {"ordner.zon", "Unter diesem Namen gibt es einen Ordner, keine Datei."},
        {"datei/k.zon", "Ein Teil des Pfades ist kein Ordner."},
    };
    for (const auto &c : cases) {
        QString reason;
        EXPECT_FALSE(saveAtomically(dir.filePath(QString::fromLatin1(c.path)), "neu", &reason)) << c.path;
        EXPECT_EQ(reason, QString::fromUtf8(c.reason)) << c.path;
    }
    // Reading says why too.
    QByteArray bytes;
    QString reason;
    EXPECT_FALSE(readWholeFile(dir.filePath(QStringLiteral("ordner.zon")), 100, bytes, &reason));
    EXPECT_EQ(reason, QStringLiteral("Unter diesem Namen gibt es einen Ordner, keine Datei."));
    EXPECT_FALSE(readWholeFile(dir.filePath(QStringLiteral("datei")), 0, bytes, &reason));
    EXPECT_EQ(reason, QStringLiteral("Die Datei ist zu groß."));
    EXPECT_TRUE(readWholeFile(dir.filePath(QStringLiteral("datei")), 1, bytes, &reason));
    EXPECT_EQ(bytes, QByteArray("x"));
}
