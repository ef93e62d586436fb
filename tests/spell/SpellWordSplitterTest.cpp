#include "platform/spell/SpellWordSplitter.h"

#include <QStringList>

#include <gtest/gtest.h>

using kv::SpellWordSplitter;

TEST(SpellWordSplitter, FindsTheWordsToCheck)
{
    const struct
    {
        QString text;
        QStringList words;
    } cases[] = {
        {QStringLiteral("Der Schüler hat sich sehr bemüht."),
         {QStringLiteral("Der"), QStringLiteral("Schüler"), QStringLiteral("hat"), QStringLiteral("sich"),
          QStringLiteral("sehr"), QStringLiteral("bemüht")}},
        {QStringLiteral("Größe, Maß; Ärger!"),
         {QStringLiteral("Größe"), QStringLiteral("Maß"), QStringLiteral("Ärger")}},
        {QStringLiteral("(Mathematik-Lehrer) Ein- und Ausgang -Ende"),
         {QStringLiteral("Mathematik-Lehrer"), QStringLiteral("Ein"), QStringLiteral("und"), QStringLiteral("Ausgang"),
          QStringLiteral("Ende")}},
        {QStringLiteral("Wie geht's? O’Neill's „Hans'“"),
         {QStringLiteral("Wie"), QStringLiteral("geht's"), QStringLiteral("O’Neill's"), QStringLiteral("Hans")}},
        {QStringLiteral("Klasse 5b hat 23 Schüler, 1,5 Stunden, A4-Blatt, 2. Halbjahr"),
         {QStringLiteral("Klasse"), QStringLiteral("hat"), QStringLiteral("Schüler"), QStringLiteral("Stunden"),
          QStringLiteral("Halbjahr")}},
        {QStringLiteral("Siehe https://www.schule.de/x?a=b oder www.kmk.org und mail@schule-nrw.de."),
         {QStringLiteral("Siehe"), QStringLiteral("oder"), QStringLiteral("und")}},
        {QStringLiteral("#AV1 #Name fehlte (#SV2). # allein"), {QStringLiteral("fehlte"), QStringLiteral("allein")}},
        {QStringLiteral("z.B. gut, d.h. bzw. usw."),
         {QStringLiteral("z.B."), QStringLiteral("gut"), QStringLiteral("d.h."), QStringLiteral("bzw"),
          QStringLiteral("usw")}},
        {QStringLiteral(""), {}},
        {QStringLiteral("  \t "), {}},
    };
    for (const auto &c : cases) {
        QStringList found;
        for (const SpellWordSplitter::Word &w : SpellWordSplitter::split(c.text)) {
            EXPECT_EQ(c.text.mid(w.position, w.length), w.text);
            found.append(w.text);
        }
        EXPECT_EQ(found, c.words) << c.text.toStdString();
    }
}

TEST(SpellWordSplitter, PositionsAndFollowingFullStop)
{
    const QList<SpellWordSplitter::Word> words = SpellWordSplitter::split(QStringLiteral("Gut. bzw.x"));
    ASSERT_EQ(words.size(), 2);
    EXPECT_EQ(words[0].position, 0);
    EXPECT_EQ(words[0].length, 3);
    EXPECT_TRUE(words[0].dotFollows);
    EXPECT_EQ(words[1].text, QStringLiteral("bzw.x"));
    EXPECT_EQ(words[1].position, 5);
    EXPECT_FALSE(words[1].dotFollows);
}
