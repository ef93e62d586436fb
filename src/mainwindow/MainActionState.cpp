#include "mainwindow/MainActionState.h"

#include "core/GradeDocument.h"
#include "mainwindow/GradeTableRules.h"

namespace kv {

MainActionState MainActionState::of(const GradeDocument &doc, bool tableShown, const QString &fileName, int cellCol,
                                    int cellRow)
{
    const GradeTable &t = doc.table();
    MainActionState state;
    state.tableShown = tableShown;
    state.hasPupils = t.rowCount() > FirstPupilRow;
    state.hasPupilColumns = t.colCount() >= PupilColumnCount;
    state.hasFile = !fileName.isEmpty();
    state.gradeCell = GradeTableRules(doc).offersRemarks(cellCol, cellRow);
    return state;
}

} // namespace kv
