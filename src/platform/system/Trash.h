#pragma once
// Moving files and folders into the desktop's trash.
#include <QString>

namespace kv {

class Trash
{
public:
    // True when the file or folder was moved into the trash.
    static bool moveToTrash(const QString &path);
};

} // namespace kv
