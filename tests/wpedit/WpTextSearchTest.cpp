// Find and replace in the model: case, whole words, matches across format runs, in table cells and in
// headers, wrapping, protected text, and the format the replacement text takes.
#include "EditTestSupport.h"

#include "wp/model/WpAttributes.h"
#include "wp/model/WpTextSearch.h"

#include <gtest/gtest.h>

using namespace kv::wp;
using namespace edittest;

namespace {

// "Vor dem Hund" whose "Hu" and "nd" have different character sets, a table with the cells "Hundehütte" and
// "ein hund", "Nach", and a header "Kopf Hund".
WpDocument sample(int *firstSet = nullptr)
{
    WpDocument doc = tableDocument({QStringLiteral("Hundehütte"), QStringLiteral("ein hund")});
    WpAttributeSet bold;
    bold.set(WpAttr::CharFontSize, 1400);
    WpAttributeSet plain;
    plain.set(WpAttr::CharFontSize, 1000);
    const int a = doc.addCharAttr(bold), b = doc.addCharAttr(plain);
    WpParagraph &vor = doc.body[0];
    vor.chars.clear();
    vor.appendText(QStringLiteral("Vor dem Hu"), a);
    vor.appendText(QStringLiteral("nd"), b);
    WpElement &header = doc.ensureElement(WpElementKind::Header, WpElementRange::OnAllPages);
    header.paragraphs.emplace_back();
    header.paragraphs.back().appendText(QStringLiteral("Kopf Hund"));
    if (firstSet)
        *firstSet = a;
    return doc;
}

QString where(const WpTextRange &r)
{
    QStringList path;
    for (int i : r.from.path)
        path << QString::number(i);
    return QStringLiteral("%1:%2@%3").arg(r.from.part).arg(path.join(QLatin1Char('.'))).arg(r.from.pos);
}

QStringList whereAll(const std::vector<WpTextRange> &ranges)
{
    QStringList out;
    for (const WpTextRange &r : ranges) {
        EXPECT_EQ(r.from.path, r.to.path);
        out << where(r);
    }
    return out;
}

} // namespace

TEST(WpTextSearch, FindsByCaseAndWholeWordInBodyCellsAndHeaders)
{
    struct Case
    {
        const char *pattern;
        bool matchCase, wholeWord;
        QStringList expected;
    };
    const QString body = QStringLiteral("-1:0@8"), cell0 = QStringLiteral("-1:1.0.0@0"),
                  cell1 = QStringLiteral("-1:1.0.1@4"), header = QStringLiteral("0:0@5");
    const Case cases[] = {
        {"hund", false, false, {body, cell0, cell1, header}},
        {"hund", true, false, {cell1}},
        {"Hund", false, true, {body, cell1, header}},
        {"Hund", true, true, {body, header}},
        {"m Hund", true, false, {body.left(body.size() - 1) + QLatin1Char('6')}},
        {"Katze", false, false, {}},
        {"", false, false, {}},
    };
    WpDocument doc = sample();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pattern);
        const auto found = WpTextSearch::findAll(doc, QString::fromUtf8(c.pattern), {c.matchCase, c.wholeWord});
        EXPECT_EQ(whereAll(found), c.expected);
    }
}

TEST(WpTextSearch, TextObjectsAndParagraphEndsBreakMatchesAndWordBoundaries)
{
    WpDocument doc = document({QStringLiteral("Hu{nd}"), QStringLiteral("{Hund}x"), QStringLiteral("Hu"),
                               QStringLiteral("nd"), QStringLiteral("aaa")});
    EXPECT_EQ(whereAll(WpTextSearch::findAll(doc, QStringLiteral("hund"), {})), QStringList{"-1:1@1"});
    // an object next to a word does not join it to the word
    EXPECT_EQ(whereAll(WpTextSearch::findAll(doc, QStringLiteral("hund"), {false, true})), QStringList{"-1:1@1"});
    // matches do not overlap
    EXPECT_EQ(whereAll(WpTextSearch::findAll(doc, QStringLiteral("aa"), {})), QStringList{"-1:4@0"});
}

TEST(WpTextSearch, FindNextGoesOnFromThePositionAndWrapsOnce)
{
    WpDocument doc = sample();
    bool wrapped = true;
    auto next = WpTextSearch::findNext(doc, QStringLiteral("hund"), {}, at(0, 9), true, &wrapped);
    ASSERT_TRUE(next);
    EXPECT_EQ(where(*next), QStringLiteral("-1:1.0.0@0"));
    EXPECT_FALSE(wrapped);
    // from the header's match on, the next one is the body's first
    next = WpTextSearch::findNext(doc, QStringLiteral("hund"), {}, WpPosition{0, {0}, 6}, true, &wrapped);
    ASSERT_TRUE(next);
    EXPECT_EQ(where(*next), QStringLiteral("-1:0@8"));
    EXPECT_TRUE(wrapped);
    EXPECT_FALSE(WpTextSearch::findNext(doc, QStringLiteral("hund"), {}, WpPosition{0, {0}, 6}, false));
    EXPECT_FALSE(WpTextSearch::findNext(doc, QStringLiteral("Katze"), {}, at(0, 0), true, &wrapped));
    // a filter hides matches
    auto notInTables = [](const WpTextRange &r) { return r.from.path.size() == 1; };
    next = WpTextSearch::findNext(doc, QStringLiteral("hund"), {}, at(0, 9), true, &wrapped, notInTables);
    ASSERT_TRUE(next);
    EXPECT_EQ(where(*next), QStringLiteral("0:0@5"));
}

TEST(WpTextSearch, MatchesTellsWhetherASelectionHoldsThePattern)
{
    WpDocument doc = sample();
    const WpTextRange hund{at(0, 8), at(0, 12)};
    EXPECT_TRUE(WpTextSearch::matches(doc, hund, QStringLiteral("HUND"), {}));
    EXPECT_FALSE(WpTextSearch::matches(doc, hund, QStringLiteral("HUND"), {true, false}));
    EXPECT_FALSE(WpTextSearch::matches(doc, {at(0, 8), at(0, 11)}, QStringLiteral("Hund"), {}));
    const WpTextRange inWord{{-1, {1, 0, 0}, 0}, {-1, {1, 0, 0}, 4}};
    EXPECT_TRUE(WpTextSearch::matches(doc, inWord, QStringLiteral("Hund"), {}));
    EXPECT_FALSE(WpTextSearch::matches(doc, inWord, QStringLiteral("Hund"), {false, true}));
}

TEST(WpTextSearch, ReplacementTakesTheFormatOfTheFirstReplacedCharacter)
{
    int bold = -1;
    WpDocument doc = sample(&bold);
    EXPECT_EQ(WpTextSearch::replaceAll(doc, QStringLiteral("hund"), QStringLiteral("Katze"), {false, true}), 3);
    EXPECT_EQ(bodyText(doc), QStringLiteral("Vor dem Katze|[Hundehütte]|[ein Katze]|Nach"));
    EXPECT_EQ(doc.elements[0].paragraphs[0].text(), QStringLiteral("Kopf Katze"));
    const WpParagraph &vor = doc.body[0];
    for (int i = 8; i < 13; ++i)
        EXPECT_EQ(vor.chars[size_t(i)].charAttr, bold) << i;

    // a single replacement gives the new text's range; line breaks become line breaks
    const WpTextRange r = WpTextSearch::replace(doc, {at(2, 0), at(2, 4)}, QStringLiteral("Vor\nher"));
    EXPECT_EQ(r.from, at(2, 0));
    EXPECT_EQ(r.to, at(2, 7));
    EXPECT_EQ(bodyText(doc).section(QLatin1Char('|'), 3), QStringLiteral("Vor/her"));
}

TEST(WpTextSearch, ReplaceAllSkipsProtectedText)
{
    WpDocument doc = document({QStringLiteral("Hund {Hund} Hund"), QStringLiteral("{ein Hund}")}, true);
    WpEditor editor(&doc);
    editor.protectAllExceptEditFields = true;
    auto editable = [&](const WpTextRange &r) { return editor.isEditable(r.from) && editor.isEditable(r.to); };
    EXPECT_EQ(WpTextSearch::replaceAll(doc, QStringLiteral("Hund"), QStringLiteral("Katze"), {}, editable), 2);
    EXPECT_EQ(bodyText(doc), QStringLiteral("Hund {Katze} Hund|{ein Katze}"));
}
