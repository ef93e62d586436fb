#pragma once
// The dialog that takes pupils from a dBase table of the school office into the open grade table: choose the
// table, a class (or all) and the code page, then import; Esc stops a running import. The summary follows in
// the import message window.
#include "platform/dbf/DbfReader.h"

#include <QDialog>
#include <QString>

class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;

namespace kv {
class GradeDocument;
}

class TfrmImportDBase : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmImportDBase(QWidget *parent = nullptr);

    // Shows the dialog for doc; true when it was closed with "Schließen". The grade table may have changed
    // either way.
    bool Execute(kv::GradeDocument &doc);
    void btImportFileClick();
    void btImportClick();
    // Fills cbKlasse with "<alle>" and the classes of the chosen table.
    void LoadClasses();
    // Imports every record of the chosen table and shows the summary.
    void DoImport();

    QString ImportFileName;
    QString LastDir;
    QString ClassFilter;

    QLabel *lbImportFile = nullptr;
    QComboBox *cbKlasse = nullptr;
    QComboBox *cbZeichensatz = nullptr;
    QPushButton *btImportFile = nullptr;
    QPushButton *btImport = nullptr;
    QPushButton *btOK = nullptr;
    QProgressBar *ProgressBar = nullptr;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    kv::GradeDocument *m_doc = nullptr;
    kv::DbfReader m_table;
    kv::CodePage m_codePage = kv::CodePage::Cp850;
    bool m_importing = false;
    bool m_stopRequested = false;
};
