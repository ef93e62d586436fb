/*
 * Cuts text into blank-separated chunks and skips chunks that look like web or mail addresses.
 * Within each remaining chunk it collects runs of letters, digits and marks, joined by hyphens,
 * apostrophes, underscores and inner dots. Runs that start with '#', contain a digit or contain an
 * underscore are dropped. Each kept word records its position and length in the original text, so
 * the highlighter can format it directly.
 */
#include "platform/spell/SpellWordSplitter.h"

namespace kv {

namespace {

bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c.isMark();
}

bool isJoiner(QChar c)
{
    // Hyphens and apostrophes join the parts of one word ("Mathematik-Lehrer", "geht's").
    return c == u'-' || c == QChar(0x2010) || c == QChar(0x2011) || c == u'\'' || c == QChar(0x2019);
}

// Web and e-mail addresses are skipped as a whole, so their parts are never flagged.
bool isAddress(QStringView chunk)
{
    if (chunk.contains(u"://") || chunk.startsWith(u"www.", Qt::CaseInsensitive))
        return true;
    const qsizetype at = chunk.indexOf(u'@');
    return at > 0 && at + 1 < chunk.size() && chunk.mid(at + 1).contains(u'.');
}

} // namespace

QList<SpellWordSplitter::Word> SpellWordSplitter::split(const QString &text)
{
    QList<Word> words;
    const qsizetype n = text.size();
    qsizetype chunkStart = 0;
    while (chunkStart < n) {
        while (chunkStart < n && text.at(chunkStart).isSpace())
            ++chunkStart;
        qsizetype chunkEnd = chunkStart;
        while (chunkEnd < n && !text.at(chunkEnd).isSpace())
            ++chunkEnd;
        // Reached when only blanks remained after the last chunk.
        if (chunkStart >= n)
            break;
        const QStringView chunk = QStringView(text).mid(chunkStart, chunkEnd - chunkStart);
        if (!isAddress(chunk)) {
            qsizetype i = chunkStart;
            while (i < chunkEnd) {
                const QChar c = text.at(i);
                // Quotes, commas, brackets and the like are stepped over between words.
                if (!isWordChar(c) && c != u'#') {
                    ++i;
                    continue;
                }
                const qsizetype start = i;
                bool code = c == u'#';
                bool digit = false;
                bool innerDot = false;
                ++i;
                // A '#' followed by a word character starts a code such as "#AV1"; it is read to
                // its end and dropped below.
                if (code && (i >= chunkEnd || !isWordChar(text.at(i))))
                    continue; // a lone "#"
                if (!code && c.isDigit())
                    digit = true;
                while (i < chunkEnd) {
                    const QChar d = text.at(i);
                    if (isWordChar(d)) {
                        digit = digit || d.isDigit();
                        ++i;
                    } else if ((isJoiner(d) || d == u'_') && i + 1 < chunkEnd && isWordChar(text.at(i + 1))) {
                        ++i;
                    } else if (d == u'.' && i + 1 < chunkEnd && text.at(i + 1).isLetter()) {
                        innerDot = true; // "z.B."
                        ++i;
                    } else {
                        break;
                    }
                }
                qsizetype end = i;
                const bool dot = end < chunkEnd && text.at(end) == u'.';
                if (innerDot && dot)
                    ++end; // an abbreviation keeps its final full stop
                if (code || digit || text.mid(start, end - start).contains(u'_'))
                    continue;
                Word w;
                w.position = int(start);
                w.length = int(end - start);
                w.text = text.mid(start, end - start);
                // Example: "bzw." gives the word "bzw" with dotFollows true, leaving it to the
                // checker to try "bzw.".
                w.dotFollows = dot && !innerDot;
                words.append(w);
                // Moving to end also skips an abbreviation's included full stop.
                i = end;
            }
        }
        chunkStart = chunkEnd;
    }
    return words;
}

} // namespace kv
