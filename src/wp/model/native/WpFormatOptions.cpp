#include "wp/model/native/WpFormatOptions.h"

namespace kv::wp {

WpFormatOptions WpFormatOptions::parse(const QString &formatName, bool *ok)
{
    WpFormatOptions o;
    const qsizetype dash = formatName.indexOf(QLatin1Char('-'));
    const QString base = (dash < 0 ? formatName : formatName.left(dash)).trimmed();
    if (ok)
        *ok = base.compare(QLatin1String("WPTOOLS"), Qt::CaseInsensitive) == 0 ||
              base.compare(QLatin1String("WPT"), Qt::CaseInsensitive) == 0;
    if (dash < 0)
        return o;
    const QString opts = formatName.mid(dash).toLower() + QLatin1Char(',');
    auto has = [&](const char *name) { return opts.contains(QLatin1String(name) + QLatin1Char(',')); };
    o.abbreviated = has("-abbreviated");
    o.noSectionData = has("-nosectiondata");
    o.allNumberStyles = has("-allnumberstyles");
    o.noPageInfo = has("-nopageinfo");
    o.noDefaultFont = has("-nodefaultfont");
    o.noVariables = has("-novariables");
    o.noNumStyles = has("-nonumstyles");
    o.noStyles = has("-nostyles");
    o.baseText = has("-basetext");
    o.noImages = has("-noimages");
    o.noMergeFields = has("-nomergefields");
    o.noHyperlinks = has("-nohyperlinks");
    o.noBookmarks = has("-nobookmarks");
    o.onlyBody = has("-onlybody");
    o.noPageBreaks = has("-nopagebreaks");
    o.noAfsProtected = has("-noafsprotected");
    o.softLineBreaks = has("-softlinebreaks");
    o.ignoreKeepN = has("-ignorekeepn");
    o.dontAddRtfVariables = has("-dontaddrtfvariables");
    const qsizetype cp = opts.indexOf(QLatin1String("-codepage"));
    if (cp >= 0) {
        qsizetype i = cp + 9;
        int v = 0;
        int digits = 0;
        while (i < opts.size() && opts[i].isDigit() && digits < 6) {
            v = v * 10 + opts[i].digitValue();
            ++i;
            ++digits;
        }
        if (digits > 0)
            o.codePage = v;
    }
    return o;
}

bool isWpToolsText(const QByteArray &bytes)
{
    // the declaration anywhere in the head of the file, as the format's readers look for it (a comment or a blank
    // line before it included); an RTF document that quotes it stays RTF
    const QByteArray head = bytes.left(4096).toLower();
    return head.contains("<!wptools_format") && !head.trimmed().startsWith("{\\rtf");
}

} // namespace kv::wp
