#include "exchange/fExportNotendateiXML.h"

#include "base/UiService.h"
#include "core/GradeDocument.h"
#include "core/KVMail.h"
#include "core/KVProg.h"
#include "core/KVSound.h"
#include "exchange/ExchangeCheckList.h"
#include "exchange/ExchangeExport.h"
#include "platform/ui/TitleBand.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

using namespace kv;

TfrmExportNotendateiXML::TfrmExportNotendateiXML(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral(" Datenaustausch"));
    setModal(true);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(TitleBand(QStringLiteral("Zeugnisnoten zur Weitergabe speichern")));
    auto *body = new QHBoxLayout;
    auto *left = new QVBoxLayout;
    clSchueler = ExchangeCheckList::create(this, QStringLiteral("alle Schüler auswählen"),
                                           QStringLiteral("keinen Schüler auswählen"));
    clSchueler->setObjectName(QStringLiteral("clSchueler"));
    clSchueler->setMinimumSize(260, 300);
    left->addWidget(clSchueler);
    auto *choice = new QHBoxLayout;
    btAuswahlAlle = new QPushButton(QStringLiteral("alle"), this);
    btAuswahlAlle->setObjectName(QStringLiteral("btAuswahlAlle"));
    btAuswahlKeiner = new QPushButton(QStringLiteral("kein"), this);
    btAuswahlKeiner->setObjectName(QStringLiteral("btAuswahlKeiner"));
    // the two quick buttons leave the keyboard in the list: clicked, they took it, and Enter then ticked every
    // pupil once more instead of saving
    for (QPushButton *b : {btAuswahlAlle, btAuswahlKeiner})
        b->setFocusPolicy(Qt::TabFocus);
    choice->addWidget(btAuswahlAlle);
    choice->addWidget(btAuswahlKeiner);
    choice->addStretch();
    left->addLayout(choice);
    body->addLayout(left);
    auto *explanation = new QLabel(
        QStringLiteral("Hier können Sie die Zeugnisnoten ausgewählter Schüler zur Weitergabe an Fachlehrer, "
                       "Klassenlehrer oder Schulbüro in eine eigene Notendatei speichern. (z.B. auf USB-Stick)\n\n"
                       "Diese Notendatei können Sie auf anderen Rechnern über \"Austausch>Zeugnisnoten aus anderer "
                       "Notendatei einlesen\" in eine andere Notendatei einfügen oder über \"Datei>Öffnen\" direkt "
                       "bearbeiten.\n\nKreuzen Sie zunächst die Schüler an und klicken Sie dann auf \"Speichern\"."),
        this);
    explanation->setWordWrap(true);
    explanation->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    explanation->setFixedWidth(280);
    body->addWidget(explanation);
    layout->addLayout(body);
    cbEMail = new QCheckBox(QStringLiteral("Notendatei nach dem Speichern per E-Mail versenden"), this);
    cbEMail->setObjectName(QStringLiteral("cbEMail"));
    layout->addWidget(cbEMail);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    btnOK = new QPushButton(QStringLiteral("Speichern"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Abbrechen"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);

    connect(btAuswahlAlle, &QPushButton::clicked, this, [this] { ExchangeCheckList::setAll(clSchueler, true); });
    connect(btAuswahlKeiner, &QPushButton::clicked, this, [this] { ExchangeCheckList::setAll(clSchueler, false); });
    connect(btnOK, &QPushButton::clicked, this, [this] {
        btnOKClick();
        accept();
    });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

bool TfrmExportNotendateiXML::Execute(const GradeDocument &doc, const GradeFileEnvironment &env)
{
    m_doc = &doc;
    m_env = env;
    QStringList names;
    const GradeTable &t = doc.table();
    for (int r = FirstPupilRow; r < t.rowCount(); ++r)
        names << t.text(spName, r) + QStringLiteral(", ") + t.text(spVorname, r);
    ExchangeCheckList::fill(clSchueler, names);
    return exec() == QDialog::Accepted;
}

void TfrmExportNotendateiXML::btnOKClick()
{
    if (!m_doc)
        return;
    FileDialogRequest request;
    request.title = QStringLiteral("Zensoria-Notendatei speichern unter");
    request.filter = QStringLiteral("Zensoria-Notendatei XML (*.xml)|*.xml");
    request.filterIndex = 1;
    request.defaultSuffix = QStringLiteral("xml");
    const QString proposal = m_doc->ProposedFileName();
    request.fileName = proposal;
    const QString chosen = ui().saveFileName(request);
    if (chosen.isEmpty())
        return;
    const QString fileName = ExchangeExport::withXmlExtension(chosen, proposal);
    // The export never changes the open grade file: written over it, the file would hold only the ticked pupils
    // (the table still shows all of them, so nothing would tell the teacher until the file is opened again).
    if (ExchangeExport::isOpenGradeFile(fileName, Prog().LastFile)) {
        ui().messageBox(ExchangeExport::openGradeFileText(fileName),
                        QStringLiteral("Zensoria-Notendatei speichern unter"), ButtonOk, DialogIcon::Warning);
        return;
    }
    // The file dialog asked about the name typed; a file of the name the extension turned it into (the open XML
    // grade file, say) is not replaced unasked.
    if (fileName != chosen && QFileInfo::exists(fileName) &&
        ui().messageBox(QStringLiteral("Die Datei \"%1\" ist bereits vorhanden.\nMöchten Sie sie ersetzen?")
                            .arg(QDir::toNativeSeparators(fileName)),
                        QStringLiteral("Zensoria-Notendatei speichern unter"), ButtonYes | ButtonNo,
                        DialogIcon::Warning) != ResultYes)
        return;
    if (!WriteExchangeFile(fileName))
        return;
    PlaySoundResource(QStringLiteral("signal"));
    TaskDialog confirm;
    confirm.title = ui().productName();
    confirm.icon = DialogIcon::Information; // a success, not a warning
    confirm.instruction = QStringLiteral("Notendatei XML gespeichert");
    confirm.content = ExchangeExport::confirmationText(fileName);
    confirm.standardButtons = ButtonOk;
    ui().taskDialog(confirm);
    if (cbEMail->isChecked() && QFileInfo::exists(fileName) &&
        ui().messageBox(QStringLiteral("Möchten Sie die Notendatei als E-Mail-Anlage verschicken ?"),
                        QStringLiteral("KVX Zensoria"), ButtonYes | ButtonNo, DialogIcon::Question) == ResultYes) {
        SendMail(QStringLiteral("Zeugnisnoten"),
                 ExchangeExport::mailBody(fileName, m_doc->Lehrer, Prog().WebPage.trimmed()), fileName, QString(),
                 QString(), QString(), QString(), true);
    }
}

bool TfrmExportNotendateiXML::WriteExchangeFile(const QString &fileName)
{
    QList<int> rows;
    for (int i : ExchangeCheckList::checkedRows(clSchueler))
        rows << FirstPupilRow + i;
    QString error;
    bool ok = false;
    {
        BusyCursor busy;
        ok = ExchangeExport::write(*m_doc, m_env, fileName, rows, &error);
    }
    if (!ok) {
        ui().messageBox(QStringLiteral("Die Notendatei \"") + QFileInfo(fileName).fileName() +
                            QStringLiteral("\" konnte nicht gespeichert werden.\n\n") + error,
                        ui().productName(), ButtonOk, DialogIcon::Error);
    }
    return ok;
}
