#include "textmodules/TbsReader.h"

#include "core/KVCodec.h"
#include "textmodules/TbsWriter.h"

bool TbsReader::peekByte(quint8 &byte) const
{
    if (atEnd())
        return false;
    byte = quint8(m_data.at(m_pos));
    return true;
}

bool TbsReader::readByte(quint8 &byte)
{
    if (!peekByte(byte))
        return false;
    ++m_pos;
    return true;
}

bool TbsReader::take(qsizetype count, const char *&bytes)
{
    if (count < 0 || count > remaining()) {
        m_pos = m_data.size();
        return false;
    }
    bytes = m_data.constData() + m_pos;
    m_pos += count;
    return true;
}

bool TbsReader::readLength(quint32 &value)
{
    const char *p = nullptr;
    if (!take(4, p))
        return false;
    value =
        quint32(quint8(p[0])) | quint32(quint8(p[1])) << 8 | quint32(quint8(p[2])) << 16 | quint32(quint8(p[3])) << 24;
    return true;
}

bool TbsReader::readString(QString &text)
{
    quint8 tag = 0;
    if (!readByte(tag))
        return false;
    const char *p = nullptr;
    switch (tag) {
    case TbsWriter::TagString: {
        quint8 len = 0;
        if (!readByte(len)) {
            return false;
        }
        if (!take(len, p))
            return false;
        text = kv::fromWindows1252(QByteArray(p, len));
        return true;
    }
    case TbsWriter::TagLongString:
    case TbsWriter::TagUtf8String: {
        quint32 len = 0;
        if (!readLength(len) || !take(qsizetype(len), p))
            return false;
        const QByteArray bytes(p, qsizetype(len));
        if (tag == TbsWriter::TagLongString)
            text = kv::fromWindows1252(bytes);
        else
            text = kv::fromWindows1252(kv::toWindows1252(QString::fromUtf8(bytes)));
        return true;
    }
    case TbsWriter::TagWideString: {
        quint32 count = 0;
        if (!readLength(count) || !take(qsizetype(count) * 2, p))
            return false;
        QString wide(qsizetype(count), Qt::Uninitialized);
        for (qsizetype i = 0; i < qsizetype(count); ++i)
            wide[i] = QChar(char16_t(quint8(p[2 * i]) | quint8(p[2 * i + 1]) << 8));
        text = kv::fromWindows1252(kv::toWindows1252(wide));
        return true;
    }
    default:
        return false;
    }
}

bool TbsReader::readInteger(qint32 &value)
{
    quint8 tag = 0;
    if (!readByte(tag))
        return false;
    const char *p = nullptr;
    switch (tag) {
    case TbsWriter::TagInt8:
        if (!take(1, p))
            return false;
        value = qint8(p[0]);
        return true;
    case TbsWriter::TagInt16:
        if (!take(2, p))
            return false;
        value = qint16(quint16(quint8(p[0]) | quint8(p[1]) << 8));
        return true;
    case TbsWriter::TagInt32:
        if (!take(4, p))
            return false;
        value = qint32(quint32(quint8(p[0])) | quint32(quint8(p[1])) << 8 | quint32(quint8(p[2])) << 16 |
                       quint32(quint8(p[3])) << 24);
        return true;
    default:
        return false;
    }
}
