#include "core/CellValue.h"

#include "core/KVText.h"

#include <limits>

namespace kv {

bool readCellInt(const QString &text, int *value)
{
    const qsizetype n = text.size();
    qsizetype i = 0;
    bool negative = false;
    if (i < n && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-'))) {
        negative = text[i] == QLatin1Char('-');
        ++i;
    }
    if (i == n)
        return false;
    qint64 v = 0;
    for (; i < n; ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return false;
        v = v * 10 + (c - u'0');
        if (v > qint64(std::numeric_limits<int>::max()) + 1)
            return false;
    }
    if (negative)
        v = -v;
    if (v > std::numeric_limits<int>::max() || v < std::numeric_limits<int>::min())
        return false;
    if (value)
        *value = int(v);
    return true;
}

int cellIntValue(const QString &text)
{
    int v = 0;
    return readCellInt(trimControl(text), &v) ? v : 0;
}

} // namespace kv
