/*
 * Opens addresses and files through QDesktopServices and starts programs through QProcess. Every
 * argument is passed as a separate list entry.
 */
#include "platform/system/Shell.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

namespace kv {

bool Shell::open(const QString &target)
{
    if (target.trimmed().isEmpty())
        return false;
    // Only http, https, mailto and file URLs are opened as given. Any other text, such as a plain
    // path, must exist on disk and is opened as a file URL of its absolute path; otherwise the
    // result is false.
    const QUrl url(target, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https") ||
                          scheme == QLatin1String("mailto") || scheme == QLatin1String("file")))
        return QDesktopServices::openUrl(url);
    if (!QFileInfo::exists(target))
        return false;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(target).absoluteFilePath()));
}

bool Shell::startProgram(const QString &program, const QStringList &arguments, const QString &workingDir)
{
    return QProcess::startDetached(program, arguments, workingDir);
}

QStringList Shell::splitArguments(const QString &parameters)
{
    // Quotes group words into one argument; variables and wildcards stay literal text.
    return QProcess::splitCommand(parameters);
}

} // namespace kv
