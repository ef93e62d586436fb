/*
 * Parses a report template in an XML format into FrTemplate pages, bands and objects, and collects
 * German warnings for whatever it will not print. read checks the size and root element, then
 * walks the document. It hands each report page to readPage, which passes band elements to
 * readBand and object elements to readObject, and sorts the bands by top. A Context shared through
 * the walk holds the options, the result, the warning dedup set and the running band and object
 * counts. read checks those counts against the limits after each start element. Attribute helpers
 * turn strings into numbers, booleans, colours and bit sets, each falling back to a default on a
 * missing or unreadable value.
 */
#include "report/FrReader.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QSet>
#include <QXmlStreamReader>

#include <algorithm>
#include <cmath>

namespace kv::report {

namespace {

// attributes every object or band may carry that change nothing in print
const QSet<QString> &ignoredAttributes()
{
    // Names below the "read" mark are ones readObject and readBand do interpret. They are listed
    // here so the unknown-attribute check in readObject does not warn about them.
    static const QSet<QString> names = {
        QStringLiteral("Width"), QStringLiteral("Font.Charset"), QStringLiteral("ParentFont"),
        QStringLiteral("Restrictions"), QStringLiteral("Description"),
        QStringLiteral("HightQuality"), QStringLiteral("DataField"), QStringLiteral("DataSetName"),
        QStringLiteral("DataSet"), QStringLiteral("CharSpacing"), QStringLiteral("LineSpacing"),
        QStringLiteral("ParagraphGap"), QStringLiteral("Clipped"), QStringLiteral("Printable"),
        QStringLiteral("FirstParaBreak"), QStringLiteral("LastParaBreak"), QStringLiteral("SuppressRepeated"),
        QStringLiteral("Hyperlink.Kind"), QStringLiteral("UseDefaultCharset"), QStringLiteral("TagStr"),
        QStringLiteral("Cursor"), QStringLiteral("DisplayFormat.DecimalSeparator"),
        QStringLiteral("DisplayFormat.FormatStr"), QStringLiteral("DisplayFormat.Kind"), QStringLiteral("Frame.Style"),
        QStringLiteral("HideZeros"), QStringLiteral("Underlines"), QStringLiteral("RTLReading"),
        QStringLiteral("WordBreak"), QStringLiteral("Highlight.Font.Charset"), QStringLiteral("Highlight.Font.Color"),
        QStringLiteral("Highlight.Font.Height"), QStringLiteral("Highlight.Font.Name"),
        QStringLiteral("Highlight.Font.Style"), QStringLiteral("Highlight.Color"),
        QStringLiteral("Highlight.Condition"), QStringLiteral("ArrowEnd"), QStringLiteral("ArrowStart"),
        QStringLiteral("ArrowLength"), QStringLiteral("ArrowWidth"), QStringLiteral("ArrowSolid"),
        QStringLiteral("Curve"), QStringLiteral("GroupIndex"), QStringLiteral("Align"),
        QStringLiteral("AllowExpressions"), QStringLiteral("Transparent"), QStringLiteral("OutlineText"),
        QStringLiteral("AllowSplit"), QStringLiteral("Columns"),
        QStringLiteral("ColumnWidth"), QStringLiteral("ColumnGap"), QStringLiteral("FooterAfterEach"),
        QStringLiteral("PrintIfDetailEmpty"), QStringLiteral("KeepChild"), QStringLiteral("KeepFooter"),
        QStringLiteral("KeepHeader"), QStringLiteral("OutlineText"),
        QStringLiteral("ResetPageNumbers"), QStringLiteral("DrillDown"),
        QStringLiteral("PrintOnBottom"), QStringLiteral("Filter"), QStringLiteral("Vertical"),
        QStringLiteral("BrushStyle"), QStringLiteral("Frame.RightLine.Color"), QStringLiteral("Frame.LeftLine.Color"),
        QStringLiteral("Frame.TopLine.Color"), QStringLiteral("Frame.BottomLine.Color"), QStringLiteral("FileLink"),
        QStringLiteral("Shape"), QStringLiteral("Diagonal"), QStringLiteral("Curve"), QStringLiteral("HAlign"),
        QStringLiteral("VAlign"), QStringLiteral("Rotation"), QStringLiteral("Color"),
        // read
        QStringLiteral("Name"), QStringLiteral("Left"), QStringLiteral("Top"), QStringLiteral("Height"),
        QStringLiteral("Tag"), QStringLiteral("ShiftMode"), QStringLiteral("Frame.Typ"), QStringLiteral("Frame.Width"),
        QStringLiteral("Frame.Color"), QStringLiteral("Frame.DropShadow"), QStringLiteral("Frame.ShadowWidth"),
        QStringLiteral("Frame.ShadowColor"), QStringLiteral("Font.Name"), QStringLiteral("Font.Height"),
        QStringLiteral("Font.Size"), QStringLiteral("Font.Style"), QStringLiteral("Font.Color"), QStringLiteral("Text"),
        QStringLiteral("Memo.UTF8W"), QStringLiteral("Memo.UTF8"), QStringLiteral("Memo.Text"),
        QStringLiteral("WordWrap"), QStringLiteral("AutoWidth"), QStringLiteral("AllowHTMLTags"),
        QStringLiteral("StretchMode"), QStringLiteral("GapX"), QStringLiteral("GapY"),
        QStringLiteral("ExpressionDelimiters"), QStringLiteral("Picture.PropData"), QStringLiteral("KeepAspectRatio"),
        QStringLiteral("Stretched"), QStringLiteral("Center"), QStringLiteral("Checked"), QStringLiteral("Expression"),
        QStringLiteral("CheckStyle"), QStringLiteral("CheckColor"), QStringLiteral("KeepTogether"),
        QStringLiteral("StartNewPage"), QStringLiteral("PrintOnFirstPage"), QStringLiteral("RowCount"),
        QStringLiteral("Condition"), QStringLiteral("Child"), QStringLiteral("UncheckedColor"),
        QStringLiteral("PrintOnLastPage"), QStringLiteral("ReprintOnNewPage"), QStringLiteral("Visible"),
        QStringLiteral("PrintChildIfInvisible")};
    return names;
}

// State for one read call. warned makes each distinct warning text appear at most once. The result
// keeps no more than maxWarnings of them. bands and objects count across all pages, so the limits
// apply to the whole template.
struct Context
{
    const FrReader::Options *options = nullptr;
    FrReader::Result *result = nullptr;
    QSet<QString> warned;
    int bands = 0;
    int objects = 0;

    void warn(const QString &text)
    {
        if (warned.contains(text))
            return;
        warned.insert(text);
        if (result->warnings.size() < FrReader::maxWarnings)
            result->warnings.append(text);
    }
};

double number(const QXmlStreamAttributes &a, QLatin1String name, double fallback)
{
    // A missing attribute, an unparsable text or an infinite value gives the fallback. A decimal
    // comma is accepted, so "12,5" reads as 12.5. Results are clamped to ±1e6, so later arithmetic
    // stays finite.
    if (!a.hasAttribute(name))
        return fallback;
    bool ok = false;
    double v = a.value(name).toString().replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return fallback;
    return std::clamp(v, -1e6, 1e6);
}

int integer(const QXmlStreamAttributes &a, QLatin1String name, int fallback)
{
    // Rounds to the nearest integer, so "2,6" gives 3.
    return int(std::lround(number(a, name, fallback)));
}

bool boolean(const QXmlStreamAttributes &a, QLatin1String name, bool fallback)
{
    if (!a.hasAttribute(name))
        return fallback;
    const auto v = a.value(name);
    // Only "True"/"False" in any case, "1" or "0" count; any other text keeps the fallback.
    if (v.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0 || v == QLatin1String("1"))
        return true;
    if (v.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0 || v == QLatin1String("0"))
        return false;
    return fallback;
}

// A colour as the format stores it: a Windows colour number (blue in the high byte), clNone as transparent;
// system colours map to what they usually look like.
QColor colour(const QXmlStreamAttributes &a, QLatin1String name, const QColor &fallback)
{
    // Of the names, only clNone, clWhite and clBlack are known; other names fall back. clNone
    // gives an invalid QColor, which the painter treats as no fill.
    if (!a.hasAttribute(name))
        return fallback;
    const QString text = a.value(name).toString();
    bool ok = false;
    qlonglong v = text.toLongLong(&ok);
    if (!ok) {
        if (text.compare(QLatin1String("clNone"), Qt::CaseInsensitive) == 0)
            return QColor();
        if (text.compare(QLatin1String("clWhite"), Qt::CaseInsensitive) == 0)
            return Qt::white;
        if (text.compare(QLatin1String("clBlack"), Qt::CaseInsensitive) == 0)
            return Qt::black;
        return fallback;
    }
    const quint32 u = quint32(v);
    // These two values give the same invalid colour as clNone.
    if (u == 0x1FFFFFFF || u == 0x20000000)
        return QColor();
    // A number with any bit in the high byte is not an RGB value. Its low byte selects white, or a
    // light grey for the one value tested below; every other such number gives black.
    if (u & 0xFF000000u) {
        switch (u & 0xFF) {
        case 5:  // window
        case 15: // button face
            return u == 0x8000000F ? QColor(240, 240, 240) : QColor(Qt::white);
        default:
            return Qt::black;
        }
    }
    // The low byte is red and the third byte blue: 255 gives pure red, 16711680 pure blue.
    return QColor(int(u & 0xFF), int((u >> 8) & 0xFF), int((u >> 16) & 0xFF));
}

// A set property written as a number or as "[fsBold,fsItalic]".
int setValue(const QXmlStreamAttributes &a, QLatin1String name, std::initializer_list<const char *> names)
{
    if (!a.hasAttribute(name))
        return 0;
    const QString text = a.value(name).toString();
    bool ok = false;
    // A plain number is taken as the bit set as it stands.
    const int v = text.toInt(&ok);
    if (ok)
        return v;
    int bits = 0;
    int bit = 1;
    // Each listed name found anywhere in the text sets the bit of its position:
    // "[fsBold,fsItalic]" with the font names gives 1 | 2 = 3. The match ignores case and looks
    // for substrings.
    for (const char *n : names) {
        if (text.contains(QLatin1String(n), Qt::CaseInsensitive))
            bits |= bit;
        bit <<= 1;
    }
    return bits;
}

QImage decodePicture(const QByteArray &data)
{
    // Embedded pictures start with the name of their Delphi class; the picture's own bytes follow after a
    // size field whose form depends on the class, so look for the signature of the format instead.
    static const QByteArray signatures[] = {QByteArray("\x89PNG", 4), QByteArray("\xFF\xD8\xFF", 3), QByteArray("BM"),
                                            QByteArray("GIF8")};
    // The earliest signature found within the first 64 bytes marks where the picture's own bytes
    // begin; a match further in does not count.
    qsizetype start = -1;
    for (const QByteArray &sig : signatures) {
        const qsizetype at = data.indexOf(sig);
        if (at >= 0 && at < 64 && (start < 0 || at < start))
            start = at;
    }
    if (start < 0)
        return QImage();
    QByteArray bytes = data.mid(start);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // The size is read from the header before decoding, so an oversized picture is never decoded.
    // A format whose size cannot be told up front gives an invalid size and is dropped as well.
    const QSize size = reader.size();
    if (!size.isValid() || size.width() > FrReader::maxPictureSide || size.height() > FrReader::maxPictureSide)
        return QImage();
    return reader.read();
}

QImage loadPictureFile(const QString &baseDir, const QString &link)
{
    // A link starting with "[" is left unloaded, as is any link when there is no base folder.
    if (baseDir.isEmpty() || link.isEmpty() || link.startsWith(QLatin1Char('[')))
        return QImage();
    QString relative = link;
    // Backslash separators are turned into slashes so the link resolves the same way on every
    // platform.
    relative.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QDir base(baseDir);
    const QString path = QDir::cleanPath(base.absoluteFilePath(relative));
    const QString root = QDir::cleanPath(base.absolutePath());
    // Comparing with the folder plus a slash also refuses a sibling folder whose name only starts
    // with the same letters.
    if (!path.startsWith(root + QLatin1Char('/')))
        return QImage(); // outside the template's folder: counts as missing
    QFile file(path);
    // Files over 16 MiB are refused before their bytes are read.
    if (file.size() > 16 * 1024 * 1024 || !file.open(QIODevice::ReadOnly))
        return QImage();
    return decodePicture(file.readAll());
}

Qt::PenStyle penStyle(const QXmlStreamAttributes &a)
{
    const auto v = a.value(QLatin1String("Frame.Style"));
    if (v == QLatin1String("fsDash"))
        return Qt::DashLine;
    if (v == QLatin1String("fsDot"))
        return Qt::DotLine;
    if (v == QLatin1String("fsDashDot"))
        return Qt::DashDotLine;
    if (v == QLatin1String("fsDashDotDot"))
        return Qt::DashDotDotLine;
    return Qt::SolidLine;
}

void readFrame(const QXmlStreamAttributes &a, FrObject &o)
{
    // Only the four low bits are kept, one per side in the order left, right, top, bottom.
    o.frameSides = setValue(a, QLatin1String("Frame.Typ"), {"ftLeft", "ftRight", "ftTop", "ftBottom"}) & 15;
    o.frameWidth = std::clamp(number(a, QLatin1String("Frame.Width"), 1), 0.0, 100.0);
    o.frameColor = colour(a, QLatin1String("Frame.Color"), Qt::black);
    o.frameStyle = penStyle(a);
    o.shadow = boolean(a, QLatin1String("Frame.DropShadow"), false);
    o.shadowWidth = std::clamp(number(a, QLatin1String("Frame.ShadowWidth"), 4), 0.0, 100.0);
    o.shadowColor = colour(a, QLatin1String("Frame.ShadowColor"), Qt::black);
}

void readFont(const QXmlStreamAttributes &a, FrObject &o)
{
    const QString family = a.value(QLatin1String("Font.Name")).toString();
    o.font.setFamily(family.isEmpty() ? QStringLiteral("Arial") : family);
    // Without a point size, the pixel height is taken from Font.Height, with 13 pixels when that
    // is missing; its sign is ignored. A Font.Size overrides it in points: 10 pt is 10 × 96 / 72 ≈
    // 13.3 pixels.
    double px = std::abs(number(a, QLatin1String("Font.Height"), -13));
    if (a.hasAttribute(QLatin1String("Font.Size")))
        px = std::abs(number(a, QLatin1String("Font.Size"), 10)) * 96.0 / 72.0;
    o.fontPixels = std::clamp(px, 1.0, 500.0);
    const int style = setValue(a, QLatin1String("Font.Style"), {"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"});
    // The bits follow the order of the names passed to setValue just above.
    o.font.setBold(style & 1);
    o.font.setItalic(style & 2);
    o.font.setUnderline(style & 4);
    o.font.setStrikeOut(style & 8);
    o.font.setHintingPreference(QFont::PreferNoHinting);
    o.fontColor = colour(a, QLatin1String("Font.Color"), Qt::black);
    // An invalid font colour, from clNone or one of the colour numbers read as transparent, is
    // replaced by black so text always shows.
    if (!o.fontColor.isValid())
        o.fontColor = Qt::black;
}

// The memo text: FastReport 4 writes "Text", older versions "Memo.UTF8" or "Memo.UTF8W".
QString memoText(const QXmlStreamAttributes &a)
{
    // The first attribute present in this order wins, even when it is empty.
    for (const char *name : {"Text", "Memo.UTF8W", "Memo.UTF8", "Memo.Text"})
        if (a.hasAttribute(QLatin1String(name)))
            return a.value(QLatin1String(name)).toString();
    return QString();
}

bool readObject(QXmlStreamReader &xml, Context &ctx, QList<FrObject> &into)
{
    const QString element = xml.name().toString();
    const QXmlStreamAttributes a = xml.attributes();
    const QString name = a.value(QLatin1String("Name")).toString();
    FrObject o;
    // Known view elements map to a kind. Any other element is warned about once per distinct name
    // and kind and is not counted toward maxObjects.
    if (element == QLatin1String("TfrxMemoView") || element == QLatin1String("TfrxSysMemoView"))
        o.kind = FrObject::Kind::Memo;
    else if (element == QLatin1String("TfrxPictureView"))
        o.kind = FrObject::Kind::Picture;
    else if (element == QLatin1String("TfrxLineView"))
        o.kind = FrObject::Kind::Line;
    else if (element == QLatin1String("TfrxShapeView"))
        o.kind = FrObject::Kind::Shape;
    else if (element == QLatin1String("TfrxCheckBoxView"))
        o.kind = FrObject::Kind::CheckBox;
    else {
        ctx.warn(QStringLiteral("Das Objekt \"%1\" (%2) wird nicht gedruckt.").arg(name, element));
        return false;
    }
    // The count rises before the check, so read sees the overflow and reports too many objects.
    // The object past the limit is not kept.
    if (++ctx.objects > FrReader::maxObjects)
        return false;
    // Each attribute the reader does not know gives one warning per distinct name, through the
    // dedup in Context.
    for (const QXmlStreamAttribute &attribute : a)
        if (!ignoredAttributes().contains(attribute.name().toString()))
            ctx.warn(QStringLiteral("Die Einstellung \"%1\" wird nicht beachtet.").arg(attribute.name().toString()));
    o.name = name;
    o.rect = QRectF(number(a, QLatin1String("Left"), 0), number(a, QLatin1String("Top"), 0),
                    number(a, QLatin1String("Width"), 0), number(a, QLatin1String("Height"), 0));
    // Lines keep a negative width or height, which encodes their direction. Every other kind gets
    // a rect with a positive size.
    if (o.kind != FrObject::Kind::Line)
        o.rect = o.rect.normalized();
    o.tag = integer(a, QLatin1String("Tag"), 0);
    o.visible = boolean(a, QLatin1String("Visible"), true);
    // Objects shift down unless the mode is smDontShift; a missing ShiftMode also shifts.
    o.shiftDown = a.value(QLatin1String("ShiftMode")) != QLatin1String("smDontShift");
    o.shiftWhenOverlapped = a.value(QLatin1String("ShiftMode")) == QLatin1String("smWhenOverlapped");
    o.fill = colour(a, QLatin1String("Color"), QColor());
    readFrame(a, o);

    switch (o.kind) {
    case FrObject::Kind::Memo: {
        o.text = memoText(a);
        readFont(a, o);
        const auto h = a.value(QLatin1String("HAlign"));
        o.hAlign = h == QLatin1String("haRight")    ? Qt::AlignRight
                   : h == QLatin1String("haCenter") ? Qt::AlignHCenter
                   : h == QLatin1String("haBlock")  ? Qt::AlignJustify
                                                    : Qt::AlignLeft;
        const auto v = a.value(QLatin1String("VAlign"));
        o.vAlign = v == QLatin1String("vaBottom")   ? Qt::AlignBottom
                   : v == QLatin1String("vaCenter") ? Qt::AlignVCenter
                                                    : Qt::AlignTop;
        o.wordWrap = boolean(a, QLatin1String("WordWrap"), true);
        o.autoWidth = boolean(a, QLatin1String("AutoWidth"), false);
        o.html = boolean(a, QLatin1String("AllowHTMLTags"), false);
        // Brings any angle into 0–359 and then rounds it to the nearest quarter turn. -30 becomes
        // 330, and (330 + 45) / 90 % 4 = 0, so the text is not turned and a warning names both
        // angles. 50 becomes (95 / 90) × 90 = 90.
        const int rotation = ((integer(a, QLatin1String("Rotation"), 0) % 360) + 360) % 360;
        o.rotation = (rotation + 45) / 90 % 4 * 90;
        if (o.rotation != rotation)
            ctx.warn(QStringLiteral("Der Text \"%1\" wird um %2° statt um %3° gedreht.")
                         .arg(name)
                         .arg(o.rotation)
                         .arg(rotation));
        const auto s = a.value(QLatin1String("StretchMode"));
        o.stretch = s == QLatin1String("smActualHeight") ? FrObject::Stretch::ActualHeight
                    : s == QLatin1String("smMaxHeight")  ? FrObject::Stretch::MaxHeight
                                                         : FrObject::Stretch::None;
        o.gapX = std::clamp(number(a, QLatin1String("GapX"), 2), 0.0, 1000.0);
        o.gapY = std::clamp(number(a, QLatin1String("GapY"), 1), 0.0, 1000.0);
        const QString delimiters = a.value(QLatin1String("ExpressionDelimiters")).toString();
        // Delimiters are taken only as exactly two parts around one comma with at least three
        // characters in all, such as "<,>". Otherwise the object keeps its own delimiters.
        if (delimiters.count(QLatin1Char(',')) == 1 && delimiters.size() >= 3) {
            o.openDelimiter = delimiters.section(QLatin1Char(','), 0, 0);
            o.closeDelimiter = delimiters.section(QLatin1Char(','), 1, 1);
        }
        break;
    }
    case FrObject::Kind::Picture: {
        const QString hex = a.value(QLatin1String("Picture.PropData")).toString();
        // Embedded hex data takes precedence; the file link is only tried when no data is
        // embedded.
        if (!hex.isEmpty())
            o.picture = decodePicture(QByteArray::fromHex(hex.toLatin1()));
        else if (a.hasAttribute(QLatin1String("FileLink")))
            o.picture = loadPictureFile(ctx.options->baseDir, a.value(QLatin1String("FileLink")).toString());
        // A warning is given only when a source was named but no picture came of it; a picture
        // object with no source stays empty without one.
        if (o.picture.isNull() && (!hex.isEmpty() || a.hasAttribute(QLatin1String("FileLink"))))
            ctx.warn(QStringLiteral("Das Bild \"%1\" kann nicht gelesen werden.").arg(name));
        o.keepAspect = boolean(a, QLatin1String("KeepAspectRatio"), true);
        o.stretchPicture = boolean(a, QLatin1String("Stretched"), true);
        o.centerPicture = boolean(a, QLatin1String("Center"), false);
        break;
    }
    case FrObject::Kind::Line:
        o.diagonal = boolean(a, QLatin1String("Diagonal"), false);
        break;
    case FrObject::Kind::Shape: {
        const auto s = a.value(QLatin1String("Shape"));
        o.shape = s == QLatin1String("skRoundRectangle") ? FrObject::Shape::RoundRectangle
                  : s == QLatin1String("skEllipse")      ? FrObject::Shape::Ellipse
                  : s == QLatin1String("skTriangle")     ? FrObject::Shape::Triangle
                  : s == QLatin1String("skDiamond")      ? FrObject::Shape::Diamond
                  : s == QLatin1String("skDiagonal1")    ? FrObject::Shape::Diagonal1
                  : s == QLatin1String("skDiagonal2")    ? FrObject::Shape::Diagonal2
                                                         : FrObject::Shape::Rectangle;
        break;
    }
    case FrObject::Kind::CheckBox: {
        // A check box without a Checked attribute starts ticked.
        o.checked = boolean(a, QLatin1String("Checked"), true);
        o.expression = a.value(QLatin1String("Expression")).toString();
        const auto s = a.value(QLatin1String("CheckStyle"));
        o.checkStyle = s == QLatin1String("csCheck")  ? FrObject::CheckStyle::Check
                       : s == QLatin1String("csPlus") ? FrObject::CheckStyle::Plus
                                                      : FrObject::CheckStyle::Cross;
        o.checkColor = colour(a, QLatin1String("CheckColor"), Qt::black);
        // As with the font colour, an invalid tick colour is replaced by black.
        if (!o.checkColor.isValid())
            o.checkColor = Qt::black;
        break;
    }
    }
    into.append(o);
    return true;
}

bool bandKind(QStringView element, FrBand::Kind &kind)
{
    // Maps each band element name to its kind; a name not in the table is not a band, and the
    // caller treats it as an object or an unknown element.
    static const std::pair<const char *, FrBand::Kind> kinds[] = {
        {"TfrxReportTitle", FrBand::Kind::ReportTitle},   {"TfrxReportSummary", FrBand::Kind::ReportSummary},
        {"TfrxPageHeader", FrBand::Kind::PageHeader},     {"TfrxPageFooter", FrBand::Kind::PageFooter},
        {"TfrxColumnHeader", FrBand::Kind::ColumnHeader}, {"TfrxColumnFooter", FrBand::Kind::ColumnFooter},
        {"TfrxMasterData", FrBand::Kind::MasterData},     {"TfrxGroupHeader", FrBand::Kind::GroupHeader},
        {"TfrxGroupFooter", FrBand::Kind::GroupFooter},   {"TfrxChild", FrBand::Kind::Child},
        {"TfrxOverlay", FrBand::Kind::Overlay},
    };
    for (const auto &[name, k] : kinds)
        if (element == QLatin1String(name)) {
            kind = k;
            return true;
        }
    return false;
}

// Skips the current element with all it contains.
void skip(QXmlStreamReader &xml)
{
    xml.skipCurrentElement();
}

void readBand(QXmlStreamReader &xml, Context &ctx, FrPage &page, FrBand::Kind kind)
{
    const QXmlStreamAttributes a = xml.attributes();
    FrBand band;
    band.kind = kind;
    band.name = a.value(QLatin1String("Name")).toString();
    band.top = number(a, QLatin1String("Top"), 0);
    band.left = number(a, QLatin1String("Left"), 0);
    // A negative height is raised to 0, and the row count is kept between 0 and 100000.
    band.height = std::max(0.0, number(a, QLatin1String("Height"), 0));
    band.stretched = boolean(a, QLatin1String("Stretched"), false);
    band.keepTogether = boolean(a, QLatin1String("KeepTogether"), false);
    band.startNewPage = boolean(a, QLatin1String("StartNewPage"), false);
    band.printOnFirstPage = boolean(a, QLatin1String("PrintOnFirstPage"), true);
    band.printOnLastPage = boolean(a, QLatin1String("PrintOnLastPage"), true);
    band.visible = boolean(a, QLatin1String("Visible"), true);
    band.printChildIfInvisible = boolean(a, QLatin1String("PrintChildIfInvisible"), false);
    band.reprintOnNewPage = boolean(a, QLatin1String("ReprintOnNewPage"), false);
    band.dataSet = a.value(QLatin1String("DataSetName")).toString();
    // Older templates name the data set in DataSet; DataSetName wins when both are present.
    if (band.dataSet.isEmpty())
        band.dataSet = a.value(QLatin1String("DataSet")).toString();
    band.rowCount = std::clamp(integer(a, QLatin1String("RowCount"), 1), 0, 100000);
    band.condition = a.value(QLatin1String("Condition")).toString();
    band.child = a.value(QLatin1String("Child")).toString();
    while (xml.readNextStartElement()) {
        // Child elements with a dot carry properties, not objects, and are skipped whole.
        if (xml.name().contains(QLatin1Char('.')))
            skip(xml); // a property written as an element
        else {
            // readObject leaves the reader on the object's start element. The skip that follows
            // moves past the object and anything inside it, whether or not it was kept.
            readObject(xml, ctx, band.objects);
            skip(xml);
        }
    }
    // The band is counted even when it is not kept, so read sees the overflow and stops with an
    // error.
    if (++ctx.bands <= FrReader::maxBands)
        page.bands.append(band);
}

void readPage(QXmlStreamReader &xml, Context &ctx)
{
    const QXmlStreamAttributes a = xml.attributes();
    FrPage page;
    page.name = a.value(QLatin1String("Name")).toString();
    page.paperWidth = std::clamp(number(a, QLatin1String("PaperWidth"), 210), 10.0, 5000.0);
    page.paperHeight = std::clamp(number(a, QLatin1String("PaperHeight"), 297), 10.0, 5000.0);
    page.landscape = a.value(QLatin1String("Orientation")) == QLatin1String("poLandscape");
    // Each margin is kept between 0 and half of its paper side, so opposite margins together never
    // exceed the paper.
    page.leftMargin = std::clamp(number(a, QLatin1String("LeftMargin"), 10), 0.0, page.paperWidth / 2);
    page.rightMargin = std::clamp(number(a, QLatin1String("RightMargin"), 10), 0.0, page.paperWidth / 2);
    page.topMargin = std::clamp(number(a, QLatin1String("TopMargin"), 10), 0.0, page.paperHeight / 2);
    page.bottomMargin = std::clamp(number(a, QLatin1String("BottomMargin"), 10), 0.0, page.paperHeight / 2);
    page.titleBeforeHeader = boolean(a, QLatin1String("TitleBeforeHeader"), true);
    // Pages with several columns are still read, but a warning says they print in one column.
    if (integer(a, QLatin1String("Columns"), 1) > 1)
        ctx.warn(QStringLiteral("Die Seite \"%1\" wird einspaltig gedruckt.").arg(page.name));
    while (xml.readNextStartElement()) {
        FrBand::Kind kind;
        const QStringView element = xml.name();
        if (element.contains(QLatin1Char('.'))) {
            skip(xml);
        } else if (bandKind(element, kind)) {
            readBand(xml, ctx, page, kind);
        } else if (element.startsWith(QLatin1String("Tfrx")) && element.endsWith(QLatin1String("View"))) {
            readObject(xml, ctx, page.objects);
            skip(xml);
        } else {
            ctx.warn(QStringLiteral("Der Bereich \"%1\" (%2) wird nicht gedruckt.")
                         .arg(xml.attributes().value(QLatin1String("Name")).toString(), element.toString()));
            skip(xml);
        }
    }
    // the band engine takes the bands of one kind in the order they are laid out
    std::stable_sort(page.bands.begin(), page.bands.end(),
                     [](const FrBand &l, const FrBand &r) { return l.top < r.top; });
    // The page is added only after its sort, so the engine always sees the bands in top order.
    ctx.result->report.pages.append(page);
}

} // namespace

FrReader::Result FrReader::read(const QByteArray &bytes, const Options &options)
{
    Result result;
    Context ctx;
    ctx.options = &options;
    ctx.result = &result;
    // Input larger than maxBytes is refused before any parsing.
    if (bytes.size() > maxBytes) {
        result.error = QStringLiteral("Die Druckvorlage ist zu groß (mehr als %1 MB).").arg(maxBytes / 1024 / 1024);
        return result;
    }
    QXmlStreamReader xml(bytes);
    // The first element must be the report root. The error says whether the XML itself is broken
    // or just not this kind of template.
    if (!xml.readNextStartElement() || xml.name() != QLatin1String("TfrxReport")) {
        result.error = xml.hasError() ? QStringLiteral("Die Druckvorlage ist keine gültige XML-Datei (Zeile %1: %2).")
                                            .arg(xml.lineNumber())
                                            .arg(xml.errorString())
                                      : QStringLiteral("Die Datei ist keine Druckvorlage für Listen und Berichte.");
        return result;
    }
    const QString script = xml.attributes().value(QLatin1String("ScriptText.Text")).toString().simplified();
    // Any script other than an empty begin/end block gives a warning that it will not run.
    if (!script.isEmpty() && script != QLatin1String("begin end.") && script != QLatin1String("begin\nend."))
        result.warnings.append(QStringLiteral("Das Skript der Druckvorlage wird nicht ausgeführt."));
    // The script warning, if one was added, goes into the dedup set so ctx.warn cannot append it a
    // second time.
    ctx.warned.insert(result.warnings.value(0));
    // Depth counts the open elements, with the root as 1. readPage and skip consume an element's
    // end tag without this loop seeing it, so those branches lower the depth by hand.
    int depth = 1;
    while (!xml.atEnd() && !xml.hasError()) {
        xml.readNext();
        if (!xml.isStartElement()) {
            if (xml.isEndElement())
                --depth;
            continue;
        }
        ++depth;
        const QStringView element = xml.name();
        if (element == QLatin1String("TfrxReportPage")) {
            if (result.report.pages.size() >= maxPages) {
                result.error = QStringLiteral("Die Druckvorlage hat zu viele Seiten (mehr als %1).").arg(maxPages);
                return result;
            }
            readPage(xml, ctx);
            --depth;
        } else if (element == QLatin1String("TfrxDialogPage")) {
            ctx.warn(QStringLiteral("Die Dialogseite \"%1\" wird nicht ausgeführt.")
                         .arg(xml.attributes().value(QLatin1String("Name")).toString()));
            skip(xml);
            --depth;
        } else if (depth > maxDepth) {
            result.error = QStringLiteral("Die Druckvorlage ist zu tief verschachtelt.");
            return result;
        }
        // data pages, data sets, variables and styles carry nothing printable: their contents are walked
        // through but not kept
        if (ctx.objects > maxObjects || ctx.bands > maxBands) {
            result.error = QStringLiteral("Die Druckvorlage hat zu viele Objekte.");
            return result;
        }
    }
    if (xml.hasError()) {
        result.error = QStringLiteral("Die Druckvorlage ist beschädigt (Zeile %1: %2).")
                           .arg(xml.lineNumber())
                           .arg(xml.errorString());
        return result;
    }
    // A well-formed template without any report page still fails.
    if (result.report.pages.isEmpty()) {
        result.error = QStringLiteral("Die Druckvorlage hat keine Berichtsseite.");
        return result;
    }
    // Status becomes Ok only here; every earlier return leaves the default status with an error
    // text.
    result.status = Status::Ok;
    return result;
}

FrReader::Result FrReader::readFile(const QString &fileName)
{
    QFile file(fileName);
    Result result;
    if (!file.open(QIODevice::ReadOnly)) {
        result.error = QStringLiteral("Die Druckvorlage \"%1\" kann nicht geöffnet werden: %2")
                           .arg(QDir::toNativeSeparators(fileName), file.errorString());
        return result;
    }
    // The size limit is checked on the open file before its bytes are read.
    if (file.size() > maxBytes) {
        result.error = QStringLiteral("Die Druckvorlage \"%1\" ist zu groß.").arg(fileName);
        return result;
    }
    Options options;
    // The template's own folder becomes the base for picture file links, so relative links resolve
    // next to the template.
    options.baseDir = QFileInfo(fileName).absolutePath();
    result = read(file.readAll(), options);
    // A failed read keeps its reason but is prefixed with the file name.
    if (!result.ok())
        result.error = QStringLiteral("Die Druckvorlage \"%1\" kann nicht gelesen werden. %2")
                           .arg(QFileInfo(fileName).fileName(), result.error);
    return result;
}

} // namespace kv::report
