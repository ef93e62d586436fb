// The menu commands of the pupil imports and the export in the main window: their questions, file dialogs,
// summaries and error messages.
#include "ModalHelper.h"
#include "PupilFixture.h"
#include "TestSupport.h"

#include "base/KVCodec.h"
#include "core/KVProg.h"
#include "exchange/fImportMessage.h"
#include "exchange/fImportXMLKlassenAuswahl.h"
#include "exchange/fSchnelleingabeSchueler.h"
#include "mainwindow/GradeFileCommands.h"
#include "mainwindow/fmain.h"
#include "platform/ui/RecordingUi.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTemporaryDir>

using namespace kv;

namespace {

TEST(PupilCommands, TextImportAndUnreadableFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("klasse.csv"));
    ASSERT_TRUE(kvtest::writeFile(path, toWindows1252(QStringLiteral("Name;Vorname\r\nJäger;Jörn;m\r\n"))));
    RecordingUi ui;
    TfrmMain w{TfrmMain::NoStartUp};
    pupiltest::makeClass(w.document());
    ui.answer(ResultOk);
    ui.answerFile(path);
    QString summary;
    kvtest::onNextModal<TfrmImportMessage>([&](TfrmImportMessage *m) {
        summary = m->lbMeldung->text();
        m->btnOK->click();
    });
    w.pupilImportCommands().mnuImportTextClick();
    EXPECT_TRUE(summary.contains(QStringLiteral("Schüler neu eingefügt: 1")));
    EXPECT_EQ(w.document().table().text(spName, 4), QStringLiteral("Jäger"));
    EXPECT_TRUE(w.document().GradeFileModified());
    EXPECT_EQ(ui.waitDepth(), 0);
    EXPECT_EQ(ui.busyDepth(), 0);

    // a file that cannot be read is reported, never summed up as a finished import; the grade file counts as
    // changed as after every import past the file dialog
    ui.clear();
    w.document().setModified(false);
    ui.answer(ResultOk);
    ui.answerFile(dir.path());
    ui.answer(ResultOk);
    w.pupilImportCommands().mnuImportTextClick();
    EXPECT_TRUE(ui.allAnswersUsed());
    EXPECT_EQ(ui.asked().last().kind, RecordingUi::Kind::Message);
    EXPECT_EQ(w.document().PupilCount(), 1);
    EXPECT_TRUE(w.document().GradeFileModified());
}

// Pupils added by the quick entry take the level from their class and the school type the class shares (none
// when its pupils differ or it has no pupils yet); a pupil entered again keeps level and school type.
TEST(PupilCommands, QuickEntryGivesNewPupilsLevelAndSchoolType)
{
    RecordingUi ui;
    TfrmMain w{TfrmMain::NoStartUp};
    GradeDocument &doc = w.document();
    pupiltest::makeClass(doc);
    GradeTable &t = doc.table();
    const QList<QStringList> existing = {{"GS", "4", "4a", "Kowalski", "Zoë"},
                                         {"GS", "4", "4a", "Berg", "Anna"},
                                         {"GS", "3", "3b", "Cohn", "Carl"},
                                         {"HS", "3", "3b", "Demir", "Deniz"},
                                         {"RS", "11", "11c", "Ernst", "Emil"}};
    for (const QStringList &p : existing) {
        const int row = t.rowCount();
        t.setRowCount(row + 1);
        t.setText(spSchulform, row, p[0]);
        t.setText(spStufe, row, p[1]);
        t.setText(spKlasse, row, p[2]);
        t.setText(spName, row, p[3]);
        t.setText(spVorname, row, p[4]);
        t.setText(spSchueler, row, p[3] + QStringLiteral(", ") + p[4]);
    }
    w.ApplyTableLayout();
    w.UpdateDisplay();

    const QList<QStringList> typed = {{"4a", "Yılmaz", "Ayşe"},
                                      {"3b", "Fuchs", "Fritz"},
                                      {"11c", "Ernst", "Emil"},
                                      {"7", "Gold", "Greta"},
                                      {"E1", "Haas", "Hans"}};
    ui.answer(100); // transfer? yes
    kvtest::onNextModal<TfrmSchnelleingabeSchueler>([&](TfrmSchnelleingabeSchueler *d) {
        for (int r = 0; r < typed.size(); ++r)
            for (int c = 0; c < typed[r].size(); ++c)
                d->sg->setItem(r, c, new QTableWidgetItem(typed[r][c]));
        d->btnOKClick();
        d->btnCancel->click();
    });
    t.setText(spStufe, FirstPupilRow + 4, QStringLiteral("12"));
    t.setText(spSchulform, FirstPupilRow + 4, QStringLiteral("GY"));
    w.action(QStringLiteral("mnuSchnelleingabeSchueler"))->trigger();
    EXPECT_TRUE(ui.allAnswersUsed());
    ASSERT_EQ(doc.PupilCount(), 9);
    const auto levelAndType = [&](const QString &name) {
        for (int row = FirstPupilRow; row < t.rowCount(); ++row)
            if (t.text(spName, row) == name)
                return t.text(spStufe, row) + QLatin1Char('|') + t.text(spSchulform, row);
        return QStringLiteral("missing");
    };
    EXPECT_EQ(levelAndType(QStringLiteral("Yılmaz")), QStringLiteral("4|GS"));
    EXPECT_EQ(levelAndType(QStringLiteral("Fuchs")), QStringLiteral("3|")) << "the class's pupils differ";
    EXPECT_EQ(levelAndType(QStringLiteral("Ernst")), QStringLiteral("12|GY")) << "found again: kept";
    EXPECT_EQ(levelAndType(QStringLiteral("Gold")), QStringLiteral("7|")) << "a class of its own";
    EXPECT_EQ(levelAndType(QStringLiteral("Haas")), QStringLiteral("|")) << "no leading digits";
}

TEST(PupilCommands, XmlImportWithClassChoiceAndAGradeFile)
{
    QTemporaryDir dir;
    const QString school = dir.filePath(QStringLiteral("schule.xml"));
    ASSERT_TRUE(kvtest::writeFile(school, QByteArray("<KVX-Schule><Schueler>"
                                                     "<S><Name>A</Name><Vorname>a</Vorname><Klasse>5a</Klasse></S>"
                                                     "<S><Name>B</Name><Vorname>b</Vorname><Klasse>5b</Klasse></S>"
                                                     "</Schueler></KVX-Schule>")));
    const QString grades = dir.filePath(QStringLiteral("noten.xml"));
    ASSERT_TRUE(kvtest::writeFile(grades, QByteArray("<Zeugnisdaten/>")));
    RecordingUi ui;
    TfrmMain w{TfrmMain::NoStartUp};
    pupiltest::makeClass(w.document());

    ui.answerFile(school);
    kvtest::onNextModal<TfrmImportXMLKlassenAuswahl>([](TfrmImportXMLKlassenAuswahl *d) {
        d->rbKlasse->setChecked(true);
        d->eKlasse->setText(QStringLiteral("5b"));
        kvtest::onNextModal<TfrmImportMessage>([](TfrmImportMessage *m) { m->btnOK->click(); });
        d->btnOK->click();
    });
    w.pupilImportCommands().mnuImportXMLClick();
    EXPECT_EQ(w.document().PupilCount(), 1);
    EXPECT_EQ(w.document().table().text(spName, 4), QStringLiteral("B"));

    ui.clear();
    ui.answerFile(grades);
    ui.answer(ResultOk);
    w.document().setModified(false);
    kvtest::onNextModal<TfrmImportXMLKlassenAuswahl>([](TfrmImportXMLKlassenAuswahl *d) { d->btnOK->click(); });
    w.pupilImportCommands().mnuImportXMLClick();
    EXPECT_TRUE(ui.wasAsked(QStringLiteral("Es scheint sich um eine Notendatei zu handeln.")));
    EXPECT_FALSE(w.document().GradeFileModified());
    EXPECT_EQ(w.document().PupilCount(), 1);
}

// The class choice worked with the keyboard: Tab through the empty class box and Enter on "Weiter" keep "all
// pupils"; a letter typed into the box chooses that class.
TEST(PupilCommands, XmlClassChoiceWithTheKeyboard)
{
    struct Case
    {
        QList<int> keys;
        QString expected;
    };
    const QList<Case> cases{{{Qt::Key_Tab}, QStringLiteral("<alle>")},
                            {{Qt::Key_Backtab, Qt::Key_Return}, QStringLiteral("<alle>")},
                            {{Qt::Key_5, Qt::Key_Tab}, QStringLiteral("5")}};
    for (const Case &c : cases) {
        TfrmImportXMLKlassenAuswahl d;
        kvtest::onNextModal<TfrmImportXMLKlassenAuswahl>([&](TfrmImportXMLKlassenAuswahl *dlg) {
            dlg->eKlasse->setFocus();
            for (int key : c.keys) {
                const QString text = key == Qt::Key_5 ? QStringLiteral("5") : QString();
                QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
                QApplication::sendEvent(dlg->eKlasse, &press);
                QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
                QApplication::sendEvent(dlg->eKlasse, &release);
            }
            dlg->btnOK->click();
        });
        ASSERT_TRUE(d.Execute(QString()));
        EXPECT_EQ(d.SelectedKlasse, c.expected) << c.keys.first();
    }
}

TEST(PupilCommands, ExportReportsTheFileAndItsFolder)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("schueler.dbf"));
    RecordingUi ui;
    TfrmMain w{TfrmMain::NoStartUp};
    pupiltest::makeClass(w.document());
    ui.answerFile(path);
    ui.answer(ResultOk);
    w.pupilImportCommands().mnuExportDBFClick();
    EXPECT_TRUE(ui.wasAsked(QStringLiteral("Datenexport abgeschlossen")));
    EXPECT_TRUE(ui.wasAsked(QStringLiteral("<b>schueler.dbf</b>")));
    EXPECT_EQ(kvtest::readFile(path).size(), 32 + 9 * 32 + 1 + 1);
    EXPECT_FALSE(w.document().GradeFileModified());

    EXPECT_FALSE(ui.wasAsked(QStringLiteral("Bei diesen Schülern")));

    ui.clear();
    ui.answerFile(dir.filePath(QStringLiteral("fehlt/schueler.dbf")));
    ui.answer(ResultOk);
    w.pupilImportCommands().mnuExportDBFClick();
    EXPECT_FALSE(ui.wasAsked(QStringLiteral("Datenexport abgeschlossen")));
    EXPECT_EQ(ui.asked().last().kind, RecordingUi::Kind::Message);
}

// The file dialogs of the imports are the main window's open dialog, the export's its save dialog: they start
// where grade files are opened from, and in the data folder; not in the folder the program was started from.
TEST(PupilCommands, FileDialogsStartInTheMainWindowsFolders)
{
    QTemporaryDir dir;
    const QString data = dir.filePath(QStringLiteral("Daten"));
    const QString opened = dir.filePath(QStringLiteral("Klassen"));
    ASSERT_TRUE(QDir().mkpath(data));
    ASSERT_TRUE(QDir().mkpath(opened));
    TKVProg &prog = Prog();
    const QString oldData = prog.DataPath;
    prog.DataPath = data;
    RecordingUi ui;
    TfrmMain w{TfrmMain::NoStartUp};
    pupiltest::makeClass(w.document());
    w.fileCommands().setOpenDialogFolder(opened);

    ui.answer(ResultOk);
    ui.answerFile(QString());
    w.pupilImportCommands().mnuImportTextClick();
    EXPECT_EQ(ui.lastInitialDir(), opened);

    ui.clear();
    ui.answerFile(QString());
    kvtest::onNextModal<TfrmImportXMLKlassenAuswahl>([](TfrmImportXMLKlassenAuswahl *d) { d->btnOK->click(); });
    w.pupilImportCommands().mnuImportXMLClick();
    EXPECT_EQ(ui.lastInitialDir(), opened);

    ui.clear();
    ui.answerFile(QString());
    w.pupilImportCommands().mnuExportDBFClick();
    EXPECT_EQ(QDir(ui.lastInitialDir()).absolutePath(), QDir(data).absolutePath());
    prog.DataPath = oldData;
}

// The table holds only code page 850 and fields of fixed width: whose data it changes is named in the summary,
// and pupils it holds as they are (umlauts included) are not.
TEST(PupilCommands, ExportNamesThePupilsWhoseDataTheTableChanges)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("schueler.dbf"));
    RecordingUi ui;
    TfrmMain w{TfrmMain::NoStartUp};
    GradeDocument &doc = w.document();
    pupiltest::makeClass(doc);
    GradeTable &t = doc.table();
    const struct
    {
        const char *name, *vorname, *klasse, *geburtstag;
    } pupils[] = {
        {"Müller", "Jörg", "5a", "  .  .    "},
        {"Wałęsa", "Łucja", "5a", "31.02.2010"}, // kept as typed: no date the table can hold
        {"Meier-Schulze-Oberhausen-Rinteln-Altenbergen", "Anna", "5a", "30.12.1899"},
        {"Kurz", "Tom", "Klasse 5a Nord", "03.04.2010"},
        {"Ołbrycht & \"Söhne\"", "Jan", "5a", ""}, // shown as written, not as "&amp;" or "&quot;"
    };
    for (const auto &p : pupils) {
        const int row = t.rowCount();
        t.setRowCount(row + 1);
        t.setText(spName, row, QString::fromUtf8(p.name));
        t.setText(spVorname, row, QString::fromUtf8(p.vorname));
        t.setText(spKlasse, row, QString::fromUtf8(p.klasse));
        t.setText(spGeburtstag, row, QString::fromUtf8(p.geburtstag));
    }
    ui.answerFile(path);
    ui.answer(ResultOk);
    w.pupilImportCommands().mnuExportDBFClick();
    ASSERT_TRUE(ui.wasAsked(QStringLiteral("Datenexport abgeschlossen")));
    const QString summary = ui.asked().last().content;
    EXPECT_TRUE(summary.contains(QStringLiteral("Bei diesen Schülern konnten nicht alle Angaben")));
    EXPECT_TRUE(summary.contains(QStringLiteral("<br>Wałęsa, Łucja (Name, Vorname, Gebdatum)")));
    EXPECT_TRUE(summary.contains(QStringLiteral("<br>Meier-Schulze-Oberhausen-Rinteln-Altenbergen, Anna (Name)")));
    EXPECT_TRUE(summary.contains(QStringLiteral("<br>Kurz, Tom (Klasse)")));
    EXPECT_TRUE(summary.contains(QStringLiteral("<br>Ołbrycht & \"Söhne\", Jan (Name)")));
    EXPECT_FALSE(summary.contains(QStringLiteral("Müller")));
    EXPECT_EQ(ui.asked().last().icon, DialogIcon::Warning);
}

} // namespace
