#include "reportcore/KVWPTTable.h"

#include "wp/model/WpAttributes.h"
#include "wp/model/WpEditor.h"

#include <cmath>

namespace kv {

using namespace kv::wp;

double TwipsToCm(int twips)
{
    return twips / TwipsPerCm;
}

int CmToTwips(double cm)
{
    return int(std::lround(cm * TwipsPerCm));
}

namespace {

struct TableAtCaret
{
    std::vector<int> cell, row, table; // paths; empty when absent
};

TableAtCaret locate(WpEditor &editor)
{
    TableAtCaret out;
    WpDocument &doc = *editor.document();
    WpPosition probe = editor.caret();
    for (size_t len = probe.path.size(); len > 0; --len) {
        probe.path.resize(len);
        const WpParagraph *p = WpEditor::paragraphAt(doc, probe);
        if (p && p->isCell) {
            out.cell = probe.path;
            break;
        }
    }
    if (out.cell.size() >= 2) {
        WpPosition row{probe.part, std::vector<int>(out.cell.begin(), out.cell.end() - 1), 0};
        if (const WpParagraph *r = WpEditor::paragraphAt(doc, row); r && r->isRow()) {
            out.row = row.path;
            if (out.row.size() >= 2) {
                WpPosition table{probe.part, std::vector<int>(out.row.begin(), out.row.end() - 1), 0};
                if (const WpParagraph *t = WpEditor::paragraphAt(doc, table); t && t->isTable())
                    out.table = table.path;
            }
        }
    }
    return out;
}

WpParagraph *at(WpEditor &editor, const std::vector<int> &path)
{
    if (path.empty())
        return nullptr;
    return WpEditor::paragraphAt(*editor.document(), WpPosition{editor.caret().part, path, 0});
}

// Whether the paragraph at `path` (with its children) has text inside the selection.
bool inSelection(WpEditor &editor, const std::vector<int> &path)
{
    WpParagraph *p = at(editor, path);
    if (!p)
        return false;
    const int part = editor.caret().part;
    const WpPosition first{part, path, 0};
    std::vector<int> lastPath = path;
    const WpParagraph *last = p;
    while (!last->children.empty()) {
        lastPath.push_back(int(last->children.size()) - 1);
        last = &last->children.back();
    }
    const WpPosition end{part, lastPath, int(last->chars.size())};
    return first <= editor.selectionEnd() && editor.selectionStart() <= end;
}

// Every cell below `path` (tables inside cells included) whose text is in the selection.
void selectedCells(WpEditor &editor, std::vector<int> path, std::vector<WpParagraph *> &out)
{
    WpParagraph *p = at(editor, path);
    if (!p || !inSelection(editor, path))
        return;
    if (p->isCell)
        out.push_back(p);
    for (size_t i = 0; i < p->children.size(); ++i) {
        path.push_back(int(i));
        selectedCells(editor, path, out);
        path.pop_back();
    }
}

bool changed(double a, double b)
{
    return std::lround(a * 100) != std::lround(b * 100);
}

} // namespace

TableProperties ReadTableProperties(WpEditor &editor)
{
    TableProperties v;
    if (!editor.document())
        return v;
    const TableAtCaret t = locate(editor);
    if (const WpParagraph *table = at(editor, t.table)) {
        v.hasTable = true;
        v.tableWidthCm = TwipsToCm(table->attrs.value(BoxWidth));
        const int align = table->attrs.value(Box_Align);
        v.tableAlign = align == 8 ? 1 : align == 16 ? 2 : 0;
    }
    if (const WpParagraph *row = at(editor, t.row)) {
        v.hasRow = true;
        v.rowHeightCm = TwipsToCm(row->attrs.value(BoxMinHeight));
        v.rowHeightFormat = row->attrs.value(BoxMaxHeight) >= 1 ? 1 : 0;
    }
    if (const WpParagraph *cell = at(editor, t.cell)) {
        v.hasCell = true;
        v.cellWidthCm = TwipsToCm(cell->attrs.value(COLWIDTH));
        v.vertAlign = qBound(0, int(cell->attrs.value(VertAlignment)), 2);
    }
    return v;
}

bool ApplyTableProperties(WpEditor &editor, const TableProperties &shown, const TableProperties &chosen)
{
    if (!editor.document())
        return false;
    const TableAtCaret t = locate(editor);
    if (t.cell.empty() && t.row.empty() && t.table.empty())
        return false;
    editor.recordUndo();

    if (!t.cell.empty()) {
        std::vector<WpParagraph *> cells;
        if (editor.hasSelection()) {
            std::vector<int> root = t.table.empty() ? t.cell : t.table;
            selectedCells(editor, root, cells);
        }
        if (cells.empty())
            cells.push_back(at(editor, t.cell));
        for (WpParagraph *cell : cells) {
            if (changed(shown.cellWidthCm, chosen.cellWidthCm)) {
                if (CmToTwips(chosen.cellWidthCm) == 0)
                    cell->attrs.remove(COLWIDTH);
                else
                    cell->attrs.set(COLWIDTH, CmToTwips(chosen.cellWidthCm));
            }
            if (chosen.vertAlign == 1 || chosen.vertAlign == 2)
                cell->attrs.set(VertAlignment, chosen.vertAlign);
            else
                cell->attrs.remove(VertAlignment);
        }
    }

    // a choice changed alone is written too ("genau" for the height shown, a table's position for its width)
    if (!t.row.empty() &&
        (changed(shown.rowHeightCm, chosen.rowHeightCm) || shown.rowHeightFormat != chosen.rowHeightFormat)) {
        std::vector<WpParagraph *> rows{at(editor, t.row)};
        if (editor.hasSelection() && !t.table.empty()) {
            WpParagraph *table = at(editor, t.table);
            for (size_t i = 0; i < table->children.size(); ++i) {
                std::vector<int> path = t.table;
                path.push_back(int(i));
                WpParagraph *row = &table->children[i];
                if (row->isRow() && row != rows.front() && inSelection(editor, path))
                    rows.push_back(row);
            }
        }
        const int height = CmToTwips(chosen.rowHeightCm);
        for (WpParagraph *row : rows) {
            if (height == 0) {
                row->attrs.remove(BoxMinHeight);
                row->attrs.remove(BoxMaxHeight);
                continue;
            }
            row->attrs.set(BoxMinHeight, height);
            if (chosen.rowHeightFormat == 1)
                row->attrs.set(BoxMaxHeight, height);
            else
                row->attrs.remove(BoxMaxHeight);
        }
    }

    if (!t.table.empty() &&
        (changed(shown.tableWidthCm, chosen.tableWidthCm) || shown.tableAlign != chosen.tableAlign)) {
        WpParagraph *table = at(editor, t.table);
        if (changed(shown.tableWidthCm, chosen.tableWidthCm)) {
            const int width = CmToTwips(chosen.tableWidthCm);
            if (width == 0)
                table->attrs.remove(BoxWidth);
            else
                table->attrs.set(BoxWidth, width);
        }
        if (chosen.tableAlign == 1)
            table->attrs.set(Box_Align, 8);
        else if (chosen.tableAlign == 2)
            table->attrs.set(Box_Align, 16);
        else
            table->attrs.remove(Box_Align);
    }
    return true;
}

} // namespace kv
