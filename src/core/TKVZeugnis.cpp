#include "core/TKVZeugnis.h"

#include "core/Kvdate.h"

namespace kv {

TKVZeugnis::TKVZeugnis()
{
    Clear();
}

void TKVZeugnis::Clear()
{
    Schuljahr = SchoolYearText(today());
    Halbjahr = HalfYearOf(today());
}

} // namespace kv
