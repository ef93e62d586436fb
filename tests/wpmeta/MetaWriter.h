/*
 * Builds little-endian metafile bytes for the tests. `put16` and `put32` write the low byte first,
 * `rgb` packs a colour with red in the low byte, and `dib24` turns a `QImage` into a bottom-up
 * 24-bit bitmap. Both writers append records to a private buffer through chainable calls.
 * `bytes()` then wraps a copy of that buffer with a header and a closing record, computing the
 * sizes and counts at that moment. So `bytes()` may be called again after more records are added,
 * giving a longer, consistent file.
 */
#pragma once
// Tiny writers that put together WMF and EMF files record by record for the tests.
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QString>

#include <initializer_list>

namespace metatest {

inline void put16(QByteArray &b, int v)
{
    // Two's complement keeps negative values intact, e.g. -300 is 0xFED4, written as D4 FE.
    b.append(char(v & 0xFF));
    b.append(char((v >> 8) & 0xFF));
}

inline void put32(QByteArray &b, qint64 v)
{
    // `qint64` lets values such as 0x80000008 pass without narrowing to a negative int; only the
    // low 32 bits are written.
    put16(b, int(v & 0xFFFF));
    put16(b, int((v >> 16) & 0xFFFF));
}

inline quint32 rgb(int r, int g, int b)
{
    // Red goes in the low byte, so `rgb(0, 0, 255)` is 0x00FF0000.
    return quint32(r) | (quint32(g) << 8) | (quint32(b) << 16);
}

// A bottom-up 24-bit DIB (BITMAPINFOHEADER and bits) of `image`.
inline QByteArray dib24(const QImage &image)
{
    QByteArray d;
    // Rows are padded to four bytes: 5 pixels take 15 bytes and are stored as 16.
    const int stride = (image.width() * 3 + 3) & ~3;
    put32(d, 40);
    put32(d, image.width());
    // A positive height marks the bitmap as bottom-up, which is why the loop below writes the last
    // image row first.
    put32(d, image.height());
    put16(d, 1);
    put16(d, 24);
    put32(d, 0);
    put32(d, stride * image.height());
    put32(d, 2835);
    put32(d, 2835);
    put32(d, 0);
    put32(d, 0);
    for (int y = image.height() - 1; y >= 0; --y) {
        QByteArray line;
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // Each pixel is stored blue, green, red.
            line.append(char(c.blue()));
            line.append(char(c.green()));
            line.append(char(c.red()));
        }
        line.append(QByteArray(stride - line.size(), '\0'));
        d.append(line);
    }
    return d;
}

class WmfWriter
{
public:
    // Parameters as 16-bit words in file order (Windows stores most coordinates as y, x).
    WmfWriter &rec(int function, std::initializer_list<int> words)
    {
        QByteArray p;
        for (int w : words)
            put16(p, w);
        return raw(function, p);
    }
    WmfWriter &raw(int function, QByteArray params)
    {
        if (params.size() % 2)
            params.append('\0');
        // The size counts 16-bit words including the three-word record header (32-bit size plus
        // function), so `select(0)` gives size 4.
        put32(m_records, 3 + params.size() / 2);
        put16(m_records, function);
        m_records.append(params);
        return *this;
    }
    WmfWriter &colorRec(int function, quint32 color)
    {
        QByteArray p;
        put32(p, color);
        return raw(function, p);
    }
    WmfWriter &window(int x, int y, int w, int h)
    {
        // Origin first, then extent, each with y before x.
        rec(0x020B, {y, x});
        return rec(0x020C, {h, w});
    }
    WmfWriter &brush(int style, quint32 color, int hatch = 0)
    {
        QByteArray p;
        put16(p, style);
        put32(p, color);
        put16(p, hatch);
        return raw(0x02FC, p);
    }
    WmfWriter &pen(int style, int width, quint32 color)
    {
        QByteArray p;
        put16(p, style);
        put16(p, width);
        // Style, x width, a zero second width word, then the colour.
        put16(p, 0);
        put32(p, color);
        return raw(0x02FA, p);
    }
    WmfWriter &font(int height, const char *face, int weight = 400)
    {
        QByteArray p;
        put16(p, height);
        put16(p, 0);
        put16(p, 0);
        put16(p, 0);
        put16(p, weight);
        p.append(QByteArray(8, '\0'));
        QByteArray name(face);
        // The face name is truncated or zero-padded to exactly 32 bytes.
        name.resize(32, '\0');
        p.append(name);
        return raw(0x02FB, p);
    }
    WmfWriter &select(int index) { return rec(0x012D, {index}); }
    // Parameters are stored in reverse order, bottom first.
    WmfWriter &rectangle(int l, int t, int r, int b) { return rec(0x041B, {b, r, t, l}); }
    WmfWriter &points(int function, std::initializer_list<int> xy)
    {
        QByteArray p;
        // The pair count comes first, then the x, y values.
        put16(p, int(xy.size() / 2));
        for (int v : xy)
            put16(p, v);
        return raw(function, p);
    }
    // The file; `objects` is the size of the object table. A placeable header when bbox is set.
    QByteArray bytes(int objects, bool placeable = true, int l = 0, int t = 0, int r = 1000, int b = 1000,
                     int inch = 1000) const
    {
        QByteArray out;
        if (placeable) {
            put32(out, 0x9AC6CDD7);
            put16(out, 0);
            put16(out, l);
            put16(out, t);
            put16(out, r);
            put16(out, b);
            put16(out, inch);
            put32(out, 0);
            quint16 sum = 0;
            // The checksum is the XOR of the first ten 16-bit words of the placeable header.
            for (int i = 0; i < 20; i += 2)
                sum ^= quint16(quint8(out[i]) | (quint8(out[i + 1]) << 8));
            put16(out, sum);
        }
        QByteArray recs = m_records;
        // A three-word record with function 0 ends the record list.
        put32(recs, 3);
        put16(recs, 0); // EOF
        put16(out, 1);
        put16(out, 9);
        put16(out, 0x0300);
        // The total file size is in words: the 9-word standard header plus all records, counting
        // none of the placeable header.
        put32(out, 9 + recs.size() / 2);
        put16(out, objects);
        put32(out, 0);
        put16(out, 0);
        out.append(recs);
        return out;
    }

private:
    QByteArray m_records;
};

class EmfWriter
{
public:
    // Parameters as 32-bit values after type and size.
    EmfWriter &rec(int type, std::initializer_list<qint64> values)
    {
        QByteArray p;
        for (qint64 v : values)
            put32(p, v);
        return raw(type, p);
    }
    EmfWriter &raw(int type, QByteArray params)
    {
        while (params.size() % 4)
            params.append('\0');
        put32(m_records, type);
        put32(m_records, 8 + params.size());
        m_records.append(params);
        ++m_count;
        return *this;
    }
    // Frame in 0.01 mm; reference device of 1000 x 1000 pixels on 100 x 100 mm.
    QByteArray bytes(int handles, int frameRight = 10000, int frameBottom = 10000) const
    {
        QByteArray head;
        put32(head, 1);
        put32(head, 88);
        // The bounds are frame / 10, because there are 10 reference pixels per millimetre; the
        // frame is inclusive, so 5000 gives bounds right 500 and frame right 4999.
        for (int v : {0, 0, frameRight / 10, frameBottom / 10, 0, 0, frameRight - 1, frameBottom - 1})
            put32(head, v);
        put32(head, 0x464D4520);
        put32(head, 0x10000);
        QByteArray eof;
        // Type 14, size 20, no palette entries, a palette offset of 16, and the size repeated at
        // the end.
        put32(eof, 14);
        put32(eof, 20);
        put32(eof, 0);
        put32(eof, 16);
        put32(eof, 20);
        put32(head, 88 + m_records.size() + eof.size());
        // The count adds the header and the closing record to those appended by `raw`.
        put32(head, m_count + 2);
        put16(head, handles);
        put16(head, 0);
        put32(head, 0);
        put32(head, 0);
        put32(head, 0);
        // Reference device: 1000 x 1000 pixels on 100 x 100 mm.
        put32(head, 1000);
        put32(head, 1000);
        put32(head, 100);
        put32(head, 100);
        return head + m_records + eof;
    }

private:
    QByteArray m_records;
    int m_count = 0;
};

} // namespace metatest
