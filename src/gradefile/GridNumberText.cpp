#include "gradefile/GridNumberText.h"

namespace kv {

namespace {

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

} // namespace

int GridNumberText::CellTextType(const QString &s, QChar d, QChar t)
{
    if (s.isEmpty())
        return Text;
    const QChar ds(DateSeparator);
    const QChar ts(TimeSeparator);
    bool isInt = true, isDec = true, isSci = true, hasE = false;
    bool isDate = s.contains(ds);
    bool isTime = s.contains(ts);
    int countD = 0, countMinus = 0, countDS = 0, countTS = 0;
    qsizetype lastT = -1, lastDS = -1, lastTS = -1;
    const qsizetype n = s.size();
    for (qsizetype idx = 0; idx < n; ++idx) {
        const qsizetype i = idx + 1;
        const QChar c = s.at(idx);
        const bool digit = isDigit(c);
        const bool isE = c == u'e' || c == u'E';
        if (!digit && c != u'-')
            isInt = false;
        if (isE) {
            if (hasE)
                isSci = false;
            hasE = true;
        }
        if (i > 1 && c == u'-') {
            isInt = false;
            isDec = false;
        }
        if (i == 1 && isE)
            isSci = false;
        if (i == 1 && !digit) {
            isDate = false;
            isTime = false;
        }
        if (i == n && (isE || c == u'+' || c == u'-'))
            isSci = false;
        if (!digit && c != u'-' && c != t && c != d)
            isDec = false;
        if (!digit && c != ds)
            isDate = false;
        if (!digit && c != ts)
            isTime = false;
        if ((!digit && c != QChar(LocaleThousands) && c != QChar(LocaleDecimal) && !isE && c != u'+' && c != u'-') ||
            c == t)
            isSci = false;
        if (c == t) {
            if (lastT >= 0 && i - lastT < 4)
                isDec = false;
            lastT = i;
        }
        if (c == ds) {
            ++countDS;
            if (countDS > 2 || (lastDS >= 0 && lastDS == i - 1))
                isDate = false;
            lastDS = i;
        }
        if (c == ts) {
            ++countTS;
            if (countTS > 2 || (lastTS >= 0 && lastTS == i - 1))
                isTime = false;
            lastTS = i;
        }
        if (c == d)
            ++countD;
        if (c == u'-')
            ++countMinus;
    }
    int type = Text;
    if (isInt)
        type = Integer;
    else if (isDec && !hasE)
        type = Decimal;
    else if (isSci && hasE)
        type = Scientific;
    if (isTime)
        type = Time;
    else if (isDate && countDS == 2)
        type = Date;
    else if (countMinus > 1 || countD > 1)
        type = Text;
    return type;
}

int GridNumberText::CellTextTypeLocale(const QString &text)
{
    return CellTextType(text, QChar(LocaleDecimal), QChar(LocaleThousands));
}

QString GridNumberText::NumberToNeutral(const QString &text)
{
    const int type = CellTextTypeLocale(text);
    if (type != Integer && type != Decimal)
        return text;
    QString result = text;
    result.remove(QChar(LocaleThousands));
    if (LocaleDecimal != u'.')
        result.replace(QChar(LocaleDecimal), QLatin1Char('.'));
    return result;
}

QString GridNumberText::NumberFromNeutral(const QString &text)
{
    const int type = CellTextType(text, QLatin1Char('.'), QLatin1Char(','));
    if ((type != Integer && type != Decimal) || LocaleDecimal == u'.')
        return text;
    QString result = text;
    result.replace(QLatin1Char('.'), QChar(LocaleDecimal));
    return result;
}

} // namespace kv
