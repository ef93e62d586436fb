#include "core/TKVFaecher.h"

#include "core/KVText.h"

namespace kv {

QString TKVFaecher::Lookup(const QString &key, bool keyIfMissing) const
{
    const QString wanted = asciiLower(key);
    for (const Eintrag &e : Eintraege) {
        if (asciiLower(e.Key) == wanted)
            return e.Value;
    }
    return keyIfMissing ? key : QString();
}

QString TKVFaecher::GetKey(int index) const
{
    return index >= 0 && index < Count() ? Eintraege[index].Key : QString();
}

QString TKVFaecher::GetValue(int index) const
{
    return index >= 0 && index < Count() ? Eintraege[index].Value : QString();
}

} // namespace kv
