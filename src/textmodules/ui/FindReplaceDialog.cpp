/*
 * A find-and-replace dialog that works on a QTextEdit passed in by the caller. The constructor
 * builds the fields and wires the buttons. findNext searches forward from the caret and wraps once
 * to the start. replace swaps the current selection only when it is exactly a match, then moves
 * on. replaceAll rewrites every match in one undo step. Each search reads the term and the case
 * and whole-word boxes at the time of the call through findFlags, and both replace paths emit
 * textReplaced only when text was changed.
 */
#include "textmodules/ui/FindReplaceDialog.h"

#include "base/UiService.h"
#include "textmodules/ui/TextSpotPlacement.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

namespace kv {

FindReplaceDialog::FindReplaceDialog(QTextEdit *edit, QWidget *parent) : QDialog(parent), m_edit(edit)
{
    setWindowTitle(QStringLiteral("Suchen und Ersetzen"));
    setObjectName(QStringLiteral("FindReplaceDialog"));
    auto *grid = new QGridLayout(this);
    auto *findLabel = new QLabel(QStringLiteral("Suchen &nach:"), this);
    grid->addWidget(findLabel, 0, 0);
    edFind = new QLineEdit(this);
    edFind->setObjectName(QStringLiteral("edFind"));
    findLabel->setBuddy(edFind);
    // Marked text of one paragraph is the proposal; it is marked itself, so a typed term replaces it.
    const QString selected = edit->textCursor().selectedText();
    // selectedText reports paragraph breaks as U+2029 and line breaks as U+2028, so a selection
    // spanning lines is not proposed; the single-line field could not hold it.
    if (!selected.contains(QChar::ParagraphSeparator) && !selected.contains(QChar::LineSeparator))
        edFind->setText(selected);
    edFind->selectAll();
    edFind->setFocus();
    grid->addWidget(edFind, 0, 1);
    auto *replaceLabel = new QLabel(QStringLiteral("Ersetzen &durch:"), this);
    grid->addWidget(replaceLabel, 1, 0);
    edReplace = new QLineEdit(this);
    edReplace->setObjectName(QStringLiteral("edReplace"));
    replaceLabel->setBuddy(edReplace);
    grid->addWidget(edReplace, 1, 1);
    cbCase = new QCheckBox(QStringLiteral("&Groß-/Kleinschreibung beachten"), this);
    cbCase->setObjectName(QStringLiteral("cbCase"));
    grid->addWidget(cbCase, 2, 1);
    // "er" → "sie" must leave "immer" and "aber" alone.
    cbWholeWord = new QCheckBox(QStringLiteral("Nur ganze &Wörter"), this);
    cbWholeWord->setObjectName(QStringLiteral("cbWholeWord"));
    grid->addWidget(cbWholeWord, 3, 1);
    btFind = new QPushButton(QStringLiteral("&Weitersuchen"), this);
    // Default button, so Enter in either field searches again.
    btFind->setDefault(true);
    btReplace = new QPushButton(QStringLiteral("&Ersetzen"), this);
    btReplaceAll = new QPushButton(QStringLiteral("&Alle ersetzen"), this);
    auto *close = new QPushButton(QStringLiteral("Schließen"), this);
    grid->addWidget(btFind, 0, 2);
    grid->addWidget(btReplace, 1, 2);
    grid->addWidget(btReplaceAll, 2, 2);
    grid->addWidget(close, 3, 2);
    grid->setRowStretch(4, 1);
    connect(btFind, &QPushButton::clicked, this, [this] {
        if (!findNext())
            kv::ui().messageBox(QStringLiteral("Der Suchbegriff wurde nicht gefunden."), windowTitle());
    });
    connect(btReplace, &QPushButton::clicked, this, [this] {
        if (!replace())
            kv::ui().messageBox(QStringLiteral("Der Suchbegriff wurde nicht gefunden."), windowTitle());
    });
    connect(btReplaceAll, &QPushButton::clicked, this, [this] {
        // replaceAll returns 0 both for an empty term and when nothing matched, so both cases show
        // the not-found message.
        const int n = replaceAll();
        if (n == 0)
            kv::ui().messageBox(QStringLiteral("Der Suchbegriff wurde nicht gefunden."), windowTitle());
        else
            kv::ui().messageBox(n == 1 ? QStringLiteral("1 Stelle wurde ersetzt.")
                                       : QStringLiteral("%1 Stellen wurden ersetzt.").arg(n),
                                windowTitle());
    });
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    // Nothing to look for: the buttons that search wait for a term.
    auto updateButtons = [this] {
        const bool any = !edFind->text().isEmpty();
        btFind->setEnabled(any);
        btReplace->setEnabled(any);
        btReplaceAll->setEnabled(any);
    };
    connect(edFind, &QLineEdit::textChanged, this, updateButtons);
    // setText above ran before this connection existed, so the initial enabled state is set by
    // hand; with no usable selection the three buttons start disabled.
    updateButtons();
}

bool FindReplaceDialog::findNext()
{
    const QString what = edFind->text();
    if (what.isEmpty())
        return false;
    const QTextDocument::FindFlags flags = findFlags();
    const auto found = [this] {
        // the dialog stays off the match, so that the teacher sees it
        const QTextCursor c = m_edit->textCursor();
        keepTextInSight(this, m_edit, c.selectionStart(), c.selectionEnd());
        return true;
    };
    // QTextEdit::find searches forward from the cursor's position, which after a hit is the hit's
    // end, so repeated calls step through the matches and select each one.
    if (m_edit->find(what, flags))
        return found();
    // Kept so that a search finding nothing leaves the caret and selection where they were instead
    // of at the start.
    const QTextCursor keep = m_edit->textCursor();
    m_edit->moveCursor(QTextCursor::Start);
    // The second pass from the start covers the whole text. For example, a term whose only
    // occurrence lies before the caret is found here.
    if (m_edit->find(what, flags))
        return found();
    m_edit->setTextCursor(keep);
    return false;
}

QTextDocument::FindFlags FindReplaceDialog::findFlags() const
{
    QTextDocument::FindFlags flags;
    if (cbCase->isChecked())
        flags |= QTextDocument::FindCaseSensitively;
    if (cbWholeWord->isChecked())
        flags |= QTextDocument::FindWholeWords;
    return flags;
}

bool FindReplaceDialog::selectionMatches() const
{
    // The marked text is a match when a search from its start finds exactly it (with case and whole words).
    const QTextCursor selected = m_edit->textCursor();
    if (!selected.hasSelection() || edFind->text().isEmpty())
        return false;
    // Example: with whole words on and "er" selected inside "immer", the search from that start
    // skips to the next whole "er", whose start differs, so the selection is not replaced; with
    // case on, a selected "Er" for the term "er" fails the same way.
    const QTextCursor hit = m_edit->document()->find(edFind->text(), selected.selectionStart(), findFlags());
    return !hit.isNull() && hit.selectionStart() == selected.selectionStart() &&
           hit.selectionEnd() == selected.selectionEnd();
}

bool FindReplaceDialog::replace()
{
    if (selectionMatches()) {
        // insertText replaces the selection and leaves the cursor after the new text, so the
        // findNext below starts past it and does not meet the replacement again.
        m_edit->textCursor().insertText(edReplace->text());
        Q_EMIT textReplaced();
    }
    // Without a matching selection this only searches, so a first click selects a match and the
    // next click replaces it.
    return findNext();
}

int FindReplaceDialog::replaceAll()
{
    if (edFind->text().isEmpty())
        return 0;
    int count = 0;
    // Only the edit's caret goes to the start; the matching below runs on the document from
    // position 0 regardless of it.
    m_edit->moveCursor(QTextCursor::Start);
    const QTextDocument::FindFlags flags = findFlags();
    // This cursor only brackets the loop, so the whole run becomes a single undo step.
    QTextCursor edit(m_edit->document());
    edit.beginEditBlock();
    QTextCursor found = m_edit->document()->find(edFind->text(), 0, flags);
    while (!found.isNull()) {
        found.insertText(edReplace->text());
        ++count;
        // Continues from the end of the inserted text, so a replacement that contains the term
        // (for example "er" → "oder") is not matched again and the loop ends.
        found = m_edit->document()->find(edFind->text(), found.position(), flags);
    }
    edit.endEditBlock();
    if (count > 0)
        Q_EMIT textReplaced();
    return count;
}

} // namespace kv
