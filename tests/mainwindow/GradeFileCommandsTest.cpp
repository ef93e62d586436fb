#include "../gradefile_zon/ZonBytes.h"
#include "ChildProcess.h"
#include "FolderRecordingUi.h"
#include "TestSupport.h"

#include "core/GradeDocument.h"
#include "core/KVProg.h"
#include "core/Kvdate.h"
#include "core/MainWindowHooks.h"
#include "gradefile/GradeFileFormats.h"
#include "gradefile/GradeTableGridAccess.h"
#include "gradefile/GridCellRecord.h"
#include "gradefile/GridGradeFile.h"
#include "mainwindow/GradeFileCommands.h"
#include "mainwindow/fmain.h"
#include "platform/ui/RecordingUi.h"
#include "platform/zip/ZipReader.h"
#include "platform/zip/ZipWriter.h"
#include "textmodules/TKVTextbausteine.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

using namespace kv;

namespace {

class FakeWindow : public MainWindowHooks
{
public:
    explicit FakeWindow(GradeDocument &doc) : m_doc(doc) {}
    GradeDocument &document() override { return m_doc; }
    void ApplyTableLayout() override
    {
        ++layouts;
        m_doc.ApplyBasicLayout();
    }
    void UpdateDisplay() override { ++displays; }
    void PrintZeugnis(int) override {}
    bool EditZeugnisdaten() override { return false; }
    void FillTextColumn(int, const QString &) override {}
    int layouts = 0;
    int displays = 0;

private:
    GradeDocument &m_doc;
};

class GradeFileCommandsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        setTodayForTests(QDate(2010, 1, 15));
        Prog().LastFile.clear();
        Prog().GradeFileMarker = QStringLiteral("KVX-ZONoten_1");
        Prog().ProductName = QStringLiteral("KVX Zensoria light");
        Prog().FormsPath = m_dir.filePath(QStringLiteral("Formulare"));
        Textbausteine().clear();
        Textbausteine().FileName = m_dir.filePath(QStringLiteral("textbausteine.tbs"));
        setMainWindowHooks(&m_window);
        m_doc.ResetGradeTable();
        m_doc.table().setRowCount(6);
        m_doc.table().setColCount(14);
        m_doc.table().setText(12, 0, QStringLiteral("DE"));
        m_doc.table().setText(12, 4, QStringLiteral("2,5"));
        m_doc.table().setText(4, 4, QString::fromUtf16(u"Müller"));
        m_doc.Schuljahr = QStringLiteral("2009/2010");
        m_doc.Halbjahr = 1;
        m_doc.Ausstellungsort = QStringLiteral("Hannover");
        m_doc.Zeugnisformular = Prog().FormsDir() + QStringLiteral("Zeugnis NI/A.zoz");
        m_doc.setModified(true);
        m_window.layouts = m_window.displays = 0;
    }
    void TearDown() override
    {
        setMainWindowHooks(nullptr);
        GradeFileFormats::restoreDefaults();
        setTodayForTests(QDate());
        Prog().LastFile.clear();
    }
    QString path(const QString &name) const { return m_dir.filePath(name); }
    // A saved grid file of the current document.
    QString savedGridFile(const QString &name)
    {
        GradeFileCommands cmd(&m_doc);
        cmd.WriteHeaderCells();
        QString error;
        EXPECT_TRUE(GridGradeFile::SaveGridFile(m_doc.table(), path(name), &error)) << qPrintable(error);
        return path(name);
    }

    QTemporaryDir m_dir;
    GradeDocument m_doc;
    FakeWindow m_window{m_doc};
    RecordingUi m_ui;
    GradeFileCommands m_cmd{&m_doc};
};

} // namespace

TEST_F(GradeFileCommandsTest, SaveOfANewFileProposesANameAndWritesTheChosenFormat)
{
    EXPECT_EQ(m_cmd.ProposedFileName(), QStringLiteral("ZONoten_S2009-2010-1"));
    // a teacher's name with a slash stays one file name in the data folder
    m_doc.Lehrer = QStringLiteral("Hr. Meier / Fr. Schulz");
    EXPECT_EQ(m_cmd.ProposedFileName(), QStringLiteral("ZONoten_S2009-2010-1_Hr. Meier - Fr. Schulz"));
    m_doc.Lehrer = QStringLiteral("Meier");
    EXPECT_EQ(m_cmd.ProposedFileName(), QStringLiteral("ZONoten_S2009-2010-1_Meier"));

    // New file, filter kept at its proposal (1): a zipped file; no password wanted.
    m_ui.answerFile(path(QStringLiteral("ZONoten_S2009-2010-1_Meier")));
    m_ui.answer(QVariant());
    ASSERT_TRUE(m_cmd.mnuFileSaveClick());
    ASSERT_EQ(m_ui.asked().first().kind, RecordingUi::Kind::SaveFile);
    EXPECT_EQ(m_ui.asked().first().title, QStringLiteral("KVX Notendatei speichern unter"));
    EXPECT_EQ(m_ui.asked().first().instruction, QStringLiteral("ZONoten_S2009-2010-1_Meier"));
    EXPECT_EQ(m_ui.asked().first().content, QString::fromUtf8(GradeFileCommands::SaveDialogFilter));
    const QString zonx = path(QStringLiteral("ZONoten_S2009-2010-1_Meier.zonx"));
    EXPECT_EQ(Prog().LastFile, zonx);
    EXPECT_TRUE(kvtest::readFile(zonx).startsWith("PK"));
    EXPECT_FALSE(m_doc.GradeFileModified());

    // Each filter decides the format, whatever the typed extension.
    struct Case
    {
        int filter;
        const char *typed;
        const char *written;
        QByteArray start;
    } cases[] = {{2, "Klasse7a.zonx", "Klasse7a.xml", "<?xml"},
                 {3, "Klasse7b.xml", "Klasse7b.zon", "TPF0"},
                 {3, "Klasse7c", "Klasse7c.zon", "TPF0"}};
    for (const auto &c : cases) {
        m_doc.setModified(true);
        m_ui.answerFile(path(QString::fromLatin1(c.typed)), c.filter);
        ASSERT_TRUE(m_cmd.mnuFileSaveAsClick()) << c.typed;
        EXPECT_EQ(Prog().LastFile, path(QString::fromLatin1(c.written)));
        EXPECT_TRUE(kvtest::readFile(Prog().LastFile).startsWith(c.start)) << c.written;
        EXPECT_FALSE(QFileInfo::exists(path(QString::fromLatin1(c.typed))) && QString(c.typed) != c.written);
        EXPECT_FALSE(m_doc.GradeFileModified());
    }
    // The proposal for a current file is its name; Save writes it again in its own format without asking.
    m_ui.clear();
    m_doc.table().setText(12, 5, QStringLiteral("1"));
    ASSERT_TRUE(m_cmd.mnuFileSaveClick());
    EXPECT_TRUE(m_ui.asked().isEmpty());
    GradeDocument reread;
    ASSERT_TRUE(GridGradeFile::LoadGridFile(reread.table(), path(QStringLiteral("Klasse7c.zon"))));
    EXPECT_EQ(reread.table().text(12, 5), QStringLiteral("1"));
    EXPECT_EQ(reread.table().text(12, 4), QStringLiteral("2,5"));
    // The header cells travel with the file; the class form relative to the forms folder, with "\".
    EXPECT_EQ(reread.table().text(0, 1), QStringLiteral("KVX-ZONoten_1"));
    EXPECT_EQ(reread.table().text(5, 1), QStringLiteral("Zeugnis NI\\A.zoz"));
    EXPECT_EQ(reread.table().text(3, 1), QStringLiteral("#Hannover###"));
}

// The proposal taken as it is keeps the teacher's name whole: its point ("Fr. Müller") starts no extension, so the
// file is not cut to "..._Fr.zonx".
TEST_F(GradeFileCommandsTest, AcceptedProposalKeepsATeachersNameWithAPoint)
{
    const struct
    {
        int filter;
        const char *lehrer;
        const char *written;
    } cases[] = {{1, "Fr. Müller", "ZONoten_S2009-2010-1_Fr. Müller.zonx"},
                 {2, "Hr. Meier / Fr. Schulz", "ZONoten_S2009-2010-1_Hr. Meier - Fr. Schulz.xml"},
                 {3, "Dr.Weber", "ZONoten_S2009-2010-1_Dr.Weber.zon"}};
    for (const auto &c : cases) {
        Prog().LastFile.clear();
        m_doc.Lehrer = QString::fromUtf8(c.lehrer);
        m_ui.clear();
        m_ui.answerFile(path(m_cmd.ProposedFileName()), c.filter);
        m_ui.answer(QVariant()); // no password for the zipped file
        ASSERT_TRUE(m_cmd.mnuFileSaveAsClick()) << c.lehrer;
        EXPECT_EQ(Prog().LastFile, path(QString::fromUtf8(c.written)));
        EXPECT_TRUE(QFileInfo::exists(path(QString::fromUtf8(c.written)))) << c.written;
    }
}

// The first save of a new class starts in the data folder, where the teacher's files are; a named file's Save as
// starts beside it.
TEST_F(GradeFileCommandsTest, SaveDialogStartsInTheDataFolderOrBesideTheFile)
{
    const QString savedDataPath = Prog().DataPath;
    Prog().DataPath = path(QStringLiteral("Dokumente/KVX Zensoria light"));
    kvtest::FolderRecordingUi ui;
    EXPECT_FALSE(m_cmd.mnuFileSaveClick());
    Prog().LastFile = savedGridFile(QStringLiteral("Klasse 5a.zon"));
    EXPECT_FALSE(m_cmd.mnuFileSaveAsClick());
    Prog().DataPath = savedDataPath;
    EXPECT_EQ(ui.saveFolders, QStringList({path(QStringLiteral("Dokumente/KVX Zensoria light/")), m_dir.path()}));
    EXPECT_EQ(ui.saveNames, QStringList({QStringLiteral("ZONoten_S2009-2010-1"), QStringLiteral("Klasse 5a.zon")}));
}

TEST_F(GradeFileCommandsTest, CancelledOrFailedSaveChangesNothing)
{
    const QString existing = savedGridFile(QStringLiteral("alt.zon"));
    const QByteArray before = kvtest::readFile(existing);
    Prog().LastFile = existing;
    m_doc.GradeFilePassword = QStringLiteral("geheim");
    m_doc.setModified(true);

    // Save as cancelled.
    m_ui.answerFile(QString());
    EXPECT_FALSE(m_cmd.mnuFileSaveAsClick());
    EXPECT_EQ(m_ui.asked().first().instruction, QStringLiteral("alt.zon"));
    EXPECT_EQ(Prog().LastFile, existing);
    EXPECT_TRUE(m_doc.GradeFileModified());
    EXPECT_EQ(m_doc.GradeFilePassword, QStringLiteral("geheim"));

    // Save as into a folder that does not exist: reported, old name and flag kept.
    m_ui.clear();
    m_ui.answerFile(path(QStringLiteral("fehlt/neu.zon")), 3);
    EXPECT_FALSE(m_cmd.mnuFileSaveAsClick());
    ASSERT_EQ(m_ui.asked().size(), 2);
    EXPECT_EQ(m_ui.asked().at(1).kind, RecordingUi::Kind::Message);
    EXPECT_EQ(Prog().LastFile, existing);
    EXPECT_TRUE(m_doc.GradeFileModified());

    // Save whose writer fails: the old file stays, the flag stays, the save question says "not saved".
    GradeFileFormat failing = *GradeFileFormats::byExtension(QStringLiteral(".zon"));
    failing.save = [](GradeDocument &, const QString &, const GradeFileEnvironment &, QString *error) {
        *error = QStringLiteral("Datenträger voll");
        return false;
    };
    GradeFileFormats::setFormat(failing);
    m_ui.clear();
    m_ui.answer(ResultYes);
    EXPECT_FALSE(m_cmd.ConfirmSaveChanges());
    EXPECT_TRUE(m_ui.wasAsked(QStringLiteral("Datenträger voll")));
    EXPECT_TRUE(m_doc.GradeFileModified());
    EXPECT_EQ(kvtest::readFile(existing), before);

    // Save as "alt.zon" with the XML filter gives alt.xml: an existing alt.xml is replaced only when the user says so.
    GradeFileFormats::restoreDefaults();
    const QString xml = path(QStringLiteral("alt.xml"));
    ASSERT_TRUE(kvtest::writeFile(xml, "die Notendatei eines Kollegen"));
    for (const int answer : {int(ResultNo), int(ResultYes)}) {
        m_ui.clear();
        m_doc.setModified(true);
        m_ui.answerFile(existing, 2);
        m_ui.answer(answer);
        EXPECT_EQ(m_cmd.mnuFileSaveAsClick(), answer == ResultYes);
        EXPECT_TRUE(m_ui.wasAsked(QStringLiteral("Die Datei \"%1\" ist bereits vorhanden.\nMöchten Sie sie ersetzen?")
                                      .arg(QDir::toNativeSeparators(xml))));
        EXPECT_EQ(kvtest::readFile(xml) == "die Notendatei eines Kollegen", answer == ResultNo);
        EXPECT_EQ(Prog().LastFile, answer == ResultYes ? xml : existing);
        EXPECT_EQ(m_doc.GradeFileModified(), answer == ResultNo);
        EXPECT_EQ(m_doc.GradeFilePassword, answer == ResultNo ? QStringLiteral("geheim") : QString());
    }
    Prog().LastFile = existing;
    m_doc.setModified(true);

    // Save while the current file was deleted meanwhile: Save as; cancelling keeps the flag.
    QFile::remove(existing);
    m_ui.clear();
    m_ui.answerFile(QString());
    EXPECT_FALSE(m_cmd.mnuFileSaveClick());
    EXPECT_EQ(m_ui.asked().first().kind, RecordingUi::Kind::SaveFile);
    EXPECT_TRUE(m_doc.GradeFileModified());
}

TEST_F(GradeFileCommandsTest, SaveQuestionAnswers)
{
    m_doc.setModified(false);
    EXPECT_TRUE(m_cmd.ConfirmSaveChanges());
    EXPECT_TRUE(m_ui.asked().isEmpty());

    m_doc.setModified(true);
    m_ui.answer(ResultNo);
    EXPECT_TRUE(m_cmd.ConfirmSaveChanges());
    const auto &q = m_ui.asked().first();
    EXPECT_EQ(q.title, QStringLiteral("Achtung"));
    EXPECT_EQ(q.content, QString::fromUtf8("Möchten Sie die geänderte Notendatei speichern?"));
    EXPECT_EQ(q.standardButtons, ButtonYes | ButtonNo | ButtonCancel);
    EXPECT_TRUE(m_doc.GradeFileModified());

    m_ui.answer(ResultCancel);
    EXPECT_FALSE(m_cmd.ConfirmSaveChanges());

    // Yes for a new file, then Save as cancelled: not saved, the asking command stops (open asks nothing more).
    m_ui.clear();
    m_ui.answer(ResultYes);
    m_ui.answerFile(QString());
    m_cmd.mnuOpenClick();
    EXPECT_EQ(m_ui.asked().size(), 2);
    EXPECT_TRUE(m_doc.GradeFileModified());

    // Yes with a current file: saved, the command goes on.
    const QString file = savedGridFile(QStringLiteral("klasse.zon"));
    Prog().LastFile = file;
    m_ui.clear();
    m_ui.answer(ResultYes);
    EXPECT_TRUE(m_cmd.ConfirmSaveChanges());
    EXPECT_FALSE(m_doc.GradeFileModified());
}

TEST_F(GradeFileCommandsTest, OpenReadsTheFileHeaderAndReplacesTheBackupCopy)
{
    m_doc.Lehrer = QStringLiteral("Frau Roth");
    m_doc.Konferenzdatum = QStringLiteral("20.01.2010");
    m_doc.Halbjahr = 2;
    const QString file = savedGridFile(QStringLiteral("7a.zon"));
    m_doc.table().clear();
    m_doc.Lehrer.clear();
    m_doc.setModified(false);

    m_ui.answerFile(file);
    m_cmd.mnuOpenClick();
    EXPECT_EQ(m_ui.asked().first().title, QString::fromUtf8("Zensoria-Notendatei öffnen"));
    EXPECT_EQ(m_ui.asked().first().content, QString::fromUtf8(GradeFileCommands::OpenDialogFilter));
    EXPECT_EQ(Prog().LastFile, file);
    EXPECT_EQ(m_doc.table().rowCount(), 6);
    EXPECT_EQ(m_doc.table().text(12, 4), QStringLiteral("2,5"));
    EXPECT_EQ(m_doc.Lehrer, QStringLiteral("Frau Roth"));
    EXPECT_EQ(m_doc.Halbjahr, 2);
    EXPECT_EQ(m_doc.Konferenzdatum, QStringLiteral("20.01.2010"));
    EXPECT_EQ(m_doc.Zeugnisformular, Prog().FormsDir() + QStringLiteral("Zeugnis NI/A.zoz"));
    EXPECT_FALSE(m_doc.GradeFileModified());
    EXPECT_GE(m_window.displays, 2);
    EXPECT_GE(m_window.layouts, 2);
    const QString backup = path(QStringLiteral("Sicherung/7a.zon"));
    EXPECT_EQ(kvtest::readFile(backup), kvtest::readFile(file));

    // Opened again after a change: the copy is replaced. A template opened without backup gets none.
    m_doc.table().setText(12, 5, QStringLiteral("4"));
    savedGridFile(QStringLiteral("7a.zon"));
    ASSERT_TRUE(m_cmd.OpenGridGradeFile(file, true));
    EXPECT_EQ(kvtest::readFile(backup), kvtest::readFile(file));
    const QString tmpl = savedGridFile(QStringLiteral("vorlage.zon"));
    ASSERT_TRUE(m_cmd.OpenGridGradeFile(tmpl, false));
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("Sicherung/vorlage.zon"))));
}

TEST_F(GradeFileCommandsTest, HeaderCellsAreReadAsTheFileHasThem)
{
    struct Case
    {
        const char *halfYear;
        const char *dates;
        const char *form;
        int expectedHalfYear;
        const char *expectedForm; // below the forms folder; nullptr: no class form
    } cases[] = {
        {"", "01.02.2010#Celle#x", "Zeugnis BY\\Formular.fr3", 1, "Zeugnis BY/Formular.fr3"},
        {"0", "", "", 1, nullptr},
        {"2", "", "A.zoz", 2, "A.zoz"},
        {"zwei", "", "", 1, nullptr},
        // Looked up without regard to case; a path that leaves the forms folder counts as missing.
        {"", "", "zeugnis ni\\a.ZOZ", 1, "Zeugnis NI/A.zoz"},
        {"", "", "..\\..\\etc\\passwd", 1, nullptr},
        {"", "", "Zeugnis NI\\..\\..\\x.zoz", 1, nullptr},
        {"", "", "C:\\Formulare\\A.zoz", 1, nullptr},
        {"", "", "/etc/passwd", 1, nullptr},
    };
    ASSERT_TRUE(QDir().mkpath(Prog().FormsDir() + QStringLiteral("Zeugnis NI")));
    ASSERT_TRUE(kvtest::writeFile(Prog().FormsDir() + QStringLiteral("Zeugnis NI/A.zoz"), "x"));
    for (const auto &c : cases) {
        m_doc.ResetGradeTable();
        m_doc.table().setText(0, 1, QStringLiteral("KVX-ZONoten_1"));
        m_doc.table().setText(1, 1, QString());
        m_doc.table().setText(2, 1, QString::fromLatin1(c.halfYear));
        m_doc.table().setText(3, 1, QString::fromLatin1(c.dates));
        m_doc.table().setText(5, 1, QString::fromLatin1(c.form));
        const QString file = path(QStringLiteral("h.zon"));
        ASSERT_TRUE(GridGradeFile::SaveGridFile(m_doc.table(), file));
        m_doc.Unterrichtsbeginn = QStringLiteral("alt");
        ASSERT_TRUE(m_cmd.OpenGridGradeFile(file, false)) << c.form;
        EXPECT_EQ(m_doc.Halbjahr, c.expectedHalfYear) << c.halfYear;
        EXPECT_EQ(m_doc.Schuljahr, QStringLiteral("2009/2010"));
        EXPECT_EQ(m_doc.Unterrichtsbeginn, QString());
        EXPECT_EQ(m_doc.Zeugnisformular,
                  c.expectedForm ? Prog().FormsDir() + QString::fromLatin1(c.expectedForm) : QString())
            << c.form;
    }
    EXPECT_EQ(m_doc.Ausstellungsort, QString());
}

TEST_F(GradeFileCommandsTest, RejectedFilesLeaveNothingOpen)
{
    QFile::copy(kvtest::dataPath(QStringLiteral("zon/windows_class.zon")), path(QStringLiteral("gut.zon")));
    QByteArray broken = kvtest::readFile(path(QStringLiteral("gut.zon")));
    broken.chop(5);
    struct Case
    {
        const char *name;
        QByteArray bytes;
    } cases[] = {
        {"kaputt.zon", broken},
        {"fremd.zon", QByteArray("PK\x03\x04 nichts")},
        {"leer.zon", QByteArray()},
        // The marker in other letter case.
        {"marke.zon", kvtest::readFile(path(QStringLiteral("gut.zon"))).replace("KVX-ZONoten_1", "kvx-zonoten_1")},
    };
    for (const auto &c : cases) {
        const QString file = path(QString::fromLatin1(c.name));
        ASSERT_TRUE(kvtest::writeFile(file, c.bytes));
        Prog().LastFile = path(QStringLiteral("vorher.zon"));
        m_doc.setModified(false);
        m_ui.clear();
        m_ui.answerFile(file);
        m_cmd.mnuOpenClick();
        EXPECT_TRUE(m_ui.wasAsked(QStringLiteral("Datei enthält keine gültigen Daten"))) << c.name;
        EXPECT_EQ(m_ui.asked().last().title, QStringLiteral("KVX Zensoria light"));
        EXPECT_EQ(m_doc.table().rowCount(), 0) << c.name;
        EXPECT_EQ(m_doc.table().colCount(), 0) << c.name;
        EXPECT_TRUE(Prog().LastFile.isEmpty()) << c.name;
        EXPECT_FALSE(m_doc.GradeFileModified());
    }
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("Sicherung"))));

    // At start the name handed in is the current file itself: a damaged one is still named as damaged.
    for (const auto &c : cases) {
        m_ui.clear();
        Prog().LastFile = path(QString::fromLatin1(c.name));
        EXPECT_FALSE(m_cmd.OpenGradeFile(Prog().LastFile, true)) << c.name;
        EXPECT_TRUE(m_ui.wasAsked(QStringLiteral("Datei enthält keine gültigen Daten"))) << c.name;
        EXPECT_TRUE(Prog().LastFile.isEmpty()) << c.name;
    }

    // A file that is gone (the last file at start) empties the table without a message.
    m_ui.clear();
    Prog().LastFile = path(QStringLiteral("vorher.zon"));
    EXPECT_FALSE(m_cmd.OpenGradeFile(path(QStringLiteral("weg.zon")), true));
    EXPECT_TRUE(m_ui.asked().isEmpty());
    EXPECT_EQ(m_doc.table().colCount(), 0);
    EXPECT_TRUE(Prog().LastFile.isEmpty());

    // The good file opens (the Windows file carries the marker), and then has its copy.
    m_ui.clear();
    ASSERT_TRUE(m_cmd.OpenGradeFile(path(QStringLiteral("gut.zon")), true));
    EXPECT_TRUE(m_ui.asked().isEmpty());
    EXPECT_TRUE(QFileInfo::exists(path(QStringLiteral("Sicherung/gut.zon"))));
}

// A file that holds only a part of a table (its header record says so) would put its cells into the table still
// open: the former class's pupils would stay and be saved into the new file. It is refused instead.
TEST_F(GradeFileCommandsTest, PartOfATableDoesNotMixWithTheOpenFile)
{
    m_cmd.WriteHeaderCells();
    GradeDocument partDoc;
    partDoc.table() = m_doc.table();
    QByteArray part;
    GradeTableGridAccess access(partDoc.table());
    ASSERT_TRUE(GridGradeFile::WriteGridStream(access, QRect(0, 0, 14, 5), part)); // rows 0 to 4 of 6
    const QString file = path(QStringLiteral("teil.zon"));
    ASSERT_TRUE(kvtest::writeFile(file, part));

    m_doc.table().setRowCount(8);
    m_doc.table().setText(spName, 7, QStringLiteral("Alt"));
    Prog().LastFile = savedGridFile(QStringLiteral("vorher.zon"));
    m_doc.setModified(false);
    m_ui.answerFile(file);
    m_cmd.mnuOpenClick();
    EXPECT_TRUE(m_ui.wasAsked(QStringLiteral("Datei enthält keine gültigen Daten")));
    EXPECT_EQ(m_doc.table().rowCount(), 0);
    EXPECT_TRUE(Prog().LastFile.isEmpty());
    EXPECT_FALSE(m_doc.GradeFileModified());
    EXPECT_EQ(kvtest::readFile(file), part);
}

TEST_F(GradeFileCommandsTest, OpenOfAnotherExtensionOpensNothing)
{
    const QString txt = path(QStringLiteral("liste.txt"));
    ASSERT_TRUE(kvtest::writeFile(txt, "SNR;Name\n"));
    m_doc.setModified(false);
    Prog().LastFile.clear();
    m_ui.answerFile(txt);
    m_cmd.mnuOpenClick();
    EXPECT_EQ(m_doc.table().rowCount(), 6);
    EXPECT_TRUE(Prog().LastFile.isEmpty());
    EXPECT_EQ(m_window.displays, 1);
    EXPECT_EQ(m_window.layouts, 1);
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("Sicherung"))));
}

TEST_F(GradeFileCommandsTest, BehaviourModulesAreAddedOnlyWhereMissing)
{
    m_doc.table().setText(13, 0, QStringLiteral("T-AV"));
    Textbausteine().AddBaustein(QStringLiteral("AV1"), QStringLiteral("Eigener Text"), QStringLiteral("AV"), 1);
    const QString file = savedGridFile(QStringLiteral("av.zon"));
    ASSERT_TRUE(m_cmd.OpenGridGradeFile(file, false));
    TKVTextbausteine &tb = Textbausteine();
    EXPECT_EQ(tb.GetText(QStringLiteral("AV1")), QStringLiteral("Eigener Text"));
    EXPECT_EQ(tb.GetText(QStringLiteral("SV1")),
              QString::fromUtf8("<Schülervornames> Sozialverhalten verdient besondere Anerkennung."));
    EXPECT_EQ(tb.GetText(QStringLiteral("AV4")),
              QString::fromUtf8("<Schülervornames> Arbeitsverhalten entspricht den Erwartungen mit Einschränkungen."));
    EXPECT_EQ(tb.GetText(QStringLiteral("SV5")),
              QString::fromUtf8("<Schülervornames> Sozialverhalten entspricht nicht den Erwartungen."));
    EXPECT_TRUE(QFileInfo::exists(tb.FileName));

    // Without a "T-AV" column nothing is added.
    tb.clear();
    m_doc.table().setText(13, 0, QStringLiteral("T-SV"));
    m_cmd.EnsureBehaviourTextModules();
    EXPECT_EQ(tb.count(), 0);
}

TEST_F(GradeFileCommandsTest, MarksTravelThroughSaveAndOpen)
{
    GradeCell c = m_doc.table().cell(12, 4);
    GridCellRecord::setMark(c, 2);
    m_doc.table().setCell(12, 4, c);
    const QString file = savedGridFile(QStringLiteral("m.zon"));
    ASSERT_TRUE(m_cmd.OpenGridGradeFile(file, false));
    EXPECT_EQ(m_doc.table().mark(12, 4), 2);
    EXPECT_EQ(m_doc.GetCellAndMarkByKey(4, QString()).Anmerkung, -1);
}

TEST_F(GradeFileCommandsTest, MarkSetThroughTheDocumentAndRemovedIsWrittenAsZero)
{
    // The context menu and the readers of other formats set marks on the document, not through the grid layer.
    using namespace zontest;
    m_doc.table().setText(12, 1, QStringLiteral("Note_DE"));
    m_doc.table().setText(12, 2, QStringLiteral("1"));
    m_doc.table().setText(13, 0, QStringLiteral("EN"));
    m_doc.table().setText(13, 1, QStringLiteral("Note_EN"));
    m_doc.table().setText(13, 2, QStringLiteral("1"));
    m_doc.table().setText(13, 4, QStringLiteral("4"));
    const QString file = savedGridFile(QStringLiteral("m.zon"));
    Prog().LastFile = file;
    m_doc.SetMark(12, 4, 1);
    ASSERT_TRUE(m_cmd.mnuFileSaveClick());
    m_doc.SetMark(12, 4, 0);
    ASSERT_TRUE(m_cmd.mnuFileSaveClick());
    const auto markedCell = [](int col, const QByteArray &text) {
        return Rec("TGridCellIO").p("Col", i8(col)).p("Row", i8(4)).p("Cell", str(text)).p("HasProp", T).bytes();
    };
    EXPECT_TRUE(kvtest::readFile(file).contains(markedCell(12, "2.5") + markPropertyRecord(0)));

    // A mark read from an XML grade file, removed, then written in the grid format.
    m_doc.SetMark(13, 4, 2);
    m_ui.answerFile(path(QStringLiteral("m.xml")), 2);
    ASSERT_TRUE(m_cmd.mnuFileSaveAsClick());
    ASSERT_TRUE(m_cmd.OpenGradeFile(path(QStringLiteral("m.xml")), false));
    const int en = m_doc.FindColumnByKey(QStringLiteral("Note_EN"));
    ASSERT_GE(en, 12);
    ASSERT_EQ(m_doc.GetMark(en, 4), 2);
    m_doc.SetMark(en, 4, 0);
    m_ui.answerFile(path(QStringLiteral("m2.zon")), 3);
    ASSERT_TRUE(m_cmd.mnuFileSaveAsClick());
    EXPECT_TRUE(kvtest::readFile(path(QStringLiteral("m2.zon"))).contains(markedCell(en, "4") + markPropertyRecord(0)));
}

// The readers never ask: the open command asks for the password once and about a missing subject table, then
// calls the reader again with the answers; Save keeps the password without asking.
TEST_F(GradeFileCommandsTest, OpenAsksForThePasswordOnceAndForAMissingSubjectTable)
{
    ZipWriter w;
    w.setComment("KVX ZONX-Datei");
    w.addEntry(QStringLiteral("KVX_Zeugnisnoten.xml"),
               "<Zeugnisdaten><PGC>KVXZGD</PGC><Zeugnisse><Zeugnis><Name>A</Name><Faecher><Fach F=\"Note_DE\">2"
               "</Fach></Faecher></Zeugnis></Zeugnisse></Zeugnisdaten>",
               1, QStringLiteral("geheim"));
    QByteArray archive;
    ASSERT_TRUE(w.write(archive));
    const QString file = path(QStringLiteral("neu.zonx"));
    ASSERT_TRUE(kvtest::writeFile(file, archive));

    m_doc.setModified(false);
    m_ui.answerFile(file);
    m_ui.answer(QStringLiteral("geheim"));
    m_ui.answer(100);
    m_cmd.mnuOpenClick();
    const QList<RecordingUi::Asked> asked = m_ui.asked();
    ASSERT_EQ(asked.size(), 4) << qPrintable(m_ui.texts().join(QLatin1Char('|')));
    EXPECT_EQ(asked[1].kind, RecordingUi::Kind::InputPassword);
    EXPECT_EQ(asked[1].title, QStringLiteral("Dateikennwort:"));
    EXPECT_EQ(asked[1].instruction,
              QStringLiteral("Bitte geben Sie das Kennwort zum Öffnen der Datei \"neu.zonx\" ein."));
    EXPECT_EQ(asked[2].instruction, QStringLiteral("Noteneingabe: Fächertabelle neu anlegen?"));
    EXPECT_EQ(asked[2].title, QStringLiteral("KVX Zensoria light"));
    EXPECT_EQ(asked[3].instruction, QStringLiteral("Hinweis Fächertabelle"));
    EXPECT_EQ(Prog().LastFile, file);
    EXPECT_EQ(m_doc.GradeFilePassword, QStringLiteral("geheim"));
    EXPECT_EQ(m_doc.GetCellByKey(4, QStringLiteral("Note_DE")), QStringLiteral("2"));
    EXPECT_FALSE(m_doc.GradeFileModified());

    // Saved with its password and its new column table: the next open asks for the password only.
    m_doc.setModified(true);
    m_ui.clear();
    ASSERT_TRUE(m_cmd.mnuFileSaveClick());
    EXPECT_TRUE(m_ui.asked().isEmpty());
    m_ui.answer(QStringLiteral("geheim"));
    ASSERT_TRUE(m_cmd.OpenGradeFile(file, false));
    ASSERT_EQ(m_ui.asked().size(), 1);
    EXPECT_EQ(m_ui.asked()[0].kind, RecordingUi::Kind::InputPassword);
    EXPECT_EQ(m_doc.table().colCount(), 13);

    // A wrong password is not asked for again: the file is refused and nothing stays open.
    m_ui.clear();
    m_ui.answer(QStringLiteral("falsch"));
    EXPECT_FALSE(m_cmd.OpenGradeFile(file, false));
    ASSERT_EQ(m_ui.asked().size(), 2);
    EXPECT_EQ(m_ui.asked()[1].instruction, QStringLiteral("Einlesen nicht möglich"));
    EXPECT_TRUE(Prog().LastFile.isEmpty());
    EXPECT_TRUE(m_doc.GradeFilePassword.isEmpty());
    EXPECT_EQ(m_doc.table().colCount(), 0);

    // A password typed for a write that fails is not kept.
    GradeDocument other;
    other.ResetGradeTable();
    m_ui.clear();
    m_ui.answer(QStringLiteral("neu"));
    m_ui.answer(QStringLiteral("neu"));
    QString error;
    EXPECT_FALSE(GradeFileCommands::writeWithPassword(*GradeFileFormats::byExtension(QStringLiteral(".zonx")), other,
                                                      path(QStringLiteral("fehlt/k.zonx")),
                                                      GradeFileCommands::environment(), &error));
    EXPECT_EQ(m_ui.asked().size(), 2);
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(other.GradeFilePassword.isEmpty());
}

// A new password is typed twice: a repetition that differs is refused with a message and asked again, so one typo
// cannot lock the class file; Cancel at the repetition starts over, Cancel at the first question saves without
// password. Opening asks once.
TEST_F(GradeFileCommandsTest, NewPasswordIsTypedTwice)
{
    const QString file = path(QStringLiteral("Klasse 5a.zonx"));
    m_ui.answerFile(file);
    m_ui.answer(QStringLiteral("geheim"));
    m_ui.answer(QStringLiteral("gehiem"));
    m_ui.answer(ResultOk);
    m_ui.answer(QStringLiteral("geheim"));
    m_ui.answer(QStringLiteral("geheim"));
    ASSERT_TRUE(m_cmd.mnuFileSaveAsClick());
    QStringList questions;
    for (const RecordingUi::Asked &asked : m_ui.asked())
        questions << asked.instruction + asked.content;
    const QString first = QStringLiteral("Zum Datenschutz kann die Notendatei mit einem Kennwort geschützt werden. "
                                         "Sie lässt sich danach nur durch Eingabe dieses Kennworts öffnen.");
    const QString again = QStringLiteral("Bitte geben Sie das Kennwort zur Bestätigung noch einmal ein.");
    EXPECT_EQ(questions.mid(1),
              QStringList({first, again,
                           QStringLiteral("Die beiden Eingaben des Kennworts stimmen nicht überein.\n\nBitte geben Sie "
                                          "das Kennwort erneut ein und wiederholen Sie es genau gleich."),
                           first, again}));
    EXPECT_EQ(m_doc.GradeFilePassword, QStringLiteral("geheim"));

    m_ui.clear();
    m_ui.answer(QStringLiteral("geheim"));
    ASSERT_TRUE(m_cmd.OpenGradeFile(file, false));
    EXPECT_EQ(m_ui.asked().size(), 1);
    EXPECT_EQ(m_ui.asked()[0].title, QStringLiteral("Dateikennwort:"));

    // Cancel at the repetition, then at the first question: written without password.
    m_ui.clear();
    m_ui.answerFile(file);
    m_ui.answer(QStringLiteral("geheim"));
    m_ui.answer(QVariant());
    m_ui.answer(QVariant());
    ASSERT_TRUE(m_cmd.mnuFileSaveAsClick());
    EXPECT_EQ(m_ui.asked().size(), 4);
    EXPECT_TRUE(m_doc.GradeFilePassword.isEmpty());
    m_ui.clear();
    ASSERT_TRUE(m_cmd.OpenGradeFile(file, false));
    EXPECT_TRUE(m_ui.asked().isEmpty());
}

namespace {

// A disk that is full: the child either may not grow a file beyond a few hundred bytes, or its folder is a small
// tmpfs filled to the last byte.
struct FullDisk
{
    const char *name;
    bool tmpfs;
    const char *reason;
};
const FullDisk FullDisks[] = {
    {"file size limit", false, "Die Datei ist größer, als der Datenträger oder das System erlaubt."},
    {"full tmpfs", true, "Auf dem Datenträger ist kein Speicherplatz mehr frei."},
};
const char *const GradeFileExtensions[] = {".zon", ".xml", ".zonx"};

void makeDiskFull(const FullDisk &disk, const QString &folder)
{
    if (disk.tmpfs)
        kvtest::fillFileSystem(folder);
    else
        kvtest::limitFileSize(256);
}

QList<int> askedKinds(const RecordingUi &ui)
{
    QList<int> kinds;
    for (const RecordingUi::Asked &a : ui.asked())
        kinds << int(a.kind);
    return kinds;
}

} // namespace

// Save onto a full disk: the file stays byte for byte, the user is told why in German, the document stays
// modified, and the command that asked the save question (here: open) stops.
TEST_F(GradeFileCommandsTest, SaveOnAFullDiskKeepsTheFileAndTheModifiedFlag)
{
    for (const FullDisk &disk : FullDisks) {
        for (const char *ext : GradeFileExtensions) {
            const QString folder = path(QStringLiteral("platte-%1%2").arg(disk.tmpfs).arg(QLatin1String(ext)));
            ASSERT_TRUE(QDir().mkpath(folder));
            kvtest::ChildSetup setup;
            if (disk.tmpfs)
                setup.tmpfsAt = folder;
            const QString file = folder + QStringLiteral("/klasse") + QLatin1String(ext);
            const kvtest::ChildResult r = kvtest::runInChild(setup, [&](QDataStream &out) {
                m_doc.GradeFilePassword = QStringLiteral("geheim");
                QString error;
                out << m_cmd.WriteGradeFile(file, &error) << kvtest::readFile(file);
                Prog().LastFile = file;
                m_doc.table().setText(12, 5, QStringLiteral("3"));
                m_doc.setModified(true);
                makeDiskFull(disk, folder);
                m_ui.clear();
                m_ui.answer(ResultYes);
                m_cmd.mnuOpenClick();
                QFile::remove(folder + QStringLiteral("/fuellung"));
                out << kvtest::readFile(file) << m_ui.texts() << askedKinds(m_ui) << m_doc.GradeFileModified()
                    << Prog().LastFile << QDir(folder).entryList(QDir::Files);
            });
            if (r.status == kvtest::ChildResult::Status::Unavailable)
                GTEST_SKIP() << qPrintable(r.detail);
            ASSERT_EQ(r.status, kvtest::ChildResult::Status::Ok) << qPrintable(r.detail);
            QDataStream in(r.output);
            bool written = false, modified = false;
            QByteArray before, after;
            QStringList texts, files;
            QList<int> kinds;
            QString lastFile;
            in >> written >> before >> after >> texts >> kinds >> modified >> lastFile >> files;
            const std::string what = std::string(disk.name) + " " + ext;
            ASSERT_TRUE(written) << what;
            ASSERT_GT(before.size(), 256) << what;
            EXPECT_EQ(after, before) << what;
            ASSERT_EQ(texts.size(), 2) << what;
            EXPECT_TRUE(texts[1].contains(QStringLiteral("kann nicht geschrieben werden"))) << what;
            EXPECT_TRUE(texts[1].endsWith(QString::fromUtf8(disk.reason))) << what << ": " << qPrintable(texts[1]);
            // The save question and the error; no open dialog followed.
            EXPECT_EQ(kinds, (QList<int>{int(RecordingUi::Kind::Message), int(RecordingUi::Kind::Message)})) << what;
            EXPECT_TRUE(modified) << what;
            EXPECT_EQ(lastFile, file) << what;
            EXPECT_EQ(files, QStringList{QFileInfo(file).fileName()}) << what << ": nothing left behind";
        }
    }
}

// Opening while the disk is full: the file opens, the older backup copy stays as it was, and the user is told.
TEST_F(GradeFileCommandsTest, BackupCopyOnAFullDiskKeepsTheOlderCopy)
{
    for (const FullDisk &disk : FullDisks) {
        for (const char *ext : GradeFileExtensions) {
            const QString folder = path(QStringLiteral("sicher-%1%2").arg(disk.tmpfs).arg(QLatin1String(ext)));
            ASSERT_TRUE(QDir().mkpath(folder));
            kvtest::ChildSetup setup;
            if (disk.tmpfs)
                setup.tmpfsAt = folder;
            const QString file = folder + QStringLiteral("/klasse") + QLatin1String(ext);
            const QString backup = folder + QStringLiteral("/Sicherung/klasse") + QLatin1String(ext);
            const kvtest::ChildResult r = kvtest::runInChild(setup, [&](QDataStream &out) {
                m_doc.GradeFilePassword = QStringLiteral("geheim");
                m_cmd.WriteHeaderCells();
                QString error;
                m_cmd.WriteGradeFile(file, &error);
                QDir().mkpath(folder + QStringLiteral("/Sicherung"));
                kvtest::writeFile(backup, "ältere Sicherung");
                makeDiskFull(disk, folder);
                m_ui.clear();
                m_ui.answer(QStringLiteral("geheim"));
                const bool opened = m_cmd.OpenGradeFile(file, true);
                out << opened << kvtest::readFile(backup) << m_ui.texts() << Prog().LastFile;
            });
            if (r.status == kvtest::ChildResult::Status::Unavailable)
                GTEST_SKIP() << qPrintable(r.detail);
            ASSERT_EQ(r.status, kvtest::ChildResult::Status::Ok) << qPrintable(r.detail);
            QDataStream in(r.output);
            bool opened = false;
            QByteArray backupAfter;
            QStringList texts;
            QString lastFile;
            in >> opened >> backupAfter >> texts >> lastFile;
            const std::string what = std::string(disk.name) + " " + ext;
            EXPECT_TRUE(opened) << what;
            EXPECT_EQ(lastFile, file) << what;
            EXPECT_EQ(backupAfter, QByteArray("ältere Sicherung")) << what;
            ASSERT_FALSE(texts.isEmpty()) << what;
            EXPECT_TRUE(texts.last().startsWith(QStringLiteral("Die Sicherungskopie von \"klasse%1\" konnte nicht "
                                                               "angelegt werden: %2")
                                                    .arg(QLatin1String(ext), QString::fromUtf8(disk.reason))))
                << what << ": " << qPrintable(texts.last());
            EXPECT_TRUE(texts.last().contains(QStringLiteral("bleibt unverändert erhalten"))) << what;
        }
    }
}

// A password question given up after the two entries differed ends "Speichern unter" with nothing written: the
// open file, its modified flag and its name stay, and no error is shown. Cancel at the first question before any
// mismatch still saves without encryption.
TEST(GradeFileCommandsWindow, PasswordCancelledAfterMismatchWritesNothing)
{
    QTemporaryDir dir;
    const QString opened = dir.filePath(QStringLiteral("klasse.zon"));
    const QString target = dir.filePath(QStringLiteral("Klasse 5a.zonx"));
    RecordingUi ui;
    TfrmMain w{TfrmMain::NoStartUp};
    GradeDocument &doc = w.document();
    doc.ResetGradeTable();
    doc.table().setRowCount(6);
    doc.table().setColCount(13);
    doc.table().setText(12, 0, QStringLiteral("DE"));
    doc.table().setText(spName, 4, QStringLiteral("Kowalski"));
    Prog().LastFile = opened;
    w.ApplyTableLayout();
    w.UpdateDisplay();

    const QVariant cancel;
    const struct
    {
        const char *how;
        QList<QVariant> answers; // after the file name
    } givenUp[] = {
        {"Cancel at the first question again", {"geheim", "gehiem", ResultOk, cancel}},
        {"Cancel at the repetition", {"geheim", "gehiem", ResultOk, "geheim", cancel}},
    };
    for (const auto &c : givenUp) {
        ui.clear();
        doc.setModified(true);
        ui.answerFile(target, 1); // the zipped grade file
        for (const QVariant &a : c.answers)
            ui.answer(a);
        w.action(QStringLiteral("mnuSaveAs"))->trigger();
        EXPECT_TRUE(ui.allAnswersUsed()) << c.how;
        EXPECT_FALSE(QFileInfo::exists(target)) << c.how;
        EXPECT_TRUE(doc.GradeFileModified()) << c.how;
        EXPECT_EQ(Prog().LastFile, opened) << c.how;
        EXPECT_TRUE(doc.GradeFilePassword.isEmpty()) << c.how;
        EXPECT_NE(ui.asked().last().kind, RecordingUi::Kind::Message) << "no error after " << c.how;
    }

    ui.clear();
    ui.answerFile(target, 1); // the zipped grade file
    ui.answer(cancel);
    w.action(QStringLiteral("mnuSaveAs"))->trigger();
    EXPECT_TRUE(QFileInfo::exists(target));
    EXPECT_FALSE(doc.GradeFileModified());
    EXPECT_EQ(Prog().LastFile, target);
    ui.clear();
    ASSERT_TRUE(w.fileCommands().OpenGradeFile(target, false));
    EXPECT_TRUE(ui.asked().isEmpty()) << "written without password";
    Prog().LastFile.clear();
}

// Close and New ask the save question too; when the save fails they stop: the window stays, no new file.
TEST(GradeFileCommandsWindow, CloseAndNewStopWhenTheSaveFails)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("klasse.zon"));
    const kvtest::ChildResult r = kvtest::runInChild({}, [&](QDataStream &out) {
        RecordingUi ui;
        TfrmMain w{TfrmMain::NoStartUp};
        GradeDocument &doc = w.document();
        doc.ResetGradeTable();
        doc.table().setRowCount(6);
        doc.table().setColCount(14);
        doc.table().setText(12, 0, QStringLiteral("DE"));
        doc.table().setText(4, 4, QString(300, QLatin1Char('x')));
        GradeFileCommands cmd(&doc);
        QString error;
        cmd.WriteHeaderCells();
        cmd.WriteGradeFile(file, &error);
        const QByteArray before = kvtest::readFile(file);
        Prog().LastFile = file;
        w.show();
        doc.table().setText(12, 4, QStringLiteral("2"));
        doc.setModified(true);
        kvtest::limitFileSize(256);
        ui.answer(ResultYes);
        const bool closed = w.close();
        ui.answer(ResultYes);
        w.action(QStringLiteral("mnuNew"))->trigger();
        out << closed << w.isVisible() << ui.texts() << doc.GradeFileModified() << (kvtest::readFile(file) == before)
            << doc.table().text(12, 4);
    });
    ASSERT_EQ(r.status, kvtest::ChildResult::Status::Ok) << qPrintable(r.detail);
    QDataStream in(r.output);
    bool closed = true, visible = false, modified = false, unchanged = false;
    QStringList texts;
    QString cell;
    in >> closed >> visible >> texts >> modified >> unchanged >> cell;
    EXPECT_FALSE(closed);
    EXPECT_TRUE(visible);
    // Each command: the save question, the error, and nothing after it.
    ASSERT_EQ(texts.size(), 4) << qPrintable(texts.join(QLatin1Char('|')));
    EXPECT_EQ(texts[0], texts[2]);
    EXPECT_TRUE(texts[1].contains(QStringLiteral("kann nicht geschrieben werden")));
    EXPECT_TRUE(modified);
    EXPECT_TRUE(unchanged);
    EXPECT_EQ(cell, QStringLiteral("2"));
}

// A Save as that fails leaves the open zipped file encrypted: the next Save asks nothing and encrypts.
TEST_F(GradeFileCommandsTest, FailedSaveAsKeepsThePasswordOfTheOpenFile)
{
    const QString file = path(QStringLiteral("k.zonx"));
    m_doc.GradeFilePassword = QStringLiteral("geheim");
    QString error;
    ASSERT_TRUE(m_cmd.WriteGradeFile(file, &error)) << qPrintable(error);
    Prog().LastFile = file;
    // The target is a folder: the write fails. The new file's password question is cancelled.
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("neu.zonx"))));
    m_ui.answerFile(path(QStringLiteral("neu.zonx")), 1);
    m_ui.answer(QVariant());
    EXPECT_FALSE(m_cmd.mnuFileSaveAsClick());
    EXPECT_TRUE(m_ui.wasAsked(QStringLiteral("Unter diesem Namen gibt es einen Ordner, keine Datei.")));
    EXPECT_EQ(m_doc.GradeFilePassword, QStringLiteral("geheim"));
    EXPECT_EQ(Prog().LastFile, file);

    m_ui.clear();
    m_doc.setModified(true);
    ASSERT_TRUE(m_cmd.mnuFileSaveClick());
    EXPECT_TRUE(m_ui.asked().isEmpty());
    ZipReader zip;
    ASSERT_TRUE(zip.open(kvtest::readFile(file)));
    EXPECT_TRUE(zip.entries().first().encrypted);
    m_ui.answer(QStringLiteral("geheim"));
    EXPECT_TRUE(m_cmd.OpenGradeFile(file, false));
}

// Files that cannot be opened say why in German, without a password question, and what was open stays open.
TEST_F(GradeFileCommandsTest, UnreadableFilesSayWhyAndKeepWhatIsOpen)
{
    const QString previous = savedGridFile(QStringLiteral("vorher.zon"));
    Prog().LastFile = previous;
    m_doc.setModified(true);

    // A folder with a grade file's name, and a name whose bytes were no UTF-8 (as the command line hands it over).
    const QByteArray rawName = QFile::encodeName(path(QString())) + "Klasse \xE4.zon";
    const int fd = ::open(rawName.constData(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    ::close(fd);
    const struct
    {
        QString name;
        const char *says;
    } cases[] = {
        {path(QStringLiteral("ordner.zon")), "Unter diesem Namen gibt es einen Ordner, keine Datei."},
        {path(QStringLiteral("ordner.xml")), "Unter diesem Namen gibt es einen Ordner, keine Datei."},
        {path(QStringLiteral("ordner.zonx")), "Unter diesem Namen gibt es einen Ordner, keine Datei."},
        {QString::fromLocal8Bit(rawName), "Ihr Name enthält Zeichen, die das Programm nicht lesen kann."},
    };
    for (const auto &c : cases) {
        if (c.name.contains(QStringLiteral("ordner"))) {
            ASSERT_TRUE(QDir().mkpath(c.name));
        }
        m_ui.clear();
        EXPECT_FALSE(m_cmd.OpenGradeFile(c.name, true)) << qPrintable(c.name);
        ASSERT_EQ(m_ui.asked().size(), 1) << qPrintable(c.name);
        EXPECT_TRUE(m_ui.asked().first().content.contains(QString::fromUtf8(c.says)))
            << qPrintable(m_ui.asked().first().content);
        EXPECT_EQ(Prog().LastFile, previous);
        EXPECT_EQ(m_doc.table().rowCount(), 6);
        EXPECT_TRUE(m_doc.GradeFileModified());
    }
    // At start the name is already the current file; it is dropped, so Save cannot aim at it.
    Prog().LastFile = path(QStringLiteral("ordner.zon"));
    EXPECT_FALSE(m_cmd.OpenGradeFile(Prog().LastFile, true));
    EXPECT_TRUE(Prog().LastFile.isEmpty());

    // Files without read permission, for an ordinary user (root reads everything).
    QFile::setPermissions(m_dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                            QFileDevice::ReadOther | QFileDevice::ExeOther);
    for (const char *ext : GradeFileExtensions) {
        const QString file = path(QStringLiteral("gesperrt") + QLatin1String(ext));
        m_doc.GradeFilePassword = QStringLiteral("geheim");
        QString error;
        ASSERT_TRUE(m_cmd.WriteGradeFile(file, &error));
        ASSERT_TRUE(QFile::setPermissions(file, QFileDevice::Permissions()));
        Prog().LastFile = previous;
        kvtest::ChildSetup setup;
        setup.asOrdinaryUser = true;
        const kvtest::ChildResult r = kvtest::runInChild(setup, [&](QDataStream &out) {
            m_ui.clear();
            const bool opened = m_cmd.OpenGradeFile(file, true);
            out << opened << m_ui.texts() << askedKinds(m_ui) << Prog().LastFile << m_doc.table().rowCount();
        });
        if (r.status == kvtest::ChildResult::Status::Unavailable)
            GTEST_SKIP() << qPrintable(r.detail);
        ASSERT_EQ(r.status, kvtest::ChildResult::Status::Ok) << qPrintable(r.detail);
        QDataStream in(r.output);
        bool opened = true;
        QStringList texts;
        QList<int> kinds;
        QString lastFile;
        int rows = 0;
        in >> opened >> texts >> kinds >> lastFile >> rows;
        EXPECT_FALSE(opened) << ext;
        EXPECT_EQ(kinds, QList<int>{int(RecordingUi::Kind::Message)}) << ext << ": no password question";
        ASSERT_EQ(texts.size(), 1) << ext;
        EXPECT_EQ(texts[0], QStringLiteral("Die Notendatei \"%1\" kann nicht geöffnet werden: Es fehlt die "
                                           "Berechtigung, die Datei zu lesen.")
                                .arg(file))
            << ext;
        EXPECT_EQ(lastFile, previous) << ext;
        EXPECT_EQ(rows, 6) << ext;
    }
}

// XML that is not well-formed is reported in German with line and column, in an XML and in a zipped grade file.
TEST_F(GradeFileCommandsTest, BrokenXmlIsReportedInGerman)
{
    const struct
    {
        const char *xml;
        const char *says;
    } cases[] = {
        {"<Zeugnisdaten><PGC>KVXZGD</PGC></Zeugnis>",
         "(Zeile 1, Spalte 41): Start- und End-Tag passen nicht zusammen."},
        {"<Zeugnisdaten><PGC>KVXZGD</PGC>", "Die Datei endet vorzeitig."},
        {"<Zeugnisdaten/>\n<Noch/>", "(Zeile 2, Spalte 7): Nach dem Ende des Dokuments folgt weiterer Inhalt."},
        {"<Zeugnisdaten>\xFF\xFE</Zeugnisdaten>", "Die Datei enthält falsch kodierte Zeichen."},
        {"<Zeugnisdaten a=\"1\" a=\"2\"/>", "Ein Attribut ist doppelt angegeben."},
    };
    for (const auto &c : cases) {
        const QString xml = path(QStringLiteral("kaputt.xml"));
        ASSERT_TRUE(kvtest::writeFile(xml, c.xml));
        ZipWriter w;
        w.setComment("KVX ZONX-Datei");
        w.addEntry(QStringLiteral("KVX_Zeugnisnoten.xml"), c.xml, 1, QString());
        QByteArray archive;
        ASSERT_TRUE(w.write(archive));
        const QString zonx = path(QStringLiteral("kaputt.zonx"));
        ASSERT_TRUE(kvtest::writeFile(zonx, archive));
        for (const QString &file : {xml, zonx}) {
            m_ui.clear();
            EXPECT_FALSE(m_cmd.OpenGradeFile(file, false)) << c.xml;
            ASSERT_EQ(m_ui.asked().size(), 1) << c.xml;
            const QString shown = m_ui.asked().first().content;
            EXPECT_TRUE(shown.contains(QStringLiteral("Die XML-Datei ist fehlerhaft (Zeile"))) << qPrintable(shown);
            EXPECT_TRUE(shown.endsWith(QString::fromUtf8(c.says))) << qPrintable(shown);
        }
    }
}
