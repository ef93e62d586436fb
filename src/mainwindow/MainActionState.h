#pragma once
// What the enabled and visible rules of the main window's action table look at. The window takes it from the
// document, the page shown and the current cell, so the rules themselves need no window.
#include <QString>

namespace kv {

class GradeDocument;

struct MainActionState
{
    bool tableShown = false;      // the grade-table page is shown, not the help page
    bool hasPupils = false;       // the table has rows below the four header rows
    bool hasPupilColumns = false; // the table has at least the twelve pupil columns
    bool hasFile = false;         // the grade file has a name
    bool gradeColumn = false;     // the current column holds grades, so remark codes and marks apply

    static MainActionState of(const GradeDocument &doc, bool tableShown, const QString &fileName, int currentCol);
};

} // namespace kv
