#include "wp/model/WpTableEditor.h"

#include "wp/model/WpAttributes.h"

#include <algorithm>

namespace kv::wp {

namespace {

constexpr quint32 MergedLeft = WpTableEditor::MergedLeft;
constexpr quint32 MergedAbove = WpTableEditor::MergedAbove;
constexpr quint32 MergeBits = MergedLeft | MergedAbove;

using Cell = std::pair<int, int>; // row, column

struct Place
{
    std::vector<int> table; // empty: in no table
    int row = -1;
    int cell = -1;
};

// The innermost table cell around a position.
Place locate(WpDocument &doc, const WpPosition &pos)
{
    Place out;
    for (size_t len = pos.path.size(); len >= 3; --len) {
        const std::vector<int> cellPath(pos.path.begin(), pos.path.begin() + long(len));
        const WpParagraph *cell = WpEditor::paragraphAt(doc, WpPosition{pos.part, cellPath, 0});
        if (!cell || !cell->isCell)
            continue;
        const std::vector<int> tablePath(cellPath.begin(), cellPath.end() - 2);
        const WpParagraph *table = WpEditor::paragraphAt(doc, WpPosition{pos.part, tablePath, 0});
        if (!table || !table->isTable())
            continue;
        out.table = tablePath;
        out.row = cellPath[len - 2];
        out.cell = cellPath[len - 1];
        break;
    }
    return out;
}

// The list that holds the paragraph at path.
std::vector<WpParagraph> *listOf(WpDocument &doc, int part, const std::vector<int> &path)
{
    if (path.size() <= 1)
        return &doc.paragraphs(part);
    WpParagraph *parent =
        WpEditor::paragraphAt(doc, WpPosition{part, std::vector<int>(path.begin(), path.end() - 1), 0});
    return parent ? &parent->children : nullptr;
}

WpParagraph newCell(int width)
{
    WpParagraph cell;
    cell.kind = WpParKind::Tr;
    cell.isCell = true;
    cell.attrs.set(COLWIDTH, width);
    cell.attrs.set(BorderType, 1);
    cell.attrs.set(BorderWidth, 10);
    cell.attrs.set(BorderFlags, 15);
    return cell;
}

// A cell like `model` (attributes and style) without its text.
WpParagraph emptyLike(const WpParagraph &model)
{
    WpParagraph cell;
    cell.kind = model.kind;
    cell.isCell = true;
    cell.style = model.style;
    cell.attrs = model.attrs;
    cell.charAttr = model.charAttr;
    return cell;
}

// The grid of a table: for every cell the cell it belongs to (itself unless it continues another one).
struct Grid
{
    WpParagraph *table = nullptr;
    std::vector<std::vector<Cell>> base;

    explicit Grid(WpParagraph *t) : table(t) { update(); }
    void update()
    {
        base.assign(table->children.size(), {});
        for (size_t r = 0; r < base.size(); ++r) {
            const auto &cells = table->children[r].children;
            base[r].resize(cells.size());
            for (size_t c = 0; c < cells.size(); ++c) {
                const quint32 mode = cells[c].mode;
                Cell b{int(r), int(c)};
                if ((mode & MergedLeft) && c > 0)
                    b = base[r][c - 1];
                else if ((mode & MergedAbove) && r > 0 && c < base[r - 1].size())
                    b = base[r - 1][c];
                base[r][c] = b;
            }
        }
    }
    int rows() const { return int(base.size()); }
    int columns(int r) const { return r >= 0 && r < rows() ? int(base[size_t(r)].size()) : 0; }
    int maxColumns() const
    {
        int n = 0;
        for (int r = 0; r < rows(); ++r)
            n = std::max(n, columns(r));
        return n;
    }
    bool exists(int r, int c) const { return c >= 0 && c < columns(r); }
    WpParagraph &cell(int r, int c) { return table->children[size_t(r)].children[size_t(c)]; }
    Cell baseOf(int r, int c) const { return base[size_t(r)][size_t(c)]; }
};

struct Rect
{
    int r0, r1, c0, c1;
    bool contains(const Cell &c) const { return c.first >= r0 && c.first <= r1 && c.second >= c0 && c.second <= c1; }
};

// Grows a rectangle until it holds every merged cell it touches as a whole.
Rect expand(const Grid &g, Rect rect)
{
    for (bool grown = true; grown;) {
        grown = false;
        for (int r = 0; r < g.rows(); ++r)
            for (int c = 0; c < g.columns(r); ++c) {
                const Cell b = g.baseOf(r, c);
                if (rect.contains({r, c}) == rect.contains(b))
                    continue;
                for (const Cell &k : {Cell{r, c}, b}) {
                    rect.r0 = std::min(rect.r0, k.first);
                    rect.r1 = std::max(rect.r1, k.first);
                    rect.c0 = std::min(rect.c0, k.second);
                    rect.c1 = std::max(rect.c1, k.second);
                }
                grown = true;
            }
    }
    return rect;
}

// Moves the text of `from` into `to`: on the same row joined by a blank, else as paragraphs of its own.
void absorb(WpParagraph &to, WpParagraph &from, bool sameRow)
{
    if (from.chars.empty() && from.children.empty())
        return;
    if (to.chars.empty() && to.children.empty()) {
        to.chars = std::move(from.chars);
    } else if (sameRow) {
        if (!from.chars.empty()) {
            if (!to.chars.empty())
                to.appendText(QStringLiteral(" "));
            to.chars.insert(to.chars.end(), from.chars.begin(), from.chars.end());
        }
    } else {
        WpParagraph p;
        p.style = from.style;
        p.charAttr = from.charAttr;
        p.chars = std::move(from.chars);
        to.children.push_back(std::move(p));
    }
    for (WpParagraph &child : from.children)
        to.children.push_back(std::move(child));
    from.chars.clear();
    from.children.clear();
}

// Caret position at the start of a cell (of the cell it belongs to when it continues another).
WpPosition cellStart(int part, const std::vector<int> &table, const Grid &g, int r, int c)
{
    r = std::clamp(r, 0, std::max(0, g.rows() - 1));
    c = std::clamp(c, 0, std::max(0, g.columns(r) - 1));
    if (g.exists(r, c))
        std::tie(r, c) = g.baseOf(r, c);
    std::vector<int> path = table;
    path.push_back(r);
    path.push_back(c);
    return WpPosition{part, path, 0};
}

// Removes the whole table; the caret goes to the paragraph that takes its place.
void removeTable(WpEditor &editor, int part, const std::vector<int> &tablePath)
{
    WpDocument &doc = *editor.document();
    std::vector<WpParagraph> *list = listOf(doc, part, tablePath);
    const int index = tablePath.back();
    list->erase(list->begin() + index);
    if (list->empty())
        list->emplace_back();
    std::vector<int> path = tablePath;
    path.back() = std::min(index, int(list->size()) - 1);
    editor.setCaret(WpPosition{part, path, 0});
}

WpParagraph *tableAt(WpEditor &editor, const WpTableEditor::CellRange &range)
{
    return range.isNull() ? nullptr : WpEditor::paragraphAt(*editor.document(), WpPosition{range.part, range.table, 0});
}

enum class Direction { Across, Down };

bool merge(WpEditor &editor, Direction direction)
{
    WpTableEditor::CellRange range = WpTableEditor::selectedCells(editor);
    WpParagraph *table = tableAt(editor, range);
    if (!table)
        return false;
    Grid g(table);
    Rect rect = expand(g, {range.firstRow, range.lastRow, range.firstColumn, range.lastColumn});
    if (!editor.hasSelection()) {
        // the cell with its neighbour on the right, or below
        if (direction == Direction::Across)
            ++rect.c1;
        else
            ++rect.r1;
        if (!g.exists(rect.r0, rect.c1) || rect.r1 >= g.rows())
            return false;
        rect = expand(g, rect);
    }
    // Rows tied together by a cell merged down merge as one block across; likewise columns tied by a cell
    // merged across when merging down.
    struct Block
    {
        int r0, r1, c0, c1;
    };
    std::vector<Block> blocks;
    if (direction == Direction::Across) {
        int start = rect.r0;
        for (int r = rect.r0; r <= rect.r1; ++r) {
            bool tied = false;
            for (int c = rect.c0; c <= rect.c1 && r < rect.r1; ++c)
                tied = tied || (g.exists(r + 1, c) && g.baseOf(r + 1, c).first <= r);
            if (!tied) {
                blocks.push_back({start, r, rect.c0, rect.c1});
                start = r + 1;
            }
        }
    } else {
        int start = rect.c0;
        for (int c = rect.c0; c <= rect.c1; ++c) {
            bool tied = false;
            for (int r = rect.r0; r <= rect.r1 && c < rect.c1; ++r)
                tied = tied || (g.exists(r, c + 1) && g.baseOf(r, c + 1).second <= c);
            if (!tied) {
                blocks.push_back({rect.r0, rect.r1, start, c});
                start = c + 1;
            }
        }
    }
    // the modes the cells get; nothing to do when they have them already
    std::vector<std::pair<Cell, quint32>> modes;
    bool changes = false;
    for (const Block &b : blocks) {
        if (!g.exists(b.r0, b.c0))
            continue;
        for (int r = b.r0; r <= b.r1; ++r)
            for (int c = b.c0; c <= b.c1; ++c) {
                if (!g.exists(r, c))
                    continue;
                const quint32 bits = r == b.r0 && c == b.c0 ? 0 : c > b.c0 ? MergedLeft : MergedAbove;
                modes.push_back({{r, c}, bits});
                changes = changes || (g.cell(r, c).mode & MergeBits) != bits;
            }
    }
    if (!changes)
        return false;
    editor.recordUndo();
    for (const Block &b : blocks) {
        if (!g.exists(b.r0, b.c0))
            continue;
        WpParagraph &first = g.cell(b.r0, b.c0);
        for (int r = b.r0; r <= b.r1; ++r)
            for (int c = b.c0; c <= b.c1; ++c)
                if (g.exists(r, c) && !(r == b.r0 && c == b.c0))
                    absorb(first, g.cell(r, c), r == b.r0);
    }
    for (const auto &[cell, bits] : modes) {
        WpParagraph &p = g.cell(cell.first, cell.second);
        p.mode = (p.mode & ~MergeBits) | bits;
    }
    g.update();
    const WpPosition caret = editor.normalized(editor.caret());
    const Place at = locate(*editor.document(), caret);
    if (at.table == range.table && g.exists(at.row, at.cell) && g.baseOf(at.row, at.cell) == Cell{at.row, at.cell})
        editor.setCaret(caret);
    else
        editor.setCaret(cellStart(range.part, range.table, g, rect.r0, rect.c0));
    return true;
}

} // namespace

WpTableEditor::CellRange WpTableEditor::selectedCells(const WpEditor &editor)
{
    CellRange out;
    WpDocument *doc = editor.document();
    if (!doc)
        return out;
    WpPosition caret = editor.normalized(editor.caret());
    WpPosition anchor = editor.normalized(editor.anchor());
    Place at = locate(*doc, caret);
    if (at.table.empty()) {
        std::swap(caret, anchor);
        at = locate(*doc, caret);
        if (at.table.empty())
            return out;
    }
    out.part = caret.part;
    out.table = at.table;
    out.firstRow = out.lastRow = at.row;
    out.firstColumn = out.lastColumn = at.cell;
    if (caret == anchor)
        return out;
    const size_t depth = at.table.size();
    const bool inSameTable = anchor.part == caret.part && anchor.path.size() >= depth + 2 &&
                             std::equal(at.table.begin(), at.table.end(), anchor.path.begin());
    if (inSameTable) {
        out.firstRow = std::min(at.row, anchor.path[depth]);
        out.lastRow = std::max(at.row, anchor.path[depth]);
        out.firstColumn = std::min(at.cell, anchor.path[depth + 1]);
        out.lastColumn = std::max(at.cell, anchor.path[depth + 1]);
        return out;
    }
    const WpParagraph *table = WpEditor::paragraphAt(*doc, WpPosition{caret.part, at.table, 0});
    int columns = 0;
    for (const WpParagraph &row : table->children)
        columns = std::max(columns, int(row.children.size()));
    out.firstColumn = 0;
    out.lastColumn = std::max(0, columns - 1);
    if (anchor < caret)
        out.firstRow = 0;
    else
        out.lastRow = int(table->children.size()) - 1;
    return out;
}

bool WpTableEditor::insertTable(WpEditor &editor, int rows, int columns, int width)
{
    WpDocument *doc = editor.document();
    if (!doc)
        return false;
    rows = std::max(1, rows);
    columns = std::max(1, columns);
    WpParagraph t;
    t.kind = WpParKind::Table;
    for (int r = 0; r < rows; ++r) {
        WpParagraph tr;
        tr.kind = WpParKind::Tr;
        for (int c = 0; c < columns; ++c)
            tr.children.push_back(newCell(std::max(1, width / columns)));
        t.children.push_back(std::move(tr));
    }
    WpPosition caret = editor.normalized(editor.caret());
    const int part = caret.isNull() ? -1 : caret.part;
    std::vector<WpParagraph> &list = doc->paragraphs(part);
    // the table goes below the top-level paragraph of the caret, so a table is never put into a row
    const int at = list.empty() || caret.isNull() ? int(list.size()) : std::min(caret.path[0] + 1, int(list.size()));
    editor.recordUndo();
    list.insert(list.begin() + at, std::move(t));
    if (at + 1 == int(list.size()))
        list.emplace_back(); // a paragraph below the table to go on writing
    editor.setCaret(WpPosition{part, {at, 0, 0}, 0});
    return true;
}

bool WpTableEditor::insertRow(WpEditor &editor)
{
    const CellRange range = selectedCells(editor);
    WpParagraph *table = tableAt(editor, range);
    if (!table)
        return false;
    const WpParagraph &row = table->children[size_t(range.lastRow)];
    WpParagraph tr;
    tr.kind = row.kind;
    tr.attrs = row.attrs;
    tr.style = row.style;
    for (const WpParagraph &cell : row.children) {
        WpParagraph c = emptyLike(cell);
        c.mode = cell.mode & MergedLeft;
        tr.children.push_back(std::move(c));
    }
    editor.recordUndo();
    table->children.insert(table->children.begin() + range.lastRow + 1, std::move(tr));
    editor.setCaret(cellStart(range.part, range.table, Grid(table), range.lastRow + 1, range.firstColumn));
    return true;
}

WpTableEditor::CellStep WpTableEditor::stepCell(WpEditor &editor, bool forward)
{
    WpDocument *doc = editor.document();
    if (!doc)
        return CellStep::NoTable;
    const WpPosition caret = editor.normalized(editor.caret());
    const Place at = locate(*doc, caret);
    WpParagraph *table = at.table.empty() ? nullptr : WpEditor::paragraphAt(*doc, WpPosition{caret.part, at.table, 0});
    if (!table)
        return CellStep::NoTable;
    const Grid g(table);
    const Cell here = g.exists(at.row, at.cell) ? g.baseOf(at.row, at.cell) : Cell{at.row, at.cell};
    int r = at.row, c = at.cell;
    for (;;) {
        if (forward) {
            if (++c >= g.columns(r)) {
                ++r;
                c = 0;
            }
            if (r >= g.rows())
                break;
        } else if (--c < 0) {
            if (--r < 0)
                break;
            c = g.columns(r) - 1;
        }
        const Cell cell{r, c};
        if (g.exists(r, c) && g.baseOf(r, c) == cell && cell != here) {
            editor.setCaret(cellStart(caret.part, at.table, g, r, c));
            return CellStep::Moved;
        }
    }
    if (!forward) {
        editor.setCaret(caret); // the first cell: the caret stays, a selection goes
        return CellStep::Moved;
    }
    // past the last cell: a new row at the end of the table
    const int last = g.rows() - 1;
    std::vector<int> lastRow = at.table;
    lastRow.push_back(last);
    lastRow.push_back(0);
    editor.setCaret(WpPosition{caret.part, lastRow, 0});
    if (!insertRow(editor)) {
        editor.setCaret(caret);
        return CellStep::Moved;
    }
    editor.setCaret(cellStart(caret.part, at.table, Grid(table), last + 1, 0));
    return CellStep::RowAdded;
}

bool WpTableEditor::insertColumn(WpEditor &editor)
{
    const CellRange range = selectedCells(editor);
    WpParagraph *table = tableAt(editor, range);
    if (!table)
        return false;
    editor.recordUndo();
    const int after = range.lastColumn;
    for (WpParagraph &tr : table->children) {
        if (tr.children.empty())
            continue;
        const int c = std::min(after, int(tr.children.size()) - 1);
        WpParagraph &model = tr.children[size_t(c)];
        // the new column takes half of the column it is put beside, so the table keeps its width
        const int width = model.attrs.value(COLWIDTH, 0);
        WpParagraph added = emptyLike(model);
        if (width > 1) {
            model.attrs.set(COLWIDTH, width - width / 2);
            added.attrs.set(COLWIDTH, width / 2);
        }
        tr.children.insert(tr.children.begin() + c + 1, std::move(added));
    }
    Grid g(table);
    std::vector<int> path = range.table;
    path.push_back(std::min(range.firstRow, g.rows() - 1));
    path.push_back(after + 1);
    editor.setCaret(WpPosition{range.part, path, 0});
    return true;
}

bool WpTableEditor::deleteRows(WpEditor &editor)
{
    const CellRange range = selectedCells(editor);
    WpParagraph *table = tableAt(editor, range);
    if (!table)
        return false;
    Grid g(table);
    const int r0 = range.firstRow, r1 = std::min(range.lastRow, g.rows() - 1);
    editor.recordUndo();
    if (r0 <= 0 && r1 >= g.rows() - 1) {
        removeTable(editor, range.part, range.table);
        return true;
    }
    // a merged cell that starts in a deleted row goes on in the first row below them with its text
    if (r1 + 1 < g.rows()) {
        for (int c = 0; c < g.columns(r1 + 1); ++c) {
            WpParagraph &below = g.cell(r1 + 1, c);
            const Cell b = g.baseOf(r1 + 1, c);
            if (!(below.mode & MergedAbove) || (below.mode & MergedLeft) || b.first < r0)
                continue;
            below.mode &= ~MergedAbove;
            absorb(below, g.cell(b.first, b.second), false);
        }
    }
    table->children.erase(table->children.begin() + r0, table->children.begin() + r1 + 1);
    g.update();
    editor.setCaret(cellStart(range.part, range.table, g, std::min(r0, g.rows() - 1), range.firstColumn));
    return true;
}

bool WpTableEditor::deleteColumns(WpEditor &editor)
{
    const CellRange range = selectedCells(editor);
    WpParagraph *table = tableAt(editor, range);
    if (!table)
        return false;
    Grid g(table);
    const int c0 = range.firstColumn, c1 = range.lastColumn;
    bool everything = true;
    for (int r = 0; r < g.rows(); ++r)
        everything = everything && c0 <= 0 && g.columns(r) <= c1 + 1;
    editor.recordUndo();
    if (everything) {
        removeTable(editor, range.part, range.table);
        return true;
    }
    for (int r = 0; r < g.rows(); ++r) {
        auto &cells = table->children[size_t(r)].children;
        // a merged cell that starts in a deleted column goes on in the first column right of them
        if (g.exists(r, c1 + 1)) {
            WpParagraph &right = cells[size_t(c1 + 1)];
            const Cell b = g.baseOf(r, c1 + 1);
            if (b.second >= c0 && b.second <= c1) {
                if (b.first == r) {
                    right.mode &= ~MergeBits;
                    absorb(right, g.cell(b.first, b.second), true);
                } else {
                    right.mode = (right.mode & ~MergeBits) | MergedAbove;
                }
            }
        }
        const int from = c0, to = std::min(c1, int(cells.size()) - 1);
        if (from > to)
            continue;
        const bool keepOne = from == 0 && to == int(cells.size()) - 1; // a row keeps at least one cell
        const int last = keepOne ? to - 1 : to;
        if (last < from)
            continue;
        int width = 0;
        for (int c = from; c <= last; ++c)
            width += cells[size_t(c)].attrs.value(COLWIDTH, 0);
        cells.erase(cells.begin() + from, cells.begin() + last + 1);
        WpParagraph &neighbour = cells[size_t(std::max(0, from - 1))];
        if (keepOne || from == 0)
            neighbour.mode &= ~MergedLeft; // the first cell of a row continues nothing on its left
        if (width > 0 && neighbour.attrs.has(COLWIDTH))
            neighbour.attrs.set(COLWIDTH, neighbour.attrs.value(COLWIDTH) + width);
    }
    g.update();
    editor.setCaret(cellStart(range.part, range.table, g, range.firstRow, c0));
    return true;
}

bool WpTableEditor::mergeCells(WpEditor &editor)
{
    return merge(editor, Direction::Across);
}

bool WpTableEditor::mergeCellsDown(WpEditor &editor)
{
    return merge(editor, Direction::Down);
}

bool WpTableEditor::setColumnWidth(WpEditor &editor, const WpPosition &cellPos, int width, bool wholeColumn,
                                   int laidOutWidth)
{
    WpDocument *doc = editor.document();
    if (!doc || width <= 0)
        return false;
    const Place at = locate(*doc, cellPos);
    if (at.table.empty())
        return false;
    WpParagraph *table = WpEditor::paragraphAt(*doc, WpPosition{cellPos.part, at.table, 0});
    const WpParagraph &own = table->children[size_t(at.row)].children[size_t(at.cell)];
    const int old = own.attrs.value(COLWIDTH, laidOutWidth);
    if (old == width)
        return false;
    editor.recordUndo();
    for (int r = 0; r < int(table->children.size()); ++r) {
        if (!wholeColumn && r != at.row)
            continue;
        auto &cells = table->children[size_t(r)].children;
        if (at.cell >= int(cells.size()))
            continue;
        WpParagraph &cell = cells[size_t(at.cell)];
        const int before = cell.attrs.value(COLWIDTH, old);
        cell.attrs.set(COLWIDTH, width);
        if (at.cell + 1 < int(cells.size()) && cells[size_t(at.cell + 1)].attrs.has(COLWIDTH)) {
            WpParagraph &right = cells[size_t(at.cell + 1)];
            right.attrs.set(COLWIDTH, std::max(100, int(right.attrs.value(COLWIDTH)) - (width - before)));
        }
    }
    editor.setCaret(editor.caret());
    return true;
}

bool WpTableEditor::splitCells(WpEditor &editor)
{
    const CellRange range = selectedCells(editor);
    WpParagraph *table = tableAt(editor, range);
    if (!table)
        return false;
    Grid g(table);
    const Rect rect = expand(g, {range.firstRow, range.lastRow, range.firstColumn, range.lastColumn});
    std::vector<Cell> merged;
    for (int r = rect.r0; r <= rect.r1; ++r)
        for (int c = rect.c0; c <= rect.c1; ++c)
            if (g.exists(r, c) && (g.cell(r, c).mode & MergeBits))
                merged.push_back({r, c});
    if (merged.empty())
        return false;
    editor.recordUndo();
    for (const Cell &c : merged)
        g.cell(c.first, c.second).mode &= ~MergeBits;
    editor.setCaret(editor.caret());
    return true;
}

} // namespace kv::wp
