#pragma once
// The table operations of the word processor on the model: insert a table, insert and delete rows and
// columns, merge cells across and down and split merged cells again. They work on the cells of the
// selection (or the cell at the caret) of the table around the caret, each as one undo step, and leave the
// caret in a cell that still exists. Merged cells stay in the model as cells whose mode continues the cell
// on their left or above, so that a file keeps its grid through save and load.
#include "wp/model/WpEditor.h"

namespace kv::wp {

class WpTableEditor
{
public:
    // Bits of a cell's mode: the cell continues the cell on its left, or the cell above.
    static constexpr quint32 MergedLeft = 256;
    static constexpr quint32 MergedAbove = 512;

    // The cells of a table touched by the selection, as a rectangle of row and cell indices.
    struct CellRange
    {
        int part = -1;
        std::vector<int> table; // path of the table; empty when the selection is in no table
        int firstRow = 0, lastRow = -1;
        int firstColumn = 0, lastColumn = -1;
        bool isNull() const { return table.empty(); }
    };
    // The cells of the innermost table at the caret that the selection covers (only the caret's cell
    // without a selection). A selection that leaves the table covers whole rows up to the table's edge.
    static CellRange selectedCells(const WpEditor &editor);

    // Each returns false when nothing changed (no table at the caret, nothing to merge or split).
    // A new table of rows x columns below the caret's paragraph, its columns sharing `width` twips.
    static bool insertTable(WpEditor &editor, int rows, int columns, int width);
    static bool insertRow(WpEditor &editor);
    static bool insertColumn(WpEditor &editor);
    // The rows (columns) of the selection; without any left the table goes as a whole.
    static bool deleteRows(WpEditor &editor);
    static bool deleteColumns(WpEditor &editor);
    // The selected cells of each row become one cell (without a selection: the cell with its right
    // neighbour). Texts are kept in the merged cell.
    static bool mergeCells(WpEditor &editor);
    // The selected cells of each column become one cell spanning the rows (without a selection: the cell
    // with the one below).
    static bool mergeCellsDown(WpEditor &editor);
    // Merged cells of the selection (or the merged cell at the caret) become single cells again, in both
    // directions; the text stays in the first of them.
    static bool splitCells(WpEditor &editor);
    // A new width for the cell at `cell` (a position inside it), in every row of its column or in its row only;
    // the cell on the right gives or takes the difference, so that the table keeps its width. `laidOutWidth` is
    // the width the cell shows when it has none of its own.
    static bool setColumnWidth(WpEditor &editor, const WpPosition &cell, int width, bool wholeColumn,
                               int laidOutWidth = 0);

    // Tab and Shift+Tab in a table: the caret goes to the start of the next (previous) cell in reading order,
    // past the cells a merge covers. Forward from the last cell a new row is added and the caret goes into its
    // first cell; backward from the first cell the caret stays.
    enum class CellStep { NoTable, Moved, RowAdded };
    static CellStep stepCell(WpEditor &editor, bool forward);
};

} // namespace kv::wp
