#include "wp/model/WpEditor.h"

#include "wp/model/WpAttrChain.h"
#include "wp/model/WpAttributes.h"
#include "wp/model/WpDocumentImport.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <functional>

namespace kv::wp {

namespace {

const WpTextObject *objectOf(const WpChar &c)
{
    return c.object.constData();
}

bool isPairObject(const WpChar &c)
{
    const WpTextObject *o = objectOf(c);
    return o && o->isPair() && (o->isOpening() || o->isClosing());
}

quint64 pairKey(const WpTextObject &o)
{
    return (quint64(quint32(o.type)) << 32) | quint32(o.tag);
}

// Character attributes 1 to 16 of `from` set into `to` (style bits by their mask).
void mergeCharEntries(WpAttributeSet &to, const WpAttributeSet &from)
{
    for (const auto &e : from.entries()) {
        if (e.attr < CharFont || e.attr > CharStyleSheet || e.attr == CharStyleMask || e.attr == CharStyleON)
            continue;
        if (e.text.isEmpty())
            to.set(e.attr, e.value);
        else
            to.setText(e.attr, e.text);
    }
    if (from.has(CharStyleMask) || from.has(CharStyleON)) {
        const int mask = from.has(CharStyleMask) ? from.styleMask() : from.styleOn();
        const int on = from.styleOn() & mask;
        to.set(CharStyleMask, to.styleMask() | mask);
        to.set(CharStyleON, (to.styleOn() & ~mask) | on);
    }
}

void setEntry(WpAttributeSet &set, const WpAttrEntry &e)
{
    if (e.text.isEmpty())
        set.set(e.attr, e.value);
    else
        set.setText(e.attr, e.text);
}

} // namespace

bool operator<(const WpPosition &a, const WpPosition &b)
{
    if (a.part != b.part)
        return a.part < b.part;
    if (a.path != b.path)
        return std::lexicographical_compare(a.path.begin(), a.path.end(), b.path.begin(), b.path.end());
    return a.pos < b.pos;
}

WpEditor::WpEditor(WpDocument *document)
{
    setDocument(document);
}

void WpEditor::setDocument(WpDocument *document)
{
    m_doc = document;
    m_undo.clear();
    m_redo.clear();
    m_typingAttr.reset();
    m_caret = m_doc ? startOfPart(-1) : WpPosition();
    m_anchor = m_caret;
}

// ---------------------------------------------------------------- walking

std::vector<WpEditor::Flat> WpEditor::flatten(int part) const
{
    std::vector<Flat> out;
    if (!m_doc || part < -1 || part >= m_doc->partCount())
        return out;
    std::vector<int> path;
    auto visit = [&](auto &self, std::vector<WpParagraph> &list, const std::vector<int> &container) -> void {
        for (size_t i = 0; i < list.size(); ++i) {
            WpParagraph &p = list[i];
            path.push_back(int(i));
            if (p.isTable() || p.isRow()) {
                self(self, p.children, container);
            } else {
                const std::vector<int> own = p.isCell ? path : container;
                out.push_back({path, &p, own});
                self(self, p.children, own);
            }
            path.pop_back();
        }
    };
    visit(visit, m_doc->paragraphs(part), {});
    return out;
}

int WpEditor::indexOf(const std::vector<Flat> &flat, const std::vector<int> &path)
{
    for (size_t i = 0; i < flat.size(); ++i)
        if (flat[i].path == path)
            return int(i);
    return -1;
}

std::vector<WpParagraph> *WpEditor::listOf(int part, const std::vector<int> &parentPath) const
{
    if (parentPath.empty())
        return &m_doc->paragraphs(part);
    WpPosition p{part, parentPath, 0};
    WpParagraph *parent = paragraphAt(*m_doc, p);
    return parent ? &parent->children : nullptr;
}

WpParagraph *WpEditor::paragraphAt(WpDocument &doc, const WpPosition &pos)
{
    if (pos.path.empty() || pos.part < -1 || pos.part >= doc.partCount())
        return nullptr;
    std::vector<WpParagraph> *list = &doc.paragraphs(pos.part);
    WpParagraph *p = nullptr;
    for (int index : pos.path) {
        if (index < 0 || size_t(index) >= list->size())
            return nullptr;
        p = &(*list)[size_t(index)];
        list = &p->children;
    }
    return p;
}

WpPosition WpEditor::positionOf(WpDocument &doc, int part, const WpParagraph *paragraph, int pos)
{
    WpPosition out;
    if (part < -1 || part >= doc.partCount() || !paragraph)
        return out;
    std::vector<int> path;
    auto find = [&](auto &self, std::vector<WpParagraph> &list) -> bool {
        for (size_t i = 0; i < list.size(); ++i) {
            path.push_back(int(i));
            if (&list[i] == paragraph || self(self, list[i].children))
                return true;
            path.pop_back();
        }
        return false;
    };
    if (!find(find, doc.paragraphs(part)))
        return out;
    out.part = part;
    out.path = path;
    out.pos = qBound(0, pos, int(paragraph->chars.size()));
    return out;
}

WpPosition WpEditor::startOfPart(int part) const
{
    const auto flat = flatten(part);
    if (flat.empty())
        return {part, {}, 0};
    return {part, flat.front().path, 0};
}

WpPosition WpEditor::endOfPart(int part) const
{
    const auto flat = flatten(part);
    if (flat.empty())
        return {part, {}, 0};
    return {part, flat.back().path, int(flat.back().p->chars.size())};
}

WpPosition WpEditor::normalized(const WpPosition &pos) const
{
    if (!m_doc)
        return {};
    // the common case, a position in an existing text paragraph, needs no walk through the part
    if (const WpParagraph *p = paragraphAt(*m_doc, pos); p && !p->isTable() && !p->isRow())
        return {pos.part, pos.path, qBound(0, pos.pos, int(p->chars.size()))};
    const auto flat = flatten(pos.part);
    if (flat.empty())
        return pos.part == -1 ? WpPosition{-1, {}, 0} : startOfPart(-1);
    // the paragraph itself, else the first text paragraph inside it (a table or row), else the start
    for (const Flat &f : flat) {
        if (f.path.size() < pos.path.size() || !std::equal(pos.path.begin(), pos.path.end(), f.path.begin()))
            continue;
        const int n = int(f.p->chars.size());
        return {pos.part, f.path, f.path.size() == pos.path.size() ? qBound(0, pos.pos, n) : 0};
    }
    return startOfPart(pos.part);
}

void WpEditor::setCaret(const WpPosition &pos, bool keepAnchor)
{
    m_caret = normalized(pos);
    if (!keepAnchor || m_anchor.part != m_caret.part)
        m_anchor = m_caret;
    else
        m_anchor = normalized(m_anchor);
}

void WpEditor::setSelection(const WpPosition &anchor, const WpPosition &caret)
{
    m_anchor = normalized(anchor);
    setCaret(caret, true);
}

void WpEditor::selectAll()
{
    const int part = m_caret.part;
    m_anchor = startOfPart(part);
    m_caret = endOfPart(part);
}

// ---------------------------------------------------------------- protection

std::vector<WpEditor::Span> WpEditor::editSpans(int part) const
{
    std::vector<Span> spans;
    std::vector<std::pair<int, WpPosition>> open; // tag, position after the opening object
    for (const Flat &f : flatten(part)) {
        for (size_t i = 0; i < f.p->chars.size(); ++i) {
            const WpTextObject *o = objectOf(f.p->chars[i]);
            if (!o || !o->isEditField())
                continue;
            if (o->isOpening()) {
                open.push_back({o->tag, WpPosition{part, f.path, int(i) + 1}});
            } else if (o->isClosing()) {
                for (size_t k = open.size(); k-- > 0;)
                    if (open[k].first == o->tag) {
                        spans.push_back({open[k].second, WpPosition{part, f.path, int(i)}});
                        open.erase(open.begin() + qsizetype(k));
                        break;
                    }
            }
        }
    }
    return spans;
}

bool WpEditor::isEditable(const WpPosition &pos) const
{
    return rangeEditable(pos, pos);
}

bool WpEditor::rangeEditable(const WpPosition &a, const WpPosition &b) const
{
    if (!m_doc)
        return false;
    if (!protectAllExceptEditFields)
        return true;
    for (const Span &s : editSpans(a.part))
        if (s.from <= a && b <= s.to)
            return true;
    return false;
}

// Under protection, a position just outside an edit field (only paired objects in between) moves inside.
WpPosition WpEditor::insertionPoint(const WpPosition &pos) const
{
    if (!protectAllExceptEditFields || isEditable(pos))
        return pos;
    WpParagraph *p = paragraph(pos);
    if (!p)
        return pos;
    for (int q = pos.pos; q < int(p->chars.size()) && isPairObject(p->chars[size_t(q)]);) {
        const WpPosition c{pos.part, pos.path, ++q};
        if (isEditable(c))
            return c;
    }
    for (int q = pos.pos; q > 0 && isPairObject(p->chars[size_t(q - 1)]);) {
        const WpPosition c{pos.part, pos.path, --q};
        if (isEditable(c))
            return c;
    }
    return pos;
}

// ---------------------------------------------------------------- undo

void WpEditor::recordUndo()
{
    if (m_doc)
        commit({*m_doc, m_anchor, m_caret});
}

bool WpEditor::undo()
{
    return step(m_undo, m_redo);
}

bool WpEditor::redo()
{
    return step(m_redo, m_undo);
}

// Takes the document back to the newest snapshot of `from`; the present state goes onto `to`.
bool WpEditor::step(std::deque<Snapshot> &from, std::deque<Snapshot> &to)
{
    if (!m_doc || from.empty())
        return false;
    to.push_back({*m_doc, m_anchor, m_caret});
    Snapshot s = std::move(from.back());
    from.pop_back();
    *m_doc = std::move(s.doc);
    m_anchor = normalized(s.anchor);
    m_caret = normalized(s.caret);
    m_typingAttr.reset();
    return true;
}

void WpEditor::clearUndo()
{
    m_undo.clear();
    m_redo.clear();
}

// ---------------------------------------------------------------- primitive edits

// Removes the flat paragraph after `flatIndex`: its characters join the paragraph at `flatIndex`, its
// children take its place in its parent.
void WpEditor::joinNext(int part, int flatIndex)
{
    auto flat = flatten(part);
    if (flatIndex < 0 || size_t(flatIndex + 1) >= flat.size())
        return;
    WpParagraph *a = flat[size_t(flatIndex)].p;
    const std::vector<int> nPath = flat[size_t(flatIndex + 1)].path;
    WpParagraph *n = flat[size_t(flatIndex + 1)].p;
    a->chars.insert(a->chars.end(), n->chars.begin(), n->chars.end());
    std::vector<WpParagraph> children = std::move(n->children);
    std::vector<int> parentPath(nPath.begin(), nPath.end() - 1);
    std::vector<WpParagraph> *list = listOf(part, parentPath);
    const size_t at = size_t(nPath.back());
    list->erase(list->begin() + qsizetype(at));
    list->insert(list->begin() + qsizetype(at), std::make_move_iterator(children.begin()),
                 std::make_move_iterator(children.end()));
}

bool WpEditor::doDeleteRange(const WpPosition &from, const WpPosition &to)
{
    WpPosition a = normalized(from), b = normalized(to);
    if (b < a)
        std::swap(a, b);
    if (a == b || a.part != b.part)
        return false;
    if (!rangeEditable(a, b))
        return false;
    // within one paragraph (every key press) the part need not be walked
    const bool oneParagraph = a.path == b.path;
    const std::vector<Flat> flat = oneParagraph ? std::vector<Flat>{{a.path, paragraph(a), {}}} : flatten(a.part);
    const int ia = oneParagraph ? 0 : indexOf(flat, a.path), ib = oneParagraph ? 0 : indexOf(flat, b.path);
    if (ia < 0 || ib < 0 || !flat[size_t(ia)].p)
        return false;
    auto rangeOf = [&](int k) {
        const int n = int(flat[size_t(k)].p->chars.size());
        return std::pair<int, int>{k == ia ? a.pos : 0, k == ib ? b.pos : n};
    };
    // paired objects go only together with their partner
    QHash<quint64, int> seen; // bit 1 opening, bit 2 closing in the range
    for (int k = ia; k <= ib; ++k) {
        const auto [s, e] = rangeOf(k);
        for (int i = s; i < e; ++i)
            if (const WpTextObject *o = objectOf(flat[size_t(k)].p->chars[size_t(i)]); o && o->isPair())
                seen[pairKey(*o)] |= o->isOpening() ? 1 : o->isClosing() ? 2 : 0;
    }
    auto removable = [&](const WpChar &c) {
        const WpTextObject *o = objectOf(c);
        return !o || !o->isPair() || seen.value(pairKey(*o)) == 3;
    };
    bool sameContainer = true;
    for (int k = ia + 1; k <= ib; ++k)
        if (flat[size_t(k)].container != flat[size_t(ia)].container || flat[size_t(k)].p->isCell)
            sameContainer = false;
    bool changed = false;
    for (int k = ia; k <= ib; ++k) {
        const auto [s, e] = rangeOf(k);
        auto &chars = flat[size_t(k)].p->chars;
        std::vector<WpChar> kept;
        kept.reserve(chars.size());
        for (int i = 0; i < int(chars.size()); ++i) {
            if (i >= s && i < e && removable(chars[size_t(i)])) {
                changed = true;
                continue;
            }
            kept.push_back(chars[size_t(i)]);
        }
        chars = std::move(kept);
    }
    if (sameContainer) {
        for (int k = ia; k < ib; ++k)
            joinNext(a.part, ia);
        changed = changed || ib > ia;
    }
    if (changed) {
        m_caret = normalized(a);
        m_anchor = m_caret;
    }
    return changed;
}

int WpEditor::charAttrAt(const WpPosition &pos) const
{
    const WpParagraph *p = paragraph(pos);
    if (!p)
        return -1;
    if (pos.pos > 0 && size_t(pos.pos) <= p->chars.size())
        return p->chars[size_t(pos.pos - 1)].charAttr;
    // at the start the set of the first character (which falls back to the paragraph's own where it has none);
    // in an empty paragraph the paragraph's own
    if (!p->chars.empty())
        return p->chars.front().charAttr;
    return p->charAttr;
}

// A text part without any paragraph gets an empty one to write into.
void WpEditor::ensureParagraph()
{
    if (paragraph(normalized(m_caret)))
        return;
    const int part = normalized(m_caret).part;
    if (!flatten(part).empty())
        return;
    m_doc->paragraphs(part).push_back(WpParagraph());
    m_caret = m_anchor = startOfPart(part);
}

bool WpEditor::doInsert(const QString &text, std::optional<int> charAttr)
{
    std::vector<WpChar> chars;
    for (QChar ch : text) {
        char16_t code = ch.unicode();
        if (code == '\n' || code == 0x2028)
            code = 10;
        else if (code < 32 && code != 9)
            continue;
        WpChar c;
        c.code = code;
        chars.push_back(c);
    }
    if (chars.empty())
        return false;
    if (!protectAllExceptEditFields) // an empty part has no edit field to write into
        ensureParagraph();
    const WpPosition at = insertionPoint(normalized(m_caret));
    if (!rangeEditable(at, at))
        return false;
    WpParagraph *p = paragraph(at);
    if (!p)
        return false;
    int cs = charAttr ? *charAttr : charAttrAt(at);
    if (!charAttr && m_typingAttr && m_typingAt == m_caret)
        cs = *m_typingAttr;
    for (WpChar &c : chars)
        c.charAttr = cs;
    p->chars.insert(p->chars.begin() + at.pos, chars.begin(), chars.end());
    m_caret = at;
    m_caret.pos += int(chars.size());
    m_anchor = m_caret;
    if (m_typingAttr) {
        m_typingAttr = cs; // typing goes on in the chosen attributes
        m_typingAt = m_caret;
    }
    return true;
}

bool WpEditor::doSplit()
{
    if (!protectAllExceptEditFields)
        ensureParagraph();
    const WpPosition at = insertionPoint(normalized(m_caret));
    if (!rangeEditable(at, at))
        return false;
    WpParagraph *p = paragraph(at);
    if (!p)
        return false;
    WpParagraph n;
    n.chars.assign(p->chars.begin() + at.pos, p->chars.end());
    p->chars.erase(p->chars.begin() + at.pos, p->chars.end());
    n.style = p->style;
    n.charAttr = p->charAttr;
    if (p->isCell) {
        // the cell keeps its text as its first paragraph; the rest becomes its first child
        for (const auto &e : p->attrs.entries())
            if (e.attr >= IndentLeft && e.attr <= NumberFONT)
                setEntry(n.attrs, e);
        n.attrs.tabs() = p->attrs.tabs();
        p->children.insert(p->children.begin(), std::move(n));
        m_caret = {at.part, at.path, 0};
        m_caret.path.push_back(0);
    } else {
        n.kind = p->kind;
        n.mode = p->mode & ~quint32(WpParagraph::PageBreakBefore);
        n.attrs = p->attrs;
        n.children = std::move(p->children);
        p->children.clear();
        std::vector<int> parentPath(at.path.begin(), at.path.end() - 1);
        std::vector<WpParagraph> *list = listOf(at.part, parentPath);
        list->insert(list->begin() + at.path.back() + 1, std::move(n));
        m_caret = {at.part, at.path, 0};
        m_caret.path.back() += 1;
    }
    m_anchor = m_caret;
    return true;
}

// ---------------------------------------------------------------- public edits

void WpEditor::commit(Snapshot &&before)
{
    m_undo.push_back(std::move(before));
    while (m_undo.size() > size_t(MaxUndo))
        m_undo.pop_front();
    m_redo.clear();
}

// Whether text may go in place of the selection (or at the caret).
bool WpEditor::canReplaceSelection() const
{
    if (hasSelection())
        return rangeEditable(selectionStart(), selectionEnd());
    return isEditable(insertionPoint(normalized(m_caret)));
}

bool WpEditor::insertText(const QString &text)
{
    if (!m_doc || !canReplaceSelection())
        return false;
    const std::optional<int> typing = (m_typingAttr && m_typingAt == m_caret) ? m_typingAttr : std::nullopt;
    Snapshot before{*m_doc, m_anchor, m_caret};
    const bool deleted = hasSelection() && doDeleteRange(m_anchor, m_caret);
    const bool inserted = doInsert(text, typing);
    if (!deleted && !inserted)
        return false;
    commit(std::move(before));
    return true;
}

bool WpEditor::insertParagraphBreak()
{
    if (!m_doc || !canReplaceSelection())
        return false;
    Snapshot before{*m_doc, m_anchor, m_caret};
    if (hasSelection())
        doDeleteRange(m_anchor, m_caret);
    if (!doSplit())
        return false; // not reached: the place was checked above
    commit(std::move(before));
    m_typingAttr.reset();
    return true;
}

bool WpEditor::insertSymbol(char16_t code, const QString &fontName)
{
    if (!m_doc || !canReplaceSelection())
        return false;
    WpAttributeSet set = m_doc->charAttr(charAttrAt(insertionPoint(normalized(selectionStart()))));
    set.setText(CharFont, fontName);
    Snapshot before{*m_doc, m_anchor, m_caret};
    if (hasSelection())
        doDeleteRange(m_anchor, m_caret);
    const int cs = m_doc->addCharAttr(set);
    doInsert(QString(QChar(code)), cs);
    commit(std::move(before));
    return true;
}

bool WpEditor::deleteSelection()
{
    if (!m_doc || !hasSelection())
        return false;
    Snapshot before{*m_doc, m_anchor, m_caret};
    if (!doDeleteRange(m_anchor, m_caret))
        return false;
    commit(std::move(before));
    return true;
}

bool WpEditor::backspace()
{
    return deleteBeside(false);
}

bool WpEditor::deleteForward()
{
    return deleteBeside(true);
}

// The character before or after the caret (over paired objects, which go only with their partner); at the
// paragraph's edge the paragraph joins its neighbour when both lie in the same container and the later one
// is no table cell.
bool WpEditor::deleteBeside(bool forward)
{
    if (!m_doc)
        return false;
    if (hasSelection())
        return deleteSelection();
    const WpPosition at = normalized(m_caret);
    const WpParagraph *p = paragraph(at);
    if (!p)
        return false;
    const int n = int(p->chars.size()), step = forward ? 1 : -1;
    int q = forward ? at.pos : at.pos - 1;
    while (q >= 0 && q < n && isPairObject(p->chars[size_t(q)]))
        q += step;
    WpPosition other{at.part, at.path, forward ? q + 1 : q};
    if (q < 0 || q >= n) {
        const auto flat = flatten(at.part);
        const int i = indexOf(flat, at.path), j = i + step;
        if (i < 0 || j < 0 || size_t(j) >= flat.size() || flat[size_t(forward ? j : i)].p->isCell ||
            flat[size_t(j)].container != flat[size_t(i)].container)
            return false;
        other = {at.part, flat[size_t(j)].path, forward ? 0 : int(flat[size_t(j)].p->chars.size())};
    }
    Snapshot before{*m_doc, m_anchor, m_caret};
    if (!doDeleteRange(other, at))
        return false;
    commit(std::move(before));
    return true;
}

bool WpEditor::paste(const QString &text)
{
    if (!m_doc || !canReplaceSelection())
        return false;
    QString t = text;
    t.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const QStringList lines = t.split(QLatin1Char('\n'));
    Snapshot before{*m_doc, m_anchor, m_caret};
    bool changed = hasSelection() && doDeleteRange(m_anchor, m_caret);
    const std::optional<int> cs = charAttrAt(insertionPoint(m_caret));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i > 0)
            changed = doSplit() || changed;
        changed = doInsert(lines[i], cs) || changed;
    }
    if (!changed)
        return false;
    commit(std::move(before));
    return true;
}

QString WpEditor::selectedText() const
{
    if (!m_doc || !hasSelection())
        return {};
    const WpPosition a = selectionStart(), b = selectionEnd();
    const auto flat = flatten(a.part);
    const int ia = indexOf(flat, a.path), ib = indexOf(flat, b.path);
    if (ia < 0 || ib < 0)
        return {};
    QString out;
    for (int k = ia; k <= ib; ++k) {
        const auto &chars = flat[size_t(k)].p->chars;
        const int s = k == ia ? a.pos : 0;
        const int e = k == ib ? b.pos : int(chars.size());
        for (int i = s; i < e && i < int(chars.size()); ++i) {
            const WpChar &c = chars[size_t(i)];
            if (c.object || c.code == 13)
                continue;
            out += c.code == 10 ? QChar(u'\n') : QChar(c.code);
        }
        if (k < ib)
            out += QLatin1Char('\n');
    }
    return out;
}

bool WpEditor::replaceObjectText(const WpPosition &object, const QString &text)
{
    if (!m_doc)
        return false;
    WpParagraph *p = paragraph(object);
    if (!p || object.pos < 0 || size_t(object.pos) >= p->chars.size())
        return false;
    const WpTextObject *o = objectOf(p->chars[size_t(object.pos)]);
    if (!o || !o->isOpening())
        return false;
    WpPosition inside = object;
    inside.pos += 1;
    if (!isEditable(inside))
        return false;
    for (const WpFieldRef &f : m_doc->fields(o->type)) {
        if (f.begin.paragraph != p || f.begin.pos != object.pos || !f.closed())
            continue;
        if (m_doc->fieldText(f) == text)
            return false;
        recordUndo();
        m_doc->setFieldText(f, text);
        m_caret = normalized(m_caret);
        m_anchor = normalized(m_anchor);
        return true;
    }
    return false;
}

// ---------------------------------------------------------------- attributes

std::vector<const WpAttributeSet *> WpEditor::styleChain(const WpParagraph &p) const
{
    return WpAttrChain(*m_doc, p).baseFirst();
}

WpAttributeSet WpEditor::effectiveCharAttributes(const WpParagraph &p, int charAttr) const
{
    WpAttributeSet out;
    mergeCharEntries(out, m_doc->standardFont);
    for (const WpAttributeSet *set : styleChain(p))
        mergeCharEntries(out, *set);
    if (p.charAttr >= 0)
        mergeCharEntries(out, m_doc->charAttr(p.charAttr));
    if (charAttr >= 0)
        mergeCharEntries(out, m_doc->charAttr(charAttr));
    return out;
}

WpAttributeSet WpEditor::characterAttributes() const
{
    if (!m_doc)
        return {};
    if (!hasSelection()) {
        const WpPosition at = insertionPoint(normalized(m_caret));
        const WpParagraph *p = paragraph(at);
        if (!p)
            return {};
        const int cs = (m_typingAttr && m_typingAt == m_caret) ? *m_typingAttr : charAttrAt(at);
        return effectiveCharAttributes(*p, cs);
    }
    const WpPosition a = selectionStart(), b = selectionEnd();
    const auto flat = flatten(a.part);
    const int ia = indexOf(flat, a.path), ib = indexOf(flat, b.path);
    std::optional<WpAttributeSet> common;
    int agree = 0x7FFF; // style bits on which all characters agree so far
    int on = 0;
    QSet<std::pair<const WpParagraph *, int>> done; // paragraph and character set already looked at
    for (int k = ia; k <= ib && ia >= 0 && ib >= 0; ++k) {
        const WpParagraph &p = *flat[size_t(k)].p;
        const int s = k == ia ? a.pos : 0;
        const int e = k == ib ? b.pos : int(p.chars.size());
        for (int i = s; i < e; ++i) {
            const WpChar &c = p.chars[size_t(i)];
            if (c.object)
                continue;
            const std::pair<const WpParagraph *, int> key{&p, c.charAttr};
            if (done.contains(key))
                continue;
            done.insert(key);
            const WpAttributeSet set = effectiveCharAttributes(p, c.charAttr);
            const int bits = set.styleOn() & set.styleMask();
            if (!common) {
                common = set;
                on = bits;
                continue;
            }
            agree &= ~(bits ^ on);
            WpAttributeSet kept;
            for (const auto &entry : common->entries()) {
                if (entry.attr == CharStyleMask || entry.attr == CharStyleON)
                    continue;
                if (set.has(entry.attr) && set.value(entry.attr) == entry.value && set.text(entry.attr) == entry.text)
                    setEntry(kept, entry);
            }
            common = kept;
        }
    }
    if (!common) {
        const WpParagraph *p = paragraph(a);
        return p ? effectiveCharAttributes(*p, charAttrAt(a)) : WpAttributeSet();
    }
    common->set(CharStyleMask, agree);
    common->set(CharStyleON, on & agree);
    return *common;
}

bool WpEditor::setCharacterAttributes(const WpAttributeSet &set, const QList<int> &remove)
{
    if (!m_doc)
        return false;
    auto apply = [&](int old) {
        WpAttributeSet s = m_doc->charAttr(old);
        for (const auto &e : set.entries())
            if (e.attr != CharStyleMask && e.attr != CharStyleON)
                setEntry(s, e);
        if (set.has(CharStyleMask) || set.has(CharStyleON)) {
            const int mask = set.has(CharStyleMask) ? set.styleMask() : set.styleOn();
            s.set(CharStyleMask, s.styleMask() | mask);
            s.set(CharStyleON, (s.styleOn() & ~mask) | (set.styleOn() & mask));
        }
        for (int attr : remove)
            s.remove(attr);
        return s;
    };
    if (!hasSelection()) {
        const WpPosition at = insertionPoint(normalized(m_caret));
        if (!isEditable(at))
            return false;
        const int cs = (m_typingAttr && m_typingAt == m_caret) ? *m_typingAttr : charAttrAt(at);
        m_typingAttr = m_doc->addCharAttr(apply(cs));
        m_typingAt = m_caret;
        return true;
    }
    const WpPosition a = selectionStart(), b = selectionEnd();
    if (!rangeEditable(a, b))
        return false;
    const auto flat = flatten(a.part);
    const int ia = indexOf(flat, a.path), ib = indexOf(flat, b.path);
    if (ia < 0 || ib < 0)
        return false;
    Snapshot before{*m_doc, m_anchor, m_caret};
    QHash<int, int> mapped; // old set -> new set
    bool changed = false;
    for (int k = ia; k <= ib; ++k) {
        WpParagraph &p = *flat[size_t(k)].p;
        const int s = k == ia ? a.pos : 0;
        const int e = k == ib ? b.pos : int(p.chars.size());
        for (int i = s; i < e; ++i) {
            WpChar &c = p.chars[size_t(i)];
            auto it = mapped.find(c.charAttr);
            if (it == mapped.end()) {
                const WpAttributeSet n = apply(c.charAttr);
                const int index = (c.charAttr >= 0 || !n.isEmpty()) ? m_doc->addCharAttr(n) : -1;
                it = mapped.insert(c.charAttr, index);
            }
            if (c.charAttr != it.value()) {
                c.charAttr = it.value();
                changed = true;
            }
        }
    }
    if (!changed) {
        m_doc->charAttrs = before.doc.charAttrs;
        return false;
    }
    commit(std::move(before));
    return true;
}

std::vector<WpParagraph *> WpEditor::touchedParagraphs() const
{
    std::vector<WpParagraph *> out;
    const WpPosition a = selectionStart(), b = selectionEnd();
    const auto flat = flatten(a.part);
    const int ia = indexOf(flat, a.path), ib = indexOf(flat, b.path);
    for (int k = ia; k <= ib && ia >= 0 && ib >= 0; ++k)
        out.push_back(flat[size_t(k)].p);
    return out;
}

WpAttributeSet WpEditor::paragraphAttributes() const
{
    if (!m_doc)
        return {};
    std::optional<WpAttributeSet> common;
    bool sameTabs = true;
    for (const WpParagraph *p : touchedParagraphs()) {
        WpAttributeSet set;
        for (const WpAttributeSet *level : styleChain(*p)) {
            for (const auto &e : level->entries())
                if (e.attr > CharStyleSheet)
                    setEntry(set, e);
            if (!level->tabs().empty())
                set.tabs() = level->tabs();
        }
        if (!common) {
            common = set;
            continue;
        }
        sameTabs = sameTabs && common->tabs() == set.tabs();
        WpAttributeSet kept;
        for (const auto &e : common->entries())
            if (set.has(e.attr) && set.value(e.attr) == e.value && set.text(e.attr) == e.text)
                setEntry(kept, e);
        if (sameTabs)
            kept.tabs() = common->tabs();
        common = kept;
    }
    return common.value_or(WpAttributeSet());
}

bool WpEditor::setParagraphAttributes(const WpAttributeSet &set, const QList<int> &remove, bool replaceTabs)
{
    if (!m_doc || protectAllExceptEditFields)
        return false;
    Snapshot before{*m_doc, m_anchor, m_caret};
    bool changed = false;
    for (WpParagraph *p : touchedParagraphs()) {
        const WpAttributeSet old = p->attrs;
        for (const auto &e : set.entries())
            setEntry(p->attrs, e);
        for (int attr : remove)
            p->attrs.remove(attr);
        if (replaceTabs)
            p->attrs.tabs() = set.tabs();
        changed = changed || !(old == p->attrs);
    }
    if (!changed)
        return false;
    commit(std::move(before));
    return true;
}

bool WpEditor::setNumbering(int numberStyle, int level)
{
    if (numberStyle <= 0)
        return setParagraphAttributes({}, {NumberStyle, NumberLevel});
    WpAttributeSet set;
    set.set(NumberStyle, numberStyle);
    set.set(NumberLevel, level);
    return setParagraphAttributes(set);
}

// ---------------------------------------------------------------- fragments (clipboard)

namespace {

bool isPathPrefix(const std::vector<int> &prefix, const std::vector<int> &of)
{
    return prefix.size() <= of.size() && std::equal(prefix.begin(), prefix.end(), of.begin());
}

bool pathLess(const std::vector<int> &a, const std::vector<int> &b)
{
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end());
}

// Copies what the range [a, b] of one text part covers.
struct RangeCopy
{
    const WpPosition &a;
    const WpPosition &b;
    std::vector<int> path;

    bool overlaps() const { return !pathLess(b.path, path) && (isPathPrefix(path, a.path) || !pathLess(path, a.path)); }

    void list(const std::vector<WpParagraph> &src, std::vector<WpParagraph> &out)
    {
        for (size_t i = 0; i < src.size(); ++i) {
            path.push_back(int(i));
            if (overlaps()) {
                if (src[i].isTable())
                    table(src[i], out);
                else if (!src[i].isRow())
                    text(src[i], out);
            }
            path.pop_back();
        }
    }

    // A paragraph's own text as far as it is selected, then its children as paragraphs of their own.
    void text(const WpParagraph &p, std::vector<WpParagraph> &out)
    {
        const bool own = !pathLess(path, a.path) && !pathLess(b.path, path);
        if (own) {
            WpParagraph c = p;
            c.children.clear();
            const int from = path == a.path ? qBound(0, a.pos, int(p.chars.size())) : 0;
            const int to = path == b.path ? qBound(from, b.pos, int(p.chars.size())) : int(p.chars.size());
            c.chars.assign(p.chars.begin() + from, p.chars.begin() + to);
            c.startsSection = false;
            c.sectionId = 0;
            if (c.isCell) {
                // a cell's text without the cell: keep the character and paragraph attributes only
                WpAttributeSet attrs;
                for (const auto &e : p.attrs.entries())
                    if (e.attr >= CharFont && e.attr <= NumberINDENT)
                        setEntry(attrs, e);
                attrs.tabs() = p.attrs.tabs();
                c.attrs = attrs;
                c.isCell = false;
                c.mode = 0;
                c.kind = WpParKind::Div;
            }
            out.push_back(std::move(c));
        }
        list(p.children, out);
    }

    void table(const WpParagraph &t, std::vector<WpParagraph> &out)
    {
        // a range inside one cell gives only that text
        for (size_t r = 0; r < t.children.size(); ++r)
            for (size_t c = 0; c < t.children[r].children.size(); ++c) {
                path.push_back(int(r));
                path.push_back(int(c));
                const bool inside = isPathPrefix(path, a.path) && isPathPrefix(path, b.path);
                if (inside)
                    text(t.children[r].children[c], out);
                path.resize(path.size() - 2);
                if (inside)
                    return;
            }
        WpParagraph copy = t;
        copy.children.clear();
        copy.startsSection = false;
        copy.sectionId = 0;
        for (size_t r = 0; r < t.children.size(); ++r) {
            path.push_back(int(r));
            if (overlaps())
                copy.children.push_back(t.children[r]);
            path.pop_back();
        }
        if (copy.children.empty())
            return;
        for (WpParagraph &cell : copy.children.front().children)
            cell.mode &= ~quint32(512); // nothing above the first row to continue
        out.push_back(std::move(copy));
    }
};

void forEachChar(std::vector<WpParagraph> &list, const std::function<void(WpChar &)> &fn)
{
    for (WpParagraph &p : list) {
        for (WpChar &c : p.chars)
            fn(c);
        forEachChar(p.children, fn);
    }
}

void forEachParagraphIn(std::vector<WpParagraph> &list, const std::function<void(WpParagraph &)> &fn)
{
    for (WpParagraph &p : list) {
        fn(p);
        forEachParagraphIn(p.children, fn);
    }
}

// Paired objects without their partner are dropped.
void dropHalfPairs(std::vector<WpParagraph> &list)
{
    QHash<quint64, int> seen;
    forEachChar(list, [&](WpChar &c) {
        if (const WpTextObject *o = objectOf(c); o && o->isPair())
            seen[pairKey(*o)] |= o->isOpening() ? 1 : o->isClosing() ? 2 : 0;
    });
    forEachParagraphIn(list, [&](WpParagraph &p) {
        std::erase_if(p.chars, [&](const WpChar &c) {
            const WpTextObject *o = objectOf(c);
            return o && o->isPair() && seen.value(pairKey(*o)) != 3;
        });
    });
}

// Paragraphs nested in paragraphs (not in cells) become paragraphs of their own after their parent.
std::vector<WpParagraph> hoisted(std::vector<WpParagraph> list)
{
    std::vector<WpParagraph> out;
    for (WpParagraph &p : list) {
        if (p.isTable()) {
            out.push_back(std::move(p));
            continue;
        }
        std::vector<WpParagraph> children = std::move(p.children);
        p.children.clear();
        if (p.isCell)
            p.children = std::move(children);
        out.push_back(std::move(p));
        if (!out.back().isCell)
            for (WpParagraph &c : hoisted(std::move(children)))
                out.push_back(std::move(c));
    }
    return out;
}

int tableDepth(const std::vector<WpParagraph> &list)
{
    int depth = 0;
    for (const WpParagraph &p : list)
        depth = qMax(depth, tableDepth(p.children) + (p.isTable() ? 1 : 0));
    return depth;
}

// Tables as lines of their rows, the cells' texts separated by tabs.
std::vector<WpParagraph> tablesAsLines(const std::vector<WpParagraph> &list)
{
    std::vector<WpParagraph> out;
    for (const WpParagraph &p : list) {
        if (!p.isTable()) {
            WpParagraph c = p;
            c.children = tablesAsLines(p.children);
            out.push_back(std::move(c));
            continue;
        }
        for (const WpParagraph &row : p.children) {
            WpParagraph line;
            for (const WpParagraph &cell : row.children) {
                if (!line.chars.empty())
                    line.chars.push_back(WpChar{9, false, cell.chars.empty() ? -1 : cell.chars.front().charAttr, {}});
                for (const WpChar &c : cell.chars)
                    if (!c.object)
                        line.chars.push_back(c);
            }
            out.push_back(std::move(line));
        }
    }
    return out;
}

QString fragmentText(const std::vector<WpParagraph> &list)
{
    QStringList lines;
    for (const WpParagraph &p : list) {
        if (p.isTable()) {
            for (const WpParagraph &row : p.children) {
                QStringList cells;
                for (const WpParagraph &cell : row.children)
                    cells << fragmentText({cell});
                lines << cells.join(QLatin1Char('\t'));
            }
            continue;
        }
        QString line;
        for (const WpChar &c : p.chars)
            if (!c.object && c.code != 13)
                line += QChar(c.code);
        lines << line;
        if (!p.children.empty())
            lines << fragmentText(p.children);
    }
    return lines.join(QLatin1Char('\n'));
}

} // namespace

WpDocument WpEditor::selectedFragment() const
{
    WpDocument out;
    if (!m_doc || !hasSelection())
        return out;
    out.standardFont = m_doc->standardFont;
    out.pageFormat = m_doc->pageFormat;
    out.styles = m_doc->styles;
    out.numberStyles = m_doc->numberStyles;
    out.charAttrs = m_doc->charAttrs;
    const WpPosition a = selectionStart(), b = selectionEnd();
    if (a.part != b.part)
        return out;
    RangeCopy copy{a, b, {}};
    copy.list(m_doc->paragraphs(a.part), out.body);
    dropHalfPairs(out.body);
    return out;
}

bool WpEditor::insertFragment(const WpDocument &fragment)
{
    if (!m_doc)
        return false;
    if (protectAllExceptEditFields)
        return paste(fragmentText(fragment.body));
    if (!canReplaceSelection() || fragment.body.empty())
        return false;
    Snapshot before{*m_doc, m_anchor, m_caret};
    std::vector<WpParagraph> pars = hoisted(WpDocumentImport::bodyFor(*m_doc, fragment));

    // numbering styles: an equal one of the document, else a copy under a free number (and a free group)
    QHash<int, int> numbers, groups;
    int highest = 0, highestGroup = 0;
    for (const WpNumberStyle &n : m_doc->numberStyles) {
        highest = qMax(highest, n.number);
        highestGroup = qMax(highestGroup, n.group);
    }
    auto numberFor = [&](int number) -> int {
        if (const auto it = numbers.constFind(number); it != numbers.constEnd())
            return it.value();
        const WpNumberStyle *src = fragment.numberStyle(number);
        int mapped = number;
        if (src) {
            WpNumberStyle copy = *src;
            if (copy.group > 0) {
                if (!groups.contains(copy.group))
                    groups.insert(copy.group, ++highestGroup);
                copy.group = groups.value(copy.group);
            }
            mapped = 0;
            for (const WpNumberStyle &n : m_doc->numberStyles)
                if (n.attrs == src->attrs && n.level == src->level && n.name == src->name &&
                    (n.group > 0) == (src->group > 0))
                    mapped = n.number;
            if (!mapped) {
                copy.number = mapped = ++highest;
                m_doc->numberStyles.push_back(copy);
            }
        }
        numbers.insert(number, mapped);
        return mapped;
    };
    // pair numbers: free ones of the document
    int nextTag = m_doc->nextPairTag();
    QHash<int, int> tags;

    forEachParagraphIn(pars, [&](WpParagraph &p) {
        if (p.attrs.has(NumberStyle))
            p.attrs.set(NumberStyle, numberFor(p.attrs.value(NumberStyle)));
    });
    forEachChar(pars, [&](WpChar &c) {
        if (!c.object || !c.object->isPair())
            return;
        if (!tags.contains(c.object->tag))
            tags.insert(c.object->tag, nextTag++);
        c.object->tag = tags.value(c.object->tag);
    });

    if (hasSelection())
        doDeleteRange(m_anchor, m_caret);
    ensureParagraph();
    const WpPosition at = normalized(m_caret);
    WpParagraph *p = paragraph(at);
    if (!p) {
        *m_doc = std::move(before.doc);
        m_anchor = before.anchor;
        m_caret = before.caret;
        return false;
    }
    int depth = 0;
    for (size_t n = 1; n < at.path.size(); ++n) {
        const WpParagraph *q =
            paragraphAt(*m_doc, {at.part, std::vector<int>(at.path.begin(), at.path.begin() + qsizetype(n)), 0});
        depth += q && q->isTable();
    }
    if (depth + tableDepth(pars) > WpMaxTableNesting)
        pars = hoisted(tablesAsLines(pars));

    if (pars.size() == 1 && !pars.front().isTable()) {
        const std::vector<WpChar> &chars = pars.front().chars;
        p->chars.insert(p->chars.begin() + at.pos, chars.begin(), chars.end());
        m_caret = at;
        m_caret.pos += int(chars.size());
    } else {
        std::vector<WpChar> tail(p->chars.begin() + at.pos, p->chars.end());
        p->chars.erase(p->chars.begin() + at.pos, p->chars.end());
        size_t from = 0, to = pars.size();
        if (!pars.front().isTable()) {
            p->chars.insert(p->chars.end(), pars.front().chars.begin(), pars.front().chars.end());
            from = 1;
        }
        WpParagraph last;
        if (to > from && !pars.back().isTable()) {
            last = std::move(pars.back());
            --to;
        } else {
            last.style = p->style;
            last.charAttr = p->charAttr;
            if (p->isCell) {
                for (const auto &e : p->attrs.entries())
                    if (e.attr >= IndentLeft && e.attr <= NumberFONT)
                        setEntry(last.attrs, e);
            } else {
                last.kind = p->kind;
                last.attrs = p->attrs;
            }
        }
        const int caretPos = int(last.chars.size());
        last.chars.insert(last.chars.end(), tail.begin(), tail.end());
        std::vector<WpParagraph> after(std::make_move_iterator(pars.begin() + qsizetype(from)),
                                       std::make_move_iterator(pars.begin() + qsizetype(to)));
        after.push_back(std::move(last));
        const int count = int(after.size());
        if (p->isCell) {
            p->children.insert(p->children.begin(), std::make_move_iterator(after.begin()),
                               std::make_move_iterator(after.end()));
            m_caret = {at.part, at.path, caretPos};
            m_caret.path.push_back(count - 1);
        } else {
            after.back().children = std::move(p->children);
            p->children.clear();
            std::vector<int> parentPath(at.path.begin(), at.path.end() - 1);
            std::vector<WpParagraph> *list = listOf(at.part, parentPath);
            list->insert(list->begin() + at.path.back() + 1, std::make_move_iterator(after.begin()),
                         std::make_move_iterator(after.end()));
            m_caret = {at.part, at.path, caretPos};
            m_caret.path.back() += count;
        }
    }
    m_anchor = m_caret;
    m_typingAttr.reset();
    commit(std::move(before));
    return true;
}

} // namespace kv::wp
