#pragma once
// Find and replace in a text edit (the text-field editor's memo).
#include <QDialog>
#include <QTextDocument>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QTextEdit;

namespace kv {

class FindReplaceDialog : public QDialog
{
    Q_OBJECT
public:
    explicit FindReplaceDialog(QTextEdit *edit, QWidget *parent = nullptr);

    // Selects the next match after the caret (wrapping to the start once); false when there is none.
    bool findNext();
    // Replaces the selected match, then finds the next one; false when there is none.
    bool replace();
    // Replaces every match; returns their number.
    int replaceAll();

    QLineEdit *edFind = nullptr;
    QLineEdit *edReplace = nullptr;
    QCheckBox *cbCase = nullptr;
    QCheckBox *cbWholeWord = nullptr;
    QPushButton *btFind = nullptr;
    QPushButton *btReplace = nullptr;
    QPushButton *btReplaceAll = nullptr;

Q_SIGNALS:
    void textReplaced();

private:
    QTextDocument::FindFlags findFlags() const;
    bool selectionMatches() const;
    QTextEdit *m_edit;
};

} // namespace kv
