// The form-collection download dialog against a real HTTP server on 127.0.0.1: the list, ticked collections,
// the form number, a local archive, and every way a download can go wrong.
#include "CollectionArchives.h"
#include "LocalHttpServer.h"
#include "ModalHelper.h"
#include "TestSupport.h"
#include "core/KVProg.h"
#include "platform/ui/DownloadProgressDialog.h"
#include "platform/ui/RecordingUi.h"
#include "reports/fDownloadFormulare.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

using namespace kv;
using namespace downloadtest;
using kvtest::LocalHttpServer;

namespace {

const QString Product = QStringLiteral("KVX Zensoria light");
const QString NotDownloaded = QStringLiteral("Die ausgewählte Formularsammlung konnte nicht heruntergeladen werden.");
const QString HeaderContent = QStringLiteral(
    "Ein Zeugniskopf wurde installiert und steht unter <i>Extras>Formulare anpassen>Zeugniskopf bearbeiten</i> zur "
    "Verfügung.<br><br>Wenn Sie beim Anlegen von neuen Zeugnissen (Datei>Neue Zeugnisse anlegen) ankreuzen <b>Eigener "
    "Zeugniskopf</b>,wird dieser Kopf anstelle des Standardkopfes in das ausgewählte Formular eingefügt.");

class FormDownload : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TKVProg &p = Prog();
        m_saved = {p.FormsPath, p.DataPath, p.ProductName, p.DownloadServer, p.WebServer};
        p.FormsPath = tmp.path() + QStringLiteral("/forms/");
        p.DataPath = tmp.path() + QStringLiteral("/data/");
        QDir().mkpath(p.FormsPath);
        QDir().mkpath(p.DataPath);
        p.ProductName = Product;
        p.DownloadServer = server.base() + QStringLiteral("/dl");
        p.WebServer = server.base() + QStringLiteral("/web/");
        header = p.DataPath + QStringLiteral("Zeugniskopf.skv");
    }
    void TearDown() override
    {
        TKVProg &p = Prog();
        p.FormsPath = m_saved[0];
        p.DataPath = m_saved[1];
        p.ProductName = m_saved[2];
        p.DownloadServer = m_saved[3];
        p.WebServer = m_saved[4];
    }

    std::unique_ptr<TfrmDownloadFormulare> dialog()
    {
        auto d = std::make_unique<TfrmDownloadFormulare>();
        d->setHeaderFile(header);
        d->setDownloadTimeout(400);
        return d;
    }
    QStringList forms() const { return filesBelow(tmp.path() + QStringLiteral("/forms")); }
    // Every text shown, in order: task dialogs as "title|instruction|content", message boxes as their text.
    QStringList shown() const
    {
        QStringList out;
        for (const RecordingUi::Asked &a : ui.asked())
            if (a.kind == RecordingUi::Kind::Task)
                out << a.title + QLatin1Char('|') + a.instruction + QLatin1Char('|') + a.content;
            else if (a.kind == RecordingUi::Kind::Message)
                out << a.content;
        return out;
    }

    QTemporaryDir tmp;
    LocalHttpServer server;
    RecordingUi ui;
    QString header;

private:
    QStringList m_saved;
};

QStringList entries(const QListWidget *list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text() +
                   (list->item(i)->checkState() == Qt::Checked ? QStringLiteral(" [x]") : QString());
    return out;
}

} // namespace

TEST_F(FormDownload, ListShowsEveryLineAndTheButtonFollowsTheTicks)
{
    server.set(
        QStringLiteral("/dl/formulare/ZOL_Formularliste.txt"),
        QByteArray("Grundschule Niedersachsen;1;ZOL_GS_NI.kvz;0\r\nF\xf6rderschule;;ZOL_FS.kvz\r\n\r\nNur Name"));
    auto d = dialog();
    d->LoadFormularliste();
    EXPECT_EQ(server.requested(), QStringList{QStringLiteral("/dl/formulare/ZOL_Formularliste.txt")});
    EXPECT_EQ(entries(d->cblFormularListe), QStringList({"Grundschule Niedersachsen", "Förderschule", "", "Nur Name"}));
    EXPECT_EQ(d->Formularliste.size(), 4);
    EXPECT_TRUE(d->cblFormularListe->isEnabled());
    EXPECT_FALSE(d->btDownloadAuswahl->isEnabled());
    EXPECT_TRUE(shown().isEmpty());
    EXPECT_FALSE(QFile::exists(Prog().TempDir() + QStringLiteral("Download_ZO/ZOL_Formularliste.txt")));

    d->cblFormularListe->item(1)->setCheckState(Qt::Checked);
    EXPECT_TRUE(d->btDownloadAuswahl->isEnabled());
    d->cblFormularListe->item(1)->setCheckState(Qt::Unchecked);
    EXPECT_FALSE(d->btDownloadAuswahl->isEnabled());

    EXPECT_FALSE(d->btDownload->isEnabled());
    d->efmCode->setText(QStringLiteral("  "));
    EXPECT_TRUE(d->btDownload->isEnabled());
    d->efmCode->clear();
    EXPECT_FALSE(d->btDownload->isEnabled());
}

TEST_F(FormDownload, WithoutListTheOtherWaysStayOpen)
{
    // the server answers 404 for the list; then no server is set up at all
    for (const bool serverSet : {true, false}) {
        SCOPED_TRACE(serverSet);
        ui.clear();
        if (!serverSet)
            Prog().DownloadServer.clear();
        auto d = dialog();
        d->LoadFormularliste();
        EXPECT_EQ(entries(d->cblFormularListe), QStringList{QStringLiteral("<keine Formularsammlung gefunden>")});
        EXPECT_FALSE(d->cblFormularListe->isEnabled());
        EXPECT_FALSE(d->btDownloadAuswahl->isEnabled());
        ASSERT_EQ(ui.asked().size(), 1);
        const RecordingUi::Asked &a = ui.asked().first();
        EXPECT_EQ(a.title, QStringLiteral("Fehler"));
        EXPECT_EQ(a.instruction, QStringLiteral("Formulardownload nicht möglich"));
        EXPECT_EQ(a.standardButtons, ButtonOk);
        EXPECT_EQ(a.icon, DialogIcon::Information);
        const QString expected =
            serverSet ? QStringLiteral("Es konnte keine aktuelle Formularliste vom Formularserver heruntergeladen "
                                       "werden.<BR><BR>Bitte überprüfen Sie die Internetverbindung und wiederholen "
                                       "Sie den Vorgang.<BR><BR>Auf Rechnern ohne Internetzugang können Sie Formulare "
                                       "aus \"Formulardateien\" installieren.")
                      : QStringLiteral("Es ist kein Formularserver eingerichtet");
        EXPECT_TRUE(a.content.startsWith(expected)) << a.content.toStdString();
    }
    EXPECT_EQ(server.requested().size(), 1);

    // an address typed without its scheme is named as unusable, not as missing
    for (const QString &typed : {QStringLiteral("download.schule.example"), QStringLiteral("ftp://schule.example")}) {
        ui.clear();
        Prog().DownloadServer = typed;
        auto d = dialog();
        d->LoadFormularliste();
        ASSERT_EQ(ui.asked().size(), 1);
        EXPECT_TRUE(ui.asked().first().content.startsWith(
            QStringLiteral("Die Adresse des Formularservers in den Einstellungen des Programms (Abschnitt "
                           "\"Programm\", Schlüssel \"Downloadserver\") ist keine gültige HTTP- oder HTTPS-Adresse: ") +
            typed))
            << ui.asked().first().content.toStdString();
        ui.clear();
        d->efmCode->setText(QStringLiteral("4711"));
        d->btDownload->click();
        ASSERT_EQ(shown().size(), 1);
        EXPECT_TRUE(shown().first().contains(QStringLiteral("keine gültige HTTP- oder HTTPS-Adresse: ") + typed));
    }
    Prog().DownloadServer.clear();

    // the form number says so too, and a local archive installs as ever
    ui.clear();
    auto d = dialog();
    d->efmCode->setText(QStringLiteral("4711"));
    d->btDownload->click();
    ASSERT_EQ(shown().size(), 1);
    EXPECT_TRUE(shown().first().startsWith(QStringLiteral("ZOL-4711.kvz\r\n") + NotDownloaded));
    EXPECT_TRUE(shown().first().contains(QStringLiteral("Es ist kein Formularserver eingerichtet")));
    EXPECT_EQ(server.requested().size(), 1);

    ui.clear();
    const QString local = tmp.filePath(QStringLiteral("Sammlung.kvz"));
    ASSERT_TRUE(kvtest::writeFile(local, archive({{"Zeugnis/A.zoz", "a"}})));
    ui.answerFile(local);
    d->btFormulardatei->click();
    EXPECT_EQ(shown(), QStringList{QStringLiteral(
                           "1 neue Formulare wurden installiert und stehen in der Formular-Auswahl zur Verfügung.")});
}

TEST_F(FormDownload, TickedCollectionsComeFromTheirServerPathsAndFailuresAreNamed)
{
    const QByteArray hostile = archive({{"../../ausbruch.zoz", "x"}, {"Hostil/Gut.zoz", "g"}});
    server.set(QStringLiteral("/dl/formulare/ZOL_Formularliste.txt"), QByteArray("Sammlung A;;ZOL_A.kvz;1\n"
                                                                                 "Alte Sammlung;;ZO5-Alt.kvz;1\n"
                                                                                 "Bayern;;ZO-Bayern.kvz;1\n"
                                                                                 "Fehlt;;ZOL_Fehlt.kvz;1\n"
                                                                                 "Boese;;../../boese\x01.kvz;1\n"
                                                                                 "Ohne Archiv;x\n"
                                                                                 "Nicht gew\xe4hlt;;ZOL_N.kvz;0\n"));
    server.set(QStringLiteral("/dl/formulare/zol/ZOL_A.kvz"), archive({{"A/Form.zoz", "a"}, {"A/Bild.bmp", "b"}}));
    server.set(QStringLiteral("/web/software/download/fm_zo5/ZO5-Alt.kvz"),
               archive({{"Alt/Form.zoz", "z"}, {"Alt/Bild.bmp", "b"}}));
    server.set(QStringLiteral("/dl/formulare/zo/ZO-Bayern.kvz"), archive({{"BY/Form.zoz", "y"}, {"BY/x.txt", "t"}}));
    server.set(QStringLiteral("/dl/formulare/zol/boese.kvz"), hostile);

    auto d = dialog();
    d->LoadFormularliste();
    d->cblFormularListe->item(5)->setCheckState(Qt::Checked); // fewer than three fields: an empty name
    ASSERT_TRUE(d->btDownloadAuswahl->isEnabled());
    d->btDownloadAuswahl->click();

    EXPECT_EQ(server.requested(),
              QStringList({"/dl/formulare/ZOL_Formularliste.txt", "/dl/formulare/zol/ZOL_A.kvz",
                           "/web/software/download/fm_zo5/ZO5-Alt.kvz", "/dl/formulare/zo/ZO-Bayern.kvz",
                           "/dl/formulare/zol/ZOL_Fehlt.kvz", "/dl/formulare/zol/boese.kvz"}));
    EXPECT_EQ(forms(), QStringList({"A/Bild.bmp", "A/Form.zoz", "Alt/Form.zoz", "BY/Form.zoz", "Hostil/Gut.zoz"}));
    EXPECT_TRUE(filesBelow(tmp.path()).filter(QStringLiteral("ausbruch")).isEmpty());
    const QStringList s = shown();
    ASSERT_EQ(s.size(), 4) << s.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(s[0], QStringLiteral("ZOL_Fehlt.kvz\r\n") + NotDownloaded);
    EXPECT_TRUE(s[1].startsWith(QStringLiteral("boese.kvz\r\nDiese Einträge der Formularsammlung wurden nicht "
                                               "installiert:\r\n../../ausbruch.zoz (")))
        << s[1].toStdString();
    EXPECT_EQ(s[2], QStringLiteral("\r\n") + NotDownloaded);
    EXPECT_EQ(s[3], Product + QStringLiteral("|Nicht alle Formulare wurden installiert.|Diese Formularsammlungen "
                                             "konnten nicht heruntergeladen oder nicht vollständig installiert "
                                             "werden:<BR><BR>Fehlt<BR>Boese<BR>Ohne Archiv<BR><BR>Die übrigen "
                                             "ausgewählten Formulare stehen in der Formularsammlung zur Verfügung."));
    EXPECT_FALSE(QFileInfo::exists(Prog().TempDir() + QStringLiteral("Download_ZOL")));

    // all ticked ones arrive: the closing words of the maker
    ui.clear();
    for (int i = 2; i < d->cblFormularListe->count(); ++i)
        d->cblFormularListe->item(i)->setCheckState(Qt::Unchecked);
    d->btDownloadAuswahl->click();
    EXPECT_EQ(shown(),
              QStringList{Product + QStringLiteral("|Formulare wurden installiert.|Die ausgewählten Formulare wurden "
                                                   "heruntergeladen und im Formularordner des Programms "
                                                   "installiert.<BR><BR>Sie stehen jetzt in der Formularsammlung zur "
                                                   "Verfügung.")});
}

TEST_F(FormDownload, FormNumberIsTrimmedAndInstallsEveryEntryWithTheHeader)
{
    ASSERT_TRUE(kvtest::writeFile(header, "alter Kopf"));
    server.set(QStringLiteral("/dl/formulare/zol/ZOL-4711.kvz"),
               archive({{"Schule/Form.zoz", "f"}, {"Schule/Zeugniskopf.skv", "neuer Kopf"}}));
    auto d = dialog();
    d->efmCode->setText(QStringLiteral(" 4711\t"));
    d->btDownload->click();
    EXPECT_EQ(server.requested(), QStringList{QStringLiteral("/dl/formulare/zol/ZOL-4711.kvz")});
    EXPECT_EQ(forms(), QStringList({"Schule/Form.zoz", "Schule/Zeugniskopf.skv"}));
    EXPECT_EQ(kvtest::readFile(header), QByteArray("neuer Kopf"));
    EXPECT_EQ(kvtest::readFile(Prog().DataDir() + QStringLiteral("Zeugniskopf.bak")), QByteArray("alter Kopf"));
    ASSERT_EQ(ui.asked().size(), 1);
    EXPECT_EQ(shown(), QStringList{Product + QStringLiteral("|Zeugniskopf wurde installiert.|") + HeaderContent});
    EXPECT_EQ(ui.asked().first().icon, DialogIcon::Information);
    EXPECT_EQ(ui.busyDepth(), 0);

    // blanks only: the name "ZOL-.kvz" is not on the server
    ui.clear();
    d->efmCode->setText(QStringLiteral("   "));
    d->btDownload->click();
    EXPECT_EQ(server.requested().last(), QStringLiteral("/dl/formulare/zol/ZOL-.kvz"));
    EXPECT_EQ(shown(), QStringList{QStringLiteral("ZOL-.kvz\r\n") + NotDownloaded});
}

TEST_F(FormDownload, BrokenDownloadsInstallNothingAndSaySo)
{
    const QByteArray good = archive({{"Z/Form.zoz", QByteArray(20000, 'f')}});
    server.set(QStringLiteral("/dl/formulare/zol/ZOL-1.kvz"), {200, good, LocalHttpServer::Mode::Cut});
    server.set(QStringLiteral("/dl/formulare/zol/ZOL-2.kvz"), {200, good, LocalHttpServer::Mode::Silent});
    server.set(QStringLiteral("/dl/formulare/zol/ZOL-3.kvz"), {500, good, LocalHttpServer::Mode::Whole});
    server.set(QStringLiteral("/dl/formulare/zol/ZOL-4.kvz"), QByteArray("PK\x03\x04 nur Unsinn"));
    auto d = dialog();
    for (const QString name : {"ZOL-1.kvz", "ZOL-2.kvz", "ZOL-3.kvz", "ZOL-4.kvz"}) {
        SCOPED_TRACE(name.toStdString());
        ui.clear();
        EXPECT_FALSE(d->DownloadSammlung(name));
        ASSERT_EQ(shown().size(), 1);
        const QString expected = name == QLatin1String("ZOL-4.kvz")
                                     ? QStringLiteral("\r\nDie Formularsammlung ist beschädigt und konnte nicht "
                                                      "installiert werden.")
                                     : QStringLiteral("\r\n") + NotDownloaded;
        EXPECT_TRUE(shown().first().startsWith(name + expected)) << shown().first().toStdString();
        EXPECT_EQ(ui.busyDepth(), 0);
    }
    EXPECT_TRUE(forms().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(Prog().TempDir() + QStringLiteral("Download_ZOL")));
}

TEST_F(FormDownload, AbbrechenInTheProgressWindowStopsTheDownload)
{
    server.set(QStringLiteral("/dl/formulare/zol/ZOL-9.kvz"),
               {200, QByteArray(400000, 'f'), LocalHttpServer::Mode::Stall});
    auto d = dialog();
    d->setDownloadTimeout(20000); // the button ends it, not the time-out
    QString fileLabel;
    kvtest::onNextModal<DownloadProgressDialog>([&](DownloadProgressDialog *progress) {
        fileLabel = progress->lblDatei->text();
        EXPECT_EQ(progress->windowTitle(), QStringLiteral("Download"));
        EXPECT_FALSE(progress->btSchliessen->isEnabled());
        QTimer::singleShot(50, progress->btAbbrechen, &QPushButton::click);
    });
    EXPECT_FALSE(d->DownloadSammlung(QStringLiteral("ZOL-9.kvz")));
    EXPECT_EQ(fileLabel, QStringLiteral("ZOL-9.kvz"));
    EXPECT_EQ(shown(), QStringList{QStringLiteral("ZOL-9.kvz\r\n") + NotDownloaded});
    EXPECT_TRUE(forms().isEmpty());
}

TEST_F(FormDownload, LocalArchiveInstallsByItsPathAndTellsWhatCameIn)
{
    const QString folder = tmp.filePath(QStringLiteral("ZO-Muster"));
    QDir().mkpath(folder);
    const QString zoOnly = folder + QStringLiteral("/Sammlung.zip");
    ASSERT_TRUE(kvtest::writeFile(zoOnly, archive({{"NI/A.zoz", "a"},
                                                   {"NI/B.zoz", "b"},
                                                   {"NI/Bild.bmp", "x"},
                                                   {"NI/Zeugniskopf.skv", "Kopf"},
                                                   {"/etc/absolut.zoz", "x"}})));
    auto d = dialog();
    ui.answerFile(zoOnly);
    d->btFormulardatei->click();
    ASSERT_GE(ui.asked().size(), 1);
    EXPECT_EQ(ui.asked()[0].kind, RecordingUi::Kind::OpenFile);
    EXPECT_EQ(ui.asked()[0].title, QStringLiteral("Formularsammlung auswählen"));
    EXPECT_EQ(ui.asked()[0].content, QStringLiteral("Formularsammlung (*.kvz;*.zip)|*.kvz;*.zip"));
    EXPECT_EQ(forms(), QStringList({"NI/A.zoz", "NI/B.zoz"}));
    EXPECT_EQ(kvtest::readFile(header), QByteArray("Kopf"));
    const QStringList s = shown();
    ASSERT_EQ(s.size(), 3);
    EXPECT_EQ(s[0],
              QStringLiteral("2 neue Formulare wurden installiert und stehen in der Formular-Auswahl zur Verfügung."));
    EXPECT_EQ(s[1], QStringLiteral("Ein Zeugniskopf wurde installiert und steht unter\r\"Extras>Zeugnisformular "
                                   "anpassen>Zeugniskopf bearbeiten\"\rzur Verfügung."));
    EXPECT_TRUE(s[2].startsWith(QStringLiteral("Sammlung.zip\r\nDiese Einträge der Formularsammlung wurden nicht "
                                               "installiert:\r\n/etc/absolut.zoz (")));
    EXPECT_TRUE(QFile::exists(zoOnly)); // the local archive stays

    struct Case
    {
        QString answer;
        QString message; // start of the one message, empty for none
    };
    const QString damaged = tmp.filePath(QStringLiteral("kaputt.kvz"));
    ASSERT_TRUE(kvtest::writeFile(damaged, "kein Archiv"));
    const QList<Case> cases{
        {QString(), QString()}, // the file dialog was cancelled
        {tmp.filePath(QStringLiteral("fehlt.kvz")),
         QStringLiteral("Die gewünschte Formularsammlung wurde nicht gefunden.")},
        {damaged, QStringLiteral("Die Formularsammlung \"%1\" kann nicht installiert werden.\r\n").arg(damaged)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.answer.toStdString());
        ui.clear();
        ui.answerFile(c.answer);
        d->btFormulardatei->click();
        const QStringList m = shown();
        ASSERT_EQ(m.size(), c.message.isEmpty() ? 0 : 1);
        if (!c.message.isEmpty()) {
            EXPECT_TRUE(m.first().startsWith(c.message)) << m.first().toStdString();
        }
        EXPECT_EQ(ui.busyDepth(), 0);
    }
}

TEST_F(FormDownload, ExecuteTellsSchliessenFromTheCloseBox)
{
    server.set(QStringLiteral("/dl/formulare/ZOL_Formularliste.txt"), QByteArray("A;;ZOL_A.kvz;1"));
    for (const bool viaButton : {true, false}) {
        auto d = dialog();
        kvtest::onNextModal<TfrmDownloadFormulare>([&](TfrmDownloadFormulare *shownDialog) {
            EXPECT_EQ(shownDialog->windowTitle(), QStringLiteral(" ") + Product);
            EXPECT_EQ(entries(shownDialog->cblFormularListe), QStringList{QStringLiteral("A [x]")});
            EXPECT_TRUE(shownDialog->btDownloadAuswahl->isEnabled());
            if (viaButton)
                shownDialog->btnOK->click();
            else
                shownDialog->close();
        });
        EXPECT_EQ(d->Execute(), viaButton);
    }
}
