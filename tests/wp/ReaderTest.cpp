// The reader: references, tags, tables with repair warnings, objects, binary data, options, limits.
#include "WpTestHelpers.h"

#include "TestSupport.h"
#include "wp/model/WpAttributes.h"
#include "wp/model/native/WpBase64.h"
#include "wp/model/native/WpFormatOptions.h"

#include <gtest/gtest.h>

using namespace wptest;

namespace {
QByteArray doc(const char *bodyText)
{
    return head() + emptyBlocks() + bodyText;
}
QString firstText(const WpDocument &d)
{
    return d.body.empty() ? QString("<none>") : d.body[0].text();
}
} // namespace

TEST(WpReader, References)
{
    struct Case
    {
        const char *input;
        const char *expected; // UTF-8
    } cases[] = {
        {"<div>a&amp b</div>", "a& b"},
        {"<div>&xyz;</div>", "&xyz;"},
        {"<div>&auml;&Ouml;&szlig;&euro;&bdquo;&ndash;&8364;</div>", "äÖß€„–€"},
        {"<div>&EURO;x</div>", "€x"},
        {"<div>&#8222;&#9;&#0;&#-5;&#1234567890123;</div>", "„\t?"},
        {"<div>&#128512;</div>", "😀"},
        {"<div>\x80\x84\xe4</div>", "€„ä"},
        {"<div>a\r\n\tb</div>", "ab"},
        {"<div>1 &lt; 2 &gt 1</div>", "1 < 2 > 1"},
        {"<div>&&amp;</div>", "&&"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(firstText(readDoc(doc(c.input))).toStdString(), std::string(c.expected)) << c.input;
}

TEST(WpReader, VersionsAndDeclaration)
{
    const WpDocument old = readDoc("<!WPTools_Format V=518/><div>alt</div>");
    EXPECT_EQ(old.version, 518);
    EXPECT_EQ(firstText(old), "alt");
    EXPECT_TRUE(isWpToolsText("<!WPTools_Format V=610/>\r\n<div>"));
    EXPECT_TRUE(isWpToolsText("\xEF\xBB\xBF  <!WPTOOLS_FORMAT V=518/>"));
    EXPECT_FALSE(isWpToolsText("{\\rtf1 text <!WPTools_Format V=610/>}"));
    EXPECT_TRUE(isWpToolsText("<!-- Formular -->\r\n<!WPTools_Format V=610/>"));
    EXPECT_TRUE(isWpToolsText(QByteArray(2000, ' ') + "x <!wptools_format V=610/>"));
    EXPECT_FALSE(isWpToolsText(QByteArray(5000, ' ') + "<!WPTools_Format V=610/>"));
    EXPECT_TRUE(isWpToolsText("Hallo\r\n<!WPTools_Format V=610/>"));
}

TEST(WpReader, NestingAndTextOutsideParagraphs)
{
    const WpDocument d = readDoc(doc("lost<div>a<div>b</div>c</div>also lost<div>d</div>"));
    ASSERT_EQ(d.body.size(), 2u);
    EXPECT_EQ(d.body[0].text(), "ac");
    ASSERT_EQ(d.body[0].children.size(), 1u);
    EXPECT_EQ(d.body[0].children[0].text(), "b");
    EXPECT_EQ(d.body[1].text(), "d");
}

TEST(WpReader, TableRepairWarnings)
{
    struct Case
    {
        const char *input;
        const char *warning;
    } cases[] = {
        {"<table><td>x</td></table>", "WPTOOLS READER: <TR> missing"},
        {"<table><tr><td>x<td>y</td></tr></table>", "WPTOOLS READER: </TD> missing"},
        {"<div>x</td></div>", "WPTOOLS READER: <TD> missing"},
    };
    for (const auto &c : cases) {
        QStringList w;
        readDoc(doc(c.input), &w);
        EXPECT_EQ(w, QStringList{c.warning}) << c.input;
    }
    QStringList w;
    const WpDocument d = readDoc(doc("<table><td>x</td></table>"), &w);
    ASSERT_EQ(d.body.size(), 1u);
    ASSERT_TRUE(d.body[0].isTable());
    ASSERT_EQ(d.body[0].children.size(), 1u);
    EXPECT_TRUE(d.body[0].children[0].isRow());
    EXPECT_EQ(d.body[0].children[0].children.at(0).text(), "x");

    const WpDocument cellFirst = readDoc(doc("<td>lose</td>"), &w);
    ASSERT_EQ(cellFirst.body.size(), 1u);
    EXPECT_TRUE(cellFirst.body[0].isTable());

    // a row left without cells is removed when the table closes
    const WpDocument emptyRow = readDoc(doc("<table><tr><td>a</td></tr><tr></table><div>n</div>"), &w);
    ASSERT_EQ(emptyRow.body.size(), 2u);
    EXPECT_EQ(emptyRow.body[0].children.size(), 1u);
    EXPECT_EQ(emptyRow.body[1].text(), "n");
}

TEST(WpReader, CharacterSetReferences)
{
    const WpDocument d = readDoc(doc("<div><cs nr=2 wpsty=[[CharFontSize:1400;]]/><c nr=2/>a<c nr=7/>b</div>"));
    ASSERT_EQ(d.body.size(), 1u);
    const auto &chars = d.body[0].chars;
    ASSERT_EQ(chars.size(), 2u);
    EXPECT_EQ(d.charAttr(chars[0].charAttr).value(CharFontSize), 1400);
    EXPECT_TRUE(d.charAttr(chars[1].charAttr).entries().empty());
}

TEST(WpReader, PairsAndObjects)
{
    QStringList w;
    const WpDocument d = readDoc(doc("<div>a<end Tag=3 ch=1/>b<begin Tag=4 wpsty=[[Type:1;Mode:3;Name:\"F\";]]/>"
                                     "x<end Tag=4/></div>"),
                                 &w);
    EXPECT_TRUE(w.isEmpty());
    ASSERT_EQ(d.body.size(), 1u);
    EXPECT_EQ(d.body[0].text(), QString("ab\x01x\x01"));
    auto copy = d;
    const auto fields = copy.fields(wpobjMergeField, "F");
    ASSERT_EQ(fields.size(), 1u);
    EXPECT_EQ(copy.fieldText(fields[0]), "x");
    EXPECT_TRUE(fields[0].end.object()->isClosing());
    EXPECT_EQ(fields[0].end.object()->name, "F");

    const WpDocument noMerge = readDoc(doc("<div><begin Tag=4 wpsty=[[Type:1;Mode:3;]]/>x<end Tag=4/></div>"), nullptr,
                                       "WPTOOLS-nomergefields");
    EXPECT_EQ(noMerge.body[0].text(), "x");
}

TEST(WpReader, LegacyMergeFieldTags)
{
    WpDocument d = readDoc(doc("<div><mergefield name=\"Name@schueler\" command=\"x\">Alt</mergefield></div>"));
    const auto fields = d.fields(wpobjMergeField, "Name@schueler");
    ASSERT_EQ(fields.size(), 1u);
    EXPECT_EQ(d.fieldText(fields[0]), "Alt");
}

TEST(WpReader, Base64WithBreaksAndBlanksInTextObject)
{
    // a stream of a picture given by its format, split over lines with blanks
    const WpDocument d =
        readDoc(doc("<div><txtobj wpsty=[[Type:12;Width:10;Height:10;Wrap:0;Object:1;]] anchor=1 data=\"wpvcl-binary\" "
                    "type=\"PNG\">\r\n<!--iVBO\r\n Rw0K\tGgoA-->\r\n</txtobj></div>"));
    ASSERT_EQ(d.body.size(), 1u);
    ASSERT_EQ(d.body[0].chars.size(), 1u);
    const auto &o = d.body[0].chars[0].object;
    ASSERT_TRUE(o && o->embedded);
    EXPECT_EQ(o->embedded->pictureFormat, "PNG");
    EXPECT_TRUE(o->embedded->pictureData.startsWith("\x89PNG\r\n\x1a\n"));
}

TEST(WpReader, RawEmbeddedSizeIsChecked)
{
    QStringList w;
    const QByteArray tail = "<div><txtobj wpsty=[[Type:12;]] data=\"wpvcl-binary-embedded\" type=\"BMP\" size=999999>BM"
                            "</txtobj></div>";
    const WpDocument d = readDoc(doc(tail.constData()), &w);
    EXPECT_EQ(w.size(), 1);
    const WpDocument ok = readDoc(doc("<div><txtobj wpsty=[[Type:12;]] data=\"wpvcl-binary-embedded\" type=\"BMP\" "
                                      "size=2>BM</txtobj></div>"));
    ASSERT_EQ(ok.body.at(0).chars.size(), 1u);
    EXPECT_EQ(ok.body[0].chars[0].object->embedded->pictureData, "BM");
}

TEST(WpReader, UnreadableEmbeddedObjectIsNamedInGerman)
{
    // the warning reaches the form editor's load notice: its reason is German like the rest of it
    struct Case
    {
        QByteArray stream;
        const char *warning;
    };
    const QByteArray otherClass = QByteArray::fromHex("110e0a00") + "TWPOOther" + QByteArray(1, '\0');
    const Case cases[] = {
        {"AB", "Ein eingebettetes Objekt konnte nicht gelesen werden (die Objektdaten sind zu kurz)."},
        {"ABCDEF", "Ein eingebettetes Objekt konnte nicht gelesen werden (die Kennung der Objektdaten fehlt)."},
        {otherClass,
         "Ein eingebettetes Objekt konnte nicht gelesen werden (die Objektdaten gehören zu einer anderen Objektart)."},
    };
    for (const Case &c : cases) {
        QStringList w;
        const QByteArray tail = "<div><txtobj wpsty=[[Type:12;Width:10;Height:10;Wrap:0;Object:1;]] ch=1 "
                                "data=\"wpvcl-binary\" type=\"TWPOImage\">\r\n<!--" +
                                base64::encodeLines(c.stream) + "-->\r\n</txtobj></div>";
        const WpDocument d = readDoc(doc(tail.constData()), &w);
        EXPECT_EQ(w.join('|').toStdString(), std::string(c.warning));
        ASSERT_EQ(d.body.at(0).chars.size(), 1u);
        EXPECT_FALSE(d.body[0].chars[0].object->embedded); // the object stays, without picture
    }
}

TEST(WpReader, ElementsOptionsAndUnknownRange)
{
    const QByteArray in = doc("<element kind=\"Header\" Range=\"OnFirstPage\"><div>K</div></element>"
                              "<element kind=\"Footer\" Range=\"Sometimes\"><div>F</div></element><div>B</div>"
                              "<foot>hidden<div>x</div></foot>");
    QStringList w;
    const WpDocument d = readDoc(in, &w);
    EXPECT_EQ(w, QStringList{"Wrong parameters for <Element>"});
    ASSERT_EQ(d.elements.size(), 2u);
    EXPECT_EQ(d.elements[0].kind, WpElementKind::Header);
    EXPECT_EQ(d.elements[0].range, WpElementRange::OnFirstPage);
    EXPECT_EQ(d.elements[1].range, WpElementRange::Ignored);
    ASSERT_EQ(d.body.size(), 1u);
    EXPECT_EQ(d.body[0].text(), "B");
    const WpDocument body = readDoc(in, nullptr, "WPTOOLS-onlybody");
    EXPECT_TRUE(body.elements.empty());
    EXPECT_EQ(body.body.size(), 1u);
}

TEST(WpReader, NewSectionTakesFollowingPageFormat)
{
    const QByteArray first = TWPTOOLSWriter::save([] {
        WpDocument a;
        a.body.push_back(para("eins"));
        return a;
    }());
    WpDocument b;
    b.pageFormat.landscape = true;
    b.body.push_back(para("zwei"));
    // its header is written before its body: the section still starts with the body's first paragraph
    WpElement header;
    header.paragraphs.push_back(para("Kopf"));
    b.elements.push_back(header);
    const QByteArray joined = first + "<newsection pagebreak=1/>" + TWPTOOLSWriter::save(b);
    const WpDocument d = readDoc(joined);
    ASSERT_EQ(d.elements.size(), 1u);
    EXPECT_FALSE(d.elements[0].paragraphs.at(0).startsSection);
    ASSERT_EQ(d.body.size(), 2u);
    EXPECT_FALSE(d.pageFormat.landscape);
    ASSERT_EQ(d.sections.size(), 1u);
    EXPECT_TRUE(d.sections[0].pageFormat.landscape);
    EXPECT_TRUE(d.body[1].startsSection);
    EXPECT_EQ(d.body[1].sectionId, d.sections[0].id);
    EXPECT_TRUE(d.body[1].mode & WpParagraph::PageBreakBefore);
    EXPECT_EQ(roundTrip(TWPTOOLSWriter::save(d)), TWPTOOLSWriter::save(d));
}

TEST(WpReader, StandardFontLegacyRepair)
{
    const WpDocument d =
        readDoc("<!WPTools_Format V=518/><StandardFont wpcss=\"CharFont:'Arial$CharFontSize: 1200$;\"/>");
    EXPECT_EQ(d.standardFont.text(CharFont), "Arial");
    EXPECT_EQ(d.standardFont.value(CharFontSize), 1200);
}

TEST(WpReader, AttributeValueDecoding)
{
    const WpDocument d =
        readDoc(doc("<div name=\"a%41&amp;\">x</div><variable name=\"V\" text=\"50%25 %%&#8364;&lt;\"/>"
                    "<variable name=\"W\" data=\"ansi\" text=\"&amp;\">"));
    EXPECT_EQ(d.body.at(0).name, "aA&"); // names are written escaped and read decoded
    EXPECT_EQ(d.variable("V"), QString::fromUtf8("50% %€<"));
    EXPECT_EQ(d.variable("W"), "&amp;");
}

TEST(WpReader, LimitsGiveWarningsNotCrashes)
{
    QByteArray deep = head();
    for (int i = 0; i < 500; ++i)
        deep += "<div>";
    deep += "x";
    QStringList w;
    const WpDocument d = readDoc(deep, &w);
    EXPECT_FALSE(w.isEmpty());

    TWPTOOLSReader small;
    TWPTOOLSReader::Limits limits;
    limits.maxInputBytes = 10;
    small.setLimits(limits);
    WpDocument out;
    QString error;
    EXPECT_FALSE(small.read(head(), &out, &error));
    EXPECT_FALSE(error.isEmpty());

    QByteArray manyWarnings = head();
    for (int i = 0; i < 300; ++i)
        manyWarnings += "</td>";
    w.clear();
    readDoc(manyWarnings, &w);
    EXPECT_EQ(w.size(), 101);
}

// Nested tables cost the layout twice as much with every level: deeper ones are read as plain paragraphs,
// with a word about it, and nothing of their text is lost.
TEST(WpReader, TablesNestedTooDeeplyAreFlattened)
{
    QByteArray in = head();
    for (int i = 0; i < 20; ++i)
        in += "<table><tr><td>L" + QByteArray::number(i);
    in += "<table><tr><th>a</th><td>b<div>c</div><table><tr><td>d</td></tr></table></td></tr><tr><td>e</td></tr>"
          "</table>";
    for (int i = 20; i-- > 0;)
        in += "</td><td>R" + QByteArray::number(i) + "</td></tr></table>";
    in += "<div>Ende</div>";
    QStringList w;
    const WpDocument d = readDoc(in, &w);
    EXPECT_EQ(tableDepth(d.body), WpMaxTableNesting);
    ASSERT_EQ(w.size(), 1);
    EXPECT_TRUE(w[0].contains(QStringLiteral("verschachtelt"))) << w[0].toStdString();
    QStringList expected;
    for (int i = 0; i < 20; ++i)
        expected << QStringLiteral("L%1").arg(i);
    expected << "a"
             << "b"
             << "c"
             << "d"
             << "e";
    for (int i = 20; i-- > 0;)
        expected << QStringLiteral("R%1").arg(i);
    expected << "Ende";
    EXPECT_EQ(allText(d.body).split(QLatin1Char('\n'), Qt::SkipEmptyParts), expected);
    ASSERT_EQ(d.body.size(), 2u);
    EXPECT_EQ(d.body[1].text(), QStringLiteral("Ende"));

    // a form nested within the cap keeps every table
    QByteArray fits = head();
    for (int i = 0; i < WpMaxTableNesting; ++i)
        fits += "<table><tr><td>x";
    w.clear();
    EXPECT_EQ(tableDepth(readDoc(fits, &w).body), WpMaxTableNesting);
    EXPECT_TRUE(w.isEmpty());
}

TEST(WpReader, ClosingThReturnsToRow)
{
    QStringList w;
    const QByteArray in = doc("<table><tr><th>a</th><th>b</th></tr></table>");
    const WpDocument d = readDoc(in, &w);
    EXPECT_TRUE(w.isEmpty()) << w.join('|').toStdString();
    ASSERT_EQ(d.body.at(0).children.at(0).children.size(), 2u);
    EXPECT_TRUE(d.body[0].children[0].children[1].isHeaderCell());
}

TEST(WpReader, FixtureFormsLoad)
{
    for (const char *name : {"zeugnis.zoz", "kopf518.skv", "defekt.zoz"}) {
        const QByteArray bytes = kvtest::readFile(kvtest::dataPath(QString("wp/") + name));
        ASSERT_FALSE(bytes.isEmpty()) << name;
        QStringList w;
        WpDocument d = readDoc(bytes, &w);
        EXPECT_FALSE(d.body.empty()) << name;
        if (QByteArray(name) == "defekt.zoz")
            EXPECT_FALSE(w.isEmpty());
        else
            EXPECT_TRUE(w.isEmpty()) << name << w.join('|').toStdString();
        const QByteArray once = TWPTOOLSWriter::save(d);
        EXPECT_EQ(roundTrip(once).toStdString(), once.toStdString()) << name;
    }
}

// Inputs whose first reading needs care so that the written result reads back unchanged.
TEST(WpReader, OddInputsWriteStableOutput)
{
    const char *inputs[] = {
        "<div><cs nr=1 wpsty=[[CharStyleMask:0;CharStyleON:1;]]/><c nr=1/>x</div>",
        "<variable name=RM\" text=\"a\"/><variable name=\"RM\" text=\"b\"/>",
        "<div><end Tag=9/>x<txtobj wpsty=[[Type:1;Mode:5;]] ch=1/></div>",
        "<div><txtobj wpsty=[[Type:1;Mode:15;]] ch=1/>x</div>",
        "<div>a<td>b</td></div>",
        "<div section=5>x</div><element section=5 kind=\"Footer\"><div>f</div></element>",
        "<div><txtobj class=\"a%2541\" wpsty=[[Type:7;Name:\"x[[y\";Source:[[ [a]];]] ch=1/>x</div>",
        "<div name=\"a&amp;b\"><hy/></div><div>x</div>",
        "<table><tr><td>a<div>b</div></td><tr></table>",
        "<div><txtobj wpsty=[[Type:12;Mode:3;]] data=\"wpvcl-binary\" type=\"PNG\"><!--iVBORw0K--></txtobj></div>",
        "<div><begin Tag=4 wpsty=[[Type:1;Mode:-29;]]/>x<end Tag=4/></div>",
        "<div><cs nr=1 wpsty=[[CharFont: x&#39;;]]/><cs nr=2 wpsty=[[CharFont:&#39;;]]/><c nr=2/>x</div>",
    };
    for (const char *in : inputs) {
        const QByteArray first = roundTrip(doc(in));
        EXPECT_EQ(roundTrip(first).toStdString(), first.toStdString()) << in;
    }
    EXPECT_EQ(readDoc(doc(inputs[1])).variableNames(), QStringList{"RM"});
}
