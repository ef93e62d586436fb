#include "wp/model/native/WpObjectStream.h"

namespace kv::wp::objectstream {
namespace {

constexpr quint16 kSignature = 3601;
constexpr int kMaxClassName = 98;
constexpr int kMaxNesting = 16;

void putShortString(QByteArray &out, const QByteArray &s)
{
    const QByteArray t = s.left(255);
    out.append(char(t.size()));
    out.append(t);
}

class Cursor
{
public:
    Cursor(const QByteArray &b, qsizetype pos) : m_b(b), m_pos(pos) {}
    bool has(qsizetype n) const { return n >= 0 && m_b.size() - m_pos >= n; }
    qsizetype pos() const { return m_pos; }
    bool u8(quint8 *v)
    {
        if (!has(1))
            return false;
        *v = quint8(m_b[m_pos++]);
        return true;
    }
    bool skip(qsizetype n)
    {
        if (!has(n))
            return false;
        m_pos += n;
        return true;
    }
    bool u32(quint32 *v)
    {
        if (!has(4))
            return false;
        const auto *d = reinterpret_cast<const uchar *>(m_b.constData() + m_pos);
        *v = quint32(d[0]) | (quint32(d[1]) << 8) | (quint32(d[2]) << 16) | (quint32(d[3]) << 24);
        m_pos += 4;
        return true;
    }
    bool shortString(QByteArray *s)
    {
        quint8 n = 0;
        if (!u8(&n) || !has(n))
            return false;
        *s = m_b.mid(m_pos, n);
        m_pos += n;
        return true;
    }
    // Skips one value of the given type; false when it does not fit or is unknown.
    bool skipValue(quint8 type, int depth)
    {
        if (depth > kMaxNesting)
            return false;
        quint32 n = 0;
        QByteArray s;
        switch (type) {
        case 0:  // null
        case 8:  // false
        case 9:  // true
        case 13: // nil
            return true;
        case 1: // list: values up to a null
            for (;;) {
                quint8 t = 0;
                if (!u8(&t))
                    return false;
                if (t == 0)
                    return true;
                if (!skipValue(t, depth + 1))
                    return false;
            }
        case 2:
            return skip(1);
        case 3:
            return skip(2);
        case 4:
        case 15:
            return skip(4);
        case 5:
            return skip(10);
        case 16:
        case 17:
        case 19:
        case 21:
            return skip(8);
        case 6:
        case 7:
            return shortString(&s);
        case 10:
        case 12:
        case 20:
            return u32(&n) && skip(qsizetype(n));
        case 18:
            return u32(&n) && n <= 0x3FFFFFFF && skip(qsizetype(n) * 2);
        case 11: // set: identifiers up to an empty one
            for (;;) {
                if (!shortString(&s))
                    return false;
                if (s.isEmpty())
                    return true;
            }
        case 14: // collection: items (optional order value, a list of properties) up to a null
            for (;;) {
                quint8 t = 0;
                if (!u8(&t))
                    return false;
                if (t == 0)
                    return true;
                if (t == 2 || t == 3 || t == 4) {
                    if (!skipValue(t, depth + 1) || !u8(&t))
                        return false;
                }
                if (t != 1)
                    return false;
                if (!skipProperties(depth + 1))
                    return false;
            }
        default:
            return false;
        }
    }
    bool skipProperties(int depth)
    {
        for (;;) {
            QByteArray name;
            if (!shortString(&name))
                return false;
            if (name.isEmpty())
                return true;
            quint8 t = 0;
            if (!u8(&t) || !skipValue(t, depth))
                return false;
        }
    }

private:
    const QByteArray &m_b;
    qsizetype m_pos;
};

} // namespace

QByteArray write(const WpEmbeddedObject &o)
{
    QByteArray out;
    const QByteArray cls = o.className.toLatin1().left(kMaxClassName);
    const quint16 n = quint16(cls.size() + 1);
    out.append(char(kSignature & 0xFF)).append(char(kSignature >> 8));
    out.append(char(n & 0xFF)).append(char(n >> 8));
    out.append(cls).append('\0');
    out.append("TPF0");
    putShortString(out, cls);
    putShortString(out, QByteArray());
    for (const auto &p : o.properties) {
        putShortString(out, p.name.toLatin1());
        out.append(char(p.valueType));
        out.append(p.value);
    }
    out.append('\0').append('\0');
    QByteArray fmt = o.pictureFormat.left(3);
    fmt.append(QByteArray(4 - fmt.size(), '\0'));
    out.append(fmt);
    out.append(o.pictureData);
    return out;
}

bool read(const QByteArray &bytes, const QString &expectedClass, WpEmbeddedObject *o, QString *error)
{
    auto fail = [&](const char *why) {
        if (error)
            *error = QString::fromUtf8(why);
        return false;
    };
    if (bytes.size() < 4)
        return fail("die Objektdaten sind zu kurz");
    const auto *d = reinterpret_cast<const uchar *>(bytes.constData());
    if (quint16(d[0] | (d[1] << 8)) != kSignature)
        return fail("die Kennung der Objektdaten fehlt");
    const int n = d[2] | (d[3] << 8);
    if (n < 1 || n > kMaxClassName + 1 || bytes.size() < 4 + n)
        return fail("der Klassenname der Objektdaten ist beschädigt");
    const QByteArray cls = bytes.mid(4, n - 1);
    if (QString::fromLatin1(cls).compare(expectedClass, Qt::CaseInsensitive) != 0)
        return fail("die Objektdaten gehören zu einer anderen Objektart");
    Cursor c(bytes, 4 + n);
    if (!c.has(4) || bytes.mid(c.pos(), 4) != "TPF0")
        return fail("die Eigenschaften des Objekts fehlen");
    c.skip(4);
    QByteArray name;
    if (!c.shortString(&name) || !c.shortString(&name))
        return fail("die Eigenschaften des Objekts sind beschädigt");
    WpEmbeddedObject result;
    result.className = QString::fromLatin1(cls);
    for (;;) {
        QByteArray pname;
        if (!c.shortString(&pname))
            return fail("die Eigenschaften des Objekts sind beschädigt");
        if (pname.isEmpty())
            break;
        quint8 t = 0;
        if (!c.u8(&t))
            return fail("die Eigenschaften des Objekts sind beschädigt");
        const qsizetype start = c.pos();
        if (!c.skipValue(t, 0))
            return fail("ein Wert der Eigenschaften des Objekts ist beschädigt");
        result.properties.push_back({QString::fromLatin1(pname), t, bytes.mid(start, c.pos() - start)});
    }
    quint8 end = 0;
    if (!c.u8(&end) || end != 0)
        return fail("das Ende der Eigenschaften des Objekts ist beschädigt");
    if (c.has(4)) {
        QByteArray fmt = bytes.mid(c.pos(), 4);
        const qsizetype z = fmt.indexOf('\0');
        if (z >= 0)
            fmt.truncate(z);
        result.pictureFormat = fmt.left(3);
        c.skip(4);
        result.pictureData = bytes.mid(c.pos());
    }
    *o = std::move(result);
    return true;
}

} // namespace kv::wp::objectstream
