/*
 * Table editing commands, carried out by WpTableEditor. The editor-level apply only dispatches,
 * while the view-level functions refuse read-only views, work out a default table width from the
 * document's page format, and report whether anything changed to the view through edited(). The
 * dialog variant asks for rows, columns and width first and then uses the same path as
 * insertTable.
 */
#include "wp/view/WpTableCommands.h"

#include "wp/render/WpRichText.h"
#include "wp/view/WpPagedView.h"
#include "wp/view/dialogs/WpInsertTableDialog.h"

#include <algorithm>

namespace kv::wp {

bool WpTableCommands::apply(WpEditor &editor, Command command, int rows, int columns, int textWidth)
{
    // Without a document every command returns false; an unhandled command value also reaches the
    // final false.
    if (!editor.document())
        return false;
    switch (command) {
    case InsertTable:
        return WpTableEditor::insertTable(editor, rows, columns, textWidth);
    case InsertRow:
        return WpTableEditor::insertRow(editor);
    case DeleteRow:
        return WpTableEditor::deleteRows(editor);
    case InsertColumn:
        return WpTableEditor::insertColumn(editor);
    case DeleteColumn:
        return WpTableEditor::deleteColumns(editor);
    case MergeCells:
        return WpTableEditor::mergeCells(editor);
    case SplitCells:
        return WpTableEditor::splitCells(editor);
    case MergeCellsDown:
        return WpTableEditor::mergeCellsDown(editor);
    }
    return false;
}

int WpTableCommands::textWidth(const WpDocument &document)
{
    const WpPageFormat &page = document.pageFormat;
    // Paper widths of 1000 twips or less fall back to 11906; in landscape the larger of width and
    // height is used. With 11906 and margins of 1417 each, the width is 9072; the result is never
    // below 1440.
    int paper = page.paperWidth > 1000 ? page.paperWidth : 11906;
    if (page.landscape && page.paperHeight > paper)
        paper = page.paperHeight;
    return std::max(1440, paper - std::max(0, page.marginLeft) - std::max(0, page.marginRight));
}

bool WpTableCommands::apply(WpPagedView &view, Command command)
{
    if (view.isReadOnly())
        return false;
    const int width = textWidth(view.richText()->document());
    // Through this path InsertTable always makes a 2 × 2 table.
    const bool changed = apply(view.editor(), command, 2, 2, width);
    view.edited(changed);
    return changed;
}

bool WpTableCommands::insertTable(WpPagedView &view, int rows, int columns, int widthTwips)
{
    if (view.isReadOnly())
        return false;
    // A width of zero or less means the full text width.
    const int width = widthTwips > 0 ? widthTwips : textWidth(view.richText()->document());
    const bool changed = WpTableEditor::insertTable(view.editor(), rows, columns, width);
    view.edited(changed);
    return changed;
}

bool WpTableCommands::insertTableDialog(WpPagedView &view, QWidget *parent)
{
    if (view.isReadOnly())
        return false;
    // Without a given parent the dialog is parented to the view; a cancelled dialog inserts
    // nothing and returns false.
    WpInsertTableDialog dialog(parent ? parent : &view);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    return insertTable(view, dialog.rows(), dialog.columns(), dialog.widthTwips());
}

} // namespace kv::wp
