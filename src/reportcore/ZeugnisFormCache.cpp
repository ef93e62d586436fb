#include "reportcore/ZeugnisFormCache.h"

#include "wp/render/WpRichText.h"

#include <QDateTime>
#include <QFileInfo>
#include <QHash>

namespace kv {

namespace {
struct Entry
{
    qint64 modified = 0;
    qint64 size = 0;
    ZeugnisFormCache::Form document;
};
QHash<QString, Entry> &cache()
{
    static QHash<QString, Entry> c;
    return c;
}
constexpr int MaxForms = 64;
} // namespace

ZeugnisFormCache::Form ZeugnisFormCache::form(const QString &fileName, QString *error)
{
    const QFileInfo info(fileName);
    if (!info.isFile()) {
        if (error)
            *error = QStringLiteral("Die Datei wurde nicht gefunden.");
        return {};
    }
    const QString key = info.absoluteFilePath();
    const qint64 modified = info.lastModified().toMSecsSinceEpoch();
    auto it = cache().constFind(key);
    if (it != cache().cend() && it->modified == modified && it->size == info.size())
        return it->document;
    wp::WpRichText view;
    QString reason;
    if (!view.loadFromFile(fileName, QStringLiteral("AUTO"), &reason)) {
        if (error)
            *error = reason;
        return {};
    }
    if (cache().size() >= MaxForms)
        cache().clear();
    Form parsed = std::make_shared<const wp::WpDocument>(std::move(view.document()));
    cache().insert(key, Entry{modified, info.size(), parsed});
    return parsed;
}

bool ZeugnisFormCache::load(const QString &fileName, wp::WpDocument *document)
{
    const Form parsed = form(fileName);
    if (!parsed)
        return false;
    *document = *parsed;
    return true;
}

void ZeugnisFormCache::clear()
{
    cache().clear();
}

} // namespace kv
