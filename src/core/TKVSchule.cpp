#include "core/TKVSchule.h"

#include "core/Kvdate.h"

namespace kv {

TKVSchule::TKVSchule() : Schuljahr(SchoolYearText(today())), Halbjahr(HalfYearOf(today())) {}

} // namespace kv
