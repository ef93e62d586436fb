#pragma once
// Caret geometry of a laid-out document: the model position under a point of a page (body, headers and
// footers), the caret rectangle and the selection rectangles of model positions, and caret moves by
// character, word, line and document. Built for one layout; make a new one after the document was laid
// out again.
#include "wp/model/WpEditor.h"
#include "wp/render/WpPageLayout.h"

#include <QHash>
#include <QTextBlock>

#include <vector>

namespace kv::wp {

// A rectangle in twips on a page (page -1: none).
struct WpPageRect
{
    int page = -1;
    QRectF rect;
    bool isValid() const { return page >= 0; }
};

class WpLayoutCaret
{
public:
    enum class Move {
        Left,
        Right,
        WordLeft,
        WordRight,
        Up,
        Down,
        LineStart,
        LineEnd,
        DocumentStart,
        DocumentEnd,
    };

    WpLayoutCaret(const WpPageLayout &layout, WpDocument &document);

    // The position under a point (twips on the page); false when the page shows no text.
    bool positionAt(int page, const QPointF &twips, WpPosition *pos) const;
    // Caret rectangle (zero width, the line's height). Headers and footers show on several pages: the
    // preferred page when the element shows there, else the first page that shows it.
    WpPageRect caretRect(const WpPosition &pos, int preferredPage = -1) const;
    // Rectangles covering the text between two positions of the same text part, line by line.
    std::vector<WpPageRect> selectionRects(const WpPosition &from, const WpPosition &to, int preferredPage = -1) const;
    // The position after a move. Up and Down keep the horizontal position `*x` (twips within the text
    // part; negative: take it from `pos` and store it).
    WpPosition move(const WpPosition &pos, Move move, double *x = nullptr) const;
    // The word around a position (both ends equal when there is none).
    std::pair<WpPosition, WpPosition> wordAt(const WpPosition &pos) const;

private:
    struct Doc
    {
        const WpConvertedPart *part = nullptr;
        int section = -1; // index into the layout's sections (body) ...
        int element = -1; // ... or into its elements
    };
    struct Place
    {
        int doc = -1; // index into m_docs
        QTextBlock block;
        const WpBlockData *data = nullptr;
    };

    Place placeOf(const WpPosition &pos, int *offset) const;
    WpPosition modelPosition(const QTextBlock &block, int offset) const;
    bool positionInDoc(int doc, const QPointF &docPoint, WpPosition *pos) const;
    // Line rectangle at a block offset in document coordinates.
    QRectF docCaretRect(const QTextBlock &block, int offset) const;
    WpPageRect toPage(int doc, const QRectF &docRect, int preferredPage) const;
    int elementPage(int element, int preferredPage) const;
    QPointF elementOrigin(int element, int page) const;
    // Next block with model data from `block` in a direction, over the documents of the same part.
    bool nextDataBlock(int &doc, QTextBlock &block, bool forward) const;
    int partOf(int doc) const;

    const WpPageLayout &m_layout;
    WpDocument &m_doc;
    std::vector<Doc> m_docs;
    struct Block
    {
        int doc = -1;
        int number = -1;   // block number in that document
        WpPosition origin; // the paragraph's part and path (character index 0)
    };
    QHash<const WpParagraph *, Block> m_blocks; // laid-out paragraph -> its first block
};

} // namespace kv::wp
