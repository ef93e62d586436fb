#include "platform/system/StandardFolders.h"

#include <QDir>
#include <QStandardPaths>

namespace kv {

namespace {
QString clean(const QString &p)
{
    return p.isEmpty() ? p : QDir::cleanPath(p);
}
} // namespace

QString StandardFolders::documents()
{
    return clean(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
}

QString StandardFolders::appData()
{
    return clean(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
}

QString StandardFolders::desktop()
{
    return clean(QStandardPaths::writableLocation(QStandardPaths::DesktopLocation));
}

QString StandardFolders::applications()
{
    return clean(QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation));
}

QString StandardFolders::temp()
{
    return clean(QDir::tempPath());
}

} // namespace kv
