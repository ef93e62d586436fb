#include "mainwindow/DocumentCommands.h"

#include "base/UiService.h"
#include "core/KVProg.h"
#include "core/Kvdate.h"
#include "mainwindow/ClassDataCommands.h"
#include "mainwindow/fDateiNeu.h"
#include "mainwindow/fKVRTFMessageWPT.h"
#include "mainwindow/fmain.h"
#include "platform/grid/GridView.h"
#include "reports/FormCollection.h"
#include "textmodules/TKVTextbausteine.h"

#include <QFileInfo>

namespace kv {

DocumentCommands::DocumentCommands(TfrmMain &window) : CommandArea(window), m_files(&window.document()) {}

bool DocumentCommands::OpenGradeFile(QString fileName)
{
    const bool ok = m_files.OpenGradeFile(fileName, true);
    window().ApplyTableLayout();
    return ok;
}

void DocumentCommands::mnuNewClick()
{
    if (!grid()->commitEdit())
        return;
    if (!m_files.ConfirmSaveChanges())
        return;
    QString chosen;
    {
        TfrmDateiNeu dlg(doc().Land, &window());
        if (!dlg.Execute())
            return;
        chosen = dlg.FileName;
    }
    // The empty table; the class form stays as it was.
    doc().ResetGradeTable();
    if (chosen != QLatin1String(TfrmDateiNeu::OwnSubjects) && QFileInfo(chosen).isFile()) {
        m_files.OpenGridGradeFile(chosen, false); // no backup copy of a subject list
        // The class form of the list lies in the state's pattern collection: install it on first use, so that the
        // first report prints without a visit to the form chooser.
        FormCollection::installPatternCollection(Prog().ProgramDir(), Prog().FormsDir(), doc().Land);
    }
    m_files.EnsureBehaviourTextModules();
    Prog().LastFile.clear(); // the new file has no name yet; its first save asks for one
    doc().Halbjahr = HalfYearOf(today());
    doc().Schuljahr = SchoolYearText(today());
    doc().SyncReportData();
    window().UpdateDisplay();
    window().classDataCommands().mnuZeugnisdatenClick();
    ShowRTFInfo(QStringLiteral("RFT_InfoNotendateiAngelegt"), QStringLiteral(" Hilfe"));
    doc().setModified(false);
    window().UpdateDisplay();
}

void DocumentCommands::mnuOpenClick()
{
    if (!grid()->commitEdit())
        return;
    m_files.mnuOpenClick();
    window().UpdateDisplay();
}

void DocumentCommands::mnuFileSaveClick()
{
    if (!grid()->commitEdit())
        return;
    m_files.mnuFileSaveClick();
    window().UpdateDisplay();
}

void DocumentCommands::mnuFileSaveAsClick()
{
    if (!grid()->commitEdit())
        return;
    m_files.mnuFileSaveAsClick();
    window().UpdateDisplay();
}

void DocumentCommands::pmnuDateiInfoClick()
{
    TaskDialog d;
    d.title = TfrmMain::productName();
    d.icon = DialogIcon::Information;
    d.instruction = QStringLiteral("Dateiinfo");
    // File names are shown as they are, also with "&" or "<" in a folder's name: the dialog escapes its text itself.
    d.content = QStringLiteral("Geöffnete Notendatei:<br><br><b>") + Prog().LastFile + QStringLiteral("</b><br><br>") +
                QStringLiteral("Textbausteindatei:<br><br>") + QStringLiteral("<b>") + Textbausteine().FileName +
                QStringLiteral("</b>");
    d.standardButtons = ButtonOk;
    ui().taskDialog(d);
}

} // namespace kv
