#pragma once
// The quick pupil entry: an empty table in which a class is typed pupil by pupil (Enter moves to the next cell) or
// pasted from a spreadsheet through the clipboard; "Übernehmen" places every entered pupil in the grade table.
#include <QDialog>
#include <QList>
#include <QStringList>

class QAction;
class QMenu;
class QPushButton;
class QTableWidget;

namespace kv {
class GradeDocument;
}

class TfrmSchnelleingabeSchueler : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmSchnelleingabeSchueler(QWidget *parent = nullptr);

    // Shows the window for doc; every "Übernehmen" changes the grade table, however the window is closed.
    void Execute(kv::GradeDocument &doc);
    // Asks, then pastes the clipboard's table at the current cell.
    void btImportClipboardClick();
    // Asks, then gives every row with a name the class of the first row.
    void Bereichfralleeintragen1Click();
    void btHelpClick();
    // Asks, then places the entered pupils in the grade table.
    void btnOKClick();
    // The entry rows' cell texts (the pasted text of a cell as it stands).
    QList<QStringList> rows() const;

    QTableWidget *sg = nullptr;
    QPushButton *btImportClipboard = nullptr;
    QPushButton *btHelp = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;
    QMenu *pmnuSG = nullptr;
    QAction *Bereichfralleeintragen1 = nullptr;
    QAction *pmnuImportClipBoard = nullptr;

protected:
    bool eventFilter(QObject *object, QEvent *event) override;

private:
    // Refuses a typed birth date that is no real day, once the editor is closed.
    void refuseBirthDate(const QString &typed);

    kv::GradeDocument *m_doc = nullptr;
    bool m_refusalPending = false;
};
