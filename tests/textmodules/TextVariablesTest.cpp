#include "textmodules/TextVariables.h"
#include "core/KVText.h"
#include "core/kvPersonal.h"
#include "core/kvSchule.h"
#include "textmodules/TKVTextbausteine.h"

#include <gtest/gtest.h>

using namespace kv;

namespace {

class TextVariablesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        kv::setTodayForTests(QDate(2010, 3, 15)); // a Monday
        pupil.Clear();
    }
    void TearDown() override { kv::setTodayForTests(QDate()); }
    QString replace(const QString &text) const
    {
        return TextVariables::replace(text, pupil, school, staff, kv::today());
    }

    kv::TKVSchueler pupil;
    kv::TKVSchule school;
    kv::TKVSchulPersonal staff;
};

} // namespace

TEST_F(TextVariablesTest, EveryVariable)
{
    pupil.Name = QStringLiteral("Müller");
    pupil.Vorname = QStringLiteral("Anna");
    pupil.Geschlecht = QStringLiteral("W");
    pupil.Geburtsdatum = QDate(2001, 4, 5);
    pupil.Geburtsort = QStringLiteral("Hameln");
    pupil.Einschuldatum = QDate(2007, 8, 9);
    pupil.Einschuljahr = 2007;
    pupil.Zugangsdatum = QDate(2008, 2, 1);
    pupil.Abgangsdatum = QDate(2011, 7, 15);
    pupil.Schulform = QStringLiteral("GS");
    pupil.Stufe = 4;
    pupil.Klasse = QStringLiteral("4b");
    pupil.AbschlussKZ = QStringLiteral("HS");
    pupil.Ausbildungsberuf = QStringLiteral("KFZ");
    staff.Name = QStringLiteral("Lehmann");
    staff.Vorname = QStringLiteral("Eva");
    staff.Geburtsdatum = QDate(1970, 1, 2);
    staff.Geburtsort = QStringLiteral("Celle");
    school.Schulname1 = QStringLiteral("Grundschule");
    school.Schulname2 = QStringLiteral("am Park");
    school.Schulname3 = QStringLiteral("Hameln-Mitte");
    school.Strasse = QStringLiteral("Parkweg 1");
    school.PLZ = QStringLiteral("31785");
    school.Ort = QStringLiteral("Hameln");
    school.Telefon = QStringLiteral("05151 1");
    school.EMail = QStringLiteral("gs@example.org");
    school.Internet = QStringLiteral("www.example.org");
    school.Schuljahr = QStringLiteral("2009/2010");
    school.Halbjahr = 2;
    school.Konferenzdatum = QDate(2010, 6, 20);
    school.Zeugnisdatum = QDate(2010, 7, 1);
    school.Unterrichtsbeginn = QStringLiteral("02.08.2010, 8 Uhr");
    school.Elternsprechtag = QStringLiteral("12.11.2010");
    kv::ResetSchoolRecords();
    kv::Abschluesse().Add(QStringLiteral("HS"), QStringLiteral("Hauptschulabschluss"));
    kv::FAusbildungsberuf().Add(QStringLiteral("kfz"), QStringLiteral("Mechatroniker/Mechatronikerin"));

    struct Case
    {
        const char *variable;
        const char *value;
    } cases[] = {
        {"<Schülername>", "Müller"},
        {"<Schülervorname>", "Anna"},
        {"<Schülervornames>", "Annas"},
        {"<Schülernames>", "Müllers"},
        {"<SchülerGeburtsjahr>", "2001"},
        {"<SchülerGeburtsdatum>", "05.04.2001"},
        {"<SchülerGeburtsort>", "Hameln"},
        {"<SchülerEinschuldatum>", "09.08.2007"},
        {"<SchülerEinschuljahr>", "2007"},
        {"<SchülerZugangdatum>", "01.02.2008"},
        {"<SchülerZugangjahr>", "2008"},
        {"<SchülerAbgangdatum>", "15.07.2011"},
        {"<SchülerAbgangjahr>", "2011"},
        {"<SchülerSchulform>", "GS"},
        {"<SchülerStufe>", "4"},
        {"<SchülerNeueStufe>", "5"},
        {"<NeueStufe>", "5"},
        {"<SchülerKlasse>", "4b"},
        {"<SchülerAbschlussKZ>", "HS"},
        {"<SchülerAbschluss>", "Hauptschulabschluss"},
        {"<SchülerAusbildungsberuf>", "Mechatronikerin"},
        {"<PSName>", "Lehmann"},
        {"<PSVorname>", "Eva"},
        {"<PSGeburtsdatum>", "02.01.1970"},
        {"<PSGeburtsort>", "Celle"},
        {"<Schulname1>", "Grundschule"},
        {"<Schulname2>", "am Park"},
        {"<Schulname3>", "Hameln-Mitte"},
        {"<SchuleStrasse>", "Parkweg 1"},
        {"<SchulePLZ>", "31785"},
        {"<SchuleOrt>", "Hameln"},
        {"<SchuleTelefon>", "05151 1"},
        {"<SchuleEMail>", "gs@example.org"},
        {"<SchuleInternet>", "www.example.org"},
        {"<Datum>", "15.03.2010"},
        {"<Jahr>", "2010"},
        {"<Monat>", "März"},
        {"<Tag>", "Montag"},
        {"<Schuljahr>", "2009/2010"},
        {"<Halbjahr>", "2"},
        {"<Konferenzdatum>", "20.06.2010"},
        {"<DatumZeugniskonferenz>", "20.06.2010"},
        {"<DatumZeugnisausgabe>", "01.07.2010"},
        {"<Unterrichtsbeginn>", "02.08.2010, 8 Uhr"},
        {"<Elternsprechtag>", "12.11.2010"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(replace(QStringLiteral("[") + QString::fromUtf8(c.variable) + QStringLiteral("]")),
                  QStringLiteral("[") + QString::fromUtf8(c.value) + QStringLiteral("]"))
            << c.variable;
    kv::ResetSchoolRecords();
}

TEST_F(TextVariablesTest, UnsetValuesPrintEmptyOrZero)
{
    pupil.Zugangsdatum = QDate();
    EXPECT_EQ(replace(QString::fromUtf8("[<SchülerGeburtsdatum>|<SchülerGeburtsjahr>|<PSGeburtsdatum>|"
                                        "<SchülerEinschuljahr>|<SchülerStufe>|<SchülerAusbildungsberuf>|"
                                        "<Konferenzdatum>|<SchülerZugangdatum>]")),
              QStringLiteral("[|||0|0|||]"));
}

// The module dialog's variables menu offers these two as well: left alone, a girl's text kept them without their ">"
// and the gender step then swallowed the text up to the next alternative.
TEST_F(TextVariablesTest, MenuVariablesOfNamesAreReplacedForGirlsToo)
{
    pupil.Name = QStringLiteral("D'Angelo");
    pupil.Vorname = QStringLiteral("Ines");
    for (const char *sex : {"W", "M", "D"}) {
        pupil.Geschlecht = QString::fromUtf8(sex);
        EXPECT_EQ(replace(QString::fromUtf8("A=<Schülernames> B=<Er/Sie> C=<Schulname3> D=<Sein/Ihr>.")),
                  QString::fromUtf8(*sex == 'M' ? "A=D'Angelos B=Er C= D=Sein." : "A=D'Angelos B=Sie C= D=Ihr."))
            << sex;
    }
    pupil.Name = QString::fromUtf8("Groß");
    EXPECT_EQ(replace(QString::fromUtf8("<Schülernames> Heft")), QString::fromUtf8("Groß’ Heft"));
}

TEST_F(TextVariablesTest, Genitive)
{
    const char *cases[][2] = {{"Hans", "Hans’"},   {"Anna", "Annas"},   {"Max", "Max’"}, {"Fritz", "Fritz’"},
                              {"Grieß", "Grieß’"}, {"JONAS", "JONAS’"}, {"", "s"}};
    for (const auto &c : cases) {
        pupil.Vorname = QString::fromUtf8(c[0]);
        EXPECT_EQ(replace(QString::fromUtf8("<Schülervornames> Arbeitsverhalten")),
                  QString::fromUtf8(c[1]) + QStringLiteral(" Arbeitsverhalten"))
            << c[0];
    }
}

TEST_F(TextVariablesTest, GenderAlternativesAndLineBreaks)
{
    struct Case
    {
        const char *sex;
        const char *text;
        const char *result;
    } cases[] = {
        {"m", "<Er/Sie> hat an der Umwelt-AG teilgenommen.", "Er hat an der Umwelt-AG teilgenommen."},
        {"M", "<Er/Sie> hat.", "Er hat."},
        {"W", "<Er/Sie> hat.", "Sie hat."},
        {"w", "<Er/Sie> hat.", "Sie hat."},
        {"", "<Er/Sie> hat.", "Sie hat."},
        {"M", "<Schülervorname> muss <seine/ihre> Hausaufgaben machen.", "Tom muss seine Hausaufgaben machen."},
        {"W", "<Schülervorname> muss <seine/ihre> Hausaufgaben machen.", "Tom muss ihre Hausaufgaben machen."},
        {"M", "<Er/Sie> und nochmals <Er/Sie>; <sein/ihr> Heft", "Er und nochmals Er; sein Heft"},
        {"M", "<schülervorname> fehlt", " fehlt"},
        {"W", "<schülervorname> fehlt", "<schülervorname fehlt"},
        {"W", "aufmerksame<r/> Schüler", "aufmerksame Schüler"},
        {"M", "aufmerksame<r/> Schüler", "aufmerksamer Schüler"},
        {"M", "Note < 3", "Note < 3"},
        {"M", "a > b <Er/Sie>", "a > b <Er/Sie>"},
        {"M", "<Er/Sie> kam. Note < 3", "Er kam. Note < 3"},
        {"M", "Zeile 1\r\nZeile 2\r\n", "Zeile 1\rZeile 2\r"},
        {"W", "<Er/Sie>\r\n<sein/ihr>", "Sie\rihr"},
    };
    pupil.Vorname = QStringLiteral("Tom");
    for (const Case &c : cases) {
        pupil.Geschlecht = QString::fromUtf8(c.sex);
        EXPECT_EQ(replace(QString::fromUtf8(c.text)), QString::fromUtf8(c.result)) << c.text << " / " << c.sex;
    }
}

TEST_F(TextVariablesTest, CollectionUsesTheCurrentPupil)
{
    kv::ResetSchoolRecords();
    kv::Schueler().Vorname = QStringLiteral("Lena");
    kv::Schueler().Geschlecht = QStringLiteral("W");
    kv::Schueler().Klasse = QStringLiteral("3a");
    kv::Schueler().Stufe = 3;
    TKVTextbausteine tb;
    tb.AddBaustein(QStringLiteral("A"), QString::fromUtf8("<Schülervorname> (<SchülerKlasse>) ist <ein/eine>"), {}, 0);
    tb.AddBaustein(QStringLiteral("B"), QString::fromUtf8("fleißige<r/> <Schüler/Schülerin> der Stufe <SchülerStufe>."),
                   {}, 0);
    EXPECT_EQ(tb.InsertBausteine(QStringLiteral("A+B")),
              QString::fromUtf8("Lena (3a) ist eine fleißige Schülerin der Stufe 3."));
    EXPECT_EQ(tb.ReplaceTextvariablen(QStringLiteral("<Datum>")), kv::DateText(QString(), kv::today()));
    kv::ResetSchoolRecords();
}
