#include "reports/fDownloadFormulare.h"

#include "base/UiService.h"
#include "core/GradeDocument.h"
#include "core/KVFile.h"
#include "core/KVProg.h"
#include "core/KVText.h"
#include "platform/ui/DownloadProgressDialog.h"
#include "reportcore/FormCollectionList.h"
#include "reportcore/LocalFormCollectionInstall.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace kv {

namespace {

const QString NoCollection = QStringLiteral("<keine Formularsammlung gefunden>");
const QString CrLf = QStringLiteral("\r\n");
const QString NotDownloaded = QStringLiteral("Die ausgewählte Formularsammlung konnte nicht heruntergeladen werden.");
const QString NoServer =
    QStringLiteral("Es ist kein Formularserver eingerichtet: In den Einstellungen des Programms fehlt die Adresse des "
                   "Formularservers (Abschnitt \"Programm\", Schlüssel \"%1\").");

const QString BadServer =
    QStringLiteral("Die Adresse des Formularservers in den Einstellungen des Programms (Abschnitt \"Programm\", "
                   "Schlüssel \"%1\") ist keine gültige HTTP- oder HTTPS-Adresse: %2");

// Why no address could be formed from the setting key with the value base: none set up, or one that is unusable.
QString serverProblem(const QString &key, const QString &base)
{
    return base.trimmed().isEmpty() ? NoServer.arg(key) : BadServer.arg(key, base.trimmed());
}

QString downloadFolder(const QString &name)
{
    const QString temp = Prog().TempDir();
    return temp.isEmpty() ? QString() : temp + name + QLatin1Char('/');
}

// The download folders lie in the program's private temporary folder: they go at once, not into the trash.
void removeDownloadFolder(const QString &folder)
{
    if (!folder.isEmpty() && folder.startsWith(Prog().TempDir()))
        QDir(folder).removeRecursively();
}

QPushButton *button(const QString &name, const QString &text, const QString &hint, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setToolTip(hint);
    b->setAutoDefault(false);
    return b;
}

} // namespace

TfrmDownloadFormulare::TfrmDownloadFormulare(QWidget *parent) : QDialog(parent ? parent : ui().parentWidget())
{
    setObjectName(QStringLiteral("frmDownloadFormulare"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    auto *title = new QLabel(QStringLiteral("Formulare installieren"), this);
    title->setObjectName(QStringLiteral("lblTitel"));
    QFont titleFont = title->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.4);
    titleFont.setBold(true);
    title->setFont(titleFont);
    title->setContentsMargins(12, 10, 12, 10);

    auto *panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("pnlWeiss"));
    panel->setAutoFillBackground(true);
    QPalette white = panel->palette();
    white.setColor(QPalette::Window, Qt::white);
    panel->setPalette(white);

    // 1. the list of the form server
    auto *group1 =
        new QGroupBox(QStringLiteral(" 1. Möglichkeit:   Ausgewählte Formularsammlungen direkt herunterladen "), panel);
    auto *label1 =
        new QLabel(QStringLiteral("Bitte gewünschte Formularsammlungen ankreuzen und auf Download klicken"), group1);
    cblFormularListe = new QListWidget(group1);
    cblFormularListe->setObjectName(QStringLiteral("cblFormularListe"));
    cblFormularListe->setMinimumHeight(150);
    btDownloadAuswahl = button(QStringLiteral("btDownloadAuswahl"), QStringLiteral("Download"),
                               QStringLiteral("Die angekreuzten Formularsammlungen\nvom Formularserver "
                                              "herunterladen\nund in die Formularsammlung einfügen."),
                               group1);
    auto *grid1 = new QGridLayout(group1);
    grid1->addWidget(label1, 0, 0, 1, 2);
    grid1->addWidget(cblFormularListe, 1, 0);
    grid1->addWidget(btDownloadAuswahl, 1, 1, Qt::AlignBottom);

    // 2. one collection by its form number
    auto *group2 =
        new QGroupBox(QStringLiteral("2. Möglichkeit:   Formulare/Zeugniskopf mit Formular-Nr. herunterladen "), panel);
    auto *label2 = new QLabel(QStringLiteral("Formular-Nr."), group2);
    efmCode = new QLineEdit(group2);
    efmCode->setObjectName(QStringLiteral("efmCode"));
    label2->setBuddy(efmCode);
    btDownload = button(QStringLiteral("btDownload"), QStringLiteral("Download"),
                        QStringLiteral("Die Formularsammlung mit der angegebenen Nr.\nvom Formularserver "
                                       "herunterladen\nund in die Formularsammlung einfügen."),
                        group2);
    btDownload->setEnabled(false);
    auto *row2 = new QHBoxLayout(group2);
    row2->addWidget(label2);
    row2->addWidget(efmCode, 1);
    row2->addWidget(btDownload);

    // 3. a local archive
    auto *group3 =
        new QGroupBox(QStringLiteral("3. Möglichkeit:   Formulare/Zeugniskopf aus Formulardatei installieren"), panel);
    auto *label3 = new QLabel(QStringLiteral("Formulardatei auswählen"), group3);
    btFormulardatei = button(QStringLiteral("btFormulardatei"), QStringLiteral("Auswahl"), QString(), group3);
    auto *row3 = new QHBoxLayout(group3);
    row3->addWidget(label3, 1);
    row3->addWidget(btFormulardatei);

    auto *panelLayout = new QVBoxLayout(panel);
    panelLayout->addWidget(group1);
    panelLayout->addWidget(group2);
    panelLayout->addWidget(group3);

    btDataDirOpen = button(QStringLiteral("btDataDirOpen"), QStringLiteral("Formularordner öffnen"),
                           QStringLiteral("Formularordner im Windows-Explorer öffnen\nIn diesem Ordner sind die "
                                          "Formulare gespeichert."),
                           this);
    btnOK = button(QStringLiteral("btnOK"), QStringLiteral("Schließen"), QString(), this);
    btnOK->setDefault(true);
    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(12, 8, 12, 10);
    buttons->addWidget(btDataDirOpen);
    buttons->addStretch();
    buttons->addWidget(btnOK);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(title);
    layout->addWidget(panel, 1);
    layout->addLayout(buttons);

    connect(cblFormularListe, &QListWidget::itemChanged, this, [this] { cblFormularListeClickCheck(); });
    connect(btDownloadAuswahl, &QPushButton::clicked, this, [this] { btDownloadAuswahlClick(); });
    connect(efmCode, &QLineEdit::textChanged, this, [this] { efmCodeChange(); });
    connect(btDownload, &QPushButton::clicked, this, [this] { btDownloadClick(); });
    connect(btFormulardatei, &QPushButton::clicked, this, [this] { btFormulardateiClick(); });
    connect(btDataDirOpen, &QPushButton::clicked, this, [this] { btDataDirOpenClick(); });
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);

    resize(560, sizeHint().height());
    setFixedSize(size());
}

TfrmDownloadFormulare::~TfrmDownloadFormulare() = default;

bool TfrmDownloadFormulare::AnyChecked(const QListWidget *list)
{
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->checkState() == Qt::Checked)
            return true;
    return false;
}

bool TfrmDownloadFormulare::Execute()
{
    setWindowTitle(QStringLiteral(" ") + Prog().ProductName);
    ForceFolder(Prog().FormsDir());
    LoadFormularliste();
    return exec() == QDialog::Accepted;
}

HttpDownloader::Result TfrmDownloadFormulare::download(const QUrl &url, const QString &targetFile, qint64 maxBytes)
{
    HttpDownloader downloader;
    downloader.setTimeout(m_timeoutMs);
    downloader.setMaxBytes(maxBytes);
    DownloadProgressDialog progress(this);
    connect(&downloader, &HttpDownloader::progress, &progress, &DownloadProgressDialog::setProgress);
    connect(&progress, &DownloadProgressDialog::cancelRequested, &downloader, &HttpDownloader::cancel);
    progress.start(QFileInfo(targetFile).fileName());
    progress.show();
    const HttpDownloader::Result result = downloader.fetchToFile(url, targetFile);
    progress.finish();
    progress.hide();
    return result;
}

void TfrmDownloadFormulare::LoadFormularliste()
{
    const QString folder = downloadFolder(QStringLiteral("Download_ZO"));
    const QString target = folder + FormCollectionList::ListFileName;
    const QUrl url = FormCollectionList::serverUrl(Prog().DownloadServer, FormCollectionList::ListPath);
    bool loaded = false;
    QString problem;
    if (url.isEmpty()) {
        problem = serverProblem(QStringLiteral("Downloadserver"), Prog().DownloadServer);
    } else if (!folder.isEmpty() && ForceFolder(folder)) {
        download(url, target, FormCollectionList::kMaxBytes);
        QFile file(target);
        if (file.exists() && file.open(QIODevice::ReadOnly)) {
            const FormCollectionList::ReadResult list =
                FormCollectionList::read(file.read(FormCollectionList::kMaxBytes + 1));
            file.close();
            if (list.ok) {
                Formularliste = list.lines;
                const QSignalBlocker block(cblFormularListe);
                cblFormularListe->clear();
                for (const FormCollectionList::Entry &e : list.entries) {
                    auto *item = new QListWidgetItem(e.name, cblFormularListe);
                    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
                    item->setCheckState(e.checked ? Qt::Checked : Qt::Unchecked);
                }
                cblFormularListe->setEnabled(true);
                loaded = true;
            } else {
                problem = list.error;
            }
        }
        QFile::remove(target);
    }
    if (!loaded) {
        Formularliste.clear();
        btDownloadAuswahl->setEnabled(false);
        cblFormularListe->setEnabled(false);
        {
            const QSignalBlocker block(cblFormularListe);
            cblFormularListe->clear();
            cblFormularListe->addItem(NoCollection);
        }
        TaskDialog d;
        d.title = QStringLiteral("Fehler");
        d.instruction = QStringLiteral("Formulardownload nicht möglich");
        if (url.isEmpty()) {
            d.content = problem + QStringLiteral("<BR><BR>Formulare aus \"Formulardateien\" können Sie trotzdem "
                                                 "installieren.");
        } else {
            d.content = QStringLiteral(
                "Es konnte keine aktuelle Formularliste vom Formularserver heruntergeladen werden.<BR><BR>Bitte "
                "überprüfen Sie die Internetverbindung und wiederholen Sie den Vorgang.<BR><BR>Auf Rechnern ohne "
                "Internetzugang können Sie Formulare aus \"Formulardateien\" installieren.");
            if (!problem.isEmpty())
                d.content += QStringLiteral("<BR><BR>") + problem;
        }
        d.standardButtons = ButtonOk;
        d.icon = DialogIcon::Information;
        ui().taskDialog(d);
    }
    btDownloadAuswahl->setEnabled(AnyChecked(cblFormularListe));
}

bool TfrmDownloadFormulare::DownloadSammlung(const QString &name)
{
    const QString plain = FormCollectionList::plainFileName(name);
    QString shown = plain;
    if (shown.isEmpty())
        for (QChar c : name)
            if (c.unicode() >= 0x20 && c.unicode() != 0x7F)
                shown.append(c);
    const FormCollectionList::Location where = FormCollectionList::location(plain);
    const QString base = where.server == FormCollectionList::Server::Web ? Prog().WebServer : Prog().DownloadServer;
    const QUrl url = FormCollectionList::serverUrl(base, where.path);
    if (url.isEmpty()) {
        ui().messageBox(shown + CrLf + NotDownloaded + CrLf + CrLf +
                        serverProblem(where.server == FormCollectionList::Server::Web
                                          ? QStringLiteral("Webserver")
                                          : QStringLiteral("Downloadserver"),
                                      base));
        return false;
    }
    const QString folder = downloadFolder(QStringLiteral("Download_ZOL"));
    const QString target = folder + plain;
    if (plain.isEmpty() || folder.isEmpty() || !ForceFolder(folder)) {
        ui().messageBox(shown + CrLf + NotDownloaded);
        return false;
    }
    download(url, target, m_maxBytes);
    if (!QFileInfo::exists(target)) {
        ui().messageBox(shown + CrLf + NotDownloaded);
        removeDownloadFolder(folder);
        return false;
    }
    bool complete = true;
    {
        const BusyCursor busy;
        FormCollectionInstaller::Target into;
        into.formsDir = Prog().FormsDir();
        into.headerFile = m_headerFile;
        into.formsOnlyWhenWritable = true;
        const FormCollectionInstaller::Result result = FormCollectionInstaller::installFile(target, plain, into);
        complete = LocalFormCollectionInstall::reportLosses(shown, result);
        if (result.headerInstalled) {
            TaskDialog d;
            d.title = Prog().ProductName;
            d.instruction = QStringLiteral("Zeugniskopf wurde installiert.");
            d.content = QStringLiteral(
                "Ein Zeugniskopf wurde installiert und steht unter <i>Extras>Formulare anpassen>Zeugniskopf "
                "bearbeiten</i> zur Verfügung.<br><br>Wenn Sie beim Anlegen von neuen Zeugnissen (Datei>Neue "
                "Zeugnisse anlegen) ankreuzen <b>Eigener Zeugniskopf</b>,wird dieser Kopf anstelle des "
                "Standardkopfes in das ausgewählte Formular eingefügt.");
            d.standardButtons = ButtonOk;
            d.icon = DialogIcon::Information;
            ui().taskDialog(d);
        }
        QFile::remove(target);
        removeDownloadFolder(folder);
    }
    return complete;
}

void TfrmDownloadFormulare::btDownloadAuswahlClick()
{
    QStringList failed;
    for (int i = 0; i < cblFormularListe->count(); ++i) {
        if (cblFormularListe->item(i)->checkState() != Qt::Checked)
            continue;
        const QString line = i < Formularliste.size() ? Formularliste.at(i) : QString();
        const QString archive = GetField(line, QLatin1Char(';'), 3);
        if (!DownloadSammlung(archive))
            failed.append(cblFormularListe->item(i)->text());
    }
    TaskDialog d;
    d.title = Prog().ProductName;
    d.standardButtons = ButtonOk;
    if (failed.isEmpty()) {
        d.instruction = QStringLiteral("Formulare wurden installiert.");
        d.content = QStringLiteral("Die ausgewählten Formulare wurden heruntergeladen und im Formularordner des "
                                   "Programms installiert.<BR><BR>Sie stehen jetzt in der Formularsammlung zur "
                                   "Verfügung.");
        d.icon = DialogIcon::Information;
    } else {
        // A summary after a failure names the failure.
        d.instruction = QStringLiteral("Nicht alle Formulare wurden installiert.");
        d.content = QStringLiteral("Diese Formularsammlungen konnten nicht heruntergeladen oder nicht vollständig "
                                   "installiert werden:<BR><BR>") +
                    failed.join(QStringLiteral("<BR>")) +
                    QStringLiteral("<BR><BR>Die übrigen ausgewählten Formulare stehen in der Formularsammlung zur "
                                   "Verfügung.");
        d.icon = DialogIcon::Warning;
    }
    ui().taskDialog(d);
}

void TfrmDownloadFormulare::btDownloadClick()
{
    if (efmCode->text().isEmpty())
        return;
    DownloadSammlung(FormCollectionList::formNumberArchive(efmCode->text()));
}

void TfrmDownloadFormulare::btFormulardateiClick()
{
    LocalFormCollectionInstall::Options how;
    how.formsDir = Prog().FormsDir();
    how.headerFile = m_headerFile;
    LocalFormCollectionInstall::run(how);
}

void TfrmDownloadFormulare::btDataDirOpenClick()
{
    if (Prog().CheckAdminPassword())
        Prog().ShellOpen(Prog().FormsDir());
}

void TfrmDownloadFormulare::cblFormularListeClickCheck()
{
    btDownloadAuswahl->setEnabled(AnyChecked(cblFormularListe));
}

void TfrmDownloadFormulare::efmCodeChange()
{
    btDownload->setEnabled(!efmCode->text().isEmpty());
}

bool ShowFormDownload(QWidget *parent, const GradeDocument &doc)
{
    TfrmDownloadFormulare dialog(parent);
    dialog.setHeaderFile(doc.ZeugniskopfDatei);
    return dialog.Execute();
}

} // namespace kv
