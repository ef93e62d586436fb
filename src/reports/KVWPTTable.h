#pragma once
// The table properties dialog on the table at the caret; what it reads and writes is in
// reportcore/KVWPTTable.h.
#include "reportcore/KVWPTTable.h"

class QWidget;

namespace kv::wp {
class WpRichText;
} // namespace kv::wp

namespace kv {

// The table dialog on the table at the caret; on OK the answer is written, the document reformatted and
// marked modified. Cancel changes nothing.
void EditTabelleneigenschaften(wp::WpRichText &view, wp::WpEditor &editor, QWidget *parent = nullptr);

} // namespace kv
