#include "platform/system/Trash.h"

#include <QFile>
#include <QFileInfo>

namespace kv {

bool Trash::moveToTrash(const QString &path)
{
    if (path.isEmpty() || !QFileInfo(path).exists())
        return false;
    return QFile::moveToTrash(path);
}

} // namespace kv
