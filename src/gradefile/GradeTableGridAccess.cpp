#include "gradefile/GradeTableGridAccess.h"

namespace kv {

void GradeTableGridAccess::clearAndResize(int rows, int cols)
{
    m_table.clearCells();
    for (int c = 0; c < m_table.colCount(); ++c)
        if (m_table.isColHidden(c))
            m_table.setColHidden(c, false);
    m_table.setSize(cols, rows);
}

} // namespace kv
