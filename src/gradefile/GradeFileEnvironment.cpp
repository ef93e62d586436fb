#include "gradefile/GradeFileEnvironment.h"

#include <QCoreApplication>
#include <QStringList>

namespace kv {

QString GradeFileEnvironment::effectiveProductName() const
{
    return productName.isEmpty() ? QStringLiteral("KVX Zensoria light") : productName;
}

QString GradeFileEnvironment::effectiveProductVersion() const
{
    QString v = productVersion.isEmpty() ? QCoreApplication::applicationVersion() : productVersion;
    QStringList parts = v.split(QLatin1Char('.'), Qt::SkipEmptyParts);
    while (parts.size() < 4)
        parts.append(QStringLiteral("0"));
    if (v.isEmpty())
        parts = {QStringLiteral("1"), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0")};
    return parts.mid(0, 4).join(QLatin1Char('.'));
}

} // namespace kv
