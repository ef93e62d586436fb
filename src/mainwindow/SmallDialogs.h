#pragma once
// Helpers shared by the small entry dialogs of the main window.
#include "core/KVText.h"

#include <QString>

class QDialog;
class QHBoxLayout;
class QPushButton;

namespace kv {

// Fixed-size dialog with only the close box, centred over its parent.
void setupSmallDialog(QDialog *dialog, const QString &caption);
// OK and Cancel at the right; OK is the default button, Cancel (and Escape) rejects.
QHBoxLayout *dialogButtonRow(QDialog *dialog, QPushButton *ok, QPushButton *cancel);
// The question both fill-all dialogs ask before they close with OK; true for "Ausführen".
bool confirmFillAll(const QString &instruction, const QString &content);

} // namespace kv
