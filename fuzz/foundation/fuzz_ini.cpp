// Reader of the INI files beside the program (setup.ini, the password file, the portable settings).
#include "platform/settings/IniFile.h"

#include <QByteArray>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    kv::IniFile ini;
    ini.parse(bytes);
    for (const QString &s : ini.sections())
        for (const QString &k : ini.keys(s))
            (void)ini.value(s, k);
    ini.setValue(QStringLiteral("Programm"), QStringLiteral("Land"), QStringLiteral("BY"));
    kv::IniFile again;
    again.parse(ini.toBytes());
    return 0;
}
