#include "exchange/fImportDBase.h"

#include "base/UiService.h"
#include "core/GradeDocument.h"
#include "exchange/DbasePupilImport.h"
#include "exchange/fImportMessage.h"
#include "platform/ui/TitleBand.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

using namespace kv;

TfrmImportDBase::TfrmImportDBase(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmImportDBase"));
    setWindowTitle(QStringLiteral(" Datenimport"));
    setModal(true);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(TitleBand(QStringLiteral("Schülerdaten aus dBase-Datei einlesen")));
    auto *intro = new QLabel(
        QStringLiteral("Hier können Sie Schülerstammdaten im dBase-Format (*.dbf) aus anderen Programmen übernehmen. "
                       "Wählen Sie zunächst die dBase-Datei und eine darin vorhandene Klasse aus und klicken Sie dann "
                       "auf \"Daten einlesen\".\n\nHinweise zur Datenübernahme finden Sie in der Anleitung."),
        this);
    intro->setWordWrap(true);
    intro->setFixedWidth(420);
    layout->addWidget(intro);
    layout->addSpacing(8);

    auto *grid = new QGridLayout;
    QFont bold = font();
    bold.setBold(true);
    auto *step1 = new QLabel(QStringLiteral("1."), this);
    step1->setFont(bold);
    btImportFile = new QPushButton(QStringLiteral("dBase-Datei auswählen"), this);
    btImportFile->setObjectName(QStringLiteral("btImportFile"));
    btImportFile->setToolTip(QStringLiteral("in der dBase-Datei befinden sich die Schülerdaten"));
    grid->addWidget(step1, 0, 0);
    grid->addWidget(btImportFile, 0, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Datei"), this), 1, 1);
    lbImportFile = new QLabel(QStringLiteral("<Dateiname>"), this);
    lbImportFile->setObjectName(QStringLiteral("lbImportFile"));
    lbImportFile->setTextFormat(Qt::PlainText);
    lbImportFile->setFont(bold);
    lbImportFile->setToolTip(QStringLiteral("Quelldatei"));
    grid->addWidget(lbImportFile, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Klasse"), this), 2, 1);
    cbKlasse = new QComboBox(this);
    cbKlasse->setObjectName(QStringLiteral("cbKlasse"));
    cbKlasse->setEditable(true);
    cbKlasse->addItem(DbasePupilImport::allClasses());
    cbKlasse->setToolTip(QStringLiteral("nur Schüler der angegebenen Klasse einlesen, oder <alle> für alle Klassen"));
    grid->addWidget(cbKlasse, 2, 2);
    grid->addWidget(new QLabel(QStringLiteral("Zeichensatz"), this), 3, 1);
    cbZeichensatz = new QComboBox(this);
    cbZeichensatz->setObjectName(QStringLiteral("cbZeichensatz"));
    cbZeichensatz->addItems({QStringLiteral("OEM"), QStringLiteral("ANSI")});
    cbZeichensatz->setToolTip(QStringLiteral("ändern Sie diese Einstellung,\nwenn Umlaute falsch dargestellt werden."));
    grid->addWidget(cbZeichensatz, 3, 2);
    auto *step2 = new QLabel(QStringLiteral("2."), this);
    step2->setFont(bold);
    btImport = new QPushButton(QStringLiteral("Daten einlesen"), this);
    btImport->setObjectName(QStringLiteral("btImport"));
    btImport->setToolTip(QStringLiteral("Datenimport starten"));
    grid->addWidget(step2, 4, 0);
    grid->addWidget(btImport, 4, 1, 1, 2);
    grid->setColumnStretch(2, 1);
    layout->addLayout(grid);

    ProgressBar = new QProgressBar(this);
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    ProgressBar->setTextVisible(false);
    ProgressBar->hide();
    layout->addWidget(ProgressBar);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    btOK = new QPushButton(QStringLiteral("&Schließen"), this);
    btOK->setObjectName(QStringLiteral("btOK"));
    btOK->setToolTip(QStringLiteral("Fenster schließen"));
    btOK->setDefault(true);
    buttons->addWidget(btOK);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(btImportFile, &QPushButton::clicked, this, &TfrmImportDBase::btImportFileClick);
    connect(btImport, &QPushButton::clicked, this, &TfrmImportDBase::btImportClick);
    connect(btOK, &QPushButton::clicked, this, &QDialog::accept);
}

bool TfrmImportDBase::Execute(GradeDocument &doc)
{
    m_doc = &doc;
    ImportFileName.clear();
    LastDir.clear();
    btImport->setEnabled(false);
    const bool ok = exec() == QDialog::Accepted;
    m_doc = nullptr;
    return ok;
}

void TfrmImportDBase::btImportFileClick()
{
    btImport->setEnabled(false);
    FileDialogRequest request;
    request.initialDir = LastDir;
    request.title = QStringLiteral("dBase-Datei öffnen");
    request.filter = QStringLiteral("dBase IV (*.dbf)|*.dbf");
    request.defaultSuffix = QStringLiteral("dbf");
    request.fileName = QStringLiteral("*.dbf");
    ImportFileName = ui().openFileName(request);
    if (!ImportFileName.isEmpty()) {
        btImport->setEnabled(true);
        LastDir = QFileInfo(ImportFileName).absolutePath();
    }
    lbImportFile->setText(QFileInfo(ImportFileName).fileName());
    if (!ImportFileName.isEmpty() && QFileInfo(ImportFileName).isFile())
        LoadClasses();
}

void TfrmImportDBase::LoadClasses()
{
    cbKlasse->clear();
    BusyCursor busy;
    if (m_table.loadFile(ImportFileName)) {
        m_table.setCodePage(m_codePage);
        cbKlasse->addItems(DbasePupilImport::classes(m_table));
    }
    cbKlasse->insertItem(0, DbasePupilImport::allClasses());
    cbKlasse->setCurrentIndex(0);
}

void TfrmImportDBase::btImportClick()
{
    ClassFilter = cbKlasse->currentText();
    QWidget *const focused = focusWidget();
    btImport->setEnabled(false);
    btOK->setEnabled(false);
    if (!ImportFileName.isEmpty() && QFileInfo(ImportFileName).isFile())
        DoImport();
    btImport->setEnabled(true);
    btOK->setEnabled(true);
    // the keyboard goes back where it was; disabling the buttons had passed it on to "dBase-Datei auswählen",
    // so that Enter after the import opened the file dialog
    if (focused && focused->isEnabled())
        focused->setFocus(Qt::OtherFocusReason);
}

void TfrmImportDBase::DoImport()
{
    if (ImportFileName.isEmpty() || !m_doc)
        return;
    PupilImportResult result;
    {
        BusyCursor busy;
        m_codePage = cbZeichensatz->currentIndex() == 0 ? CodePage::Cp850 : CodePage::Windows1252;
        if (!m_table.loadFile(ImportFileName)) {
            result.error = m_table.errorString();
        } else {
            m_table.setCodePage(m_codePage);
            ProgressBar->setRange(0, qMax(1, m_table.recordCount()));
            ProgressBar->setValue(0);
            ProgressBar->show();
            m_importing = true;
            m_stopRequested = false;
            // while the records are read only Esc counts: a click or key reaching the dialog now would start
            // its commands inside the running import ("dBase-Datei auswählen" would read another table in
            // the middle of it)
            QCoreApplication::instance()->installEventFilter(this);
            const auto stop = [this] {
                // lets a pressed Esc arrive; the buttons are disabled meanwhile
                QCoreApplication::processEvents();
                return m_stopRequested;
            };
            result = DbasePupilImport::run(*m_doc, m_table, ClassFilter, stop,
                                           [this](int rec) { ProgressBar->setValue(rec + 1); });
            QCoreApplication::instance()->removeEventFilter(this);
            m_importing = false;
            ProgressBar->hide();
        }
    }
    QString summary;
    if (result.error.isEmpty()) {
        ui().beep();
        summary = QStringLiteral("Datenübernahme aus dBase-Datei abgeschlossen.");
    } else {
        ui().messageBox(QStringLiteral("Fehler beim Einlesen der Daten.\n\n") + result.error, QString(), ButtonOk,
                        DialogIcon::Error);
        summary = QStringLiteral("Datenübernahme aus dBase-Datei fehlgeschlagen:\n") + result.error;
    }
    summary += QStringLiteral("\n\nSchüler eingefügt: %1\nSchüler bereits vorhanden: %2")
                   .arg(result.inserted)
                   .arg(result.found);
    TfrmImportMessage::ShowSummary(this, summary, result.log);
}

bool TfrmImportDBase::eventFilter(QObject *watched, QEvent *event)
{
    if (!m_importing)
        return QDialog::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::KeyPress:
        if (static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape)
            m_stopRequested = true;
        return true;
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
        return true;
    case QEvent::Close:
        // the window stays until the import has ended
        if (watched == this) {
            event->ignore();
            return true;
        }
        return false;
    default:
        return false;
    }
}

void TfrmImportDBase::keyPressEvent(QKeyEvent *event)
{
    if (m_importing) {
        if (event->key() == Qt::Key_Escape)
            m_stopRequested = true;
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
