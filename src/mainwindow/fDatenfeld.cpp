#include "mainwindow/fDatenfeld.h"

#include "base/UiService.h"
#include "core/GradeDocument.h"
#include "mainwindow/DataDialogFields.h"
#include "mainwindow/RecordPager.h"
#include "platform/ui/WheelWithFocus.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

using namespace kv;

namespace {

constexpr int kFirstSubjectCol = FirstSubjectCol;

const QStringList &fieldKinds()
{
    static const QStringList kinds = FeldartNames();
    return kinds;
}

struct AbsenceKind
{
    int index; // position in the kind list
    const char *key;
    const char *description;
};

const AbsenceKind kAbsenceKinds[] = {
    {7, "FTG", "Fehltage (Gesamt)"},      {8, "FTGUE", "Fehltage (unentschuldigt)"},
    {9, "FST", "Fehlstunden (Gesamt)"},   {10, "FSTUE", "Fehlstunden (unentschuldigt)"},
    {11, "VSP", "Verspätungen (Gesamt)"}, {12, "VSPUE", "Verspätungen (unentschuldigt)"},
};

} // namespace

TfrmDatenfeld::TfrmDatenfeld(GradeDocument &doc, QWidget *parent) : QDialog(parent), m_doc(doc)
{
    setObjectName(QStringLiteral("frmDatenfeld"));
    setWindowTitle(QStringLiteral("Fächer"));

    auto *root = new QVBoxLayout(this);
    root->addWidget(dialogfields::titleBand(QStringLiteral("Fächer")));

    auto *nav = new QHBoxLayout;
    m_pager = new RecordPager(QStringLiteral("zum vorherigen Fach"), QStringLiteral("zum nächsten Fach"));
    btInsert = dialogfields::toolButton(QStringLiteral("btInsert"), QStringLiteral("+"),
                                        QStringLiteral("Neues Fach einfügen"));
    btDelete =
        dialogfields::toolButton(QStringLiteral("btDelete"), QStringLiteral("-"), QStringLiteral("Fach löschen"));
    nav->addWidget(m_pager);
    nav->addSpacing(12);
    nav->addWidget(btInsert);
    nav->addWidget(btDelete);
    nav->addStretch(1);
    root->addLayout(nav);

    m_pages = new QStackedWidget;
    root->addWidget(m_pages, 1);

    pnFachdaten = new QWidget;
    pnFachdaten->setObjectName(QStringLiteral("pnFachdaten"));
    auto *dataLayout = new QVBoxLayout(pnFachdaten);
    dataLayout->setContentsMargins(0, 0, 0, 0);
    lbFachdaten = new QLabel(QStringLiteral(
        "Das Fachkürzel ist frei wählbar; es erscheint als Spaltentitel in der Notentabelle.\n"
        "Der Feldname muss genau mit dem Feldnamen übereinstimmen, der im Zeugnisformular verwendet wird.\n"
        "Die Beschreibung dient nur zur Information."));
    lbFachdaten->setObjectName(QStringLiteral("lbFachdaten"));
    lbFachdaten->setWordWrap(true);
    dataLayout->addWidget(lbFachdaten);

    auto *form = new QFormLayout;
    eFeldKZ = new QLineEdit;
    eFeldKZ->setObjectName(QStringLiteral("eFeldKZ"));
    form->addRow(QStringLiteral("Fachkürzel"), eFeldKZ);
    eFeldName = new QLineEdit;
    eFeldName->setObjectName(QStringLiteral("eFeldName"));
    eFeldName->setMaxLength(MaxTypedKey);
    QPalette red = eFeldName->palette();
    red.setColor(QPalette::Text, QColor(0xc0, 0, 0));
    eFeldName->setPalette(red);
    form->addRow(QStringLiteral("Feldname *"), eFeldName);
    eFeldart = new QComboBox;
    eFeldart->setObjectName(QStringLiteral("eFeldart"));
    eFeldart->addItems(fieldKinds());
    eFeldart->setMaxVisibleItems(15);
    // a kind chosen by a stray turn of the wheel would overwrite the title, key and description of an absence kind
    wheelOnlyWithFocus(eFeldart);
    form->addRow(QStringLiteral("Feldart"), eFeldart);
    eFeldBeschreibung = new QLineEdit;
    eFeldBeschreibung->setObjectName(QStringLiteral("eFeldBeschreibung"));
    eFeldBeschreibung->setToolTip(QStringLiteral("ausführlicher Fachname als zusätzliche Beschreibung.\n"
                                                 "(hat keine Bedeutung im Programm und dient nur zur Information)"));
    form->addRow(QStringLiteral("Beschreibung"), eFeldBeschreibung);
    dataLayout->addLayout(form);
    dataLayout->addStretch(1);
    m_pages->addWidget(pnFachdaten);

    pnInfo = new QWidget;
    pnInfo->setObjectName(QStringLiteral("pnInfo"));
    auto *infoLayout = new QVBoxLayout(pnInfo);
    auto *infoHead = new QLabel(QStringLiteral("Fächer eingeben /  ändern"));
    QFont headFont = infoHead->font();
    headFont.setBold(true);
    headFont.setPointSizeF(headFont.pointSizeF() * 1.2);
    infoHead->setFont(headFont);
    auto *infoText = new QLabel(QStringLiteral(
        "Mit der Schaltfläche [+] fügen Sie hinter der aktuellen Spalte ein neues Fach ein, mit [-] löschen Sie das "
        "angezeigte Fach.\n\nMit [>] und [<] blättern Sie zum nächsten bzw. vorherigen Fach."));
    infoText->setWordWrap(true);
    infoLayout->addWidget(infoHead);
    infoLayout->addWidget(infoText);
    infoLayout->addStretch(1);
    m_pages->addWidget(pnInfo);

    auto *bottom = new QHBoxLayout;
    bottom->addStretch(1);
    btnOK = new QPushButton(QStringLiteral("Schließen"));
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setAutoDefault(false);
    bottom->addWidget(btnOK);
    root->addLayout(bottom);

    // "<" stops at the first subject; ">" also leaves a pupil column the dialog was opened on.
    m_pager->setRange(kFirstSubjectCol, [this] { return m_doc.table().colCount() - 1; });
    m_pager->setStore([this] {
        SaveColumn();
        return true;
    });
    connect(m_pager, &RecordPager::moved, this, &TfrmDatenfeld::setColumn);
    connect(btInsert, &QToolButton::clicked, this, &TfrmDatenfeld::btInsertClick);
    connect(btDelete, &QToolButton::clicked, this, &TfrmDatenfeld::btDeleteClick);
    connect(btnOK, &QPushButton::clicked, this, &TfrmDatenfeld::btnOKClick);
    connect(eFeldKZ, &QLineEdit::textEdited, this, &TfrmDatenfeld::eFeldKZEdited);
    connect(eFeldart, &QComboBox::activated, this, &TfrmDatenfeld::eFeldartChosen);
    resize(460, 300);
}

bool TfrmDatenfeld::Execute()
{
    setWindowTitle(QStringLiteral("Fächer"));
    m_col = m_doc.table().currentCol();
    m_pager->setPosition(m_col);
    LoadColumn();
    eFeldKZ->setFocus();
    const bool ok = exec() == QDialog::Accepted;
    if (ok)
        m_doc.setModified(true);
    return ok;
}

void TfrmDatenfeld::setKey(const QString &key)
{
    // The 25 characters limit what is typed; a key stored in the file or made from the title is shown and kept
    // whole, since the report forms ask for it by its full name.
    eFeldName->setMaxLength(std::max(MaxTypedKey, int(key.size())));
    eFeldName->setText(key);
}

void TfrmDatenfeld::LoadColumn()
{
    const GradeTable &t = m_doc.table();
    eFeldKZ->setText(t.text(m_col, 0));
    setKey(t.text(m_col, 1));
    eFeldBeschreibung->setText(t.text(m_col, 3));
    bool isNumber = false;
    const int kind = t.text(m_col, 2).trimmed().toInt(&isNumber);
    eFeldart->setCurrentIndex(isNumber && kind >= 1 && kind <= fieldKinds().size() ? kind - 1 : -1);
    m_pages->setCurrentWidget(m_col >= kFirstSubjectCol ? pnFachdaten : pnInfo);
    setWindowTitle(m_pager->numberedCaption(QStringLiteral(" Fach  ")));
}

void TfrmDatenfeld::setText(int row, const QString &text)
{
    GradeTable &t = m_doc.table();
    if (t.text(m_col, row) == text)
        return;
    t.setText(m_col, row, text);
    m_doc.setModified(true);
}

void TfrmDatenfeld::SaveColumn()
{
    GradeTable &t = m_doc.table();
    // Pupil columns are never written by this dialog.
    if (m_col < kFirstSubjectCol || m_col >= t.colCount())
        return;
    setText(0, eFeldKZ->text().trimmed());
    setText(1, eFeldName->text().trimmed());
    setText(3, eFeldBeschreibung->text().trimmed());
    const int index = eFeldart->currentIndex();
    // Without a chosen kind the stored kind stays as it is.
    if (index >= 0)
        setText(2, QString::number(index + 1));

    if (t.colWidth(m_col) == NewColumnWidth) {
        const QString kind = eFeldart->currentText();
        int width = m_doc.DefaultWidthNote;
        if (kind == QLatin1String("Textfeld"))
            width = m_doc.DefaultWidthText;
        else if (kind == QLatin1String("Fachname"))
            width = m_doc.DefaultWidthFach;
        else if (kind == QLatin1String("Kurs"))
            width = m_doc.DefaultWidthKurs;
        t.setColWidth(m_col, width);
        m_doc.setModified(true);
    }
}

void TfrmDatenfeld::setColumn(int col)
{
    m_col = col;
    m_pager->setPosition(col);
    m_doc.table().setCurrentCol(col);
    LoadColumn();
}

void TfrmDatenfeld::btInsertClick()
{
    SaveColumn();
    GradeTable &t = m_doc.table();
    // Without the pupil columns there is no grade file to add a subject to.
    if (t.colCount() < PupilColumnCount)
        return;
    // A new column never lands among the pupil columns.
    const int at = qMax(m_col + 1, kFirstSubjectCol);
    t.insertCols(at);
    t.setColWidth(at, NewColumnWidth);
    m_doc.setModified(true);
    setColumn(at);
    m_pages->setCurrentWidget(pnFachdaten);
    eFeldart->setFocus();
}

void TfrmDatenfeld::btDeleteClick()
{
    GradeTable &t = m_doc.table();
    if (m_col < kFirstSubjectCol || m_col >= t.colCount()) {
        ui().messageBox(QStringLiteral("Kein Fach zum Löschen vorhanden"));
        return;
    }
    TaskDialog dlg;
    dlg.title = ui().productName();
    dlg.icon = DialogIcon::Warning;
    dlg.instruction = QStringLiteral("Fach löschen?");
    dlg.content = QStringLiteral("Das Fach  <B>") + t.text(m_col, 0) +
                  QStringLiteral("</B>  wird bei allen Schüler komplett gelöscht<br><br>") +
                  QStringLiteral("<b>Achtung:<br>Dieser Vorgang kann nicht rückgängig gemacht werden. ") +
                  QStringLiteral("Alle in diesem Fach eingegebenen Noten sind anschließend gelöscht.</b>");
    dlg.buttons = {{100, QStringLiteral("Fach löschen")}, {101, QStringLiteral("Abbrechen")}};
    dlg.defaultButton = 101;
    if (ui().taskDialog(dlg) != 100)
        return;
    if (t.colCount() > kFirstSubjectCol) {
        t.removeCols(m_col);
        m_doc.setModified(true);
    }
    setColumn(qMin(m_col, t.colCount() - 1));
}

void TfrmDatenfeld::eFeldKZEdited()
{
    if (eFeldart->currentIndex() >= 0 && eFeldart->currentIndex() <= 2)
        setKey(QStringLiteral("Note_") + eFeldKZ->text().trimmed());
    // The table's header follows the typing.
    SaveColumn();
}

void TfrmDatenfeld::eFeldartChosen(int index)
{
    for (const AbsenceKind &kind : kAbsenceKinds) {
        if (kind.index == index) {
            eFeldKZ->setText(QString::fromUtf8(kind.key));
            setKey(QString::fromUtf8(kind.key));
            eFeldBeschreibung->setText(QString::fromUtf8(kind.description));
            return;
        }
    }
}

void TfrmDatenfeld::btnOKClick()
{
    // The close check applies to a shown subject; the information panel closes at once.
    if (m_col >= kFirstSubjectCol && eFeldName->text().trimmed().isEmpty()) {
        ui().messageBox(QStringLiteral("Daten unvollständig. Füllen Sie bitte alle erforderlichen Felder aus."));
        return;
    }
    SaveColumn();
    accept();
}

void TfrmDatenfeld::keyPressEvent(QKeyEvent *event)
{
    // Enter must not close the dialog past the close check.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        btnOKClick();
        return;
    }
    QDialog::keyPressEvent(event);
}
