/*
 * Tests Zo4Import, which reads an old line-based module file into numbered modules and merges them
 * into a TKVTextbausteine collection. The first line names the series and decides whether the file
 * is accepted, the second line is skipped, and every later line that still has text after trimming
 * becomes one module. A module's code is its zero-based line number, padded to three digits. Its
 * area comes from fixed blocks of fifty modules that depend on the series. Text variables are
 * rewritten to the collection's names. addTo adds these modules without overwriting a code that
 * already has text.
 */
#include "textmodules/Zo4Import.h"
#include "TestSupport.h"
#include "base/KVCodec.h"
#include "textmodules/TKVTextbausteine.h"

#include <gtest/gtest.h>

using namespace kv;

namespace {

QByteArray file(const char *series, int moduleLines)
{
    QByteArray out = QByteArray(series) + "\r\nKopfzeile\r\n";
    for (int i = 0; i < moduleLines; ++i)
        out += "Text " + QByteArray::number(i) + "\r\n";
    return out;
}

} // namespace

TEST(Zo4Import, TheHandMadeFileGivesNumberedModulesWithTextVariables)
{
    const Zo4Import::Result r =
        Zo4Import::read(kvtest::readFile(kvtest::dataPath(QStringLiteral("textmodules/zo4_z34.txt"))));
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.series, QStringLiteral("Textbausteine z34-V2"));
    ASSERT_EQ(r.modules.size(), 4) << "the empty line is skipped but keeps its number";
    EXPECT_EQ(r.modules[0].kuerzel, QStringLiteral("002"));
    EXPECT_EQ(r.modules[1].text,
              QStringLiteral("<Schülervorname> hat sich bis zur Konferenz am <Konferenzdatum> gut entwickelt."));
    EXPECT_EQ(r.modules[2].kuerzel, QStringLiteral("005"));
    EXPECT_EQ(r.modules[2].text,
              QStringLiteral("<Schülername>, <Schülervorname>: Die Hausaufgaben sind stets vollständig."));
    EXPECT_EQ(r.modules[3].text, QStringLiteral("<Er/Sie> zeigt große Freude am Lesen."));
    EXPECT_EQ(r.modules[3].bereich, QStringLiteral("AV"));
}

TEST(Zo4Import, FilesOfAnotherKindAreRejected)
{
    // Each of these files gives ok false and also no modules, so a caller can't add a half-read
    // result.
    for (const char *name : {"zo4_wrong_series.txt", "zo4_lowercase_series.txt", "zo4_tbs_instead.txt"}) {
        SCOPED_TRACE(name);
        const Zo4Import::Result r =
            Zo4Import::read(kvtest::readFile(kvtest::dataPath(QStringLiteral("textmodules/") + QLatin1String(name))));
        EXPECT_FALSE(r.ok);
        EXPECT_TRUE(r.modules.isEmpty());
    }
    // An empty input is rejected, and so is an input one byte over MaxBytes.
    EXPECT_FALSE(Zo4Import::read(QByteArray()).ok);
    EXPECT_FALSE(Zo4Import::read(QByteArray(Zo4Import::MaxBytes + 1, 'x')).ok);
}

TEST(Zo4Import, BlocksOfFiftyLinesGiveTheAreas)
{
    const Zo4Import::Result z34 = Zo4Import::read(file("Textbausteine z34-V2", 120));
    ASSERT_EQ(z34.modules.size(), 120);
    EXPECT_EQ(z34.modules.first().kuerzel, QStringLiteral("002"));
    EXPECT_EQ(z34.modules.last().kuerzel, QStringLiteral("121"));
    // Index and expected area, taken on both sides of each boundary. AV covers indexes 0 to 49 and
    // AG covers 50 to 99, which shows areas change every fifty modules.
    const struct
    {
        int index;
        const char *area;
    } z34Areas[] = {{0, "AV"}, {49, "AV"}, {50, "AG"}, {99, "AG"}, {100, "IN"}, {119, "IN"}};
    for (const auto &c : z34Areas)
        EXPECT_EQ(z34.modules[c.index].bereich, QLatin1String(c.area)) << c.index;

    // Another series maps the same block scheme to other areas: index 199 is still SV and 200
    // starts ZG.
    const Zo4Import::Result zhs = Zo4Import::read(file("Textbausteine zHS-V2", 260));
    EXPECT_EQ(zhs.modules[199].bereich, QStringLiteral("SV"));
    EXPECT_EQ(zhs.modules[200].bereich, QStringLiteral("ZG"));
    EXPECT_EQ(zhs.modules[259].bereich, QStringLiteral("ZG"));

    // bereich can be called directly with a number and a series name, which covers series not
    // built as files here.
    EXPECT_EQ(Zo4Import::bereich(1100, QStringLiteral("Textbausteine zSoS7-V3")), QStringLiteral("ZG"));
    EXPECT_EQ(Zo4Import::bereich(60, QStringLiteral("Textbausteine zSoS5-V3")), QStringLiteral("DEMA"));
    // With 1100 module lines the last code is "1101": three digits is a minimum width, not a cut.
    EXPECT_EQ(Zo4Import::read(file("Textbausteine z12-V2", 1100)).modules.last().kuerzel, QStringLiteral("1101"));
}

// Lines of nothing but control characters and blanks (a DOS end-of-file mark) give no module; text keeps its
// inner blanks.
TEST(Zo4Import, ControlCharactersAtTheEndsAreTrimmed)
{
    // The lines are, in order: series, header, a control-only line, a line of blanks around a
    // control character, the text line, and a last line. Only the text line gives a module. Its
    // code is "004" because the skipped lines keep their numbers.
    const Zo4Import::Result r = Zo4Import::read(
        QByteArray("Textbausteine z34-V2\r\nKopf\r\n\x1A\r\n \x01 \r\n\tArbeitet  gut.\x1A\r\n\xA0\r\n"));
    ASSERT_TRUE(r.ok);
    ASSERT_EQ(r.modules.size(), 1);
    EXPECT_EQ(r.modules[0].kuerzel, QStringLiteral("004"));
    EXPECT_EQ(r.modules[0].text, QStringLiteral("Arbeitet  gut."));
}

TEST(Zo4Import, ACodeThatHasATextIsLeftAlone)
{
    // "003" already has text and must stay. "004" exists with an empty text and should take the
    // imported one.
    TKVTextbausteine tb;
    tb.AddBaustein(QStringLiteral("003"), QStringLiteral("eigener Text"), QStringLiteral("XX"), 2);
    tb.AddBaustein(QStringLiteral("004"), QString(), QStringLiteral("XX"), 0);
    const int added = Zo4Import::addTo(tb, Zo4Import::read(file("Textbausteine z34-V2", 3)));
    // Two were added: "002" is new and "004" was filled. "003" is not counted.
    EXPECT_EQ(added, 2);
    EXPECT_EQ(tb.GetText(QStringLiteral("003")), QStringLiteral("eigener Text"));
    EXPECT_EQ(tb.GetText(QStringLiteral("004")), QStringLiteral("Text 2")) << "an empty module takes the text";
    EXPECT_EQ(tb.at(tb.IndexOfKuerzel(QStringLiteral("002")))->Bereich, QStringLiteral("AV"));
}

// A file that an editor saved again as UTF-8, with or without byte-order mark, reads like the Windows-1252
// original.
TEST(Zo4Import, AFileSavedAgainAsUtf8ReadsLikeTheOriginal)
{
    const QString content = QString::fromUtf8("Textbausteine z34-V2\r\nKopf\r\n<Vorname> zeigt große Freude.\r\n");
    // The same content as Windows-1252, as UTF-8, and as UTF-8 with a byte-order mark must all
    // decode to the same text.
    for (const QByteArray &bytes : {kv::toWindows1252(content), content.toUtf8(), "\xEF\xBB\xBF" + content.toUtf8()}) {
        const Zo4Import::Result r = Zo4Import::read(bytes);
        // On failure the first four bytes are printed in hex, which tells which of the three
        // encodings broke.
        ASSERT_TRUE(r.ok) << bytes.left(4).toHex(' ').constData();
        ASSERT_EQ(r.modules.size(), 1);
        EXPECT_EQ(r.modules[0].text, QString::fromUtf8("<Schülervorname> zeigt große Freude."));
    }
}
