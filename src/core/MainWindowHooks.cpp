#include "core/MainWindowHooks.h"

namespace kv {

namespace {
MainWindowHooks *g_hooks = nullptr;
}

MainWindowHooks *mainWindowHooks()
{
    return g_hooks;
}
void setMainWindowHooks(MainWindowHooks *hooks)
{
    g_hooks = hooks;
}

} // namespace kv
