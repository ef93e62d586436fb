#include "reports/fKVWPTAbsatzkontrolle.h"

#include "platform/ui/DialogButtons.h"
#include "wp/model/WpAttributes.h"
#include "wp/model/WpEditor.h"
#include "wp/render/WpRichText.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace kv {

using namespace kv::wp;

TfrmKVWPTAbsatzkontrolle::TfrmKVWPTAbsatzkontrolle(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmKVWPTAbsatzkontrolle"));
    setWindowTitle(QStringLiteral("Zeilen- und Seitenumbruch"));
    auto *layout = new QVBoxLayout(this);
    cbAKOrphans = new QCheckBox(QStringLiteral(" Absatzkontrolle"));
    cbAKKeepN = new QCheckBox(QStringLiteral(" Diesen Absatz nicht vom nächsten Absatz trennen"));
    cbAKKeep = new QCheckBox(QStringLiteral(" Diesen Absatz zusammenhalten"));
    layout->addWidget(cbAKOrphans);
    layout->addWidget(cbAKKeepN);
    layout->addWidget(cbAKKeep);
    auto *buttons = kv::okCancelButtons(this, QStringLiteral("&OK"));
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TfrmKVWPTAbsatzkontrolle::readFrom(WpRichText &view, WpEditor &editor)
{
    cbAKOrphans->setChecked(view.widowControl || view.orphanControl);
    const WpParagraph *p = editor.paragraph(editor.caret());
    cbAKKeepN->setChecked(p && p->attrs.has(ParKeepN));
    cbAKKeep->setChecked(p && p->attrs.has(ParKeep));
}

void TfrmKVWPTAbsatzkontrolle::writeTo(WpRichText &view, WpEditor &editor) const
{
    view.widowControl = view.orphanControl = cbAKOrphans->isChecked();
    view.ignoreKeep = view.ignoreKeepN = false;
    WpAttributeSet set;
    QList<int> remove;
    if (cbAKKeepN->isChecked())
        set.set(ParKeepN, 1);
    else
        remove << ParKeepN;
    if (cbAKKeep->isChecked())
        set.set(ParKeep, 1);
    else
        remove << ParKeep;
    editor.setParagraphAttributes(set, remove);
    view.reformat();
}

bool TfrmKVWPTAbsatzkontrolle::Execute(WpRichText &view, WpEditor &editor)
{
    readFrom(view, editor);
    if (exec() != QDialog::Accepted)
        return false;
    writeTo(view, editor);
    return true;
}

} // namespace kv
