#include "textmodules/TKVTextbaustein.h"

#include "base/KVCodec.h"
#include "textmodules/TbsReader.h"
#include "textmodules/TbsWriter.h"

namespace kv {

QString TKVTextbaustein::withCrLf(const QString &text)
{
    if (!text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r')) && !text.contains(QChar(0x2029)) &&
        !text.contains(QChar(0x2028)))
        return text;
    QString t = text;
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"))
        .replace(QLatin1Char('\r'), QLatin1Char('\n'))
        .replace(QChar(0x2029), QLatin1Char('\n'))
        .replace(QChar(0x2028), QLatin1Char('\n'));
    return t.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
}

QString TKVTextbaustein::GetSortKey() const
{
    return Bereich + QString::number(Wertung) + Kuerzel;
}

QByteArray TKVTextbaustein::sortKeyBytes() const
{
    return kv::toWindows1252(GetSortKey());
}

void TKVTextbaustein::SaveToWriter(TbsWriter &writer) const
{
    writer.writeString(Kuerzel);
    writer.writeString(Text);
    writer.writeString(Bereich);
    writer.writeInteger(Wertung);
    writer.writeInteger(Reserve1);
    writer.writeInteger(Reserve2);
}

bool TKVTextbaustein::LoadFromReader(TbsReader &reader)
{
    Markiert = false;
    QString kuerzel, text, bereich;
    qint32 wertung = 0, reserve1 = 0, reserve2 = 0;
    const bool ok = reader.readString(kuerzel) && reader.readString(text) && reader.readString(bereich) &&
                    reader.readInteger(wertung) && reader.readInteger(reserve1) && reader.readInteger(reserve2);
    if (!ok) {
        Kuerzel.clear();
        Text.clear();
        Bereich.clear();
        Wertung = Reserve1 = Reserve2 = 0;
        return false;
    }
    Kuerzel = kuerzel;
    Text = text;
    Bereich = bereich;
    Wertung = wertung;
    Reserve1 = reserve1;
    Reserve2 = reserve2;
    return true;
}

} // namespace kv
