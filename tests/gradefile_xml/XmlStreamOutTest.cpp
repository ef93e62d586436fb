#include "GradeFileXmlSupport.h"

#include "core/GradeDocument.h"
#include "core/Kvdate.h"
#include "gradefile/XmlGradeFile.h"
#include "platform/xml/XmlDocument.h"
#include "platform/xml/XmlStreamOut.h"

#include <initializer_list>

#include <gtest/gtest.h>

using namespace kv;

namespace {

// A string of UTF-16 units, lone surrogates included (a literal cannot hold them).
QString units(std::initializer_list<char16_t> u)
{
    return QString(reinterpret_cast<const QChar *>(u.begin()), qsizetype(u.size()));
}

struct EscapeCase
{
    QString in;
    QByteArray asText;
    QByteArray asAttribute;
};

// Every kind of character the writers treat apart: markup, quote, line breaks, TAB, control characters, the
// non-characters U+FFFE/U+FFFF, lone and paired surrogates, multi-byte characters.
const std::vector<EscapeCase> &escapeCases()
{
    static const std::vector<EscapeCase> cases = {
        {QString(), "", ""},
        {QStringLiteral("Note 2-"), "Note 2-", "Note 2-"},
        {QStringLiteral("a&b<c>d"), "a&amp;b&lt;c&gt;d", "a&amp;b&lt;c&gt;d"},
        {QStringLiteral("\"zitiert\" 'so'"), "\"zitiert\" 'so'", "&quot;zitiert&quot; 'so'"},
        {QStringLiteral("x\r\ny\tz\n"), "x&#13;\ny\tz\n", "x&#13;&#10;y&#9;z&#10;"},
        {units({0x01, 0x08, 0x0B, 0x0C, 0x1F, 0x7F, 0x00}), "?????\x7F?", "?????\x7F?"},
        {units({0xD800, 'x'}), "?x", "?x"},
        {units({'x', 0xDC00}), "x?", "x?"},
        {units({'x', 0xDBFF}), "x?", "x?"},
        {units({0xD83D, 0xDE00}), "\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
        {units({0xDE00, 0xD83D}), "??", "??"},
        {units({0xD7FF, 0xE000, 0xFFFD, 0xFFFE, 0xFFFF}), "\xED\x9F\xBF\xEE\x80\x80\xEF\xBF\xBD??",
         "\xED\x9F\xBF\xEE\x80\x80\xEF\xBF\xBD??"},
        {QStringLiteral("äß€") + units({0x80}), "\xC3\xA4\xC3\x9F\xE2\x82\xAC\xC2\x80",
         "\xC3\xA4\xC3\x9F\xE2\x82\xAC\xC2\x80"},
    };
    return cases;
}

} // namespace

// The stream writer and the tree writer escape every character alike and exactly as pinned here.
TEST(XmlStreamOut, EscapesTextsAndAttributesLikeTheTreeWriter)
{
    const QByteArray declaration = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n";
    int i = 0;
    for (const EscapeCase &c : escapeCases()) {
        const QByteArray expected = declaration + "<e a=\"" + c.asAttribute + "\"" +
                                    (c.asText.isEmpty() ? QByteArray("/>\n") : ">" + c.asText + "</e>\n");
        XmlStreamOut out;
        out.startElement(u"e");
        out.attribute(u"a", c.in);
        out.text(c.in);
        out.endElement();
        EXPECT_EQ(out.finish(), expected) << i;

        XmlElement tree(QStringLiteral("e"), c.in);
        tree.setAttribute(QStringLiteral("a"), c.in);
        const QByteArray bytes = XmlDocument::serialize(tree);
        EXPECT_EQ(bytes, expected) << i;
        XmlElement back;
        ASSERT_TRUE(XmlDocument::parse(bytes, back)) << i;
        EXPECT_EQ(back.text(), XmlDocument::xmlSafe(c.in)) << i;
        EXPECT_EQ(back.attribute(u"a"), XmlDocument::xmlSafe(c.in)) << i;
        ++i;
    }
}

TEST(XmlStreamOut, NestedLayout)
{
    XmlElement root(QStringLiteral("R"));
    root.setAttribute(QStringLiteral("k"), QStringLiteral("v"));
    root.addChild(QStringLiteral("A"), QStringLiteral("t"));
    XmlElement &b = root.addChild(QStringLiteral("B"));
    b.setAttribute(QStringLiteral("x"), QStringLiteral("1"));
    b.setAttribute(QStringLiteral("y"), QStringLiteral("0"));
    b.setAttribute(QStringLiteral("z"), QStringLiteral("-120"));
    root.addChild(QStringLiteral("C"), QStringLiteral("vor")).addChild(QStringLiteral("D"));
    root.addChild(QStringLiteral("E")).addChild(QStringLiteral("F")).addChild(QStringLiteral("G"), QStringLiteral("ü"));
    const QByteArray expected =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<R k=\"v\">\n\t<A>t</A>\n\t<B x=\"1\" y=\"0\" z=\"-120\"/>\n"
        "\t<C>vor\n\t\t<D/>\n\t</C>\n\t<E>\n\t\t<F>\n\t\t\t<G>\xC3\xBC</G>\n\t\t</F>\n\t</E>\n</R>\n";
    EXPECT_EQ(XmlDocument::serialize(root), expected);

    XmlStreamOut out;
    out.startElement(u"R");
    out.attribute(u"k", u"v");
    out.textElement(u"A", u"t");
    out.startElement(u"B");
    out.attribute(u"x", qint64(1));
    out.attribute(u"y", qint64(0));
    out.attribute(u"z", qint64(-120));
    out.endElement();
    out.startElement(u"C");
    out.text(u"vor");
    out.textElement(u"D", u"");
    out.endElement();
    out.startElement(u"E");
    out.startElement(u"F");
    out.textElement(u"G", u"ü");
    EXPECT_EQ(out.finish(), expected); // finish closes what is still open
}

// The saved bytes come straight from the table without a tree; they must be the bytes of the tree the exchange
// export builds, and read back as the table with what XML cannot hold replaced by "?".
TEST(XmlStreamOut, GradeFileBytesEqualTheTreeAndReadBack)
{
    setTodayForTests(QDate(2010, 1, 29));
    GradeFileEnvironment env;
    env.productName = QStringLiteral("KVX Zensoria light");
    env.productVersion = QStringLiteral("1.0.0.0");
    env.formsDir = QStringLiteral("/forms/");

    const struct
    {
        int pupils;
        int subjects;
        bool awkward;
    } tables[] = {{3, 6, true}, {0, 4, true}, {3, 0, true}, {0, 0, false}};
    for (const auto &shape : tables) {
        GradeDocument docs[2]; // as written, and as it reads back
        for (int k = 0; k < 2; ++k) {
            GradeDocument &doc = docs[k];
            kvtest::fillSampleClass(doc, shape.pupils, shape.subjects);
            if (!shape.awkward)
                continue;
            auto text = [&](int i) {
                const QString s = escapeCases()[size_t(i) % escapeCases().size()].in;
                return k == 0 ? s : XmlDocument::xmlSafe(s);
            };
            GradeTable &t = doc.table();
            doc.Lehrer = text(4);
            doc.Schuljahr = text(3) + text(6); // also every pupil's attribute "SJ"
            for (int c = FirstSubjectCol; c < t.colCount(); ++c) {
                t.setText(c, rowFeldname, text(c) + QString::number(c)); // attribute "F", distinct keys
                t.setText(c, rowFachkuerzel, text(c + 1));
                t.setText(c, rowBeschreibung, text(c + 2));
            }
            for (int r = FirstPupilRow; r < t.rowCount(); ++r) {
                t.setText(spName, r, text(r));
                t.setText(spVorname, r, text(r + 5));
                t.setText(spSchueler, r, t.text(spName, r) + QStringLiteral(", ") + t.text(spVorname, r));
                t.setText(spGeburtsort, r, text(r + 9));
                for (int c = FirstSubjectCol; c < t.colCount(); ++c)
                    t.setText(c, r, text(r * 7 + c));
            }
        }
        const QByteArray bytes = XmlGradeFile::DocumentBytes(docs[0], env);
        EXPECT_EQ(bytes, XmlDocument::serialize(XmlGradeFile::BuildDocument(docs[0], env)))
            << shape.pupils << "x" << shape.subjects;

        GradeDocument back;
        back.ResetGradeTable();
        ASSERT_EQ(XmlGradeFile::LoadBytes(back, bytes, env).status, GradeFileReadResult::Status::Ok);
        EXPECT_TRUE(kvtest::compareTables(docs[1], back).isEmpty()) << qPrintable(kvtest::compareTables(docs[1], back));
        EXPECT_EQ(back.Lehrer, docs[1].Lehrer);
        EXPECT_EQ(back.Schuljahr, docs[1].Schuljahr);
    }
    setTodayForTests(QDate());
}
