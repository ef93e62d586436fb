#include "exchange/fImportXMLKlassenAuswahl.h"

#include "platform/ui/TitleBand.h"

#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace kv {

using namespace kv;

TfrmImportXMLKlassenAuswahl::TfrmImportXMLKlassenAuswahl(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmImportXMLKlassenAuswahl"));
    setWindowTitle(QStringLiteral(" Schülerdaten importieren"));
    setModal(true);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(TitleBand(QStringLiteral("Schülerdaten aus XML-Datei einlesen")));
    auto *intro = new QLabel(
        QStringLiteral("Hier können Sie Schülerstammdaten im XML-Format (*.xml) aus anderen Programmen übernehmen.\n\n"
                       "Die Importfunktion erkennt XML-Dateien, die mit anderen KVX-Programmen oder dem "
                       "Schülerverwaltungsprogramm DANIS erstellt wurden.\n\nHinweise zur Datenübernahme finden Sie "
                       "in der Anleitung."),
        this);
    intro->setWordWrap(true);
    intro->setFixedWidth(400);
    layout->addWidget(intro);
    auto *group = new QGroupBox(QStringLiteral(" Schüler auswählen "), this);
    auto *groupLayout = new QVBoxLayout(group);
    rbAlle = new QRadioButton(QStringLiteral(" alle Schüler aus der XML-Datei"), group);
    rbAlle->setObjectName(QStringLiteral("rbAlle"));
    rbAlle->setChecked(true);
    groupLayout->addWidget(rbAlle);
    auto *classRow = new QHBoxLayout;
    rbKlasse = new QRadioButton(QStringLiteral(" nur Schüler der Klasse *"), group);
    rbKlasse->setObjectName(QStringLiteral("rbKlasse"));
    eKlasse = new QLineEdit(group);
    eKlasse->setObjectName(QStringLiteral("eKlasse"));
    QFont bold = eKlasse->font();
    bold.setBold(true);
    eKlasse->setFont(bold);
    eKlasse->setFixedWidth(80);
    eKlasse->installEventFilter(this);
    classRow->addWidget(rbKlasse);
    classRow->addWidget(eKlasse);
    classRow->addStretch();
    groupLayout->addLayout(classRow);
    layout->addWidget(group);
    auto *note =
        new QLabel(QStringLiteral("* Wenn hier Sie eine Klasse eintragen, werden nur Schüler dieser Klasse aus "
                                  "der XML-Datei eingelesen."),
                   this);
    note->setWordWrap(true);
    note->setFixedWidth(400);
    layout->addWidget(note);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    btnOK = new QPushButton(QStringLiteral("Weiter"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Abbrechen"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

bool TfrmImportXMLKlassenAuswahl::Execute(const QString &ProposedClass)
{
    eKlasse->setText(ProposedClass);
    if (exec() != QDialog::Accepted)
        return false;
    SelectedKlasse = rbAlle->isChecked() ? QStringLiteral("<alle>") : eKlasse->text();
    return true;
}

bool TfrmImportXMLKlassenAuswahl::eventFilter(QObject *object, QEvent *event)
{
    // typing a class chooses "only this class"; the keys that go on to the next control or close the window
    // (Tab, Enter, Esc) type nothing, so passing through the empty box keeps "all pupils"
    if (object == eKlasse && event->type() == QEvent::KeyPress) {
        switch (static_cast<QKeyEvent *>(event)->key()) {
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Escape:
            break;
        default:
            rbKlasse->setChecked(true);
        }
    }
    return QDialog::eventFilter(object, event);
}

} // namespace kv
