/*
 * Wraps one hunspell instance, loaded from the first German .aff/.dic pair found, and adds three
 * word sets of its own: the caller's known words, the session words and the personal list, whose
 * words are also session words. check() normalizes a word, looks in the own sets first (including
 * capitalized and all-capitals forms) and only then asks hunspell, encoding the word in the
 * dictionary's encoding. Words added to a set are also taught to hunspell so that suggest() can
 * offer them. A word is taken out of hunspell again only when no other set still holds it. The
 * personal list is read once at construction and rewritten whole after each change.
 */
#include "platform/spell/SpellChecker.h"

#include "platform/spell/SpellWordSplitter.h"

#include "base/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <hunspell/hunspell.hxx>

namespace kv {

namespace {

// Typographic apostrophes are written as the dictionaries list them.
QString normalized(const QString &word)
{
    QString w = word.trimmed();
    w.replace(QChar(0x2019), u'\'');
    // The Unicode hyphen and the non-breaking hyphen also become the ASCII '-'. Words joined with
    // them then match list entries written with a plain hyphen.
    w.replace(QChar(0x2010), u'-');
    w.replace(QChar(0x2011), u'-');
    return w;
}

bool inSet(const QSet<QString> &set, const QString &word)
{
    // word must not be empty because of at(0); check() rejects empty words before this call.
    if (set.contains(word))
        return true;
    // A known word also counts at the start of a sentence and written in capitals.
    if (word.at(0).isUpper() && set.contains(word.at(0).toLower() + word.mid(1)))
        return true;
    // All-capitals forms match a lower-case entry or a capitalized entry. Example: with "Jonas" in
    // the set, "JONAS" fails the first two tests and the check of "jonas", then matches "J" +
    // "onas".
    return word.size() > 1 && word == word.toUpper() &&
           (set.contains(word.toLower()) || set.contains(word.at(0) + word.mid(1).toLower()));
}

} // namespace

QStringList SpellChecker::defaultDictionaryFolders()
{
    return {QStringLiteral("/usr/share/hunspell"), QStringLiteral("/usr/share/myspell/dicts"),
            QStringLiteral("/usr/share/myspell")};
}

SpellChecker::SpellChecker(const QStringList &dictionaryFolders, const QString &personalFile, const QString &language)
    : m_personalFile(personalFile)
{
    // The dictionary is loaded first because teach() does nothing while m_hunspell is null. In the
    // other order, the personal words would never reach hunspell's suggestions.
    loadDictionary(dictionaryFolders, language);
    loadPersonal();
}

SpellChecker::~SpellChecker() = default;

void SpellChecker::loadDictionary(const QStringList &folders, const QString &language)
{
    // The requested language comes first, and removeDuplicates keeps de_DE from being tried twice.
    // Every folder is searched for one language before the next language is tried, so de_DE in the
    // last folder wins over de_AT in the first.
    QStringList languages{language, QStringLiteral("de_DE"), QStringLiteral("de_AT"), QStringLiteral("de_CH")};
    languages.removeDuplicates();
    for (const QString &lang : languages) {
        for (const QString &folder : folders) {
            const QString aff = QDir(folder).filePath(lang + QStringLiteral(".aff"));
            const QString dic = QDir(folder).filePath(lang + QStringLiteral(".dic"));
            // Only a pair whose two files both exist is opened. If no folder holds one, m_hunspell
            // stays null and every word passes check().
            if (!QFileInfo(aff).isFile() || !QFileInfo(dic).isFile())
                continue;
            auto hunspell =
                std::make_unique<Hunspell>(QFile::encodeName(aff).constData(), QFile::encodeName(dic).constData());
            // The SET line of the .aff file names how the dictionary's words are encoded.
            const QString encoding = QString::fromStdString(hunspell->get_dict_encoding()).trimmed();
            m_utf8 = encoding.compare(QStringLiteral("UTF-8"), Qt::CaseInsensitive) == 0;
            if (!m_utf8) {
                // The name "ISO8859-1" is given to Qt as "ISO-8859-1"; any other name is passed on
                // unchanged. A name Qt cannot convert falls back to Latin-1 below, so encode()
                // always has a working encoder.
                const QString name = encoding.compare(QStringLiteral("ISO8859-1"), Qt::CaseInsensitive) == 0
                                         ? QStringLiteral("ISO-8859-1")
                                         : encoding;
                m_encoder = QStringEncoder(name.toLatin1().constData());
                m_decoder = QStringDecoder(name.toLatin1().constData());
                if (!m_encoder.isValid() || !m_decoder.isValid()) {
                    m_encoder = QStringEncoder(QStringConverter::Latin1);
                    m_decoder = QStringDecoder(QStringConverter::Latin1);
                }
            }
            m_hunspell = std::move(hunspell);
            m_affFile = aff;
            return;
        }
    }
}

QString SpellChecker::unavailableMessage() const
{
    return QStringLiteral("Die Rechtschreibprüfung ist nicht verfügbar: Es wurde kein deutsches Wörterbuch "
                          "gefunden. Bitte installieren Sie das Paket \"hunspell-de-de\".");
}

bool SpellChecker::encode(const QString &word, std::string *out) const
{
    if (m_utf8) {
        *out = word.toStdString();
        return true;
    }
    // The encoder is reset before and after each word. An error state left by an earlier word
    // therefore cannot make this one fail.
    m_encoder.resetState();
    const QByteArray bytes = m_encoder.encode(word);
    if (m_encoder.hasError()) {
        m_encoder.resetState();
        return false; // a letter the dictionary cannot hold: the word cannot be in it
    }
    *out = bytes.toStdString();
    return true;
}

bool SpellChecker::hunspellKnows(const QString &word) const
{
    std::string encoded;
    // A word that cannot be encoded counts as unknown without asking hunspell.
    return encode(word, &encoded) && m_hunspell->spell(encoded);
}

bool SpellChecker::isOwnWord(const QString &word) const
{
    return inSet(m_knownWords, word) || inSet(m_sessionWords, word);
}

bool SpellChecker::check(const QString &word) const
{
    // With no dictionary, every word is accepted, so the highlighter marks nothing.
    if (!m_hunspell)
        return true;
    const QString w = normalized(word);
    // The own sets hold normalized words, so the lookup uses the normalized form. Blank input
    // counts as correct.
    if (w.isEmpty() || isOwnWord(w))
        return true;
    return hunspellKnows(w);
}

bool SpellChecker::check(const QString &word, bool dotFollows) const
{
    // The form with a full stop is tried only when the plain word fails. Example: "bzw" followed
    // by "." is looked up again as "bzw." through hunspell alone.
    return check(word) || (dotFollows && m_hunspell && hunspellKnows(normalized(word) + u'.'));
}

QStringList SpellChecker::suggest(const QString &word) const
{
    QStringList result;
    std::string encoded;
    // The list is empty when there is no dictionary or the word holds a letter the dictionary's
    // encoding cannot represent.
    if (!m_hunspell || !encode(normalized(word), &encoded))
        return result;
    for (const std::string &s : m_hunspell->suggest(encoded)) {
        if (m_utf8) {
            result.append(QString::fromStdString(s));
        } else {
            // Each suggestion is decoded from the dictionary's encoding with a freshly reset
            // decoder.
            m_decoder.resetState();
            result.append(m_decoder.decode(QByteArray::fromStdString(s)));
        }
    }
    return result;
}

void SpellChecker::teach(const QString &word)
{
    std::string encoded;
    if (m_hunspell && encode(word, &encoded))
        m_hunspell->add(encoded);
}

void SpellChecker::addToSession(const QString &word)
{
    const QString w = normalized(word);
    if (w.isEmpty())
        return;
    m_sessionWords.insert(w);
    // Taught as well as stored, so the word may show up among suggestions for similar
    // misspellings.
    teach(w);
}

void SpellChecker::setKnownWords(const QStringList &words)
{
    // hunspell learnt the old words for its suggestions; it forgets those that count no more. Its remove() marks
    // a word as forbidden, dictionary words included, so it forgets only the words it learnt from this list.
    for (const QString &old : std::as_const(m_taughtKnownWords)) {
        std::string encoded;
        // A session or personal word was taught on its own account and stays taught. Only words
        // taught just because they were known are removed.
        if (m_hunspell && !m_sessionWords.contains(old) && !m_personalWords.contains(old) && encode(old, &encoded))
            m_hunspell->remove(encoded);
    }
    m_taughtKnownWords.clear();
    m_knownWords.clear();
    for (const QString &word : words) {
        const QString w = normalized(word);
        if (w.isEmpty())
            continue;
        m_knownWords.insert(w);
        // Only words hunspell does not already know are taught and recorded. The next call's
        // remove() therefore never forbids a dictionary word.
        if (m_hunspell && !hunspellKnows(w)) {
            teach(w);
            m_taughtKnownWords.insert(w);
        }
    }
}

// Example: "Anna-Lena" gives "Anna-Lena", "Anna-Lenas", "Anna", "Annas", "Lena", "Lenas". "Jonas"
// gives "Jonas" and "Jonas'". A form already in the list, with its genitive, is not added again.
QStringList SpellChecker::nameForms(const QString &name)
{
    QStringList forms;
    auto addWithGenitive = [&forms](const QString &form) {
        if (form.isEmpty() || forms.contains(form))
            return;
        forms.append(form);
        // German genitive of a name: an apostrophe after a hissing sound, else "s".
        const QChar last = form.back().toLower();
        if (last == u's' || last == u'ß' || last == u'x' || last == u'z')
            forms.append(form + u'\'');
        else
            forms.append(form + u's');
    };
    for (const SpellWordSplitter::Word &word : SpellWordSplitter::split(normalized(name))) {
        addWithGenitive(word.text);
        // Only the ASCII '-' needs splitting, because normalized() has already turned the other
        // hyphens into it.
        const QStringList parts = word.text.split(u'-', Qt::SkipEmptyParts);
        if (parts.size() > 1)
            for (const QString &part : parts)
                addWithGenitive(part);
    }
    return forms;
}

void SpellChecker::loadPersonal()
{
    if (m_personalFile.isEmpty())
        return;
    QFile file(m_personalFile);
    if (!file.open(QIODevice::ReadOnly))
        return;
    // Lines are split at '\n'. A trailing '\r' from Windows line ends is removed by the trimming
    // in normalized(). Repeated words are kept once.
    const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
    for (const QString &line : lines) {
        const QString w = normalized(line);
        if (w.isEmpty() || m_personalWords.contains(w))
            continue;
        m_personalWords.append(w);
        m_sessionWords.insert(w);
        teach(w);
    }
}

bool SpellChecker::addToPersonal(const QString &word, QString *reason)
{
    const QString w = normalized(word);
    if (w.isEmpty())
        return true;
    // addToSession comes first, so the word counts as known for this session even when saving
    // below fails.
    addToSession(w);
    if (m_personalWords.contains(w))
        return true;
    m_personalWords.append(w);
    if (m_personalFile.isEmpty())
        return true;
    const QFileInfo info(m_personalFile);
    // Creates the folder of the list first, for the case of a first word on a fresh system.
    QDir().mkpath(info.absolutePath());
    // The whole list is rewritten, one word per line with a closing line break.
    return saveAtomically(m_personalFile, m_personalWords.join(u'\n').toUtf8() + '\n', reason);
}

bool SpellChecker::removeFromPersonal(const QString &word, QString *reason)
{
    const QString w = normalized(word);
    if (!m_personalWords.contains(w))
        return true;
    m_personalWords.removeAll(w);
    m_sessionWords.remove(w);
    // hunspell learnt the word when it was added; it forgets it again (a known word stays learnt).
    std::string encoded;
    // A word the caller still names as known is left in hunspell.
    if (m_hunspell && !m_knownWords.contains(w) && encode(w, &encoded))
        m_hunspell->remove(encoded);
    if (m_personalFile.isEmpty())
        return true;
    // An empty list is written as an empty file, not as a single line break.
    const QByteArray content = m_personalWords.isEmpty() ? QByteArray() : m_personalWords.join(u'\n').toUtf8() + '\n';
    return saveAtomically(m_personalFile, content, reason);
}

} // namespace kv
