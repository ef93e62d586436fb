#pragma once
// The link dialog: a visible text and a link; relabelled, it asks for a selection text's default text and
// its choices.
#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;

namespace kv {

class TfrmKVWPTHyperlink : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmKVWPTHyperlink(QWidget *parent = nullptr);
    // Modal; LinkText and LinkURL hold the two texts afterwards however it was closed. True only when
    // closed with OK and both texts are filled.
    bool Execute();
    // OK with a text left empty names the empty field and keeps the dialog open with what was typed.
    void accept() override;

    QString LinkText;
    QString LinkURL;
    QLabel *lbText = nullptr;
    QLabel *lbLink = nullptr;
    QLineEdit *edLinkText = nullptr;
    QLineEdit *edLinkURL = nullptr;
};

} // namespace kv
