// Main-window commands without a window of their own: the grade import's file question and its dispatch by
// extension, the file information, and the customise-forms hub's list templates and forms folder.
#include "ModalHelper.h"
#include "TestSupport.h"
#include "core/KVProg.h"
#include "mainwindow/ExchangeCommands.h"
#include "mainwindow/fmain.h"
#include "platform/ui/RecordingUi.h"
#include "reports/fFormulareAnpassen.h"
#include "reports/fKVFormularAuswahlFR.h"
#include "textmodules/TKVTextbausteine.h"

#include <QAction>
#include <QDesktopServices>
#include <QDir>
#include <QPushButton>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

using namespace kv;

namespace {

// Stands in for the desktop's file manager: records the folders and files it is asked to open.
class OpenedUrls : public QObject
{
    Q_OBJECT

public:
    OpenedUrls() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "open"); }
    ~OpenedUrls() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
    QStringList files;

public Q_SLOTS:
    void open(const QUrl &url) { files.append(QDir::cleanPath(url.toLocalFile())); }
};

} // namespace

TEST(MainCommands, GradeImportAsksForAFileAndGoesByItsExtension)
{
    QTemporaryDir dir;
    RecordingUi ui;
    TfrmMain w(TfrmMain::NoStartUp);
    Prog().LastFile = dir.filePath(QStringLiteral("klasse.zonx"));
    ASSERT_TRUE(kvtest::writeFile(Prog().LastFile, "Notendatei"));

    // The question starts in the open grade file's folder; cancelled, nothing else happens.
    ui.answerFile(QString());
    w.exchangeCommands().mnuImportNotendateiClick();
    ASSERT_EQ(ui.asked().size(), 1);
    EXPECT_EQ(ui.asked()[0].kind, RecordingUi::Kind::OpenFile);
    EXPECT_EQ(ui.asked()[0].title, QStringLiteral("Notendatei einlesen"));
    EXPECT_EQ(ui.asked()[0].content,
              QStringLiteral("KVX Notendatei (*.zonx, *.zon, *.xml)|*.zonx;*.zon;*.xml|KVX Notendatei ZONX "
                             "(*.zonX)|*.zonx|KVX Notendatei ZON (*.zon)|*.zon|KVX Notendatei XML (*.xml)|*.xml"));
    EXPECT_EQ(QDir::cleanPath(ui.lastInitialDir()), QDir::cleanPath(dir.path()));

    // Each extension reaches its own import, which here refuses the file in its own words.
    const struct
    {
        const char *name;
        const char *told; // empty: no import is started
    } files[] = {
        {"andere.zon", "Die ausgewälte Notendatei enthält keine gültigen Daten"},
        {"andere.XML", "kann nicht eingelesen werden"},
        {"andere.zonx", "Einlesen nicht möglich"},
        {"andere.txt", ""},
    };
    for (const auto &f : files) {
        SCOPED_TRACE(f.name);
        const QString file = dir.filePath(QString::fromLatin1(f.name));
        ASSERT_TRUE(kvtest::writeFile(file, "keine Notendatei"));
        ui.clear();
        ui.answerFile(file);
        ui.answer(ResultOk);
        w.exchangeCommands().mnuImportNotendateiClick();
        if (*f.told) {
            EXPECT_TRUE(ui.wasAsked(QString::fromUtf8(f.told))) << qPrintable(ui.texts().join(QLatin1Char('|')));
        } else {
            EXPECT_EQ(ui.asked().size(), 1);
        }
    }

    // Without an open grade file on the disk no folder is preset.
    Prog().LastFile = dir.filePath(QStringLiteral("weg.zonx"));
    ui.clear();
    ui.answerFile(QString());
    w.exchangeCommands().mnuImportNotendateiClick();
    EXPECT_TRUE(ui.lastInitialDir().isEmpty());
    Prog().LastFile.clear();
}

TEST(MainCommands, FileInfoNamesTheGradeFileAndTheModuleFileAsTheyAre)
{
    RecordingUi ui;
    TfrmMain w(TfrmMain::NoStartUp);
    const QString savedModules = Textbausteine().FileName;
    Prog().LastFile = QStringLiteral("/home/lehrer/Noten & Zeugnisse/7a.zonx");
    Textbausteine().FileName = QStringLiteral("/home/lehrer/Daten/textbausteine.tbs");
    ui.answer(ResultOk);
    w.documentCommands().pmnuDateiInfoClick();
    Textbausteine().FileName = savedModules;
    Prog().LastFile.clear();
    ASSERT_EQ(ui.asked().size(), 1);
    EXPECT_EQ(ui.asked()[0].instruction, QStringLiteral("Dateiinfo"));
    EXPECT_EQ(ui.asked()[0].icon, DialogIcon::Information);
    // the content is the dialog's text with its own tags; the dialog escapes the rest (an escaped "&amp;" would
    // show as such)
    EXPECT_EQ(ui.asked()[0].content,
              QStringLiteral("Geöffnete Notendatei:<br><br><b>/home/lehrer/Noten & Zeugnisse/7a.zonx</b><br><br>"
                             "Textbausteindatei:<br><br><b>/home/lehrer/Daten/textbausteine.tbs</b>"));
}

// The hub's "Listen und Formulare bearbeiten" opens the template chooser on the lists folder, and
// "Formularordner öffnen" shows the forms folder in the file manager.
TEST(MainCommands, CustomiseFormsOpensTheListsChooserAndTheFormsFolder)
{
    QTemporaryDir dir;
    RecordingUi ui;
    const QString savedForms = Prog().FormsPath;
    Prog().FormsPath = dir.filePath(QStringLiteral("Formulare"));
    QDir().mkpath(Prog().FormsDir() + QStringLiteral("Listen"));
    TfrmMain w(TfrmMain::NoStartUp);

    QString baseDir;
    kvtest::onNextModal<TfrmFormulareAnpassen>([&](TfrmFormulareAnpassen *hub) {
        kvtest::onNextModal<TfrmKVFormularAuswahlFR>([&](TfrmKVFormularAuswahlFR *chooser) {
            baseDir = chooser->BaseDir;
            chooser->reject();
        });
        hub->btListenBearbeiten->click();
    });
    w.classDataCommands().mnuFormularEditClick();
    EXPECT_EQ(QDir::cleanPath(baseDir), QDir::cleanPath(Prog().FormsDir() + QStringLiteral("Listen")));

    OpenedUrls opened;
    kvtest::onNextModal<TfrmFormulareAnpassen>([](TfrmFormulareAnpassen *hub) { hub->btFormularordner->click(); });
    w.classDataCommands().mnuFormularEditClick();
    EXPECT_EQ(opened.files, QStringList{QDir::cleanPath(Prog().FormsDir())});
    Prog().FormsPath = savedForms;
}

#include "MainCommandsTest.moc"
