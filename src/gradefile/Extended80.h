#pragma once
// The 10-byte x87 extended-precision float of grid files, kept as its raw little-endian bytes so that a value
// read from a file is written back bit for bit; conversions to and from double for the program's own use.
#include <QByteArray>
#include <QtGlobal>

namespace kv {

class Extended80
{
public:
    Extended80() { m_bytes.fill('\0', Size); }
    static constexpr int Size = 10;

    // bytes must hold exactly 10 bytes (sign and exponent in the last two).
    static Extended80 fromBytes(const QByteArray &bytes);
    static Extended80 fromDouble(double value);
    static Extended80 fromInteger(qint64 value);

    const QByteArray &bytes() const { return m_bytes; }
    double toDouble() const;
    // True for +0 and -0 (and for the unnormal zero patterns: every mantissa bit clear).
    bool isZero() const;

    friend bool operator==(const Extended80 &a, const Extended80 &b) { return a.m_bytes == b.m_bytes; }

private:
    QByteArray m_bytes;
};

} // namespace kv
