#pragma once
// The word-processor helpers that open dialogs on a view (selection text, document variable, paragraph
// control, background and frame); the helpers without windows are in reportcore/KVWPT.h.
#include "reportcore/KVWPT.h"

class QWidget;

namespace kv {

// Asks for the default text and the choices in the link dialog ("Auswahltext einfügen") and inserts them.
bool InsertAuswahltext(WpRichText &view, wp::WpEditor &editor, QWidget *parent = nullptr);
// The document-variable dialog: on OK the named variable gets the value and the document is modified.
void EditRTFVariable(WpRichText &view, QWidget *parent = nullptr);
// The paragraph-control dialog on the view; on OK the document is laid out again.
void EditAbsatzkontrolle(WpRichText &view, wp::WpEditor &editor, QWidget *parent = nullptr);
// The background and frame dialog (pictures from the form's folder and from `folder`); on OK the document is
// marked modified and laid out again.
void EditWatermark(WpRichText &view, const QString &folder, QWidget *parent = nullptr);

} // namespace kv
