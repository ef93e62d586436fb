#include "reports/fFREditTextfeld.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kv {

TfrmFREditTextfeld::TfrmFREditTextfeld(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmFREditTextfeld"));
    setWindowTitle(QStringLiteral(" Daten ändern"));
    setMinimumSize(400, 260);
    auto *layout = new QVBoxLayout(this);
    lbTitle = new QLabel(QStringLiteral("Neuer Eintrag:"), this);
    lbTitle->setObjectName(QStringLiteral("lbTitle"));
    eMemo = new QPlainTextEdit(this);
    eMemo->setObjectName(QStringLiteral("eMemo"));
    QFont font(QStringLiteral("Arial"));
    font.setBold(true);
    eMemo->setFont(font);
    eMemo->setTabChangesFocus(true); // Tab goes on to "OK"; a tab in a printed text field only shows as a gap
    auto *note =
        new QLabel(QStringLiteral("Änderung gilt nur für den folgenden Druck\nund wird nicht gespeichert"), this);
    auto *buttons = new QDialogButtonBox(this);
    QPushButton *ok = buttons->addButton(QStringLiteral("&OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("btOK"));
    ok->setDefault(true);
    buttons->addButton(QStringLiteral("Abbrechen"), QDialogButtonBox::RejectRole)
        ->setObjectName(QStringLiteral("btCancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(lbTitle);
    layout->addWidget(eMemo, 1);
    layout->addWidget(note);
    layout->addWidget(buttons);
}

bool TfrmFREditTextfeld::Execute()
{
    eMemo->setFocus();
    eMemo->moveCursor(QTextCursor::End);
    return exec() == QDialog::Accepted;
}

} // namespace kv
