#pragma once
// Stored relative paths (a pupil's own report form, a background picture) resolved inside their base
// folder: "\" counts as a separator, each part is looked up without regard to case, and a path that is
// absolute, has "..", or otherwise leaves the folder counts as missing.
#include <QString>

namespace kv {

class ZeugnisPaths
{
public:
    // The existing file, or an empty text.
    static QString resolveInside(const QString &baseFolder, const QString &relativePath);
};

} // namespace kv
