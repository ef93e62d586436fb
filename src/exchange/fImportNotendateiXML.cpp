#include "exchange/fImportNotendateiXML.h"

#include "base/UiService.h"
#include "core/GradeDocument.h"
#include "exchange/ExchangeCheckList.h"
#include "exchange/ExchangeDialogParts.h"
#include "platform/ui/TitleBand.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedLayout>
#include <QTabBar>
#include <QVBoxLayout>

using namespace kv;

TfrmImportNotendateiXML::TfrmImportNotendateiXML(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral(" Datenaustausch"));
    setModal(true);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(TitleBand(QStringLiteral("Zeugnisnoten aus Notendatei vom Fachlehrer einlesen")));
    auto *intro = new QLabel(QStringLiteral("Hier können Sie Zensuren und Textbeurteilungen einzelner Fächer aus einer "
                                            "anderen Notendatei, die Sie vom Fachlehrer erhalten haben, in die eigene "
                                            "Datei einlesen."),
                             this);
    intro->setWordWrap(true);
    layout->addWidget(intro);

    auto *body = new QHBoxLayout;
    auto *left = new QVBoxLayout;
    lbQuelle = new QLabel(this);
    lbQuelle->setObjectName(QStringLiteral("lbQuelle"));
    QFont bold = lbQuelle->font();
    bold.setBold(true);
    lbQuelle->setFont(bold);
    left->addWidget(lbQuelle);
    lbHalbjahr = new QLabel(this);
    lbHalbjahr->setObjectName(QStringLiteral("lbHalbjahr"));
    lbHalbjahr->setFont(bold);
    QPalette red = lbHalbjahr->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    lbHalbjahr->setPalette(red);
    left->addWidget(lbHalbjahr);
    tab = new QTabBar(this);
    tab->setObjectName(QStringLiteral("tab"));
    tab->addTab(QStringLiteral("Fächer"));
    tab->addTab(QStringLiteral("Schüler"));
    left->addWidget(tab);
    auto *stack = new QStackedLayout;
    clImportFelder =
        ExchangeCheckList::create(this, QStringLiteral("alle Fächer auswählen"), QStringLiteral("kein Fach auswählen"));
    clImportFelder->setObjectName(QStringLiteral("clImportFelder"));
    clImportFelder->setMinimumSize(330, 260); // room for the key and the subject name
    clImportZeugnisse = new QListWidget(this);
    clImportZeugnisse->setObjectName(QStringLiteral("clImportZeugnisse"));
    stack->addWidget(clImportFelder);
    stack->addWidget(clImportZeugnisse);
    left->addLayout(stack);
    lbSchuelerAnz = new QLabel(this);
    lbSchuelerAnz->setObjectName(QStringLiteral("lbSchuelerAnz"));
    left->addWidget(lbSchuelerAnz);
    body->addLayout(left);

    const ExchangeDialogParts::SidePanel side = ExchangeDialogParts::createSidePanel(
        this,
        QStringLiteral(
            "In der ausgewählten Datei sind die links aufgelisteten Zeugnisdaten enthalten.\n\nBitte kreuzen "
            "Sie zunächst alle Fächer an, die Sie in die eigene Datei übernehmen möchten und klicken Sie "
            "dann auf Ausführen.\n\nDie Zuordnung der Schüler erfolgt anhand der Datenfelder Name, Vorname, "
            "Geburtsdatum. Diese Angaben müssen in beiden Dateien exakt übereinstimmen."),
        true, true);
    cbSchuelerAdd = side.boxes.schuelerAdd;
    cbFeldAdd = side.boxes.feldAdd;
    cbTextfeldAdd = side.boxes.textfeldAdd;
    cbLeerFelderSkip = side.boxes.leerFelderSkip;
    lbErgebnis = side.result;
    body->addLayout(side.layout);
    layout->addLayout(body);

    ProgressBar = new QProgressBar(this);
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    ProgressBar->setVisible(false);
    layout->addWidget(ProgressBar);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    btnExecute = new QPushButton(QStringLiteral(" Ausführen"), this);
    btnExecute->setObjectName(QStringLiteral("btnExecute"));
    btnExecute->setEnabled(false);
    btnExecute->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Schließen"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addWidget(btnExecute);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);

    connect(tab, &QTabBar::currentChanged, this, [stack](int index) { stack->setCurrentIndex(index == 1 ? 1 : 0); });
    connect(btnExecute, &QPushButton::clicked, this, &TfrmImportNotendateiXML::btnExecuteClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

bool TfrmImportNotendateiXML::Execute(const QString &FileName, GradeDocument &doc)
{
    m_doc = &doc;
    if (!QFileInfo(FileName).isFile() || !OpenExchangeFile(FileName))
        return false;
    exec();
    return false;
}

bool TfrmImportNotendateiXML::OpenExchangeFile(const QString &FileName)
{
    lbQuelle->setText(QFileInfo(FileName).fileName());
    ExchangeImport::Status status;
    {
        BusyCursor busy;
        status = m_import.open(FileName);
    }
    if (status == ExchangeImport::Status::PasswordNeeded) {
        QString password;
        if (!ui().inputPassword(QString::fromUtf8(ExchangeImport::PasswordTitle),
                                ExchangeImport::passwordPrompt(FileName), password))
            password.clear();
        BusyCursor busy;
        status = m_import.open(FileName, password);
    }
    switch (status) {
    case ExchangeImport::Status::Ok:
        break;
    case ExchangeImport::Status::NotImportable:
    case ExchangeImport::Status::PasswordNeeded: {
        TaskDialog d;
        d.title = ui().productName();
        d.icon = DialogIcon::Information;
        d.instruction = QString::fromUtf8(ExchangeImport::NotImportableInstruction);
        d.content = QString::fromUtf8(ExchangeImport::NotImportableText);
        d.standardButtons = ButtonOk;
        ui().taskDialog(d);
        return false;
    }
    case ExchangeImport::Status::NoUsableData: {
        TaskDialog d;
        d.title = QString::fromUtf8(ExchangeImport::NoUsableDataTitle);
        d.icon = DialogIcon::Information;
        d.instruction = QString::fromUtf8(ExchangeImport::NoUsableDataInstruction);
        d.content = ExchangeImport::noUsableDataText(ui().productName());
        d.standardButtons = ButtonOk;
        ui().taskDialog(d);
        return false;
    }
    case ExchangeImport::Status::Failed:
        ui().messageBox(QStringLiteral("Die Datei \"") + QFileInfo(FileName).fileName() +
                            QStringLiteral("\" kann nicht eingelesen werden.\n\n") + m_import.errorText(),
                        ui().productName(), ButtonOk, DialogIcon::Error);
        return false;
    case ExchangeImport::Status::Missing:
    case ExchangeImport::Status::WrongHalfYear:
        return false;
    }
    clImportZeugnisse->clear();
    clImportZeugnisse->addItems(m_import.pupilLines());
    ExchangeCheckList::fill(clImportFelder, m_import.fields(), m_import.fieldsWithValues());
    // The keys alone ("Note_DE", "FTGUE") say little to a teacher: each item names the subject beside its key,
    // and keeps the key itself as its data.
    for (int i = 0; i < clImportFelder->count(); ++i) {
        QListWidgetItem *item = clImportFelder->item(i);
        const QString key = item->text();
        const QString name = m_import.fieldName(key);
        item->setData(Qt::UserRole, key);
        if (!name.isEmpty() && name != key)
            item->setText(key + QStringLiteral("  (") + name + QLatin1Char(')'));
    }
    lbHalbjahr->setText(m_import.halfYearLine());
    lbSchuelerAnz->setText(m_import.contentLine());
    btnExecute->setEnabled(true);
    return true;
}

QString TfrmImportNotendateiXML::fieldKey(int item) const
{
    return clImportFelder->item(item)->data(Qt::UserRole).toString();
}

void TfrmImportNotendateiXML::TickField(const QString &key)
{
    for (int i = 0; i < clImportFelder->count(); ++i) {
        if (fieldKey(i) == key)
            clImportFelder->item(i)->setCheckState(Qt::Checked);
    }
}

void TfrmImportNotendateiXML::btnExecuteClick()
{
    if (!m_doc)
        return;
    btnExecute->setEnabled(false);
    QStringList keys;
    for (int i : ExchangeCheckList::checkedRows(clImportFelder))
        keys << fieldKey(i);
    const ExchangeDialogParts::OptionBoxes boxes{cbSchuelerAdd, cbFeldAdd, cbTextfeldAdd, cbLeerFelderSkip};
    ProgressBar->setRange(0, qMax(1, m_import.pupilCount()));
    ProgressBar->setValue(0);
    ProgressBar->setVisible(true);
    ExchangeSummary summary;
    {
        BusyCursor busy;
        summary = m_import.merge(*m_doc, keys, boxes.options(), [this](int done) { ProgressBar->setValue(done); });
    }
    ProgressBar->setVisible(false);
    ExchangeDialogParts::showSummary(lbErgebnis, summary);
    btnExecute->setEnabled(true);
    btnCancel->setText(QStringLiteral("Fertig"));
    m_doc->setModified(true);
}
