#include "mainwindow/CommandArea.h"

#include "mainwindow/fmain.h"
#include "platform/grid/GridView.h"

namespace kv {

GradeDocument &CommandArea::doc() const
{
    return m_window.document();
}

GridView *CommandArea::grid() const
{
    return m_window.sg;
}

int CommandArea::curCol() const
{
    return m_window.sg->currentCol();
}

int CommandArea::curRow() const
{
    return m_window.sg->currentRow();
}

} // namespace kv
