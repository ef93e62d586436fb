#include "platform/ui/UiService.h"

#include "platform/ui/QtUiService.h"

namespace kv {
namespace {

UiService *g_current = nullptr;

UiService &qtService()
{
    static QtUiService service;
    return service;
}

} // namespace

UiService &ui()
{
    return g_current ? *g_current : qtService();
}

UiService *setUi(UiService *service)
{
    UiService *previous = g_current;
    g_current = service;
    return previous;
}

} // namespace kv
