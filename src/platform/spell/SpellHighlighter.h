#pragma once
// Underlines the words of a text document that the spell checker does not know, with a red wavy line.
#include <QSyntaxHighlighter>
#include <QTextCharFormat>

namespace kv {

class SpellChecker;

class SpellHighlighter : public QSyntaxHighlighter
{
    Q_OBJECT
public:
    // checker must outlive the highlighter. Nothing is marked when it has no dictionary.
    SpellHighlighter(const SpellChecker *checker, QTextDocument *document);

    // Turns the marks on or off (the editor's "check while typing" switch).
    void setEnabled(bool enabled);
    bool isEnabled() const { return m_enabled; }

protected:
    void highlightBlock(const QString &text) override;

private:
    const SpellChecker *m_checker;
    bool m_enabled = true;
    QTextCharFormat m_format;
};

} // namespace kv
