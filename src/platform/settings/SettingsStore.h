#pragma once
// One interface over the two places the settings live: the per-user store (registry stand-in)
// and the portable INI file beside the program. Every value is kept as text: integers in
// decimal, Booleans as "0"/"1".
#include <QString>

namespace kv {

class SettingsStore
{
public:
    virtual ~SettingsStore() = default;

    virtual bool contains(const QString &section, const QString &key) const = 0;
    virtual QString readString(const QString &section, const QString &key, const QString &def) const = 0;
    virtual void writeString(const QString &section, const QString &key, const QString &value) = 0;
    // Writes pending changes; false when the store could not be written.
    virtual bool flush() = 0;

    // Decimal value; the default when the value is missing or not a number.
    int readInteger(const QString &section, const QString &key, int def) const;
    // True for any number other than 0; the default when missing or not a number.
    bool readBool(const QString &section, const QString &key, bool def) const;
    void writeInteger(const QString &section, const QString &key, int value);
    void writeBool(const QString &section, const QString &key, bool value);
};

} // namespace kv
