// The spell checker with the real hunspell and the installed German dictionary, plus a tiny ISO-8859-1
// dictionary for the encoding conversion.
#include "platform/spell/SpellChecker.h"
#include "platform/spell/SpellWordSplitter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using kv::SpellChecker;
using kv::SpellWordSplitter;

namespace {

// Splits the text into words, checks each word with its dotFollows flag and returns the failing
// words in text order. An empty list means the text is accepted.
QStringList unknownWords(const SpellChecker &checker, const QString &text)
{
    QStringList unknown;
    for (const SpellWordSplitter::Word &w : SpellWordSplitter::split(text)) {
        if (!checker.check(w.text, w.dotFollows))
            unknown.append(w.text);
    }
    return unknown;
}

} // namespace

TEST(SpellChecker, GermanDictionaryAcceptsCorrectTextAndSuggestsForTypos)
{
    SpellChecker checker;
    // With no German dictionary installed the remaining checks would mean nothing, so the test
    // stops here.
    ASSERT_TRUE(checker.isAvailable()) << "hunspell-de-de is not installed (scripts/install-deps)";
    EXPECT_EQ(unknownWords(checker, QStringLiteral("Der Schüler hat sich sehr bemüht.")), QStringList());
    EXPECT_EQ(unknownWords(checker, QStringLiteral("Sie arbeitet gewissenhaft, z.B. bzw. größtenteils "
                                                   "selbstständig im Mathematik-Unterricht.")),
              QStringList());

    EXPECT_FALSE(checker.check(QStringLiteral("Schühler")));
    EXPECT_TRUE(checker.suggest(QStringLiteral("Schühler")).contains(QStringLiteral("Schüler")));
    // Only the misspelled word is reported; the correct words around it and the punctuation are
    // not.
    EXPECT_EQ(unknownWords(checker, QStringLiteral("Er hat sich bemüht, die Aufgahben zu lösen.")),
              QStringList{QStringLiteral("Aufgahben")});
}

TEST(SpellChecker, KnownAndIgnoredWordsCount)
{
    SpellChecker checker;
    ASSERT_TRUE(checker.isAvailable());
    const QString name = QStringLiteral("Ayşe");
    EXPECT_FALSE(checker.check(name));
    // Known words extend the dictionary until the list is next set: the all-caps form of a known
    // word is accepted as well.
    checker.setKnownWords({name, QStringLiteral("Leistungsbereitschaftsnachweisx")});
    EXPECT_TRUE(checker.check(name));
    EXPECT_TRUE(checker.check(QStringLiteral("AYŞE")));
    EXPECT_TRUE(checker.check(QStringLiteral("Leistungsbereitschaftsnachweisx")));
    // The list is replaced, not extended: a pupil who left the class is no longer known.
    checker.setKnownWords({QStringLiteral("Jannik")});
    EXPECT_FALSE(checker.check(name));

    // Words of the text modules that the dictionary holds itself stay correct when the list is replaced
    // (each opening of the text editor replaces it), also personal words that were on the list.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString personal = dir.filePath(QStringLiteral("eigene.dic"));
    {
        QFile f(personal);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("Zensoriax\n");
    }
    SpellChecker withPersonal(SpellChecker::defaultDictionaryFolders(), personal);
    for (SpellChecker *c : {&checker, &withPersonal}) {
        // The list first holds words the dictionary has itself, the personal word and a name; it
        // is then replaced twice, ending empty. The dictionary words and the personal word must
        // still pass, while the name must not.
        c->setKnownWords({QStringLiteral("zeigte"), QStringLiteral("fairen"), QStringLiteral("Zensoriax"), name});
        c->setKnownWords({QStringLiteral("Jannik")});
        c->setKnownWords({});
        EXPECT_EQ(unknownWords(*c, QStringLiteral("Er zeigte einen fairen Umgang.")), QStringList());
        EXPECT_FALSE(c->check(name));
    }
    EXPECT_TRUE(withPersonal.check(QStringLiteral("Zensoriax")));

    EXPECT_FALSE(checker.check(QStringLiteral("Kwxzensoria")));
    // A session word added in lowercase is also accepted with a capital first letter, as at the
    // start of a sentence. A capital letter in the middle of the word makes it unknown again.
    checker.addToSession(QStringLiteral("kwxzensoria"));
    EXPECT_TRUE(checker.check(QStringLiteral("Kwxzensoria"))) << "at the start of a sentence";
    EXPECT_FALSE(checker.check(QStringLiteral("kwxZensoria")));
}

// A name gives itself, its parts and the German genitive of each; nothing else.
TEST(SpellChecker, NameFormsWithPartsAndGenitives)
{
    const struct
    {
        const char *name;
        QStringList forms;
    } cases[] = {
        {"Ayşe", {"Ayşe", "Ayşes"}},
        {"Jonas", {"Jonas", "Jonas'"}},
        {"Strauß", {"Strauß", "Strauß'"}},
        {"Max", {"Max", "Max'"}},
        {"Heinz", {"Heinz", "Heinz'"}},
        {"Anna Lena", {"Anna", "Annas", "Lena", "Lenas"}},
        {"Müller-Lüdenscheidt",
         {"Müller-Lüdenscheidt", "Müller-Lüdenscheidts", "Müller", "Müllers", "Lüdenscheidt", "Lüdenscheidts"}},
        {"  ", {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SpellChecker::nameForms(QString::fromUtf8(c.name)), c.forms) << c.name;

    SpellChecker checker;
    ASSERT_TRUE(checker.isAvailable());
    // Feeding the forms in as known words makes the genitive "Ayşes" pass, while a real typo is
    // still reported with its suggestion.
    checker.setKnownWords(SpellChecker::nameForms(QStringLiteral("Ayşe")));
    EXPECT_EQ(unknownWords(checker, QStringLiteral("Ayşes Arbeitsverhalten ist gut. Der Schühler")),
              QStringList{QStringLiteral("Schühler")});
    EXPECT_TRUE(checker.suggest(QStringLiteral("Schühler")).contains(QStringLiteral("Schüler")));
}

TEST(SpellChecker, PersonalWordsSurviveARestart)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The daten folder does not yet exist in the fresh temporary directory, so the first
    // addToPersonal must create it.
    const QString file = dir.filePath(QStringLiteral("daten/persoenlich.dic"));
    const QString word = QStringLiteral("Übungsblättchenx");
    {
        SpellChecker checker(SpellChecker::defaultDictionaryFolders(), file);
        ASSERT_TRUE(checker.isAvailable());
        EXPECT_FALSE(checker.check(word));
        QString reason;
        EXPECT_TRUE(checker.addToPersonal(word, &reason)) << reason.toStdString();
        EXPECT_TRUE(checker.addToPersonal(QStringLiteral("Zweitwortx")));
        // Adding a word that is already there returns true but writes no second line.
        EXPECT_TRUE(checker.addToPersonal(word)); // no second line
        EXPECT_TRUE(checker.check(word));
    }
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The file holds one UTF-8 word per line, each ending in a newline, in the order the words
    // were added.
    EXPECT_EQ(QString::fromUtf8(f.readAll()), word + QStringLiteral("\nZweitwortx\n"));

    SpellChecker restarted(SpellChecker::defaultDictionaryFolders(), file);
    EXPECT_TRUE(restarted.check(word));
    EXPECT_TRUE(restarted.check(QStringLiteral("Zweitwortx")));
    // A new checker on the same file accepts both words and lists them in file order.
    EXPECT_EQ(restarted.personalWords(), (QStringList{word, QStringLiteral("Zweitwortx")}));
}

TEST(SpellChecker, WithoutDictionaryEverythingIsKnown)
{
    QTemporaryDir empty;
    // No folders at all and an empty folder both leave the checker unavailable. In that state
    // every word passes, there are no suggestions, and the message names the missing dictionary.
    for (const QStringList &folders : {QStringList(), QStringList{empty.path()}}) {
        SpellChecker checker(folders);
        EXPECT_FALSE(checker.isAvailable());
        EXPECT_TRUE(checker.unavailableMessage().contains(QStringLiteral("Wörterbuch")));
        EXPECT_TRUE(checker.check(QStringLiteral("Schühler")));
        EXPECT_TRUE(checker.suggest(QStringLiteral("Schühler")).isEmpty());
    }
}

TEST(SpellChecker, Latin1DictionaryGetsConvertedWords)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    auto write = [&](const QString &name, const QByteArray &bytes) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    // The affix file declares ISO8859-1, and the dictionary holds three words written as Latin-1
    // bytes for Müller, Straße and Jänner.
    write(QStringLiteral("de_AT.aff"),
          "SET ISO8859-1\nTRY esianrtolcdugmphbyfvkwzESIANRTOLCDUGMPHBYFVKWZ\xe4\xf6\xfc\xdf\n");
    write(QStringLiteral("de_AT.dic"), "3\nM\xfc"
                                       "ller\nStra\xdf"
                                       "e\nJ\xe4nner\n");

    // The third argument picks the de_AT dictionary from the folder instead of the default German
    // one.
    SpellChecker checker({dir.path()}, QString(), QStringLiteral("de_AT"));
    ASSERT_TRUE(checker.isAvailable());
    EXPECT_TRUE(checker.dictionaryFile().endsWith(QStringLiteral("de_AT.aff")));
    EXPECT_TRUE(checker.check(QStringLiteral("Müller")));
    EXPECT_TRUE(checker.check(QStringLiteral("Straße")));
    EXPECT_TRUE(checker.check(QStringLiteral("Jänner")));
    EXPECT_FALSE(checker.check(QStringLiteral("Muller")));
    // "Ayşe" has a letter that ISO-8859-1 lacks, so it fails against this dictionary. Once it is
    // on the known-word list it passes, because known words do not go through the dictionary's
    // encoding.
    EXPECT_FALSE(checker.check(QStringLiteral("Ayşe"))) << "a letter outside ISO-8859-1";
    EXPECT_TRUE(checker.suggest(QStringLiteral("Strase")).contains(QStringLiteral("Straße")));
    checker.setKnownWords({QStringLiteral("Ayşe")});
    EXPECT_TRUE(checker.check(QStringLiteral("Ayşe")));
}
