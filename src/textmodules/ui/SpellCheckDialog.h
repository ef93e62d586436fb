#pragma once
// The spell-check dialog of the text-field editor: walks the memo's words that the dictionary does not know and
// offers to change, change all, ignore, ignore all or add each to the personal dictionary.
#include <QDialog>
#include <QHash>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTextEdit;

namespace kv {
class SpellChecker;
}

class SpellCheckDialog : public QDialog
{
    Q_OBJECT
public:
    SpellCheckDialog(QTextEdit *memo, kv::SpellChecker &checker, QWidget *parent = nullptr);

    // The whole check from the start of the memo with its messages: no dictionary, and the end of the check.
    // True when the check ran to its end (not cancelled, a dictionary was there).
    static bool checkMemo(QTextEdit *memo, kv::SpellChecker &checker, QWidget *parent);

    // Selects the next unknown word from the resume position; false at the end of the text.
    bool findNext();
    QString currentWord() const { return m_word; }

    QLabel *lbContext = nullptr;
    QLineEdit *edChange = nullptr;
    QListWidget *lbSuggestions = nullptr;
    QPushButton *btChange = nullptr;
    QPushButton *btChangeAll = nullptr;
    QPushButton *btIgnore = nullptr;
    QPushButton *btIgnoreAll = nullptr;
    QPushButton *btAdd = nullptr;
    QPushButton *btCancel = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void keepWordVisible();
    void change(bool all);
    void ignore(bool all);
    void addWord();
    void next();
    void replaceAt(int position, int length, const QString &text);

    QTextEdit *m_memo;
    kv::SpellChecker &m_checker;
    int m_resume = 0;
    int m_position = -1;
    QString m_word;
    QHash<QString, QString> m_changeAll;
};
