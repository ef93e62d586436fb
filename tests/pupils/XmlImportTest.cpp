// Pupils from the school-data XML and the DANIS XML: what each format gives, the class filter, the school year of
// DANIS year entries, electives, a second import that updates everyone, and files that are no pupil XML.
#include "PupilFixture.h"

#include "exchange/XmlPupilImport.h"
#include "platform/xml/XmlElement.h"

using namespace kv;
using pupiltest::makeClass;
using pupiltest::pupilRow;

namespace {

// Pupils sit under Schueler with any element name (S, Schueler, X). For class 5a: Abel takes SNR
// 17 from the attribute, not 99 from the child; Cohn gets no birth date because "kein Datum" is no
// date; the record without Name and the one whose Name is blank are skipped. Brandt is in 5b, and
// his Stufe "fünf" is no number, so his level stays empty.
const char *kSchool = R"(<?xml version="1.0" encoding="utf-8"?>
<KVX-Schule>
  <Schule><Name>Grundschule</Name></Schule>
  <Schueler>
    <S SNR="17"><SNR>99</SNR><Name>Abel</Name><Vorname>Anna</Vorname><Geburtsdatum>2011-05-03</Geburtsdatum>
      <Geschlecht>weiblich</Geschlecht><Geburtsort>Celle</Geburtsort><Schulform>GS</Schulform><Klasse>5a</Klasse>
      <Stufe>5</Stufe><Strasse>Weg 1</Strasse><Ort>Celle</Ort><EB1Vorname>Udo</EB1Vorname><EB1Name>Abel</EB1Name>
    </S>
    <Schueler><Name>Brandt</Name><Vorname>Ben</Vorname><Klasse>5b</Klasse><Stufe>fünf</Stufe></Schueler>
    <X><Name>Cohn</Name><Klasse>5a</Klasse><Geburtsdatum>kein Datum</Geburtsdatum></X>
    <X><Vorname>Ohne Namen</Vorname><Klasse>5a</Klasse></X>
    <X><Name>  </Name><Vorname>Nur Leerzeichen</Vorname><Klasse>5a</Klasse></X>
  </Schueler>
</KVX-Schule>)";

TEST(XmlImport, SchoolDataWithClassFilter)
{
    XmlElement root;
    // parse fills root and names the format by the root element; KVX-Schule means school data.
    ASSERT_EQ(XmlPupilImport::parse(QByteArray(kSchool), root), XmlPupilImport::Kind::School);
    GradeDocument doc;
    makeClass(doc);
    const PupilImportResult r = XmlPupilImport::runSchool(doc, root, QStringLiteral("5a"));
    // A pupil without a first name is logged with a blank before the surname.
    EXPECT_EQ(r.log, (QStringList{"Anna Abel  (Neu eingefügt)", " Cohn  (Neu eingefügt)"}));
    EXPECT_TRUE(doc.GradeFileModified());
    // 2011-05-03 becomes 03.05.2011, "weiblich" is kept as given, and the '#'-joined personal data
    // gets street, town and the first guardian as first name plus surname ("Udo Abel") in their
    // slots, all other slots empty.
    EXPECT_EQ(pupilRow(doc, 4),
              QStringLiteral("17|GS|5|5a|Abel|Anna|Abel, Anna|weiblich|03.05.2011|Celle||##Weg 1##Celle####Udo Abel#"));
    EXPECT_EQ(pupilRow(doc, 5), QStringLiteral("|||5a|Cohn||Cohn, |||||"));

    // makeClass on the same document starts again without pupils, as the three inserts below show.
    makeClass(doc);
    // "<alle>" filters no class, so Brandt from 5b is included and lands in row 5, in file order
    // between Abel and Cohn.
    EXPECT_EQ(XmlPupilImport::runSchool(doc, root, QStringLiteral("<alle>")).inserted, 3);
    EXPECT_EQ(pupilRow(doc, 5), QStringLiteral("|||5b|Brandt|Ben|Brandt, Ben|||||"));

    // again: everyone is found, and what the file does not carry stays
    doc.table().setText(spSNR, 5, QStringLiteral("8"));
    doc.table().setText(spPersonaldaten, 5, QStringLiteral("RK#DE#Gasse 2"));
    const PupilImportResult again = XmlPupilImport::runSchool(doc, root, QStringLiteral("<alle>"));
    EXPECT_EQ(again.inserted, 0);
    EXPECT_EQ(again.found, 3);
    // SNR 8 and the personal data stay, since Brandt's record carries neither.
    EXPECT_EQ(pupilRow(doc, 5), QStringLiteral("8|||5b|Brandt|Ben|Brandt, Ben|||||RK#DE#Gasse 2"));
}

// Ece: of two year entries only the one for 09/10 counts, giving "Realschule" as RS, level 5 and
// class 5a; gWeiblich gives W and the time after the birth date goes. Both kaTelefon numbers join
// with ", ", fax and e-mail take their own slots, and the guardians become "Ali Yilmaz" and "Ayse
// Yilmaz". Wahlpflicht subjects fill the WPF columns in order, Wahlfrei the WF column, AG subjects
// join in Text_AG. Zander's "2009/2010" matches in long form, Alt's 07/08 matches nothing, the
// last record has a blank surname.
const char *kDanis = R"(<?xml version="1.0" encoding="utf-8"?>
<danis>
  <schueler>
    <person><nachname>Yilmaz</nachname><rufname>Ece</rufname><geschlecht>gWeiblich</geschlecht>
      <geburtsdatum>2010-02-01T00:00:00</geburtsdatum>
      <adressen><adresse><strasse>Hauptstr. 5</strasse><ort><plz>30159</plz><name>Hannover</name></ort></adresse></adressen>
      <kontakte><k typ="kaTelefon"><text>0511-1</text></k><k typ="kaFax"><text>0511-3</text></k>
        <k typ="kaTelefon"><text>0170-2</text></k><k typ="kaEMail"><text>e@y.de</text></k><k typ="kaMobil"><text>x</text></k></kontakte>
    </person>
    <geburtsort>Izmir</geburtsort><staatsangehoerigkeit>Türkei</staatsangehoerigkeit><konfession>islamisch</konfession>
    <verantwortliche>
      <v><person><nachname>Yilmaz</nachname><rufname>Ali</rufname><geschlecht>gMaennlich</geschlecht></person></v>
      <v><person><nachname>Yilmaz</nachname><rufname>Ayse</rufname><geschlecht>gWeiblich</geschlecht></person></v>
    </verantwortliche>
    <jahrgangsdatenliste>
      <j><schulgliederungsbezeichnung>08/09</schulgliederungsbezeichnung><gruppenbezeichnung>4a</gruppenbezeichnung>
        <jahrgangsstufe>4</jahrgangsstufe></j>
      <j><schulgliederungsbezeichnung>09/10</schulgliederungsbezeichnung><schulform>Realschule</schulform>
        <jahrgangsstufe>5</jahrgangsstufe><gruppenbezeichnung>5a</gruppenbezeichnung>
        <belegungen>
          <b><fach>Französisch</fach><belegungsart>baWahlpflicht</belegungsart></b>
          <b><fach>Informatik</fach><belegungsart>baWahlpflicht</belegungsart></b>
          <b><fach>Technik</fach><belegungsart>baWahlpflicht</belegungsart></b>
          <b><fach>Chor</fach><belegungsart>baAG</belegungsart></b>
          <b><fach>Theater</fach><belegungsart>baAG</belegungsart></b>
          <b><fach>Latein</fach><belegungsart>baWahlfrei</belegungsart></b>
        </belegungen></j>
    </jahrgangsdatenliste>
  </schueler>
  <schueler>
    <person><nachname>Zander</nachname><rufname>Zoe</rufname><geschlecht>gMaennlich</geschlecht></person>
    <jahrgangsdatenliste><j><schulgliederungsbezeichnung>2009/2010</schulgliederungsbezeichnung>
      <gruppenbezeichnung>5b</gruppenbezeichnung></j></jahrgangsdatenliste>
  </schueler>
  <schueler>
    <person><nachname>Alt</nachname><rufname>Alf</rufname></person>
    <jahrgangsdatenliste><j><schulgliederungsbezeichnung>07/08</schulgliederungsbezeichnung>
      <gruppenbezeichnung>3c</gruppenbezeichnung></j></jahrgangsdatenliste>
  </schueler>
  <schueler><person><nachname> </nachname><rufname>Leer</rufname></person></schueler>
</danis>)";

// A class table with the elective columns, and "Fach_WPF1" also as the key of a pupil column.
void danisClass(GradeDocument &doc)
{
    // Six columns are appended after the class's own, each with its key in the field-name row and
    // "5" in the field-type row.
    makeClass(doc);
    GradeTable &t = doc.table();
    const QStringList keys{"Fach_WPF1", "Fach_WPF2", "Fach_WPF3", "Fach_WPF4", "Fach_WF1", "Text_AG"};
    for (const QString &key : keys) {
        const int col = t.colCount();
        t.setColCount(col + 1);
        t.setText(col, rowFeldname, key);
        t.setText(col, rowFeldart, QStringLiteral("5"));
    }
    // Giving the pupil column spZ1 the key "Fach_WPF1" as well lets the test check that the
    // elective lands only in the appended column.
    t.setText(spZ1, rowFeldname, QStringLiteral("Fach_WPF1"));
}

QString electives(const GradeDocument &doc, int row)
{
    QStringList cells;
    // Column 14 is the first appended one, as the six values read back show.
    for (int c = 14; c < doc.table().colCount(); ++c)
        cells.append(doc.table().text(c, row));
    return cells.join(QLatin1Char('|'));
}

TEST(XmlImport, DanisYearEntriesContactsGuardiansAndElectives)
{
    XmlElement root;
    ASSERT_EQ(XmlPupilImport::parse(QByteArray(kDanis), root), XmlPupilImport::Kind::Danis);
    // The long school year maps to the two-digit form the year entries use.
    EXPECT_EQ(XmlPupilImport::shortSchoolYear(QStringLiteral("2009/2010")), QStringLiteral("09/10"));
    GradeDocument doc;
    danisClass(doc);
    doc.Schuljahr = QStringLiteral("2009/2010");
    const PupilImportResult r = XmlPupilImport::runDanis(doc, root, QStringLiteral("<alle>"), doc.Schuljahr);
    EXPECT_EQ(r.inserted, 3);
    // The import reads the school year but leaves it unchanged.
    EXPECT_EQ(doc.Schuljahr, QStringLiteral("2009/2010"));
    // The personal data cell is taken from the table itself here, since its slots are checked one
    // by one below.
    EXPECT_EQ(pupilRow(doc, 4), QStringLiteral("|RS|5|5a|Yilmaz|Ece|Yilmaz, Ece|W|01.02.2010|Izmir||") +
                                    doc.table().text(spPersonaldaten, 4));
    const QStringList personal = doc.table().text(spPersonaldaten, 4).split(QLatin1Char('#'));
    // Slot 0 is left out; "Türkei" becomes TR, and the kaMobil text "x" appears in none of the
    // checked slots.
    EXPECT_EQ(personal.mid(1), (QStringList{"TR", "Hauptstr. 5", "30159", "Hannover", "0511-1, 0170-2", "0511-3",
                                            "e@y.de", "Ali Yilmaz", "Ayse Yilmaz"}));
    // WPF4 stays empty because the record holds only three Wahlpflicht subjects.
    EXPECT_EQ(electives(doc, 4), QStringLiteral("Französisch|Informatik|Technik||Latein|Chor, Theater"));
    EXPECT_EQ(doc.table().text(spZ1, 4), QString());
    // gMaennlich gives M, the year entry names no school type or level, and a record without
    // contacts or guardians gives this fixed personal data text.
    EXPECT_EQ(pupilRow(doc, 5), QStringLiteral("|||5b|Zander|Zoe|Zander, Zoe|M||||######## # "));
    // Alt names no gender and gets W, and no class because his only year entry is for 07/08.
    EXPECT_EQ(pupilRow(doc, 6), QStringLiteral("||||Alt|Alf|Alt, Alf|W||||######## # "));

    // a class filter misses the pupil whose year entries are of another year; a second run finds everyone
    doc.table().setText(14, 5, QStringLiteral("alt"));
    const PupilImportResult again = XmlPupilImport::runDanis(doc, root, QStringLiteral("5a"), doc.Schuljahr);
    // Only Ece matches 5a, so found is 1 and the "alt" mark survives.
    EXPECT_EQ(again.found, 1);
    EXPECT_EQ(again.inserted, 0);
    EXPECT_EQ(doc.table().text(14, 5), QStringLiteral("alt"));
    EXPECT_EQ(XmlPupilImport::runDanis(doc, root, QStringLiteral("<alle>"), doc.Schuljahr).found, 3);
    // The record with the blank surname never becomes a pupil.
    EXPECT_EQ(doc.PupilCount(), 3);
}

// A record that carries only names and a year entry of another year: a new pupil gets the file's defaults, a
// pupil found again keeps gender, place of birth, personal data and electives that the record does not carry, and
// the school type and level that its year entry does not name.
TEST(XmlImport, DanisKeepsWhatARecordDoesNotCarry)
{
    XmlElement root;
    ASSERT_EQ(XmlPupilImport::parse(QByteArray(kDanis), root), XmlPupilImport::Kind::Danis);
    GradeDocument doc;
    danisClass(doc);
    doc.Schuljahr = QStringLiteral("2009/2010");
    // The first run inserts all three; row 6 is Alt with W and the fixed personal data text.
    XmlPupilImport::runDanis(doc, root, QStringLiteral("<alle>"), doc.Schuljahr);
    ASSERT_EQ(pupilRow(doc, 6), QStringLiteral("||||Alt|Alf|Alt, Alf|W||||######## # "));
    GradeTable &t = doc.table();
    // Teacher edits to Alt: gender, birthplace, a full personal data text and the first elective.
    t.setText(spGeschlecht, 6, QStringLiteral("M"));
    t.setText(spGeburtsort, 6, QStringLiteral("Celle"));
    t.setText(spPersonaldaten, 6, QStringLiteral("EV#DE#Weg 1#29221#Celle#05141-1#05141-2#a@b.de#Udo Alt#Eva Alt"));
    t.setText(14, 6, QStringLiteral("Latein"));
    // Zander's year entry names the class alone: the school type and level the teacher set stay
    t.setText(spSchulform, 5, QStringLiteral("RS"));
    t.setText(spStufe, 5, QStringLiteral("5"));
    EXPECT_EQ(XmlPupilImport::runDanis(doc, root, QStringLiteral("<alle>"), doc.Schuljahr).found, 3);
    // Only the class 5b comes from Zander's record.
    EXPECT_EQ(pupilRow(doc, 5), QStringLiteral("|RS|5|5b|Zander|Zoe|Zander, Zoe|M||||######## # "));
    EXPECT_EQ(pupilRow(doc, 6), QStringLiteral("||||Alt|Alf|Alt, Alf|M||Celle||EV#DE#Weg 1#29221#Celle#05141-1#05141-2#"
                                               "a@b.de#Udo Alt#Eva Alt"));
    // Alt's record lists no subjects, so the elective cell keeps Latein.
    EXPECT_EQ(t.text(14, 6), QStringLiteral("Latein"));
}

// An empty gender element names no gender: a new pupil gets what the format gives for it ("W" from DANIS, nothing
// from school data), a pupil found again keeps the gender the teacher set.
TEST(XmlImport, EmptyGenderKeepsTheGenderOfAPupilFoundAgain)
{
    // The DANIS record element is named s here and is still read as a pupil; the school-data
    // gender holds a single blank.
    const QByteArray danis("<danis><s><person><nachname>Alt</nachname><rufname>Alf</rufname><geschlecht/></person>"
                           "</s></danis>");
    const QByteArray school("<KVX-Schule><Schueler><S><Name>Bode</Name><Vorname>Bo</Vorname><Geschlecht> </Geschlecht>"
                            "</S></Schueler></KVX-Schule>");
    XmlElement danisRoot, schoolRoot;
    ASSERT_EQ(XmlPupilImport::parse(danis, danisRoot), XmlPupilImport::Kind::Danis);
    ASSERT_EQ(XmlPupilImport::parse(school, schoolRoot), XmlPupilImport::Kind::School);
    GradeDocument doc;
    makeClass(doc);
    XmlPupilImport::runDanis(doc, danisRoot, QStringLiteral("<alle>"), doc.Schuljahr);
    XmlPupilImport::runSchool(doc, schoolRoot, QStringLiteral("<alle>"));
    // DANIS fills the missing gender with W, school data leaves it empty.
    EXPECT_EQ(doc.table().text(spGeschlecht, 4), QStringLiteral("W"));
    EXPECT_EQ(doc.table().text(spGeschlecht, 5), QString());
    doc.table().setText(spGeschlecht, 4, QStringLiteral("M"));
    doc.table().setText(spGeschlecht, 5, QStringLiteral("M"));
    // Each re-import matches its one pupil and leaves M in place.
    EXPECT_EQ(XmlPupilImport::runDanis(doc, danisRoot, QStringLiteral("<alle>"), doc.Schuljahr).found, 1);
    EXPECT_EQ(XmlPupilImport::runSchool(doc, schoolRoot, QStringLiteral("<alle>")).found, 1);
    EXPECT_EQ(doc.table().text(spGeschlecht, 4), QStringLiteral("M"));
    EXPECT_EQ(doc.table().text(spGeschlecht, 5), QStringLiteral("M"));
}

TEST(XmlImport, FilesThatAreNoPupilXml)
{
    // A grade file root is recognised as such; an unknown root, broken or empty XML and a DTD
    // declaring entities are unsupported; a KVX-Schule root with no Schueler is still school data.
    const struct
    {
        const char *what;
        const char *bytes;
        XmlPupilImport::Kind kind;
    } cases[] = {
        {"grade file", "<Zeugnisdaten><Kopf/></Zeugnisdaten>", XmlPupilImport::Kind::GradeFile},
        {"other root", "<Liste/>", XmlPupilImport::Kind::Unsupported},
        {"not well-formed", "<KVX-Schule><Schueler>", XmlPupilImport::Kind::Unsupported},
        {"empty", "", XmlPupilImport::Kind::Unsupported},
        {"DTD with entities", "<!DOCTYPE KVX-Schule [<!ENTITY a \"aaaaaaaaaa\">]><KVX-Schule><Schueler/></KVX-Schule>",
         XmlPupilImport::Kind::Unsupported},
        {"school data without pupils", "<KVX-Schule/>", XmlPupilImport::Kind::School},
    };
    for (const auto &c : cases) {
        XmlElement root;
        EXPECT_EQ(XmlPupilImport::parse(QByteArray(c.bytes), root), c.kind) << c.what;
    }
    XmlElement root;
    ASSERT_EQ(XmlPupilImport::parse(QByteArray("<KVX-Schule/>"), root), XmlPupilImport::Kind::School);
    GradeDocument doc;
    makeClass(doc);
    // With no pupils there is nothing to insert, yet the document is marked modified.
    EXPECT_EQ(XmlPupilImport::runSchool(doc, root, QStringLiteral("<alle>")).inserted, 0);
    EXPECT_TRUE(doc.GradeFileModified());
}

} // namespace
