#pragma once
// Asks for the value that is entered into one field of every pupil.
#include <QDialog>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace kv {

class TfrmEintragAlleDaten : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmEintragAlleDaten(QWidget *parent = nullptr);

    // The confirmed entry without surrounding blanks and control characters; empty when cancelled.
    QString Execute();

    // Checks an entry before the question is asked: false, with the notice's caption and text, refuses it and the
    // dialog stays open with the entry marked. Without a check every entry is taken.
    using EntryCheck = std::function<bool(const QString &entry, QString &caption, QString &text)>;
    void setEntryCheck(const EntryCheck &check) { m_check = check; }

    QLabel *lbFach = nullptr;
    QLineEdit *eDaten = nullptr;
    QToolButton *btHelp = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;

    void done(int result) override;

private:
    void btHelpClick();
    EntryCheck m_check;
};

} // namespace kv
