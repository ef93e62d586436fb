#include "core/KVSound.h"

#include <QFile>

namespace kv {

namespace {
bool g_soundOn = true;
}

void SetSoundEnabled(bool on)
{
    g_soundOn = on;
}

bool SoundEnabled()
{
    return g_soundOn;
}

bool PlaySoundResource(const QString &name)
{
    if (!g_soundOn || name.isEmpty() || name.contains(QLatin1Char('/')))
        return false;
    // No audio output is linked in; a supplied sound is recognised but not played.
    return QFile::exists(QStringLiteral(":/wave/") + name);
}

} // namespace kv
