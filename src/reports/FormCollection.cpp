#include "reports/FormCollection.h"

#include "base/KVCodec.h"
#include "core/KVFile.h"
#include "platform/zip/SafeExtractor.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

namespace kv {

namespace {

// German order, as the file lists of the program sort: letter case does not count, and umlauts stand with their
// base letters ("Übersicht" after "Telefonliste", not after "Zensurenliste")
QStringList sortedNames(QStringList names)
{
    std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) { return compareGerman(a, b) < 0; });
    return names;
}

} // namespace

QStringList FormCollection::subFolders(const QString &folder)
{
    if (folder.isEmpty())
        return {};
    return sortedNames(QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot));
}

QStringList FormCollection::matchingFiles(const QString &folder, const QString &mask)
{
    if (folder.isEmpty())
        return {};
    const QRegularExpression re(QRegularExpression::wildcardToRegularExpression(mask),
                                QRegularExpression::CaseInsensitiveOption);
    QStringList names;
    for (const QString &name : QDir(folder).entryList(QDir::Files))
        if (re.match(name).hasMatch())
            names << name;
    return sortedNames(names);
}

QString FormCollection::schoolTypeMask(const QString &schoolType)
{
    return schoolType.isEmpty() ? QStringLiteral("*") : QStringLiteral("*Zeugnis ") + schoolType + QLatin1Char('*');
}

bool FormCollection::isReservedFolder(const QString &name)
{
    static const QStringList reserved{
        QStringLiteral("KLASSENLISTEN"),    QStringLiteral("BERICHTE"),  QStringLiteral("BRIEFE UND DRUCKSACHEN"),
        QStringLiteral("DOKUMENTVORLAGEN"), QStringLiteral("VORLAGEN"),  QStringLiteral("LISTEN"),
        QStringLiteral("ZEUGNISKOPF"),      QStringLiteral("0_DOWNLOAD")};
    return reserved.contains(name.toUpper());
}

QStringList FormCollection::collections(const QString &formsDir)
{
    QStringList list;
    if (formsDir.isEmpty())
        return list;
    for (const QString &name : subFolders(formsDir))
        if (!isReservedFolder(name))
            list << name;
    return list;
}

QList<FormCollection::Entry> FormCollection::folderContent(const QString &folder, const QString &schoolType)
{
    QList<Entry> entries;
    if (folder.isEmpty())
        return entries;
    for (const QString &name : subFolders(folder))
        entries.append({Kind::Folder, name});
    const QString mask = schoolTypeMask(schoolType);
    for (const QString &name : matchingFiles(folder, mask + QStringLiteral(".fr3")))
        entries.append({Kind::Fr3, nodeText(name)});
    for (const QString &name : matchingFiles(folder, mask + QStringLiteral(".zoz")))
        entries.append({Kind::Zoz, nodeText(name)});
    return entries;
}

QString FormCollection::nodeText(const QString &fileName)
{
    return fileName.section(QLatin1Char('.'), 0, 0);
}

QString FormCollection::nodePath(const QString &formsDir, const QStringList &texts)
{
    return WithBackslash(formsDir) + texts.join(QLatin1Char('/'));
}

QString FormCollection::patternArchive(const QString &programDir, const QString &land)
{
    return WithBackslash(programDir) + QStringLiteral("Musterformulare/ZOL_Zeugnis_") + land +
           QStringLiteral("-01.zip");
}

bool FormCollection::installPatternCollection(const QString &programDir, const QString &formsDir, const QString &land)
{
    // a code with a separator or ".." would name another folder than the state's own
    if (land.isEmpty() || formsDir.isEmpty() || land.contains(QLatin1Char('/')) || land.contains(QLatin1Char('\\')) ||
        land.contains(QLatin1String("..")))
        return false;
    const QString archive = patternArchive(programDir, land);
    const QString target = WithBackslash(formsDir) + QStringLiteral("Zeugnis ") + land;
    if (!QFileInfo(archive).isFile() || QFileInfo::exists(target))
        return false;
    if (!QDir().mkpath(target))
        return false;
    // what a broken archive leaves is what the tree shows
    SafeExtractor::extractFile(archive, formsDir, {});
    return true;
}

} // namespace kv
