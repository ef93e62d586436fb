#include "exchange/DbasePupilImport.h"

#include "core/GradeDocument.h"
#include "core/KVText.h"
#include "core/kvSchule.h"
#include "platform/dbf/DbfReader.h"

#include <QDate>

#include <initializer_list>

namespace kv::DbasePupilImport {

namespace {

// The field-name table: each present name overwrites what an earlier name of its group gave. Unset when the
// table has none of the names.
std::optional<QString> readGroup(const DbfReader &t, int rec, std::initializer_list<const char *> names)
{
    std::optional<QString> v;
    for (const char *n : names) {
        const int f = t.fieldIndex(QLatin1String(n));
        if (f >= 0)
            v = t.value(rec, f);
    }
    return v;
}

QString text(const std::optional<QString> &v)
{
    return v.value_or(QString());
}

} // namespace

QStringList classes(const DbfReader &table)
{
    QStringList list;
    const int f = table.fieldIndex(QStringLiteral("Klasse"));
    if (f < 0)
        return list;
    for (int rec = 0; rec < table.recordCount(); ++rec) {
        // a deleted record is never imported: its class is no choice
        if (table.isDeleted(rec))
            continue;
        const QString k = table.value(rec, f);
        if (!k.isEmpty() && !list.contains(k, Qt::CaseInsensitive))
            list.append(k);
    }
    return list;
}

bool readRecord(const DbfReader &t, int rec, const QString &classFilter, PupilMasterData &pupil)
{
    pupil = PupilMasterData();
    using P = PupilMasterData;
    QString name = text(readGroup(t, rec, {"Name", "Nachname", "ZUNAME", "ZUNAME_S", "FAMILIENNA"}));
    const QString prefix = text(readGroup(t, rec, {"NAMENSPRAE"}));
    if (!prefix.isEmpty())
        name = prefix + QLatin1Char(' ') + name;
    pupil.name = name;
    pupil.vorname = text(readGroup(t, rec, {"VORNAME", "VORNAME_S", "VORNAME_1"}));
    bool ok = false;
    int stufe = text(readGroup(t, rec, {"Stufe"})).trimmed().toInt(&ok);
    pupil.klasse = text(readGroup(t, rec, {"Klasse"}));
    pupil.geburtsort = readGroup(t, rec, {"Geburtsort", "Geb_Ort", "GEBORT"});
    const auto birth = readGroup(t, rec, {"Geburtsdatum", "Gebdatum", "GEBURTSDAT", "GEBURTSTAG", "GEBTAG", "Geboren"});
    // a date kept in a character field as the eight digits of a date field ("19971005") is that date
    const QString birthText = text(birth).trimmed();
    const QDate digits = birthText.size() == 8 ? QDate::fromString(birthText, QStringLiteral("yyyyMMdd")) : QDate();
    pupil.setBirthDate(digits.isValid() ? digits : ParseDate(text(birth)));
    const auto gender = readGroup(t, rec, {"Geschlecht", "Sex"});
    pupil.geschlecht = gender ? GenderFromWord(*gender) : QStringLiteral("M");
    if (const auto religion = readGroup(t, rec, {"Religion", "Konfession", "Konf"}))
        pupil.personal[P::Religion] = ReligionCode(*religion);
    pupil.personal[P::Strasse] = readGroup(t, rec, {"STRASSE"});
    pupil.personal[P::PLZ] = readGroup(t, rec, {"PLZ"});
    pupil.personal[P::Ort] = readGroup(t, rec, {"ORT"});
    auto phone = readGroup(t, rec, {"TELEFON"});
    const QString areaCode = text(readGroup(t, rec, {"VORWAHL"}));
    if (!areaCode.isEmpty())
        phone = areaCode + QLatin1Char('-') + text(phone);
    pupil.personal[P::Telefon] = phone;
    auto fax = readGroup(t, rec, {"FAX", "TELEFAX"});
    const QString faxCode = text(readGroup(t, rec, {"VORWAHLFAX"}));
    if (!faxCode.isEmpty())
        fax = faxCode + QLatin1Char('-') + text(fax);
    pupil.personal[P::Fax] = fax;
    pupil.personal[P::EMail] = readGroup(t, rec, {"EMAIL"});
    const auto eb1Name = readGroup(t, rec, {"EB1Name"});
    const auto eb1Vorname = readGroup(t, rec, {"EB1Vorname"});
    if (eb1Name || eb1Vorname)
        pupil.personal[P::EB1] = P::guardian(text(eb1Vorname), text(eb1Name));
    const auto eb2Name = readGroup(t, rec, {"EB2Name"});
    const auto eb2Vorname = readGroup(t, rec, {"EB2Vorname"});
    if (eb2Name || eb2Vorname)
        pupil.personal[P::EB2] = P::guardian(text(eb2Vorname), text(eb2Name));

    if (!ok || stufe < 1)
        stufe = ClassLevel(pupil.klasse.trimmed());
    pupil.stufe = IntOrText(stufe, QString());

    if (pupil.name.isEmpty() || pupil.vorname.isEmpty())
        return false;
    return classFilter == allClasses() || pupil.klasse == classFilter;
}

PupilImportResult run(GradeDocument &doc, const DbfReader &table, const QString &classFilter,
                      const std::function<bool()> &stop, const std::function<void(int)> &progress)
{
    PupilImportResult result;
    PupilMasterData pupil;
    const bool hasGender =
        table.fieldIndex(QStringLiteral("Geschlecht")) >= 0 || table.fieldIndex(QStringLiteral("Sex")) >= 0;
    for (int rec = 0; rec < table.recordCount(); ++rec) {
        if (table.isDeleted(rec)) {
            if (progress)
                progress(rec);
            continue;
        }
        bool stopNow = false;
        if (!readRecord(table, rec, classFilter, pupil)) {
            result.log.append(QStringLiteral("*** Datenfehler ***"));
        } else {
            result.log.append(pupil.vorname + QLatin1Char(' ') + pupil.name + QLatin1Char(':'));
            // A new pupil gets the record's values with their defaults ("M" without a gender field, no level
            // when neither the table nor the class name gives one); a pupil already there keeps those cells.
            PupilMasterData known = pupil;
            // an empty gender field gives "W" for a new pupil; one already there keeps the gender set for him
            if (!hasGender || trimControl(text(readGroup(table, rec, {"Geschlecht", "Sex"}))).isEmpty())
                known.geschlecht.reset();
            if (known.stufe && known.stufe->isEmpty())
                known.stufe.reset();
            const PupilPlacement::Placed p = PupilPlacement::importPupil(doc, known, true, &pupil);
            if (p.isNew) {
                ++result.inserted;
                result.log.append(QStringLiteral("  - Schülerdaten neu eingefügt"));
            } else {
                ++result.found;
                result.log.append(QStringLiteral("  - Schülerdaten bereits vorhanden"));
            }
            stopNow = stop && stop();
        }
        if (progress)
            progress(rec);
        if (stopNow)
            break;
    }
    if (result.inserted + result.found > 0)
        doc.setModified();
    return result;
}

} // namespace kv::DbasePupilImport
