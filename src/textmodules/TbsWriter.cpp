#include "textmodules/TbsWriter.h"

#include "core/KVCodec.h"

void TbsWriter::appendLength(quint32 value)
{
    for (int i = 0; i < 4; ++i)
        m_data.append(char((value >> (8 * i)) & 0xFF));
}

void TbsWriter::writeString(const QString &text)
{
    const QByteArray bytes = kv::toWindows1252(text);
    bool plain = true;
    for (const char c : bytes) {
        if (quint8(c) >= 0x80) {
            plain = false;
            break;
        }
    }
    if (!plain) {
        const QByteArray utf8 = kv::fromWindows1252(bytes).toUtf8();
        m_data.append(char(TagUtf8String));
        appendLength(quint32(utf8.size()));
        m_data.append(utf8);
    } else if (bytes.size() <= 255) {
        m_data.append(char(TagString));
        m_data.append(char(bytes.size()));
        m_data.append(bytes);
    } else {
        m_data.append(char(TagLongString));
        appendLength(quint32(bytes.size()));
        m_data.append(bytes);
    }
}

void TbsWriter::writeInteger(qint32 value)
{
    if (value >= -128 && value <= 127) {
        m_data.append(char(TagInt8));
        m_data.append(char(qint8(value)));
    } else if (value >= -32768 && value <= 32767) {
        m_data.append(char(TagInt16));
        const quint16 v = quint16(qint16(value));
        m_data.append(char(v & 0xFF));
        m_data.append(char(v >> 8));
    } else {
        m_data.append(char(TagInt32));
        appendLength(quint32(value));
    }
}
