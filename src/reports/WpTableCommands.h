#pragma once
// The table commands moved to the word processor's view library; the header editor keeps its name for them.
#include "wp/view/WpTableCommands.h"

namespace kv {
using wp::WpTableCommands;
} // namespace kv
