#pragma once
// The report-data dialog: school year and half-year, teacher, class report form, kind of report header, places
// and dates of issue, signature lines and the print switches of the open grade file. It reads the document
// values when it opens and stores them when it is confirmed; it cannot be confirmed without an existing form.
#include "mainwindow/DataDialogHooks.h"

#include <QDialog>
#include <QString>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kv {
class GradeDocument;
}

class TfrmZeugnisdaten : public QDialog
{
    Q_OBJECT
public:
    // doc: the open grade file; formsDir: the forms folder the form chooser starts in.
    TfrmZeugnisdaten(kv::GradeDocument &doc, const QString &formsDir, const kv::DataDialogHooks &hooks = {},
                     QWidget *parent = nullptr);

    // Shows the dialog modally; on OK stores the data, runs SyncReportData, sets GradeFileModified and
    // returns true.
    bool Execute();

    void LoadData();
    void SaveData();

    // The school years offered: ten before to two after today's, plus `stored` when it is not among them.
    static QStringList schoolYearChoices(const QString &stored);

private:
    void btnOKClick();
    void btFormularClick();
    void btEigenerKopfClick();
    void eZeugniskopfChange(int index);
    void eZwischenzeugnisClick(bool checked);
    void eZeugniskopieClick(bool checked);
    QString headerSnapshot() const;
    // False, with a message and the focus on the field, when a typed date names no real day. Texts as they were
    // stored pass unchecked: the dates are free texts, kept as they are.
    bool datesAccepted();

    kv::GradeDocument &m_doc;
    QString m_formsDir;
    kv::DataDialogHooks m_hooks;

    QComboBox *eHalbjahr = nullptr;
    QComboBox *eSchuljahr = nullptr;
    QLineEdit *eLehrer = nullptr;
    QLabel *eFormular = nullptr;
    QPushButton *btFormular = nullptr;
    QComboBox *eZeugniskopf = nullptr;
    QPushButton *btEigenerKopf = nullptr;
    QLineEdit *eAusstellungsort = nullptr;
    QLineEdit *eAusstellungsdatum = nullptr;
    QLineEdit *eKonferenzdatum = nullptr;
    QComboBox *eUnterschriftKL = nullptr;
    QComboBox *eUnterschriftSL = nullptr;
    QLineEdit *eUnterrichtsbeginn = nullptr;
    QLineEdit *eElternsprechtag = nullptr;
    QCheckBox *eEntwertungLeerfelder = nullptr;
    QCheckBox *eTextEndeZeichen = nullptr;
    QCheckBox *eNotenAlsText = nullptr;
    QCheckBox *eZwischenzeugnis = nullptr;
    QCheckBox *eZeugniskopie = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;
    QStringList m_loadedDates;
};
