#include "mainwindow/MainActionState.h"

#include "core/GradeDocument.h"
#include "mainwindow/GradeTableRules.h"

namespace kv {

MainActionState MainActionState::of(const GradeDocument &doc, bool tableShown, const QString &fileName, int currentCol)
{
    const GradeTable &t = doc.table();
    MainActionState state;
    state.tableShown = tableShown;
    state.hasPupils = t.rowCount() > FirstPupilRow;
    state.hasPupilColumns = t.colCount() >= PupilColumnCount;
    state.hasFile = !fileName.isEmpty();
    state.gradeColumn = GradeTableRules(doc).offersRemarks(currentCol);
    return state;
}

} // namespace kv
