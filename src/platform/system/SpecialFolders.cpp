/*
 * Returns the user's standard folders from QStandardPaths, plus the temp folder, each tidied by
 * QDir::cleanPath.
 */
#include "platform/system/SpecialFolders.h"

#include <QDir>
#include <QStandardPaths>

namespace kv {

namespace {
QString clean(const QString &p)
{
    // An empty result, which writableLocation gives when a location cannot be determined, is
    // returned unchanged.
    return p.isEmpty() ? p : QDir::cleanPath(p);
}
} // namespace

QString SpecialFolders::documents()
{
    return clean(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
}

QString SpecialFolders::appData()
{
    return clean(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
}

QString SpecialFolders::desktop()
{
    return clean(QStandardPaths::writableLocation(QStandardPaths::DesktopLocation));
}

QString SpecialFolders::applications()
{
    return clean(QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation));
}

QString SpecialFolders::temp()
{
    return clean(QDir::tempPath());
}

} // namespace kv
