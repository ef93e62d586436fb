#include "TestSupport.h"

#include <QFile>

namespace kvtest {

QString dataPath(const QString &relative)
{
    return QStringLiteral(KV_TEST_DATA_DIR "/") + relative;
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return f.write(bytes) == bytes.size();
}

QByteArray hex(const char *text)
{
    QByteArray clean;
    for (const char *p = text; *p; ++p)
        if (!QChar::isSpace(static_cast<uchar>(*p)))
            clean.append(*p);
    return QByteArray::fromHex(clean);
}

} // namespace kvtest
