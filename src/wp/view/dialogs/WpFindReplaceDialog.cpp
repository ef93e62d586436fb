/*
 * Keeps one non-modal find and replace window per paged view and drives the editor's text search
 * from it. open() reuses or creates the window, takes a single-line selection as the search text
 * and shows it; findNext(), replace() and replaceAll() read the pattern and options from the
 * widgets and call WpTextSearch on the view's document. A search round lives in m_searching,
 * m_origin, m_wrapped and m_last: it begins at the caret or selection, wraps once, and ends when a
 * match would reach the origin again. Editing the pattern or an option, a not-found message,
 * replaceAll() or a selection that no longer equals the last match each start a fresh round.
 */
#include "wp/view/dialogs/WpFindReplaceDialog.h"

#include "base/UiService.h"
#include "wp/render/WpRichText.h"
#include "wp/view/WpPagedView.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kv::wp {

WpFindReplaceDialog::WpFindReplaceDialog(WpPagedView *view, QWidget *parent) : QDialog(parent), m_view(view)
{
    setModal(false);
    // Closing only hides the window, so it stays a child of its parent and open() can find and
    // reuse it.
    setAttribute(Qt::WA_DeleteOnClose, false);
    auto *grid = new QGridLayout;
    m_find = new QLineEdit;
    m_replace = new QLineEdit;
    auto *findLabel = new QLabel(QStringLiteral("Suchen &nach:"));
    findLabel->setBuddy(m_find);
    m_replaceLabel = new QLabel(QStringLiteral("Ersetzen &durch:"));
    m_replaceLabel->setBuddy(m_replace);
    grid->addWidget(findLabel, 0, 0);
    grid->addWidget(m_find, 0, 1);
    grid->addWidget(m_replaceLabel, 1, 0);
    grid->addWidget(m_replace, 1, 1);
    m_matchCase = new QCheckBox(QStringLiteral("&Groß-/Kleinschreibung beachten"));
    m_wholeWord = new QCheckBox(QStringLiteral("Nur ganze &Wörter"));
    grid->addWidget(m_matchCase, 2, 0, 1, 2);
    grid->addWidget(m_wholeWord, 3, 0, 1, 2);
    grid->setRowStretch(4, 1);

    auto *buttons = new QVBoxLayout;
    m_findButton = new QPushButton(QStringLiteral("&Weitersuchen"));
    m_findButton->setDefault(true);
    m_replaceButton = new QPushButton(QStringLiteral("&Ersetzen"));
    m_replaceAllButton = new QPushButton(QStringLiteral("&Alle ersetzen"));
    auto *close = new QPushButton(QStringLiteral("Schließen"));
    for (QPushButton *b : {m_findButton, m_replaceButton, m_replaceAllButton, close})
        buttons->addWidget(b);
    buttons->addStretch();

    auto *layout = new QHBoxLayout(this);
    layout->addLayout(grid, 1);
    layout->addLayout(buttons);
    m_find->setMinimumWidth(260);

    connect(m_findButton, &QPushButton::clicked, this, &WpFindReplaceDialog::findNext);
    connect(m_replaceButton, &QPushButton::clicked, this, &WpFindReplaceDialog::replace);
    connect(m_replaceAllButton, &QPushButton::clicked, this, &WpFindReplaceDialog::replaceAll);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    // a changed question is a new round
    auto restart = [this]() {
        // With m_searching cleared, the next findNext() takes the current caret or selection as a
        // new origin.
        m_searching = false;
        updateButtons();
    };
    connect(m_find, &QLineEdit::textChanged, this, restart);
    connect(m_matchCase, &QCheckBox::toggled, this, restart);
    connect(m_wholeWord, &QCheckBox::toggled, this, restart);
    // Starts in find-only mode; this also sets the title, hides the replace row and sets which
    // buttons are enabled.
    setReplaceMode(false);
}

WpFindReplaceDialog *WpFindReplaceDialog::open(WpPagedView *view, QWidget *parent, bool replace)
{
    if (!parent)
        parent = view->window();
    WpFindReplaceDialog *dialog = nullptr;
    // Looks among the parent's children for the window bound to this view; if there are several,
    // the last one found is used.
    for (WpFindReplaceDialog *d : parent->findChildren<WpFindReplaceDialog *>())
        if (d->m_view == view)
            dialog = d;
    if (!dialog)
        dialog = new WpFindReplaceDialog(view, parent);
    dialog->setReplaceMode(replace);
    const QString selected = view->editor().selectedText();
    // An empty or multi-line selection leaves the previous search text in place.
    if (!selected.isEmpty() && !selected.contains(QLatin1Char('\n')))
        dialog->setSearchText(selected);
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
    // Focus plus select-all lets the user overwrite the search text by typing at once.
    dialog->m_find->setFocus();
    dialog->m_find->selectAll();
    return dialog;
}

WpFindReplaceDialog *WpFindReplaceDialog::showFind(WpPagedView *view, QWidget *parent)
{
    return open(view, parent, false);
}

WpFindReplaceDialog *WpFindReplaceDialog::showReplace(WpPagedView *view, QWidget *parent)
{
    return open(view, parent, true);
}

void WpFindReplaceDialog::setReplaceMode(bool on)
{
    m_replaceMode = on;
    setWindowTitle(on ? QStringLiteral("Ersetzen") : QStringLiteral("Suchen"));
    m_replaceLabel->setVisible(on);
    m_replace->setVisible(on);
    m_replaceButton->setVisible(on);
    m_replaceAllButton->setVisible(on);
    updateButtons();
    // Activating the layout first makes minimumSizeHint() reflect the shown or hidden replace row,
    // so the window shrinks or grows to fit.
    layout()->activate();
    resize(minimumSizeHint());
}

void WpFindReplaceDialog::setSearchText(const QString &text)
{
    m_find->setText(text);
}

void WpFindReplaceDialog::setReplaceText(const QString &text)
{
    m_replace->setText(text);
}

void WpFindReplaceDialog::setOptions(const WpSearchOptions &options)
{
    m_matchCase->setChecked(options.matchCase);
    m_wholeWord->setChecked(options.wholeWord);
}

WpSearchOptions WpFindReplaceDialog::options() const
{
    return {m_matchCase->isChecked(), m_wholeWord->isChecked()};
}

void WpFindReplaceDialog::updateButtons()
{
    const bool any = !m_find->text().isEmpty();
    // m_view is a QPointer and becomes null once the view is gone; then, or for a read-only view,
    // the replace buttons stay disabled.
    const bool editable = m_view && !m_view->isReadOnly();
    m_findButton->setEnabled(any);
    m_replaceButton->setEnabled(any && editable);
    m_replaceAllButton->setEnabled(any && editable);
}

WpTextSearch::Filter WpFindReplaceDialog::editableFilter() const
{
    // Without protection an empty filter is returned and every match counts; with it a match is
    // kept only when both its ends lie in editable text.
    if (!m_view || !m_view->richText()->protectAllExceptEditFields)
        return {};
    const WpEditor *editor = &m_view->editor();
    return [editor](const WpTextRange &r) { return editor->isEditable(r.from) && editor->isEditable(r.to); };
}

void WpFindReplaceDialog::notFound()
{
    m_searching = false;
    ui().messageBox(QStringLiteral("Der Suchbegriff wurde nicht gefunden."), windowTitle(), ButtonOk,
                    DialogIcon::Information);
}

bool WpFindReplaceDialog::findNext()
{
    if (!m_view || m_find->text().isEmpty())
        return false;
    WpEditor &editor = m_view->editor();
    WpDocument &doc = m_view->richText()->document();
    // Searching from the end of a selection keeps the match just shown from being found again.
    const WpPosition from = editor.hasSelection() ? editor.selectionEnd() : editor.caret();
    // The round continues only while the selection is exactly the last match; a caret moved by the
    // user starts a new round whose origin is the selection start or the caret.
    const bool continuing = m_searching && editor.selectionStart() == m_last.from && editor.selectionEnd() == m_last.to;
    if (!continuing) {
        m_searching = true;
        m_wrapped = false;
        m_origin = editor.hasSelection() ? editor.selectionStart() : editor.caret();
    }
    const QString pattern = m_find->text();
    const WpTextSearch::Filter filter = editableFilter();
    std::optional<WpTextRange> hit = WpTextSearch::findNext(doc, pattern, options(), from, false, nullptr, filter);
    // At most one wrap per round: the second pass starts at the position editor.startOfPart(-1)
    // gives.
    if (!hit && !m_wrapped) {
        m_wrapped = true;
        hit = WpTextSearch::findNext(doc, pattern, options(), editor.startOfPart(-1), false, nullptr, filter);
    }
    // After the wrap, a hit at or past the origin means everything has been covered. Example:
    // origin at position 10 in the same part; the wrapped search shows a hit at 4, then a hit at
    // 10 is reported as not found and the round ends.
    if (!hit || (m_wrapped && m_origin <= hit->from)) {
        notFound();
        return false;
    }
    m_last = *hit;
    // The caret goes to the match start, then to its end with true as second argument; the
    // continuing test above compares the resulting selection with m_last.
    m_view->setCaretPosition(hit->from);
    m_view->setCaretPosition(hit->to, true);
    return true;
}

bool WpFindReplaceDialog::replace()
{
    if (!m_view || m_view->isReadOnly() || m_find->text().isEmpty())
        return false;
    WpEditor &editor = m_view->editor();
    WpDocument &doc = m_view->richText()->document();
    const WpTextRange selected{editor.selectionStart(), editor.selectionEnd()};
    const WpTextSearch::Filter filter = editableFilter();
    // Only a selection that is itself a match under the current options, and that the protection
    // filter accepts, is replaced; otherwise the call just searches on.
    if (editor.hasSelection() && WpTextSearch::matches(doc, selected, m_find->text(), options()) &&
        (!filter || filter(selected))) {
        // The undo step is recorded before the document changes.
        editor.recordUndo();
        const WpTextRange done = WpTextSearch::replace(doc, selected, m_replace->text());
        editor.setCaret(done.to);
        // m_last becomes the empty range at the end of the replacement, which the following
        // findNext() compares with the selection to decide whether the round continues.
        m_last = {done.to, done.to};
        m_view->edited();
        // A replacement before the origin in the same part and path shifts the origin by the
        // change in length. Example: "ab" replaced by "xyz" before an origin at pos 20 moves it to
        // 21, so the round still ends where it began.
        if (m_searching && done.from < m_origin && done.from.part == m_origin.part && done.from.path == m_origin.path)
            m_origin.pos += int(done.to.pos - done.from.pos) - int(m_find->text().size());
    }
    return findNext();
}

int WpFindReplaceDialog::replaceAll()
{
    if (!m_view || m_view->isReadOnly() || m_find->text().isEmpty())
        return 0;
    WpEditor &editor = m_view->editor();
    WpDocument &doc = m_view->richText()->document();
    const WpTextSearch::Filter filter = editableFilter();
    const QString pattern = m_find->text();
    m_searching = false;
    // Looking for matches first lets "not found" be reported without recording an undo step.
    if (WpTextSearch::findAll(doc, pattern, options(), filter).empty()) {
        notFound();
        return 0;
    }
    const WpPosition caret = editor.caret();
    // One undo step covers all the replacements.
    editor.recordUndo();
    const int count = WpTextSearch::replaceAll(doc, pattern, m_replace->text(), options(), filter);
    // The replacements can change text lengths, so the saved caret goes through normalized()
    // before it is set again.
    editor.setCaret(editor.normalized(caret));
    m_view->edited();
    ui().messageBox(count == 1 ? QStringLiteral("1 Stelle wurde ersetzt.")
                               : QStringLiteral("%1 Stellen wurden ersetzt.").arg(count),
                    windowTitle(), ButtonOk, DialogIcon::Information);
    return count;
}

} // namespace kv::wp
