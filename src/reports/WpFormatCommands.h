#pragma once
// The format dialogs of the word processor (character, paragraph, tabs, symbol, borders, numbering, styles,
// page) run on a view's caret or selection, shared by the report preview and the form editor.
class QWidget;

namespace kv::wp {
class WpEditor;
class WpRichText;
} // namespace kv::wp

namespace kv {

class WpFormatCommands
{
public:
    enum Item { Zeichen, Absatz, Tabulator, Symbol, Rahmen, Nummerierung, Stilvorlagen, Seite };

    // Opens the item's dialog; true when the document was changed (one undo step). The caller lays it out again.
    static bool run(QWidget *parent, wp::WpRichText &view, wp::WpEditor &editor, Item item);
};

} // namespace kv
