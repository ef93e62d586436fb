#include "platform/spell/SpellHighlighter.h"
#include "platform/spell/SpellChecker.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <gtest/gtest.h>

using kv::SpellChecker;
using kv::SpellHighlighter;

namespace {

// The underlined stretches of every block, as text.
QStringList marked(const QTextDocument &doc)
{
    QStringList result;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        for (const QTextLayout::FormatRange &r : b.layout()->formats()) {
            if (r.format.underlineStyle() == QTextCharFormat::SpellCheckUnderline &&
                r.format.underlineColor() == QColor(Qt::red))
                result.append(b.text().mid(r.start, r.length));
        }
    }
    return result;
}

} // namespace

TEST(SpellHighlighter, UnderlinesExactlyTheUnknownWords)
{
    SpellChecker checker;
    ASSERT_TRUE(checker.isAvailable());
    checker.setKnownWords({QStringLiteral("Ayşe")});
    QTextDocument doc;
    doc.setPlainText(QStringLiteral("Ayşe hat sich sehr bemüht, #AV1 siehe www.schule.de.\n"
                                    "Der Schühler rechnet 12 Aufgahben, z.B. im Mathematik-Unterricht."));
    SpellHighlighter highlighter(&checker, &doc);
    highlighter.rehighlight(); // otherwise it runs from the event loop
    EXPECT_EQ(marked(doc), (QStringList{QStringLiteral("Schühler"), QStringLiteral("Aufgahben")}));

    checker.addToSession(QStringLiteral("Schühler"));
    highlighter.rehighlight();
    EXPECT_EQ(marked(doc), QStringList{QStringLiteral("Aufgahben")});

    highlighter.setEnabled(false);
    EXPECT_TRUE(marked(doc).isEmpty());
}

TEST(SpellHighlighter, MarksNothingWithoutDictionary)
{
    SpellChecker checker(QStringList{});
    QTextDocument doc;
    doc.setPlainText(QStringLiteral("Der Schühler"));
    SpellHighlighter highlighter(&checker, &doc);
    highlighter.rehighlight();
    EXPECT_TRUE(marked(doc).isEmpty());
}
