#pragma once
// One text module: a reusable piece of report text stored under a short code.
#include <QByteArray>
#include <QString>

namespace kv {

class TbsReader;
class TbsWriter;

class TKVTextbaustein
{
public:
    bool Markiert = false; // star in the collection editor; never stored
    QString Kuerzel;
    QString Text;
    QString Bereich;  // "*DEL*" drops the module at the next save
    int Wertung = 0;  // 0 = none, else 1 to 9
    int Reserve1 = 0; // kept as read from the file
    int Reserve2 = 0;

    // A text typed or dropped in a window, with the line breaks module texts carry in their files: CR LF.
    static QString withCrLf(const QString &text);

    // Area + decimal rating + code; compared as Windows-1252 bytes.
    QString GetSortKey() const;
    QByteArray sortKeyBytes() const;

    void SaveToWriter(TbsWriter &writer) const;
    // Reads the six stored values. On a read error the module stays empty (no code, text, area, zero
    // numbers) and false is returned; the reader then stands behind the failed byte.
    bool LoadFromReader(TbsReader &reader);
};

} // namespace kv
