#include "mainwindow/fDaten.h"

#include "base/UiService.h"
#include "core/GradeDocument.h"
#include "core/Kvdate.h"
#include "mainwindow/DataDialogFields.h"
#include "mainwindow/RecordPager.h"
#include "platform/ui/WheelWithFocus.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QShortcut>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

using namespace kv;

QString TfrmDaten::LastKlasse;
QString TfrmDaten::LastSchulform;
QString TfrmDaten::LastStufe;

namespace {

const QString kDateMask = QStringLiteral("00.00.0000; ");

QLineEdit *addEdit(QFormLayout *form, const QString &label, const QString &name)
{
    auto *edit = new QLineEdit;
    edit->setObjectName(name);
    form->addRow(label, edit);
    return edit;
}

} // namespace

TfrmDaten::TfrmDaten(GradeDocument &doc, const QString &formsDir, const DataDialogHooks &hooks, QWidget *parent)
    : QDialog(parent), m_doc(doc), m_formsDir(formsDir), m_hooks(hooks)
{
    setObjectName(QStringLiteral("frmDaten"));
    setWindowTitle(QStringLiteral(" Schüler"));

    auto *root = new QVBoxLayout(this);
    m_title = dialogfields::titleBand(QStringLiteral("Schülerdaten"));
    root->addWidget(m_title);

    // Navigation bar: step, insert, delete, help.
    auto *nav = new QHBoxLayout;
    m_pager = new RecordPager(QStringLiteral("zum vorherigen Schüler"), QStringLiteral("zum nächsten Schüler"));
    btInsert = dialogfields::toolButton(QStringLiteral("btInsert"), QStringLiteral("+"),
                                        QStringLiteral("Neuen Schüler einfügen"));
    btDelete =
        dialogfields::toolButton(QStringLiteral("btDelete"), QStringLiteral("-"), QStringLiteral("Schüler löschen"));
    btFremdsprache =
        dialogfields::toolButton(QStringLiteral("btFremdsprache"), QStringLiteral("?"), QStringLiteral("Hilfe"));
    nav->addWidget(m_pager);
    nav->addSpacing(12);
    nav->addWidget(btInsert);
    nav->addWidget(btDelete);
    nav->addStretch(1);
    nav->addWidget(btFremdsprache);
    root->addLayout(nav);

    m_pages = new QStackedWidget;
    root->addWidget(m_pages, 1);

    // Data panel.
    pnDaten = new QWidget;
    pnDaten->setObjectName(QStringLiteral("pnDaten"));
    auto *dataLayout = new QVBoxLayout(pnDaten);
    dataLayout->setContentsMargins(0, 0, 0, 0);

    auto *gbPerson = new QGroupBox(QStringLiteral("Schüler"));
    auto *person = new QFormLayout(gbPerson);
    eSNR = addEdit(person, QStringLiteral("Schüler-Nr"), QStringLiteral("eSNR"));

    eSchulform = new QComboBox;
    eSchulform->setObjectName(QStringLiteral("eSchulform"));
    eSchulform->setEditable(true);
    eSchulform->addItems({QString(), QStringLiteral("GS"), QStringLiteral("HS"), QStringLiteral("RS"),
                          QStringLiteral("GY"), QStringLiteral("FÖS"), QStringLiteral("OBS"), QStringLiteral("GE"),
                          QStringLiteral("KG"), QStringLiteral("IGS")});
    eSchulform->setToolTip(QStringLiteral("Schulform (Kürzel)"));
    eStufe = new QComboBox;
    eStufe->setObjectName(QStringLiteral("eStufe"));
    eStufe->setEditable(true);
    eStufe->addItem(QString());
    for (int i = 1; i <= 13; ++i)
        eStufe->addItem(QString::number(i));
    eStufe->setToolTip(QStringLiteral("Jahrgangsstufe oder Schulbesuchsjahr\n(je nach Formular)"));
    auto *typeRow = new QHBoxLayout;
    typeRow->addWidget(eSchulform, 1);
    typeRow->addWidget(new QLabel(QStringLiteral("/")));
    typeRow->addWidget(eStufe, 1);
    person->addRow(QStringLiteral("Schulform / Stufe"), typeRow);

    eKlasse = addEdit(person, QStringLiteral("Klasse"), QStringLiteral("eKlasse"));
    eName = addEdit(person, QStringLiteral("Name"), QStringLiteral("eName"));
    eVorname = addEdit(person, QStringLiteral("Vorname"), QStringLiteral("eVorname"));
    eGeschlecht = new QComboBox;
    eGeschlecht->setObjectName(QStringLiteral("eGeschlecht"));
    eGeschlecht->addItems({QStringLiteral("M"), QStringLiteral("W")});
    person->addRow(QStringLiteral("Geschlecht"), eGeschlecht);
    eGeburtsdatum = new QLineEdit;
    eGeburtsdatum->setObjectName(QStringLiteral("eGeburtsdatum"));
    eGeburtsdatum->setInputMask(kDateMask);
    person->addRow(QStringLiteral("Geburtsdatum"), eGeburtsdatum);
    eGeburtsort = addEdit(person, QStringLiteral("Geburtsort"), QStringLiteral("eGeburtsort"));

    auto *gbAddress = new QGroupBox(QStringLiteral("Anschrift"));
    auto *address = new QFormLayout(gbAddress);
    eStrasse = addEdit(address, QStringLiteral("Straße"), QStringLiteral("eStrasse"));
    ePLZ = new QLineEdit;
    ePLZ->setObjectName(QStringLiteral("ePLZ"));
    ePLZ->setMaximumWidth(70);
    eOrt = new QLineEdit;
    eOrt->setObjectName(QStringLiteral("eOrt"));
    auto *placeRow = new QHBoxLayout;
    placeRow->addWidget(ePLZ);
    placeRow->addWidget(eOrt, 1);
    address->addRow(QStringLiteral("PLZ / Ort"), placeRow);
    eTelefon = addEdit(address, QStringLiteral("Telefon"), QStringLiteral("eTelefon"));
    eFax = addEdit(address, QStringLiteral("Fax"), QStringLiteral("eFax"));
    eMail = new QLineEdit;
    eMail->setObjectName(QStringLiteral("eMail"));
    btEmail = dialogfields::toolButton(QStringLiteral("btEmail"), QStringLiteral("@"),
                                       QStringLiteral("Standard-E-Mailprogramm starten"));
    auto *mailRow = new QHBoxLayout;
    mailRow->addWidget(eMail, 1);
    mailRow->addWidget(btEmail);
    address->addRow(QStringLiteral("E-Mail"), mailRow);
    eEB1 = addEdit(address, QStringLiteral("EB 1"), QStringLiteral("eEB1"));
    eEB2 = addEdit(address, QStringLiteral("EB 2"), QStringLiteral("eEB2"));
    eEB1->setToolTip(QStringLiteral("Erziehungsberechtigte"));
    eEB2->setToolTip(QStringLiteral("Erziehungsberechtigte"));

    auto *columns = new QHBoxLayout;
    columns->addWidget(gbPerson, 1);
    columns->addWidget(gbAddress, 1);
    dataLayout->addLayout(columns);

    gbFormular = new QGroupBox(QStringLiteral("Zeugnisformular  für diesen Schüler "));
    gbFormular->setObjectName(QStringLiteral("gbFormular"));
    auto *formRow = new QHBoxLayout(gbFormular);
    eFormular = new QLabel;
    eFormular->setObjectName(QStringLiteral("eFormular"));
    btDeleteEFormular = dialogfields::toolButton(QStringLiteral("btDeleteEFormular"), QStringLiteral("X"),
                                                 QStringLiteral("Standardformular der Klasse verwenden"));
    btFormularauswahl = new QPushButton(QStringLiteral("Auswahl"));
    btFormularauswahl->setObjectName(QStringLiteral("btFormularauswahl"));
    formRow->addWidget(eFormular, 1);
    formRow->addWidget(btDeleteEFormular);
    formRow->addWidget(btFormularauswahl);
    dataLayout->addWidget(gbFormular);
    m_pages->addWidget(pnDaten);

    // Information panel, shown while no pupil row is current.
    pnInfo = new QWidget;
    pnInfo->setObjectName(QStringLiteral("pnInfo"));
    auto *infoLayout = new QVBoxLayout(pnInfo);
    auto *infoHead = new QLabel(QStringLiteral("Schülerdaten eingeben / anzeigen / ändern"));
    QFont headFont = infoHead->font();
    headFont.setBold(true);
    headFont.setPointSizeF(headFont.pointSizeF() * 1.2);
    infoHead->setFont(headFont);
    auto *infoText = new QLabel(QStringLiteral(
        "Mit der Schaltfläche [+] fügen Sie einen neuen Schüler am Ende der Tabelle ein, mit [-] löschen Sie den "
        "angezeigten Schüler.\n\nMit [>] und [<] blättern Sie zum nächsten bzw. vorherigen Schüler.\n\n"
        "Schülerdaten aus anderen Programmen übernehmen Sie über das Menü \"Datei > Daten importieren/exportieren\" "
        "des Hauptfensters."));
    infoText->setWordWrap(true);
    infoLayout->addWidget(infoHead);
    infoLayout->addWidget(infoText);
    infoLayout->addStretch(1);
    m_pages->addWidget(pnInfo);

    auto *bottom = new QHBoxLayout;
    bottom->addStretch(1);
    btnOK = new QPushButton(QStringLiteral("Schließen"));
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    bottom->addWidget(btnOK);
    root->addLayout(bottom);

    // Connections to windows of other parts stay disabled until the main window supplies them.
    btFormularauswahl->setEnabled(bool(m_hooks.chooseForm));
    btFremdsprache->setEnabled(bool(m_hooks.showHelp));

    // Page Up and Page Down step through the pupils from every field; the lists would otherwise take the keys
    // and silently change the school type, level or gender instead.
    m_pager->setRange(FirstPupilRow, [this] { return m_doc.table().rowCount() - 1; });
    m_pager->setStore([this] { return storeBeforeStep(); });
    m_pager->takePageKeysFrom(this);
    for (QComboBox *box : {eSchulform, eStufe, eGeschlecht}) {
        wheelOnlyWithFocus(box);
        m_pager->takePageKeysFrom(box);
        if (box->lineEdit())
            m_pager->takePageKeysFrom(box->lineEdit());
    }
    connect(m_pager, &RecordPager::moved, this, &TfrmDaten::setRow);

    connect(btInsert, &QToolButton::clicked, this, &TfrmDaten::btInsertClick);
    connect(btDelete, &QToolButton::clicked, this, &TfrmDaten::btDeleteClick);
    connect(btEmail, &QToolButton::clicked, this, &TfrmDaten::btEmailClick);
    connect(btFormularauswahl, &QPushButton::clicked, this, &TfrmDaten::btFormularauswahlClick);
    connect(btDeleteEFormular, &QToolButton::clicked, this, &TfrmDaten::btDeleteEFormularClick);
    connect(eGeschlecht, &QComboBox::activated, this, [this] {
        m_genderChosen = true;
        eGeschlechtChange();
    });
    connect(btFremdsprache, &QToolButton::clicked, this, &TfrmDaten::btFremdspracheClick);
    // F1 shows the window's own help text, as its help button does.
    connect(new QShortcut(QKeySequence(Qt::Key_F1), this), &QShortcut::activated, btFremdsprache, &QToolButton::click);
    connect(btnOK, &QPushButton::clicked, this, &TfrmDaten::btnOKClick);
    // Leaving the date field shows the typed date as it is written back.
    connect(eGeburtsdatum, &QLineEdit::editingFinished, this, [this] {
        const QString full = birthDateText();
        if (full != eGeburtsdatum->displayText())
            eGeburtsdatum->setText(full);
    });
}

bool TfrmDaten::Execute()
{
    setWindowTitle(QStringLiteral(" Schüler"));
    m_row = m_doc.table().currentRow();
    m_pager->setPosition(m_row);
    m_left = false;
    LoadRow();
    eKlasse->setFocus();
    const bool ok = exec() == QDialog::Accepted;
    if (ok)
        m_doc.setModified(true);
    return ok;
}

bool TfrmDaten::isPupilRow() const
{
    return m_row >= FirstPupilRow && m_row < m_doc.table().rowCount();
}

void TfrmDaten::setRow(int row)
{
    m_row = row;
    m_pager->setPosition(row);
    m_doc.table().setCurrentRow(row);
    LoadRow();
}

void TfrmDaten::LoadRow()
{
    const GradeTable &t = m_doc.table();
    const int row = m_row;
    const bool pupilRow = isPupilRow();
    auto cell = [&](int col) { return pupilRow ? t.text(col, row) : QString(); };

    eSNR->setText(cell(spSNR));
    eSchulform->setCurrentText(cell(spSchulform).trimmed());
    eStufe->setCurrentText(cell(spStufe).trimmed());
    eKlasse->setText(cell(spKlasse).trimmed());
    eName->setText(cell(spName));
    eVorname->setText(cell(spVorname));
    eGeschlecht->setCurrentIndex(cell(spGeschlecht) == QLatin1String("M") ? 0 : 1);
    m_storedGender = cell(spGeschlecht);
    m_genderChosen = false;
    // A stored text the date field's mask cannot hold ("1.2.10", "unbekannt") is shown and kept as it is
    // instead of being cut into the mask, which would write a wrong date back.
    static const QRegularExpression fitsMask(QStringLiteral("^[\\d ]{2}\\.[\\d ]{2}\\.[\\d ]{4}$"));
    const QString birth = dialogfields::paddedDate(cell(spGeburtstag));
    const bool masked = birth.isEmpty() || fitsMask.match(birth).hasMatch();
    eGeburtsdatum->setInputMask(masked ? kDateMask : QString());
    eGeburtsdatum->setText(birth);
    m_shownBirthDate = eGeburtsdatum->displayText();
    eGeburtsort->setText(cell(spGeburtsort));
    m_formPath = cell(spZ1);

    const QString personal = cell(spPersonaldaten);
    eStrasse->setText(dialogfields::personalField(personal, QStringLiteral("Strasse")));
    ePLZ->setText(dialogfields::personalField(personal, QStringLiteral("PLZ")));
    eOrt->setText(dialogfields::personalField(personal, QStringLiteral("Ort")));
    eTelefon->setText(dialogfields::personalField(personal, QStringLiteral("Telefon")));
    eFax->setText(dialogfields::personalField(personal, QStringLiteral("Fax")));
    eMail->setText(dialogfields::personalField(personal, QStringLiteral("EMail")));
    eEB1->setText(dialogfields::personalField(personal, QStringLiteral("EB1")));
    eEB2->setText(dialogfields::personalField(personal, QStringLiteral("EB2")));

    showFormLabel(QStringLiteral("Standardformular der Klasse verwenden"));

    if (!eVorname->text().isEmpty())
        gbFormular->setTitle(QStringLiteral("Zeugnisformular für ") + eVorname->text() + QLatin1Char(' '));
    else
        eGeschlechtChange();

    m_pages->setCurrentWidget(pupilRow ? pnDaten : pnInfo);
    setWindowTitle(m_pager->numberedCaption(QStringLiteral(" Schüler  ")));
}

void TfrmDaten::writeCell(int col, const QString &text)
{
    GradeTable &t = m_doc.table();
    if (t.text(col, m_row) == text)
        return;
    t.setText(col, m_row, text);
    m_doc.setModified(true);
}

void TfrmDaten::SaveRow()
{
    if (!isPupilRow() || eName->text().isEmpty())
        return;

    // Every field holds one line: what a paste brought along besides (a spreadsheet cell's line break) is dropped.
    using dialogfields::singleLine;
    const QString name = singleLine(eName->text()).trimmed();
    const QString vorname = singleLine(eVorname->text()).trimmed();
    writeCell(spSNR, singleLine(eSNR->text()).trimmed());
    // A school type typed in other letter case is written as the list spells it ("gy" as "GY"), as it is when the
    // field is left with Enter: reports print the code as it stands.
    QString schoolType = singleLine(eSchulform->currentText()).trimmed();
    if (const int listed = eSchulform->findText(schoolType, Qt::MatchFixedString); listed > 0)
        schoolType = eSchulform->itemText(listed);
    writeCell(spSchulform, schoolType);
    writeCell(spStufe, singleLine(eStufe->currentText()).trimmed());
    writeCell(spKlasse, singleLine(eKlasse->text()).trimmed());
    writeCell(spName, name);
    writeCell(spVorname, vorname);
    writeCell(spSchueler, name + QStringLiteral(", ") + vorname);
    // A gender the list cannot show ("m" from a school-data file, "weiblich") is shown as "W"; it is kept as it
    // is unless the gender is chosen anew, so that saving the other fields does not turn a boy into a girl.
    const bool otherGender =
        !m_storedGender.isEmpty() && m_storedGender != QLatin1String("M") && m_storedGender != QLatin1String("W");
    if (!otherGender || m_genderChosen)
        writeCell(spGeschlecht, eGeschlecht->currentText());
    writeCell(spGeburtstag, birthDateText());
    writeCell(spGeburtsort, singleLine(eGeburtsort->text()));
    writeCell(spZ1, m_formPath);

    // Religion and Staat have no field here: they keep what the row holds.
    writeCell(spPersonaldaten, dialogfields::mergePersonalData(m_doc.table().text(spPersonaldaten, m_row),
                                                               {singleLine(eStrasse->text()), singleLine(ePLZ->text()),
                                                                singleLine(eOrt->text()), singleLine(eTelefon->text()),
                                                                singleLine(eFax->text()), singleLine(eMail->text()),
                                                                singleLine(eEB1->text()), singleLine(eEB2->text())}));

    LastKlasse = eKlasse->text();
    LastSchulform = eSchulform->currentText();
    LastStufe = eStufe->currentText();
}

QString TfrmDaten::birthDateText() const
{
    const QString shown = eGeburtsdatum->displayText();
    if (shown == m_shownBirthDate || IsBlankDate(shown))
        return shown;
    // The field leaves a blank where a dot was typed after a single digit ("1 .2 .2010"); a typed date is written
    // the way the reports print it.
    static const QRegularExpression dayMonthYear(QStringLiteral("^ *\\d{1,2} *\\. *\\d{1,2} *\\. *(\\d{2}|\\d{4}) *$"));
    if (!dayMonthYear.match(shown).hasMatch())
        return shown;
    const QDate date = ParseDate(shown.trimmed());
    return date.isValid() ? date.toString(QStringLiteral("dd.MM.yyyy")) : shown;
}

bool TfrmDaten::birthDateAccepted()
{
    // A row without name is not written, so nothing needs checking.
    if (!isPupilRow() || eName->text().isEmpty())
        return true;
    const QString shown = eGeburtsdatum->displayText();
    if (shown == m_shownBirthDate)
        return true;
    const QString typed = shown.trimmed();
    if (QString(typed).remove(QLatin1Char('.')).trimmed().isEmpty() || ParseDate(typed).isValid())
        return true;
    ui().messageBox(BirthDateRefusedText(typed), QStringLiteral("Geburtsdatum"), ButtonOk, DialogIcon::Warning);
    eGeburtsdatum->setFocus();
    eGeburtsdatum->selectAll();
    return false;
}

void TfrmDaten::showFormLabel(const QString &emptyText)
{
    eFormular->setText(m_formPath.isEmpty() ? emptyText : dialogfields::storedFileName(m_formPath));
    btDeleteEFormular->setVisible(!m_formPath.isEmpty());
}

bool TfrmDaten::storeBeforeStep()
{
    if (!birthDateAccepted())
        return false;
    SaveRow();
    return true;
}

void TfrmDaten::btInsertClick()
{
    if (!birthDateAccepted())
        return;
    SaveRow();
    GradeTable &t = m_doc.table();
    // Without the pupil columns there is no grade file to add a pupil to.
    if (t.colCount() < PupilColumnCount)
        return;
    t.setRowCount(qMax(t.rowCount(), FirstPupilRow) + 1);
    t.applyStandardFixedCounts();
    m_doc.setModified(true);
    setRow(t.rowCount() - 1);
    m_pages->setCurrentWidget(pnDaten);
    eKlasse->setText(LastKlasse);
    eSchulform->setCurrentText(LastSchulform);
    eStufe->setCurrentText(LastStufe);
    if (!LastKlasse.isEmpty())
        eName->setFocus();
    else
        eKlasse->setFocus();
}

void TfrmDaten::btDeleteClick()
{
    if (!isPupilRow()) {
        ui().messageBox(QStringLiteral("Kein Schüler zum Löschen vorhanden"));
        return;
    }
    TaskDialog dlg;
    dlg.title = ui().productName();
    dlg.icon = DialogIcon::Warning;
    dlg.instruction = QStringLiteral("Schüler löschen?");
    dlg.content = QStringLiteral("Der Schüler  <B>") + m_doc.table().text(spSchueler, m_row) +
                  QStringLiteral("</B>  wird komplett gelöscht<br><br>") +
                  QStringLiteral("<b>Achtung:<br>Dieser Vorgang kann nicht rückgängig gemacht werden. ") +
                  QStringLiteral("Alle eingegebenen Noten sind anschließend gelöscht.</b>");
    dlg.buttons = {{100, QStringLiteral("Schüler löschen")}, {101, QStringLiteral("Abbrechen")}};
    dlg.defaultButton = 101;
    if (ui().taskDialog(dlg) != 100)
        return;
    GradeTable &t = m_doc.table();
    t.removeRows(m_row);
    t.applyStandardFixedCounts();
    m_doc.setModified(true);
    setRow(qMin(m_row, t.rowCount() - 1));
}

void TfrmDaten::btEmailClick()
{
    if (!birthDateAccepted())
        return;
    SaveRow();
    const QString address = isPupilRow() ? m_doc.GetPersonalField(m_row, QStringLiteral("EMail")) : QString();
    if (address.isEmpty()) {
        ui().messageBox(QStringLiteral("Keine E-Mailadresse angegeben"), QString(), ButtonOk, DialogIcon::None, true);
        eMail->setFocus();
        return;
    }
    MailRequest mail;
    mail.subject = QStringLiteral("Post aus dem Schulbüro");
    mail.body = QStringLiteral("Hallo,\r\n") + eVorname->text() + QLatin1Char(' ') + eName->text() +
                QStringLiteral(", ") + eKlasse->text() + QStringLiteral("\r\n");
    // Only a plain address becomes the recipient; anything else is left out.
    mail.recipientAddress = dialogfields::isPlainMailAddress(address) ? address : QString();
    mail.showDialog = true;
    if (m_hooks.sendMail)
        m_hooks.sendMail(mail);
    else
        dialogfields::defaultSendMail(mail);
}

void TfrmDaten::btFormularauswahlClick()
{
    if (!m_hooks.chooseForm)
        return;
    FormChoiceRequest request;
    request.formsDir = m_formsDir;
    request.formExt = QStringLiteral("zoz");
    request.schoolType = m_doc.FormularFilter;
    request.current = m_doc.Zeugnisformular;
    if (!m_hooks.chooseForm(request))
        return;
    m_doc.FormularFilter = request.schoolType;
    m_formPath = dialogfields::relativeFormPath(m_formsDir, request.fileName);
    showFormLabel(QStringLiteral("Standardformular der Klasse"));
}

void TfrmDaten::btDeleteEFormularClick()
{
    m_formPath.clear();
    showFormLabel(QStringLiteral("Standardformular der Klasse"));
}

void TfrmDaten::eGeschlechtChange()
{
    gbFormular->setTitle(eGeschlecht->currentText() == QLatin1String("W")
                             ? QStringLiteral("Zeugnisformular für diese Schülerin ")
                             : QStringLiteral("Zeugnisformular für diesen Schüler "));
}

void TfrmDaten::btFremdspracheClick()
{
    if (m_hooks.showHelp)
        m_hooks.showHelp(QStringLiteral("RFT_InfoSchuelerdatenEingabe"), QStringLiteral(" Hilfe"));
}

void TfrmDaten::btnOKClick()
{
    if (!birthDateAccepted())
        return;
    leaveDialog();
    accept();
}

void TfrmDaten::leaveDialog()
{
    if (m_left)
        return;
    m_left = true;
    SaveRow();
}

void TfrmDaten::reject()
{
    // Every way of leaving writes the shown pupil back; only "Schließen" confirms.
    if (!birthDateAccepted())
        return;
    leaveDialog();
    QDialog::reject();
}
