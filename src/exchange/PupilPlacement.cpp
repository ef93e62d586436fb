#include "exchange/PupilPlacement.h"

#include "core/GradeDocument.h"
#include "core/KVText.h"

namespace kv {

void PupilMasterData::setBirthDate(const QDate &date)
{
    // dates up to 9 January 1900 count as none (a day count of 10 or less)
    if (isDateSet(date) && dateToSerial(date) > 10)
        geburtstag = DateText(QString(), date);
    else
        geburtstag.reset();
}

QString PupilMasterData::guardian(const QString &firstName, const QString &surname)
{
    return firstName + QLatin1Char(' ') + surname;
}

namespace PupilPlacement {

Placed place(GradeDocument &doc, const QString &klasse, const QString &name, const QString &vorname,
             const QString &geburtstag)
{
    Placed p;
    p.row = doc.FindPupilRow(trimControl(name), trimControl(vorname), geburtstag, trimControl(klasse));
    if (p.row >= FirstPupilRow)
        return p;
    GradeTable &t = doc.table();
    if (t.colCount() < PupilColumnCount)
        t.setColCount(PupilColumnCount);
    p.row = qMax(t.rowCount(), int(FirstPupilRow));
    t.setRowCount(p.row + 1);
    t.setCurrentRow(p.row);
    p.isNew = true;
    return p;
}

void write(GradeDocument &doc, int row, const PupilMasterData &pupil)
{
    GradeTable &t = doc.table();
    const auto set = [&](int col, const std::optional<QString> &value) {
        if (value)
            t.setText(col, row, *value);
    };
    const QString name = trimControl(pupil.name);
    const QString vorname = trimControl(pupil.vorname);
    set(spSNR, pupil.snr);
    set(spSchulform, pupil.schulform);
    set(spStufe, pupil.stufe);
    t.setText(spKlasse, row, trimControl(pupil.klasse));
    t.setText(spName, row, name);
    t.setText(spVorname, row, vorname);
    t.setText(spSchueler, row, name + QStringLiteral(", ") + vorname);
    set(spGeschlecht, pupil.geschlecht);
    if (pupil.geburtstag && !pupil.geburtstag->isEmpty())
        t.setText(spGeburtstag, row, *pupil.geburtstag);
    set(spGeburtsort, pupil.geburtsort);

    bool anyPart = false;
    for (const auto &part : pupil.personal)
        anyPart = anyPart || part.has_value();
    if (!anyPart)
        return;
    QStringList parts = t.text(spPersonaldaten, row).split(QLatin1Char('#'));
    while (parts.size() < PupilMasterData::PersonalCount)
        parts.append(QString());
    for (int i = 0; i < PupilMasterData::PersonalCount; ++i) {
        if (pupil.personal[i]) {
            QString v = *pupil.personal[i];
            parts[i] = v.replace(QLatin1Char('#'), QLatin1Char(' '));
        }
    }
    t.setText(spPersonaldaten, row, parts.mid(0, PupilMasterData::PersonalCount).join(QLatin1Char('#')));
}

void applyEnglishRule(GradeDocument &doc, int row)
{
    if (!doc.Zeugnisformular.contains(QLatin1String("ZNI Zeugnis GS 3-4")))
        return;
    const int col = doc.FindSubjectColumnByLabel(QStringLiteral("F-FS1"));
    if (col >= 0)
        doc.SetCell(col, row, QStringLiteral("Englisch"));
}

Placed importPupil(GradeDocument &doc, const PupilMasterData &pupil, bool englishRule, const PupilMasterData *asNew)
{
    const Placed p = place(doc, pupil.klasse, pupil.name, pupil.vorname, pupil.geburtstag.value_or(QString()));
    write(doc, p.row, p.isNew && asNew ? *asNew : pupil);
    if (englishRule)
        applyEnglishRule(doc, p.row);
    return p;
}

} // namespace PupilPlacement
} // namespace kv
