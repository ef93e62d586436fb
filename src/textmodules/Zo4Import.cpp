#include "textmodules/Zo4Import.h"

#include "base/KVCodec.h"
#include "textmodules/TKVTextbausteine.h"

#include <QRegularExpression>

#include <array>

namespace kv {

namespace {

struct SeriesAreas
{
    const char *series;
    std::array<const char *, 7> areas;
};

const std::array<SeriesAreas, 9> kSeries = {{
    {"Textbausteine z12-V2", {"AV", "IN", "LS", "SR", "MA", "BM", "SV"}},
    {"Textbausteine z34-V2", {"AV", "AG", "IN", "BM", "SV", nullptr, nullptr}},
    {"Textbausteine zOS-V2", {"WU", "BM", "GT", "AV", "SV", nullptr, nullptr}},
    {"Textbausteine zHS-V2", {"AG", "BM", "AV", "SV", nullptr, nullptr, nullptr}},
    {"Textbausteine zRS-V2", {"AG", "BM", "AV", "SV", nullptr, nullptr, nullptr}},
    {"Textbausteine zGY-V2", {"AG", "BM", "AV", "SV", nullptr, nullptr, nullptr}},
    {"Textbausteine zSoS1-V3", {"AVSV", "IN", "LS", "SR", "MA", "BM", nullptr}},
    {"Textbausteine zSoS5-V3", {"AVSV", "DEMA", "IN", "BM", nullptr, nullptr, nullptr}},
    {"Textbausteine zSoS7-V3", {"AG", "BM", "AVSV", nullptr, nullptr, nullptr, nullptr}},
}};

} // namespace

const QStringList &Zo4Import::seriesNames()
{
    static const QStringList names = [] {
        QStringList out;
        for (const SeriesAreas &s : kSeries)
            out << QString::fromLatin1(s.series);
        return out;
    }();
    return names;
}

QString Zo4Import::bereich(int number, const QString &series)
{
    const int block = number < 0 ? -1 : number / 50;
    for (const SeriesAreas &s : kSeries) {
        if (series != QLatin1String(s.series))
            continue;
        if (block >= 0 && block < int(s.areas.size()) && s.areas[size_t(block)])
            return QString::fromLatin1(s.areas[size_t(block)]);
        break;
    }
    return QStringLiteral("ZG");
}

QString Zo4Import::convertText(const QString &text)
{
    // trimmed of every character up to the blank and of spaces at both ends (an end-of-file mark 0x1A included)
    qsizetype from = 0, to = text.size();
    const auto blank = [](QChar c) { return c.unicode() <= 0x20 || c.isSpace(); };
    while (from < to && blank(text.at(from)))
        ++from;
    while (to > from && blank(text.at(to - 1)))
        --to;
    QString t = text.mid(from, to - from);
    t.replace(QStringLiteral("<Vorname>"), QStringLiteral("<Schülervorname>"));
    t.replace(QStringLiteral("<Name>"), QStringLiteral("<Schülername>"));
    t.replace(QStringLiteral("<Konfdat>"), QStringLiteral("<Konferenzdatum>"));
    return t;
}

Zo4Import::Result Zo4Import::read(const QByteArray &bytes)
{
    Result r;
    if (bytes.size() > MaxBytes)
        return r;
    // Lines end with CR LF, LF or CR alone. A file saved again by an editor as UTF-8 (with or without its
    // byte-order mark) is read as such; the old program's files are Windows-1252.
    const QString all = kv::decodeImportedText(bytes);
    QStringList lines = all.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
    if (lines.isEmpty() || !seriesNames().contains(lines.first()))
        return r;
    r.ok = true;
    r.series = lines.first();
    if (lines.size() > MaxLines) {
        lines = lines.mid(0, MaxLines);
        r.truncated = true;
    }
    for (int n = 2; n < lines.size(); ++n) {
        // a line empty once trimmed gives no module, but keeps its number
        const QString text = convertText(lines.at(n));
        if (text.isEmpty())
            continue;
        Module m;
        m.kuerzel = QStringLiteral("%1").arg(n, 3, 10, QLatin1Char('0'));
        m.text = text;
        m.bereich = bereich(n - 2, r.series);
        r.modules.append(m);
    }
    return r;
}

int Zo4Import::addTo(TKVTextbausteine &collection, const Result &result)
{
    int added = 0;
    for (const Module &m : result.modules) {
        if (!collection.GetText(m.kuerzel).isEmpty() || m.text.isEmpty())
            continue;
        collection.AddBaustein(m.kuerzel, m.text, m.bereich, 0);
        ++added;
    }
    return added;
}

} // namespace kv
