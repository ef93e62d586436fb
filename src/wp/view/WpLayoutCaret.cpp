/*
 * Translates between positions in a WpDocument's paragraph tree and places in the QTextDocuments
 * laid out for each section body and each header or footer element. The constructor indexes those
 * documents (section bodies first, then elements) and maps every laid-out paragraph to its block
 * and to its model path. placeOf and modelPosition convert in each direction through the block's
 * modelPos table. Caret and selection rectangles, hit tests and caret movement are built on these
 * conversions, with toPage turning document coordinates into page coordinates. Body documents of
 * consecutive sections are treated as one continuous text.
 */
#include "wp/view/WpLayoutCaret.h"

#include <QAbstractTextDocumentLayout>
#include <QTextCursor>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace kv::wp {

namespace {

const WpBlockData *dataOf(const QTextBlock &block)
{
    // Only blocks whose user data is a WpBlockData tied to a paragraph count as text; all others
    // are skipped when navigating.
    const auto *d = dynamic_cast<const WpBlockData *>(block.userData());
    return d && d->paragraph ? d : nullptr;
}

int textLength(const QTextBlock &block)
{
    // block.length() includes the block separator, so text length is one less and never below 0.
    return qMax(0, block.length() - 1);
}

} // namespace

WpLayoutCaret::WpLayoutCaret(const WpPageLayout &layout, WpDocument &document) : m_layout(layout), m_doc(document)
{
    // Sections come first, so a body's doc index equals its section index and element i's doc
    // index is sections.size() + i.
    for (size_t i = 0; i < layout.m_sections.size(); ++i)
        m_docs.push_back({&layout.m_sections[i].body, int(i), -1});
    for (size_t i = 0; i < layout.m_elements.size(); ++i)
        m_docs.push_back({&layout.m_elements[i].part, -1, int(i)});
    for (size_t d = 0; d < m_docs.size(); ++d) {
        const QTextDocument *doc = m_docs[d].part->doc.get();
        if (!doc)
            continue;
        for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
            if (const WpBlockData *data = dataOf(b); data && !m_blocks.contains(data->paragraph))
                m_blocks.insert(data->paragraph, {int(d), b.blockNumber(), {}});
    }
    // the model path of every laid-out paragraph, found in one walk instead of one per position asked for
    std::vector<int> path;
    // The recursive generic lambda receives itself so it can descend into children. path holds the
    // child index at each depth, and the first part to reach a paragraph sets its origin at
    // position 0.
    auto walk = [&](auto &self, int part, std::vector<WpParagraph> &list) -> void {
        for (size_t i = 0; i < list.size(); ++i) {
            path.push_back(int(i));
            if (const auto it = m_blocks.find(&list[i]); it != m_blocks.end() && it->origin.isNull())
                it->origin = {part, path, 0};
            self(self, part, list[i].children);
            path.pop_back();
        }
    };
    for (int part = -1; part < document.partCount(); ++part)
        walk(walk, part, document.paragraphs(part));
}

int WpLayoutCaret::partOf(int doc) const
{
    const Doc &d = m_docs[size_t(doc)];
    // Section bodies report part -1; element documents report their element's index.
    return d.section >= 0 ? -1 : m_layout.m_elements[size_t(d.element)].index;
}

WpLayoutCaret::Place WpLayoutCaret::placeOf(const WpPosition &pos, int *offset) const
{
    Place place;
    const WpParagraph *p = WpEditor::paragraphAt(m_doc, pos);
    const auto it = m_blocks.constFind(p);
    // Failures return a default Place, which callers recognise by doc < 0; offset is written only
    // on success.
    if (!p || it == m_blocks.constEnd())
        return place;
    place.doc = it->doc;
    place.block = m_docs[size_t(place.doc)].part->doc->findBlockByNumber(it->number);
    place.data = dataOf(place.block);
    if (!place.data)
        return Place();
    const auto &map = place.data->modelPos;
    // The block offset is the number of mapped model positions before pos.pos. With modelPos {0,
    // 1, 3, 4}, position 3 gives offset 2.
    const int j = int(std::count_if(map.begin(), map.end(), [&](int m) { return m < pos.pos; }));
    *offset = qMin(j, textLength(place.block));
    return place;
}

WpPosition WpLayoutCaret::modelPosition(const QTextBlock &block, int offset) const
{
    const WpBlockData *data = dataOf(block);
    if (!data)
        return {};
    const auto it = m_blocks.constFind(data->paragraph);
    if (it == m_blocks.constEnd() || it->origin.isNull())
        return {};
    const auto &map = data->modelPos;
    const int n = int(data->paragraph->chars.size());
    WpPosition out = it->origin;
    // Offset 0 keeps origin.pos, which is 0. Past the map it is the paragraph's end. Otherwise it
    // is just after the model position of the previous character: with map {0, 1, 3, 4}, offset 3
    // gives 4.
    if (offset >= int(map.size()))
        out.pos = n;
    else if (offset > 0)
        out.pos = qBound(0, map[size_t(offset - 1)] + 1, n);
    return out;
}

bool WpLayoutCaret::nextDataBlock(int &doc, QTextBlock &block, bool forward) const
{
    const int part = partOf(doc);
    for (int guard = 0; guard < 1000000; ++guard) {
        block = forward ? block.next() : block.previous();
        if (!block.isValid()) {
            // the body continues in the next section's document
            int d = doc + (forward ? 1 : -1);
            // Only body documents cross into the neighbouring section's document; header and
            // footer documents end at their own edges.
            if (part != -1 || d < 0 || size_t(d) >= m_docs.size() || m_docs[size_t(d)].section < 0)
                return false;
            doc = d;
            const QTextDocument *qd = m_docs[size_t(d)].part->doc.get();
            block = forward ? qd->begin() : qd->lastBlock();
            if (!block.isValid())
                return false;
        }
        if (dataOf(block))
            return true;
    }
    return false;
}

bool WpLayoutCaret::positionInDoc(int doc, const QPointF &docPoint, WpPosition *pos) const
{
    const QTextDocument *qd = m_docs[size_t(doc)].part->doc.get();
    if (!qd)
        return false;
    const int hit = qd->documentLayout()->hitTest(docPoint, Qt::FuzzyHit);
    if (hit < 0)
        return false;
    QTextBlock block = qd->findBlock(hit);
    int offset = hit - block.position();
    // A hit on a block that is not text moves to the start of the next text block, or else to the
    // end of the previous one.
    if (!dataOf(block)) {
        int d = doc;
        QTextBlock b = block;
        if (nextDataBlock(d, b, true)) {
            block = b;
            offset = 0;
        } else {
            d = doc;
            b = block;
            if (!nextDataBlock(d, b, false))
                return false;
            block = b;
            offset = textLength(b);
        }
    }
    *pos = modelPosition(block, offset);
    return !pos->isNull();
}

bool WpLayoutCaret::positionAt(int page, const QPointF &twips, WpPosition *pos) const
{
    if (page < 0 || page >= m_layout.pageCount())
        return false;
    const auto &[sectionIndex, local] = m_layout.m_pages[size_t(page)];
    const auto &s = m_layout.m_sections[size_t(sectionIndex)];
    const double paperH = m_layout.pageSize(page).height();
    // Headers and footers are tested first. A hit counts only within the vertical band of the
    // element's height.
    for (WpElementKind kind : {WpElementKind::Header, WpElementKind::Footer}) {
        const WpPageLayout::Element *e = m_layout.elementFor(kind, page, s, local);
        if (!e)
            continue;
        const int element = int(e - m_layout.m_elements.data());
        const QPointF p = twips - elementOrigin(element, page);
        if (p.y() >= 0 && p.y() <= e->height && positionInDoc(int(m_layout.m_sections.size()) + element, p, pos))
            return true;
    }
    // A section's body document stacks its pages vertically. The point is clamped into the text
    // area between the margins and then shifted down by whole pages. Worked example: local page 2
    // with paper height 16838 turns y 1000 into 34676.
    const double top = s.top, bottom = qMax(top + 1, paperH - s.bottom - 1);
    const QPointF docPoint(twips.x(), qBound(top, twips.y(), bottom) + local * paperH);
    return positionInDoc(sectionIndex, docPoint, pos);
}

QRectF WpLayoutCaret::docCaretRect(const QTextBlock &block, int offset) const
{
    QAbstractTextDocumentLayout *dl = block.document()->documentLayout();
    const QRectF br = dl->blockBoundingRect(block);
    QTextLayout *tl = block.layout();
    // A block without laid-out lines gets a caret as tall as its bounding rect, at least 1.
    if (!tl || tl->lineCount() == 0)
        return QRectF(br.left(), br.top(), 0, qMax(1.0, br.height()));
    // the layout's place; its lines keep their own offsets (indents, a line moved on to the next page)
    const QPointF origin = br.topLeft();
    QTextLine line = tl->lineForTextPosition(offset);
    if (!line.isValid())
        line = tl->lineAt(offset <= 0 ? 0 : tl->lineCount() - 1);
    const double x = line.cursorToX(offset);
    return QRectF(origin.x() + x, origin.y() + line.y(), 0, line.height());
}

int WpLayoutCaret::elementPage(int element, int preferredPage) const
{
    const WpPageLayout::Element *e = &m_layout.m_elements[size_t(element)];
    // The preferred page is used when it shows this element; otherwise the first page that shows
    // it, or -1.
    auto shows = [&](int page) {
        if (page < 0 || page >= m_layout.pageCount())
            return false;
        const auto &[sectionIndex, local] = m_layout.m_pages[size_t(page)];
        return m_layout.elementFor(e->kind, page, m_layout.m_sections[size_t(sectionIndex)], local) == e;
    };
    if (shows(preferredPage))
        return preferredPage;
    for (int page = 0; page < m_layout.pageCount(); ++page)
        if (shows(page))
            return page;
    return -1;
}

QPointF WpLayoutCaret::elementOrigin(int element, int page) const
{
    const WpPageLayout::Element &e = m_layout.m_elements[size_t(element)];
    const auto &s = m_layout.m_sections[size_t(m_layout.m_pages[size_t(page)].first)];
    const double left = qMax(0, s.format.marginLeft);
    if (e.kind == WpElementKind::Header)
        return {left, double(s.format.marginHeader)};
    // Footers are placed upward from the bottom margin so their last line ends above it.
    return {left, m_layout.pageSize(page).height() - s.format.marginFooter - e.height};
}

WpPageRect WpLayoutCaret::toPage(int doc, const QRectF &docRect, int preferredPage) const
{
    const Doc &d = m_docs[size_t(doc)];
    if (d.section >= 0) {
        const auto &s = m_layout.m_sections[size_t(d.section)];
        const double paperH = m_layout.pageSize(s.firstPage).height();
        // The page is chosen by the rectangle's centre and the paper height of the section's first
        // page, then clamped to the section's pages. Worked example: centre 20000 with height
        // 16838 is local page 1.
        const int local = qBound(0, int(std::floor(docRect.center().y() / paperH)), s.pages - 1);
        return {s.firstPage + local, docRect.translated(0, -local * paperH)};
    }
    const int page = elementPage(d.element, preferredPage);
    if (page < 0)
        return {};
    return {page, docRect.translated(elementOrigin(d.element, page))};
}

WpPageRect WpLayoutCaret::caretRect(const WpPosition &pos, int preferredPage) const
{
    int offset = 0;
    const Place place = placeOf(pos, &offset);
    if (place.doc < 0)
        return {};
    return toPage(place.doc, docCaretRect(place.block, offset), preferredPage);
}

std::vector<WpPageRect> WpLayoutCaret::selectionRects(const WpPosition &from, const WpPosition &to,
                                                      int preferredPage) const
{
    std::vector<WpPageRect> out;
    WpPosition a = from, b = to;
    if (b < a)
        std::swap(a, b);
    int ja = 0, jb = 0;
    const Place pa = placeOf(a, &ja), pb = placeOf(b, &jb);
    // Positions in different parts, or an empty range, yield no rectangles.
    if (pa.doc < 0 || pb.doc < 0 || a.part != b.part || a == b)
        return out;
    int doc = pa.doc;
    QTextBlock block = pa.block;
    // The walk goes from a's block to b's block, crossing section documents the same way caret
    // movement does; guard bounds the loop.
    for (int guard = 0; guard < 1000000; ++guard) {
        const bool first = doc == pa.doc && block == pa.block;
        const bool last = doc == pb.doc && block == pb.block;
        QTextLayout *tl = block.layout();
        if (dataOf(block) && tl) {
            const int s = first ? ja : 0;
            const int e = last ? jb : textLength(block);
            QAbstractTextDocumentLayout *dl = block.document()->documentLayout();
            const QRectF br = dl->blockBoundingRect(block);
            const QPointF origin = br.topLeft();
            for (int i = 0; i < tl->lineCount(); ++i) {
                const QTextLine line = tl->lineAt(i);
                const int ls = line.textStart(), le = ls + line.textLength();
                const int lo = qMax(s, ls), hi = qMin(e, le);
                // On the last line of every block but the final one, an empty intersection still
                // gets a rectangle, so a selected paragraph end stays visible.
                const bool markEnd = !last && i == tl->lineCount() - 1;
                if (lo > hi || (lo == hi && !markEnd))
                    continue;
                double x1 = line.cursorToX(lo), x2 = line.cursorToX(hi);
                if (markEnd && hi == textLength(block))
                    x2 += 100; // the end of the paragraph is selected too
                const QRectF r(origin.x() + qMin(x1, x2), origin.y() + line.y(), qAbs(x2 - x1), line.height());
                const WpPageRect pr = toPage(doc, r, preferredPage);
                if (pr.isValid())
                    out.push_back(pr);
            }
        }
        if (last || !nextDataBlock(doc, block, true))
            break;
    }
    return out;
}

WpPosition WpLayoutCaret::move(const WpPosition &pos, Move move, double *x) const
{
    int offset = 0;
    const Place place = placeOf(pos, &offset);
    if (place.doc < 0)
        return pos;
    int doc = place.doc;
    QTextBlock block = place.block;
    const QTextDocument *qd = m_docs[size_t(doc)].part->doc.get();
    // For body documents the part's ends are the first and last section documents, not the current
    // one.
    auto endOf = [&](bool forward) -> WpPosition {
        // first or last text of the part
        int d = doc;
        if (m_docs[size_t(d)].section >= 0)
            d = forward ? int(m_layout.m_sections.size()) - 1 : 0;
        const QTextDocument *td = m_docs[size_t(d)].part->doc.get();
        QTextBlock b = forward ? td->lastBlock() : td->begin();
        if (!dataOf(b) && !nextDataBlock(d, b, !forward))
            return pos;
        return modelPosition(b, forward ? textLength(b) : 0);
    };
    // x is the column kept across repeated Up and Down moves; every other move resets it to -1.
    if (move != Move::Up && move != Move::Down && x)
        *x = -1;
    switch (move) {
    case Move::DocumentStart:
        return endOf(false);
    case Move::DocumentEnd:
        return endOf(true);
    case Move::Left:
    case Move::Right:
    case Move::WordLeft:
    case Move::WordRight:
    case Move::LineStart:
    case Move::LineEnd: {
        const bool forward = move == Move::Right || move == Move::WordRight || move == Move::LineEnd;
        QTextCursor c(const_cast<QTextDocument *>(qd));
        c.setPosition(block.position() + offset);
        const QTextCursor::MoveOperation op = move == Move::Left        ? QTextCursor::PreviousCharacter
                                              : move == Move::Right     ? QTextCursor::NextCharacter
                                              : move == Move::WordLeft  ? QTextCursor::PreviousWord
                                              : move == Move::WordRight ? QTextCursor::NextWord
                                              : move == Move::LineStart ? QTextCursor::StartOfLine
                                                                        : QTextCursor::EndOfLine;
        // The cursor cannot move past its document's edge. Character and word moves then continue
        // into the neighbouring text block, but only when the caret already sits at the block's
        // start or end.
        if (!c.movePosition(op)) {
            if (move == Move::LineStart || move == Move::LineEnd)
                return pos;
            // over the edge of a section's document into the next one
            QTextBlock b = block;
            int d = doc;
            if ((forward && offset < textLength(block)) || (!forward && offset > 0) || !nextDataBlock(d, b, forward))
                return pos;
            return modelPosition(b, forward ? 0 : textLength(b));
        }
        QTextBlock b = c.block();
        int o = c.position() - b.position();
        int d = doc;
        if (!dataOf(b)) {
            if (!nextDataBlock(d, b, forward))
                return pos;
            o = forward ? 0 : textLength(b);
        }
        return modelPosition(b, o);
    }
    case Move::Up:
    case Move::Down: {
        const QRectF r = docCaretRect(block, offset);
        double wantX = r.left();
        if (x) {
            if (*x < 0)
                *x = r.left();
            wantX = *x;
        }
        const bool up = move == Move::Up;
        // Probes step by at least 20 units, or a third of the line height, for up to 6000 units
        // either way. The first hit whose caret centre lies past the current line wins.
        const double step = qMax(20.0, r.height() / 3);
        // the next line is looked for within a few inches (over page margins and table borders)
        constexpr double reach = 6000;
        const double low = qMax(0.0, r.top() - reach);
        const double high = qMin(qd->size().height() + 1, r.bottom() + reach);
        for (double y = up ? r.top() - 1 : r.bottom() + 1; y >= low && y <= high; y += up ? -step : step) {
            WpPosition candidate;
            if (!positionInDoc(doc, QPointF(wantX, y), &candidate))
                break;
            int o = 0;
            const Place cp = placeOf(candidate, &o);
            // Hits resolving to another document are skipped, so Up and Down stay in the current
            // one.
            if (cp.doc != doc)
                continue;
            const QRectF cr = docCaretRect(cp.block, o);
            if (up ? cr.center().y() < r.top() : cr.center().y() > r.bottom())
                return candidate;
        }
        return pos;
    }
    }
    return pos;
}

std::pair<WpPosition, WpPosition> WpLayoutCaret::wordAt(const WpPosition &pos) const
{
    int offset = 0;
    const Place place = placeOf(pos, &offset);
    if (place.doc < 0)
        return {pos, pos};
    QTextCursor c(const_cast<QTextDocument *>(m_docs[size_t(place.doc)].part->doc.get()));
    c.setPosition(place.block.position() + offset);
    c.select(QTextCursor::WordUnderCursor);
    // A word reaching outside the caret's block, or no word at all, leaves both ends at pos.
    if (!c.hasSelection() || c.block() != place.block)
        return {pos, pos};
    return {modelPosition(place.block, c.selectionStart() - place.block.position()),
            modelPosition(place.block, c.selectionEnd() - place.block.position())};
}

} // namespace kv::wp
