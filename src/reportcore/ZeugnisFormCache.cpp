#include "reportcore/ZeugnisFormCache.h"

#include "wp/model/WpForeignImport.h"
#include "wp/model/native/WpFormatOptions.h"
#include "wp/render/WpRichText.h"

#include <QDateTime>
#include <QFile>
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

// Why a file that the word processor opened is still no form: the plain-text import takes any bytes, so an
// empty file, a report-engine template or a picture, archive or document of another program would come out as
// a blank or garbled report. Empty when the file looks like a document.
QString notAForm(const QString &fileName)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("Die Datei kann nicht geöffnet werden.");
    const QByteArray head = f.read(4096);
    if (head.trimmed().isEmpty())
        return QStringLiteral("Die Datei ist leer.");
    if (wp::isWpToolsText(head) || wp::WpForeignImport::isRtf(head))
        return QString();
    // the plain-text import would show a report-engine template's XML as the report
    if (head.contains("<TfrxReport"))
        return QStringLiteral("Die Datei ist eine Druckvorlage für Listen und Berichte (.fr3), kein Zeugnisformular.");
    if (wp::WpForeignImport::isHtml(head))
        return QString();
    if (head.contains('\0'))
        return QStringLiteral("Die Datei enthält kein Formular, sondern Daten in einem anderen Format.");
    return QString();
}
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
    if (!view.loadFromFile(fileName, QStringLiteral("AUTO"), &reason) || !(reason = notAForm(fileName)).isEmpty()) {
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

QString ZeugnisFormCache::unreadableMessage(const QString &fileName, const QString &reason)
{
    return QStringLiteral("Das Formular \"%1\" kann nicht gelesen werden: %2")
        .arg(QFileInfo(fileName).fileName(), reason);
}

void ZeugnisFormCache::clear()
{
    cache().clear();
}

} // namespace kv
