#pragma once
// Table properties of the table at the caret: what the table dialog shows (sizes in centimetres) and how
// its answer is written back (sizes in twips). A changed value only is written, except the vertical
// alignment of the cells, which is always written. The dialog itself is opened by reports/KVWPTTable.h.
#include <QString>

namespace kv::wp {
class WpEditor;
} // namespace kv::wp

namespace kv {

struct TableProperties
{
    bool hasTable = false;
    bool hasRow = false;
    bool hasCell = false;
    double tableWidthCm = 0;
    int tableAlign = 0; // 0 "links", 1 "zentriert", 2 "rechts"
    double cellWidthCm = 0;
    int vertAlign = 0; // 0 "oben", 1 "zentriert", 2 "unten"
    double rowHeightCm = 0;
    int rowHeightFormat = 0; // 0 "mindestens", 1 "genau"
};

// Twips per centimetre as the dialog converts.
constexpr double TwipsPerCm = 566.929;
double TwipsToCm(int twips);
int CmToTwips(double cm);

// The properties of the table, row and cell at the caret (each 0 when absent or not set).
TableProperties ReadTableProperties(wp::WpEditor &editor);
// Writes what changed between `shown` (as read) and `chosen` (after OK); one undo step. False when the
// caret is in no table.
bool ApplyTableProperties(wp::WpEditor &editor, const TableProperties &shown, const TableProperties &chosen);

} // namespace kv
