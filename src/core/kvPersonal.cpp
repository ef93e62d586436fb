#include "core/kvPersonal.h"

namespace kv {

TKVSchulPersonal &SchulPersonal()
{
    static TKVSchulPersonal personal;
    return personal;
}

} // namespace kv
