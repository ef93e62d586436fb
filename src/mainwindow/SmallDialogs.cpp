#include "mainwindow/SmallDialogs.h"

#include "base/UiService.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLayout>
#include <QPushButton>

namespace kv {

void setupSmallDialog(QDialog *dialog, const QString &caption)
{
    dialog->setWindowTitle(caption);
    dialog->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                           Qt::MSWindowsFixedSizeDialogHint);
    dialog->setModal(true);
}

QHBoxLayout *dialogButtonRow(QDialog *dialog, QPushButton *ok, QPushButton *cancel)
{
    if (dialog->layout())
        dialog->layout()->setSizeConstraint(QLayout::SetFixedSize);
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(ok);
    ok->setDefault(true);
    QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
    if (cancel) {
        row->addWidget(cancel);
        QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    }
    return row;
}

bool confirmFillAll(const QString &instruction, const QString &content)
{
    TaskDialog d;
    d.title = ui().productName();
    d.icon = DialogIcon::Warning;
    d.instruction = instruction;
    d.content = content;
    d.buttons = {{100, QStringLiteral("Ausführen")}, {101, QStringLiteral("Abbrechen")}};
    d.defaultButton = 101;
    return ui().taskDialog(d) == 100;
}

} // namespace kv
