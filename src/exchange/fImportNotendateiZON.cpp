#include "exchange/fImportNotendateiZON.h"

#include "base/UiService.h"
#include "exchange/ExchangeCheckList.h"
#include "exchange/ExchangeDialogParts.h"
#include "platform/ui/TitleBand.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace kv {

using namespace kv;

TfrmImportNotendateiZON::TfrmImportNotendateiZON(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral(" Datenaustausch mit Fachlehrern"));
    setModal(true);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(TitleBand(QStringLiteral("Zeugnisdaten aus anderer Notendatei (ZON) einlesen")));
    auto *intro = new QLabel(QStringLiteral("Hier können Sie Zensuren und Textbeurteilungen einzelner Fächer aus einer "
                                            "anderen Zensoria-Notendatei  (*.zon) einlesen und in die eigene Datei "
                                            "einfügen."),
                             this);
    intro->setWordWrap(true);
    layout->addWidget(intro);
    auto *body = new QHBoxLayout;
    clImportFelder =
        ExchangeCheckList::create(this, QStringLiteral("alle Fächer auswählen"), QStringLiteral("kein Fach auswählen"));
    clImportFelder->setObjectName(QStringLiteral("clImportFelder"));
    clImportFelder->setMinimumSize(220, 260);
    body->addWidget(clImportFelder);
    const ExchangeDialogParts::SidePanel side = ExchangeDialogParts::createSidePanel(
        this,
        QStringLiteral("In der ausgewählten Notendatei sind die links aufgelisteten Fächer enthalten.\n\nBitte kreuzen "
                       "Sie zunächst alle Fächer an, die in die eigene Datei übernommen werden sollen und klicken Sie "
                       "dann auf Ausführen.\n\nDie Zuordnung der Schüler erfolgt anhand der Datenfelder Name, Vorname, "
                       "Geburtsdatum und Klasse. Diese Angaben müssen in beiden Dateien exakt übereinstimmen."),
        false, false);
    cbSchuelerAdd = side.boxes.schuelerAdd;
    cbFeldAdd = side.boxes.feldAdd;
    cbTextfeldAdd = side.boxes.textfeldAdd;
    cbLeerFelderSkip = side.boxes.leerFelderSkip;
    lbErgebnis = side.result;
    body->addLayout(side.layout);
    layout->addLayout(body);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    btnOK = new QPushButton(QStringLiteral("Ausführen"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setEnabled(false);
    btnOK->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Abbrechen"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
    connect(btnOK, &QPushButton::clicked, this, &TfrmImportNotendateiZON::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

bool TfrmImportNotendateiZON::Execute(const QString &FileName, GradeDocument &doc, const QString &gradeFileMarker)
{
    m_doc = &doc;
    if (!LoadSourceFile(FileName, gradeFileMarker)) {
        ui().messageBox(QString::fromUtf8(ColumnImport::InvalidFileText), ui().productName());
        return false;
    }
    exec();
    return false;
}

bool TfrmImportNotendateiZON::LoadSourceFile(const QString &FileName, const QString &gradeFileMarker)
{
    bool ok = false;
    {
        BusyCursor busy;
        ok = m_import.load(FileName, gradeFileMarker);
    }
    ExchangeCheckList::fill(clImportFelder, m_import.columnTitles());
    btnOK->setEnabled(ok);
    return ok;
}

void TfrmImportNotendateiZON::btnOKClick()
{
    if (!m_doc)
        return;
    const ExchangeDialogParts::OptionBoxes boxes{cbSchuelerAdd, cbFeldAdd, cbTextfeldAdd, cbLeerFelderSkip};
    ExchangeSummary summary;
    {
        BusyCursor busy;
        summary = m_import.transfer(*m_doc, ExchangeCheckList::checkedRows(clImportFelder), boxes.options());
    }
    ExchangeDialogParts::showSummary(lbErgebnis, summary);
    btnCancel->setText(QStringLiteral("Fertig"));
    m_doc->setModified(true);
}

} // namespace kv
