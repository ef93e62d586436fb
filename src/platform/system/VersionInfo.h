#pragma once
// The version data built into the program (the stand-in for a version resource).
#include <QString>

namespace kv {

struct VersionInfo
{
    QString productName;
    QString internalName;
    QString productVersion;
    QString legalCopyright;

    static VersionInfo program();
};

} // namespace kv
