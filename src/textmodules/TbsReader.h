#pragma once
// Reads the tagged values of a text-module file (.tbs) from a byte buffer. Every length is checked
// against the bytes that remain, so a damaged file never makes the reader allocate what it merely claims.
// A failed read leaves the position behind the offending tag (wrong tag) or at the end (too short).
#include <QByteArray>
#include <QString>

namespace kv {

class TbsReader
{
public:
    explicit TbsReader(const QByteArray &data) : m_data(data) {}

    bool atEnd() const { return m_pos >= m_data.size(); }
    qsizetype position() const { return m_pos; }
    qsizetype remaining() const { return m_data.size() - m_pos; }

    // The next byte without consuming it; false at the end.
    bool peekByte(quint8 &byte) const;
    bool readByte(quint8 &byte);
    // Any of the four string tags; single-byte texts are Windows-1252, UTF-16 and UTF-8 texts keep every character.
    bool readString(QString &text);
    bool readInteger(qint32 &value);

private:
    bool readLength(quint32 &value);
    bool take(qsizetype count, const char *&bytes);

    QByteArray m_data;
    qsizetype m_pos = 0;
};

} // namespace kv
