#include "base/FileAccess.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdint>
#include <cstring>

#include <sys/mman.h>
#include <unistd.h>

namespace kv {

namespace {

// Makes the memory pages of a fresh buffer in one call; a kernel without the call leaves them to be made on
// first use, as before.
void prefault(char *data, qint64 size)
{
#ifdef MADV_POPULATE_WRITE
    static const auto page = std::uintptr_t(sysconf(_SC_PAGESIZE));
    const auto begin = (std::uintptr_t(data) + page - 1) & ~(page - 1);
    const auto end = (std::uintptr_t(data) + std::uintptr_t(size)) & ~(page - 1);
    if (page > 0 && end > begin)
        madvise(reinterpret_cast<void *>(begin), end - begin, MADV_POPULATE_WRITE);
#else
    Q_UNUSED(data);
    Q_UNUSED(size);
#endif
}

// The system errors with a reason of their own.
constexpr int KnownErrors[] = {ENOSPC, EDQUOT,       EFBIG, EACCES, EPERM,  EROFS, ENOENT,  ENOTDIR,
                               EISDIR, ENAMETOOLONG, EIO,   EMFILE, ENFILE, EBUSY, ETXTBSY, ELOOP};

int errorOfText(const QString &text)
{
    if (text.isEmpty())
        return 0;
    // Texts of Qt's own checks that stand for a system error.
    if (text.contains(QLatin1String("is a directory"), Qt::CaseInsensitive) ||
        text.contains(QLatin1String("refers to a directory"), Qt::CaseInsensitive))
        return EISDIR;
    if (text.contains(QLatin1String("is not writable"), Qt::CaseInsensitive))
        return EACCES;
    for (int e : KnownErrors)
        if (text == QString::fromLocal8Bit(std::strerror(e)))
            return e;
    return 0;
}

} // namespace

QString fileErrorText(int systemError, FileAccessKind kind)
{
    const bool writing = kind == FileAccessKind::Write;
    switch (systemError) {
    case ENOSPC:
        return QStringLiteral("Auf dem Datenträger ist kein Speicherplatz mehr frei.");
    case EDQUOT:
        return QStringLiteral("Der zugeteilte Speicherplatz auf dem Datenträger ist aufgebraucht.");
    case EFBIG:
        return QStringLiteral("Die Datei ist größer, als der Datenträger oder das System erlaubt.");
    case EACCES:
    case EPERM:
        return writing ? QStringLiteral("Es fehlt die Berechtigung, hier zu schreiben.")
                       : QStringLiteral("Es fehlt die Berechtigung, die Datei zu lesen.");
    case EROFS:
        return QStringLiteral("Der Datenträger ist schreibgeschützt.");
    case ENOENT:
        return writing ? QStringLiteral("Der Ordner ist nicht vorhanden.")
                       : QStringLiteral("Die Datei ist nicht vorhanden.");
    case ENOTDIR:
        return QStringLiteral("Ein Teil des Pfades ist kein Ordner.");
    case EISDIR:
        return QStringLiteral("Unter diesem Namen gibt es einen Ordner, keine Datei.");
    case ENAMETOOLONG:
        return QStringLiteral("Der Dateiname ist zu lang.");
    case EIO:
        return QStringLiteral("Beim Zugriff auf den Datenträger ist ein Ein-/Ausgabefehler aufgetreten.");
    case EMFILE:
    case ENFILE:
        return QStringLiteral("Es sind zu viele Dateien geöffnet.");
    case EBUSY:
    case ETXTBSY:
        return QStringLiteral("Die Datei wird gerade von einem anderen Programm verwendet.");
    case ELOOP:
        return QStringLiteral("Der Pfad enthält zu viele symbolische Verknüpfungen.");
    default:
        return writing ? QStringLiteral("Die Datei konnte nicht vollständig geschrieben werden.")
                       : QStringLiteral("Die Datei konnte nicht vollständig gelesen werden.");
    }
}

QString fileErrorText(const QFileDevice &device, int systemError, FileAccessKind kind)
{
    if (systemError == 0)
        systemError = errorOfText(device.errorString());
    return fileErrorText(systemError, kind);
}

QString unreadableReason(const QString &fileName)
{
    const QFileInfo info(fileName);
    if (!info.exists())
        return fileErrorText(ENOENT, FileAccessKind::Read);
    if (info.isDir())
        return fileErrorText(EISDIR, FileAccessKind::Read);
    QFile f(fileName);
    errno = 0;
    if (!f.open(QIODevice::ReadOnly))
        return fileErrorText(f, errno, FileAccessKind::Read);
    return QString();
}

bool readWholeFile(const QString &fileName, qint64 maxSize, QByteArray &bytes, QString *reason)
{
    bytes.clear();
    auto fail = [&](const QString &why) {
        bytes.clear();
        if (reason)
            *reason = why;
        return false;
    };
    const QFileInfo info(fileName);
    if (!info.exists())
        return fail(fileErrorText(ENOENT, FileAccessKind::Read));
    if (info.isDir())
        return fail(fileErrorText(EISDIR, FileAccessKind::Read));
    QFile f(fileName);
    errno = 0;
    if (!f.open(QIODevice::ReadOnly))
        return fail(fileErrorText(f, errno, FileAccessKind::Read));
    if (f.size() > maxSize)
        return fail(QStringLiteral("Die Datei ist zu groß."));
    errno = 0;
    if (f.isSequential()) {
        bytes = f.read(maxSize + 1);
    } else {
        // A buffer for what the file holds (one byte more shows that it grew past the cap meanwhile), not for the
        // cap, which is hundreds of megabytes for some callers. Its pages are made in one go before the read: the
        // kernel would otherwise stop for each of them while it copies, which is a third of the time it takes to
        // open a school's grade file.
        const qint64 want = qMin(maxSize, f.size()) + 1;
        bytes.resize(want);
        prefault(bytes.data(), want);
        qint64 got = 0;
        while (got < want) {
            const qint64 n = f.read(bytes.data() + got, want - got);
            if (n <= 0)
                break;
            got += n;
        }
        bytes.resize(got);
    }
    if (f.error() != QFileDevice::NoError)
        return fail(fileErrorText(f, errno, FileAccessKind::Read));
    if (bytes.size() > maxSize)
        return fail(QStringLiteral("Die Datei ist zu groß."));
    return true;
}

} // namespace kv
