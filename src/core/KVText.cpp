#include "core/KVText.h"

#include <QByteArray>
#include <QLocale>

#include <cmath>
#include <cstdio>
#include <string>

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

namespace {

// Rounds to `decimals` places half away from zero on the exact decimal value, as the format routine of the
// original platform does: an average of 2.25 shown with one place is 2,3 (printf would round the tie to even).
double roundHalfAway(double value, int decimals)
{
    if (!std::isfinite(value) || decimals < 0 || decimals > 30)
        return value;
    const int extra = 25;
    const int size = std::snprintf(nullptr, 0, "%.*f", decimals + extra, std::fabs(value));
    if (size <= 0)
        return value;
    std::string digits(size_t(size) + 1, '\0');
    std::snprintf(digits.data(), digits.size(), "%.*f", decimals + extra, std::fabs(value));
    digits.resize(size_t(size));
    // The C library may write the decimal separator of the system locale.
    const size_t point = digits.find_first_of(".,");
    if (point == std::string::npos)
        return value;
    digits[point] = '.';
    const size_t cut = point + 1 + size_t(decimals);
    const bool up = digits[cut] >= '5';
    digits.resize(decimals == 0 ? point : cut);
    bool carry = up;
    for (size_t i = digits.size(); carry && i > 0; --i) {
        char &d = digits[i - 1];
        if (d == '.')
            continue;
        carry = d == '9';
        d = carry ? '0' : char(d + 1);
    }
    if (carry)
        digits.insert(digits.begin(), '1');
    const double rounded = QByteArray::fromStdString(digits).toDouble();
    return value < 0 ? -rounded : rounded;
}

} // namespace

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
            const int decimals = precision.isEmpty() ? 2 : precision.toInt();
            QLocale german(QLocale::German, QLocale::Germany);
            piece = german.toString(roundHalfAway(value, decimals), 'f', decimals);
        } else if (conv == QLatin1Char('f') || conv == QLatin1Char('e') || conv == QLatin1Char('g')) {
            double shown = value;
            if (conv == QLatin1Char('f')) {
                // Two places unless the format says otherwise, as in the original format routine.
                if (precision.isEmpty())
                    precision = QStringLiteral("2");
                shown = roundHalfAway(value, precision.toInt());
            }
            const QByteArray spec =
                QStringLiteral("%%1%2%3%4")
                    .arg(flags, width, precision.isEmpty() ? QString() : QLatin1Char('.') + precision, conv)
                    .toLatin1();
            char buffer[128];
            std::snprintf(buffer, sizeof buffer, spec.constData(), shown);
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
