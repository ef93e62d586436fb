#include "platform/wp/WpBase64.h"

namespace kv::wp::base64 {
namespace {
const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
}

int digit(char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

QByteArray encodeLines(const QByteArray &data)
{
    QByteArray out;
    const qsizetype n = data.size();
    out.reserve((n + 2) / 3 * 4 + (n / 90 + 1) * 2);
    const auto *d = reinterpret_cast<const uchar *>(data.constData());
    int groups = 0;
    for (qsizetype i = 0; i < n; i += 3) {
        const quint32 b0 = d[i];
        const quint32 b1 = i + 1 < n ? d[i + 1] : 0;
        const quint32 b2 = i + 2 < n ? d[i + 2] : 0;
        const quint32 v = (b0 << 16) | (b1 << 8) | b2;
        out.append(kAlphabet[(v >> 18) & 63]);
        out.append(kAlphabet[(v >> 12) & 63]);
        out.append(kAlphabet[(v >> 6) & 63]);
        out.append(kAlphabet[v & 63]);
        if (++groups == 30) {
            out.append("\r\n");
            groups = 0;
        }
    }
    return out;
}

QByteArray decode(const char *text, qsizetype size, qsizetype maxBytes, bool *truncated)
{
    QByteArray out;
    out.reserve(qMin(size / 4 * 3 + 3, maxBytes));
    quint32 acc = 0;
    int count = 0;
    if (truncated)
        *truncated = false;
    for (qsizetype i = 0; i < size; ++i) {
        const int v = digit(text[i]);
        if (v < 0)
            continue;
        acc = (acc << 6) | quint32(v);
        if (++count == 4) {
            if (out.size() + 3 > maxBytes) {
                if (truncated)
                    *truncated = true;
                break;
            }
            out.append(char((acc >> 16) & 0xFF));
            out.append(char((acc >> 8) & 0xFF));
            out.append(char(acc & 0xFF));
            acc = 0;
            count = 0;
        }
    }
    return out;
}

} // namespace kv::wp::base64
