#include "textmodules/TextVariables.h"

#include "core/GradeDocument.h"
#include "core/KVText.h"
#include "core/kvPersonal.h"
#include "core/kvSchule.h"
#include "textmodules/TKVTextbausteine.h"

#include <utility>
#include <vector>

namespace kv {

QString TextVariables::genitive(const QString &vorname)
{
    if (!vorname.isEmpty()) {
        const QChar last = vorname.back().toLower();
        if (last == QLatin1Char('s') || last == QLatin1Char('x') || last == QLatin1Char('z') || last == QChar(0x00DF))
            return vorname + QChar(0x2019);
    }
    return vorname + QLatin1Char('s');
}

QString TextVariables::replaceGenderGroups(const QString &text, const QString &geschlecht)
{
    const bool male = kv::asciiUpper(geschlecht) == QStringLiteral("M");
    QString out = text;
    while (out.contains(QLatin1Char('<'))) {
        const qsizetype p = out.indexOf(QLatin1Char('<'));
        const qsizetype q = out.indexOf(QLatin1Char('>'));
        if (q < 0 || p >= q)
            break;
        const QString group = out.mid(p, q - p + 1);
        const qsizetype slash = group.indexOf(QLatin1Char('/'));
        QString replacement;
        // Without "/" the group vanishes for a boy and only loses its ">" for a girl.
        if (slash < 0)
            replacement = male ? QString() : group.left(group.size() - 1);
        else if (male)
            replacement = group.mid(1, slash - 1);
        else
            replacement = group.mid(slash + 1, group.size() - slash - 2);
        out.replace(group, replacement);
    }
    return out;
}

QString TextVariables::replace(const QString &text, const kv::TKVSchueler &s, const kv::TKVSchule &schule,
                               const kv::TKVSchulPersonal &ps, const QDate &today)
{
    if (!text.contains(QLatin1Char('<')) && !text.contains(QLatin1Char('\r')))
        return text;
    const QString iso = QStringLiteral("dd.mm.yyyy");
    const QString year = QStringLiteral("yyyy");
    auto date = [&](const QDate &d) { return kv::DateText(iso, d); };
    auto yearOf = [&](const QDate &d) { return kv::DateText(year, d); };

    QString out = text;
    if (out.contains(QLatin1Char('<'))) {
        // Built lazily: a text without "<" needs none of them.
        const std::vector<std::pair<const char16_t *, QString>> table = {
            {u"<Schülername>", s.Name},
            {u"<Schülervorname>", s.Vorname},
            {u"<Schülervornames>", genitive(s.Vorname)},
            // offered by the module dialog's variables menu like the first name's genitive
            {u"<Schülernames>", genitive(s.Name)},
            {u"<SchülerGeburtsjahr>", yearOf(s.Geburtsdatum)},
            {u"<SchülerGeburtsdatum>", date(s.Geburtsdatum)},
            {u"<SchülerGeburtsort>", s.Geburtsort},
            {u"<SchülerEinschuldatum>", date(s.Einschuldatum)},
            {u"<SchülerEinschuljahr>", QString::number(s.Einschuljahr)},
            {u"<SchülerZugangdatum>", date(s.Zugangsdatum)},
            {u"<SchülerZugangjahr>", yearOf(s.Zugangsdatum)},
            {u"<SchülerAbgangdatum>", date(s.Abgangsdatum)},
            {u"<SchülerAbgangjahr>", yearOf(s.Abgangsdatum)},
            {u"<SchülerSchulform>", s.Schulform},
            {u"<SchülerStufe>", QString::number(s.Stufe)},
            {u"<SchülerNeueStufe>", QString::number(s.Stufe + 1)},
            {u"<NeueStufe>", QString::number(s.Stufe + 1)},
            {u"<SchülerKlasse>", s.Klasse},
            {u"<SchülerAbschlussKZ>", s.AbschlussKZ},
            {u"<SchülerAbschluss>", kv::GraduationText(s.AbschlussKZ)},
            {u"<SchülerAusbildungsberuf>", kv::GenderedText(kv::FAusbildungsberuf().Lookup(s.Ausbildungsberuf, false),
                                                            s.Geschlecht, QLatin1Char('/'))},
            {u"<PSName>", ps.Name},
            {u"<PSVorname>", ps.Vorname},
            {u"<PSGeburtsdatum>", date(ps.Geburtsdatum)},
            {u"<PSGeburtsort>", ps.Geburtsort},
            {u"<Schulname1>", schule.Schulname1},
            {u"<Schulname2>", schule.Schulname2},
            {u"<Schulname3>", schule.Schulname3},
            {u"<SchuleStrasse>", schule.Strasse},
            {u"<SchulePLZ>", schule.PLZ},
            {u"<SchuleOrt>", schule.Ort},
            {u"<SchuleTelefon>", schule.Telefon},
            {u"<SchuleEMail>", schule.EMail},
            {u"<SchuleInternet>", schule.Internet},
            {u"<Datum>", date(today)},
            {u"<Jahr>", yearOf(today)},
            {u"<Monat>", kv::DateText(QStringLiteral("mmmm"), today)},
            {u"<Tag>", kv::DateText(QStringLiteral("dddd"), today)},
            {u"<Schuljahr>", schule.Schuljahr},
            {u"<Halbjahr>", QString::number(schule.Halbjahr)},
            {u"<Konferenzdatum>", date(schule.Konferenzdatum)},
            {u"<DatumZeugniskonferenz>", date(schule.Konferenzdatum)},
            {u"<DatumZeugnisausgabe>", date(schule.Zeugnisdatum)},
            {u"<Unterrichtsbeginn>", schule.Unterrichtsbeginn},
            {u"<Elternsprechtag>", schule.Elternsprechtag},
        };
        for (const auto &[variable, value] : table)
            out.replace(QString::fromUtf16(variable), value);
        out = replaceGenderGroups(out, s.Geschlecht);
    }
    out.replace(QStringLiteral("\r\n"), QStringLiteral("\r"));
    return out;
}

QString TextVariables::replace(const QString &text, const kv::GradeDocument &document, int row, const QDate &today)
{
    if (!text.contains(QLatin1Char('<')) && !text.contains(QLatin1Char('\r')))
        return text;
    return replace(text, document.PupilRecord(row), document.SchoolRecord(), kv::SchulPersonal(), today);
}

// The text-module collection's own entry reads the program's current records.
QString TKVTextbausteine::ReplaceTextvariablen(const QString &text) const
{
    return TextVariables::replace(text, kv::Schueler(), kv::Schule(), kv::SchulPersonal(), kv::today());
}

} // namespace kv
