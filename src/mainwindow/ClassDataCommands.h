#pragma once
// The commands that open the class's data dialogs: pupils, subjects and the report data with the class form,
// and the connections those dialogs get to windows of other parts of the program.
#include "mainwindow/CommandArea.h"
#include "mainwindow/DataDialogHooks.h"

namespace kv {

class ClassDataCommands : public CommandArea
{
public:
    using CommandArea::CommandArea;

    void mnuSchuelerEditClick();
    void mnuFachEditClick();
    // The report data, only while the grade table is shown.
    void mnuZeugnisdatenClick();
    // The report-data dialog; true when confirmed.
    bool EditZeugnisdaten();
    // The connections of the data dialogs to other windows (form choice, mail).
    DataDialogHooks dataDialogHooks();
};

} // namespace kv
