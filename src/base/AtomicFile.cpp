#include "base/AtomicFile.h"

#include "base/FileAccess.h"

#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>

#include <unistd.h>

namespace kv {

AtomicFile::AtomicFile(const QString &fileName) : m_fileName(fileName) {}

AtomicFile::~AtomicFile()
{
    cancel();
}

bool AtomicFile::fail(int systemError)
{
    if (m_error.isEmpty())
        m_error = m_file ? fileErrorText(*m_file, systemError, FileAccessKind::Write)
                         : fileErrorText(systemError, FileAccessKind::Write);
    cancel();
    return false;
}

bool AtomicFile::open()
{
    m_error.clear();
    // A folder of that name would be reported by QSaveFile in English only.
    if (QFileInfo(m_fileName).isDir()) {
        m_error = fileErrorText(EISDIR, FileAccessKind::Write);
        return false;
    }
    m_file = std::make_unique<QSaveFile>(m_fileName);
    errno = 0;
    if (!m_file->open(QIODevice::WriteOnly))
        return fail(errno);
    return true;
}

bool AtomicFile::write(const QByteArray &bytes)
{
    if (!m_file)
        return false;
    errno = 0;
    if (m_file->write(bytes) != bytes.size())
        return fail(errno);
    return true;
}

QIODevice *AtomicFile::device() const
{
    return m_file.get();
}

bool AtomicFile::commit()
{
    if (!m_file)
        return false;
    // The buffered rest must reach the file before QSaveFile may rename it; a failed flush is not seen by
    // commit() itself.
    int systemError = 0;
    if (!finishWrite(*m_file, &systemError))
        return fail(systemError);
    errno = 0;
    if (!m_file->commit()) {
        systemError = errno;
        if (m_error.isEmpty())
            m_error = fileErrorText(*m_file, systemError, FileAccessKind::Write);
        m_file.reset();
        return false;
    }
    m_file.reset();
    return true;
}

bool AtomicFile::finishWrite(QFileDevice &file, int *systemError)
{
    errno = 0;
    bool ok = file.flush() && file.error() == QFileDevice::NoError;
    // Some file systems report a full disk only when the data is synced; QSaveFile syncs but ignores the answer.
    const int handle = ok ? file.handle() : -1;
    if (handle >= 0 && ::fsync(handle) != 0 && errno != EINVAL && errno != ENOTSUP)
        ok = false;
    if (systemError)
        *systemError = ok ? 0 : errno;
    return ok;
}

void AtomicFile::cancel()
{
    if (!m_file)
        return;
    // Closing an uncommitted QSaveFile removes the temporary file.
    m_file->cancelWriting();
    m_file.reset();
}

bool saveAtomically(const QString &fileName, const QByteArray &bytes, QString *reason)
{
    AtomicFile file(fileName);
    if (file.open() && file.write(bytes) && file.commit())
        return true;
    if (reason)
        *reason = file.errorString();
    return false;
}

} // namespace kv
