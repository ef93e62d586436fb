#pragma once
// The one rule by which the program reads a whole number from a grade-table cell: an optional sign followed
// by decimal digits and nothing else. Every other text ("", " 2", "2-", "3+", "TG", "E", overflow) counts 0.
// Statistics, entry validation and cell colouring all use it, so they never disagree.
#include <QString>

namespace kv {

// True and the value in *value when text is an optional "+"/"-" followed by digits that fit an int.
bool readCellInt(const QString &text, int *value);
// The value of readCellInt, or 0 when the text is not such a number.
int cellIntValue(const QString &text);

} // namespace kv
