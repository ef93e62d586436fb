// The updates dialog and its wizard against a local update server: the texts, a whole update up to the restart
// request with "UPDATE", the refusals the teacher sees in German, the form-collection tab and the forms folder.
#include "CollectionArchives.h"
#include "UpdateFixture.h"
#include "WidgetInput.h"
#include "core/GradeDocument.h"
#include "core/KVProg.h"
#include "core/ProgramRestart.h"
#include "exchange/TWebUpdateWizard.h"
#include "exchange/fUpdates.h"
#include "platform/ui/RecordingUi.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>

using namespace kv;
using kvtest::UpdateFixture;

namespace {

class UpdatesDialog : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TKVProg &p = Prog();
        m_programFile = p.ProgramFileName();
        m_saved = {p.FormsPath,    p.DataPath,  p.ProductName,   p.ProductVersion, p.DownloadServer,
                   p.UpdateServer, p.UpdateKey, p.AdminPassword, p.DownloadPage};
        p.DownloadPage = QStringLiteral("http://127.0.0.1/download");
        p.SetProgramFileName(f.programDir + QStringLiteral("kvx-zensoria"));
        p.DataPath = f.dataDir;
        p.FormsPath = f.formsDir;
        p.ProductName = QStringLiteral("KVX Zensoria light");
        p.ProductVersion = QStringLiteral("1.0.0");
        p.DownloadServer = f.server.base();
        p.UpdateServer = f.server.base();
        p.UpdateKey = QString::fromLatin1(f.key.publicKeyBase64());
        p.AdminPassword.clear();
        doc.ZeugniskopfDatei = f.dataDir + QStringLiteral("Zeugniskopf.skv");
    }
    void TearDown() override
    {
        ProgramRestart::cancel();
        TKVProg &p = Prog();
        p.SetProgramFileName(m_programFile);
        p.FormsPath = m_saved[0];
        p.DataPath = m_saved[1];
        p.ProductName = m_saved[2];
        p.ProductVersion = m_saved[3];
        p.DownloadServer = m_saved[4];
        p.UpdateServer = m_saved[5];
        p.UpdateKey = m_saved[6];
        p.AdminPassword = m_saved[7];
        p.DownloadPage = m_saved[8];
    }
    std::unique_ptr<TfrmUpdates> dialog()
    {
        auto d = std::make_unique<TfrmUpdates>(doc);
        d->setOpener([this](const QString &target) { opened.append(target); });
        return d;
    }
    void publishGoodUpdate()
    {
        f.publishControl(
            f.publish(QStringLiteral("2.0.0/kvx-zensoria"), "neues Programm", QStringLiteral("{APP}\\kvx-zensoria")),
            f.key);
    }

    UpdateFixture f;
    RecordingUi ui;
    GradeDocument doc;
    QStringList opened;

private:
    QString m_programFile;
    QStringList m_saved;
};

} // namespace

TEST_F(UpdatesDialog, ShowsTheInstalledVersionAndItsTwoTabs)
{
    auto d = dialog();
    EXPECT_EQ(d->windowTitle(), QStringLiteral(" KVX Zensoria light"));
    EXPECT_EQ(d->lbAktuelleVersion->text(), QStringLiteral("Installierte Version:    1.0.0"));
    ASSERT_EQ(d->pgc->count(), 2);
    EXPECT_EQ(d->pgc->tabText(0), QStringLiteral("Programmupdate"));
    EXPECT_EQ(d->pgc->tabText(1), QStringLiteral("Formulare"));
    EXPECT_EQ(d->btProgrammUpdate->text(), QStringLiteral(" Update suchen"));
    d->reject(); // Escape does not close it
    EXPECT_EQ(d->result(), 0);
    d->btCloseClick();
    EXPECT_EQ(d->result(), int(QDialog::Accepted));

    const QString pictures = qEnvironmentVariable("KV_DIALOG_PICTURES");
    if (!pictures.isEmpty()) {
        d->pgc->setCurrentIndex(0);
        d->grab().save(QDir(pictures).filePath(QStringLiteral("updates-programm.png")));
        d->pgc->setCurrentIndex(1);
        d->grab().save(QDir(pictures).filePath(QStringLiteral("updates-formulare.png")));
    }
}

TEST_F(UpdatesDialog, AGoodUpdateIsInstalledAndAsksForTheRestartWithUpdate)
{
    publishGoodUpdate();
    QString wizardTexts;
    QString components;
    QStringList openedByWizard;
    auto d = dialog();
    d->setWizardHook([&](TWebUpdateWizard &w) {
        w.setOpener([&](const QString &file) { openedByWizard << f.read(file); });
        EXPECT_TRUE(w.text().contains(QStringLiteral("Klicken Sie auf Start, um mit der Updateprüfung zu beginnen")));
        w.start();
        wizardTexts = w.text();
        const QString pictures = qEnvironmentVariable("KV_DIALOG_PICTURES");
        if (!pictures.isEmpty())
            w.grab().save(QDir(pictures).filePath(QStringLiteral("updates-wizard-neu.png")));
        EXPECT_TRUE(w.btNext->isVisibleTo(&w));
        EXPECT_FALSE(w.btUpdate->isVisibleTo(&w));
        w.showWhatsNewInEditor();
        w.next();
        components = w.text();
        EXPECT_TRUE(w.btUpdate->isVisibleTo(&w));
        w.getUpdate();
        EXPECT_TRUE(w.text().contains(QStringLiteral("Update ist komplett ...")));
        EXPECT_TRUE(w.text().contains(QStringLiteral("Bestätigen Sie den Neustart.")));
        if (!pictures.isEmpty())
            w.grab().save(QDir(pictures).filePath(QStringLiteral("updates-wizard.png")));
        w.restart();
    });
    d->btProgrammUpdateClick();

    for (const QString &part : {QStringLiteral("Neue Version gefunden"), QStringLiteral("Neue Version verfügbar"),
                                QStringLiteral("Aktuelle Version: 1.0.0"), QStringLiteral("Neue Version: 2.0.0"),
                                QStringLiteral("Was ist neu?"), QStringLiteral("Neue Zeugnisformulare")})
        EXPECT_TRUE(wizardTexts.contains(part)) << part.toStdString();
    EXPECT_TRUE(components.startsWith(QStringLiteral("Verfügbare Anwendungskomponenten"))) << components.toStdString();
    EXPECT_TRUE(components.contains(QStringLiteral("{APP}/kvx-zensoria")));
    EXPECT_EQ(openedByWizard, QStringList{QStringLiteral("Neue Zeugnisformulare")});
    // "Neu starten" asks for the restart with "UPDATE" and the dialog makes way for the main window to end.
    EXPECT_TRUE(ProgramRestart::requested());
    EXPECT_EQ(QStringList{ProgramRestart::program()} + ProgramRestart::arguments(),
              (QStringList{f.programDir + QStringLiteral("kvx-zensoria"), QStringLiteral("UPDATE")}));
    EXPECT_EQ(d->result(), int(QDialog::Accepted));
    EXPECT_EQ(f.read(f.programDir + QStringLiteral("kvx-zensoria")), QStringLiteral("neues Programm"));
    EXPECT_TRUE(f.server.requested().contains(QStringLiteral("/download_update.php")));
    // the notice names the version that was running when the update was made
    EXPECT_TRUE(f.server.posted(QStringLiteral("/download_update.php")).endsWith("&PV=1.0.0"))
        << f.server.posted(QStringLiteral("/download_update.php")).toStdString();
    EXPECT_EQ(dialog()->lbAktuelleVersion->text(), QStringLiteral("Installierte Version:    2.0.0"));
    EXPECT_TRUE(ui.asked().isEmpty());
}

TEST_F(UpdatesDialog, ARefusedUpdateIsToldInTheWizardAndNeverRestarts)
{
    const kvtest::UpdateKeyPair other;
    f.publishControl(f.publish(QStringLiteral("p"), "fremd", QStringLiteral("{APP}/kvx-zensoria")), other);
    auto d = dialog();
    d->setWizardHook([&](TWebUpdateWizard &w) {
        w.start();
        EXPECT_TRUE(w.text().contains(QStringLiteral("Die Signatur der Update-Steuerdatei ist ungültig. Es wurde "
                                                     "nichts installiert.")))
            << w.text().toStdString();
        EXPECT_FALSE(w.btUpdate->isVisibleTo(&w));
        w.next();
        w.getUpdate();
        w.restart();
    });
    d->btProgrammUpdateClick();
    EXPECT_FALSE(ProgramRestart::requested());
    EXPECT_EQ(f.read(f.programDir + QStringLiteral("kvx-zensoria")), QStringLiteral("altes Programm"));
    EXPECT_FALSE(f.server.requested().contains(QStringLiteral("/download_update.php")));
}

TEST_F(UpdatesDialog, WithoutAKeyTheDownloadPageIsOffered)
{
    publishGoodUpdate();
    Prog().UpdateKey.clear();
    ui.answer(ResultYes);
    auto d = dialog();
    d->setWizardHook([](TWebUpdateWizard &w) {
        w.start();
        w.getUpdate();
    });
    d->btProgrammUpdateClick();
    ASSERT_EQ(ui.asked().size(), 1);
    EXPECT_TRUE(ui.asked().at(0).content.contains(QStringLiteral("Ohne ihn wird kein Update installiert")));
    EXPECT_TRUE(ui.asked().at(0).content.contains(QStringLiteral("Möchten Sie die Download-Seite öffnen?")));
    EXPECT_EQ(opened, QStringList{QStringLiteral("http://127.0.0.1/download")});
    EXPECT_TRUE(f.server.requested().isEmpty());
    EXPECT_EQ(f.read(f.programDir + QStringLiteral("kvx-zensoria")), QStringLiteral("altes Programm"));

    // No address of the download page is built in: without one set up, the teacher is told so.
    Prog().DownloadPage.clear();
    opened.clear();
    ui.clear();
    d->offerDownloadPage(QStringLiteral("Kein Update."));
    EXPECT_TRUE(ui.wasAsked(QStringLiteral("Für die Download-Seite ist keine Adresse eingerichtet.")));
    EXPECT_TRUE(opened.isEmpty());
}

// The local install uses the form-collection installer: a "ZO5-Formulare" collection brings only its forms, and a
// report header in one of its folders becomes the own report header.
TEST_F(UpdatesDialog, ACollectionArchiveInstallsItsFormsAndReportHeader)
{
    const QString archive = f.root.filePath(QStringLiteral("sammlung.kvz"));
    f.write(archive, downloadtest::archive({{QStringLiteral("Bayern/a.zoz"), "Formular"},
                                            {QStringLiteral("Bayern/liste.txt"), "Liste"},
                                            {QStringLiteral("Bayern/Zeugniskopf.skv"), "Kopf"}},
                                           "ZO5-Formulare#2026"));
    auto d = dialog();
    ui.answerFile(QString()); // cancelled: nothing happens
    d->btFormulardateiInstallierenClick();
    ASSERT_EQ(ui.asked().size(), 1);
    EXPECT_EQ(ui.asked().at(0).title, QStringLiteral("Formularsammlung auswählen"));
    EXPECT_FALSE(doc.EigenerZeugniskopf);

    ui.clear();
    ui.answerFile(archive);
    d->btFormulardateiInstallierenClick();
    const QStringList texts = ui.texts();
    ASSERT_EQ(texts.size(), 3) << texts.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(texts.at(1).endsWith(
        QStringLiteral("1 neue Formulare wurden installiert und stehen in der Formular-Auswahl zur Verfügung.")));
    EXPECT_TRUE(texts.at(2).endsWith(QStringLiteral("Ein Zeugniskopf wurde installiert und steht unter\r\"Extras>"
                                                    "Zeugnisformular anpassen>Zeugniskopf bearbeiten\"\rzur "
                                                    "Verfügung.")));
    EXPECT_EQ(downloadtest::filesBelow(QDir::cleanPath(f.formsDir)), QStringList{QStringLiteral("Bayern/a.zoz")});
    EXPECT_EQ(f.read(doc.ZeugniskopfDatei), QStringLiteral("Kopf"));
    EXPECT_TRUE(doc.EigenerZeugniskopf);

    ui.clear();
    ui.answerFile(f.root.filePath(QStringLiteral("weg.kvz")));
    d->btFormulardateiInstallierenClick();
    EXPECT_TRUE(ui.wasAsked(QStringLiteral("Die gewünschte Formularsammlung wurde nicht gefunden.")));

    // a forms folder that cannot be made is named, and no file is asked for
    f.write(f.root.filePath(QStringLiteral("eine Datei")), "x");
    Prog().FormsPath = f.root.filePath(QStringLiteral("eine Datei/Formulare/"));
    ui.clear();
    ui.answerFile(archive);
    d->btFormulardateiInstallierenClick();
    EXPECT_EQ(ui.texts(),
              QStringList{QStringLiteral("Der Formularordner kann nicht angelegt werden:\r\n") + Prog().FormsDir()});
}

TEST_F(UpdatesDialog, TheFormsFolderOpensOnlyForTheAdministrator)
{
    auto d = dialog();
    d->btDataDirOpenClick();
    EXPECT_EQ(opened, QStringList{Prog().FormsDir()});

    opened.clear();
    Prog().AdminPassword = QStringLiteral("geheim");
    Prog().AdminPasswordEntered.clear();
    ui.answer(QStringLiteral("falsch"));
    d->btDataDirOpenClick();
    EXPECT_TRUE(opened.isEmpty());
}

// An installed program (a folder it cannot write) gets no update, only the offer of the download page.
TEST_F(UpdatesDialog, AProgramFolderThatCannotBeWrittenGetsTheDownloadPageOffer)
{
    publishGoodUpdate();
    Prog().SetProgramFileName(f.root.filePath(QStringLiteral("schreibgeschuetzt/kvx-zensoria")));
    bool wizardRan = false;
    auto d = dialog();
    d->setWizardHook([&](TWebUpdateWizard &) { wizardRan = true; });
    ui.answer(ResultNo);
    d->btProgrammUpdateClick();
    EXPECT_FALSE(wizardRan);
    EXPECT_TRUE(ui.wasAsked(QStringLiteral("Der Programmordner kann nicht beschrieben werden.")));
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_TRUE(f.server.requested().isEmpty());
}

TEST_F(UpdatesDialog, ANewVersionWithoutFilesIsToldAsSuch)
{
    f.publishControl(QByteArray(), f.key);
    QString text;
    auto d = dialog();
    d->setWizardHook([&](TWebUpdateWizard &w) {
        w.start();
        text = w.text();
        EXPECT_FALSE(w.btNext->isVisibleTo(&w));
    });
    d->btProgrammUpdateClick();
    EXPECT_TRUE(text.contains(QStringLiteral("Auf dem Server wurden keine Dateien gefunden."))) << text.toStdString();
}

// Every page that ends the wizard (no server, no new version, a refusal) leaves only "Verlassen": Enter takes it,
// as it takes the one action button of the other pages.
TEST_F(UpdatesDialog, EnterLeavesTheWizardOnAPageThatOnlyOffersVerlassen)
{
    Prog().UpdateServer.clear();
    bool stillOpen = true;
    auto d = dialog();
    d->setWizardHook([&](TWebUpdateWizard &w) {
        w.setVisible(true);
        kvtest::mouseClick(w.btStart, Qt::LeftButton, {}, w.btStart->rect().center());
        ASSERT_FALSE(w.btStart->isVisible());
        ASSERT_TRUE(w.btExit->isVisible());
        EXPECT_TRUE(w.text().contains(QStringLiteral("Es ist kein Updateserver eingerichtet")))
            << w.text().toStdString();
        QWidget *keyboard = w.focusWidget() ? w.focusWidget() : &w;
        kvtest::keyClick(keyboard, Qt::Key_Return);
        stillOpen = w.isVisible();
        w.hide();
    });
    d->btProgrammUpdateClick();
    EXPECT_FALSE(stillOpen);
}

// The update runs in the program folder; the teacher's file dialogs that follow open where they did before.
TEST_F(UpdatesDialog, TheFolderTheProgramWorkedInIsCurrentAgainAfterTheWizard)
{
    QTemporaryDir work;
    const QString saved = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(work.path()));
    QString during;
    auto d = dialog();
    d->setWizardHook([&](TWebUpdateWizard &) { during = QDir::currentPath(); });
    d->btProgrammUpdateClick();
    const QString after = QDir::currentPath();
    QDir::setCurrent(saved);
    EXPECT_EQ(QDir(during).canonicalPath(), QDir(f.programDir).canonicalPath());
    EXPECT_EQ(QDir(after).canonicalPath(), QDir(work.path()).canonicalPath());
}
