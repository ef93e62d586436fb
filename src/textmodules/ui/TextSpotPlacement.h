#pragma once
// Keeps a dialog that works on a text edit (spell check, find and replace) off the spot it is about.
class QDialog;
class QTextEdit;

namespace kv {

// When the visible dialog covers the text from..to of edit, it moves below that text, or above it when there is
// no room below on the screen.
void keepTextInSight(QDialog *dialog, const QTextEdit *edit, int from, int to);

} // namespace kv
