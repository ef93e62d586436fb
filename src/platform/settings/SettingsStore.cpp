/*
 * Builds the typed reads and writes on the four text methods each store provides. Integers travel
 * as decimal text and Booleans as "0"/"1". A value that is missing or does not parse gives back
 * the caller's default.
 */
#include "platform/settings/SettingsStore.h"

namespace kv {

int SettingsStore::readInteger(const QString &section, const QString &key, int def) const
{
    bool ok = false;
    const int v = readString(section, key, QString()).trimmed().toInt(&ok, 10);
    return ok ? v : def;
}

bool SettingsStore::readBool(const QString &section, const QString &key, bool def) const
{
    bool ok = false;
    // Surrounding blanks are dropped before parsing, so " 1 " reads as true and "2" as true as
    // well. A value such as "yes" does not parse and gives def.
    const int v = readString(section, key, QString()).trimmed().toInt(&ok, 10);
    return ok ? v != 0 : def;
}

void SettingsStore::writeInteger(const QString &section, const QString &key, int value)
{
    writeString(section, key, QString::number(value));
}

void SettingsStore::writeBool(const QString &section, const QString &key, bool value)
{
    writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

} // namespace kv
