#include "core/Kvdate.h"

#include "core/CellValue.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>

namespace kv {

namespace {

std::function<QDate()> &clockFunction()
{
    static std::function<QDate()> clock;
    return clock;
}

const QDate &serialZero()
{
    static const QDate zero(1899, 12, 30);
    return zero;
}

const char16_t *const kMonthLong[] = {u"Januar", u"Februar", u"März",      u"April",   u"Mai",      u"Juni",
                                      u"Juli",   u"August",  u"September", u"Oktober", u"November", u"Dezember"};
const char16_t *const kMonthShort[] = {u"Jan", u"Feb", u"Mrz", u"Apr", u"Mai", u"Jun",
                                       u"Jul", u"Aug", u"Sep", u"Okt", u"Nov", u"Dez"};
// Index 0 = Monday, as QDate::dayOfWeek() - 1.
const char16_t *const kDayLong[] = {u"Montag",  u"Dienstag", u"Mittwoch", u"Donnerstag",
                                    u"Freitag", u"Samstag",  u"Sonntag"};
const char16_t *const kDayShort[] = {u"Mo", u"Di", u"Mi", u"Do", u"Fr", u"Sa", u"So"};

QString twoDigits(int v)
{
    return QString::number(v).rightJustified(2, QLatin1Char('0'));
}

// Reads 1 to maxDigits decimal digits; false for anything else.
bool readDigits(const QString &text, int maxDigits, int *value)
{
    if (text.isEmpty() || text.size() > maxDigits)
        return false;
    int v = 0;
    for (QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
        v = v * 10 + (c.unicode() - u'0');
    }
    *value = v;
    return true;
}

} // namespace

QDate today()
{
    const auto &clock = clockFunction();
    return clock ? clock() : QDate::currentDate();
}

void setClockForTests(std::function<QDate()> clock)
{
    clockFunction() = std::move(clock);
}

void setTodayForTests(const QDate &date)
{
    if (date.isValid())
        setClockForTests([date] { return date; });
    else
        setClockForTests({});
}

bool isDateSet(const QDate &date)
{
    return date.isValid() && date > serialZero();
}

int dateToSerial(const QDate &date)
{
    return isDateSet(date) ? int(serialZero().daysTo(date)) : 0;
}

QDate serialToDate(int serial)
{
    return serial > 0 ? serialZero().addDays(serial) : QDate();
}

QString DateText(const QString &formatText, const QDate &date)
{
    if (!isDateSet(date))
        return QString();
    const QString fmt = formatText.isEmpty() ? QStringLiteral("dd.mm.yyyy") : formatText;
    QString out;
    const qsizetype n = fmt.size();
    qsizetype i = 0;
    auto runLength = [&](QChar c) {
        qsizetype j = i;
        while (j < n && fmt[j].toLower() == c)
            ++j;
        return int(j - i);
    };
    while (i < n) {
        const QChar c = fmt[i];
        const QChar lc = c.toLower();
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            const qsizetype end = fmt.indexOf(c, i + 1);
            const qsizetype stop = end < 0 ? n : end;
            out += fmt.mid(i + 1, stop - i - 1);
            i = end < 0 ? n : end + 1;
        } else if (lc == QLatin1Char('d')) {
            const int len = runLength(lc);
            if (len == 1)
                out += QString::number(date.day());
            else if (len == 2)
                out += twoDigits(date.day());
            else if (len == 3)
                out += QString::fromUtf16(kDayShort[date.dayOfWeek() - 1]);
            else if (len == 4)
                out += QString::fromUtf16(kDayLong[date.dayOfWeek() - 1]);
            else if (len == 5) // the short date form
                out += DateText(QStringLiteral("dd.mm.yyyy"), date);
            else // the long date form
                out += DateText(QStringLiteral("dddd, d. mmmm yyyy"), date);
            i += len;
        } else if (lc == QLatin1Char('m')) {
            const int len = runLength(lc);
            if (len == 1)
                out += QString::number(date.month());
            else if (len == 2)
                out += twoDigits(date.month());
            else if (len == 3)
                out += QString::fromUtf16(kMonthShort[date.month() - 1]);
            else
                out += QString::fromUtf16(kMonthLong[date.month() - 1]);
            i += len;
        } else if (lc == QLatin1Char('y')) {
            const int len = runLength(lc);
            if (len <= 2)
                out += twoDigits(date.year() % 100);
            else
                out += QString::number(date.year()).rightJustified(4, QLatin1Char('0'));
            i += len;
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}

QDate ParseDate(const QString &text)
{
    if (text.isEmpty())
        return QDate();
    int year = 0;
    if (readCellInt(text, &year) && year > 0)
        return year > 9999 ? QDate() : QDate(year, 1, 1);

    const QStringList parts = text.trimmed().split(QLatin1Char('.'));
    if (parts.size() != 2 && parts.size() != 3)
        return QDate();
    int day = 0;
    int month = 0;
    if (!readDigits(parts[0].trimmed(), 2, &day) || !readDigits(parts[1].trimmed(), 2, &month))
        return QDate();
    // The clock is asked only when the year is missing or short: asking it costs more than the rest of the parse,
    // and a school's birth dates are parsed thousands of times in a row.
    if (parts.size() == 2) {
        year = today().year();
    } else {
        const QString y = parts[2].trimmed();
        if (!readDigits(y, 4, &year))
            return QDate();
        if (y.size() <= 2) {
            // Two-digit years fall into the hundred years that begin 50 years before the current year.
            const int start = today().year() - 50;
            year += start / 100 * 100;
            if (year < start)
                year += 100;
        }
    }
    if (year < 1)
        return QDate();
    const QDate d(year, month, day);
    return d.isValid() ? d : QDate();
}

bool IsBlankDate(const QString &text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c == u' ' || c == u'.'; });
}

QString BirthDateRefusedText(const QString &typed)
{
    return QStringLiteral("Das Geburtsdatum \"%1\" ist kein gültiges Datum.\n\nBitte geben Sie einen Tag ein, den es "
                          "gibt, in der Form TT.MM.JJJJ (zum Beispiel 28.02.2014).")
        .arg(typed);
}

QString ImpossibleDateIn(const QString &text)
{
    // Day and month of one or two digits, each followed by a point, then a year of two or four digits or none.
    static const QRegularExpression datePattern(
        QStringLiteral("(?<![\\d.])(\\d{1,2})\\.(\\d{1,2})\\.(\\d{4}|\\d{2})?(?![\\d]|\\.\\d)"));
    auto it = datePattern.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        if (m.captured(3).isEmpty()) {
            // Without a year only a month that exists makes it a date ("bis 16.30." is a time); 2000 has 29 February.
            const int month = m.captured(2).toInt();
            if (month >= 1 && month <= 12 && !QDate(2000, month, m.captured(1).toInt()).isValid())
                return m.captured(0);
        } else if (!ParseDate(m.captured(0)).isValid()) {
            return m.captured(0);
        }
    }
    return QString();
}

QString SchoolYearText(const QDate &date)
{
    if (!isDateSet(date))
        return QString();
    const int first = date.month() >= 8 ? date.year() : date.year() - 1;
    auto four = [](int y) { return QString::number(y).rightJustified(4, QLatin1Char('0')); };
    return four(first) + QLatin1Char('/') + four(first + 1);
}

int HalfYearOf(const QDate &date)
{
    if (!isDateSet(date))
        return 0;
    return (date.month() >= 8 || date.month() == 1) ? 1 : 2;
}

} // namespace kv
