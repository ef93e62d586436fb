#include "wp/view/dialogs/WpDialogSupport.h"

#include "wp/model/WpAttributes.h"

#include <QColor>
#include <QLocale>

#include <cmath>

namespace kv::wp::dialogs {

double twipsToCm(int twips)
{
    return twips * 2.54 / 1440.0;
}

int cmToTwips(double cm)
{
    return int(std::lround(cm * 1440.0 / 2.54));
}

double twipsToPt(int twips)
{
    return twips / 20.0;
}

int ptToTwips(double pt)
{
    return int(std::lround(pt * 20.0));
}

QString formatCm(int twips)
{
    const double cm = std::round(twipsToCm(twips) * 100.0) / 100.0;
    QString s = QString::number(cm, 'f', 2);
    while (s.contains(QLatin1Char('.')) && (s.endsWith(QLatin1Char('0')) || s.endsWith(QLatin1Char('.'))))
        s.chop(1);
    if (s == QLatin1String("-0"))
        s = QStringLiteral("0");
    s.replace(QLatin1Char('.'), QLatin1Char(','));
    return s;
}

bool parseDecimal(const QString &text, double *value)
{
    QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    // only digits, one point and a leading minus
    int points = 0;
    for (int i = 0; i < t.size(); ++i) {
        const QChar c = t[i];
        if (c == QLatin1Char('.'))
            ++points;
        else if (c == QLatin1Char('-') && i == 0)
            continue;
        else if (!c.isDigit() || c.unicode() > 127)
            return false;
    }
    if (points > 1 || t == QLatin1String(".") || t == QLatin1String("-") || t == QLatin1String("-."))
        return false;
    bool ok = false;
    const double v = QLocale::c().toDouble(t, &ok);
    if (!ok || !std::isfinite(v))
        return false;
    *value = v;
    return true;
}

bool parseCm(const QString &text, int *twips)
{
    QString t = text.trimmed();
    if (t.endsWith(QLatin1String("cm"), Qt::CaseInsensitive))
        t.chop(2);
    double cm = 0;
    if (!parseDecimal(t, &cm) || std::fabs(cm) > 1000.0)
        return false;
    *twips = cmToTwips(cm);
    return true;
}

quint32 colorValue(const QColor &c)
{
    return quint32(c.red()) | (quint32(c.green()) << 8) | (quint32(c.blue()) << 16);
}

QColor colorToQColor(quint32 value)
{
    if (value == ColorAutomatic || value == ColorNone)
        return {};
    if (value & 0xFF000000) {
        switch (value & 0xFF) {
        case 5:
        case 14:
            return QColor(Qt::white);
        case 15:
            return QColor(0xF0, 0xF0, 0xF0);
        default:
            return QColor(Qt::black);
        }
    }
    return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
}

int decidedStyleBits(const WpAttributeSet &set)
{
    if (set.has(CharStyleMask))
        return set.value(CharStyleMask);
    return set.value(CharStyleON);
}

int onStyleBits(const WpAttributeSet &set)
{
    return set.value(CharStyleON) & decidedStyleBits(set);
}

void mergeAttributes(WpAttributeSet &target, const WpAttributeSet &changes)
{
    for (const WpAttrEntry &e : changes.entries()) {
        if (e.attr == CharStyleMask || e.attr == CharStyleON)
            continue;
        if (!e.text.isEmpty() || vocabulary::valueKind(e.attr) == WpValueKind::FontName ||
            vocabulary::valueKind(e.attr) == WpValueKind::String ||
            vocabulary::valueKind(e.attr) == WpValueKind::NumberText)
            target.setText(e.attr, e.text);
        else
            target.set(e.attr, e.value);
    }
    if (changes.has(CharStyleMask) || changes.has(CharStyleON)) {
        const int changed = decidedStyleBits(changes);
        const int on = changes.value(CharStyleON) & changed;
        const int mask = decidedStyleBits(target) | changed;
        const int targetOn = (onStyleBits(target) & ~changed) | on;
        target.set(CharStyleMask, mask);
        target.set(CharStyleON, targetOn);
    }
}

} // namespace kv::wp::dialogs
