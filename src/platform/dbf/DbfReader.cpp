#include "platform/dbf/DbfReader.h"

#include "base/FileAccess.h"

#include <QDate>
#include <QIODevice>

namespace kv {

namespace {

constexpr int kHeaderSize = 32;
constexpr int kDescriptorSize = 32;
// dBase 7 (level 7, version byte 0x04 or 0x8C): the header carries the language driver's name before the fields,
// and each field descriptor is 48 bytes with a name of up to 31 characters
constexpr int kHeaderSize7 = 68;
constexpr int kDescriptorSize7 = 48;
constexpr qint64 kMaxFileBytes = qint64(512) << 20;

quint32 le32(const QByteArray &b, int pos)
{
    return quint32(quint8(b[pos])) | quint32(quint8(b[pos + 1])) << 8 | quint32(quint8(b[pos + 2])) << 16 |
           quint32(quint8(b[pos + 3])) << 24;
}

quint16 le16(const QByteArray &b, int pos)
{
    return quint16(quint8(b[pos]) | quint8(b[pos + 1]) << 8);
}

bool knownVersion(quint8 v)
{
    // dBase III/IV/V with or without memo, and the FoxPro variants that keep the same record layout
    const int level = v & 0x07;
    return level == 3 || level == 4 || level == 5 || v == 0x30 || v == 0x31 || v == 0x32;
}

} // namespace

bool DbfReader::fail(const QString &text)
{
    m_bytes.clear();
    m_fields.clear();
    m_offsets.clear();
    m_headerLength = m_recordLength = m_recordCount = 0;
    m_version = m_languageDriver = 0;
    m_error = text;
    return false;
}

bool DbfReader::loadFile(const QString &fileName)
{
    // The reason is the German one, never the system's English text; a read that breaks off is reported as such
    // instead of as a damaged table.
    QByteArray bytes;
    QString reason;
    if (!readWholeFile(fileName, kMaxFileBytes, bytes, &reason))
        return fail(QStringLiteral("Die Datei \"%1\" kann nicht geöffnet werden: %2").arg(fileName, reason));
    return load(bytes);
}

bool DbfReader::load(QIODevice &device, qint64 maxBytes)
{
    const QByteArray bytes = device.read(maxBytes + 1);
    if (bytes.size() > maxBytes)
        return fail(QStringLiteral("Die dBase-Datei ist zu groß."));
    return load(bytes);
}

bool DbfReader::load(const QByteArray &bytes)
{
    fail(QString());
    m_error.clear();
    const QString notDbf = QStringLiteral("Die Datei ist keine dBase-Tabelle.");
    if (bytes.size() < kHeaderSize + 1)
        return fail(notDbf);
    const quint8 version = quint8(bytes[0]);
    if (!knownVersion(version))
        return fail(notDbf);
    const qint64 recordCount = le32(bytes, 4);
    const int headerLength = le16(bytes, 8);
    const int recordLength = le16(bytes, 10);
    const bool level7 = (version & 0x07) == 4;
    const int firstField = level7 ? kHeaderSize7 : kHeaderSize;
    const int descriptorSize = level7 ? kDescriptorSize7 : kDescriptorSize;
    if (headerLength < firstField + 1 || headerLength > bytes.size())
        return fail(QStringLiteral("Die Kopfdaten der dBase-Datei sind beschädigt (Kopflänge)."));

    QList<DbfField> fields;
    QList<int> offsets;
    int pos = firstField;
    int offset = 1;
    while (true) {
        if (pos >= headerLength)
            return fail(QStringLiteral("Die Feldbeschreibungen der dBase-Datei sind beschädigt."));
        if (quint8(bytes[pos]) == 0x0D)
            break;
        if (pos + descriptorSize > headerLength)
            return fail(QStringLiteral("Die Feldbeschreibungen der dBase-Datei sind beschädigt."));
        DbfField f;
        const int nameSize = level7 ? 32 : 11;
        const QByteArray rawName = bytes.mid(pos, nameSize);
        const int nul = rawName.indexOf('\0');
        f.name = QString::fromLatin1(nul < 0 ? rawName : rawName.left(nul)).trimmed();
        f.type = char(QChar::toUpper(uint(quint8(bytes[pos + nameSize]))));
        const int sizeAt = pos + nameSize + (level7 ? 1 : 5);
        if (f.type == 'C') {
            // Clipper, Harbour and FoxPro keep character fields wider than 255 with the decimals byte as the high
            // byte of the width; a dBase character field has no decimals, so both bytes are its width
            f.length = le16(bytes, sizeAt);
        } else {
            f.length = quint8(bytes[sizeAt]);
            f.decimals = quint8(bytes[sizeAt + 1]);
        }
        fields.append(f);
        offsets.append(offset);
        offset += f.length;
        pos += descriptorSize;
    }
    if (fields.isEmpty())
        return fail(QStringLiteral("Die dBase-Datei enthält keine Felder."));
    if (offset != recordLength)
        return fail(QStringLiteral("Die Kopfdaten der dBase-Datei sind beschädigt (Satzlänge)."));
    if (recordCount * recordLength > qint64(bytes.size()) - headerLength)
        return fail(QStringLiteral("Die dBase-Datei ist unvollständig: sie enthält weniger Datensätze als "
                                   "angegeben."));

    m_bytes = bytes;
    m_fields = fields;
    m_offsets = offsets;
    m_version = version;
    m_languageDriver = quint8(bytes[29]);
    m_headerLength = headerLength;
    m_recordLength = recordLength;
    m_recordCount = int(recordCount);
    return true;
}

int DbfReader::fieldIndex(const QString &name) const
{
    for (int i = 0; i < m_fields.size(); ++i) {
        if (m_fields[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

bool DbfReader::isDeleted(int record) const
{
    if (record < 0 || record >= m_recordCount)
        return false;
    return m_bytes[m_headerLength + qint64(record) * m_recordLength] == '*';
}

QString DbfReader::value(int record, int field) const
{
    if (record < 0 || record >= m_recordCount || field < 0 || field >= m_fields.size())
        return QString();
    const DbfField &f = m_fields[field];
    const qsizetype start = m_headerLength + qsizetype(record) * m_recordLength + m_offsets[field];
    QByteArray raw = m_bytes.mid(start, f.length);
    switch (f.type) {
    case 'C': {
        qsizetype n = raw.size();
        while (n > 0 && (raw[n - 1] == ' ' || raw[n - 1] == '\0'))
            --n;
        raw.truncate(n);
        const qsizetype nul = raw.indexOf('\0');
        if (nul >= 0)
            raw.truncate(nul);
        return decodeSingleByte(raw, m_codePage);
    }
    case 'N':
    case 'F':
    case 'L':
        return QString::fromLatin1(raw.replace('\0', ' ').trimmed());
    case 'D': {
        const QDate d = QDate::fromString(QString::fromLatin1(raw.trimmed()), QStringLiteral("yyyyMMdd"));
        return d.isValid() ? d.toString(QStringLiteral("dd.MM.yyyy")) : QString();
    }
    case 'I':
    case '+': {
        if (raw.size() != 4)
            return QString();
        if ((m_version & 0x07) == 4) {
            // dBase 7 long and autoincrement: big-endian with the sign bit flipped
            const quint32 v = quint32(quint8(raw[0])) << 24 | quint32(quint8(raw[1])) << 16 |
                              quint32(quint8(raw[2])) << 8 | quint32(quint8(raw[3]));
            return QString::number(qint32(v ^ 0x80000000u));
        }
        // FoxPro integer: little-endian, signed
        return f.type == 'I' ? QString::number(qint32(le32(raw, 0))) : QString();
    }
    case 'T': {
        // FoxPro date-time: Julian day number and milliseconds, four bytes each; day 0 is no date
        if (raw.size() != 8)
            return QString();
        const qint32 julianDay = qint32(le32(raw, 0));
        const QDate d = julianDay > 0 ? QDate::fromJulianDay(julianDay) : QDate();
        return d.isValid() ? d.toString(QStringLiteral("dd.MM.yyyy")) : QString();
    }
    default:
        return QString();
    }
}

QString DbfReader::value(int record, const QString &fieldName) const
{
    return value(record, fieldIndex(fieldName));
}

} // namespace kv
