#include "reports/ReportHeaderFiles.h"

#include "base/AtomicFile.h"
#include "base/KVCodec.h"
#include "core/KVFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace kv {

QString ReportHeaderFiles::patternFolder(const QString &programDir)
{
    return WithBackslash(programDir) + QStringLiteral("Zeugniskopf");
}

QStringList ReportHeaderFiles::patternList(const QString &programDir)
{
    QStringList names;
    ListFiles(patternFolder(programDir), QStringLiteral("*.skv"), names, true);
    std::stable_sort(names.begin(), names.end(),
                     [](const QString &a, const QString &b) { return compareGerman(a, b) < 0; });
    names.prepend(QString::fromUtf8(Prompt));
    return names;
}

QString ReportHeaderFiles::backupName(const QString &headerFile)
{
    const QFileInfo fi(headerFile);
    return fi.path() + QLatin1Char('/') + fi.completeBaseName() + QStringLiteral(".bak");
}

bool ReportHeaderFiles::save(const QByteArray &bytes, const QString &headerFile, QString *error)
{
    if (QFileInfo(headerFile).isFile()) {
        QFile old(headerFile);
        if (!old.open(QIODevice::ReadOnly)) {
            if (error)
                *error = QStringLiteral("Der Zeugniskopf \"%1\" kann nicht gelesen werden.")
                             .arg(QDir::toNativeSeparators(headerFile));
            return false;
        }
        if (!saveAtomically(backupName(headerFile), old.readAll(), error))
            return false;
    } else if (!ForceFolder(QFileInfo(headerFile).absolutePath())) {
        if (error)
            *error = QStringLiteral("Der Ordner \"%1\" kann nicht angelegt werden.")
                         .arg(QDir::toNativeSeparators(QFileInfo(headerFile).absolutePath()));
        return false;
    }
    return saveAtomically(headerFile, bytes, error);
}

} // namespace kv
