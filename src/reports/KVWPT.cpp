#include "reports/KVWPT.h"

#include "base/UiService.h"
#include "reports/fKVWPTAbsatzkontrolle.h"
#include "reports/fKVWPTDLGRTFVariableSet.h"
#include "reports/fKVWPTHyperlink.h"
#include "reports/fKVWPTWatermark.h"

#include <QLabel>
#include <QLineEdit>

namespace kv {

using namespace kv::wp;

bool InsertAuswahltext(WpRichText &view, WpEditor &editor, QWidget *parent)
{
    TfrmKVWPTHyperlink dialog(parent);
    dialog.setWindowTitle(QStringLiteral("Auswahltext einfügen"));
    dialog.lbText->setText(QStringLiteral("Standardtext"));
    dialog.lbLink->setText(QStringLiteral("Auswahlmöglichkeiten (durch Komma getrennt)"));
    if (!dialog.Execute())
        return false;
    return InsertSelectionText(view, editor, dialog.LinkText, dialog.LinkURL);
}

void EditRTFVariable(WpRichText &view, QWidget *parent)
{
    TfrmKVWPRTFVariableSet dialog(parent);
    if (!dialog.Execute())
        return;
    const QString name = dialog.edName->text().trimmed();
    if (name.isEmpty()) {
        ui().messageBox(QStringLiteral("Die Dokumentvariable braucht einen Namen; es wurde nichts geändert."));
        return;
    }
    SetRTFVariable(view, name, dialog.edWert->text());
}

void EditAbsatzkontrolle(WpRichText &view, WpEditor &editor, QWidget *parent)
{
    TfrmKVWPTAbsatzkontrolle dialog(parent);
    if (dialog.Execute(view, editor)) {
        view.modified = true; // the paragraphs' keep settings are saved with the form
        view.reformat();
    }
}

void EditWatermark(WpRichText &view, const QString &folder, QWidget *parent)
{
    TfrmKVWPTWatermark dialog(parent);
    if (!dialog.Execute(view, folder))
        return;
    view.modified = true;
    view.reformat();
}

} // namespace kv
