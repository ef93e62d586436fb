#include "reports/ReportHeaderFiles.h"

#include "base/AtomicFile.h"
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

namespace {

// The order of a German list: letter case does not count, and the umlauts and ß stand with their base letters
// ("Übersicht" after "Uhr", not after "Zeugnis").
QString germanSortKey(const QString &name)
{
    QString key;
    key.reserve(name.size());
    for (const QChar c : name.toLower()) {
        switch (c.unicode()) {
        case 0x00E4: // ä
            key += QLatin1Char('a');
            break;
        case 0x00F6: // ö
            key += QLatin1Char('o');
            break;
        case 0x00FC: // ü
            key += QLatin1Char('u');
            break;
        case 0x00DF: // ß
            key += QLatin1String("ss");
            break;
        default:
            key += c;
        }
    }
    return key;
}

} // namespace

QStringList ReportHeaderFiles::patternList(const QString &programDir)
{
    QStringList names;
    ListFiles(patternFolder(programDir), QStringLiteral("*.skv"), names, true);
    std::stable_sort(names.begin(), names.end(), [](const QString &a, const QString &b) {
        const int byKey = germanSortKey(a).compare(germanSortKey(b));
        if (byKey != 0)
            return byKey < 0;
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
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
