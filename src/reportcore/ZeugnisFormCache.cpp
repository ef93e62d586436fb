#include "reports/ZeugnisFormCache.h"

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
    wp::WpDocument document;
};
QHash<QString, Entry> &cache()
{
    static QHash<QString, Entry> c;
    return c;
}
constexpr int MaxForms = 64;
} // namespace

bool ZeugnisFormCache::load(const QString &fileName, wp::WpDocument *document)
{
    const QFileInfo info(fileName);
    if (!info.isFile())
        return false;
    const QString key = info.absoluteFilePath();
    const qint64 modified = info.lastModified().toMSecsSinceEpoch();
    auto it = cache().find(key);
    if (it != cache().end() && it->modified == modified && it->size == info.size()) {
        *document = it->document;
        return true;
    }
    wp::WpRichText view;
    if (!view.loadFromFile(fileName, QStringLiteral("AUTO")))
        return false;
    if (cache().size() >= MaxForms)
        cache().clear();
    cache().insert(key, Entry{modified, info.size(), view.document()});
    *document = view.document();
    return true;
}

void ZeugnisFormCache::clear()
{
    cache().clear();
}

} // namespace kv
