#pragma once
// Helpers shared by the format dialogs of the word-processor view (font, paragraph, tabs, symbol, border,
// numbering, styles, page set-up).
//
// The dialogs are value editors: they never touch an editor or a selection. A dialog that edits
// attributes receives the attributes common to the selection as a WpAttributeSet; an attribute that is
// absent there is shown as undecided (empty field, partly checked box) and stays untouched unless the
// user sets it. Where the selection agrees on "nothing set", the caller passes the effective value
// (for example BorderType 0 for "no border"). The dialog hands back only the attributes the user
// changed; mergeAttributes() applies such a change set to an attribute set.
//
// Lengths are twips (1/1440 inch); the dialogs show centimetres or points with a German decimal comma.
#include "wp/model/WpAttributeSet.h"
#include "wp/model/WpAttributes.h"

#include <QColor>
#include <QString>

namespace kv::wp {

namespace dialogs {

// Colour values with a meaning of their own: "automatic" (the text colour of the surroundings) and
// "none" (no background or shading).
constexpr quint32 ColorAutomatic = 0x20000000;
constexpr quint32 ColorNone = 0x1FFFFFFF;

double twipsToCm(int twips);
int cmToTwips(double cm);
double twipsToPt(int twips);
int ptToTwips(double pt);

// "2,54" style text of a length in centimetres (at most two decimals, no trailing zeros).
QString formatCm(int twips);
// Reads a length in centimetres: "2,5", "2.5", "2,5 cm", "  3 ". False for anything else.
bool parseCm(const QString &text, int *twips);
// Reads a decimal number with a comma or a point ("10,5"). False for anything else.
bool parseDecimal(const QString &text, double *value);

// The COLORREF-like value the format stores (00 blue green red) and back. colorToQColor gives an
// invalid colour for ColorAutomatic and ColorNone; system colours are approximated.
quint32 colorValue(const QColor &c);
QColor colorToQColor(quint32 value);

// Applies a change set to an attribute set: every entry replaces the target's; CharStyleMask and
// CharStyleON are merged bit by bit (the changed bits are those of the change set's mask, the target
// keeps its other bits). Tab stops are not touched (the tab dialog returns the whole list).
void mergeAttributes(WpAttributeSet &target, const WpAttributeSet &changes);

// The character style bits a set decides and those of them that are on (a set with CharStyleON but no
// mask decides the bits that are on).
int decidedStyleBits(const WpAttributeSet &set);
int onStyleBits(const WpAttributeSet &set);

} // namespace dialogs
} // namespace kv::wp
