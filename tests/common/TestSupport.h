#pragma once
// Small helpers shared by the tests: fixture paths and file access.
#include <QByteArray>
#include <QString>

namespace kvtest {

// Path of a fixture below tests/data.
QString dataPath(const QString &relative);
QByteArray readFile(const QString &path);
bool writeFile(const QString &path, const QByteArray &bytes);
// Bytes from a hex text such as "54 50 46 30"; blanks and line breaks are ignored.
QByteArray hex(const char *text);

} // namespace kvtest
