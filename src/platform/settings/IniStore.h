#pragma once
// SettingsStore over an INI file (the portable settings beside the program).
// Values are read from the file as it was at construction and written back by flush().
#include "platform/settings/IniFile.h"
#include "platform/settings/SettingsStore.h"

namespace kv {

class IniStore : public SettingsStore
{
public:
    IniStore(const QString &fileName, IniCodec codec = {});

    bool contains(const QString &section, const QString &key) const override;
    QString readString(const QString &section, const QString &key, const QString &def) const override;
    void writeString(const QString &section, const QString &key, const QString &value) override;
    bool flush() override;

    bool existed() const { return m_existed; }
    QString fileName() const { return m_fileName; }
    IniFile &file() { return m_file; }

private:
    QString m_fileName;
    IniFile m_file;
    bool m_existed = false;
    bool m_dirty = false;
};

} // namespace kv
