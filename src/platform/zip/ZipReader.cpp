#include "platform/zip/ZipReader.h"

#include "platform/zip/ZipAes.h"
#include "platform/zip/ZipNameCodec.h"

#include <QFile>

#include <climits>
#include <limits>

#include <zip.h>
#include <zlib.h>

namespace kv {

namespace {

// Unpacks raw deflate data to exactly `size` bytes; false when it holds more, less or is broken.
bool inflateExactly(const QByteArray &packed, qint64 size, QByteArray &out)
{
    // deflate packs at most 1032 bytes into one: a larger declared size is a lie, and nothing is allocated for it
    if (size > qint64(packed.size()) * 1032 + 64 || size > qint64(UINT_MAX) || packed.size() > qint64(UINT_MAX))
        return false;
    out.resize(size);
    z_stream z{};
    if (inflateInit2(&z, -MAX_WBITS) != Z_OK)
        return false;
    char spare = 0;
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(packed.constData()));
    z.avail_in = uInt(packed.size());
    z.next_out = reinterpret_cast<Bytef *>(out.data());
    z.avail_out = uInt(size);
    int rc = inflate(&z, Z_FINISH);
    if (rc == Z_BUF_ERROR && z.avail_out == 0) {
        // the output is full: one byte more tells whether the entry holds more than it declares
        z.next_out = reinterpret_cast<Bytef *>(&spare);
        z.avail_out = 1;
        rc = inflate(&z, Z_FINISH);
        if (z.avail_out == 0)
            rc = Z_DATA_ERROR;
    }
    const bool ok = rc == Z_STREAM_END && qint64(z.total_out) == size;
    inflateEnd(&z);
    return ok;
}

} // namespace

ZipReader::ZipReader() = default;

ZipReader::~ZipReader()
{
    close();
}

void ZipReader::close()
{
    if (m_zip) {
        zip_discard(m_zip);
        m_zip = nullptr;
    }
    m_entries.clear();
    m_bytes.clear();
    m_unpacked = 0;
}

bool ZipReader::openFile(const QString &path, qint64 maxFileSize)
{
    close();
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        m_error = QStringLiteral("Die Datei \"%1\" kann nicht gelesen werden.").arg(path);
        return false;
    }
    if (f.size() > maxFileSize) {
        m_error = QStringLiteral("Die Datei \"%1\" ist zu groß.").arg(path);
        return false;
    }
    const QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError) {
        m_error = QStringLiteral("Die Datei \"%1\" kann nicht gelesen werden.").arg(path);
        return false;
    }
    return open(bytes);
}

bool ZipReader::open(const QByteArray &bytes)
{
    close();
    m_error.clear();
    m_bytes = bytes;
    if (m_bytes.isEmpty()) {
        m_error = QStringLiteral("Die Datei ist kein ZIP-Archiv.");
        return false;
    }
    zip_error_t err;
    zip_error_init(&err);
    zip_source_t *src = zip_source_buffer_create(m_bytes.constData(), zip_uint64_t(m_bytes.size()), 0, &err);
    if (!src) {
        zip_error_fini(&err);
        m_error = QStringLiteral("Das ZIP-Archiv kann nicht gelesen werden.");
        return false;
    }
    m_zip = zip_open_from_source(src, ZIP_RDONLY, &err);
    if (!m_zip) {
        zip_source_free(src);
        m_error = zip_error_code_zip(&err) == ZIP_ER_NOZIP ? QStringLiteral("Die Datei ist kein ZIP-Archiv.")
                                                           : QStringLiteral("Das ZIP-Archiv ist beschädigt.");
        zip_error_fini(&err);
        m_bytes.clear();
        return false;
    }
    zip_error_fini(&err);

    const zip_int64_t n = zip_get_num_entries(m_zip, 0);
    m_entries.reserve(n > 0 ? qMin<zip_int64_t>(n, 100000) : 0);
    for (zip_int64_t i = 0; i < n; ++i) {
        ZipEntryInfo e;
        e.index = int(i);
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(m_zip, zip_uint64_t(i), ZIP_FL_ENC_RAW, &st) != 0) {
            close();
            m_error = QStringLiteral("Das ZIP-Archiv ist beschädigt.");
            return false;
        }
        const char *raw = zip_get_name(m_zip, zip_uint64_t(i), ZIP_FL_ENC_RAW);
        const char *strict = zip_get_name(m_zip, zip_uint64_t(i), ZIP_FL_ENC_STRICT);
        e.rawName = raw ? QByteArray(raw) : QByteArray();
        // Strict decoding keeps the bytes only for names flagged as UTF-8 (or plain ASCII).
        e.utf8Name = strict && e.rawName == QByteArray(strict);
        e.name = e.utf8Name ? QString::fromUtf8(e.rawName) : ZipNameCodec::fromWindows1252(e.rawName);
        if (st.valid & ZIP_STAT_SIZE)
            e.size = qint64(qMin<zip_uint64_t>(st.size, zip_uint64_t(std::numeric_limits<qint64>::max())));
        if (st.valid & ZIP_STAT_COMP_SIZE)
            e.compressedSize =
                qint64(qMin<zip_uint64_t>(st.comp_size, zip_uint64_t(std::numeric_limits<qint64>::max())));
        if (st.valid & ZIP_STAT_COMP_METHOD)
            e.compressionMethod = quint16(st.comp_method);
        if (st.valid & ZIP_STAT_ENCRYPTION_METHOD)
            e.encryptionMethod = st.encryption_method;
        e.encrypted = e.encryptionMethod != ZIP_EM_NONE;
        e.directory = e.rawName.endsWith('/') || e.rawName.endsWith('\\');
        zip_uint8_t opsys = 0;
        zip_uint32_t attr = 0;
        if (zip_file_get_external_attributes(m_zip, zip_uint64_t(i), 0, &opsys, &attr) == 0 && opsys == ZIP_OPSYS_UNIX)
            e.symlink = ((attr >> 16) & 0170000) == 0120000;
        m_entries.append(e);
    }
    return true;
}

QByteArray ZipReader::comment() const
{
    if (!m_zip)
        return {};
    int len = 0;
    const char *c = zip_get_archive_comment(m_zip, &len, ZIP_FL_ENC_RAW);
    return c && len > 0 ? QByteArray(c, len) : QByteArray();
}

QString ZipReader::commentText() const
{
    return ZipNameCodec::fromUtf8OrWindows1252(comment());
}

int ZipReader::indexOf(const QString &name, Qt::CaseSensitivity cs) const
{
    for (const ZipEntryInfo &e : m_entries) {
        if (e.name.compare(name, cs) == 0)
            return e.index;
    }
    return -1;
}

ZipReader::Status ZipReader::read(int index, QByteArray &out, const QString &password, qint64 maxSize) const
{
    out.clear();
    if (!m_zip)
        return Status::NotOpen;
    if (index < 0 || index >= m_entries.size())
        return Status::NoSuchEntry;
    const ZipEntryInfo &e = m_entries.at(index);
    // Refuse unknown methods before the library builds its reading chain (which it does not free on
    // every such failure).
    if ((e.encrypted && !zip_encryption_method_supported(e.encryptionMethod, 0)) ||
        !zip_compression_method_supported(e.compressionMethod, 0))
        return Status::Unsupported;
    // Reading never goes beyond the declared size, so the caps hold when the declared size fits them.
    const qint64 cap = maxSize >= 0 ? maxSize : m_limits.maxEntrySize;
    if (e.size > cap || e.size > m_limits.maxArchiveSize - m_unpacked)
        return Status::TooLarge;
    if (!e.encrypted)
        return readWithKey(index, out, QByteArray());
    if (password.isEmpty())
        return Status::NeedPassword;
    const QByteArray utf8 = password.toUtf8();
    Status s = readWithKey(index, out, utf8);
    if (s == Status::WrongPassword) {
        const QByteArray ansi = ZipNameCodec::toWindows1252(password);
        if (ansi != utf8) {
            if (e.size > m_limits.maxArchiveSize - m_unpacked)
                return Status::TooLarge;
            s = readWithKey(index, out, ansi);
        }
    }
    return s;
}

ZipReader::Status ZipReader::readWithKey(int index, QByteArray &out, const QByteArray &key) const
{
    out.clear();
    const ZipEntryInfo &e = m_entries.at(index);
    const bool aes = e.encryptionMethod == ZIP_EM_AES_128 || e.encryptionMethod == ZIP_EM_AES_192 ||
                     e.encryptionMethod == ZIP_EM_AES_256;
    if (aes) {
        QByteArray packed;
        const Status verified = verifyAes(index, key, &packed);
        if (verified != Status::Ok)
            return verified;
        // The entry is authenticated and decrypted with the key derived for that: stored and deflated data are
        // unpacked here rather than by the library, which would derive the key a second time.
        if (e.compressionMethod == ZIP_CM_STORE || e.compressionMethod == ZIP_CM_DEFLATE) {
            const bool unpacked =
                e.compressionMethod == ZIP_CM_STORE ? packed.size() == e.size : inflateExactly(packed, e.size, out);
            if (!unpacked) {
                out.clear();
                return Status::WrongPassword;
            }
            if (e.compressionMethod == ZIP_CM_STORE)
                out = packed;
            m_unpacked += out.size();
            return Status::Ok;
        }
    }
    zip_error_clear(m_zip);
    zip_file_t *zf =
        zip_fopen_index_encrypted(m_zip, zip_uint64_t(index), 0, key.isEmpty() ? nullptr : key.constData());
    if (!zf) {
        switch (zip_error_code_zip(zip_get_error(m_zip))) {
        case ZIP_ER_NOPASSWD:
            return Status::NeedPassword;
        case ZIP_ER_WRONGPASSWD:
            return Status::WrongPassword;
        case ZIP_ER_ENCRNOTSUPP:
        case ZIP_ER_COMPNOTSUPP:
            return Status::Unsupported;
        default:
            return e.encrypted ? Status::WrongPassword : Status::Damaged;
        }
    }
    const qint64 declared = e.size;
    out.reserve(qMin(declared, qint64(1024) * 1024)); // grows as data really arrives
    char buf[65536];
    Status status = Status::Ok;
    for (;;) {
        // one byte beyond the declared size tells that the entry unpacks to more than it says
        const qint64 want = qMin<qint64>(qint64(sizeof buf), declared - out.size() + 1);
        const zip_int64_t got = zip_fread(zf, buf, zip_uint64_t(want));
        if (got < 0 && aes && zip_error_code_zip(zip_file_get_error(zf)) == ZIP_ER_CRC) {
            // Entries of the AES extension's second version store no CRC (0); the data was already
            // authenticated above, so the CRC complaint at the end is no fault.
            zip_stat_t cs;
            zip_stat_init(&cs);
            if (zip_stat_index(m_zip, zip_uint64_t(index), 0, &cs) == 0 && (cs.valid & ZIP_STAT_CRC) && cs.crc == 0)
                break;
        }
        if (got < 0) {
            // The check value at the end (CRC or AES authentication code) failed: with a password
            // this is the sure sign of a wrong one.
            status = e.encrypted ? Status::WrongPassword : Status::Damaged;
            break;
        }
        if (got == 0)
            break;
        m_unpacked += qMin<qint64>(got, declared - out.size()); // what lies beyond the declared size is refused
        if (out.size() + got > declared) {
            status = e.encrypted ? Status::WrongPassword : Status::Damaged;
            break;
        }
        out.append(buf, qsizetype(got));
    }
    zip_fclose(zf);
    if (status == Status::Ok && out.size() != declared)
        status = e.encrypted ? Status::WrongPassword : Status::Damaged;
    if (status != Status::Ok)
        out.clear();
    return status;
}

ZipReader::Status ZipReader::verifyAes(int index, const QByteArray &key, QByteArray *packed) const
{
    const ZipEntryInfo &e = m_entries.at(index);
    const int keyLength = e.encryptionMethod == ZIP_EM_AES_128 ? 16 : e.encryptionMethod == ZIP_EM_AES_192 ? 24 : 32;
    const int saltLength = keyLength / 2;
    zip_error_clear(m_zip);
    zip_file_t *zf = zip_fopen_index(m_zip, zip_uint64_t(index), ZIP_FL_ENCRYPTED);
    if (!zf)
        return Status::Damaged;
    QByteArray raw;
    const qint64 limit = qMin(e.compressedSize, kDefaultMaxEntrySize * 4);
    raw.reserve(qMin(limit, qint64(1024) * 1024));
    char buf[65536];
    bool ok = true;
    for (;;) {
        const zip_int64_t got = zip_fread(zf, buf, sizeof buf);
        if (got < 0) {
            // For stored entries the library checks the CRC on the raw bytes too, which cannot match:
            // what counts is that every stored byte arrived.
            ok = raw.size() == e.compressedSize;
            break;
        }
        if (got == 0)
            break;
        if (raw.size() + got > limit) {
            ok = false;
            break;
        }
        raw.append(buf, qsizetype(got));
    }
    zip_fclose(zf);
    if (!ok || raw.size() < saltLength + 2 + 10)
        return Status::Damaged;
    const QByteArray derived = zipaes::pbkdf2Sha1(key, QByteArrayView(raw).first(saltLength), 1000, 2 * keyLength + 2);
    if (derived.mid(2 * keyLength, 2) != raw.mid(saltLength, 2))
        return Status::WrongPassword;
    const QByteArrayView cipherText = QByteArrayView(raw).sliced(saltLength + 2, raw.size() - saltLength - 2 - 10);
    const QByteArray mac = zipaes::hmacSha1(QByteArrayView(derived).sliced(keyLength, keyLength), cipherText);
    if (mac.left(10) != raw.right(10))
        return Status::WrongPassword;
    if (packed && !zipaes::aesCtr(QByteArrayView(derived).first(keyLength), cipherText, *packed))
        return Status::Damaged;
    return Status::Ok;
}

QString ZipReader::statusText(Status status)
{
    switch (status) {
    case Status::Ok:
        return {};
    case Status::NotOpen:
        return QStringLiteral("Das ZIP-Archiv ist nicht geöffnet.");
    case Status::NoSuchEntry:
        return QStringLiteral("Das ZIP-Archiv enthält die gesuchte Datei nicht.");
    case Status::NeedPassword:
        return QStringLiteral("Die Datei im ZIP-Archiv ist mit einem Kennwort geschützt.");
    case Status::WrongPassword:
        return QStringLiteral("Das Kennwort ist ungültig.");
    case Status::TooLarge:
        return QStringLiteral("Die Datei im ZIP-Archiv ist zu groß.");
    case Status::Damaged:
        return QStringLiteral("Das ZIP-Archiv ist beschädigt.");
    case Status::Unsupported:
        return QStringLiteral("Das ZIP-Archiv verwendet ein nicht unterstütztes Verfahren.");
    }
    return {};
}

} // namespace kv
