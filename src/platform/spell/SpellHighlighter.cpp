/*
 * Runs the word splitter over each text block the document passes to highlightBlock and gives a
 * red wavy underline to every word the checker rejects. The checker's own dotFollows overload is
 * used, so abbreviations such as "bzw." are not marked. setEnabled re-runs every block, so the
 * marks appear or vanish at once.
 */
#include "platform/spell/SpellHighlighter.h"

#include "platform/spell/SpellChecker.h"
#include "platform/spell/SpellWordSplitter.h"

namespace kv {

SpellHighlighter::SpellHighlighter(const SpellChecker *checker, QTextDocument *document)
    : QSyntaxHighlighter(document), m_checker(checker)
{
    m_format.setUnderlineStyle(QTextCharFormat::SpellCheckUnderline);
    m_format.setUnderlineColor(Qt::red);
}

void SpellHighlighter::setEnabled(bool enabled)
{
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    rehighlight();
}

void SpellHighlighter::highlightBlock(const QString &text)
{
    // Returning without setFormat leaves the block unformatted. That is how both "off" and a
    // missing dictionary show.
    if (!m_enabled || !m_checker || !m_checker->isAvailable())
        return;
    for (const SpellWordSplitter::Word &w : SpellWordSplitter::split(text)) {
        if (!m_checker->check(w.text, w.dotFollows))
            setFormat(w.position, w.length, m_format);
    }
}

} // namespace kv
