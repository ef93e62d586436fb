#pragma once
// One value of a grid-file property as read from the stream: its tag and the payload that tag carries.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace kv {

struct GridValue
{
    enum Tag : quint8 {
        Null = 0x00,
        List = 0x01,
        Int8 = 0x02,
        Int16 = 0x03,
        Int32 = 0x04,
        Extended = 0x05,
        String = 0x06,
        Ident = 0x07,
        False = 0x08,
        True = 0x09,
        Binary = 0x0A,
        Set = 0x0B,
        LString = 0x0C,
        Nil = 0x0D,
        WString = 0x12,
        Int64 = 0x13,
        Utf8String = 0x14,
    };

    quint8 tag = Null;
    qint64 integer = 0; // Int8 .. Int64
    QByteArray bytes;   // Extended (10 bytes), Binary, Ident (Latin-1 name)
    QString text;       // String, LString (Windows-1252), WString, Utf8String (every Unicode character kept)
    QStringList items;  // List (texts), Set (member names)

    bool isInteger() const { return tag == Int8 || tag == Int16 || tag == Int32; }
    bool isText() const { return tag == String || tag == LString || tag == WString || tag == Utf8String; }
};

} // namespace kv
