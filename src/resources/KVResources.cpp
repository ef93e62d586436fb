#include "resources/KVResources.h"

#include <QtGlobal>

// Outside any namespace, as the resource system asks.
static void initKvResources()
{
    Q_INIT_RESOURCE(resources);
#ifdef KV_HELP_TEXTS
    Q_INIT_RESOURCE(helptexts);
#endif
}

namespace kv {

void InitResources()
{
    static bool done = false;
    if (!done) {
        initKvResources();
        done = true;
    }
}

} // namespace kv
