#pragma once
// Text helpers used all over the program: fields of "#"-joined texts, gendered alternatives, counts and
// joins. They keep no state and never fail: unreadable input gives "" or 0. Upper- and lower-casing fold only
// the letters A to Z; trimming removes characters with codes 0 to 32.
// Includes the date helpers (Kvdate.h) so that one include gives every helper.
#include "core/Kvdate.h"

#include <QChar>
#include <QString>

namespace kv {

// Folds only A-Z / a-z; umlauts and every other character stay as they are.
QString asciiUpper(const QString &text);
QString asciiLower(const QString &text);
// Removes leading and trailing characters with codes 0 to 32.
QString trimControl(const QString &text);

// The N-th field (counted from 1) of Text split at Separator; "" when there are fewer fields or N < 1.
QString GetField(const QString &text, QChar separator, int n);
// Number of pieces Separator divides the text into (occurrences + 1); 0 for the empty text.
int CountChar(const QString &text, QChar c);
// "Schüler/Schülerin" with "/" gives the first field unless Gender upper-cased is "W", then the second;
// a text without the separator comes back unchanged.
QString GenderedText(const QString &text, const QString &gender, QChar separator = QLatin1Char('/'));
// "M" for words meaning male ("m", "junge", "mann", "er", "1", "+", "männlich", "j", ...), else "W".
QString GenderFromWord(const QString &word);
// Decimal text of Value, or Fallback when Value is 0.
QString IntOrText(int value, const QString &fallback);
// Value formatted with a printf-like format (decimal comma, "%n" with thousands point); "" when Value is 0.
QString FormatOrEmpty(const QString &formatText, double value);
// First when Second is empty; Prefix + Second when First is empty; else First + Separator + Prefix + Second.
QString ComposeText(const QString &first, const QString &second, const QString &separator, const QString &prefix);
// "1 " + Singular when Count is 1, otherwise the decimal Count, a blank and Plural.
QString CountText(int count, const QString &singular, const QString &plural);

} // namespace kv
