#pragma once
// Number texts of grid grade files: cells hold numbers in German form ("2,5"), the file holds them in neutral
// form ("2.5"). The conversion uses German separators whatever the system locale, so a file never changes
// when it is opened on another machine.
#include <QChar>
#include <QString>

namespace kv {

class GridNumberText
{
public:
    enum Type { Integer = 0, Decimal = 1, Text = 2, Date = 3, Time = 4, Scientific = 5 };

    // The separators in force: decimal ",", thousands ".", date ".", time ":".
    static constexpr char16_t LocaleDecimal = u',';
    static constexpr char16_t LocaleThousands = u'.';
    static constexpr char16_t DateSeparator = u'.';
    static constexpr char16_t TimeSeparator = u':';

    // Classifies text with the given decimal and thousands separators.
    static int CellTextType(const QString &text, QChar decimalSep, QChar thousandSep);
    // CellTextType with the German decimal and thousands separators.
    static int CellTextTypeLocale(const QString &text);
    // Cell text -> file text: integers and decimals lose thousands separators and get "." as decimal point.
    static QString NumberToNeutral(const QString &text);
    // File text -> cell text: integers and decimals in neutral form get "," as decimal separator.
    static QString NumberFromNeutral(const QString &text);
};

} // namespace kv
