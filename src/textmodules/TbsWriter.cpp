#include "textmodules/TbsWriter.h"

namespace kv {

void TbsWriter::appendLength(quint32 value)
{
    for (int i = 0; i < 4; ++i)
        m_data.append(char((value >> (8 * i)) & 0xFF));
}

void TbsWriter::writeString(const QString &text)
{
    bool plain = true;
    for (const QChar c : text) {
        if (c.unicode() >= 0x80) {
            plain = false;
            break;
        }
    }
    if (plain) {
        const QByteArray bytes = text.toLatin1();
        if (bytes.size() <= 255) {
            m_data.append(char(TagString));
            m_data.append(char(bytes.size()));
        } else {
            m_data.append(char(TagLongString));
            appendLength(quint32(bytes.size()));
        }
        m_data.append(bytes);
        return;
    }
    // Every character is kept: a name such as "Ayşe" must not come back as "Ay?e".
    const QByteArray utf8 = text.toUtf8();
    m_data.append(char(TagUtf8String));
    appendLength(quint32(utf8.size()));
    m_data.append(utf8);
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

} // namespace kv
