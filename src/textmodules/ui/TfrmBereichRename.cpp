#include "textmodules/ui/TfrmBereichRename.h"

#include "textmodules/TKVTextbausteine.h"

#include <QComboBox>
#include <QCompleter>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kv {

TfrmBereichRename::TfrmBereichRename(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TfrmBereichRename"));
    setWindowTitle(QStringLiteral(" Texbausteinsammlung"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    auto *layout = new QVBoxLayout(this);
    auto *group = new QGroupBox(QStringLiteral(" Fachbereich umbenennen "), this);
    auto *grid = new QGridLayout(group);
    grid->addWidget(new QLabel(QStringLiteral("alte Bezeichnung"), group), 0, 0);
    eBezeichnungAlt = new QComboBox(group);
    eBezeichnungAlt->setObjectName(QStringLiteral("eBezeichnungAlt"));
    eBezeichnungAlt->setEditable(true);
    eBezeichnungAlt->setInsertPolicy(QComboBox::NoInsert);
    // Leaving the box makes it pick the item its text names and report that as a choice; only a choice the
    // teacher makes in the list empties the new name, leaving the field must not wipe what was typed there.
    auto *oldNameEdit = new QLineEdit(eBezeichnungAlt);
    connect(oldNameEdit, &QLineEdit::editingFinished, this, [this] { m_leavingOldName = true; });
    eBezeichnungAlt->setLineEdit(oldNameEdit);
    // Areas that differ in letter case are different areas: a typed or preset "av" must not be completed to, or
    // on leaving the box replaced by, the listed "AV" (the rename would then change the other area's modules).
    if (QCompleter *completer = eBezeichnungAlt->completer())
        completer->setCaseSensitivity(Qt::CaseSensitive);
    connect(oldNameEdit, &QLineEdit::editingFinished, this, [this] { m_leavingOldName = false; });
    eBezeichnungAlt->setMinimumWidth(180);
    grid->addWidget(eBezeichnungAlt, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("neue Bezeichnung"), group), 1, 0);
    eBezeichnungNeu = new QLineEdit(group);
    eBezeichnungNeu->setObjectName(QStringLiteral("eBezeichnungNeu"));
    grid->addWidget(eBezeichnungNeu, 1, 1);
    layout->addWidget(group);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    btnOK = new QPushButton(QStringLiteral("Ausführen"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setEnabled(false);
    btnOK->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Abbrechen"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(eBezeichnungAlt, &QComboBox::editTextChanged, this, &TfrmBereichRename::eBezeichnungAltChange);
    connect(eBezeichnungNeu, &QLineEdit::textChanged, this, &TfrmBereichRename::eBezeichnungAltChange);
    connect(eBezeichnungAlt, &QComboBox::activated, this, &TfrmBereichRename::eBezeichnungAltClick);
}

bool TfrmBereichRename::Execute(const QString &oldArea)
{
    BereichAlt = oldArea;
    eBezeichnungAlt->clear();
    eBezeichnungAlt->addItems(Textbausteine().Bereiche);
    eBezeichnungAlt->setEditText(oldArea);
    eBezeichnungAltChange();
    eBezeichnungNeu->setFocus();
    if (exec() != QDialog::Accepted)
        return false;
    BereichAlt = eBezeichnungAlt->currentText().trimmed();
    BereichNeu = eBezeichnungNeu->text().trimmed();
    return true;
}

void TfrmBereichRename::eBezeichnungAltChange()
{
    const QString alt = eBezeichnungAlt->currentText();
    const QString neu = eBezeichnungNeu->text();
    btnOK->setEnabled(alt != QLatin1String("<alle>") && !neu.isEmpty() && alt != neu);
}

void TfrmBereichRename::eBezeichnungAltClick()
{
    if (m_leavingOldName)
        return;
    eBezeichnungNeu->clear();
    eBezeichnungNeu->setFocus();
}

} // namespace kv
