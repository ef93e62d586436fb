/*
 * Checks PlainXmlScanner against QXmlStreamReader by turning each input into a flat list of events
 * on both sides. Recorder collects the events from the scanner's callbacks, and readerEvents
 * collects them from the reader. The two lists, joined with " | ", must match wherever the scanner
 * accepts the input. Each case also fixes whether the scanner reads it at all and whether the
 * reader accepts it, so input the scanner declines is either valid XML it leaves to the reader or
 * broken XML the reader must refuse. A second test covers attribute lookup by name and a handler
 * that stops the scan.
 */
#include "gradefile/PlainXmlScanner.h"

#include <QStringList>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

using namespace kv;

namespace {

// Replaces carriage returns and line feeds with the two visible characters backslash-r and
// backslash-n. This keeps a joined event list on one line in a failure message and shows which
// line-end characters each side kept in the line-end cases.
QString shown(QStringView text)
{
    return text.toString().replace(QLatin1Char('\r'), QLatin1String("\\r")).replace(QLatin1Char('\n'), "\\n");
}

// The events inside the root as QXmlStreamReader reports them; *ok false on an error.
QStringList readerEvents(const QByteArray &bytes, bool *ok)
{
    QStringList events;
    QXmlStreamReader r(bytes);
    // With namespace processing off, names and xmlns attributes are reported as written rather
    // than resolved.
    r.setNamespaceProcessing(false);
    // Counts open elements so that Characters outside the root, such as the newline after the
    // closing root tag, are dropped. The lists can only match if the scanner's handler gets no
    // text there either.
    int depth = 0;
    while (!r.atEnd()) {
        // Only start, end and character events are recorded. Comments, the declaration, DTDs and
        // processing instructions fall to default, so text split by a comment shows up as separate
        // text events that the scanner must reproduce.
        switch (r.readNext()) {
        case QXmlStreamReader::StartElement: {
            QString e = QStringLiteral("<") + r.qualifiedName().toString();
            for (const QXmlStreamAttribute &a : r.attributes())
                e += QLatin1Char(' ') + a.qualifiedName().toString() + QLatin1Char('=') + shown(a.value());
            events << e;
            ++depth;
            break;
        }
        case QXmlStreamReader::EndElement:
            // End tags carry no name here; a mismatched end name is caught through hasError, not
            // through the list.
            events << QStringLiteral("/");
            --depth;
            break;
        case QXmlStreamReader::Characters:
            if (depth > 0)
                events << (r.isWhitespace() ? QStringLiteral("ws:") : QStringLiteral("text:")) + shown(r.text());
            break;
        default:
            break;
        }
    }
    *ok = !r.hasError();
    return events;
}

// Builds the same event strings as readerEvents, with attributes in index order and values as the
// scanner decodes them. Equal lists therefore mean that names, attribute order and values, the
// splitting of text and the whitespace flags all agree.
class Recorder : public PlainXmlScanner::Handler
{
public:
    bool startElement(QStringView name, const PlainXmlScanner &scanner) override
    {
        QString e = QStringLiteral("<") + name.toString();
        for (int i = 0; i < scanner.attributeCount(); ++i)
            e += QLatin1Char(' ') + scanner.attributeName(i).toString() + QLatin1Char('=') +
                 shown(scanner.attributeValue(i));
        events << e;
        // Returning true lets the scan go on; the Stop handler in the second test shows that false
        // makes scan return false.
        return true;
    }
    // Asks for characters callbacks, which the text events in the comparison need.
    bool wantsText() const override { return true; }
    void characters(QStringView text, bool whitespace) override
    {
        events << (whitespace ? QStringLiteral("ws:") : QStringLiteral("text:")) + shown(text);
    }
    void endElement() override { events << QStringLiteral("/"); }

    QStringList events;
};

} // namespace

// Whatever the scanner reads it must read as QXmlStreamReader does; whatever that reader refuses the scanner
// must leave to it (so the file fails with the reader's words). Everything grade files hold it reads itself.
TEST(PlainXmlScanner, ReadsWhatTheXmlReaderReadsAndLeavesTheRestToIt)
{
    // Reads means scan returns true and its events must equal the reader's; LeavesValid means scan
    // declines and the reader accepts; LeavesBroken means scan declines and the reader refuses.
    enum Expect { Reads, LeavesValid, LeavesBroken };
    const struct
    {
        const char *name;
        QByteArray bytes;
        Expect expect;
    } cases[] = {
        {"grade file",
         "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Z>\n\t<PGC>KVXZGD</PGC>\n\t<Lehrer/>\n"
         "\t<Zeugnis SJ=\"2009/2010\" HJ=\"1\">\n\t\t<Fach F=\"Note_DE\" AM=\"1\">2</Fach>\n\t</Zeugnis>\n</Z>\n",
         Reads},
        {"no declaration", "  <a>x</a>", Reads},
        {"declaration variants", "<?xml version='1.0' encoding='UTF-8' ?><a/>", Reads},
        {"declaration without encoding", "<?xml version=\"1.0\"?><a/>", Reads},
        {"line ends", "<a>x\r\ny\rz\r</a>\r\n", Reads},
        {"layout with line ends", "<a>\r\n\t<b/>\r\n</a>", Reads},
        {"entities", "<a>  &amp;&lt;&gt;&quot;&apos;  <b/>&amp;</a>", Reads},
        {"comments split text", "<!-- vorne --><a>x<!-- ä - b -->y<!---->z</a><!-- hinten -->\n", Reads},
        {"umlauts and beyond", "<a b=\"ÄÖÜß€😀\">äöü € 😀 \xC2\x85\x7F\xEF\xB7\x90</a>", Reads},
        {"attribute forms", "<a x = 'a\"b' y=\"c'd\" Y=\"e\" z=\">\"  />", Reads},
        {"names", "<a.b-c_d1 _x=\"1\"><Z-Tabelle/></a.b-c_d1 >", Reads},
        {"text with brackets", "<a>x]>]] >y></a>", Reads},
        {"byte order mark", "\xEF\xBB\xBF<a>x\xEF\xBB\xBFy</a>", Reads},
        {"byte order mark and declaration", "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?><a>\xC3\xA4</a>",
         Reads},
        {"byte order mark and latin-1", "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a/>",
         LeavesBroken},
        {"two byte order marks", "\xEF\xBB\xBF\xEF\xBB\xBF<a/>", LeavesBroken},
        {"latin-1 declaration", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>\xE4</a>", LeavesValid},
        {"standalone", "<?xml version=\"1.0\" standalone=\"yes\"?><a/>", LeavesValid},
        {"character references", "<a>&#228;&#x20;&#xe4;&#xE4;&#13;&#10;&#x1F600;&#0065;</a>", Reads},
        {"character reference as layout", "<a><b/>&#32;<c/>\n&#9;</a>", Reads},
        {"character reference with upper X", "<a>&#X41;</a>", LeavesBroken},
        {"character reference to nothing", "<a>&#0;</a>", LeavesBroken},
        {"character reference without digits", "<a>&#;&#x;</a>", LeavesBroken},
        {"character reference to a surrogate", "<a>&#xD800;</a>", LeavesBroken},
        {"character reference beyond unicode", "<a>&#x110000;</a>", LeavesBroken},
        {"character reference too long", "<a>&#0000000000065;</a>", LeavesValid},
        {"character reference without end", "<a>&#65</a>", LeavesBroken},
        {"cdata", "<a><![CDATA[<x>]]></a>", LeavesValid},
        {"processing instruction", "<a><?pi x?></a>", LeavesValid},
        {"prefixes", "<p:a xmlns:p=\"u\"><p:b/></p:a>", LeavesValid},
        {"namespace declaration", "<a xmlns=\"u\"/>", LeavesValid},
        {"attribute to normalise", "<a b=\"x\ty\r\nz\"/>", LeavesValid},
        {"attribute reference", "<a b=\"x&amp;y\"/>", LeavesValid},
        {"name beyond ascii", "<Fächer/>", LeavesValid},
        {"doctype", "<!DOCTYPE a><a/>", LeavesValid},
        {"empty", "", LeavesBroken},
        {"only a declaration", "<?xml version=\"1.0\"?>", LeavesBroken},
        {"truncated", "<a><b>x</b>", LeavesBroken},
        {"truncated in a tag", "<a><b x=\"1", LeavesBroken},
        {"tag mismatch", "<a><b></a></b>", LeavesBroken},
        {"end tag prefix", "<ab></a>", LeavesBroken},
        {"cdata end in text", "<a>x]]>y</a>", LeavesBroken},
        {"control character", "<a>x\x01y</a>", LeavesBroken},
        {"bad utf-8", "<a>\xC3\x28</a>", LeavesBroken},
        {"overlong utf-8", "<a>\xC0\xAF</a>", LeavesBroken},
        {"surrogate in utf-8", "<a>\xED\xA0\x80</a>", LeavesBroken},
        {"noncharacter", "<a>\xEF\xBF\xBE</a>", LeavesBroken},
        {"cut utf-8", "<a>\xE2\x82", LeavesBroken},
        {"attribute twice", "<a x=\"1\" x=\"2\"/>", LeavesBroken},
        {"attributes without space", "<a x=\"1\"y=\"2\"/>", LeavesBroken},
        {"lt in attribute", "<a x=\"<\"/>", LeavesBroken},
        {"unknown entity", "<a>&foo;</a>", LeavesBroken},
        {"double dash in comment", "<a><!-- a--b --></a>", LeavesBroken},
        {"comment ending in dash", "<a><!-- a ---></a>", LeavesBroken},
        {"text after the root", "<a/>x", LeavesBroken},
        {"second root", "<a/><b/>", LeavesBroken},
        {"declaration not first", " <?xml version=\"1.0\"?><a/>", LeavesBroken},
        {"version", "<?xml version=\"2.0\"?><a/>", LeavesBroken},
        {"name starts with a digit", "<1a/>", LeavesBroken},
        {"stray lt", "<a>< b</a>", LeavesBroken},
    };
    // The two outcomes are checked separately: the scan result against Reads, and the reader's
    // success against "not LeavesBroken". A case filed under the wrong kind therefore fails even
    // when the scanner declines it.
    for (const auto &c : cases) {
        bool readerOk = false;
        const QStringList expected = readerEvents(c.bytes, &readerOk);
        Recorder recorder;
        const bool read = PlainXmlScanner::scan(c.bytes, recorder);
        EXPECT_EQ(read, c.expect == Reads) << c.name;
        EXPECT_EQ(readerOk, c.expect != LeavesBroken) << c.name;
        // Events are compared only when the scanner read the whole input; when it declines, the
        // events it recorded up to that point are not checked.
        if (read) {
            EXPECT_EQ(recorder.events.join(" | ").toStdString(), expected.join(" | ").toStdString()) << c.name;
        }
    }
}

TEST(PlainXmlScanner, AttributeLookupIgnoresCaseAndTakesTheFirst)
{
    // Makes three lookups on the one element: F, which appears as both f and F; AM, which is
    // absent; and e, which is present with an empty value.
    struct Lookup : PlainXmlScanner::Handler
    {
        bool startElement(QStringView, const PlainXmlScanner &scanner) override
        {
            f = scanner.attribute(u"F").toString();
            missing = scanner.attribute(u"AM").isNull();
            empty = scanner.attribute(u"e").isEmpty() && !scanner.attribute(u"e").isNull();
            return true;
        }
        bool wantsText() const override { return false; }
        void characters(QStringView, bool) override {}
        void endElement() override {}
        QString f;
        bool missing = false;
        bool empty = false;
    } lookup;
    // The element has f="klein" before F="gross" and an empty E, so one scan covers the
    // case-insensitive match, the first-wins rule and the empty-but-present value.
    ASSERT_TRUE(PlainXmlScanner::scan("<Fach f=\"klein\" F=\"gross\" E=\"\"/>", lookup));
    // "klein" shows that attribute matches names without regard to case and takes the first match,
    // not the exact-case one.
    EXPECT_EQ(lookup.f, QStringLiteral("klein"));
    EXPECT_TRUE(lookup.missing);
    // A missing attribute gives a null view, while an attribute with an empty value gives an empty
    // but non-null one, so callers can tell the two apart.
    EXPECT_TRUE(lookup.empty);

    // A handler that stops the scan makes it give up.
    struct Stop : Lookup
    {
        // Refuses the very first element, so scan has nothing to deliver and returns false.
        bool startElement(QStringView, const PlainXmlScanner &) override { return false; }
    } stop;
    EXPECT_FALSE(PlainXmlScanner::scan("<a/>", stop));
}
