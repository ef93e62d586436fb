#pragma once
// The table commands of the word-processor windows: insert a table (with its dialog), insert and delete rows
// and columns, merge cells across and down, split them. Each works on the table at the caret of a paged view
// (or of an editor) as one undo step; the view is laid out again and marked modified. The model work is
// WpTableEditor's.
#include "wp/model/WpTableEditor.h"

class QWidget;

namespace kv::wp {

class WpPagedView;

class WpTableCommands
{
public:
    enum Command {
        InsertTable,
        InsertRow,
        DeleteRow,
        InsertColumn,
        DeleteColumn,
        MergeCells,
        SplitCells,
        MergeCellsDown,
    };

    static constexpr unsigned MergedLeft = WpTableEditor::MergedLeft;
    static constexpr unsigned MergedAbove = WpTableEditor::MergedAbove;

    // Applies the command at the caret; false (nothing changed) when the caret is in no table (for every command
    // but InsertTable) or there is nothing to merge or split. A new table of rows x columns spans textWidth twips.
    // DeleteRow and DeleteColumn delete every row or column of the selection.
    static bool apply(WpEditor &editor, Command command, int rows = 2, int columns = 2, int textWidth = 9638);

    // The same on a view: the document is laid out again, marked modified and the view told (edited()).
    // A new table spans the text width of the page.
    static bool apply(WpPagedView &view, Command command);
    static bool insertTable(WpPagedView &view, int rows, int columns, int widthTwips = 0); // 0: text width
    static bool deleteRows(WpPagedView &view) { return apply(view, DeleteRow); }
    static bool deleteColumns(WpPagedView &view) { return apply(view, DeleteColumn); }
    static bool splitCells(WpPagedView &view) { return apply(view, SplitCells); }
    static bool mergeCells(WpPagedView &view) { return apply(view, MergeCells); }
    static bool mergeCellsDown(WpPagedView &view) { return apply(view, MergeCellsDown); }
    // "Tabelle einfügen...": asks for rows, columns and width (WpInsertTableDialog) and inserts the table.
    static bool insertTableDialog(WpPagedView &view, QWidget *parent);

    // Width of the text between the page margins, in twips.
    static int textWidth(const WpDocument &document);
};

} // namespace kv::wp
