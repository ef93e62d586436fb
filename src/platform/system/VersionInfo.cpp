#include "platform/system/VersionInfo.h"

#ifndef KV_PRODUCT_VERSION
#define KV_PRODUCT_VERSION "1.0.0"
#endif

namespace kv {

VersionInfo VersionInfo::program()
{
    return VersionInfo{QStringLiteral("KVX Zensoria light"), QStringLiteral("kvx-zensoria"),
                       QStringLiteral(KV_PRODUCT_VERSION), QStringLiteral("© Kuvel Software")};
}

} // namespace kv
