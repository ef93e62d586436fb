#pragma once
// Asks for an area's old and new name; the collection does the renaming with the two result fields.
#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace kv {

class TfrmBereichRename : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmBereichRename(QWidget *parent = nullptr);

    // Preset with the old area; true when confirmed, BereichAlt and BereichNeu are then set (trimmed).
    bool Execute(const QString &oldArea);
    void eBezeichnungAltChange();
    void eBezeichnungAltClick();

    QString BereichAlt;
    QString BereichNeu;

    QComboBox *eBezeichnungAlt = nullptr;
    QLineEdit *eBezeichnungNeu = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;

private:
    bool m_leavingOldName = false; // the box matches its typed text to an item when it loses the focus
};

} // namespace kv
