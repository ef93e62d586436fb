#include "core/KVText.h"

#include <QLocale>

#include <cstdio>

namespace kv {

QString asciiUpper(const QString &text)
{
    QString out = text;
    for (QChar &c : out) {
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 32);
    }
    return out;
}

QString asciiLower(const QString &text)
{
    QString out = text;
    for (QChar &c : out) {
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            c = QChar(c.unicode() + 32);
    }
    return out;
}

QString trimControl(const QString &text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && text[start].unicode() <= 32)
        ++start;
    while (end > start && text[end - 1].unicode() <= 32)
        --end;
    return text.mid(start, end - start);
}

QString GetField(const QString &text, QChar separator, int n)
{
    if (n < 1 || text.isEmpty())
        return QString();
    qsizetype start = 0;
    for (int field = 1; field < n; ++field) {
        const qsizetype pos = text.indexOf(separator, start);
        if (pos < 0)
            return QString();
        start = pos + 1;
    }
    const qsizetype end = text.indexOf(separator, start);
    return text.mid(start, end < 0 ? -1 : end - start);
}

int CountChar(const QString &text, QChar c)
{
    if (text.isEmpty())
        return 0;
    return int(text.count(c)) + 1;
}

QString GenderedText(const QString &text, const QString &gender, QChar separator)
{
    if (!text.contains(separator))
        return text;
    return GetField(text, separator, asciiUpper(gender) == QLatin1String("W") ? 2 : 1);
}

QString GenderFromWord(const QString &word)
{
    static const char *const maleUpper[] = {"M", "JUNGE", "MANN", "KERL", "BO>", "ER", "1", "+", "ADAM"};
    const QString w = trimControl(word);
    const QString upper = asciiUpper(w);
    for (const char *m : maleUpper) {
        if (upper == QLatin1String(m))
            return QStringLiteral("M");
    }
    const QString lower = asciiLower(w);
    if (lower == QStringLiteral("männlich") || lower == QLatin1String("j"))
        return QStringLiteral("M");
    return QStringLiteral("W");
}

QString IntOrText(int value, const QString &fallback)
{
    return value == 0 ? fallback : QString::number(value);
}

QString FormatOrEmpty(const QString &formatText, double value)
{
    if (value == 0)
        return QString();
    // Formats every %-conversion of the format with the one value, German separators whatever the locale.
    QString out;
    const qsizetype n = formatText.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = formatText[i];
        if (c != QLatin1Char('%')) {
            out += c;
            ++i;
            continue;
        }
        if (i + 1 < n && formatText[i + 1] == QLatin1Char('%')) {
            out += QLatin1Char('%');
            i += 2;
            continue;
        }
        qsizetype j = i + 1;
        QString flags;
        while (j < n && QStringLiteral("-+ 0#").contains(formatText[j]))
            flags += formatText[j++];
        QString width;
        while (j < n && formatText[j].isDigit() && width.size() < 3)
            width += formatText[j++];
        QString precision;
        if (j < n && formatText[j] == QLatin1Char('.')) {
            ++j;
            while (j < n && formatText[j].isDigit() && precision.size() < 2)
                precision += formatText[j++];
            if (precision.isEmpty())
                precision = QStringLiteral("0");
        }
        if (j >= n) {
            out += formatText.mid(i);
            break;
        }
        const QChar conv = formatText[j].toLower();
        ++j;
        QString piece;
        if (conv == QLatin1Char('n')) {
            QLocale german(QLocale::German, QLocale::Germany);
            piece = german.toString(value, 'f', precision.isEmpty() ? 2 : precision.toInt());
        } else if (conv == QLatin1Char('f') || conv == QLatin1Char('e') || conv == QLatin1Char('g')) {
            const QByteArray spec =
                QStringLiteral("%%1%2%3%4")
                    .arg(flags, width, precision.isEmpty() ? QString() : QLatin1Char('.') + precision, conv)
                    .toLatin1();
            char buffer[128];
            std::snprintf(buffer, sizeof buffer, spec.constData(), value);
            piece = QString::fromLatin1(buffer).replace(QLatin1Char('.'), QLatin1Char(','));
        } else if (conv == QLatin1Char('d')) {
            piece = QString::number(qint64(value));
        } else {
            piece = formatText.mid(i, j - i);
        }
        out += piece;
        i = j;
    }
    return out;
}

QString ComposeText(const QString &first, const QString &second, const QString &separator, const QString &prefix)
{
    if (second.isEmpty())
        return first;
    if (first.isEmpty())
        return prefix + second;
    return first + separator + prefix + second;
}

QString CountText(int count, const QString &singular, const QString &plural)
{
    if (count == 1)
        return QStringLiteral("1 ") + singular;
    return QString::number(count) + QLatin1Char(' ') + plural;
}

} // namespace kv
