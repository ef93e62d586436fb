#pragma once
// The word-processor helpers without windows, shared by the report merge, the report preview, the form
// editor and the header editor: document variables, merge fields, loading any document as native text,
// bookmark texts, check-box glyphs and selection texts. The helpers that open dialogs are in reports/KVWPT.h.
#include "wp/model/WpTypography.h"
#include "wp/render/WpRichText.h"

#include <QByteArray>
#include <QFont>
#include <QString>
#include <QStringList>

namespace kv {

using kv::wp::WpRichText;
namespace wp {
class WpEditor;
}

using wp::TypographicQuotes;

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
// Comma text as the selection popup splits it: items separated by commas or blanks and control characters,
// double quotes keep blanks and commas (two quotes inside stand for one) and the closing quote ends the item;
// a comma at the very end adds an empty item (not when blanks follow it).
QStringList SplitCommaText(const QString &text);

} // namespace kv
