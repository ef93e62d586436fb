#pragma once
// The spell-check settings of the text-field editor: checking while typing, the dictionary in use and the
// personal dictionary, whose words added by mistake can be taken out again.
#include <QDialog>
#include <QStringList>

class QCheckBox;
class QLabel;
class QListWidget;
class QPushButton;

namespace kv {
class SpellChecker;
}

class SpellSettingsDialog : public QDialog
{
    Q_OBJECT
public:
    SpellSettingsDialog(kv::SpellChecker &checker, QWidget *parent = nullptr);
    // Shows the dialog; on OK stores the settings and takes the removed words out of the personal dictionary.
    // True when confirmed.
    bool Execute();

    QCheckBox *cbCheckWhileTyping = nullptr;
    QListWidget *lbPersonalWords = nullptr;
    QPushButton *btRemoveWord = nullptr;

private:
    void removeSelectedWord();
    void updatePersonalLabel();

    kv::SpellChecker &m_checker;
    QLabel *m_personalLabel = nullptr;
    QStringList m_removed;
};
