#pragma once
// The document-variable dialog: name and value of a variable stored with the document.
#include <QDialog>

class QLineEdit;

namespace kv {

class TfrmKVWPRTFVariableSet : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmKVWPRTFVariableSet(QWidget *parent = nullptr);
    // Modal, with the focus in the name; true when closed with OK.
    bool Execute();

    QLineEdit *edName = nullptr;
    QLineEdit *edWert = nullptr;
};

} // namespace kv
