#pragma once
// Editing of a native-format document in the model: a caret and a selection given as positions that
// survive edits (text part, path of child indices through the paragraph tree, character index), and the
// edit operations of a word processor, each one undo step. The editor never deletes half of a paired
// object (merge fields, hyperlinks, bookmarks): an opening and its closing object go only together.
// With protectAllExceptEditFields set only text inside edit fields may change; other edits are refused.
#include "wp/model/WpDocument.h"

#include <QList>
#include <QString>

#include <deque>
#include <optional>
#include <vector>

namespace kv::wp {

struct WpPosition
{
    int part = -1;         // -1 the body, else the element index
    std::vector<int> path; // child indices from the part's paragraph list down to the paragraph
    int pos = 0;           // character index: the position before chars[pos]

    bool isNull() const { return path.empty(); }
    bool operator==(const WpPosition &) const = default;
};
// Document order: part, then the path (a paragraph before its children), then the character index.
bool operator<(const WpPosition &a, const WpPosition &b);
inline bool operator>(const WpPosition &a, const WpPosition &b)
{
    return b < a;
}
inline bool operator<=(const WpPosition &a, const WpPosition &b)
{
    return !(b < a);
}

class WpEditor
{
public:
    static constexpr int MaxUndo = 50;

    explicit WpEditor(WpDocument *document = nullptr);
    // Another document (or the same one replaced as a whole): caret to its start, undo forgotten.
    void setDocument(WpDocument *document);
    WpDocument *document() const { return m_doc; }

    bool protectAllExceptEditFields = false;

    // ---- positions
    const WpPosition &caret() const { return m_caret; }
    const WpPosition &anchor() const { return m_anchor; }
    bool hasSelection() const { return !(m_anchor == m_caret); }
    // The ends of the selection in document order, brought back into the document when it changed
    // outside the editor.
    WpPosition selectionStart() const { return normalized(m_anchor < m_caret ? m_anchor : m_caret); }
    WpPosition selectionEnd() const { return normalized(m_anchor < m_caret ? m_caret : m_anchor); }
    // Moves the caret; with keepAnchor the selection is extended (within the caret's text part).
    void setCaret(const WpPosition &pos, bool keepAnchor = false);
    void setSelection(const WpPosition &anchor, const WpPosition &caret);
    void selectAll();
    // A valid position near `pos` (start of the body for a position that no longer exists).
    WpPosition normalized(const WpPosition &pos) const;
    WpPosition startOfPart(int part) const;
    WpPosition endOfPart(int part) const;
    // Whether text may be typed at the position (always, unless protection is on).
    bool isEditable(const WpPosition &pos) const;

    // Paragraph of a position (null when the path leads nowhere) and the position of a paragraph.
    static WpParagraph *paragraphAt(WpDocument &doc, const WpPosition &pos);
    static WpPosition positionOf(WpDocument &doc, int part, const WpParagraph *paragraph, int pos);
    WpParagraph *paragraph(const WpPosition &pos) const { return m_doc ? paragraphAt(*m_doc, pos) : nullptr; }

    // ---- edits; each returns false when nothing changed (refused or nothing to do)
    // Typed text replaces the selection; "\n" and U+2028 become line breaks, tabs stay, other control
    // characters are dropped. The text takes the character set of the character before the caret.
    bool insertText(const QString &text);
    bool insertLineBreak() { return insertText(QStringLiteral("\n")); }
    // Enter: splits the paragraph (in a table cell the rest becomes a new paragraph of the cell).
    bool insertParagraphBreak();
    // A symbol in its own font (the character set of the caret plus the font).
    bool insertSymbol(char16_t code, const QString &fontName);
    bool deleteSelection();
    bool backspace();
    bool deleteForward();
    // Plain text; line breaks start new paragraphs.
    bool paste(const QString &text);
    // The selection as plain text (paragraphs separated by "\n").
    QString selectedText() const;
    // The selection as a document of its own, for the clipboard: the selected text with its paragraphs and
    // character sets, tables with the rows the selection touches (a selection inside one cell gives only
    // that text), the styles and numbering styles; a paired object whose partner lies outside is left out.
    WpDocument selectedFragment() const;
    // Puts a fragment in place of the selection, one undo step. A single paragraph joins the text at the
    // caret; more paragraphs or tables split the paragraph there, the first and the last paragraph taking
    // in the text before and after the caret. Character sets, styles, numbering styles and pair numbers are
    // taken over into the document. Under protection only its plain text goes in (into edit fields).
    bool insertFragment(const WpDocument &fragment);
    // Replaces the content of the paired object opening at `object` (a selection text, a field).
    bool replaceObjectText(const WpPosition &object, const QString &text);

    // ---- attributes
    // Character attributes common to the selection (with the paragraph's and the standard font's
    // attributes they inherit); without a selection those at the caret. Style bits on which the
    // characters differ are left out of CharStyleMask.
    WpAttributeSet characterAttributes() const;
    // Sets the entries of `set` (CharStyleMask/CharStyleON: the bits of the mask only) and removes the
    // attributes `remove` on every character of the selection. Without a selection the attributes apply
    // to the text typed next at the caret.
    bool setCharacterAttributes(const WpAttributeSet &set, const QList<int> &remove = {});
    // Paragraph attributes (numbers above 16) common to the paragraphs touched by the selection,
    // including those of their styles; tabs when all paragraphs have the same.
    WpAttributeSet paragraphAttributes() const;
    bool setParagraphAttributes(const WpAttributeSet &set, const QList<int> &remove = {}, bool replaceTabs = false);
    // Numbering of the touched paragraphs: number style (0 removes the numbering) and level.
    bool setNumbering(int numberStyle, int level);

    // ---- undo
    // Call before changing the document outside the editor, so that the change can be undone.
    void recordUndo();
    bool canUndo() const { return !m_undo.empty(); }
    bool canRedo() const { return !m_redo.empty(); }
    bool undo();
    bool redo();
    void clearUndo();

private:
    struct Flat
    {
        std::vector<int> path;
        WpParagraph *p = nullptr;
        std::vector<int> container; // path of the table cell holding it; empty outside tables
    };
    struct Snapshot
    {
        WpDocument doc;
        WpPosition anchor, caret;
    };
    struct Span
    {
        WpPosition from, to; // inside an edit field: after its opening up to its closing object
    };

    std::vector<Flat> flatten(int part) const;
    static int indexOf(const std::vector<Flat> &flat, const std::vector<int> &path);
    std::vector<WpParagraph> *listOf(int part, const std::vector<int> &parentPath) const;
    std::vector<Span> editSpans(int part) const;
    bool rangeEditable(const WpPosition &a, const WpPosition &b) const;
    WpPosition insertionPoint(const WpPosition &pos) const;
    int charAttrAt(const WpPosition &pos) const;
    // The paragraph's style, its base styles and its own attributes, the most general first.
    std::vector<const WpAttributeSet *> styleChain(const WpParagraph &p) const;
    WpAttributeSet effectiveCharAttributes(const WpParagraph &p, int charAttr) const;

    void commit(Snapshot &&before);
    bool step(std::deque<Snapshot> &from, std::deque<Snapshot> &to);
    bool canReplaceSelection() const;
    bool doDeleteRange(const WpPosition &a, const WpPosition &b);
    bool deleteBeside(bool forward);
    bool doInsert(const QString &text, std::optional<int> charAttr = {});
    bool doSplit();
    void ensureParagraph();
    void joinNext(int part, int flatIndex);
    std::vector<WpParagraph *> touchedParagraphs() const;

    WpDocument *m_doc = nullptr;
    WpPosition m_anchor, m_caret;
    std::deque<Snapshot> m_undo, m_redo;
    std::optional<int> m_typingAttr; // set for the caret position below
    WpPosition m_typingAt;
};

} // namespace kv::wp
