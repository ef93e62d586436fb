#include "reports/ZeugnisPaths.h"

#include <QDir>
#include <QFileInfo>

namespace kv {

QString ZeugnisPaths::resolveInside(const QString &baseFolder, const QString &relativePath)
{
    QString rel = relativePath.trimmed();
    rel.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (rel.isEmpty() || baseFolder.isEmpty() || rel.startsWith(QLatin1Char('/')) ||
        (rel.size() >= 2 && rel[1] == QLatin1Char(':')))
        return {};
    const QStringList parts = rel.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString current = QDir(baseFolder).absolutePath();
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QString &part = parts[i];
        if (part == QLatin1String(".."))
            return {};
        if (part == QLatin1String("."))
            continue;
        const bool last = i == parts.size() - 1;
        QDir dir(current);
        QString found;
        if (QFileInfo(dir.filePath(part)).exists()) {
            found = part;
        } else {
            const QStringList entries = dir.entryList(last ? (QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)
                                                           : (QDir::Dirs | QDir::NoDotAndDotDot));
            for (const QString &e : entries)
                if (e.compare(part, Qt::CaseInsensitive) == 0) {
                    found = e;
                    break;
                }
        }
        if (found.isEmpty())
            return {};
        current = dir.filePath(found);
    }
    const QFileInfo info(current);
    if (!info.isFile())
        return {};
    // symbolic links must not lead out of the folder either
    const QString base = QFileInfo(baseFolder).canonicalFilePath();
    const QString target = info.canonicalFilePath();
    if (base.isEmpty() || !target.startsWith(base + QLatin1Char('/')))
        return {};
    return current;
}

} // namespace kv
