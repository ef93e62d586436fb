#include "wp/render/WpTextConverter.h"

#include "wp/model/WpAttrChain.h"

#include "wp/model/WpAttributes.h"
#include "wp/render/WpLayoutDevice.h"
#include "wp/render/WpPageFieldHandler.h"
#include "wp/render/WpPictureCache.h"
#include "wp/render/WpTabLeaders.h"

#include <QAbstractTextDocumentLayout>
#include <QHash>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextFrame>
#include <QTextTable>

#include <QFontMetricsF>
#if KV_OWN_PDF_WRITER
#include <private/qtextdocumentlayout_p.h>
#endif

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <optional>

namespace kv::wp {

namespace {

constexpr quint32 MergedLeft = 256;
constexpr quint32 MergedAbove = 512;
constexpr int DefaultCellPadding = 57; // 0.1 cm
constexpr int DefaultBorderWidth = 15;
// Qt scales the lengths of text formats from 96 dpi to the layout device; lengths in twips are given as
// 1/96 inch so that they come out as twips again.
constexpr double U = 96.0 / 1440.0;
// The smallest font size drawn, in points: one pixel of the layout. The toolkit cannot load a font below about
// half a pixel, and then looks for every character in every installed font in vain, for seconds per paragraph.
// The document keeps the size it was given.
constexpr double MinDrawnPointSize = 72.0 / WpLayoutDevice::Dpi;

// Attribute lookup of a paragraph: its own attributes first, then its style and the style's bases.
using AttrChain = WpAttrChain;

void applyStyleBits(int mask, int on, QTextCharFormat &f)
{
    if (mask & afsBold)
        f.setFontWeight((on & afsBold) ? QFont::Bold : QFont::Normal);
    if (mask & afsItalic)
        f.setFontItalic(on & afsItalic);
    if (mask & afsUnderline)
        f.setFontUnderline(on & afsUnderline);
    if (mask & (afsStrikeOut | afsDoubleStrikeOut))
        f.setFontStrikeOut(on & (afsStrikeOut | afsDoubleStrikeOut));
    if (mask & (afsSuper | afsSub))
        f.setVerticalAlignment((on & afsSuper) ? QTextCharFormat::AlignSuperScript
                               : (on & afsSub) ? QTextCharFormat::AlignSubScript
                                               : QTextCharFormat::AlignNormal);
    if (mask & (afsUppercaseStyle | afsSmallCaps | afsLowercaseStyle))
        f.setFontCapitalization((on & afsUppercaseStyle)   ? QFont::AllUppercase
                                : (on & afsSmallCaps)      ? QFont::SmallCaps
                                : (on & afsLowercaseStyle) ? QFont::AllLowercase
                                                           : QFont::MixedCase);
    if (mask & afsHidden)
        f.setProperty(QTextFormat::UserProperty + 50, bool(on & afsHidden));
}

void applyCharAttrs(const WpAttributeSet &s, QTextCharFormat &f)
{
    for (const auto &e : s.entries()) {
        switch (e.attr) {
        case CharFont:
            if (!e.text.isEmpty()) {
                f.setFontFamilies(QStringList{WpTextConverter::drawingFamily(e.text)});
                f.setProperty(QTextFormat::UserProperty + 51, e.text);
            }
            break;
        case CharFontSize:
            if (e.value > 0)
                f.setFontPointSize(std::max(e.value / 100.0, MinDrawnPointSize));
            break;
        case CharColor: {
            const QColor c = WpTextConverter::color(quint32(e.value));
            if (c.isValid())
                f.setForeground(c);
            break;
        }
        case CharBGColor: {
            const QColor c = WpTextConverter::color(quint32(e.value));
            if (c.isValid() && c != Qt::white)
                f.setBackground(c);
            break;
        }
        case CharSpacing:
            f.setFontLetterSpacingType(QFont::AbsoluteSpacing);
            f.setFontLetterSpacing(e.value);
            break;
        case CharWidth:
            if (e.value > 0 && e.value != 100)
                f.setFontStretch(qBound(1, int(e.value), 4000));
            break;
        case UnderlineColor: {
            const QColor c = WpTextConverter::color(quint32(e.value));
            if (c.isValid())
                f.setUnderlineColor(c);
            break;
        }
        default:
            break;
        }
    }
    // raised or lowered by half points; the layout takes the shift in hundredths of the font's size
    if (const int level = s.value(CharLevel); level != 0) {
        const double size = f.fontPointSize() > 0 ? f.fontPointSize() : 11.0;
        f.setBaselineOffset(qBound(-1000.0, level / 2.0 / size * 100.0, 1000.0));
    }
    if (s.has(CharStyleMask) || s.has(CharStyleON))
        applyStyleBits(s.has(CharStyleMask) ? s.styleMask() : s.styleOn(), s.styleOn(), f);
}

bool isHidden(const QTextCharFormat &f)
{
    return f.property(QTextFormat::UserProperty + 50).toBool();
}

bool isSymbolFont(const QTextCharFormat &f)
{
    return f.property(QTextFormat::UserProperty + 51)
               .toString()
               .compare(QLatin1String("Wingdings"), Qt::CaseInsensitive) == 0;
}

// Wingdings check-box glyphs as Unicode ballot boxes.
QChar symbolChar(char16_t code)
{
    switch (code) {
    case 168:
    case 111:
        return QChar(0x2610);
    case 253:
    case 120:
        return QChar(0x2612);
    case 254:
        return QChar(0x2611);
    default:
        return QChar(code);
    }
}

// Attribute numbers without a name in the model's vocabulary.
enum : int {
    PaddingAll = 91,
};

// Bullets written in the Symbol or Wingdings fonts, as Unicode.
QString bulletText(const QString &text)
{
    QString out;
    for (QChar ch : text) {
        switch (ch.unicode()) {
        case 0xB7:
            out += QChar(0x2022);
            break;
        case 0xA7:
            out += QChar(0x25AA);
            break;
        case 0xA8:
        case 0x6F:
            out += QChar(0x25E6);
            break;
        case 0xD8:
            out += QChar(0x27A2);
            break;
        case 0xFC:
            out += QChar(0x2713);
            break;
        default:
            out += ch;
            break;
        }
    }
    return out;
}

bool hasLevelCodes(const QString &text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() >= 1 && c.unicode() <= 10; });
}

// The border of a paragraph as far as it matters for boxing paragraphs together.
struct BorderSpec
{
    bool on[4] = {};
    int width[4] = {};
    QRgb color[4] = {};
    int padding[4] = {};
    QRgb background = 0;
    bool hasBackground = false;
    int indentLeft = 0;
    int indentRight = 0;
    bool operator==(const BorderSpec &o) const
    {
        return std::equal(on, on + 4, o.on) && std::equal(width, width + 4, o.width) &&
               std::equal(color, color + 4, o.color) && std::equal(padding, padding + 4, o.padding) &&
               background == o.background && hasBackground == o.hasBackground && indentLeft == o.indentLeft &&
               indentRight == o.indentRight;
    }
};

Qt::Alignment alignmentOf(int value)
{
    switch (value) {
    case 1:
        return Qt::AlignHCenter;
    case 2:
        return Qt::AlignRight;
    case 3:
        return Qt::AlignJustify;
    default:
        return Qt::AlignLeft;
    }
}

} // namespace

QString WpTextConverter::drawingFamily(const QString &storedName)
{
    static const QHash<QString, QString> map = {
        {QStringLiteral("arial"), QStringLiteral("Liberation Sans")},
        {QStringLiteral("helvetica"), QStringLiteral("Liberation Sans")},
        {QStringLiteral("times new roman"), QStringLiteral("Liberation Serif")},
        {QStringLiteral("courier new"), QStringLiteral("Liberation Mono")},
    };
    return map.value(storedName.trimmed().toLower(), storedName);
}

QString WpTextConverter::checkBoxGlyph(const WpTextObject &object)
{
    return QString(QChar(object.isCheckedBox() ? 0x2612 : 0x2610));
}

QString WpTextConverter::numberText(int value, int mode)
{
    switch (mode) {
    case NumUpperRoman:
    case NumLowerRoman: {
        if (value <= 0 || value >= 4000)
            return QString::number(value);
        static const std::pair<int, const char *> table[] = {
            {1000, "M"}, {900, "CM"}, {500, "D"}, {400, "CD"}, {100, "C"}, {90, "XC"}, {50, "L"},
            {40, "XL"},  {10, "X"},   {9, "IX"},  {5, "V"},    {4, "IV"},  {1, "I"}};
        QString out;
        for (const auto &[n, letters] : table)
            for (; value >= n; value -= n)
                out += QLatin1String(letters);
        return mode == NumLowerRoman ? out.toLower() : out;
    }
    case NumUpperLetter:
    case NumLowerLetter: {
        if (value <= 0)
            return QString::number(value);
        QString out; // A..Z, AA..ZZ, ...
        for (int v = value; v > 0; v = (v - 1) / 26)
            out.prepend(QChar(u'A' + (v - 1) % 26));
        return mode == NumLowerLetter ? out.toLower() : out;
    }
    case NumBullet:
    case NumCircle:
    case NumSquare:
    case NumNone:
        return {};
    default:
        return QString::number(value);
    }
}

QColor WpTextConverter::color(quint32 value)
{
    return vocabulary::colorValue(value);
}

WpTextConverter::WpTextConverter(WpDocument &document, const Options &options) : m_doc(document), m_opt(options) {}

struct WpTextConverter::Context
{
    WpDocument &doc;
    const Options &opt;
    int part;
    QTextDocument *qdoc;
    WpConvertedPart *out;
    QTextCharFormat standard;
    int pictureCounter = 0;

    struct OpenPair
    {
        int tag;
        int type;
        int anchor;
        QString name;
    };
    std::vector<OpenPair> pairs; // open merge fields, hyperlinks and bookmarks (kept across paragraphs)

    struct ListState
    {
        int count[11] = {};
        bool counted[11] = {};
    };
    std::map<int, ListState> lists; // numbering: list key -> counters per level
    double availableWidth = 0;      // twips available to the paragraphs being converted
    int shiftLeft = 0;              // indents already taken by a surrounding box
    int shiftRight = 0;
    std::vector<RowHeight> rowHeights; // table rows with a minimum height, applied after the layout
    int tableDepth = 0;                // tables and boxes around the paragraphs being converted
    int blockAfterTable = -1;          // position of the block Qt keeps straight after the last table

    QTextCharFormat paragraphCharFormat(const WpParagraph &p, const AttrChain &chain) const
    {
        QTextCharFormat f = standard;
        for (const WpAttributeSet *s : chain.baseFirst())
            applyCharAttrs(*s, f);
        if (p.charAttr >= 0)
            applyCharSet(p.charAttr, f);
        return f;
    }

    // A character set over `f`: first the paragraph style it uses as character style (CharStyleSheet, with the
    // styles that one is based on), then its own attributes.
    void applyCharSet(int index, QTextCharFormat &f) const
    {
        const WpAttributeSet &set = doc.charAttr(index);
        if (const int style = set.value(CharStyleSheet) - 1; style >= 0 && size_t(style) < doc.styles.size()) {
            WpParagraph styled;
            styled.style = style;
            const AttrChain chain(doc, styled);
            for (const WpAttributeSet *s : chain.baseFirst())
                applyCharAttrs(*s, f);
        }
        applyCharAttrs(set, f);
    }

    QTextBlockFormat blockFormat(const WpParagraph &p, const AttrChain &a) const
    {
        QTextBlockFormat b;
        // horizontal block margins are not scaled by Qt
        b.setLeftMargin(qMax(0, a.value(IndentLeft) - shiftLeft));
        b.setRightMargin(qMax(0, a.value(IndentRight) - shiftRight));
        b.setTextIndent(a.value(IndentFirst));
        b.setTopMargin(a.value(SpaceBefore) * U);
        b.setBottomMargin(a.value(SpaceAfter) * U);
        b.setAlignment(alignmentOf(a.value(Alignment)));
        const int between = a.value(SpaceBetween);
        const int lineHeight = a.value(LineHeight);
        if (between < 0)
            b.setLineHeight(-between * U, QTextBlockFormat::FixedHeight);
        else if (between > 0)
            b.setLineHeight(between * U, QTextBlockFormat::MinimumHeight);
        else if (lineHeight > 0 && lineHeight != 10000)
            b.setLineHeight(lineHeight / 100.0, QTextBlockFormat::ProportionalHeight);
        if (a.has(BGColor) && !p.isCell) {
            const QColor c = color(quint32(a.value(BGColor)));
            if (c.isValid() && c != Qt::white)
                b.setBackground(c);
        }
        if (p.mode & WpParagraph::PageBreakBefore)
            b.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
        if (opt.keepTogether && a.value(ParKeep) != 0)
            b.setNonBreakableLines(true);
        if (opt.keepWithNext && a.value(ParKeepN) != 0)
            b.setProperty(KeepWithNextProperty, true);
        return b;
    }

    int addAnchor(WpParagraph &p, size_t pos)
    {
        out->anchors.push_back({part, &p, int(pos)});
        return int(out->anchors.size()) - 1;
    }

    QTextCharFormat decorated(QTextCharFormat f) const
    {
        for (auto it = pairs.rbegin(); it != pairs.rend(); ++it) {
            if (it->type == wpobjMergeField || it->type == wpobjHyperlink) {
                if (!f.hasProperty(ObjectIndexProperty))
                    f.setProperty(ObjectIndexProperty, it->anchor);
                if (it->type == wpobjMergeField && !f.hasProperty(FieldNameProperty))
                    f.setProperty(FieldNameProperty, it->name);
            } else if (it->type == wpobjBookmark) {
                QStringList names = f.anchorNames();
                names << it->name;
                f.setAnchorNames(names);
            }
        }
        return f;
    }

    void paragraphText(QTextCursor &cursor, WpParagraph &p, const QTextCharFormat &base)
    {
        QHash<int, QTextCharFormat> sets;
        QString run;
        run.reserve(qsizetype(p.chars.size()));
        std::vector<int> runPos; // model index of every character of the run
        auto *data = new WpBlockData;
        data->part = part;
        data->paragraph = &p;
        std::vector<int> &map = data->modelPos;
        map.reserve(p.chars.size());
        QTextCharFormat runFormat;
        bool haveRun = false;
        auto flush = [&]() {
            if (haveRun && !run.isEmpty()) {
                cursor.insertText(run, runFormat);
                map.insert(map.end(), runPos.begin(), runPos.end());
            }
            run.clear();
            runPos.clear();
            haveRun = false;
        };
        int lastKey = INT_MIN;
        QTextCharFormat lastFormat;
        bool hidden = false, symbol = false; // of lastFormat, asked once per change of format
        for (size_t i = 0; i < p.chars.size(); ++i) {
            const WpChar &c = p.chars[i];
            if (c.object) {
                flush();
                const int before = cursor.position();
                object(cursor, p, i, base, sets);
                map.insert(map.end(), size_t(qMax(0, cursor.position() - before)), int(i));
                lastKey = INT_MIN;
                continue;
            }
            if (c.charAttr != lastKey) {
                auto it = sets.find(c.charAttr);
                if (it == sets.end()) {
                    QTextCharFormat f = base;
                    if (c.charAttr >= 0)
                        applyCharSet(c.charAttr, f);
                    it = sets.insert(c.charAttr, f);
                }
                lastFormat = pairs.empty() ? it.value() : decorated(it.value());
                lastKey = c.charAttr;
                hidden = isHidden(lastFormat);
                symbol = isSymbolFont(lastFormat);
            }
            if (hidden)
                continue;
            if (!haveRun || lastFormat != runFormat) {
                flush();
                runFormat = lastFormat;
                haveRun = true;
            }
            if (c.code == 10)
                run.append(QChar::LineSeparator);
            else if (c.code == 13)
                continue;
            else if (symbol)
                run.append(symbolChar(c.code));
            else
                run.append(QChar(c.code));
            runPos.push_back(int(i));
        }
        flush();
        cursor.block().setUserData(data);
    }

    QTextCharFormat formatAt(WpParagraph &p, size_t i, const QTextCharFormat &base, QHash<int, QTextCharFormat> &sets)
    {
        const int cs = p.chars[i].charAttr;
        auto it = sets.find(cs);
        if (it == sets.end()) {
            QTextCharFormat f = base;
            if (cs >= 0)
                applyCharSet(cs, f);
            it = sets.insert(cs, f);
        }
        return it.value();
    }

    void marker(QTextCursor &cursor, const QString &text, QTextCharFormat f)
    {
        f.setForeground(opt.fieldMarkerColor);
        cursor.insertText(text, f);
    }

    void object(QTextCursor &cursor, WpParagraph &p, size_t i, const QTextCharFormat &base,
                QHash<int, QTextCharFormat> &sets)
    {
        const WpTextObject &o = *p.chars[i].object;
        const QTextCharFormat f = formatAt(p, i, base, sets);
        if (o.isPair()) {
            if (o.type != wpobjMergeField && o.type != wpobjHyperlink && o.type != wpobjBookmark)
                return;
            if (o.isOpening()) {
                const int anchor = addAnchor(p, i);
                if (o.type == wpobjMergeField && opt.showFieldMarkers)
                    marker(cursor, QStringLiteral("["), f);
                pairs.push_back({o.tag, o.type, anchor, o.name});
            } else if (o.isClosing()) {
                for (size_t k = pairs.size(); k-- > 0;)
                    if (pairs[k].tag == o.tag && pairs[k].type == o.type) {
                        pairs.erase(pairs.begin() + qsizetype(k));
                        if (o.type == wpobjMergeField && opt.showFieldMarkers)
                            marker(cursor, QStringLiteral("]"), f);
                        break;
                    }
            }
            return;
        }
        if (o.type == wpobjImage) {
            QImage image;
            if (o.embedded && o.embedded->isPicture())
                image = WpPictureCache::instance().picture(o.embedded->pictureFormat, o.embedded->pictureData);
            if (image.isNull())
                return;
            double w = o.width > 0 ? o.width : image.width() * 1440.0 / 96.0;
            double h = o.height > 0 ? o.height : image.height() * 1440.0 / 96.0;
            if (o.mode & (PictureRelativeToPage | PictureRelativeToMargins)) {
                out->pagePictures.push_back({cursor.block().position(), image, QRectF(o.relX, o.relY, w, h),
                                             !(o.mode & PictureRelativeToPage), (o.mode & PictureBehindText) != 0,
                                             addAnchor(p, i)});
                return;
            }
            if (o.mode & WpTextObject::RelativeToPar) {
                out->floats.push_back({cursor.block().position(), image, QRectF(o.relX, o.relY, w, h), addAnchor(p, i),
                                       (o.mode & PictureBehindText) != 0});
                return;
            }
            const QString name = QStringLiteral("wpimg:%1").arg(image.cacheKey());
            qdoc->addResource(QTextDocument::ImageResource, QUrl(name), image);
            QTextImageFormat img;
            img.merge(decorated(f));
            img.setName(name);
            img.setWidth(w * U);
            img.setHeight(h * U);
            img.setProperty(ObjectIndexProperty, addAnchor(p, i));
            cursor.insertImage(img);
            return;
        }
        if (o.type == wpobjHorizontalLine) {
            // a line across the text (or of its own width), as thick as the object is high
            const double width = o.width > 0 ? qMin<double>(o.width, availableWidth) : availableWidth - 1;
            const double thickness = o.height > 0 ? o.height : 15;
            QColor c;
            for (int attr : {int(CharColor), int(BorderColor), int(FGColor), int(BGColor)})
                if (!c.isValid() && o.style.has(attr))
                    c = color(quint32(o.style.value(attr)));
            QTextCharFormat of = decorated(f);
            of.setObjectType(HorizontalLineObject);
            of.setProperty(ObjectIndexProperty, addAnchor(p, i));
            of.setProperty(LineWidthProperty, qMax(1.0, width));
            of.setProperty(LineThicknessProperty, thickness);
            of.setProperty(LineColorProperty, c.isValid() ? c : QColor(Qt::black));
            cursor.insertText(QString(QChar::ObjectReplacementCharacter), of);
            return;
        }
        if (o.type == wpobjTextObject || o.type == wpobjCustom) {
            if (o.name == QLatin1String("PAGE") || o.name == QLatin1String("NUMPAGES")) {
                if (!opt.pageFieldHandler)
                    return;
                QTextCharFormat of = decorated(f);
                of.setObjectType(PageFieldObject);
                of.setProperty(ObjectNameProperty, o.name);
                cursor.insertText(QString(QChar::ObjectReplacementCharacter), of);
                return;
            }
            QString text;
            if (opt.textObjectText)
                text = opt.textObjectText(o);
            else if (o.name == QLatin1String("FORMCHECKBOX"))
                text = checkBoxGlyph(o);
            if (text.isEmpty())
                return;
            QTextCharFormat of = decorated(f);
            of.setProperty(ObjectIndexProperty, addAnchor(p, i));
            cursor.insertText(text, of);
        }
    }

    // The number or bullet of a numbered paragraph; makes room for it in the first line of `bf`.
    std::optional<WpParagraphNumber> number(const WpParagraph &p, const AttrChain &chain, const QTextCharFormat &cf,
                                            QTextBlockFormat &bf)
    {
        const WpNumberStyle *ns = chain.has(NumberStyle) ? doc.numberStyle(chain.value(NumberStyle)) : nullptr;
        if (!ns)
            return std::nullopt;
        const int level = qBound(1, int(chain.has(NumberLevel) ? chain.value(NumberLevel) : qMax(1, ns->level)), 10);
        // within a group, the style of the paragraph's level gives the look of that level
        auto styleOfLevel = [&](int l) -> const WpNumberStyle * {
            if (ns->group > 0)
                for (const auto &n : doc.numberStyles)
                    if (n.group == ns->group && qMax(1, n.level) == l)
                        return &n;
            return l == level || ns->group == 0 ? ns : nullptr;
        };
        const WpNumberStyle *own = styleOfLevel(level);
        if (!own)
            own = ns;
        auto has = [&](int attr) { return chain.has(attr) || own->attrs.has(attr); };
        auto value = [&](int attr, qint32 fallback) {
            return chain.has(attr) ? chain.value(attr) : own->attrs.value(attr, fallback);
        };
        auto text = [&](int attr) { return chain.has(attr) ? chain.text(attr) : own->attrs.text(attr); };
        auto startOf = [](const WpNumberStyle *s) { return s ? qMax(0, int(s->attrs.value(Number_STARTAT, 1))) : 1; };
        auto modeOf = [&](const WpNumberStyle *s, const QString &t) {
            const int m = s ? s->attrs.value(NumberMode, 0) : 0;
            return m > 0 ? m : (!t.isEmpty() && !hasLevelCodes(t) ? int(NumBullet) : int(NumDecimal));
        };

        ListState &list = lists[ns->group > 0 ? -ns->group : ns->number];
        int valueAt = p.attrs.value(NumberStart, 0);
        if (valueAt <= 0)
            valueAt = list.counted[level] ? list.count[level] + 1 : startOf(own);
        list.count[level] = valueAt;
        list.counted[level] = true;
        for (int l = level + 1; l <= 10; ++l)
            list.counted[l] = false;
        auto countOf = [&](int l) { return list.counted[l] ? list.count[l] : startOf(styleOfLevel(l)); };

        const QString pattern = text(NumberTEXT);
        const int mode = has(NumberMode) && value(NumberMode, 0) > 0 ? value(NumberMode, 0) : modeOf(nullptr, pattern);
        QString body;
        if (mode == NumNone) {
        } else if (mode == NumBullet || mode == NumCircle || mode == NumSquare) {
            if (!pattern.isEmpty())
                body = bulletText(pattern);
            else
                body = QString(QChar(mode == NumCircle ? 0x25E6 : mode == NumSquare ? 0x25AA : 0x2022));
        } else if (hasLevelCodes(pattern)) {
            for (QChar c : pattern) {
                const int l = c.unicode();
                if (l >= 1 && l <= 10) {
                    const WpNumberStyle *ls = styleOfLevel(l);
                    body += numberText(countOf(l),
                                       l == level ? mode : modeOf(ls, ls ? ls->attrs.text(NumberTEXT) : QString()));
                } else {
                    body += c;
                }
            }
        } else if (mode == NumOutline) {
            for (int l = 1; l <= level; ++l)
                body += (l > 1 ? QStringLiteral(".") : QString()) + QString::number(countOf(l));
        } else {
            body = numberText(valueAt, mode);
        }
        WpParagraphNumber n;
        n.text = text(NumberTEXTB) + body + text(NumberTEXTA);
        if (n.text.isEmpty())
            return std::nullopt;

        QTextCharFormat nf = cf;
        if (const int size = value(NumberFONTSIZE, 0); size > 0)
            nf.setFontPointSize(size / 100.0);
        if (has(NumberFONTSTYLES))
            applyStyleBits(afsBold | afsItalic | afsUnderline, value(NumberFONTSTYLES, 0), nf);
        n.font = nf.font();
        n.font.setPixelSize(qMax(1, qRound((n.font.pointSizeF() > 0 ? n.font.pointSizeF() : 11.0) * 20)));
        const QColor numberColor = has(NumberFONTColor) ? color(quint32(value(NumberFONTColor, 0))) : QColor();
        const QBrush fg = cf.foreground();
        n.color = numberColor.isValid() ? numberColor : fg.style() == Qt::NoBrush ? QColor(Qt::black) : fg.color();

        // indents: the paragraph's own, else a hanging indent of NumberINDENT per level
        int left = chain.value(IndentLeft), first = chain.value(IndentFirst);
        const int hanging = value(NumberINDENT, 0);
        if (!chain.has(IndentLeft) && !chain.has(IndentFirst) && hanging > 0) {
            left = hanging * level;
            first = -hanging;
            bf.setLeftMargin(qMax(0, left - shiftLeft));
        }
        const double width = QFontMetricsF(n.font).horizontalAdvance(n.text);
        const int space = value(Number_SPACE, 0);
        const double gap = space > 0 ? space : 100;
        const double numberStart = left + first;
        double textStart = numberStart + width + gap;
        if (first < 0 && textStart <= left)
            textStart = left;
        if (hanging > 0 && textStart < numberStart + hanging)
            textStart = numberStart + hanging;
        n.offset = textStart - numberStart;
        bf.setTextIndent(textStart - left);
        return n;
    }

    // Tab stops count from the left edge of the text (the page's text area, a cell's or a box's); the layout counts
    // them from where each line starts. The stops are moved by where the first line starts (the paragraph's
    // indents, a number in front), so that they stand where they stand in a paragraph without indents.
    void placeTabs(QTextBlockFormat &b, const WpParagraph &p, const AttrChain &a) const
    {
        const auto *tabs = a.tabs();
        const int start = qRound(b.leftMargin() + shiftLeft + b.textIndent());
        // the layout's default stops count from the line's start: where that is not the left edge, they are given
        const bool defaults =
            start != 0 && std::any_of(p.chars.begin(), p.chars.end(), [](const WpChar &c) { return c.code == 9; });
        if (!tabs && !defaults)
            return;
        std::vector<WpTabStop> placed;
        int last = 0;
        if (tabs)
            for (WpTabStop t : *tabs) {
                last = qMax(last, t.position);
                t.position -= start;
                if (t.position > 0) // a stop left of the line's start is never reached
                    placed.push_back(t);
            }
        if (defaults) {
            // after its own stops, the default stops at multiples of the default distance from the left edge
            const int distance = doc.pageFormat.defaultTabStop > 0 ? doc.pageFormat.defaultTabStop : 720;
            const int width = qMax(start + 1440, int(availableWidth) + distance);
            for (int at = (qMax(last, start) / distance + 1) * distance; at <= width && placed.size() < 200;
                 at += distance)
                placed.push_back({at - start, tkLeft, 0, 0});
        }
        QList<QTextOption::Tab> list;
        for (const auto &t : placed) {
            QTextOption::Tab tab;
            tab.position = t.position * U;
            switch (t.kind) {
            case tkRight:
                tab.type = QTextOption::RightTab;
                break;
            case tkCenter:
                tab.type = QTextOption::CenterTab;
                break;
            case tkDecimal:
                tab.type = QTextOption::DelimiterTab;
                tab.delimiter = QLatin1Char(',');
                break;
            default:
                tab.type = QTextOption::LeftTab;
                break;
            }
            list << tab;
        }
        b.setTabPositions(list);
        if (const QVariant fills = WpTabLeaders::blockValue(placed); fills.isValid())
            b.setProperty(TabFillsProperty, fills);
    }

    // Whether the cursor's block is the one that comes straight after a table (or a box, laid out as one).
    bool followsTable(const QTextCursor &cursor) const { return cursor.block().position() == blockAfterTable; }

    QTextCharFormat block(QTextCursor &cursor, WpParagraph &p, bool &fresh)
    {
        const AttrChain chain(doc, p);
        QTextBlockFormat bf = blockFormat(p, chain);
        const QTextCharFormat cf = paragraphCharFormat(p, chain);
        std::optional<WpParagraphNumber> num = number(p, chain, cf, bf);
        placeTabs(bf, p, chain);
        if (fresh && !(p.chars.empty() && followsTable(cursor))) {
            cursor.setBlockFormat(bf);
            cursor.setBlockCharFormat(cf);
            fresh = false;
        } else {
            // an empty paragraph straight after a table gets a block of its own: the layout gives the empty
            // block it keeps after a table no height and lays it beside the table's last row
            cursor.insertBlock(bf, cf);
            fresh = false;
        }
        if (num) {
            num->blockPosition = cursor.block().position();
            out->numbers.push_back(std::move(*num));
        }
        paragraphText(cursor, p, cf);
        return cf;
    }

    void list(QTextCursor &cursor, std::vector<WpParagraph> &pars, size_t from, size_t to, bool &fresh)
    {
        for (size_t i = from; i < to && i < pars.size(); ++i) {
            WpParagraph &p = pars[i];
            if (p.isTable() && tableDepth >= WpMaxTableNesting) {
                flatTable(cursor, p, fresh);
                continue;
            }
            if (p.isTable()) {
                keepSpaceAfterFrame(table(cursor, p, fresh), pars, i + 1, to);
                continue;
            }
            if (p.kind == WpParKind::ParBox && tableDepth < WpMaxTableNesting) {
                keepSpaceAfterFrame(textBox(cursor, pars, i, fresh), pars, i + 1, to);
                continue;
            }
            // a box is a table as well: none where no further table may go
            if (const std::optional<BorderSpec> spec = tableDepth < WpMaxTableNesting ? border(p) : std::nullopt) {
                // bordered paragraphs: consecutive ones with the same border share one box
                size_t end = i + 1;
                while (end < to && end < pars.size() && !pars[end].isTable() && border(pars[end]) == spec)
                    ++end;
                keepSpaceAfterFrame(box(cursor, pars, i, end, *spec, fresh), pars, end, to);
                i = end - 1;
                continue;
            }
            block(cursor, p, fresh);
            if (!p.children.empty())
                list(cursor, p.children, 0, p.children.size(), fresh);
        }
    }

    // A text box: a framed box of its own width and at least its own height, moved right and down from its
    // place in the text by its position; its border is its own, a thin black frame when it has none.
    QTextFrame *textBox(QTextCursor &cursor, std::vector<WpParagraph> &pars, size_t i, bool &fresh)
    {
        const WpParagraph &p = pars[i];
        BorderSpec spec;
        if (const std::optional<BorderSpec> own = border(p)) {
            spec = *own;
        } else {
            const AttrChain a(doc, p);
            static const int paddingAttr[] = {PaddingLeft, PaddingLeft + 2, PaddingLeft + 1, PaddingLeft + 3};
            for (int side = 0; side < 4; ++side) {
                spec.on[side] = true;
                spec.width[side] = DefaultBorderWidth;
                spec.color[side] = QColor(Qt::black).rgba();
                spec.padding[side] = qMax(0, int(a.value(paddingAttr[side], a.value(PaddingAll, DefaultCellPadding))));
            }
            spec.indentLeft = qMax(0, int(a.value(IndentLeft)));
            spec.indentRight = qMax(0, int(a.value(IndentRight)));
        }
        const int width = p.attrs.value(BoxWidth);
        const int height = qMax(p.attrs.value(BoxHeight), p.attrs.value(BoxMinHeight));
        const int x = qMax(0, int(p.attrs.value(Box_XPos)));
        const int y = qMax(0, int(p.attrs.value(Box_YPos)));
        const double oldWidth = availableWidth;
        if (width > 0)
            availableWidth = qMin<double>(availableWidth, width + spec.indentLeft + spec.indentRight);
        QTextFrame *frame = box(cursor, pars, i, i + 1, spec, fresh);
        availableWidth = oldWidth;
        auto *table = qobject_cast<QTextTable *>(frame);
        if (!table)
            return frame;
        QTextTableFormat tf = table->format();
        tf.setLeftMargin(tf.leftMargin() + x * U);
        if (width > 0) // the layout counts the margins into a fixed width
            tf.setWidth(QTextLength(QTextLength::FixedLength, width * U + tf.leftMargin() + tf.rightMargin()));
        tf.setTopMargin(tf.topMargin() + y * U);
        table->setFormat(tf);
        if (height > 0)
            rowHeights.push_back({table, 0, height});
        return frame;
    }

    // A table nested too deeply (whatever model it came from): its cells as plain paragraphs, so that the
    // text stays and the layout does not double its work with every further level.
    void flatTable(QTextCursor &cursor, WpParagraph &tbl, bool &fresh)
    {
        for (WpParagraph &row : tbl.children) {
            if (!row.isRow())
                continue;
            for (WpParagraph &cell : row.children) {
                if (!cell.isCell)
                    continue;
                block(cursor, cell, fresh);
                if (!cell.children.empty())
                    list(cursor, cell.children, 0, cell.children.size(), fresh);
            }
        }
    }

    // The layout drops the space before a paragraph that follows a frame; the frame keeps that space
    // below itself instead.
    // The layout gives an empty block just before a table no height and lays it under the table's first row
    // (it takes it for the block a table needs in front of it). An empty paragraph of the document keeps its
    // line there: a block with a background of its own, even an empty one, counts as a paragraph of its own. A
    // fresh block (a table at the start or straight after another table) is not one and stays hidden.
    static void keepEmptyParagraphBeforeTable(QTextCursor &cursor, bool fresh)
    {
        if (fresh || cursor.block().length() != 1)
            return;
        QTextBlockFormat f = cursor.blockFormat();
        if (f.hasProperty(QTextFormat::BackgroundBrush))
            return;
        f.setBackground(Qt::NoBrush);
        cursor.setBlockFormat(f);
    }

    void keepSpaceAfterFrame(QTextFrame *frame, std::vector<WpParagraph> &pars, size_t next, size_t to) const
    {
        if (!frame || next >= to || next >= pars.size())
            return;
        const WpParagraph &p = pars[next];
        if (p.isTable() || border(p))
            return;
        const int before = AttrChain(doc, p).value(SpaceBefore);
        if (before <= 0)
            return;
        QTextFrameFormat f = frame->frameFormat();
        // a table whose cells draw its borders keeps the outer half of its bottom border below it as well
        const double border = f.doubleProperty(CellBordersProperty);
        f.setBottomMargin(qMax(f.bottomMargin(), before * U + border));
        frame->setFrameFormat(f);
    }

    std::optional<BorderSpec> border(const WpParagraph &p) const
    {
        if (p.isCell)
            return std::nullopt;
        const AttrChain a(doc, p);
        const int type = a.value(BorderType);
        const int flags = a.value(BorderFlags, 15);
        BorderSpec spec;
        bool any = false;
        const QColor colorAll = a.has(BorderColor) ? color(quint32(a.value(BorderColor))) : QColor(Qt::black);
        const int widthAll = a.value(BorderWidth, DefaultBorderWidth);
        const int padAll = a.value(PaddingAll, DefaultCellPadding);
        // sides in the order left, top, right, bottom; the padding attributes run left, right, top, bottom
        static const int paddingAttr[] = {PaddingLeft, PaddingLeft + 2, PaddingLeft + 1, PaddingLeft + 3};
        for (int side = 0; side < 4; ++side) {
            spec.on[side] = a.has(60 + side) ? a.value(60 + side) > 0 : (type > 0 && (flags & (1 << side)));
            spec.padding[side] = qMax(0, int(a.value(paddingAttr[side], padAll)));
            if (!spec.on[side])
                continue;
            any = true;
            spec.width[side] = qMax(1, int(a.value(66 + side, widthAll)));
            const QColor c = a.has(72 + side) ? color(quint32(a.value(72 + side))) : colorAll;
            spec.color[side] = (c.isValid() ? c : QColor(Qt::black)).rgba();
        }
        if (!any)
            return std::nullopt;
        if (a.has(BGColor)) {
            const QColor bg = color(quint32(a.value(BGColor)));
            if (bg.isValid() && bg != Qt::white) {
                spec.background = bg.rgba();
                spec.hasBackground = true;
            }
        }
        spec.indentLeft = qMax(0, int(a.value(IndentLeft)));
        spec.indentRight = qMax(0, int(a.value(IndentRight)));
        return spec;
    }

    // A box around paragraphs [from, to): a one-cell table at the paragraphs' indents with the border's
    // sides; the space before the first and after the last paragraph stays outside the box.
    QTextFrame *box(QTextCursor &cursor, std::vector<WpParagraph> &pars, size_t from, size_t to, const BorderSpec &spec,
                    bool &fresh)
    {
        QTextTableFormat tf;
        tf.setBorder(0);
        tf.setBorderCollapse(true);
        tf.setCellSpacing(0);
        tf.setCellPadding(0);
        tf.setMargin(0);
        tf.setLeftMargin(spec.indentLeft * U);
        tf.setRightMargin(spec.indentRight * U);
        tf.setTopMargin(AttrChain(doc, pars[from]).value(SpaceBefore) * U);
        tf.setBottomMargin(AttrChain(doc, pars[to - 1]).value(SpaceAfter) * U);
        tf.setWidth(QTextLength(QTextLength::PercentageLength, 100));
        tf.setProperty(BoxTableProperty, true);
        // the box's one cell draws its borders itself; the table's margins keep the box where it stands
        tf.setBorderCollapse(false);
        const double sideWidth[4] = {spec.on[0] ? spec.width[0] * U : 0, spec.on[1] ? spec.width[1] * U : 0,
                                     spec.on[2] ? spec.width[2] * U : 0, spec.on[3] ? spec.width[3] * U : 0};
        tf.setLeftMargin(tf.leftMargin() + outerBorderMargin(sideWidth[0]));
        tf.setTopMargin(tf.topMargin() + outerBorderMargin(sideWidth[1]));
        tf.setRightMargin(tf.rightMargin() + outerBorderMargin(sideWidth[2]));
        tf.setBottomMargin(tf.bottomMargin() + outerBorderMargin(sideWidth[3]));
        tf.setProperty(CellBordersProperty, outerBorderMargin(sideWidth[3]));
        if (pars[from].mode & WpParagraph::PageBreakBefore)
            tf.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
        keepEmptyParagraphBeforeTable(cursor, fresh);
        QTextTable *t = cursor.insertTable(1, 1, tf);
        QTextTableCell cell = t->cellAt(0, 0);
        QTextCursor cc = cell.firstCursorPosition();
        const int oldLeft = shiftLeft, oldRight = shiftRight;
        const double oldWidth = availableWidth;
        shiftLeft = spec.indentLeft;
        shiftRight = spec.indentRight;
        availableWidth = qMax(1.0, availableWidth - spec.indentLeft - spec.indentRight - spec.padding[0] -
                                       spec.padding[2] - spec.width[0] - spec.width[2]);
        bool cellFresh = true;
        QTextCharFormat first;
        ++tableDepth;
        for (size_t k = from; k < to; ++k) {
            const QTextCharFormat cf = block(cc, pars[k], cellFresh);
            if (k == from)
                first = cf;
            if (!pars[k].children.empty())
                list(cc, pars[k].children, 0, pars[k].children.size(), cellFresh);
        }
        --tableDepth;
        shiftLeft = oldLeft;
        shiftRight = oldRight;
        availableWidth = oldWidth;
        // the space before and after belongs outside the box
        QTextCursor edge = cell.firstCursorPosition();
        QTextBlockFormat bf = edge.blockFormat();
        bf.setTopMargin(0);
        edge.setBlockFormat(bf);
        edge = cell.lastCursorPosition();
        bf = edge.blockFormat();
        bf.setBottomMargin(0);
        edge.setBlockFormat(bf);

        QTextTableCellFormat cf;
        CellEdges edges;
        for (int side = 0; side < 4; ++side)
            edges[size_t(side)] = {sideWidth[side], spec.color[side]};
        applyEdges(cf, edges, {spec.padding[0] * U, spec.padding[1] * U, spec.padding[2] * U, spec.padding[3] * U},
                   true, {true, true, true, true});
        if (spec.hasBackground)
            cf.setBackground(QColor::fromRgba(spec.background));
        cell.setFormat(cellCharFormat(cell, first, cf));
        cursor = t->lastCursorPosition();
        cursor.movePosition(QTextCursor::NextBlock);
        fresh = true;
        blockAfterTable = cursor.block().position();
        return t;
    }

    // The cell format lives in the character format of the cell's first block: set it last. That block takes
    // its character format from it too, which only an empty block uses (for the height of its line); a cell
    // that starts with text gets the cell's own properties alone, since the layout copies the whole format each
    // time it asks a cell for it, many times per cell and page.
    static QTextCharFormat cellCharFormat(const QTextTableCell &cell, const QTextCharFormat &firstBlock,
                                          const QTextTableCellFormat &own)
    {
        QTextCharFormat merged;
        if (cell.firstCursorPosition().block().length() <= 1) {
            merged = firstBlock;
            // the font name as asked for is read from text fragments only, while converting
            merged.clearProperty(QTextFormat::UserProperty + 51);
        }
        merged.merge(own);
        return merged;
    }

    static void setBorder(QTextTableCellFormat &cf, int side, double width, const QColor &c)
    {
        static constexpr QTextFormat::Property widths[] = {
            QTextFormat::TableCellLeftBorder, QTextFormat::TableCellTopBorder, QTextFormat::TableCellRightBorder,
            QTextFormat::TableCellBottomBorder};
        static constexpr QTextFormat::Property styles[] = {
            QTextFormat::TableCellLeftBorderStyle, QTextFormat::TableCellTopBorderStyle,
            QTextFormat::TableCellRightBorderStyle, QTextFormat::TableCellBottomBorderStyle};
        static constexpr QTextFormat::Property brushes[] = {
            QTextFormat::TableCellLeftBorderBrush, QTextFormat::TableCellTopBorderBrush,
            QTextFormat::TableCellRightBorderBrush, QTextFormat::TableCellBottomBorderBrush};
        const int k = side >= 0 && side < 3 ? side : 3;
        cf.setProperty(widths[k], width);
        cf.setProperty(styles[k], int(QTextFrameFormat::BorderStyle_Solid));
        // a black border needs no brush: the layout draws one without a brush black. Every property of a cell
        // is copied whenever the layout asks a cell for its format, many times per cell and page.
        if (c.isValid() && c.rgba() != QColor(Qt::black).rgba())
            cf.setProperty(brushes[k], QBrush(c));
    }

    // One side of a cell's border: its width in the formats' units (0: none) and colour.
    struct CellEdge
    {
        double width = 0;
        QRgb color = 0;
        bool operator==(const CellEdge &o) const { return width == o.width && (width == 0 || color == o.color); }
    };
    using CellEdges = std::array<CellEdge, 4>; // left, top, right, bottom

    CellEdges cellEdges(const WpParagraph &cell, const WpParagraph &row, const WpParagraph &tbl) const
    {
        const CellAttrs a{cell, row, tbl};
        const int typeAll = a.value(BorderType, 0);
        const int flags = a.value(BorderFlags, 15);
        const int widthAll = a.value(BorderWidth, DefaultBorderWidth);
        const QColor colorAll = a.has(BorderColor) ? color(quint32(a.value(BorderColor, 0))) : QColor(Qt::black);
        static const int typeAttr[] = {60, 61, 62, 63};
        static const int widthAttr[] = {66, 67, 68, 69};
        static const int colorAttr[] = {72, 73, 74, 75};
        CellEdges edges;
        for (int side = 0; side < 4; ++side) {
            const bool on =
                a.has(typeAttr[side]) ? a.value(typeAttr[side], 0) > 0 : (typeAll > 0 && (flags & (1 << side)));
            if (!on)
                continue;
            const QColor c = a.has(colorAttr[side]) ? color(quint32(a.value(colorAttr[side], 0))) : colorAll;
            edges[size_t(side)] = {qMax(1, int(a.value(widthAttr[side], widthAll))) * U,
                                   (c.isValid() ? c : QColor(Qt::black)).rgba()};
        }
        return edges;
    }

    // The attributes of a cell, looked up in the cell, then its row, then its table.
    struct CellAttrs
    {
        const WpParagraph &cell, &row, &tbl;
        qint32 value(int attr, qint32 fallback) const
        {
            for (const WpAttributeSet *s : {&cell.attrs, &row.attrs, &tbl.attrs})
                if (s->has(attr))
                    return s->value(attr);
            return fallback;
        }
        bool has(int attr) const { return cell.attrs.has(attr) || row.attrs.has(attr) || tbl.attrs.has(attr); }
    };

    // Padding (left, top, right, bottom), background and vertical alignment of a cell; its borders come apart.
    QTextTableCellFormat cellFormat(const WpParagraph &cell, const WpParagraph &row, const WpParagraph &tbl,
                                    std::array<double, 4> &padding) const
    {
        QTextTableCellFormat cf;
        const CellAttrs a{cell, row, tbl};
        padding = {a.value(170, DefaultCellPadding) * U, a.value(172, 0) * U, a.value(171, DefaultCellPadding) * U,
                   a.value(173, 0) * U};
        if (cell.attrs.has(BGColor)) {
            const QColor c = color(quint32(cell.attrs.value(BGColor)));
            if (c.isValid())
                cf.setBackground(c);
        }
        switch (cell.attrs.value(VertAlignment)) {
        case 1:
            cf.setVerticalAlignment(QTextCharFormat::AlignMiddle);
            break;
        case 2:
            cf.setVerticalAlignment(QTextCharFormat::AlignBottom);
            break;
        default:
            break;
        }
        return cf;
    }

    // Borders and paddings into a cell format. With `ownShare` a cell draws the borders on its right and bottom
    // sides, and on its left and top sides where they are the table's edge (`outer`); a cell to the right of or
    // below another leaves the border between them to that one and takes half its width as padding instead. The
    // layout adds a border's whole width to the padding on its side: a cell that draws a border has half its
    // width less padding there, so that every cell's text stands where it stands with the border centred on the
    // edge. Otherwise the layout merges the borders of neighbouring cells itself.
    static void applyEdges(QTextTableCellFormat &cf, const CellEdges &edges, std::array<double, 4> padding,
                           bool ownShare, const std::array<bool, 4> &outer)
    {
        for (int side = 0; side < 4; ++side) {
            const CellEdge &e = edges[size_t(side)];
            if (e.width <= 0)
                continue;
            if (!ownShare) {
                setBorder(cf, side, e.width, QColor::fromRgba(e.color));
            } else if (side >= 2 || outer[size_t(side)]) {
                setBorder(cf, side, e.width, QColor::fromRgba(e.color));
                padding[size_t(side)] -= e.width / 2;
            } else {
                padding[size_t(side)] += e.width / 2;
            }
        }
        cf.setLeftPadding(padding[0]);
        cf.setRightPadding(padding[2]);
        // a padding left out is the table's, which is 0: every property a cell carries is copied each time the
        // layout asks the cell for its format, many times per cell and page
        if (padding[1] != 0)
            cf.setTopPadding(padding[1]);
        if (padding[3] != 0)
            cf.setBottomPadding(padding[3]);
    }

    // The table's margin that takes the outer half of its widest border on one side, as the layout rounds it to
    // whole device units when it merges borders itself.
    static double outerBorderMargin(double widest)
    {
        const double device = WpLayoutDevice::Dpi / 96.0;
        return std::round(widest / 2 * device) / device;
    }

    QTextFrame *table(QTextCursor &cursor, WpParagraph &tbl, bool &fresh)
    {
        std::vector<WpParagraph *> rows;
        for (auto &r : tbl.children)
            if (r.isRow())
                rows.push_back(&r);
        std::vector<std::vector<WpParagraph *>> cells;
        int cols = 0;
        for (auto *r : rows) {
            std::vector<WpParagraph *> cs;
            for (auto &c : r->children)
                if (c.isCell)
                    cs.push_back(&c);
            cols = qMax(cols, int(cs.size()));
            cells.push_back(std::move(cs));
        }
        if (rows.empty() || cols == 0)
            return nullptr;
        QTextTableFormat tf;
        tf.setBorder(0);
        tf.setBorderCollapse(true);
        tf.setCellSpacing(0);
        tf.setCellPadding(0);
        tf.setMargin(0);
        tf.setTopMargin(tbl.attrs.value(SpaceBefore) * U);
        tf.setBottomMargin(tbl.attrs.value(SpaceAfter) * U);
        tf.setLeftMargin(tbl.attrs.value(IndentLeft) * U);
        if (tbl.mode & WpParagraph::PageBreakBefore)
            tf.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
        if (tbl.attrs.has(BoxWidth))
            tf.setWidth(QTextLength(QTextLength::FixedLength, tbl.attrs.value(BoxWidth) * U));
        else
            tf.setWidth(QTextLength(QTextLength::PercentageLength, 100));
        switch (tbl.attrs.value(Box_Align)) {
        case 8:
            tf.setAlignment(Qt::AlignHCenter);
            break;
        case 16:
            tf.setAlignment(Qt::AlignRight);
            break;
        default:
            tf.setAlignment(Qt::AlignLeft);
            break;
        }
        // column widths from the first row that gives them
        QList<QTextLength> widths;
        for (int c = 0; c < cols; ++c) {
            QTextLength len(QTextLength::VariableLength, 0);
            for (const auto &row : cells)
                if (size_t(c) < row.size() && !(row[size_t(c)]->mode & MergedLeft)) {
                    const WpAttributeSet &a = row[size_t(c)]->attrs;
                    if (a.has(COLWIDTH) && a.value(COLWIDTH) > 0) {
                        len = QTextLength(QTextLength::FixedLength, a.value(COLWIDTH) * U);
                        break;
                    }
                    if (a.has(COLWIDTH_PC) && a.value(COLWIDTH_PC) > 0) {
                        len = QTextLength(QTextLength::PercentageLength, a.value(COLWIDTH_PC) / 100.0);
                        break;
                    }
                }
            widths << len;
        }
        tf.setColumnWidthConstraints(widths);
        // spans: base cell of each grid position
        const int nrows = int(rows.size());
        std::vector<std::vector<std::pair<int, int>>> base(static_cast<size_t>(nrows));
        for (auto &row : base)
            row.resize(size_t(cols));
        for (int r = 0; r < nrows; ++r)
            for (int c = 0; c < cols; ++c) {
                base[size_t(r)][size_t(c)] = {r, c};
                if (size_t(c) >= cells[size_t(r)].size())
                    continue;
                const quint32 mode = cells[size_t(r)][size_t(c)]->mode;
                if ((mode & MergedLeft) && c > 0)
                    base[size_t(r)][size_t(c)] = base[size_t(r)][size_t(c - 1)];
                else if ((mode & MergedAbove) && r > 0)
                    base[size_t(r)][size_t(c)] = base[size_t(r - 1)][size_t(c)];
            }
        std::map<std::pair<int, int>, std::pair<int, int>> spans; // base cell -> rows, columns
        for (int r = 0; r < nrows; ++r)
            for (int c = 0; c < cols; ++c) {
                if (base[size_t(r)][size_t(c)] != std::make_pair(r, c))
                    continue;
                int cs = 1, rs = 1;
                while (c + cs < cols && base[size_t(r)][size_t(c + cs)] == std::make_pair(r, c))
                    ++cs;
                while (r + rs < nrows && base[size_t(r + rs)][size_t(c)] == std::make_pair(r, c))
                    ++rs;
                if (cs > 1 || rs > 1)
                    spans[{r, c}] = {rs, cs};
            }
        // The cells draw the borders themselves (see applyEdges) when each side of a cell meets one kind of border:
        // the layout then looks up far fewer cells than when it merges neighbouring borders, which it still does
        // for tables where a side of a cell meets borders of different widths or colours.
        std::vector<CellEdges> edges(size_t(nrows) * size_t(cols));
        auto exists = [&](int r, int c) { return size_t(c) < cells[size_t(r)].size(); };
        auto baseOf = [&](int r, int c) { return base[size_t(r)][size_t(c)]; };
        for (int r = 0; r < nrows; ++r)
            for (int c = 0; c < cols; ++c)
                if (baseOf(r, c) == std::make_pair(r, c) && exists(r, c))
                    edges[size_t(r * cols + c)] = cellEdges(*cells[size_t(r)][size_t(c)], *rows[size_t(r)], tbl);
        std::vector<CellEdges> resolved = edges;
        bool ownShare = true;
        std::array<double, 4> widestOuter{};
        for (int r = 0; r < nrows && ownShare; ++r)
            for (int c = 0; c < cols && ownShare; ++c) {
                if (baseOf(r, c) != std::make_pair(r, c))
                    continue;
                const auto span = spans.find({r, c});
                const int rs = span == spans.end() ? 1 : span->second.first;
                const int cs = span == spans.end() ? 1 : span->second.second;
                for (int side = 0; side < 4 && ownShare; ++side) {
                    const CellEdge own = edges[size_t(r * cols + c)][size_t(side)];
                    // the grid positions just beyond this side
                    std::vector<std::pair<int, int>> beyond;
                    const bool vertical = side == 0 || side == 2;
                    const int line = side == 0 ? c - 1 : side == 1 ? r - 1 : side == 2 ? c + cs : r + rs;
                    for (int k = 0; k < (vertical ? rs : cs); ++k)
                        beyond.push_back(vertical ? std::make_pair(r + k, line) : std::make_pair(line, c + k));
                    if (line < 0 || line >= (vertical ? cols : nrows)) {
                        widestOuter[size_t(side)] = qMax(widestOuter[size_t(side)], own.width);
                        continue;
                    }
                    std::optional<CellEdge> meets;
                    for (const auto &[nr, nc] : beyond) {
                        const auto [br, bc] = baseOf(nr, nc);
                        const CellEdge other =
                            exists(br, bc) ? edges[size_t(br * cols + bc)][size_t((side + 2) % 4)] : CellEdge{};
                        // the wider border wins; of two as wide the one of the cell above or to the left
                        const bool otherFirst = side == 0 || side == 1;
                        const CellEdge winner = other.width > own.width   ? other
                                                : own.width > other.width ? own
                                                : otherFirst              ? other
                                                                          : own;
                        if (meets && !(*meets == winner))
                            ownShare = false;
                        // a border above or to the left of a cell is drawn by the cell there, which a short row
                        // lacks (the layout has an empty cell of its own in its place)
                        if (otherFirst && winner.width > 0 && !exists(br, bc) && exists(r, c))
                            ownShare = false;
                        meets = winner;
                    }
                    resolved[size_t(r * cols + c)][size_t(side)] = meets.value_or(CellEdge{});
                }
            }
        if (ownShare) {
            tf.setBorderCollapse(false);
            tf.setProperty(CellBordersProperty, outerBorderMargin(widestOuter[3]));
            tf.setLeftMargin(tf.leftMargin() + outerBorderMargin(widestOuter[0]));
            tf.setTopMargin(tf.topMargin() + outerBorderMargin(widestOuter[1]));
            tf.setRightMargin(tf.rightMargin() + outerBorderMargin(widestOuter[2]));
            tf.setBottomMargin(tf.bottomMargin() + outerBorderMargin(widestOuter[3]));
            // a table of fixed width keeps its outer edges: its columns share the width less the outer borders
            if (tf.width().type() == QTextLength::FixedLength)
                tf.setWidth(QTextLength(QTextLength::FixedLength, tf.width().rawValue() -
                                                                      outerBorderMargin(widestOuter[0]) -
                                                                      outerBorderMargin(widestOuter[2])));
        }
        keepEmptyParagraphBeforeTable(cursor, fresh);
        QTextTable *t = cursor.insertTable(int(rows.size()), cols, tf);
        // rows with a minimum or an exact height: their heights are made after the layout
        for (size_t r = 0; r < rows.size(); ++r) {
            int minimum = 0, exact = 0;
            auto take = [&](const WpAttributeSet &a) {
                minimum = qMax(minimum, int(a.value(BoxMinHeight)));
                exact = qMax(exact, int(qMax(a.value(BoxHeight), a.value(BoxMaxHeight))));
            };
            take(rows[r]->attrs);
            for (const WpParagraph *c : cells[r])
                take(c->attrs);
            if (exact > 0)
                rowHeights.push_back({t, int(r), exact, true});
            else if (minimum > 0)
                rowHeights.push_back({t, int(r), minimum});
        }
        const double tableWidth =
            tf.width().type() == QTextLength::FixedLength ? tbl.attrs.value(BoxWidth) : availableWidth;
        auto cellWidth = [&](int c, int span) {
            double w = 0;
            for (int k = c; k < c + span && k < cols; ++k) {
                const QTextLength &len = widths[k];
                w += len.type() == QTextLength::FixedLength        ? len.rawValue() / U
                     : len.type() == QTextLength::PercentageLength ? tableWidth * len.rawValue() / 100
                                                                   : tableWidth / cols;
            }
            return qMax(1.0, w - 2 * DefaultCellPadding);
        };
        ++tableDepth;
        for (int r = 0; r < nrows; ++r)
            for (int c = 0; c < cols; ++c) {
                if (base[size_t(r)][size_t(c)] != std::make_pair(r, c) || size_t(c) >= cells[size_t(r)].size())
                    continue;
                WpParagraph *cell = cells[size_t(r)][size_t(c)];
                QTextTableCell qc = t->cellAt(r, c);
                QTextCursor cc = qc.firstCursorPosition();
                bool cellFresh = true;
                const double outerWidth = availableWidth;
                const auto span = spans.find({r, c});
                availableWidth = cellWidth(c, span == spans.end() ? 1 : span->second.second);
                const QTextCharFormat baseFormat = block(cc, *cell, cellFresh);
                if (!cell->children.empty())
                    list(cc, cell->children, 0, cell->children.size(), cellFresh);
                availableWidth = outerWidth;
                std::array<double, 4> padding{};
                QTextTableCellFormat cf = cellFormat(*cell, *rows[size_t(r)], tbl, padding);
                const auto span2 = spans.find({r, c});
                const int rs = span2 == spans.end() ? 1 : span2->second.first;
                const int cs = span2 == spans.end() ? 1 : span2->second.second;
                applyEdges(cf, ownShare ? resolved[size_t(r * cols + c)] : edges[size_t(r * cols + c)], padding,
                           ownShare, {c == 0, r == 0, c + cs == cols, r + rs == nrows});
                qc.setFormat(cellCharFormat(qc, baseFormat, cf));
            }
        --tableDepth;
        // merged last: setting a cell's format afterwards would drop its spans
        for (const auto &[cell, span] : spans)
            t->mergeCells(cell.first, cell.second, span.first, span.second);
        cursor = t->lastCursorPosition();
        cursor.movePosition(QTextCursor::NextBlock);
        fresh = true;
        blockAfterTable = cursor.block().position();
        return t;
    }
};

namespace {

// Height of a cell's content with its padding, in twips, after the layout.
double cellHeight(QAbstractTextDocumentLayout *layout, const QTextTable *table, const QTextTableCell &cell)
{
    const QTextBlock first = cell.firstCursorPosition().block();
    const QTextBlock last = cell.lastCursorPosition().block();
    return layout->blockBoundingRect(last).bottom() - layout->blockBoundingRect(first).top() +
           (first.blockFormat().topMargin() + last.blockFormat().bottomMargin() +
            WpTextConverter::cellPadding(table, cell, 1) + WpTextConverter::cellPadding(table, cell, 3)) /
               U;
}

} // namespace

double WpTextConverter::cellPadding(const QTextTable *table, const QTextTableCell &cell, int side)
{
    static constexpr QTextFormat::Property paddings[] = {
        QTextFormat::TableCellLeftPadding, QTextFormat::TableCellTopPadding, QTextFormat::TableCellRightPadding,
        QTextFormat::TableCellBottomPadding};
    static constexpr QTextFormat::Property widths[] = {
        QTextFormat::TableCellLeftBorder, QTextFormat::TableCellTopBorder, QTextFormat::TableCellRightBorder,
        QTextFormat::TableCellBottomBorder};
    side = qBound(0, side, 3);
    const QTextFormat f = cell.format();
    double padding = f.doubleProperty(paddings[side]);
    if (!table || !table->format().hasProperty(CellBordersProperty))
        return padding;
    const bool outer = side == 0 ? cell.column() == 0 : side == 1 ? cell.row() == 0 : false;
    if (side >= 2 || outer)
        return padding + f.doubleProperty(widths[side]) / 2;
    // the border between this cell and the one to its left or above is that cell's
    const QTextTableCell before =
        side == 0 ? table->cellAt(cell.row(), cell.column() - 1) : table->cellAt(cell.row() - 1, cell.column());
    return before.isValid() ? padding - before.format().doubleProperty(widths[side + 2]) / 2 : padding;
}

// A table row is as tall as its tallest cell; a row that must be taller gets the missing height as padding
// of that cell, placed by the cell's vertical alignment, so that the other cells align in the taller row.
// Lines of a cell that do not fit into a row of exact height are taken out of the laid-out copy (the model keeps
// them), so that no output, a PDF's text included, has them.
void WpTextConverter::cutExactRows(WpConvertedPart &out, const std::vector<RowHeight> &rows)
{
    QTextDocument *doc = out.doc.get();
    QAbstractTextDocumentLayout *layout = doc->documentLayout();
    struct Cut
    {
        int from, to; // document positions
    };
    // The rows from the last: the rows of a nested table come after those of the table around it, so that a
    // nested table has lost its cut lines, and the cell around it is laid out again, before that cell is measured.
    // Positions are taken afresh for every row.
    for (auto rh = rows.rbegin(); rh != rows.rend(); ++rh) {
        if (!rh->exact || !rh->table) // a table gone with the cut lines of the cell around it
            continue;
        QTextTable *table = rh->table;
        std::vector<Cut> cuts;
        for (int c = 0; c < table->columns(); ++c) {
            const QTextTableCell cell = table->cellAt(rh->row, c);
            if (!cell.isValid() || cell.row() != rh->row || cell.column() != c || cell.rowSpan() > 1 ||
                cellHeight(layout, table, cell) <= rh->height + 0.5)
                continue;
            const QTextBlock first = cell.firstCursorPosition().block();
            const int end = cell.lastCursorPosition().position();
            const double top = layout->blockBoundingRect(first).top() -
                               (first.blockFormat().topMargin() + cellPadding(table, cell, 1)) / U;
            const double limit = top + rh->height - cellPadding(table, cell, 3) / U + 0.5;
            int from = -1;
            for (QTextBlock b = first; b.isValid() && b.position() <= end && from < 0; b = b.next()) {
                const QRectF br = layout->blockBoundingRect(b);
                const QTextLayout *tl = b.layout();
                for (int i = 0; tl && i < tl->lineCount() && from < 0; ++i) {
                    const QTextLine line = tl->lineAt(i);
                    if (br.top() + line.y() + line.height() > limit)
                        from = b.position() + line.textStart();
                }
            }
            if (from < 0 || from >= end)
                continue;
            // a whole paragraph goes with the paragraph break before it, a line with the line break before it
            if (from > first.position() &&
                (doc->findBlock(from).position() == from || doc->characterAt(from - 1) == QChar::LineSeparator))
                --from;
            cuts.push_back({from, end});
        }
        if (cuts.empty())
            continue;
        // from the last cell, so that the positions of the cells before it stay
        QTextCursor cursor(doc);
        for (auto it = cuts.rbegin(); it != cuts.rend(); ++it) {
            cursor.setPosition(it->from);
            cursor.setPosition(it->to, QTextCursor::KeepAnchor);
            // a cut that begins inside a nested table takes the whole table: the cursor widens the selection
            const Cut cut{cursor.selectionStart(), cursor.selectionEnd()};
            if (cut.to <= cut.from)
                continue;
            const int removed = cut.to - cut.from;
            const QTextBlock block = doc->findBlock(cut.from);
            if (auto *data = dynamic_cast<WpBlockData *>(block.userData()))
                data->modelPos.resize(qMin(data->modelPos.size(), size_t(qMax(0, cut.from - block.position()))));
            cursor.removeSelectedText();
            // what stood in the cut text is gone; what follows moves up
            auto moved = [&](auto &list) {
                list.erase(std::remove_if(
                               list.begin(), list.end(),
                               [&](const auto &e) { return e.blockPosition > cut.from && e.blockPosition < cut.to; }),
                           list.end());
                for (auto &e : list)
                    if (e.blockPosition >= cut.to)
                        e.blockPosition -= removed;
            };
            moved(out.floats);
            moved(out.pagePictures);
            moved(out.numbers);
        }
        doc->pageCount(); // lays the document out again for the rows still to come
    }
}

void WpTextConverter::applyRowHeights(QTextDocument *doc, const std::vector<RowHeight> &rows)
{
    QAbstractTextDocumentLayout *layout = doc->documentLayout();
    doc->pageCount(); // lays the document out
    struct Change
    {
        QTextTableCell cell;
        double missing;
    };
    std::vector<Change> changes;
    for (const RowHeight &rh : rows) {
        if (!rh.table) // cut away with the lines of a row of exact height
            continue;
        int tallest = -1;
        double height = 0;
        for (int c = 0; c < rh.table->columns(); ++c) {
            const QTextTableCell cell = rh.table->cellAt(rh.row, c);
            if (!cell.isValid() || cell.row() != rh.row || cell.column() != c || cell.rowSpan() > 1)
                continue;
            const double h = cellHeight(layout, rh.table, cell);
            if (tallest < 0 || h > height) {
                tallest = c;
                height = h;
            }
        }
        if (tallest >= 0 && height < rh.height - 0.5)
            changes.push_back({rh.table->cellAt(rh.row, tallest), rh.height - height});
    }
    for (Change &ch : changes) {
        QTextCharFormat f = ch.cell.format();
        QTextTableCellFormat cf = f.toTableCellFormat();
        const double missing = ch.missing * U;
        switch (f.verticalAlignment()) {
        case QTextCharFormat::AlignMiddle:
            cf.setTopPadding(cf.topPadding() + missing / 2);
            cf.setBottomPadding(cf.bottomPadding() + missing / 2);
            break;
        case QTextCharFormat::AlignBottom:
            cf.setTopPadding(cf.topPadding() + missing);
            break;
        default:
            cf.setBottomPadding(cf.bottomPadding() + missing);
            break;
        }
        ch.cell.setFormat(cf);
    }
    // the layout does not notice a changed cell padding by itself
    for (const RowHeight &rh : rows) {
        if (!rh.table)
            continue;
        const int from = rh.table->firstPosition();
        doc->markContentsDirty(from, rh.table->lastPosition() - from + 1);
    }
}

WpConvertedPart WpTextConverter::convert(int part, std::vector<WpParagraph> &paragraphs, size_t from, size_t to,
                                         const PageSetup &setup)
{
    const double topSpacer = setup.topSpacer;
    WpConvertedPart out;
    out.doc = std::make_unique<QTextDocument>();
    QTextDocument *qdoc = out.doc.get();
    qdoc->setUndoRedoEnabled(false);
    // The document's layout is made only once its font, margins and page are set: the layout lays the
    // document out whenever one of them changes, and when it is made (see below).
    qdoc->setDocumentMargin(0);

    QTextCharFormat standard;
    standard.setFontFamilies(QStringList{QStringLiteral("Liberation Sans")});
    standard.setFontPointSize(11);
    applyCharAttrs(m_doc.standardFont, standard);
    standard.setForeground(QColor(Qt::black));
    // The document's fonts carry the layout's resolution: every format's font takes the default font's, and a
    // font of another resolution than the layout's is copied afresh at each look-up of its glyphs, which asks
    // the toolkit's font database, one thread at a time.
    const QFont font(standard.font(), WpLayoutDevice::instance());
    qdoc->setDefaultFont(font);
    QTextOption option = qdoc->defaultTextOption();
    option.setTabStopDistance((m_doc.pageFormat.defaultTabStop > 0 ? m_doc.pageFormat.defaultTabStop : 720) * U);
    qdoc->setDefaultTextOption(option);
    if (!setup.pageSize.isEmpty()) {
        QTextFrameFormat root = qdoc->rootFrame()->frameFormat();
        root.setLeftMargin(setup.margins.left() * U);
        root.setRightMargin(setup.margins.right() * U);
        root.setTopMargin(setup.margins.top() * U);
        root.setBottomMargin(setup.margins.bottom() * U);
        qdoc->rootFrame()->setFrameFormat(root);
        qdoc->setPageSize(setup.pageSize);
    } else if (setup.textWidth > 0) {
        qdoc->setTextWidth(setup.textWidth);
    }
#if KV_OWN_PDF_WRITER
    // The layout the document makes for itself lays the empty document out at once, at the screen's resolution:
    // with font engines of a size no report uses, which every thread loads (one thread after the other) before
    // its first report. This one knows its paint device before its first layout.
    auto *own = new QTextDocumentLayout(qdoc);
    own->setPaintDevice(WpLayoutDevice::instance());
    qdoc->setDocumentLayout(own);
#endif
    QAbstractTextDocumentLayout *layout = qdoc->documentLayout();
    layout->setPaintDevice(WpLayoutDevice::instance());
    if (m_opt.pageFieldHandler)
        layout->registerHandler(PageFieldObject, m_opt.pageFieldHandler);
    // horizontal lines draw the same on every page: one handler serves all documents
    static WpPageFieldHandler *const lineHandler = new WpPageFieldHandler;
    layout->registerHandler(HorizontalLineObject, m_opt.pageFieldHandler ? m_opt.pageFieldHandler : lineHandler);

    Context ctx{m_doc, m_opt, part, qdoc, &out, standard, 0, {}, {}, 0, 0, 0, {}};
    ctx.availableWidth = !setup.pageSize.isEmpty()
                             ? setup.pageSize.width() - setup.margins.left() - setup.margins.right()
                         : setup.textWidth > 0 ? setup.textWidth
                                               : 9000;
    QTextCursor cursor(qdoc);
    QTextCursor editBlock(qdoc);
    editBlock.beginEditBlock(); // one layout pass at the end instead of one per insertion
    bool fresh = true;
    if (topSpacer > 0) {
        QTextBlockFormat spacer;
        spacer.setLineHeight(topSpacer * U, QTextBlockFormat::FixedHeight);
        cursor.setBlockFormat(spacer);
        fresh = false;
    }
    ctx.list(cursor, paragraphs, from, to, fresh);
    if (fresh && !qdoc->isEmpty()) {
        // the empty block Qt keeps after a final table takes no room
        QTextBlockFormat tail;
        tail.setLineHeight(1, QTextBlockFormat::FixedHeight);
        cursor.setBlockFormat(tail);
    }
    // keep the shaped glyphs of every line: pages are drawn right after the layout (often more than once:
    // preview, print, PDF), and without the cache every draw shapes the text again
    for (QTextBlock b = qdoc->begin(); b.isValid(); b = b.next())
        b.layout()->setCacheEnabled(true);
    editBlock.endEditBlock();
    if (!ctx.rowHeights.empty()) {
        qdoc->pageCount(); // lays the document out
        cutExactRows(out, ctx.rowHeights);
        applyRowHeights(qdoc, ctx.rowHeights);
    }
    return out;
}

} // namespace kv::wp
