/*
 * Wraps an IniFile as a SettingsStore: the constructor loads the file once, writes change only
 * memory and set a dirty flag, and flush() saves only when something changed, clearing the flag
 * after a successful save.
 */
#include "platform/settings/IniStore.h"

namespace kv {

IniStore::IniStore(const QString &fileName, IniCodec codec) : m_fileName(fileName), m_file(codec)
{
    m_existed = m_file.load(fileName);
}

bool IniStore::contains(const QString &section, const QString &key) const
{
    return m_file.contains(section, key);
}

QString IniStore::readString(const QString &section, const QString &key, const QString &def) const
{
    return m_file.value(section, key, def);
}

void IniStore::writeString(const QString &section, const QString &key, const QString &value)
{
    m_file.setValue(section, key, value);
    m_dirty = true;
}

bool IniStore::flush()
{
    if (!m_dirty)
        return true;
    if (!m_file.save(m_fileName))
        return false;
    m_dirty = false;
    return true;
}

} // namespace kv
