#pragma once
// The per-user settings store that takes the place of the registry key
// "Software\<maker>\<product>[\<sub-key>...]": a QSettings file of the maker and product;
// each section is a group below the optional sub-key path.
#include "platform/settings/SettingsStore.h"

#include <QByteArray>
#include <QStringList>

#include <memory>

class QSettings;

namespace kv {

class RegistryStore : public SettingsStore
{
public:
    // key: a registry-style path such as "Software\Kuvel Software\KVX Zensoria light\Ansicht".
    explicit RegistryStore(const QString &key);
    ~RegistryStore() override;

    bool contains(const QString &section, const QString &key) const override;
    QString readString(const QString &section, const QString &key, const QString &def) const override;
    void writeString(const QString &section, const QString &key, const QString &value) override;
    bool flush() override;

    // Binary values (window placements). Section may be empty for values directly under the key.
    QByteArray readBytes(const QString &section, const QString &key) const;
    void writeBytes(const QString &section, const QString &key, const QByteArray &value);

    QString fileName() const;

private:
    QString path(const QString &section, const QString &key) const;
    // The stored key that path() names without regard to letter case; path() itself when none is stored.
    QString storedPath(const QString &section, const QString &key) const;

    std::unique_ptr<QSettings> m_settings;
    QString m_prefix;
};

} // namespace kv
