// The values a report asks for: the report variables of report-engine templates in a report and in a list
// (plain and for memos that render markup), text variables for the row's pupil, and the text fields of forms.
#include "reportcore/ReportValues.h"
#include "core/GradeDocument.h"
#include "core/KVProg.h"
#include "core/KVText.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace kv;

namespace {

// Two pupils and the columns the variables read: grades, a course, a report text, the behaviour text, an
// annotation column and the graduation code.
struct Klasse
{
    GradeDocument doc;
    Klasse()
    {
        struct Col
        {
            const char *label, *key;
            int kind;
        };
        const Col cols[] = {{"DE", "Note_DE", 1},      {"MA", "Note_MA", 1},
                            {"EN", "Note_EN", 2},      {"K-MA", "Kurs_MA", 6},
                            {"T-AV", "Text_AV", 4},    {"AV", "Text_Arbeitsverhalten", 4},
                            {"AM", "AM_Bemerkung", 7}, {"Abschluss", "AbschlussKZ", 14}};
        GradeTable &t = doc.table();
        t.setSize(FirstSubjectCol + 8, FirstPupilRow + 2);
        for (int i = 0; i < 8; ++i) {
            t.setText(FirstSubjectCol + i, rowFachkuerzel, QString::fromUtf8(cols[i].label));
            t.setText(FirstSubjectCol + i, rowFeldname, QString::fromUtf8(cols[i].key));
            t.setText(FirstSubjectCol + i, rowFeldart, QString::number(cols[i].kind));
        }
        t.applyStandardFixedCounts();
        const char *pupils[2][8] = {{"1", "RS", "7", "7a", "Becker", "Anna", "Becker, Anna", "W"},
                                    {"2", "RS", "8", "8b", "Çelik", "Ben", "Çelik, Ben", "M"}};
        for (int p = 0; p < 2; ++p)
            for (int c = 0; c < 8; ++c)
                t.setText(c, FirstPupilRow + p, QString::fromUtf8(pupils[p][c]));
        t.setText(spPersonaldaten, 4, QStringLiteral("ev#D#Musterweg 1"));
        set(4, "Note_DE", "2-");
        set(4, "Note_MA", "2");
        set(4, "Note_EN", "2");
        set(4, "Text_AV", "Anna arbeitet sorgfältig.");
        set(4, "Text_Arbeitsverhalten", "Das Arbeitsverhalten verdient besondere Anerkennung.");
        set(5, "Note_EN", "3+");
        set(5, "Text_AV", "---------");
        t.setMark(doc.FindColumnByKey(QStringLiteral("Note_DE")), 4, 1);
        t.setMark(doc.FindColumnByKey(QStringLiteral("Note_MA")), 4, 99);
        doc.Schulname1 = QStringLiteral("Realschule am Musterweg");
        doc.Schuljahr = QStringLiteral("2025/2026");
        doc.Halbjahr = 2;
        doc.Lehrer = QStringLiteral("Frau Klein");
        doc.NotenAlsTextDrucken = true;
        doc.EntwertungLeerfelder = true;
        doc.TextEndeZeichen = true;
        doc.AuswahlHalbjahr = 3;
        doc.AuswahlStufe = 7;
        t.setCurrentCell(0, 5);
    }
    void set(int row, const char *key, const char *text)
    {
        doc.table().setText(doc.FindColumnByKey(QString::fromUtf8(key)), row, QString::fromUtf8(text));
    }
};

QString text(const std::optional<QVariant> &value)
{
    return value ? value->toString() : QStringLiteral("<unbekannt>");
}

} // namespace

TEST(ReportValues, VariablesOfAReport)
{
    Klasse k;
    const ReportValues anna(k.doc, 4);
    struct Case
    {
        const char *name, *expected;
    } cases[] = {
        {"Zeugnis.Note_DE", "gut <sup>1)</sup>"},
        {"Zeugnis.Note_MA", "gut <sup>*)</sup>"},
        {"Zeugnis.Kurs_MA", "---"},   // empty: the grade filler
        {"Zeugnis.Note_XY", "---"},   // no such column
        {"Zeugnis.AM_Bemerkung", ""}, // annotations stay empty
        {"Zeugnis.Text_AV", "Anna arbeitet sorgfältig. \u2022/\u2022"},
        {"Zeugnis.halbjahr", "2."},          // the name part in any case
        {"zeugnis.Halbjahr", "<unbekannt>"}, // the prefix exactly
        {"Zeugnis.HJ", "2"},
        {"Zeugnis.Halbjahr12", "1. und 2."},
        {"Zeugnis.HJ1SJ", "Schuljahr"},
        {"Zeugnis.HJSJZeugnis", "Jahreszeugnis"},
        {"Zeugnis.Klasse", "7a"},
        {"Zeugnis.Schulbesuchsjahr", "7"},
        {"Zeugnis.Klassenlehrer", "Frau Klein"},
        {"Zeugnis.Notendurchschnitt", "2,0"},
        {"Zeugnis.NotendurchschnittD3", ""}, // only German, maths and English: nothing left
        {"Zeugnis.NotenAnzahl2", "2"},       // "2-" counts as no grade
        {"Zeugnis.NotenAnzahl3", ""},
        {"Schueler.NameVorname", "Becker, Anna"},
        {"Schueler.DerDieSchuelerIn", "Die Schülerin"},
        {"Schueler.Religion", "ev"},
        {"Schueler.Strasse", "Musterweg 1"},
        {"Schueler.NichtVersetzt", ""},
        {"Schueler.Unbekannt", "<unbekannt>"},
        {"Schule.Schulname1", "Realschule am Musterweg"},
        {"Schule.Halbjahr", "2."},
        {"Schule.Ort", "<unbekannt>"},
        {"Auswahl.Halbjahr", "1+2"},
        {"Datum", "<datum>"},
        {"Unbekannt", "<unbekannt>"},
    };
    for (const Case &c : cases) {
        const QString expected = QString::fromUtf8(c.expected) == QLatin1String("<datum>")
                                     ? DateText(QStringLiteral("dd.mm.yyyy"), anna.day())
                                     : QString::fromUtf8(c.expected);
        EXPECT_EQ(text(anna.variable(QString::fromUtf8(c.name))), expected) << c.name;
    }
    const std::optional<QVariant> stufe = anna.variable(QStringLiteral("Auswahl.Stufe"));
    ASSERT_TRUE(stufe);
    EXPECT_EQ(stufe->typeId(), QMetaType::Int);
    EXPECT_EQ(stufe->toInt(), 7);

    // for a memo that renders markup the pupil's text is escaped and only the mark stays markup
    k.doc.table().setText(spName, 4, QStringLiteral("Becker & <b>Co</b>"));
    EXPECT_EQ(text(anna.variable(QStringLiteral("Schueler.Name"), true)),
              QStringLiteral("Becker &amp; &lt;b&gt;Co&lt;/b&gt;"));
    EXPECT_EQ(text(anna.variable(QStringLiteral("Schueler.Name"))), QStringLiteral("Becker & <b>Co</b>"));
    EXPECT_EQ(text(anna.variable(QStringLiteral("Zeugnis.Note_DE"), true)), QStringLiteral("gut <sup>1)</sup>"));

    // a report text that is the filler gets no end mark
    EXPECT_EQ(text(ReportValues(k.doc, 5).variable(QStringLiteral("Zeugnis.Text_AV"))), QStringLiteral("---------"));
    // without pupil data every pupil value is empty, unknown keys included
    const ReportValues none(k.doc);
    EXPECT_EQ(text(none.variable(QStringLiteral("Zeugnis.Note_DE"))), QStringLiteral("---"));
    EXPECT_EQ(text(none.variable(QStringLiteral("Zeugnis.Klasse"))), QString());
    EXPECT_EQ(text(none.variable(QStringLiteral("Schueler.Name"))), QString());
    EXPECT_EQ(text(none.variable(QStringLiteral("Zeugnis.AZeugnisdaten"))), QString());

    // dates that are not set print empty: the empty date of older files and the pupil dialog's empty mask
    k.doc.Konferenzdatum = QStringLiteral("30.12.1899");
    k.doc.Ausstellungsdatum = QStringLiteral("  .  .    ");
    k.doc.Unterrichtsbeginn = QStringLiteral("01.08.2025");
    k.doc.table().setText(spGeburtstag, 4, QStringLiteral("30.12.1899"));
    k.doc.table().setText(spGeburtstag, 5, QStringLiteral("  .  .    "));
    for (int row : {4, 5}) {
        for (const bool markup : {false, true}) {
            const ReportValues pupil(k.doc, row);
            EXPECT_EQ(text(pupil.variable(QStringLiteral("Schueler.Geburtsdatum"), markup)), QString()) << row;
            EXPECT_EQ(text(pupil.variable(QStringLiteral("Zeugnis.Konferenzdatum"), markup)), QString());
            EXPECT_EQ(text(pupil.variable(QStringLiteral("Zeugnis.Ausstellungsdatum"), markup)), QString());
            EXPECT_EQ(text(pupil.variable(QStringLiteral("Zeugnis.Unterrichtsbeginn"), markup)),
                      QStringLiteral("01.08.2025"));
        }
    }
}

// A class without pupils leaves the current cell in the title rows: they hold the column titles, keys and
// kinds, which are no pupil's values, so a list of such a class names no class "Klasse".
TEST(ReportValues, TitleRowsGiveNoPupilValues)
{
    Klasse k;
    for (int c = 0; c < PupilColumnCount; ++c)
        k.doc.table().setText(c, rowFachkuerzel, SchuelerspalteTitle(c));
    for (int row : {0, 1, 3}) {
        ReportValues values(k.doc, row);
        EXPECT_EQ(text(values.variable(QStringLiteral("Zeugnis.Klasse"))), QString()) << row;
        EXPECT_EQ(text(values.variable(QStringLiteral("Zeugnis.Stufe"))), QString()) << row;
        EXPECT_EQ(text(values.variable(QStringLiteral("Schueler.Name"))), QString()) << row;
        EXPECT_EQ(text(values.variable(QStringLiteral("Zeugnis.Note_DE"))), QStringLiteral("---")) << row;
        EXPECT_EQ(text(values.variable(QStringLiteral("Zeugnis.Notendurchschnitt"))), QString()) << row;
        EXPECT_EQ(values.replaceTextVariables(QStringLiteral("<Schülervorname>")), QString()) << row;
        for (const ReportValues::Field &f : values.fixedFields())
            if (f.name.endsWith(QLatin1String("@schueler")) || f.name == QLatin1String("Klasse@zeugnis") ||
                f.name == QLatin1String("Stufe@zeugnis"))
                EXPECT_TRUE(f.value.trimmed().isEmpty()) << row << " " << f.name.toStdString();
        EXPECT_TRUE(values.columnFields().isEmpty()) << row;
        // a list still reads its records' rows
        values.setListRow(FirstPupilRow);
        EXPECT_EQ(text(values.variable(QStringLiteral("Schueler.Vorname"))), QStringLiteral("Anna")) << row;
    }
}

// A list reads the pupil values of each record's row as stored (marks appended, behaviour grades as levels);
// the class, level and school type stay those of the report's own row.
TEST(ReportValues, VariablesOfAList)
{
    Klasse k;
    ReportValues values(k.doc, 5);
    values.setListRow(4);
    EXPECT_EQ(text(values.variable(QStringLiteral("Zeugnis.Note_DE"))), QStringLiteral("2- <sup>1)</sup>"));
    EXPECT_EQ(text(values.variable(QStringLiteral("Zeugnis.Note_AV"))), QStringLiteral("A"));
    EXPECT_EQ(text(values.variable(QStringLiteral("Schueler.Vorname"))), QStringLiteral("Anna"));
    EXPECT_EQ(text(values.variable(QStringLiteral("Zeugnis.Klasse"))), QStringLiteral("8b"));
    values.setListRow(5);
    EXPECT_EQ(text(values.variable(QStringLiteral("Zeugnis.Note_EN"))), QStringLiteral("3+"));
    EXPECT_EQ(text(values.variable(QStringLiteral("Zeugnis.Note_AV"))), QString());
    EXPECT_EQ(text(values.variable(QStringLiteral("Schueler.DerDieSchuelerIn"))), QStringLiteral("Der Schüler"));
    values.setReportMode();
    EXPECT_EQ(text(values.variable(QStringLiteral("Zeugnis.Note_EN"))), QStringLiteral("befriedigend"));
}

// Text variables for the row's pupil and the document's report data, whatever the program's records hold.
TEST(ReportValues, TextVariablesAndTextFields)
{
    Klasse k;
    k.doc.Konferenzdatum = QStringLiteral("20.06.2026");
    ReportValues ben(k.doc, 5);
    EXPECT_EQ(ben.replaceTextVariables(
                  QStringLiteral("<Schülervornames> Zeugnis: <Er/Sie> kommt in Klasse <SchülerNeueStufe>.\r\n"
                                 "<DatumZeugniskonferenz>, <Schuljahr>")),
              QStringLiteral("Bens Zeugnis: Er kommt in Klasse 9.\r20.06.2026, 2025/2026"));
    EXPECT_EQ(ReportValues(k.doc, 4).replaceTextVariables(QStringLiteral("<Er/Sie>")), QStringLiteral("Sie"));

    ben.setDay(QDate(2026, 2, 3));
    struct Case
    {
        const char *name, *expected;
    } cases[] = {
        {"DATUM", "3.2.2026"},     {"DATUM_LANG", "3. Februar 2026"},
        {"WOCHENTAG", "Dienstag"}, {"JAHR", "2026"},
        {"MONAT", "Februar"},      {"SCHULJAHR", "2025/2026"},
        {"HALBJAHR", "2"},         {"HALBJAHR12", "1. und 2."},
        {"datum", "<keiner>"},     {"SEITENZAHL", "<keiner>"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ben.textObjectText(QString::fromUtf8(c.name)).value_or(QStringLiteral("<keiner>")),
                  QString::fromUtf8(c.expected))
            << c.name;
    ben.setDay(QDate(2026, 8, 3));
    EXPECT_EQ(ben.textObjectText(QStringLiteral("HALBJAHR12")), QStringLiteral("1."));
    for (int i = 0; i < 50; ++i) {
        const int n = ben.textObjectText(QStringLiteral("RANDOM10"))->toInt();
        EXPECT_TRUE(n >= 0 && n <= 9) << n;
    }
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d\\d:\\d\\d$"))
                    .match(*ben.textObjectText(QStringLiteral("ZEIT")))
                    .hasMatch());
}
