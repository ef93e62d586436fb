#include "platform/system/DesktopLauncher.h"

#include "base/AtomicFile.h"

#include <QFile>
#include <QFileInfo>

namespace kv {

namespace {
// Value of a desktop-entry string: no line breaks, backslash escaped.
QString entryValue(QString v)
{
    // Backslashes are doubled first; otherwise the backslashes inserted for \n, \r and \t would be
    // doubled again.
    v.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    v.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    v.replace(QLatin1Char('\r'), QStringLiteral("\\r"));
    v.replace(QLatin1Char('\t'), QStringLiteral("\\t"));
    return v;
}
} // namespace

QString DesktopLauncher::quoteExecArgument(const QString &arg)
{
    QString out;
    for (QChar c : arg) {
        // Inside double quotes, '"', '`', '$' and '\' get a backslash, and '%' is doubled.
        // Example: a\b becomes a\\b, quoted as "a\\b", and entryValue then gives "a\\\\b".
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            out += QLatin1Char('\\');
        if (c == QLatin1Char('%'))
            out += QLatin1Char('%');
        out += c;
    }
    // The quoted Exec argument is itself a string value, whose backslashes are escaped again.
    return entryValue(QLatin1Char('"') + out + QLatin1Char('"'));
}

QString DesktopLauncher::toText() const
{
    const QFileInfo fi(target);
    // The target is checked on disk when the text is built. A missing program file therefore turns
    // into a Link entry.
    const bool program = fi.isFile() && fi.isExecutable();
    QString t = QStringLiteral("[Desktop Entry]\nVersion=1.0\n");
    if (program) {
        t += QStringLiteral("Type=Application\n");
        t += QStringLiteral("Exec=") + quoteExecArgument(target) + QLatin1Char('\n');
        if (!workingDir.isEmpty())
            t += QStringLiteral("Path=") + entryValue(workingDir) + QLatin1Char('\n');
    } else {
        t += QStringLiteral("Type=Link\n");
        // The absolute path is used, so a relative target is resolved against the current
        // directory.
        t += QStringLiteral("URL=") + entryValue(QStringLiteral("file://") + fi.absoluteFilePath()) + QLatin1Char('\n');
    }
    t += QStringLiteral("Name=") + entryValue(name) + QLatin1Char('\n');
    if (!comment.isEmpty())
        t += QStringLiteral("Comment=") + entryValue(comment) + QLatin1Char('\n');
    if (!icon.isEmpty())
        t += QStringLiteral("Icon=") + entryValue(icon) + QLatin1Char('\n');
    if (program)
        t += QStringLiteral("Terminal=false\n");
    return t;
}

bool DesktopLauncher::save(const QString &fileName) const
{
    if (!saveAtomically(fileName, toText().toUtf8()))
        return false;
    // rwxr--r--: only the owner may change or run the launcher.
    QFile::setPermissions(fileName, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                        QFileDevice::ReadGroup | QFileDevice::ReadOther);
    return true;
}

} // namespace kv
