/*
 * Computes every text a report prints for one grade document, one pupil row and the pupil and
 * school records, and only reads the document. The word-processor merge takes the lists from
 * fixedFields, columnFields and annotationMarks, and asks emptyFieldFiller for each field it left
 * unfilled. Report-engine templates call variable, which splits the name at '.' and hands it to
 * reportVariable, pupilVariable or otherVariable by prefix. m_listRow chooses the row through
 * variableRow: the current record's row for a class list, m_row for a single report. m_today is
 * taken once at construction, so every date text of one instance prints the same day unless setDay
 * changes it.
 */
#include "reportcore/ReportValues.h"

#include "core/GradeDocument.h"
#include "core/KVProg.h"
#include "core/KVText.h"
#include "core/kvPersonal.h"
#include "core/kvSchule.h"
#include "reportcore/KVWPT.h"
#include "textmodules/TextVariables.h"
#include "wp/model/WpTextObject.h"
#include "wp/render/WpRichText.h"

#include <QFileInfo>
#include <QRandomGenerator>
#include <QTime>

namespace kv {

namespace {

// Appended to column keys in columnFields unless the key already contains it anywhere, so
// "Note_DE" becomes "Note_DE@zeugnis" and "Note_DE@zeugnis" stays as it is.
const QString ZeugnisSuffix = QStringLiteral("@zeugnis");
// The filler of columnFields only; reportVariable and emptyFieldFiller use the filler texts the
// document holds.
const QString StruckOut = QStringLiteral("----");

// An unset date prints as empty, the empty mask the pupil dialog stores ("  .  .    ") included.
QString dateForPrint(const QString &text)
{
    // The trimmed text is used only for the checks; a date that counts as set is returned
    // untrimmed, and a text of blanks only comes back unchanged.
    const QString t = text.trimmed();
    if (t.isEmpty())
        return text;
    if (IsBlankDate(t))
        return QString();
    const QDate d = ParseDate(t);
    if (d.isValid() && !isDateSet(d))
        return QString();
    if (t == QLatin1String("00.00.0000") || t == QLatin1String("0"))
        return QString();
    return text;
}

// Case-insensitive, so "zeugnis.klasse" matches "Zeugnis.Klasse".
bool sameName(const QString &a, const char *b)
{
    return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
}

// The fixed names of the prefix "Zeugnis", in the order of kReportNames.
enum class ReportName {
    // fixedReportName returns an index into kReportNames and reportVariable casts it to this enum,
    // so both lists must keep the same order; the static_assert below checks only their lengths.
    Halbjahr,
    HJ,
    Halbjahr12,
    HJ1SJ,
    HJSJZeugnis,
    Schuljahr,
    Stufe,
    Schulbesuchsjahr,
    Schulform,
    Klasse,
    Lehrer,
    Klassenlehrer,
    Ausstellungsdatum,
    Ausstellungsort,
    UnterschriftKL,
    UnterschriftSL,
    Unterrichtsbeginn,
    Konferenzdatum,
    Elternsprechtag,
    Notendurchschnitt,
    NotendurchschnittPFWPF,
    NotendurchschnittDEMAEN,
    NotendurchschnittD2,
    NotendurchschnittD3,
    NotendurchschnittGS1,
    NotendurchschnittGS2,
    NotenAnzahl1,
    NotenAnzahl2,
    NotenAnzahl3,
    NotenAnzahl4,
    NotenAnzahl5,
    NotenAnzahl6,
    AbschlussTXT,
    SLETXT,
    SLETXTB,
    ADatenfeld,
    AZeugnisdaten
};
const char *const kReportNames[] = {
    "Zeugnis.Halbjahr",
    "Zeugnis.HJ",
    "Zeugnis.Halbjahr12",
    "Zeugnis.HJ1SJ",
    "Zeugnis.HJSJZeugnis",
    "Zeugnis.Schuljahr",
    "Zeugnis.Stufe",
    "Zeugnis.Schulbesuchsjahr",
    "Zeugnis.Schulform",
    "Zeugnis.Klasse",
    "Zeugnis.Lehrer",
    "Zeugnis.Klassenlehrer",
    "Zeugnis.Ausstellungsdatum",
    "Zeugnis.Ausstellungsort",
    "Zeugnis.UnterschriftKL",
    "Zeugnis.UnterschriftSL",
    "Zeugnis.Unterrichtsbeginn",
    "Zeugnis.Konferenzdatum",
    "Zeugnis.Elternsprechtag",
    "Zeugnis.Notendurchschnitt",
    "Zeugnis.NotendurchschnittPFWPF",
    "Zeugnis.NotendurchschnittDEMAEN",
    "Zeugnis.NotendurchschnittD2",
    "Zeugnis.NotendurchschnittD3",
    "Zeugnis.NotendurchschnittGS1",
    "Zeugnis.NotendurchschnittGS2",
    "Zeugnis.NotenAnzahl1",
    "Zeugnis.NotenAnzahl2",
    "Zeugnis.NotenAnzahl3",
    "Zeugnis.NotenAnzahl4",
    "Zeugnis.NotenAnzahl5",
    "Zeugnis.NotenAnzahl6",
    "Zeugnis.AbschlussTXT",
    "Zeugnis.SLETXT",
    "Zeugnis.SLETXTB",
    "Zeugnis.ADatenfeld",
    "Zeugnis.AZeugnisdaten",
};
static_assert(sizeof(kReportNames) / sizeof(kReportNames[0]) == size_t(ReportName::AZeugnisdaten) + 1);

// Index of a fixed "Zeugnis." name (letter case does not count), -1 for a field key.
int fixedReportName(const QString &name)
{
    // Linear scan, first match wins; a field key such as "Zeugnis.Note_DE" matches nothing and
    // gives -1.
    for (size_t i = 0; i < sizeof(kReportNames) / sizeof(kReportNames[0]); ++i)
        if (sameName(name, kReportNames[i]))
            return int(i);
    return -1;
}

} // namespace

// m_hasPupil stays false and m_row stays -1, so every pupil value reads empty.
ReportValues::ReportValues(const GradeDocument &document)
    : m_doc(&document), m_school(document.SchoolRecord()), m_today(today())
{}

namespace {

// The rows above the first pupil hold the column titles, keys, kinds and descriptions, no pupil's values: the
// current cell stays there in a class without pupils.
int pupilRowOrNone(int row)
{
    // A title row gives -1, so both cell and the pupil record read no pupil values from it.
    return row >= FirstPupilRow ? row : -1;
}

} // namespace

// PupilRecord gets the same -1 for a title row that the delegated constructor stores in m_row.
ReportValues::ReportValues(const GradeDocument &document, int row)
    : ReportValues(document, row, document.PupilRecord(pupilRowOrNone(row)), document.SchoolRecord())
{}

// m_hasPupil is true even when the row maps to -1, which is why fixedFields still joins the name;
// the empty name and first name then give " ".
ReportValues::ReportValues(const GradeDocument &document, int row, const TKVSchueler &pupil, const TKVSchule &school)
    : m_doc(&document), m_row(pupilRowOrNone(row)), m_hasPupil(true), m_pupil(pupil), m_school(school), m_today(today())
{}

QString ReportValues::cell(int col, int row) const
{
    // A negative row reads empty without asking the table.
    return row < 0 ? QString() : m_doc->table().text(col, row);
}

QString ReportValues::halbjahr12(int halbjahr)
{
    // Only 1 gives "1."; 2, 0 or any other value gives "1. und 2.".
    return halbjahr == 1 ? QStringLiteral("1.") : QStringLiteral("1. und 2.");
}

QString ReportValues::hj1sj(int halbjahr)
{
    return halbjahr == 1 ? QStringLiteral("1. Halbjahr") : QStringLiteral("Schuljahr");
}

QList<ReportValues::Field> ReportValues::fixedFields() const
{
    const GradeDocument &g = *m_doc;
    // a pupil row outside the table reads empty texts like a form without pupil data, except the joined name
    auto pupilCell = [&](int col) {
        // isValid on column 0 checks the row alone, so a row of -1 or one past the end gives empty
        // texts for every pupil column.
        return m_hasPupil && m_doc->table().isValid(0, m_row) ? cell(col, m_row) : QString();
    };
    const QString name = pupilCell(spName);
    const QString vorname = pupilCell(spVorname);
    const QString stufe = pupilCell(spStufe);
    // For half-year 2 this gives "2." for "Halbjahr@zeugnis" and "2" for "HJ@zeugnis".
    const QString halbjahr = QString::number(g.Halbjahr);
    QList<Field> fields = {
        {QStringLiteral("Schulname1@schule"), g.Schulname1},
        {QStringLiteral("Schulname2@schule"), g.Schulname2},
        {QStringLiteral("Schulname3@schule"), g.Schulname3},
        {QStringLiteral("Schuljahr@zeugnis"), g.Schuljahr},
        {QStringLiteral("Halbjahr@zeugnis"), halbjahr + QLatin1Char('.')},
        {QStringLiteral("HJ@zeugnis"), halbjahr},
        {QStringLiteral("Halbjahr12@zeugnis"), halbjahr12(g.Halbjahr)},
        {QStringLiteral("HJ1SJ@zeugnis"), hj1sj(g.Halbjahr)},
        {QStringLiteral("SNR@schueler"), pupilCell(spSNR)},
        {QStringLiteral("Name@schueler"), name},
        {QStringLiteral("Vorname@schueler"), vorname},
        {QStringLiteral("VornameName@schueler"), m_hasPupil ? vorname + QLatin1Char(' ') + name : QString()},
        {QStringLiteral("Geburtsdatum@schueler"), dateForPrint(pupilCell(spGeburtstag))},
        {QStringLiteral("Geburtsort@schueler"), pupilCell(spGeburtsort)},
        {QStringLiteral("Schulform@zeugnis"), pupilCell(spSchulform)},
        {QStringLiteral("Stufe@zeugnis"), stufe},
        {QStringLiteral("Schulbesuchsjahr@zeugnis"), stufe},
        {QStringLiteral("Klasse@zeugnis"), pupilCell(spKlasse)},
        {QStringLiteral("Ausstellungsdatum@zeugnis"), dateForPrint(g.Ausstellungsdatum)},
        {QStringLiteral("Ausstellungsort@zeugnis"), g.Ausstellungsort},
    };
    // Appended only when not empty, so the form keeps its own text there; an unset date counts as
    // empty after dateForPrint.
    const Field optional[] = {
        {QStringLiteral("UnterschriftKL@zeugnis"), g.UnterschriftKL},
        {QStringLiteral("UnterschriftSL@zeugnis"), g.UnterschriftSL},
        {QStringLiteral("Unterrichtsbeginn@zeugnis"), dateForPrint(g.Unterrichtsbeginn)},
        {QStringLiteral("Konferenzdatum@zeugnis"), dateForPrint(g.Konferenzdatum)},
    };
    for (const Field &f : optional)
        if (!f.value.isEmpty())
            fields.append(f);
    return fields;
}

QList<ReportValues::Field> ReportValues::columnFields() const
{
    QList<Field> fields;
    const GradeTable &t = m_doc->table();
    // No pupil or a row outside the table: the merge gets no column fields at all.
    if (!m_hasPupil || !t.isValid(0, m_row))
        return fields;
    const GradeDocument &g = *m_doc;
    // Columns before fixedCols are skipped; each later column's key comes from its rowFeldname
    // row.
    for (int c = t.fixedCols(); c < t.colCount(); ++c) {
        QString key = t.text(c, rowFeldname);
        if (!key.contains(ZeugnisSuffix))
            key += ZeugnisSuffix;
        QString value = t.text(c, m_row);
        // A key containing "Note_" is treated as a grade even if it also contains "Text_", since
        // this test comes first.
        if (key.contains(QLatin1String("Note_"))) {
            value = GradeText(value, g.NotenAlsTextDrucken, true);
            if (g.EntwertungLeerfelder && value.isEmpty())
                value = StruckOut;
        } else if (key.contains(QLatin1String("Text_"))) {
            if (g.EntwertungLeerfelder && value.isEmpty())
                value = StruckOut;
            // The mark is the fixed string " •/•", so "Gut" prints "Gut •/•"; the filler "----"
            // gets no mark.
            if (g.TextEndeZeichen && !value.isEmpty() && value != StruckOut)
                value += QStringLiteral(" \u2022/\u2022");
        }
        fields.append({key, value});
    }
    return fields;
}

QList<ReportValues::Field> ReportValues::annotationMarks(bool trimmed) const
{
    QList<Field> marks;
    const GradeTable &t = m_doc->table();
    if (!m_hasPupil || !t.isValid(0, m_row))
        return marks;
    for (int c = t.fixedCols(); c < t.colCount(); ++c) {
        // 0 means no annotation; 99 gives "*)", any other value n gives "*n)", so 2 gives "*2)".
        const int mark = t.mark(c, m_row);
        if (mark == 0)
            continue;
        // The bookmark name comes from the column's rowFachkuerzel row.
        QString name = QStringLiteral("A_") + t.text(c, rowFachkuerzel);
        if (trimmed)
            name = trimControl(name);
        marks.append({name, mark == 99 ? QStringLiteral("*)") : QStringLiteral("*%1)").arg(mark)});
    }
    return marks;
}

std::optional<QString> ReportValues::emptyFieldFiller(const QString &fieldName, const QString &text) const
{
    const GradeDocument &g = *m_doc;
    // "Feld" always keeps its text, and nothing is filled while empty fields are not struck out.
    if (fieldName == QLatin1String("Feld") || !g.EntwertungLeerfelder)
        return std::nullopt;
    // The part before the first '@', so "Note_DE@zeugnis" gives "Note_DE".
    const QString part = GetField(fieldName, QLatin1Char('@'), 1);
    // trimming takes blanks and control characters, not a non-breaking space that a form keeps in a field
    if (part.startsWith(QLatin1String("Note_")) || part.startsWith(QLatin1String("Kurs_"))) {
        if (trimControl(text).isEmpty())
            return g.LeerfelderNotenZ;
    } else if (part.startsWith(QLatin1String("Text_"))) {
        if (text.isEmpty())
            return g.LeerfelderTextZ;
    } else if (part.startsWith(QLatin1String("Fach_"))) {
        if (trimControl(text).isEmpty())
            return g.LeerfelderFachZ;
    } else if (part.left(3) == QLatin1String("FTG") || part.left(3) == QLatin1String("FST")) {
        bool ok = false;
        // "" and "x" do not parse and "-1" is negative, so they get the grade filler; "3" keeps
        // its text.
        const int n = text.toInt(&ok);
        if (!ok || n < 0)
            return g.LeerfelderNotenZ;
    }
    return std::nullopt;
}

QString ReportValues::markSuffix(int mark) const
{
    // 2 gives " <sup>2)</sup>"; 0 or a negative mark gives nothing.
    if (mark == 99)
        return QStringLiteral(" <sup>*)</sup>");
    if (mark > 0)
        return QStringLiteral(" <sup>%1)</sup>").arg(mark);
    return QString();
}

std::optional<QVariant> ReportValues::variable(const QString &name, bool markup) const
{
    // "Zeugnis.Note_DE" gives prefix "Zeugnis" and key "Note_DE"; these prefix tests are
    // case-sensitive, while the names inside each group compare without case.
    const QString prefix = GetField(name, QLatin1Char('.'), 1);
    const QString key = GetField(name, QLatin1Char('.'), 2);
    std::optional<QVariant> value;
    QString mark;
    if (prefix == QLatin1String("Zeugnis"))
        value = reportVariable(name, key, &mark);
    else if (prefix == QLatin1String("Schueler"))
        value = pupilVariable(name);
    else
        value = otherVariable(name, prefix, key);
    // Only strings are escaped and get the mark; the integers of "Auswahl" come back as they are.
    // The mark is appended after escaping, so its tags stay markup.
    if (!value || value->typeId() != QMetaType::QString)
        return value;
    return (markup ? value->toString().toHtmlEscaped() : value->toString()) + mark;
}

std::optional<QVariant> ReportValues::otherVariable(const QString &name, const QString &prefix,
                                                    const QString &key) const
{
    const GradeDocument &g = *m_doc;
    if (prefix == QLatin1String("Schule")) {
        if (sameName(name, "Schule.Schulname1"))
            return g.Schulname1;
        if (sameName(name, "Schule.Schulname2"))
            return g.Schulname2;
        if (sameName(name, "Schule.Schulname3"))
            return g.Schulname3;
        if (sameName(name, "Schule.Schuljahr"))
            return g.Schuljahr;
        if (sameName(name, "Schule.Halbjahr"))
            return QString::number(g.Halbjahr) + QLatin1Char('.');
        if (sameName(name, "Schule.HJ"))
            return QString::number(g.Halbjahr);
        return std::nullopt;
    }
    if (prefix == QLatin1String("Auswahl")) {
        if (sameName(key, "Klasse"))
            return g.AuswahlKlasse;
        if (sameName(key, "Stufe"))
            return g.AuswahlStufe;
        if (sameName(key, "Schulform"))
            return g.AuswahlSchulform;
        if (sameName(key, "Schuljahr"))
            return g.AuswahlSchuljahr;
        // 3 prints "1+2"; any other half-year is returned as an integer.
        if (sameName(key, "Halbjahr"))
            return g.AuswahlHalbjahr == 3 ? QVariant(QStringLiteral("1+2")) : QVariant(g.AuswahlHalbjahr);
        return std::nullopt;
    }
    // Names without a known prefix are compared whole.
    if (sameName(name, "Datum"))
        return DateText(QStringLiteral("dd.mm.yyyy"), m_today);
    if (sameName(name, "PName"))
        return Prog().ProductName;
    if (sameName(name, "PVersion"))
        return Prog().ProductVersion;
    return std::nullopt;
}

std::optional<QVariant> ReportValues::reportVariable(const QString &name, const QString &key, QString *markText) const
{
    const GradeDocument &g = *m_doc;
    const int row = variableRow();
    // the grade-table field named by the key
    QString text;
    int mark = 0;
    if (m_hasPupil) {
        // Text and annotation mark of the field named by the key, read at the list row in list
        // mode and at the report row otherwise; a negative row gives an empty cell value.
        const TKVZellwert value = row < 0 ? TKVZellwert{} : g.GetCellAndMarkByKey(row, key);
        text = value.Text;
        mark = value.Anmerkung;
    }
    QString value;
    // A list prints the raw cell text with no fillers; only "Note_" names get their mark.
    if (isList()) {
        value = text;
        if (name.contains(QLatin1String("Note_")))
            *markText = markSuffix(mark);
        // With a level format set, a non-empty behaviour text replaces the work or social
        // behaviour grade by its level and drops the mark.
        if (g.AVSVStufenFormat > 0) {
            auto level = [&](const char *textKey) {
                const QString behaviour = g.GetCellByKey(row, QLatin1String(textKey));
                if (!behaviour.isEmpty()) {
                    value = AVSVLevel(behaviour, g.AVSVStufenFormat);
                    markText->clear();
                }
            };
            if (key == QLatin1String("Note_AV") || key == QLatin1String("KZ_AV"))
                level("Text_Arbeitsverhalten");
            else if (key == QLatin1String("Note_SV") || key == QLatin1String("KZ_SV"))
                level("Text_Sozialverhalten");
        }
    } else if (name.contains(QLatin1String("Note_"))) {
        // A single report prints the grade as text or digit as the document asks, then the filler
        // when empty, then the mark.
        value = GradeText(text, g.NotenAlsTextDrucken, true);
        if (g.EntwertungLeerfelder && value.isEmpty())
            value = g.LeerfelderNotenZ;
        *markText = markSuffix(mark);
    } else if (name.contains(QLatin1String("Text_"))) {
        value = text;
        if (g.EntwertungLeerfelder && value.isEmpty())
            value = g.LeerfelderTextZ;
        // The document's own text-end mark, not added to the filler.
        if (g.TextEndeZeichen && !value.isEmpty() && value != g.LeerfelderTextZ)
            value += QLatin1Char(' ') + g.TextEndeZeichenZ;
    } else if (name.contains(QLatin1String("Fach_"))) {
        value = text;
        if (g.EntwertungLeerfelder && value.isEmpty())
            value = g.LeerfelderFachZ;
    } else if (name.contains(QLatin1String("AM_"))) {
        value = text;
    } else {
        // Keys of no known kind get the grade filler when empty, while "AM_" keys do not.
        value = text;
        if (g.EntwertungLeerfelder && value.isEmpty())
            value = g.LeerfelderNotenZ;
    }

    // fixed names replace the field value
    const int fixed = fixedReportName(name);
    // Field keys return here; for a fixed name the value worked out above is discarded and the
    // mark cleared.
    if (fixed < 0)
        return value;
    markText->clear();
    auto average = [&](double (GradeDocument::*of)(int) const) {
        // Averages are taken at the variable row; a negative row prints empty.
        return row < 0 ? QString() : FormatOrEmpty(QStringLiteral("%.1f"), (g.*of)(row));
    };
    auto byKey = [&](const char *cellKey) { return row < 0 ? QString() : g.GetCellByKey(row, QLatin1String(cellKey)); };
    auto reportCell = [&](int col) { return m_hasPupil ? cell(col, m_row) : QString(); };
    switch (ReportName(fixed)) {
    case ReportName::Halbjahr:
        return QString::number(g.Halbjahr) + QLatin1Char('.');
    case ReportName::HJ:
        return QString::number(g.Halbjahr);
    case ReportName::Halbjahr12:
        return halbjahr12(g.Halbjahr);
    case ReportName::HJ1SJ:
        return hj1sj(g.Halbjahr);
    case ReportName::HJSJZeugnis:
        return ReportTypeName(g.Halbjahr);
    case ReportName::Schuljahr:
        return g.Schuljahr;
    case ReportName::Stufe:
    case ReportName::Schulbesuchsjahr:
        return reportCell(spStufe);
    case ReportName::Schulform:
        return reportCell(spSchulform);
    case ReportName::Klasse:
        return reportCell(spKlasse);
    case ReportName::Lehrer:
    case ReportName::Klassenlehrer:
        return g.Lehrer;
    case ReportName::Ausstellungsdatum:
        return dateForPrint(g.Ausstellungsdatum);
    case ReportName::Ausstellungsort:
        return g.Ausstellungsort;
    case ReportName::UnterschriftKL:
        return g.UnterschriftKL;
    case ReportName::UnterschriftSL:
        return g.UnterschriftSL;
    case ReportName::Unterrichtsbeginn:
        return dateForPrint(g.Unterrichtsbeginn);
    case ReportName::Konferenzdatum:
        return dateForPrint(g.Konferenzdatum);
    case ReportName::Elternsprechtag:
        return g.Elternsprechtag;
    case ReportName::Notendurchschnitt:
        return average(&GradeDocument::Notendurchschnitt);
    case ReportName::NotendurchschnittPFWPF:
        return average(&GradeDocument::NotendurchschnittPFWPF);
    case ReportName::NotendurchschnittDEMAEN:
    case ReportName::NotendurchschnittD2:
        return average(&GradeDocument::NotendurchschnittDEMAEN);
    case ReportName::NotendurchschnittD3:
        return average(&GradeDocument::NotendurchschnittD3);
    case ReportName::NotendurchschnittGS1:
        return average(&GradeDocument::NotendurchschnittGS1);
    case ReportName::NotendurchschnittGS2:
        return average(&GradeDocument::NotendurchschnittGS2);
    case ReportName::NotenAnzahl1:
    case ReportName::NotenAnzahl2:
    case ReportName::NotenAnzahl3:
    case ReportName::NotenAnzahl4:
    case ReportName::NotenAnzahl5:
    case ReportName::NotenAnzahl6: {
        // The grade counted is the offset from NotenAnzahl1 plus one: NotenAnzahl3 gives 3.
        const int grade = fixed - int(ReportName::NotenAnzahl1) + 1;
        return row < 0 ? QString() : IntOrText(g.NotenAnzahl(row, grade), QString());
    }
    case ReportName::AbschlussTXT:
        return GraduationText(byKey("AbschlussKZ"));
    case ReportName::SLETXT:
        return SchoolTypeName(byKey("SLE"));
    case ReportName::SLETXTB:
        return SchoolTypeGenitive(byKey("SLE"));
    case ReportName::ADatenfeld:
        return g.AuswahlDatenfeld;
    case ReportName::AZeugnisdaten:
        // The column chosen by AuswahlSpalte, read at the variable row.
        return m_hasPupil ? cell(g.AuswahlSpalte, row) : QString();
    }
    return value;
}

std::optional<QVariant> ReportValues::pupilVariable(const QString &name) const
{
    const GradeDocument &g = *m_doc;
    const int row = variableRow();
    // Compared without case; only the birth date passes through dateForPrint.
    const std::pair<const char *, int> columns[] = {
        {"Schueler.SNR", spSNR},
        {"Schueler.Schulform", spSchulform},
        {"Schueler.Stufe", spStufe},
        {"Schueler.Klasse", spKlasse},
        {"Schueler.Name", spName},
        {"Schueler.Vorname", spVorname},
        {"Schueler.NameVorname", spSchueler},
        {"Schueler.Geschlecht", spGeschlecht},
        {"Schueler.Geburtsdatum", spGeburtstag},
        {"Schueler.Geburtsort", spGeburtsort},
    };
    for (const auto &[columnName, col] : columns)
        if (sameName(name, columnName))
            return col == spGeburtstag ? dateForPrint(cell(col, row)) : cell(col, row);
    // The key after "Schueler." is passed as written in this list, whatever case the template
    // used.
    for (const char *personal : {"Religion", "Staat", "Strasse", "PLZ", "Ort", "Telefon", "Fax", "EMail", "EB1", "EB2"})
        if (name.compare(QLatin1String("Schueler.") + QLatin1String(personal), Qt::CaseInsensitive) == 0)
            return row < 0 ? QString() : g.GetPersonalField(row, QLatin1String(personal));
    // ASCII upper case, so "m" and "M" give "Der Schüler"; anything else, an empty cell included,
    // gives "Die Schülerin".
    if (sameName(name, "Schueler.DerDieSchuelerIn"))
        return asciiUpper(cell(spGeschlecht, row)) == QLatin1String("M") ? QStringLiteral("Der Schüler")
                                                                         : QStringLiteral("Die Schülerin");
    // Known but always empty, so a template asking for it gets "" rather than no value.
    if (sameName(name, "Schueler.NichtVersetzt"))
        return QString();
    if (sameName(name, "Schueler.Abschluss"))
        return row < 0 ? QString() : g.GetCellByKey(row, QStringLiteral("AbschlussKZ"));
    return std::nullopt;
}

QString ReportValues::replaceTextVariables(const QString &text) const
{
    // Uses the records and day held here, so the same texts come out for every call on one
    // instance.
    return TextVariables::replace(text, m_pupil, m_school, SchulPersonal(), m_today);
}

std::optional<QString> ReportValues::textObjectText(const QString &name) const
{
    const int halfYear = HalfYearOf(m_today);
    // Exact, case-sensitive names; the dates come from m_today, but "ZEIT" reads the clock at each
    // call.
    if (name == QLatin1String("DATUM"))
        return DateText(QStringLiteral("d.m.yyyy"), m_today);
    if (name == QLatin1String("DATUM_LANG"))
        return DateText(QStringLiteral("d. mmmm yyyy"), m_today);
    if (name == QLatin1String("WOCHENTAG"))
        return DateText(QStringLiteral("dddd"), m_today);
    if (name == QLatin1String("ZEIT"))
        return QTime::currentTime().toString(QStringLiteral("hh:mm"));
    if (name == QLatin1String("JAHR"))
        return DateText(QStringLiteral("yyyy"), m_today);
    if (name == QLatin1String("MONAT"))
        return DateText(QStringLiteral("mmmm"), m_today);
    if (name == QLatin1String("SCHULJAHR"))
        return SchoolYearText(m_today);
    if (name == QLatin1String("HALBJAHR"))
        return QString::number(halfYear);
    if (name == QLatin1String("HALBJAHR12"))
        return halbjahr12(halfYear);
    // bounded(10) gives 0 to 9 and bounded(100) gives 0 to 99, drawn anew at each call.
    if (name == QLatin1String("RANDOM10"))
        return QString::number(QRandomGenerator::global()->bounded(10));
    if (name == QLatin1String("RANDOM100"))
        return QString::number(QRandomGenerator::global()->bounded(100));
    return std::nullopt;
}

std::optional<QString> ReportValues::textObjectText(const wp::WpTextObject &object, wp::WpRichText &report,
                                                    const QString &formFile) const
{
    const QString &name = object.name;
    // A check box is answered for text objects and custom objects; every other name only for text
    // objects.
    if (name == QLatin1String("FORMCHECKBOX")) {
        // check boxes kept the glyph for objects of either kind before text fields were answered
        if (object.type != wp::wpobjTextObject && object.type != wp::wpobjCustom)
            return std::nullopt;
        QFont font;
        QString glyph;
        GetCheckboxText(font, object, glyph);
        return glyph;
    }
    if (object.type != wp::wpobjTextObject)
        return std::nullopt;
    if (name == QLatin1String("DATEINAME"))
        return formFile.isEmpty() ? QString() : QFileInfo(formFile).fileName();
    if (name == QLatin1String("SEITENZAHL"))
        return QString::number(report.fieldPageCount());
    if (name == QLatin1String("WORTZAHL"))
        return QString::number(report.wordCount());
    // Names not handled above fall through to the date, school-year and random fields.
    return textObjectText(name);
}

} // namespace kv
