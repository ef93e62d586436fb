/*
 * Helpers that build the grid stream by hand: each value is a tag byte followed by little-endian
 * bytes or a string whose length is one byte. Rec chains named properties after the signature,
 * class name and object name, and closes the record with two zero bytes. header and cell put the
 * table and cell records together from these pieces, and markPropertyRecord gives a complete
 * property record.
 */
#pragma once
// Builds grid-file records byte by byte for the tests, independent of the program's writer.
#include <QByteArray>
#include <QString>
#include <QtGlobal>

namespace zontest {

// The length is a single char, so it only fits strings of at most 255 bytes; longer values are
// built by hand, as in the 256-character test.
inline QByteArray shortString(const QByteArray &s)
{
    return char(s.size()) + s;
}
// Takes the low n bytes of v, least significant first; negative values come out in two's
// complement, so le(-1, 1) is 0xFF.
inline QByteArray le(qint64 v, int n)
{
    QByteArray b;
    for (int i = 0; i < n; ++i)
        b.append(char((quint64(v) >> (8 * i)) & 0xFF));
    return b;
}
// The value is not range-checked; only its low byte is kept.
inline QByteArray i8(int v)
{
    return QByteArray(1, '\x02') + le(v, 1);
}
inline QByteArray i16(int v)
{
    return QByteArray(1, '\x03') + le(v, 2);
}
inline QByteArray i32(qint64 v)
{
    return QByteArray(1, '\x04') + le(v, 4);
}
inline QByteArray str(const QByteArray &s)
{
    return QByteArray(1, '\x06') + shortString(s);
}
inline QByteArray ident(const QByteArray &s)
{
    return QByteArray(1, '\x07') + shortString(s);
}
// One-byte boolean values, used for HasProp, FullGrid and HasGraphic; the length is given
// explicitly.
inline const QByteArray T("\x09", 1);
inline const QByteArray F("\x08", 1);

// One record: signature, class, object name, properties (name, value bytes), the two end bytes.
class Rec
{
public:
    // prefix goes between the signature and the class name, which lets tests imitate records from
    // other writers.
    explicit Rec(const QByteArray &cls, const QByteArray &objectName = {}, const QByteArray &prefix = {})
    {
        m_bytes = "TPF0" + prefix + shortString(cls) + shortString(objectName);
    }
    // name gets a length prefix, but value is appended as given, so it must already carry its tag;
    // returns *this so calls can be chained.
    Rec &p(const QByteArray &name, const QByteArray &value)
    {
        m_bytes += shortString(name) + value;
        return *this;
    }
    // The end bytes are added on each call and are not stored, so further p() calls still extend
    // the open record; the conversion lets a Rec be used directly wherever a QByteArray is
    // expected.
    QByteArray bytes() const { return m_bytes + QByteArray(2, '\0'); }
    operator QByteArray() const { return bytes(); }

private:
    QByteArray m_bytes;
};

inline QByteArray header(int cols, int rows, const QByteArray &widths, const QByteArray &heights, bool full = true)
{
    Rec r("TGridPropIO");
    r.p("ColCount", i8(cols)).p("RowCount", i8(rows));
    // An empty list leaves the property out, which the partial-stream tests and the "missing
    // heights" case rely on.
    if (!widths.isEmpty())
        r.p("ColWidths", str(widths));
    if (!heights.isEmpty())
        r.p("RowHeights", str(heights));
    r.p("FullGrid", full ? T : F);
    return r;
}

inline QByteArray cell(int col, int row, const QByteArray &textValue = {}, bool hasProp = false)
{
    Rec r("TGridCellIO");
    // Col and Row always use i8, so this helper only fits coordinates from -128 to 127.
    r.p("Col", i8(col)).p("Row", i8(row));
    if (!textValue.isEmpty())
        r.p("Cell", textValue);
    r.p("HasProp", hasProp ? T : F);
    return r;
}

// The property record the program writes for a cell it gave a mark (display values as it creates them).
inline QByteArray markPropertyRecord(int cellObject)
{
    return Rec("TGridCellPropIO")
        .p("CellProperties.IsBaseCell", T)
        .p("CellProperties.CellSpanX", i8(-1))
        .p("CellProperties.CellSpanY", i8(-1))
        .p("CellProperties.Alignment", ident("taLeftJustify"))
        .p("CellProperties.BorderColor", ident("clBlack"))
        .p("CellProperties.BorderWidth", i8(0))
        .p("CellProperties.BrushColor", ident("clWindow"))
        .p("CellProperties.BrushColorTo", ident("clWindow"))
        .p("CellProperties.BrushStyle", ident("bsSolid"))
        .p("CellProperties.CellObject", i8(cellObject))
        .p("CellProperties.FontColor", ident("clWindowText"))
        .p("CellProperties.FontName", str("Tahoma"))
        .p("CellProperties.FontSize", i8(8))
        .p("CellProperties.FontStyle", QByteArray("\x0B\x00", 2))
        .p("CellProperties.Editor", ident("edNormal"))
        .p("CellProperties.GradientDirection", ident("GradientVertical"))
        .p("CellProperties.ReadOnly", F)
        .p("CellProperties.VAlignment", ident("vtaTop"))
        .p("CellProperties.WordWrap", F)
        .p("CellProperties.NodeLevel", i8(0))
        .p("HasGraphic", F);
}

} // namespace zontest
