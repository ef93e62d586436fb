#pragma once
// The one rule by which the program reads a whole number from a grade-table cell: an optional sign followed
// by decimal digits, with blanks and control characters around them left out (" 2" and "2 " are the grade 2,
// as the cell's colour and the printed report show them). Every other text ("", "2-", "3+", "TG", "E",
// overflow) counts 0. Statistics, entry validation and cell colouring all use it, so they never disagree.
#include <QString>

namespace kv {

// True and the value in *value when text is an optional "+"/"-" followed by digits that fit an int.
bool readCellInt(const QString &text, int *value);
// The value of readCellInt for the text without leading and trailing blanks and control characters, or 0 when
// that is not such a number.
int cellIntValue(const QString &text);

} // namespace kv
