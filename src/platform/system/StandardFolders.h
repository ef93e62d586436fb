#pragma once
// The user's standard folders (documents, application data, desktop, temporary files) and the
// folder of the program file. Paths are returned without a trailing separator; empty when unknown.
#include <QString>

namespace kv {

class StandardFolders
{
public:
    static QString documents();
    static QString appData();
    static QString desktop();
    // The per-user folder of application launchers (start menu stand-in).
    static QString applications();
    static QString temp();
};

} // namespace kv
