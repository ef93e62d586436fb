#pragma once
// The subject and field dialog: edits the four header rows (title, key, field kind, description) of one subject
// or field column of the grade table at a time, steps through the columns, inserts and deletes columns.
#include <QDialog>
#include <QString>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QToolButton;

namespace kv {
class GradeDocument;
class RecordPager;
} // namespace kv

class TfrmDatenfeld : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmDatenfeld(kv::GradeDocument &doc, QWidget *parent = nullptr);

    // Shows the dialog modally on the table's current column; the table's current column follows the dialog.
    // True when it was closed with "Schließen".
    bool Execute();

    void LoadColumn();
    void SaveColumn();

    int currentColumn() const { return m_col; }

    // The width that marks a newly inserted column until it is written back.
    static constexpr int NewColumnWidth = 105;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void btInsertClick();
    void btDeleteClick();
    void btnOKClick();
    void eFeldKZEdited();
    void eFeldartChosen(int index);
    void setColumn(int col);
    void setText(int row, const QString &text);
    // Shows a field key (see MaxTypedKey).
    void setKey(const QString &key);

    static constexpr int MaxTypedKey = 25;

    kv::GradeDocument &m_doc;
    int m_col = 0;

    QStackedWidget *m_pages = nullptr;
    QWidget *pnFachdaten = nullptr;
    QWidget *pnInfo = nullptr;
    QLabel *lbFachdaten = nullptr;
    QLineEdit *eFeldKZ = nullptr;
    QLineEdit *eFeldName = nullptr;
    QComboBox *eFeldart = nullptr;
    QLineEdit *eFeldBeschreibung = nullptr;
    kv::RecordPager *m_pager = nullptr;
    QToolButton *btInsert = nullptr;
    QToolButton *btDelete = nullptr;
    QPushButton *btnOK = nullptr;
};
