#pragma once
// Short sounds of the program. Sounds are built-in resources below ":/wave/"; the program ships none,
// so playing is silent unless one is supplied.
#include <QString>

namespace kv {

// Plays the sound resource once when the sound switch is on; returns whether a sound was found.
bool PlaySoundResource(const QString &name);
void SetSoundEnabled(bool on);
bool SoundEnabled();

} // namespace kv
