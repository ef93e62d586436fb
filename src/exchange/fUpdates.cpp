#include "exchange/fUpdates.h"

#include "base/UiService.h"
#include "core/GradeDocument.h"
#include "core/KVFile.h"
#include "core/KVProg.h"
#include "core/ProgramRestart.h"
#include "exchange/TWebUpdateWizard.h"
#include "platform/net/ProgramUpdater.h"
#include "platform/ui/TitleBand.h"
#include "reportcore/LocalFormCollectionInstall.h"

#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace kv {

namespace {

const QString CrLf = QStringLiteral("\r\n");

QPushButton *button(const QString &name, const QString &text, const QString &hint, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setToolTip(hint);
    b->setAutoDefault(false);
    return b;
}

QLabel *label(const QString &text, QWidget *parent, bool bold = false)
{
    auto *l = new QLabel(text, parent);
    l->setWordWrap(true);
    if (bold) {
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
    }
    return l;
}

} // namespace

TfrmUpdates::TfrmUpdates(GradeDocument &doc, QWidget *parent)
    : QDialog(parent ? parent : ui().parentWidget()), m_doc(doc)
{
    setObjectName(QStringLiteral("frmUpdates"));
    // Closed only through its own button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    m_opener = [](const QString &target) { Prog().ShellOpen(target); };

    pgc = new QTabWidget(this);
    pgc->setObjectName(QStringLiteral("pgc"));

    // Programmupdate
    auto *tbsProgramm = new QWidget;
    tbsProgramm->setObjectName(QStringLiteral("tbsProgramm"));
    btProgrammUpdate = button(QStringLiteral("btProgrammUpdate"), QStringLiteral(" Update suchen"),
                              QStringLiteral("Automatisches Online-Update starten"), tbsProgramm);
    btProgrammUpdate->setMinimumHeight(32);
    auto *programm = new QVBoxLayout(tbsProgramm);
    programm->addWidget(label(QStringLiteral("Online-Update"), tbsProgramm, true));
    programm->addWidget(label(
        QStringLiteral("Hier können Sie Programmupdates direkt über das Internet herunterladen und automatisch "
                       "installieren.\n\nKlicken Sie auf [Update suchen], um zu prüfen, ob ein neues Updates "
                       "verfügar ist.\nAnschließend können Sie entscheiden, ob Sie dieses installieren möchten.\n\n"
                       "Nach dem Update wird das Programm einmal automatisch neu gestartet.\n\nDie Installation von "
                       "Programmupdates muss von einem Windows-Administrator ausgeführt werden."),
        tbsProgramm));
    auto *updateRow = new QHBoxLayout;
    updateRow->addStretch();
    updateRow->addWidget(btProgrammUpdate);
    programm->addLayout(updateRow);
    programm->addStretch();
    programm->addWidget(label(QStringLiteral("Die neuesten Programme, weitere Formulare und Informationen finden Sie "
                                             "auf der Internetseite von ") +
                                  QLatin1String(MakerName) + QLatin1Char('.'),
                              tbsProgramm, true));
    pgc->addTab(tbsProgramm, QStringLiteral("Programmupdate"));

    // Formulare
    auto *tbsFormulare = new QWidget;
    tbsFormulare->setObjectName(QStringLiteral("tbsFormulare"));
    auto *formulare = new QVBoxLayout(tbsFormulare);
    formulare->addWidget(label(QStringLiteral("Neue Formulare/Zeugniskopf"), tbsFormulare, true));
    formulare->addWidget(
        label(QStringLiteral("Hier können Sie neue Zeugnisformulare und Zeugnisköpfe installieren.\nKlicken Sie auf "
                             "[Download], um neue Formulare direkt aus dem Internet herunterzuladen\noder klicken Sie "
                             "auf [Auswählen], um die Formulare aus einer Formulardatei von Diskette, USB-Stick oder "
                             "CDzu installieren."),
              tbsFormulare));
    auto *group1 = new QGroupBox(QStringLiteral("1. Möglichkeit: Download "), tbsFormulare);
    btDownload =
        button(QStringLiteral("btDownload"), QStringLiteral("Download"),
               QStringLiteral("Download starten\r\n\r\n(Der Computer muss mit dem Internet verbunden sein)"), group1);
    auto *row1 = new QHBoxLayout(group1);
    row1->addWidget(label(QStringLiteral("Formulare oder Zeugniskopf herunterladen"), group1), 1);
    row1->addWidget(btDownload);
    auto *group2 = new QGroupBox(QStringLiteral("2. Möglichkeit: Installation aus Formulardatei "), tbsFormulare);
    btFormulardateiInstallieren =
        button(QStringLiteral("btFormulardateiInstallieren"), QStringLiteral(" Auswählen"),
               QStringLiteral("Formulardatei (*.kvz) öffnen und Formulare installieren"), group2);
    auto *row2 = new QHBoxLayout(group2);
    row2->addWidget(label(QStringLiteral("Formulardatei auswählen (Dateiendung *.kvz)"), group2), 1);
    row2->addWidget(btFormulardateiInstallieren);
    btDataDirOpen = button(QStringLiteral("btDataDirOpen"), QStringLiteral("Formularordner öffnen"),
                           QStringLiteral("Formularordner im Windows-Explorer öffnen\r\nIn diesem Ordner sind die "
                                          "Formulare gespeichert."),
                           tbsFormulare);
    auto *dataRow = new QHBoxLayout;
    dataRow->addStretch();
    dataRow->addWidget(btDataDirOpen);
    formulare->addWidget(group1);
    formulare->addWidget(group2);
    formulare->addLayout(dataRow);
    formulare->addStretch();
    pgc->addTab(tbsFormulare, QStringLiteral("Formulare"));

    lbAktuelleVersion = new QLabel(this);
    lbAktuelleVersion->setObjectName(QStringLiteral("lbAktuelleVersion"));
    btClose =
        button(QStringLiteral("btClose"), QStringLiteral(" Schließen"), QStringLiteral("Fenster schließen"), this);
    btClose->setDefault(true);
    auto *bottom = new QHBoxLayout;
    bottom->setContentsMargins(12, 8, 12, 10);
    bottom->addWidget(lbAktuelleVersion);
    bottom->addStretch();
    bottom->addWidget(btClose);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(TitleBand(QStringLiteral("Softwareupdates")));
    auto *body = new QVBoxLayout;
    body->setContentsMargins(10, 10, 10, 0);
    body->addWidget(pgc, 1);
    layout->addLayout(body, 1);
    layout->addLayout(bottom);

    connect(btClose, &QPushButton::clicked, this, [this] { btCloseClick(); });
    connect(btProgrammUpdate, &QPushButton::clicked, this, [this] { btProgrammUpdateClick(); });
    connect(btDownload, &QPushButton::clicked, this, [this] { btDownloadClick(); });
    connect(btFormulardateiInstallieren, &QPushButton::clicked, this, [this] { btFormulardateiInstallierenClick(); });
    connect(btDataDirOpen, &QPushButton::clicked, this, [this] { btDataDirOpenClick(); });

    setWindowTitle(QStringLiteral(" ") + Prog().ProductName);
    lbAktuelleVersion->setText(QStringLiteral("Installierte Version:    ") +
                               ProgramUpdater::installedVersion(Prog().ProgramDir(), Prog().ProductVersion));
    resize(540, 430);
}

TfrmUpdates::~TfrmUpdates() = default;

bool TfrmUpdates::Execute()
{
    return exec() == QDialog::Accepted;
}

void TfrmUpdates::btCloseClick()
{
    accept();
}

void TfrmUpdates::reject()
{
    // Closed only through "Schließen": Escape does nothing.
}

namespace {

// The update settings of the program environment; the notice after an update only once the update was started.
ProgramUpdater::Settings updateSettings(bool postUpdateInfo)
{
    const TKVProg &p = Prog();
    ProgramUpdater::Settings s;
    s.updateServer = p.UpdateServer;
    s.publicKey = p.UpdateKey;
    s.noticeServer = postUpdateInfo ? p.DownloadServer : QString();
    s.productName = p.ProductName;
    s.builtInVersion = p.ProductVersion;
    s.folders.programDir = p.ProgramDir();
    s.folders.dataDir = p.DataDir();
    s.folders.formsDir = p.FormsDir();
    return s;
}

} // namespace

void TfrmUpdates::offerDownloadPage(const QString &reason)
{
    // No address is guessed: without one set up, the teacher learns where it goes.
    const QString page = Prog().DownloadPage.trimmed();
    if (page.isEmpty()) {
        ui().messageBox(reason + CrLf + CrLf +
                            QStringLiteral("Für die Download-Seite ist keine Adresse eingerichtet. Die Adresse kann "
                                           "in den Einstellungen im Abschnitt \"Programm\" unter "
                                           "\"AdresseDownloadseite\" eingetragen werden."),
                        Prog().ProductName, ButtonOk, DialogIcon::Information);
        return;
    }
    if (ui().messageBox(reason + CrLf + CrLf + QStringLiteral("Möchten Sie die Download-Seite öffnen?"),
                        Prog().ProductName, ButtonYes | ButtonNo, DialogIcon::Question) == ResultYes)
        m_opener(page);
}

void TfrmUpdates::btProgrammUpdateClick()
{
    const QString programDir = Prog().ProgramDir();
    if (!CanWriteFolder(programDir, true)) {
        offerDownloadPage(ProgramUpdater::statusText(ProgramUpdater::Status::NotWritable));
        return;
    }
    m_postUpdateInfo = true;
    // The update works in the program folder; afterwards the folder the program worked in before is current
    // again, or every later file dialog without a folder of its own would open in the program folder.
    const QString before = QDir::currentPath();
    QDir::setCurrent(programDir);
    {
        TWebUpdateWizard wizard(updateSettings(m_postUpdateInfo), Prog().ProgramFileName(), this);
        wizard.setDownloadPageOffer([this](const QString &reason) { offerDownloadPage(reason); });
        if (m_wizardHook)
            m_wizardHook(wizard);
        else
            wizard.exec();
    }
    QDir::setCurrent(before);
    // "Neu starten": this dialog makes way, so that the main window can end the program.
    if (ProgramRestart::requested())
        accept();
}

void TfrmUpdates::btDownloadClick()
{
    if (m_formDownload)
        m_formDownload(this);
}

void TfrmUpdates::btFormulardateiInstallierenClick()
{
    LocalFormCollectionInstall::Options how;
    how.formsDir = Prog().FormsDir();
    how.headerFile = m_doc.ZeugniskopfDatei;
    how.requireWritableFormsDir = true;
    if (LocalFormCollectionInstall::run(how).headerInstalled)
        m_doc.EigenerZeugniskopf = true;
}

void TfrmUpdates::btDataDirOpenClick()
{
    if (Prog().CheckAdminPassword())
        m_opener(Prog().FormsDir());
}

} // namespace kv
