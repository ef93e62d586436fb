#pragma once
// The commands that open the class's data dialogs: pupils, subjects and the report data with the class form,
// the customise-forms hub, and the connections those dialogs get to windows of other parts of the program.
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
    // The connections of the data dialogs to other windows (form choice, header editor, help).
    DataDialogHooks dataDialogHooks();
    // The form chooser on the request's forms folder; on first use it installs the state's pattern collection.
    bool chooseForm(FormChoiceRequest &request);
    // The report header editor; true when it was left with "Speichern" or "Abbrechen".
    bool EditZeugniskopf();
    // The report-form chooser and the form editor on the chosen form.
    void EditZeugnisformular();
    // The customise-forms hub and the window of its choice.
    void mnuFormularEditClick();
};

} // namespace kv
