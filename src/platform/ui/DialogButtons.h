#pragma once
// The button row of the program's small dialogs: OK (the default button) and "Abbrechen", wired to the
// dialog's accept() and reject() (a dialog's own accept() override is called, so it can refuse bad input).
#include <QString>

class QDialog;
class QDialogButtonBox;

namespace kv {

QDialogButtonBox *okCancelButtons(QDialog *dialog, const QString &okText = QStringLiteral("OK"));

} // namespace kv
