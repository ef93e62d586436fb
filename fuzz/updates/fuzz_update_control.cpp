// Fuzz target of the update control file and its checks: any text is read or refused without crashing, a file
// read has a version (its files may be none: the update wizard then says the server holds none), every target it
// names either resolves inside the program, data or forms folder or is refused, and no signature made of the
// input is accepted under a fixed key.
#include "platform/net/UpdateControlFile.h"
#include "platform/net/UpdateFolders.h"
#include "platform/net/UpdateSignature.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace kv;
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    UpdateControlFile control;
    QString error;
    const bool read = control.parse(input, &error);
    if (!read && error.isEmpty())
        abort();
    if (read && control.version.isEmpty())
        abort();
    const UpdateFolders folders{QStringLiteral("/opt/kvx/"), QStringLiteral("/home/l/Daten/"),
                                QStringLiteral("/home/l/Daten/Formulare/")};
    for (const UpdateControlFile::Entry &e : control.files) {
        const QString file = folders.resolveTarget(e.target);
        if (!file.isEmpty() && !file.startsWith(QLatin1String("/opt/kvx/")) &&
            !file.startsWith(QLatin1String("/home/l/Daten/")))
            abort();
        if (file.contains(QLatin1String("/../")) || file.endsWith(QLatin1String("/..")))
            abort();
    }
    const QByteArray key(32, '\x11');
    if (size >= 64 && UpdateSignature::verify(input.mid(64), input.left(64), key))
        abort();
    return 0;
}
