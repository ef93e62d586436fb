#include "reports/fKVWPTDLGRTFVariableSet.h"
#include "platform/ui/DialogButtons.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>

namespace kv {

TfrmKVWPRTFVariableSet::TfrmKVWPRTFVariableSet(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmKVWPRTFVariableSet"));
    setWindowTitle(QStringLiteral(" Dokumentvariable einfügen"));
    auto *form = new QFormLayout(this);
    edName = new QLineEdit;
    edWert = new QLineEdit;
    edName->setMinimumWidth(280);
    form->addRow(QStringLiteral("Name"), edName);
    form->addRow(QStringLiteral("Wert"), edWert);
    auto *buttons = kv::okCancelButtons(this, QStringLiteral("&OK"));
    form->addRow(buttons);
    form->setSizeConstraint(QLayout::SetFixedSize);
}

bool TfrmKVWPRTFVariableSet::Execute()
{
    edName->setFocus();
    return exec() == QDialog::Accepted;
}

} // namespace kv
