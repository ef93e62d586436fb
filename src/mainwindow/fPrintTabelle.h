#pragma once
// Print options of the grade-table print: which kinds of columns and the paper orientation.
#include "mainwindow/GradeTablePrint.h"

#include <QDialog>

class QCheckBox;
class QPushButton;
class QRadioButton;

class TfrmPrintTabelle : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmPrintTabelle(QWidget *parent = nullptr);

    // True when closed with "Weiter".
    bool Execute();
    // The ticks and the paper choice as print options.
    kv::GradeTablePrintOptions options() const;

    QCheckBox *eZPF = nullptr;
    QCheckBox *eZWPF = nullptr;
    QCheckBox *eZWF = nullptr;
    QCheckBox *eFach = nullptr;
    QCheckBox *eFehlzeiten = nullptr;
    QCheckBox *eInfo = nullptr;
    QCheckBox *eGeburtsdatum = nullptr;
    QRadioButton *ePortrait = nullptr;
    QRadioButton *eLandscape = nullptr;
    QCheckBox *cbLeerformular = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;
};
