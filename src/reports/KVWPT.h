#pragma once
// Small operations on a word-processor view shared by the report preview, the form editor and the header
// editor: document variables, merge fields, loading any document as native text, bookmark texts, check-box
// glyphs and selection texts.
#include "wp/render/WpRichText.h"

#include <QByteArray>
#include <QFont>
#include <QString>
#include <QStringList>

class QWidget;

namespace kv {

using kv::wp::WpRichText;
namespace wp {
class WpEditor;
}

// Read by the text-field editor: typographic quotes while typing.
extern bool TypographicQuotes;

QString GetRTFVariable(const WpRichText &view, const QString &name);
void SetRTFVariable(WpRichText &view, const QString &name, const QString &value);
// Fills every merge and edit field of that name in body, headers and footers; true when one was set.
// CR LF becomes a blank and a line break, other CRs go, a tab becomes four blanks.
bool SetMergeFieldText(WpRichText &view, const QString &fieldName, const QString &text);
// The text as SetMergeFieldText stores it.
QString PrepareMergeText(const QString &text);
// Any document file ("AUTO": native text, RTF, HTML or plain text) as native text; empty on failure.
QByteArray LoadFileAsWPTString(const QString &fileName);
// Replaces the contents of the first bookmark of that name (protection is lifted for the change and
// restored); false when there is no such bookmark.
bool InsertTextAtObject(WpRichText &view, const QString &bookmarkName, const QString &text);
// Check boxes ("FORMCHECKBOX"): the glyph for the object's state; "on", "yes" and "true" in any case
// count as checked. The font keeps the family asked for by the form ("Wingdings").
void GetCheckboxText(QFont &font, const wp::WpTextObject &object, QString &text);
// The state after a press: the same word family as before ("on"/"off", "yes"/"no", else "true"/"false").
QString ToggledCheckboxParam(const QString &param);
// Inserts a selection text (a hyperlink whose target holds the choices) at the caret, replacing the
// selection; one undo step. False (nothing changed) when a text is empty or the place is protected.
bool InsertSelectionText(WpRichText &view, wp::WpEditor &editor, const QString &defaultText, const QString &choices);
// Asks for the default text and the choices in the link dialog ("Auswahltext einfügen") and inserts them.
bool InsertAuswahltext(WpRichText &view, wp::WpEditor &editor, QWidget *parent = nullptr);
// The document-variable dialog: on OK the named variable gets the value and the document is modified.
void EditRTFVariable(WpRichText &view, QWidget *parent = nullptr);
// The paragraph-control dialog on the view; on OK the document is laid out again.
void EditAbsatzkontrolle(WpRichText &view, wp::WpEditor &editor, QWidget *parent = nullptr);
// The background and frame dialog (pictures from the form's folder and from `folder`); on OK the document is
// marked modified and laid out again.
void EditWatermark(WpRichText &view, const QString &folder, QWidget *parent = nullptr);
// Comma text as the selection popup splits it: items separated by commas or blanks and control characters,
// double quotes keep blanks and commas (two quotes inside stand for one) and the closing quote ends the item;
// a comma at the very end adds an empty item (not when blanks follow it).
QStringList SplitCommaText(const QString &text);

} // namespace kv
