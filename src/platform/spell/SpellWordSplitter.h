#pragma once
// Finds the words of a text that a spell checker should look at, with their positions. Numbers, words with
// digits, web addresses, e-mail addresses and the "#" codes of the text modules ("#AV1") are left out.
#include <QList>
#include <QString>

namespace kv {

class SpellWordSplitter
{
public:
    struct Word
    {
        int position = 0; // index of the first character in the text
        int length = 0;
        QString text;
        // A full stop follows directly: the word may be an abbreviation ("bzw.") the dictionary lists with it.
        bool dotFollows = false;
    };

    static QList<Word> split(const QString &text);
};

} // namespace kv
