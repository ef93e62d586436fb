#pragma once
// Checks German words with hunspell and the installed German dictionary, plus the words the caller names as
// known (pupils' names, the words of the text modules), the words ignored for this session and the user's
// personal word list. Without a dictionary every word counts as known, so that editing stays possible.
#include <QSet>
#include <QString>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QStringList>

#include <memory>

class Hunspell;

namespace kv {

class SpellChecker
{
public:
    // The folders where Linux distributions install hunspell dictionaries.
    static QStringList defaultDictionaryFolders();

    // Loads the first dictionary found for language (then the other German ones: de_DE, de_AT, de_CH) in
    // the given folders. personalFile: the personal word list (one word a line, UTF-8); may be empty or absent.
    explicit SpellChecker(const QStringList &dictionaryFolders = defaultDictionaryFolders(),
                          const QString &personalFile = QString(), const QString &language = QStringLiteral("de_DE"));
    ~SpellChecker();
    SpellChecker(const SpellChecker &) = delete;
    SpellChecker &operator=(const SpellChecker &) = delete;

    bool isAvailable() const { return m_hunspell != nullptr; }
    // The German text to show when no dictionary could be loaded.
    QString unavailableMessage() const;
    // The .aff file of the loaded dictionary; empty when none was found.
    QString dictionaryFile() const { return m_affFile; }

    bool check(const QString &word) const;
    // As check(); a word directly followed by a full stop may also be an abbreviation ("bzw.").
    bool check(const QString &word, bool dotFollows) const;
    QStringList suggest(const QString &word) const;

    // "Ignore all": known until this checker is destroyed.
    void addToSession(const QString &word);
    // Words the caller knows (pupils' names, words of the text modules); replaces the previous set.
    void setKnownWords(const QStringList &words);
    // The words a person's name gives to the known words: the name, each of its parts (double names, names joined
    // by "-") and the German genitive of each ("Ayşes", "Jonas'"), so that a sentence about a pupil never has the
    // pupil's name "corrected".
    static QStringList nameForms(const QString &name);
    // Adds word to the personal list and saves it. False with the German reason in *reason when saving failed
    // (the word is then still known for this session).
    bool addToPersonal(const QString &word, QString *reason = nullptr);
    // Takes word out of the personal list again (a word added by mistake) and saves the list; the word counts as
    // wrong at once unless the caller names it as known. False with the German reason in *reason when saving failed.
    bool removeFromPersonal(const QString &word, QString *reason = nullptr);
    QStringList personalWords() const { return m_personalWords; }

private:
    void loadDictionary(const QStringList &folders, const QString &language);
    void loadPersonal();
    bool isOwnWord(const QString &word) const;
    bool hunspellKnows(const QString &word) const;
    // Also tells hunspell about the word so that suggestions may offer it.
    void teach(const QString &word);
    bool encode(const QString &word, std::string *out) const;

    std::unique_ptr<Hunspell> m_hunspell;
    QString m_affFile;
    bool m_utf8 = true;
    mutable QStringEncoder m_encoder;
    mutable QStringDecoder m_decoder;
    QString m_personalFile;
    QStringList m_personalWords;
    QSet<QString> m_sessionWords;
    QSet<QString> m_knownWords;
    // The known words hunspell learnt because its dictionary lacks them.
    QSet<QString> m_taughtKnownWords;
};

} // namespace kv
