#pragma once
// The one staff-member record of the program run.
#include "core/TKVSchulPersonal.h"

namespace kv {

TKVSchulPersonal &SchulPersonal();

} // namespace kv
