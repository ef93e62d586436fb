#pragma once
// Reads a zip archive held in memory: comment, entry list and entry contents, with optional password
// (traditional or AES). A password counts as right only after the whole entry was read and checked.
#include "platform/zip/ZipEntryInfo.h"

#include <QByteArray>
#include <QList>
#include <QString>

struct zip;
struct zip_source;

namespace kv {

class ZipReader
{
public:
    enum class Status { Ok, NotOpen, NoSuchEntry, NeedPassword, WrongPassword, TooLarge, Damaged, Unsupported };

    static constexpr qint64 kDefaultMaxEntrySize = qint64(256) * 1024 * 1024;

    ZipReader();
    ~ZipReader();
    ZipReader(const ZipReader &) = delete;
    ZipReader &operator=(const ZipReader &) = delete;

    // Opens the archive in bytes (the reader keeps its own reference). False when it is no readable zip.
    bool open(const QByteArray &bytes);
    // Reads the file into memory first; files above maxFileSize are refused.
    bool openFile(const QString &path, qint64 maxFileSize = qint64(1024) * 1024 * 1024);
    void close();
    bool isOpen() const { return m_zip != nullptr; }
    // German description of the last failure of open/openFile.
    QString errorString() const { return m_error; }

    QByteArray comment() const;  // raw bytes of the archive comment
    QString commentText() const; // decoded: UTF-8 when valid, else Windows-1252
    const QList<ZipEntryInfo> &entries() const { return m_entries; }
    int count() const { return int(m_entries.size()); }
    // Index of the entry with that decoded name, -1 when none.
    int indexOf(const QString &name, Qt::CaseSensitivity cs = Qt::CaseSensitive) const;

    // Reads the whole entry. An encrypted entry needs password; it is tried as UTF-8 and, when that
    // fails and the password has non-ASCII letters, as Windows-1252. Reading stops beyond maxSize.
    Status read(int index, QByteArray &out, const QString &password = QString(),
                qint64 maxSize = kDefaultMaxEntrySize) const;

    // German text for a read status.
    static QString statusText(Status status);

private:
    // Checks password verifier and authentication code of an AES entry on its raw bytes.
    Status verifyAes(int index, const QByteArray &key) const;
    Status readWithKey(int index, QByteArray &out, const QByteArray &key, qint64 maxSize) const;

    QByteArray m_bytes;
    zip *m_zip = nullptr;
    QList<ZipEntryInfo> m_entries;
    QString m_error;
};

} // namespace kv
