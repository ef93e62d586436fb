#pragma once
// Writes a file so that afterwards it is either complete or exactly as it was before. The bytes go to a
// temporary file beside it, which replaces the file only once every byte was written. QSaveFile alone is not
// enough: after a buffered write failed (a full disk) its commit() still reports success and leaves an empty
// file, so every write here is flushed and checked before the temporary file may replace anything.
// Every file the program writes goes through this class or saveAtomically().
#include <QByteArray>
#include <QString>

#include <memory>

class QFileDevice;
class QIODevice;
class QSaveFile;

namespace kv {

class AtomicFile
{
public:
    explicit AtomicFile(const QString &fileName);
    // A write that was not committed is discarded; the old file stays.
    ~AtomicFile();
    AtomicFile(const AtomicFile &) = delete;
    AtomicFile &operator=(const AtomicFile &) = delete;

    // Creates the temporary file beside the target. False (errorString) when it cannot be created.
    bool open();
    // Appends bytes; false once anything failed (every later call then fails too).
    bool write(const QByteArray &bytes);
    // The temporary file for writers that take a device (the PDF writer); commit() checks what they wrote.
    QIODevice *device() const;
    // Flushes and checks every byte, then replaces the target. False (errorString) when anything failed; the
    // temporary file is then removed and the old file stays as it was.
    bool commit();
    // Drops what was written; the old file stays.
    void cancel();

    QString fileName() const { return m_fileName; }
    // Flushes what file holds in its buffer and syncs it to the disk: false when any byte did not arrive
    // (*systemError: the system's error number, 0 when unknown). For writers that get their file from elsewhere.
    static bool finishWrite(QFileDevice &file, int *systemError = nullptr);
    // Why the write failed, in German ("Auf dem Datenträger ist kein Speicherplatz mehr frei.").
    QString errorString() const { return m_error; }

private:
    bool fail(int systemError);

    QString m_fileName;
    std::unique_ptr<QSaveFile> m_file;
    QString m_error;
};

// Writes bytes to fileName through AtomicFile. False with the German reason in *reason on failure; the old
// file then stays as it was.
bool saveAtomically(const QString &fileName, const QByteArray &bytes, QString *reason = nullptr);

} // namespace kv
