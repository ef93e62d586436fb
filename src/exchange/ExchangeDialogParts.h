#pragma once
// Parts shared by the two grade-import dialogs: the four option boxes and the line that tells what a run did.
#include "exchange/ExchangeMerge.h"

#include <QString>

class QCheckBox;
class QLabel;
class QVBoxLayout;
class QWidget;

namespace kv::ExchangeDialogParts {

// The option boxes with their texts and hints; breakLines: the hints of the texts options with line breaks.
struct OptionBoxes
{
    QCheckBox *schuelerAdd = nullptr;
    QCheckBox *feldAdd = nullptr;
    QCheckBox *textfeldAdd = nullptr;
    QCheckBox *leerFelderSkip = nullptr;
    ExchangeOptions options() const;
};
OptionBoxes createOptions(QWidget *parent, bool checked, bool breakLines);

// The right side of both import dialogs: the explanation, the option boxes and the line that tells what a run did.
struct SidePanel
{
    QVBoxLayout *layout = nullptr;
    OptionBoxes boxes;
    QLabel *result = nullptr; // object name lbErgebnis
};
SidePanel createSidePanel(QWidget *parent, const QString &explanation, bool checked, bool breakLines);

// "3 Schüler eingelesen, 1 Schüler ergänzt, 2 Fächer ergänzt." (what a run did, for the dialog's result line).
QString summaryText(const ExchangeSummary &summary);
// Shows the summary of a run in the panel's result label, which takes (and makes the dialog give it) every line.
void showSummary(QLabel *result, const ExchangeSummary &summary);

} // namespace kv::ExchangeDialogParts
