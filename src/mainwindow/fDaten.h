#pragma once
// The pupil data dialog: shows and edits the personal data of one pupil row of the grade table at a time,
// steps through the pupils, inserts and deletes pupil rows, picks a pupil's own report form and writes
// an e-mail to the pupil's address.
#include "mainwindow/DataDialogHooks.h"

#include <QDialog>
#include <QString>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QToolButton;

namespace kv {
class GradeDocument;
class RecordPager;
} // namespace kv

class TfrmDaten : public QDialog
{
    Q_OBJECT
public:
    // doc: the open grade file; formsDir: the forms folder the pupil's own form is relative to.
    TfrmDaten(kv::GradeDocument &doc, const QString &formsDir, const kv::DataDialogHooks &hooks = {},
              QWidget *parent = nullptr);

    // Shows the dialog modally on the table's current row; the table's current row follows the dialog.
    // True when it was closed with "Schließen".
    bool Execute();

    void LoadRow();
    void SaveRow();

    int currentRow() const { return m_row; }
    QString formPath() const { return m_formPath; }

    // Class, school type and level last written back; they preset a newly inserted pupil.
    static QString LastKlasse;
    static QString LastSchulform;
    static QString LastStufe;

protected:
    void reject() override;

private:
    // Stores the shown pupil before the pager moves on; false keeps the pupil shown.
    bool storeBeforeStep();
    void btInsertClick();
    void btDeleteClick();
    void btEmailClick();
    void btFormularauswahlClick();
    void btDeleteEFormularClick();
    void eGeschlechtChange();
    void btFremdspracheClick();
    void btnOKClick();
    void showFormLabel(const QString &emptyText);
    // False, with a message and the focus on the field, when a typed birth date names no real day. A date as it
    // was stored passes even when the program cannot read it: it is kept as the text it is.
    bool birthDateAccepted();
    // The birth date to write back: a typed date in full ("01.02.2010"), anything else as the field shows it.
    QString birthDateText() const;
    void leaveDialog();
    bool isPupilRow() const;
    void setRow(int row);
    void writeCell(int col, const QString &text);

    kv::GradeDocument &m_doc;
    QString m_formsDir;
    kv::DataDialogHooks m_hooks;
    int m_row = 0;
    QString m_formPath;
    QString m_shownBirthDate;
    QString m_storedGender;      // the gender cell as the row held it when shown
    bool m_genderChosen = false; // a gender was chosen in the list since the row was shown
    bool m_left = false;

    QLabel *m_title = nullptr;
    QStackedWidget *m_pages = nullptr;
    QWidget *pnDaten = nullptr;
    QWidget *pnInfo = nullptr;
    QLineEdit *eSNR = nullptr;
    QComboBox *eSchulform = nullptr;
    QComboBox *eStufe = nullptr;
    QLineEdit *eKlasse = nullptr;
    QLineEdit *eName = nullptr;
    QLineEdit *eVorname = nullptr;
    QComboBox *eGeschlecht = nullptr;
    QLineEdit *eGeburtsdatum = nullptr;
    QLineEdit *eGeburtsort = nullptr;
    QLineEdit *eStrasse = nullptr;
    QLineEdit *ePLZ = nullptr;
    QLineEdit *eOrt = nullptr;
    QLineEdit *eTelefon = nullptr;
    QLineEdit *eFax = nullptr;
    QLineEdit *eMail = nullptr;
    QLineEdit *eEB1 = nullptr;
    QLineEdit *eEB2 = nullptr;
    QGroupBox *gbFormular = nullptr;
    QLabel *eFormular = nullptr;
    QPushButton *btFormularauswahl = nullptr;
    QToolButton *btDeleteEFormular = nullptr;
    QToolButton *btEmail = nullptr;
    kv::RecordPager *m_pager = nullptr;
    QToolButton *btInsert = nullptr;
    QToolButton *btDelete = nullptr;
    QToolButton *btFremdsprache = nullptr;
    QPushButton *btnOK = nullptr;
};
