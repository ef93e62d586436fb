#include "platform/wpview/WpTextConverter.h"

#include "platform/wp/WpAttributes.h"
#include "platform/wpview/WpLayoutDevice.h"
#include "platform/wpview/WpPictureCache.h"

#include <QAbstractTextDocumentLayout>
#include <QHash>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextFrame>
#include <QTextTable>

#include <map>

namespace kv::wp {

namespace {

constexpr quint32 MergedLeft = 256;
constexpr quint32 MergedAbove = 512;
constexpr int DefaultCellPadding = 57; // 0.1 cm
constexpr int DefaultBorderWidth = 15;
// Qt scales the lengths of text formats from 96 dpi to the layout device; lengths in twips are given as
// 1/96 inch so that they come out as twips again.
constexpr double U = 96.0 / 1440.0;

// Attribute lookup of a paragraph: its own attributes first, then its style and the style's bases.
class AttrChain
{
public:
    AttrChain(const WpDocument &doc, const WpParagraph &p)
    {
        m_sets.push_back(&p.attrs);
        int s = p.style;
        for (int guard = 0; s >= 0 && size_t(s) < doc.styles.size() && guard < 32; ++guard) {
            m_sets.push_back(&doc.styles[size_t(s)].attrs);
            s = doc.styles[size_t(s)].base;
        }
    }
    bool has(int attr) const
    {
        for (const auto *s : m_sets)
            if (s->has(attr))
                return true;
        return false;
    }
    qint32 value(int attr, qint32 fallback = 0) const
    {
        for (const auto *s : m_sets)
            if (s->has(attr))
                return s->value(attr);
        return fallback;
    }
    const std::vector<WpTabStop> *tabs() const
    {
        for (const auto *s : m_sets)
            if (!s->tabs().empty())
                return &s->tabs();
        return nullptr;
    }
    // Sets from the most basic to the paragraph's own.
    std::vector<const WpAttributeSet *> baseFirst() const { return {m_sets.rbegin(), m_sets.rend()}; }

private:
    std::vector<const WpAttributeSet *> m_sets;
};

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
                f.setFontPointSize(e.value / 100.0);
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
        default:
            break;
        }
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

QColor WpTextConverter::color(quint32 value)
{
    if (value == 0x1FFFFFFF || value == 0x20000000)
        return {};
    if (value & 0xFF000000) {
        switch (value & 0xFF) {
        case 5:  // window
        case 14: // highlight text
            return QColor(Qt::white);
        case 15: // button face
            return QColor(0xF0, 0xF0, 0xF0);
        default:
            return QColor(Qt::black);
        }
    }
    return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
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

    QTextCharFormat paragraphCharFormat(const WpParagraph &p, const AttrChain &chain) const
    {
        QTextCharFormat f = standard;
        for (const WpAttributeSet *s : chain.baseFirst())
            applyCharAttrs(*s, f);
        if (p.charAttr >= 0)
            applyCharAttrs(doc.charAttr(p.charAttr), f);
        return f;
    }

    QTextBlockFormat blockFormat(const WpParagraph &p, const AttrChain &a) const
    {
        QTextBlockFormat b;
        b.setLeftMargin(a.value(IndentLeft)); // horizontal block margins are not scaled by Qt
        b.setRightMargin(a.value(IndentRight));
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
        if (const auto *tabs = a.tabs()) {
            QList<QTextOption::Tab> list;
            for (const auto &t : *tabs) {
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
        }
        if (p.mode & WpParagraph::PageBreakBefore)
            b.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
        if (a.value(ParKeepN) != 0)
            b.setNonBreakableLines(true);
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
                        applyCharAttrs(doc.charAttr(c.charAttr), f);
                    it = sets.insert(c.charAttr, f);
                }
                lastFormat = pairs.empty() ? it.value() : decorated(it.value());
                lastKey = c.charAttr;
            }
            if (isHidden(lastFormat))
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
            else if (isSymbolFont(lastFormat))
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
                applyCharAttrs(doc.charAttr(cs), f);
            it = sets.insert(cs, f);
        }
        return it.value();
    }

    void marker(QTextCursor &cursor, const QString &text, QTextCharFormat f)
    {
        f.setForeground(QColor(0x80, 0x80, 0x80));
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
            if (o.mode & WpTextObject::RelativeToPar) {
                out->floats.push_back({cursor.block().position(), image, QRectF(o.relX, o.relY, w, h)});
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

    QTextCharFormat block(QTextCursor &cursor, WpParagraph &p, bool &fresh)
    {
        const AttrChain chain(doc, p);
        const QTextBlockFormat bf = blockFormat(p, chain);
        const QTextCharFormat cf = paragraphCharFormat(p, chain);
        if (fresh) {
            cursor.setBlockFormat(bf);
            cursor.setBlockCharFormat(cf);
            fresh = false;
        } else {
            cursor.insertBlock(bf, cf);
        }
        paragraphText(cursor, p, cf);
        return cf;
    }

    void list(QTextCursor &cursor, std::vector<WpParagraph> &pars, size_t from, size_t to, bool &fresh)
    {
        for (size_t i = from; i < to && i < pars.size(); ++i) {
            WpParagraph &p = pars[i];
            if (p.isTable()) {
                keepSpaceAfterFrame(table(cursor, p, fresh), pars, i + 1, to);
                continue;
            }
            if (QTextFrameFormat box; boxed(p, &box)) {
                // a paragraph with a border on all four sides: a frame around it
                QTextFrame *frame = cursor.insertFrame(box);
                bool inner = true;
                block(cursor, p, inner);
                if (!p.children.empty())
                    list(cursor, p.children, 0, p.children.size(), inner);
                cursor = frame->lastCursorPosition();
                cursor.movePosition(QTextCursor::NextBlock);
                fresh = true;
                keepSpaceAfterFrame(frame, pars, i + 1, to);
                continue;
            }
            block(cursor, p, fresh);
            if (!p.children.empty())
                list(cursor, p.children, 0, p.children.size(), fresh);
        }
    }

    // The layout drops the space before a paragraph that follows a box (it keeps it only after a
    // paragraph or a table); the frame keeps that space below itself instead.
    void keepSpaceAfterFrame(QTextFrame *frame, std::vector<WpParagraph> &pars, size_t next, size_t to) const
    {
        if (!frame || next >= to || next >= pars.size())
            return;
        const WpParagraph &p = pars[next];
        if (QTextFrameFormat dummy; p.isTable() || boxed(p, &dummy))
            return;
        const int before = AttrChain(doc, p).value(SpaceBefore);
        if (before <= 0)
            return;
        QTextFrameFormat f = frame->frameFormat();
        f.setBottomMargin(qMax(f.bottomMargin(), before * U));
        frame->setFrameFormat(f);
    }

    bool boxed(const WpParagraph &p, QTextFrameFormat *box) const
    {
        if (p.isCell)
            return false;
        const AttrChain a(doc, p);
        const int type = a.value(BorderType);
        const int flags = a.value(BorderFlags, 15);
        for (int side = 0; side < 4; ++side) {
            const int sideType = a.has(60 + side) ? a.value(60 + side) : (type > 0 && (flags & (1 << side)) ? 1 : 0);
            if (sideType <= 0)
                return false;
        }
        box->setBorder(qMax(1, int(a.value(BorderWidth, DefaultBorderWidth))) * U);
        box->setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
        const QColor c = a.has(BorderColor) ? color(quint32(a.value(BorderColor))) : QColor(Qt::black);
        box->setBorderBrush(c.isValid() ? c : QColor(Qt::black));
        box->setPadding(DefaultCellPadding * U);
        box->setMargin(0);
        if (a.has(BGColor)) {
            const QColor bg = color(quint32(a.value(BGColor)));
            if (bg.isValid() && bg != Qt::white)
                box->setBackground(bg);
        }
        return true;
    }

    static void setBorder(QTextTableCellFormat &cf, int side, double width, const QColor &c)
    {
        const QBrush brush(c.isValid() ? c : QColor(Qt::black));
        switch (side) {
        case 0:
            cf.setLeftBorder(width);
            cf.setLeftBorderStyle(QTextFrameFormat::BorderStyle_Solid);
            cf.setLeftBorderBrush(brush);
            break;
        case 1:
            cf.setTopBorder(width);
            cf.setTopBorderStyle(QTextFrameFormat::BorderStyle_Solid);
            cf.setTopBorderBrush(brush);
            break;
        case 2:
            cf.setRightBorder(width);
            cf.setRightBorderStyle(QTextFrameFormat::BorderStyle_Solid);
            cf.setRightBorderBrush(brush);
            break;
        default:
            cf.setBottomBorder(width);
            cf.setBottomBorderStyle(QTextFrameFormat::BorderStyle_Solid);
            cf.setBottomBorderBrush(brush);
            break;
        }
    }

    QTextTableCellFormat cellFormat(const WpParagraph &cell, const WpParagraph &row, const WpParagraph &tbl) const
    {
        QTextTableCellFormat cf;
        const WpAttributeSet *sets[] = {&cell.attrs, &row.attrs, &tbl.attrs};
        auto value = [&](int attr, qint32 fallback) {
            for (const auto *s : sets)
                if (s->has(attr))
                    return s->value(attr);
            return fallback;
        };
        auto has = [&](int attr) {
            for (const auto *s : sets)
                if (s->has(attr))
                    return true;
            return false;
        };
        const int typeAll = value(BorderType, 0);
        const int flags = value(BorderFlags, 15);
        const int widthAll = value(BorderWidth, DefaultBorderWidth);
        const QColor colorAll = has(BorderColor) ? color(quint32(value(BorderColor, 0))) : QColor(Qt::black);
        static const int typeAttr[] = {60, 61, 62, 63};
        static const int widthAttr[] = {66, 67, 68, 69};
        static const int colorAttr[] = {72, 73, 74, 75};
        for (int side = 0; side < 4; ++side) {
            const bool on = has(typeAttr[side]) ? value(typeAttr[side], 0) > 0 : (typeAll > 0 && (flags & (1 << side)));
            if (!on)
                continue;
            const int w = qMax(1, int(value(widthAttr[side], widthAll)));
            const QColor c = has(colorAttr[side]) ? color(quint32(value(colorAttr[side], 0))) : colorAll;
            setBorder(cf, side, w * U, c);
        }
        cf.setLeftPadding(value(170, DefaultCellPadding) * U);
        cf.setRightPadding(value(171, DefaultCellPadding) * U);
        cf.setTopPadding(value(172, 0) * U);
        cf.setBottomPadding(value(173, 0) * U);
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
        QTextTable *t = cursor.insertTable(int(rows.size()), cols, tf);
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
        for (int r = 0; r < nrows; ++r)
            for (int c = 0; c < cols; ++c) {
                if (base[size_t(r)][size_t(c)] != std::make_pair(r, c) || size_t(c) >= cells[size_t(r)].size())
                    continue;
                WpParagraph *cell = cells[size_t(r)][size_t(c)];
                QTextTableCell qc = t->cellAt(r, c);
                QTextCursor cc = qc.firstCursorPosition();
                bool cellFresh = true;
                const QTextCharFormat base = block(cc, *cell, cellFresh);
                if (!cell->children.empty())
                    list(cc, cell->children, 0, cell->children.size(), cellFresh);
                // the cell format lives in the character format of the cell's first block: set it last
                QTextCharFormat merged = base;
                merged.merge(cellFormat(*cell, *rows[size_t(r)], tbl));
                qc.setFormat(merged);
            }
        // merged last: setting a cell's format afterwards would drop its spans
        for (const auto &[cell, span] : spans)
            t->mergeCells(cell.first, cell.second, span.first, span.second);
        cursor = t->lastCursorPosition();
        cursor.movePosition(QTextCursor::NextBlock);
        fresh = true;
        return t;
    }
};

WpConvertedPart WpTextConverter::convert(int part, std::vector<WpParagraph> &paragraphs, size_t from, size_t to,
                                         const PageSetup &setup)
{
    const double topSpacer = setup.topSpacer;
    WpConvertedPart out;
    out.doc = std::make_unique<QTextDocument>();
    QTextDocument *qdoc = out.doc.get();
    qdoc->setUndoRedoEnabled(false);
    qdoc->documentLayout()->setPaintDevice(WpLayoutDevice::instance());
    qdoc->setDocumentMargin(0);
    if (m_opt.pageFieldHandler)
        qdoc->documentLayout()->registerHandler(PageFieldObject, m_opt.pageFieldHandler);

    QTextCharFormat standard;
    standard.setFontFamilies(QStringList{QStringLiteral("Liberation Sans")});
    standard.setFontPointSize(11);
    applyCharAttrs(m_doc.standardFont, standard);
    standard.setForeground(QColor(Qt::black));
    QFont font = standard.font();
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

    Context ctx{m_doc, m_opt, part, qdoc, &out, standard, 0, {}};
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
    editBlock.endEditBlock();
    return out;
}

} // namespace kv::wp
