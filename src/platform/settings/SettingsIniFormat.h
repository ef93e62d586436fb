#pragma once
// The INI format of the per-user settings store, registered with QSettings: the same file, sections, keys and
// escapes as QSettings::IniFormat (so files of either read the same), but written so that a failed write is
// seen. QSettings' own INI writer hands its bytes to a QSaveFile whose commit() reports success after a
// buffered write failed, which replaced the settings with an empty file on a full disk; this format's writer
// flushes and checks before QSettings may replace the file, and a failure leaves the old file as it was.
#include <QByteArray>
#include <QSettings>

namespace kv {

class SettingsIniFormat
{
public:
    // The registered format (registered once, on first use).
    static QSettings::Format format();

    // The text of the file for a settings map: one section per first key part ("General" for keys without
    // one), keys and values escaped as QSettings::IniFormat escapes them. Values are strings, byte arrays,
    // string lists or invalid; anything else is written as its text.
    static QByteArray toBytes(const QSettings::SettingsMap &map);
    // Reads the text of a file written by toBytes or by QSettings::IniFormat.
    static QSettings::SettingsMap fromBytes(const QByteArray &bytes);

private:
    static bool read(QIODevice &device, QSettings::SettingsMap &map);
    static bool write(QIODevice &device, const QSettings::SettingsMap &map);
};

} // namespace kv
