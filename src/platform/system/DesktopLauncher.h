#pragma once
// A desktop launcher (".desktop" file): the stand-in for a shell link.
#include <QString>

namespace kv {

struct DesktopLauncher
{
    QString name;       // shown name
    QString target;     // program file or document
    QString workingDir; // optional
    QString icon;       // optional icon path or name
    QString comment;

    // Text of the launcher file; Exec and Path are quoted as the desktop-entry format asks.
    QString toText() const;
    // Writes the file atomically and makes it executable (desktops only trust executable launchers).
    bool save(const QString &fileName) const;

    // One argument of an Exec line, quoted and escaped.
    static QString quoteExecArgument(const QString &arg);
};

} // namespace kv
