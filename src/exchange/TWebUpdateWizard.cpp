#include "exchange/TWebUpdateWizard.h"

#include "base/AtomicFile.h"
#include "core/KVProg.h"
#include "core/ProgramRestart.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace kv {

namespace {

const QString Welcome = QStringLiteral("Klicken Sie auf Start, um mit der Updateprüfung zu beginnen...");

QPushButton *wizardButton(const QString &name, const QString &text, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
}

} // namespace

TWebUpdateWizard::TWebUpdateWizard(const ProgramUpdater::Settings &settings, const QString &programFile,
                                   QWidget *parent)
    : QDialog(parent), m_updater(settings), m_programFile(programFile)
{
    setObjectName(QStringLiteral("WebUpdateWizard"));
    setWindowTitle(QStringLiteral("Online-Update"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    QFont arial = font();
    arial.setFamilies({QStringLiteral("Arial"), QStringLiteral("Liberation Sans")});
    setFont(arial);

    lbTitel = new QLabel(this);
    QFont bold = lbTitel->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.2);
    lbTitel->setFont(bold);
    lbText = new QLabel(this);
    lbText->setWordWrap(true);
    lbText->setTextInteractionFlags(Qt::TextSelectableByMouse);
    memWhatsNew = new QPlainTextEdit(this);
    memWhatsNew->setReadOnly(true);
    memWhatsNew->setContextMenuPolicy(Qt::CustomContextMenu);
    lstComponents = new QListWidget(this);
    lstComponents->setObjectName(QStringLiteral("lstComponents"));
    lbCurrent = new QLabel(QStringLiteral("Verlauf Dateidownload"), this);
    pbCurrent = new QProgressBar(this);
    lbTotal = new QLabel(QStringLiteral("Verlauf Update"), this);
    pbTotal = new QProgressBar(this);

    btStart = wizardButton(QStringLiteral("btStart"), QStringLiteral("Start"), this);
    btNext = wizardButton(QStringLiteral("btNext"), QStringLiteral("Weiter"), this);
    btUpdate = wizardButton(QStringLiteral("btUpdate"), QStringLiteral("Update"), this);
    btRestart = wizardButton(QStringLiteral("btRestart"), QStringLiteral("Neu starten"), this);
    btCancel = wizardButton(QStringLiteral("btCancel"), QStringLiteral("Abbruch"), this);
    btExit = wizardButton(QStringLiteral("btExit"), QStringLiteral("Verlassen"), this);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton *b : {btStart, btNext, btUpdate, btRestart, btCancel, btExit})
        buttons->addWidget(b);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lbTitel);
    layout->addWidget(lbText);
    layout->addWidget(memWhatsNew, 1);
    layout->addWidget(lstComponents, 1);
    layout->addWidget(lbCurrent);
    layout->addWidget(pbCurrent);
    layout->addWidget(lbTotal);
    layout->addWidget(pbTotal);
    layout->addStretch();
    layout->addLayout(buttons);

    connect(btStart, &QPushButton::clicked, this, [this] { start(); });
    connect(btNext, &QPushButton::clicked, this, [this] { next(); });
    connect(memWhatsNew, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        QMenu menu(this);
        menu.addAction(QStringLiteral("Anzeigen in Notepad"), this, [this] { showWhatsNewInEditor(); });
        menu.exec(memWhatsNew->mapToGlobal(at));
    });
    connect(btUpdate, &QPushButton::clicked, this, [this] { getUpdate(); });
    connect(btRestart, &QPushButton::clicked, this, [this] { restart(); });
    connect(btCancel, &QPushButton::clicked, &m_updater, &ProgramUpdater::cancel);
    connect(btExit, &QPushButton::clicked, this, &QDialog::reject);
    connect(&m_updater, &ProgramUpdater::fileProgress, this,
            [this](int file, int count, qint64 received, qint64 total) {
                pbCurrent->setRange(0, total > 0 ? 1000 : 0);
                pbCurrent->setValue(total > 0 ? int(received * 1000 / total) : 0);
                pbTotal->setRange(0, count);
                pbTotal->setValue(file - 1);
            });

    m_opener = [](const QString &file) { Prog().ShellOpen(file); };

    show(QStringLiteral("Online-Update"), Welcome, btStart);
    resize(520, 380);
}

TWebUpdateWizard::~TWebUpdateWizard() = default;

void TWebUpdateWizard::show(const QString &title, const QString &text, QPushButton *action)
{
    lbTitel->setText(title);
    lbText->setText(text);
    memWhatsNew->setVisible(false);
    lstComponents->setVisible(false);
    showProgress(false);
    for (QPushButton *b : {btStart, btNext, btUpdate, btRestart, btCancel})
        b->setVisible(b == action);
    btExit->setVisible(action != btCancel);
    // Enter takes the page's one button: its action, or "Verlassen" on a page that ends the wizard (the hidden
    // button of the last page would otherwise stay the default and Enter would do nothing).
    if (QPushButton *def = action ? action : btExit)
        def->setDefault(true);
}

void TWebUpdateWizard::showProgress(bool visible)
{
    for (QWidget *w : std::initializer_list<QWidget *>{lbCurrent, pbCurrent, lbTotal, pbTotal})
        w->setVisible(visible);
}

QString TWebUpdateWizard::text() const
{
    QString all = lbTitel->text() + QLatin1Char('\n') + lbText->text();
    if (memWhatsNew->isVisibleTo(this))
        all += QLatin1Char('\n') + memWhatsNew->toPlainText();
    if (lstComponents->isVisibleTo(this))
        for (int i = 0; i < lstComponents->count(); ++i)
            all += QLatin1Char('\n') + lstComponents->item(i)->text();
    return all;
}

void TWebUpdateWizard::start()
{
    if (m_running)
        return;
    m_running = true;
    show(QStringLiteral("Online-Update"), QStringLiteral("Updateprüfung läuft ..."), btCancel);
    m_check = m_updater.check();
    m_running = false;
    using Status = ProgramUpdater::Status;
    if (m_check.status == Status::CannotConnect) {
        show(QStringLiteral("Konnte den Updateserver nicht erreichen"), m_check.error, nullptr);
        return;
    }
    if (!m_check.ok()) {
        show(QStringLiteral("Kein Update vorhanden auf Server ..."), m_check.error, nullptr);
        if (m_check.status == Status::NoKey && m_offer)
            m_offer(m_check.error);
        return;
    }
    if (!m_check.newer) {
        show(QStringLiteral("Keine neue Version verfügbar."),
             QStringLiteral("Aktuelle Version: ") + m_check.installedVersion, nullptr);
        return;
    }
    show(QStringLiteral("Neue Version gefunden"),
         QStringLiteral("Neue Version verfügbar\n\nAktuelle Version: %1\nNeue Version: %2\n\nWas ist neu?")
             .arg(m_check.installedVersion, m_check.control.version),
         btNext);
    memWhatsNew->setPlainText(m_check.control.whatsNew.join(QLatin1Char('\n')));
    memWhatsNew->setVisible(true);
}

void TWebUpdateWizard::next()
{
    if (m_running || !m_check.ok() || !m_check.newer)
        return;
    show(QStringLiteral("Verfügbare Anwendungskomponenten"), QStringLiteral("Neue Version: ") + m_check.control.version,
         btUpdate);
    lstComponents->clear();
    for (const UpdateControlFile::Entry &e : m_check.control.files)
        lstComponents->addItem(QString(e.target).replace(QLatin1Char('\\'), QLatin1Char('/')));
    lstComponents->setVisible(true);
}

void TWebUpdateWizard::showWhatsNewInEditor()
{
    // A file of its own in the program's private temporary folder, for the system's text editor.
    const QString file = QDir(Prog().TempDir()).filePath(QStringLiteral("Was ist neu.txt"));
    QString reason;
    if (saveAtomically(file, memWhatsNew->toPlainText().toUtf8(), &reason))
        m_opener(file);
}

void TWebUpdateWizard::getUpdate()
{
    if (m_running || !m_check.ok() || !m_check.newer)
        return;
    if (!ProgramUpdater::folderWritable(QFileInfo(m_programFile).absolutePath())) {
        const QString reason = ProgramUpdater::statusText(ProgramUpdater::Status::NotWritable);
        show(QStringLiteral("Fehler beim Download des Updates"), reason, nullptr);
        if (m_offer)
            m_offer(reason);
        return;
    }
    m_running = true;
    show(QStringLiteral("Lade Dateien"), QString(), btCancel);
    showProgress(true);
    const ProgramUpdater::Install done = m_updater.install(m_check.control);
    m_running = false;
    if (!done.ok()) {
        show(QStringLiteral("Fehler beim Download des Updates"), done.error, nullptr);
        return;
    }
    m_installed = true;
    m_updater.sendNotice(m_check.installedVersion); // the version that was running, as the notice tells the maker
    show(QStringLiteral("Update ist komplett ..."), QStringLiteral("Bestätigen Sie den Neustart."), btRestart);
}

void TWebUpdateWizard::restart()
{
    if (!m_installed)
        return;
    ProgramRestart::request(m_programFile, {QStringLiteral("UPDATE")});
    m_restarted = true;
    accept();
}

} // namespace kv
