#pragma once
// Writes the tagged values of a text-module file (.tbs): strings, integers and list markers,
// each with the smallest tag that fits, into a byte buffer.
#include <QByteArray>
#include <QString>

namespace kv {

class TbsWriter
{
public:
    enum Tag : quint8 {
        TagListEnd = 0x00,
        TagListBegin = 0x01,
        TagInt8 = 0x02,
        TagInt16 = 0x03,
        TagInt32 = 0x04,
        TagString = 0x06,
        TagLongString = 0x0C,
        TagWideString = 0x12,
        TagUtf8String = 0x14,
    };

    // Plain ASCII goes as a short (up to 255 bytes) or long string; any other character makes the
    // value a UTF-8 string that keeps every character.
    void writeString(const QString &text);
    void writeInteger(qint32 value);
    void writeListBegin() { m_data.append(char(TagListBegin)); }
    void writeListEnd() { m_data.append(char(TagListEnd)); }

    const QByteArray &data() const { return m_data; }
    void reserve(qsizetype bytes) { m_data.reserve(bytes); }

private:
    void appendLength(quint32 value);

    QByteArray m_data;
};

} // namespace kv
