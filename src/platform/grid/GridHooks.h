#pragma once
// The questions a GridView asks its owner about single cells: colours and alignment, whether a cell
// may be edited in place, which editor it gets and whether a typed value is accepted.
#include <QColor>
#include <QString>

#include <functional>

namespace kv {

struct GridCellStyle
{
    QColor background; // invalid = the grid's own colour
    QColor foreground; // invalid = the grid's own colour
    bool bold = false;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
};

enum class GridEditorKind { Text, Combo };

// The notice shown when a typed value is refused; the editor stays open.
struct GridNotice
{
    QString title;
    QString text;
};

struct GridHooks
{
    // Columns and rows are absolute (header rows and fixed columns counted).
    std::function<void(int col, int row, GridCellStyle &style)> cellStyle;
    std::function<bool(int col, int row)> canEdit;
    std::function<GridEditorKind(int col, int row)> editorKind;
    // Returns false to refuse value; notice then says why. value may be changed before it is stored.
    std::function<bool(int col, int row, QString &value, GridNotice &notice)> validate;
};

} // namespace kv
