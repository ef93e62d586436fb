/*
 * A modal spell-check pass over a QTextEdit. checkMemo first checks that a dictionary is
 * available, then runs findNext once and only opens the dialog if an unknown word was found.
 * findNext rescans the whole plain text each time, skips words before m_resume, selects the next
 * word the checker rejects, and fills the context, suggestions and change field. The buttons
 * change, ignore or add that word; each moves m_resume past it and calls next, which accepts the
 * dialog once no unknown word is left. Change-all pairs are kept in m_changeAll and applied
 * without asking as later words are reached.
 */
#include "textmodules/ui/SpellCheckDialog.h"

#include "base/UiService.h"
#include "platform/spell/SpellChecker.h"
#include "platform/spell/SpellWordSplitter.h"
#include "textmodules/ui/TextSpotPlacement.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {

const QString Caption = QStringLiteral("Rechtschreibprüfung");

// Builds a rich-text excerpt with up to Around characters on each side of the word. The word
// itself is escaped and shown in bold red, and ellipses mark where the paragraph was cut.
QString contextHtml(const QString &paragraph, int start, int length)
{
    constexpr int Around = 50;
    // The context starts and ends at whole words.
    int from = qMax(0, start - Around);
    if (from > 0) {
        const int blank = paragraph.indexOf(QLatin1Char(' '), from);
        // Moves the start just past the first blank at or after it, unless that blank is at or
        // beyond the word. Example: start 80 gives from 30, and a blank at 34 makes it 35, so the
        // partial word at 30 is dropped.
        from = blank >= 0 && blank < start ? blank + 1 : from;
    }
    int to = qMin(int(paragraph.size()), start + length + Around);
    if (to < paragraph.size()) {
        const int blank = paragraph.lastIndexOf(QLatin1Char(' '), to);
        // lastIndexOf searches backward from to, and the cut moves back to that blank only if it
        // still lies after the word's end. Example: word 80–85, to 135, blank at 131 gives 131.
        to = blank > start + length ? blank : to;
    }
    QString html;
    if (from > 0)
        html += QStringLiteral("… ");
    html += paragraph.mid(from, start - from).toHtmlEscaped();
    html += QStringLiteral("<b><font color=\"#c00000\">") + paragraph.mid(start, length).toHtmlEscaped() +
            QStringLiteral("</font></b>");
    html += paragraph.mid(start + length, to - start - length).toHtmlEscaped();
    if (to < paragraph.size())
        html += QStringLiteral(" …");
    return html;
}

} // namespace

SpellCheckDialog::SpellCheckDialog(QTextEdit *memo, kv::SpellChecker &checker, QWidget *parent)
    : QDialog(parent), m_memo(memo), m_checker(checker)
{
    setWindowTitle(Caption);
    setObjectName(QStringLiteral("SpellCheckDialog"));
    auto *grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("Nicht im Wörterbuch:"), this), 0, 0, 1, 2);
    lbContext = new QLabel(this);
    lbContext->setObjectName(QStringLiteral("lbContext"));
    lbContext->setWordWrap(true);
    lbContext->setTextFormat(Qt::RichText);
    lbContext->setFrameShape(QFrame::StyledPanel);
    lbContext->setMinimumSize(360, 60);
    lbContext->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lbContext->setMargin(6);
    grid->addWidget(lbContext, 1, 0);
    grid->addWidget(new QLabel(QStringLiteral("Ändern in:"), this), 2, 0);
    edChange = new QLineEdit(this);
    edChange->setObjectName(QStringLiteral("edChange"));
    grid->addWidget(edChange, 3, 0);
    grid->addWidget(new QLabel(QStringLiteral("Vorschläge:"), this), 4, 0);
    lbSuggestions = new QListWidget(this);
    lbSuggestions->setObjectName(QStringLiteral("lbSuggestions"));
    grid->addWidget(lbSuggestions, 5, 0);

    auto *buttons = new QVBoxLayout;
    auto button = [this, buttons](const QString &text, const char *name) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        buttons->addWidget(b);
        return b;
    };
    btIgnore = button(QStringLiteral("&Ignorieren"), "btIgnore");
    btIgnoreAll = button(QStringLiteral("Alle i&gnorieren"), "btIgnoreAll");
    btAdd = button(QStringLiteral("&Hinzufügen"), "btAdd");
    buttons->addSpacing(12);
    btChange = button(QStringLiteral("Ä&ndern"), "btChange");
    btChangeAll = button(QStringLiteral("&Alle ändern"), "btChangeAll");
    buttons->addStretch(1);
    btCancel = button(QStringLiteral("Abbrechen"), "btCancel");
    btChange->setDefault(true);
    btAdd->setToolTip(QStringLiteral("Wort in das persönliche Wörterbuch aufnehmen"));
    grid->addLayout(buttons, 1, 1, 5, 1);

    // Picking a suggestion copies it into the change field, which is the text change() writes.
    connect(lbSuggestions, &QListWidget::currentTextChanged, edChange, &QLineEdit::setText);
    connect(lbSuggestions, &QListWidget::itemDoubleClicked, this, [this] { change(false); });
    // The change buttons work only with a non-empty replacement; change() checks this again.
    connect(edChange, &QLineEdit::textChanged, this, [this](const QString &t) {
        btChange->setEnabled(!t.isEmpty());
        btChangeAll->setEnabled(!t.isEmpty());
    });
    connect(btChange, &QPushButton::clicked, this, [this] { change(false); });
    connect(btChangeAll, &QPushButton::clicked, this, [this] { change(true); });
    connect(btIgnore, &QPushButton::clicked, this, [this] { ignore(false); });
    connect(btIgnoreAll, &QPushButton::clicked, this, [this] { ignore(true); });
    connect(btAdd, &QPushButton::clicked, this, &SpellCheckDialog::addWord);
    connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);
}

bool SpellCheckDialog::checkMemo(QTextEdit *memo, kv::SpellChecker &checker, QWidget *parent)
{
    if (!checker.isAvailable()) {
        kv::ui().messageBox(checker.unavailableMessage(), Caption, kv::ButtonOk, kv::DialogIcon::Information);
        return false;
    }
    SpellCheckDialog dlg(memo, checker, parent);
    // When findNext finds nothing, the dialog is never shown and the check counts as finished.
    // Otherwise only acceptance, which next() gives at the end of the text, reaches the closing
    // message; Cancel returns false.
    if (dlg.findNext() && dlg.exec() != QDialog::Accepted)
        return false;
    kv::ui().messageBox(QStringLiteral("Die Rechtschreibprüfung ist abgeschlossen."), Caption, kv::ButtonOk,
                        kv::DialogIcon::Information);
    return true;
}

void SpellCheckDialog::replaceAt(int position, int length, const QString &text)
{
    // Uses a fresh cursor on the document rather than the memo's own selection; the span replaced
    // is position to position+length.
    QTextCursor c(m_memo->document());
    c.setPosition(position);
    c.setPosition(position + length, QTextCursor::KeepAnchor);
    c.insertText(text);
}

bool SpellCheckDialog::findNext()
{
    for (;;) {
        // Rescanned on each pass because an automatic change-all replacement shifts every later
        // position.
        const QString text = m_memo->document()->toPlainText();
        bool replaced = false;
        for (const auto &w : kv::SpellWordSplitter::split(text)) {
            // Words already dealt with lie before m_resume and are skipped.
            if (w.position < m_resume)
                continue;
            const auto change = m_changeAll.constFind(w.text);
            if (change != m_changeAll.constEnd()) {
                replaceAt(w.position, w.length, *change);
                // Resumes after the inserted replacement, then breaks to rescan with fresh
                // positions. Example: a 4-letter word at 10 replaced by 6 letters moves the resume
                // point to 16.
                m_resume = w.position + int(change->size());
                replaced = true;
                break;
            }
            // Known words are passed over; the checker also receives the splitter's dotFollows
            // flag for the word.
            if (m_checker.check(w.text, w.dotFollows))
                continue;
            // m_position and m_word record the open word for change, ignore and addWord; a
            // position of -1 makes those do nothing.
            m_position = w.position;
            m_word = w.text;
            QTextCursor c(m_memo->document());
            c.setPosition(w.position);
            c.setPosition(w.position + w.length, QTextCursor::KeepAnchor);
            m_memo->setTextCursor(c);
            m_memo->ensureCursorVisible();
            keepWordVisible();
            const QTextBlock block = m_memo->document()->findBlock(w.position);
            // Subtracting the block's offset turns the document position into the position within
            // the paragraph that contextHtml expects.
            lbContext->setText(contextHtml(block.text(), w.position - block.position(), w.length));
            lbSuggestions->clear();
            const QStringList suggestions = m_checker.suggest(w.text);
            lbSuggestions->addItems(suggestions);
            // Making row 0 current fires currentTextChanged, which fills edChange with the first
            // suggestion; with no suggestions, the word itself is offered.
            if (!suggestions.isEmpty())
                lbSuggestions->setCurrentRow(0);
            else
                edChange->setText(w.text);
            // The proposal is marked, so a correction typed for this word replaces it.
            edChange->selectAll();
            edChange->setFocus();
            return true;
        }
        // A pass without a replacement reached the end of the text, so the search stops; a pass
        // with one loops to rescan.
        if (!replaced)
            break;
    }
    m_position = -1;
    m_word.clear();
    return false;
}

void SpellCheckDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // checkMemo calls findNext before exec, while the dialog is not yet shown, so the word's
    // placement is repeated once the dialog appears.
    keepWordVisible();
}

void SpellCheckDialog::keepWordVisible()
{
    // The dialog must not hide the marked word in the text.
    if (m_position >= 0)
        kv::keepTextInSight(this, m_memo, m_position, m_position + int(m_word.size()));
}

void SpellCheckDialog::next()
{
    // Reaching the end of the text accepts the dialog, which checkMemo treats as a completed
    // check.
    if (!findNext())
        accept();
}

void SpellCheckDialog::change(bool all)
{
    const QString replacement = edChange->text();
    if (m_position < 0 || replacement.isEmpty())
        return;
    if (all)
        m_changeAll.insert(m_word, replacement);
    replaceAt(m_position, int(m_word.size()), replacement);
    // Resuming after the replacement keeps it from being checked again right away.
    m_resume = m_position + int(replacement.size());
    next();
}

void SpellCheckDialog::ignore(bool all)
{
    if (m_position < 0)
        return;
    // Ignore-all also hands the word to addToSession on the checker; a plain ignore only moves
    // m_resume past this occurrence.
    if (all)
        m_checker.addToSession(m_word);
    m_resume = m_position + int(m_word.size());
    next();
}

void SpellCheckDialog::addWord()
{
    if (m_position < 0)
        return;
    QString reason;
    if (!m_checker.addToPersonal(m_word, &reason))
        kv::ui().messageBox(reason, Caption, kv::ButtonOk, kv::DialogIcon::Warning);
    m_resume = m_position + int(m_word.size());
    next();
}
