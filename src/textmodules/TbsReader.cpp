#include "textmodules/TbsReader.h"

#include "base/KVCodec.h"
#include "textmodules/TbsWriter.h"

namespace kv {

namespace {

// Windows-1252 bytes as text; bytes below 0x80 and from 0xA0 are the same code points as Latin-1.
QString singleByteText(const char *bytes, qsizetype size)
{
    for (qsizetype i = 0; i < size; ++i) {
        const quint8 b = quint8(bytes[i]);
        if (b >= 0x80 && b < 0xA0)
            return kv::fromWindows1252(QByteArray(bytes, size));
    }
    return QString::fromLatin1(bytes, size);
}

} // namespace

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
        text = singleByteText(p, len);
        return true;
    }
    case TbsWriter::TagLongString:
    case TbsWriter::TagUtf8String: {
        quint32 len = 0;
        if (!readLength(len) || !take(qsizetype(len), p))
            return false;
        const QByteArray bytes(p, qsizetype(len));
        text = tag == TbsWriter::TagLongString ? kv::fromWindows1252(bytes) : QString::fromUtf8(bytes);
        return true;
    }
    case TbsWriter::TagWideString: {
        quint32 count = 0;
        if (!readLength(count) || !take(qsizetype(count) * 2, p))
            return false;
        QString wide(qsizetype(count), Qt::Uninitialized);
        for (qsizetype i = 0; i < qsizetype(count); ++i)
            wide[i] = QChar(char16_t(quint8(p[2 * i]) | quint8(p[2 * i + 1]) << 8));
        // Half a surrogate pair is no character: it reads as U+FFFD, as it would be written back anyway.
        for (qsizetype i = 0; i < wide.size(); ++i) {
            if (wide.at(i).isHighSurrogate() && i + 1 < wide.size() && wide.at(i + 1).isLowSurrogate())
                ++i;
            else if (wide.at(i).isSurrogate())
                wide[i] = QChar::ReplacementCharacter;
        }
        text = wide;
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

} // namespace kv
