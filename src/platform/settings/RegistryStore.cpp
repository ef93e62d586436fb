#include "platform/settings/RegistryStore.h"

#include "platform/settings/SettingsIniFormat.h"

#include <QRegularExpression>
#include <QSettings>

namespace kv {

RegistryStore::RegistryStore(const QString &key)
{
    QStringList parts = key.split(QRegularExpression(QStringLiteral("[\\\\/]")), Qt::SkipEmptyParts);
    if (!parts.isEmpty() && parts.first().compare(QLatin1String("Software"), Qt::CaseInsensitive) == 0)
        parts.removeFirst();
    const QString organisation = parts.isEmpty() ? QStringLiteral("Kuvel Software") : parts.takeFirst();
    const QString application = parts.isEmpty() ? QStringLiteral("Programm") : parts.takeFirst();
    m_prefix = parts.join(QLatin1Char('/'));
    // The INI format of QSettings, written so that a failed write leaves the old file (see SettingsIniFormat).
    m_settings =
        std::make_unique<QSettings>(SettingsIniFormat::format(), QSettings::UserScope, organisation, application);
}

RegistryStore::~RegistryStore() = default;

QString RegistryStore::path(const QString &section, const QString &key) const
{
    QStringList p;
    if (!m_prefix.isEmpty())
        p << m_prefix;
    if (!section.isEmpty())
        p << section;
    p << key;
    return p.join(QLatin1Char('/'));
}

QString RegistryStore::storedPath(const QString &section, const QString &key) const
{
    const QString exact = path(section, key);
    if (m_settings->contains(exact))
        return exact;
    // Registry names are found whatever their letter case; a value typed into the file by hand as
    // "DownloadServer" is the same as "Downloadserver".
    const QStringList keys = m_settings->allKeys();
    for (const QString &k : keys)
        if (k.compare(exact, Qt::CaseInsensitive) == 0)
            return k;
    return exact;
}

bool RegistryStore::contains(const QString &section, const QString &key) const
{
    return m_settings->contains(storedPath(section, key));
}

QString RegistryStore::readString(const QString &section, const QString &key, const QString &def) const
{
    const QVariant v = m_settings->value(storedPath(section, key));
    if (!v.isValid())
        return def;
    // A value typed into the file by hand with a comma outside quotes ("Grundschule A, Außenstelle") is read as a
    // list of its parts; every setting is one text, so the parts are joined again instead of giving nothing.
    if (v.metaType().id() == QMetaType::QStringList)
        return v.toStringList().join(QStringLiteral(", "));
    return v.toString();
}

void RegistryStore::writeString(const QString &section, const QString &key, const QString &value)
{
    m_settings->setValue(storedPath(section, key), value);
}

bool RegistryStore::flush()
{
    m_settings->sync();
    return m_settings->status() == QSettings::NoError;
}

QByteArray RegistryStore::readBytes(const QString &section, const QString &key) const
{
    return m_settings->value(storedPath(section, key)).toByteArray();
}

void RegistryStore::writeBytes(const QString &section, const QString &key, const QByteArray &value)
{
    m_settings->setValue(storedPath(section, key), value);
}

QString RegistryStore::fileName() const
{
    return m_settings->fileName();
}

} // namespace kv
