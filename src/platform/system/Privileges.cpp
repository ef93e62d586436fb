/*
 * Compares the effective user id, so a set-uid root program also counts as administrator.
 */
#include "platform/system/Privileges.h"

#include <unistd.h>

namespace kv {

bool Privileges::isAdministrator()
{
    return ::geteuid() == 0;
}

} // namespace kv
