#include "exchange/QuickPupilEntry.h"

#include "core/GradeDocument.h"
#include "core/KVText.h"
#include "core/kvSchule.h"
#include "exchange/PupilPlacement.h"

#include <optional>

namespace kv::QuickPupilEntry {

QString normaliseGender(const QString &entry)
{
    return entry.trimmed().toUpper() == QLatin1String("W") ? QStringLiteral("W") : QStringLiteral("M");
}

QString normaliseBirthDate(const QString &entry)
{
    PupilMasterData p;
    p.setBirthDate(ParseDate(entry.trimmed()));
    return p.geburtstag.value_or(QString());
}

QList<QStringList> splitTable(const QString &text)
{
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines = t.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    QList<QStringList> rows;
    for (const QString &line : lines)
        rows.append(line.split(QLatin1Char('\t')));
    return rows;
}

namespace {

// The school type every pupil of the class shares; "" when the class has none yet or its pupils differ.
QString sharedSchoolType(const GradeDocument &doc, const QString &klasse)
{
    const GradeTable &t = doc.table();
    std::optional<QString> shared;
    for (int row = FirstPupilRow; row < t.rowCount(); ++row) {
        if (t.text(spKlasse, row).trimmed().compare(klasse, Qt::CaseInsensitive) != 0)
            continue;
        const QString type = t.text(spSchulform, row).trimmed();
        if (shared && *shared != type)
            return QString();
        shared = type;
    }
    return shared.value_or(QString());
}

} // namespace

int transfer(GradeDocument &doc, const QList<QStringList> &rows)
{
    int placed = 0;
    for (const QStringList &cells : rows) {
        const auto cell = [&](int c) { return trimControl(cells.value(c)); };
        PupilMasterData p;
        p.klasse = cell(Klasse);
        p.name = cell(Name);
        p.vorname = cell(Vorname);
        if (p.name.isEmpty() || p.vorname.isEmpty())
            continue;
        p.geschlecht = cell(Geschlecht).toUpper();
        // the birth-date text is key and value as typed or pasted, also when empty
        p.geburtstag = cell(Geburtsdatum);
        p.geburtsort = cell(Geburtsort);
        // A new pupil gets the level of the class's leading digits and the school type the class shares; a
        // pupil found again keeps both.
        const QString schoolType = sharedSchoolType(doc, p.klasse);
        const PupilPlacement::Placed where =
            PupilPlacement::place(doc, p.klasse, p.name, p.vorname, p.geburtstag.value_or(QString()));
        if (where.isNew) {
            p.stufe = IntOrText(ClassLevel(p.klasse), QString());
            p.schulform = schoolType;
        } else {
            // An empty cell carries nothing: a class list pasted again without genders or birthplaces does not
            // wipe what the grade file knows of the pupils already there (a boy without gender reads as a girl).
            if (p.geschlecht->isEmpty())
                p.geschlecht.reset();
            if (p.geburtsort->isEmpty())
                p.geburtsort.reset();
        }
        PupilPlacement::write(doc, where.row, p);
        PupilPlacement::applyEnglishRule(doc, where.row);
        ++placed;
    }
    if (placed > 0)
        doc.setModified();
    return placed;
}

} // namespace kv::QuickPupilEntry
