#include "mainwindow/ClassDataCommands.h"

#include "mainwindow/fKVRTFMessageWPT.h"

#include "base/UiService.h"
#include "core/GradeDocument.h"
#include "core/KVProg.h"
#include "mainwindow/fDaten.h"
#include "mainwindow/fDatenfeld.h"
#include "mainwindow/fZeugnisdaten.h"
#include "mainwindow/fmain.h"
#include "platform/grid/GridView.h"

#include <QDir>
#include <QFileInfo>

namespace kv {

void ClassDataCommands::mnuSchuelerEditClick()
{
    if (!grid()->commitEdit())
        return;
    {
        TfrmDaten dlg(doc(), Prog().FormsDir(), dataDialogHooks(), &window());
        if (dlg.Execute()) {
            doc().setModified(true);
            window().ApplyTableLayout();
        }
    }
    window().UpdateDisplay();
}

void ClassDataCommands::mnuFachEditClick()
{
    if (!grid()->commitEdit())
        return;
    GradeTable &t = doc().table();
    if (curCol() < FirstSubjectCol && t.colCount() > 0) {
        grid()->setCurrentCell(t.colCount() - 1, curRow());
        t.setCurrentCol(t.colCount() - 1);
    }
    {
        TfrmDatenfeld dlg(doc(), &window());
        dlg.Execute();
    }
    window().ApplyTableLayout();
    window().UpdateDisplay();
}

void ClassDataCommands::mnuZeugnisdatenClick()
{
    if (window().helpPageShown())
        return;
    EditZeugnisdaten();
    window().UpdateDisplay();
}

bool ClassDataCommands::EditZeugnisdaten()
{
    TfrmZeugnisdaten dlg(doc(), Prog().FormsDir(), dataDialogHooks(), &window());
    return dlg.Execute();
}

DataDialogHooks ClassDataCommands::dataDialogHooks()
{
    DataDialogHooks hooks;
    // Until the form chooser window is connected, a file dialog in the forms folder stands in for it, so a
    // class form can be chosen and the report data can be confirmed at all.
    hooks.chooseForm = [](FormChoiceRequest &request) {
        FileDialogRequest dialog;
        dialog.title = QStringLiteral("Zeugnisformular auswählen");
        dialog.filter = QStringLiteral("Zeugnisformulare (*.") + request.formExt + QLatin1Char(')');
        dialog.initialDir = request.current.isEmpty() ? request.formsDir : QFileInfo(request.current).absolutePath();
        dialog.fileName = request.current;
        const QString chosen = ui().openFileName(dialog);
        if (chosen.isEmpty())
            return false;
        // A form outside the forms folder could not be stored relative to it and would be lost on saving.
        const QString base = QDir::cleanPath(QFileInfo(request.formsDir).absoluteFilePath());
        const QString file = QDir::cleanPath(QFileInfo(chosen).absoluteFilePath());
        if (base.isEmpty() || !file.startsWith(base + QLatin1Char('/'))) {
            ui().messageBox(QStringLiteral("Das Zeugnisformular muss im Formularordner liegen:\n") +
                            QDir::toNativeSeparators(base));
            return false;
        }
        request.fileName = file;
        return true;
    };
    hooks.showHelp = &ShowRTFInfo;
    return hooks;
}

} // namespace kv
