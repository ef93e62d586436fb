#include "gradefile/Extended80.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace kv {

namespace {

constexpr int ExtBias = 16383;
constexpr int DoubleBias = 1023;

Extended80 make(bool negative, int exponent, quint64 mantissa)
{
    QByteArray b(Extended80::Size, '\0');
    for (int i = 0; i < 8; ++i)
        b[i] = char((mantissa >> (8 * i)) & 0xFF);
    const quint16 se = quint16((negative ? 0x8000 : 0) | (exponent & 0x7FFF));
    b[8] = char(se & 0xFF);
    b[9] = char(se >> 8);
    return Extended80::fromBytes(b);
}

} // namespace

Extended80 Extended80::fromBytes(const QByteArray &bytes)
{
    Extended80 e;
    if (bytes.size() == Size)
        e.m_bytes = bytes;
    return e;
}

Extended80 Extended80::fromDouble(double value)
{
    quint64 bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    const bool negative = bits >> 63;
    const int exp = int((bits >> 52) & 0x7FF);
    quint64 frac = bits & ((quint64(1) << 52) - 1);
    if (exp == 0 && frac == 0)
        return make(negative, 0, 0);
    if (exp == 0x7FF) // infinity or NaN
        return make(negative, 0x7FFF, (quint64(1) << 63) | (frac << 11));
    if (exp == 0) { // subnormal double: normalise
        int shift = 0;
        while (!(frac & (quint64(1) << 52))) {
            frac <<= 1;
            ++shift;
        }
        return make(negative, 1 - DoubleBias - shift + ExtBias, frac << 11);
    }
    return make(negative, exp - DoubleBias + ExtBias, (quint64(1) << 63) | (frac << 11));
}

Extended80 Extended80::fromInteger(qint64 value)
{
    if (value == 0)
        return make(false, 0, 0);
    const bool negative = value < 0;
    quint64 mag = negative ? quint64(0) - quint64(value) : quint64(value);
    int top = 63;
    while (!(mag & (quint64(1) << top)))
        --top;
    return make(negative, ExtBias + top, mag << (63 - top));
}

double Extended80::toDouble() const
{
    const auto *p = reinterpret_cast<const uchar *>(m_bytes.constData());
    quint64 mantissa = 0;
    for (int i = 7; i >= 0; --i)
        mantissa = (mantissa << 8) | p[i];
    const quint16 se = quint16(p[8] | (p[9] << 8));
    const bool negative = se & 0x8000;
    const int exp = se & 0x7FFF;
    double result;
    if (exp == 0x7FFF)
        result = (mantissa << 1) ? std::numeric_limits<double>::quiet_NaN() : std::numeric_limits<double>::infinity();
    else
        result = std::ldexp(double(mantissa), (exp == 0 ? 1 : exp) - ExtBias - 63);
    return negative ? -result : result;
}

bool Extended80::isZero() const
{
    const auto *p = reinterpret_cast<const uchar *>(m_bytes.constData());
    const int exp = (p[8] | (p[9] << 8)) & 0x7FFF;
    if (exp == 0x7FFF)
        return false;
    for (int i = 0; i < 8; ++i)
        if (p[i])
            return false;
    return true;
}

} // namespace kv
