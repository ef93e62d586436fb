#pragma once
// Opening documents and addresses and starting programs, always with argument lists,
// never through a shell command line.
#include <QString>
#include <QStringList>

namespace kv {

class Shell
{
public:
    // Opens a web or mail address, or a local file/folder with the desktop's default program.
    static bool open(const QString &target);
    // Starts an executable file detached with the given arguments.
    static bool startProgram(const QString &program, const QStringList &arguments,
                             const QString &workingDir = QString());
    // Splits a parameter text into arguments (quotes respected, no shell expansion).
    static QStringList splitArguments(const QString &parameters);
};

} // namespace kv
