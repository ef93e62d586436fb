#include "gradefile/GridCellRecord.h"

#include "gradefile/GridNames.h"
#include "gradefile/GridStreamReader.h"
#include "gradefile/GridStreamWriter.h"

#include <cmath>

namespace kv {

namespace {

bool is(QByteArrayView name, const char *literal)
{
    return name == QByteArrayView(literal);
}

qint32 roundHalfAway(double v)
{
    const double r = v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5);
    if (r > 2147483647.0)
        return 2147483647;
    if (r < -2147483648.0)
        return qint32(-2147483647 - 1);
    return qint32(r);
}

qint32 integerValue(const GridValue &v, QByteArrayView name)
{
    if (!v.isInteger())
        GridStreamReader::wrongType(name);
    return qint32(v.integer);
}

qint32 colourValue(const GridValue &v, QByteArrayView name)
{
    if (v.isInteger())
        return qint32(v.integer);
    if (v.tag != GridValue::Ident)
        GridStreamReader::wrongType(name);
    qint32 colour = 0;
    const QString ident = QString::fromLatin1(v.bytes);
    if (!GridNames::colourFromName(ident, &colour))
        GridStreamReader::fail(QStringLiteral("Unbekannter Farbname \"%1\".").arg(ident));
    return colour;
}

// Booleans: 08, 09, or an identifier; an identifier that names neither value leaves the value alone.
void booleanValue(const GridValue &v, QByteArrayView name, bool &target)
{
    if (v.tag == GridValue::False || v.tag == GridValue::True) {
        target = v.tag == GridValue::True;
        return;
    }
    if (v.tag != GridValue::Ident)
        GridStreamReader::wrongType(name);
    const QByteArray ident = v.bytes.toLower();
    if (ident == "true")
        target = true;
    else if (ident == "false")
        target = false;
}

// Enumerations: an identifier of the list (letter case ignored), or 08/09 for the first two members;
// an identifier that names no member leaves the value alone.
void enumValue(const GridValue &v, QByteArrayView name, const QStringList &members, int &target)
{
    if (v.tag == GridValue::False || v.tag == GridValue::True) {
        target = v.tag == GridValue::True ? 1 : 0;
        return;
    }
    if (v.tag != GridValue::Ident)
        GridStreamReader::wrongType(name);
    const QString ident = QString::fromLatin1(v.bytes);
    for (int i = 0; i < members.size(); ++i) {
        if (members.at(i).compare(ident, Qt::CaseInsensitive) == 0) {
            target = i;
            return;
        }
    }
}

QString textValue(const GridValue &v, QByteArrayView name)
{
    if (!v.isText())
        GridStreamReader::wrongType(name);
    return v.text;
}

[[noreturn]] void unknownProperty(QByteArrayView name)
{
    GridStreamReader::fail(
        QStringLiteral("Unbekannte Eigenschaft \"%1\".").arg(QString::fromLatin1(name.data(), name.size())));
}

// "Tag", "Left" and "Top" exist on every record class and have no effect.
bool ignoredCommon(QByteArrayView name, const GridValue &v)
{
    if (is(name, "Tag") || is(name, "Left") || is(name, "Top")) {
        integerValue(v, name);
        return true;
    }
    return false;
}

bool hasSubObject(QByteArrayView name, const char *prefix, QByteArrayView *property)
{
    const QByteArrayView p(prefix);
    if (name.size() <= p.size() + 1 || !name.startsWith(p) || name.at(p.size()) != '.')
        return false;
    *property = name.sliced(p.size() + 1);
    return true;
}

QStringList setMembers(int bits)
{
    QStringList members;
    const QStringList &names = GridNames::fontStyles();
    for (int i = 0; i < names.size(); ++i)
        if (bits & (1 << i))
            members.append(names.at(i));
    return members;
}

QString member(const QStringList &names, int ordinal)
{
    return names.value(ordinal, names.first());
}

} // namespace

bool GridCellRecord::countsAsGraphic(const GridCellGraphic &g)
{
    if (g.cellType == GridCellGraphic::ctEmpty)
        return false;
    if (g.created) {
        switch (g.cellType) {
        case GridCellGraphic::ctBitmap:
        case GridCellGraphic::ctIcon:
        case GridCellGraphic::ctRadio:
        case GridCellGraphic::ctImages:
        case GridCellGraphic::ctPicture:
        case GridCellGraphic::ctFilePicture:
        case GridCellGraphic::ctBitButton:
            return false;
        default:
            break;
        }
    }
    return true;
}

void GridCellRecord::readProperties(GridStreamReader &reader, GridCellProperties &p, bool &hasGraphic)
{
    QByteArrayView name;
    while (reader.nextProperty(&name)) {
        const GridValue v = reader.readValue();
        if (ignoredCommon(name, v))
            continue;
        if (is(name, "HasGraphic")) {
            booleanValue(v, name, hasGraphic);
            continue;
        }
        QByteArrayView prop;
        if (!hasSubObject(name, "CellProperties", &prop))
            unknownProperty(name);
        if (is(prop, "IsBaseCell"))
            booleanValue(v, name, p.isBaseCell);
        else if (is(prop, "CellSpanX"))
            p.cellSpanX = integerValue(v, name);
        else if (is(prop, "CellSpanY"))
            p.cellSpanY = integerValue(v, name);
        else if (is(prop, "Alignment"))
            enumValue(v, name, GridNames::alignments(), p.alignment);
        else if (is(prop, "BorderColor"))
            p.borderColor = colourValue(v, name);
        else if (is(prop, "BorderWidth"))
            p.borderWidth = integerValue(v, name);
        else if (is(prop, "BrushColor"))
            p.brushColor = colourValue(v, name);
        else if (is(prop, "BrushColorTo"))
            p.brushColorTo = colourValue(v, name);
        else if (is(prop, "BrushStyle"))
            enumValue(v, name, GridNames::brushStyles(), p.brushStyle);
        else if (is(prop, "CellObject"))
            p.cellObject = integerValue(v, name);
        else if (is(prop, "FontColor"))
            p.fontColor = colourValue(v, name);
        else if (is(prop, "FontName"))
            p.fontName = textValue(v, name);
        else if (is(prop, "FontSize"))
            p.fontHeight = -roundHalfAway(double(integerValue(v, name)) * Dpi / 72.0);
        else if (is(prop, "FontStyle")) {
            if (v.tag != GridValue::Set)
                GridStreamReader::wrongType(name);
            int bits = 0;
            for (const QString &m : v.items) {
                const int i = GridNames::fontStyles().indexOf(m);
                if (i >= 0)
                    bits |= 1 << i;
            }
            p.fontStyle = bits;
        } else if (is(prop, "Editor"))
            enumValue(v, name, GridNames::editors(), p.editor);
        else if (is(prop, "GradientDirection"))
            enumValue(v, name, GridNames::gradientDirections(), p.gradientDirection);
        else if (is(prop, "ReadOnly"))
            booleanValue(v, name, p.readOnly);
        else if (is(prop, "VAlignment"))
            enumValue(v, name, GridNames::verticalAlignments(), p.vAlignment);
        else if (is(prop, "WordWrap"))
            booleanValue(v, name, p.wordWrap);
        else if (is(prop, "NodeLevel"))
            p.nodeLevel = integerValue(v, name);
        else if (is(prop, "Control")) {
            if (v.tag != GridValue::Nil)
                GridStreamReader::wrongType(name);
        } else
            unknownProperty(name);
    }
}

void GridCellRecord::readGraphic(GridStreamReader &reader, GridCellGraphic &g)
{
    g.text.clear();
    QByteArrayView name;
    while (reader.nextProperty(&name)) {
        const GridValue v = reader.readValue();
        if (ignoredCommon(name, v))
            continue;
        QByteArrayView prop;
        if (!hasSubObject(name, "CellGraphic", &prop))
            unknownProperty(name);
        if (is(prop, "CellType"))
            enumValue(v, name, GridNames::cellTypes(), g.cellType);
        else if (is(prop, "CellVAlign"))
            enumValue(v, name, GridNames::graphicVAligns(), g.vAlign);
        else if (is(prop, "CellHAlign"))
            enumValue(v, name, GridNames::graphicHAligns(), g.hAlign);
        else if (is(prop, "CellIndex"))
            g.index = integerValue(v, name);
        else if (is(prop, "CellTransparent"))
            booleanValue(v, name, g.transparent);
        else if (is(prop, "CellCreated"))
            booleanValue(v, name, g.created);
        else if (is(prop, "CellBoolean"))
            booleanValue(v, name, g.boolean);
        else if (is(prop, "CellCheckBoxState"))
            enumValue(v, name, GridNames::checkBoxStates(), g.checkState);
        else if (is(prop, "CellAngle"))
            g.angle = integerValue(v, name);
        else if (is(prop, "CellValue")) {
            if (v.tag == GridValue::Extended)
                g.value = Extended80::fromBytes(v.bytes);
            else
                g.value = Extended80::fromInteger(integerValue(v, name));
        } else if (is(prop, "CellErrFrom"))
            g.errFrom = integerValue(v, name);
        else if (is(prop, "CellErrLen"))
            g.errLen = integerValue(v, name);
        else if (is(prop, "CellText"))
            g.text = textValue(v, name);
        else
            unknownProperty(name);
    }
}

GridCellGraphic GridCellRecord::cellGraphicFromRecord(const GridCellGraphic &record)
{
    GridCellGraphic g = record;
    if (g.cellType == GridCellGraphic::ctComment) {
        g.cellType = GridCellGraphic::ctNone;
        g.comment = g.text;
        g.commentColour = g.index;
        g.text.clear();
    } else if (g.cellType == GridCellGraphic::ctImageList || g.cellType == GridCellGraphic::ctImages ||
               g.cellType == GridCellGraphic::ctPicture) {
        g.comment = g.text;
        g.commentColour = g.angle;
    }
    return g;
}

void GridCellRecord::readContent(GridStreamReader &reader, ContentState &s, GridCellGraphic &g)
{
    const char *sub = nullptr;
    const char *prop = nullptr;
    switch (g.cellType) {
    case GridCellGraphic::ctBitmap:
    case GridCellGraphic::ctBitButton:
        sub = "Bitmap";
        prop = "Data";
        break;
    case GridCellGraphic::ctIcon:
        sub = "Icon";
        prop = "Data";
        break;
    case GridCellGraphic::ctPicture:
        sub = "Picture";
        prop = "Data";
        break;
    case GridCellGraphic::ctFilePicture:
        sub = "Picture";
        prop = "Filename";
        break;
    case GridCellGraphic::ctRadio:
    case GridCellGraphic::ctImages:
        sub = "Strings";
        prop = "Strings";
        break;
    default:
        return;
    }
    reader.beginRecord();
    QByteArrayView name;
    while (reader.nextProperty(&name)) {
        const GridValue v = reader.readValue();
        if (ignoredCommon(name, v))
            continue;
        QByteArrayView p;
        if (!hasSubObject(name, sub, &p) || !is(p, prop))
            unknownProperty(name);
        switch (g.cellType) {
        case GridCellGraphic::ctFilePicture:
            s.pictureFile = textValue(v, name);
            break;
        case GridCellGraphic::ctRadio:
        case GridCellGraphic::ctImages:
            if (v.tag != GridValue::List)
                GridStreamReader::wrongType(name);
            s.strings = v.items;
            break;
        default:
            if (v.tag != GridValue::Binary)
                GridStreamReader::wrongType(name);
            if (g.cellType == GridCellGraphic::ctIcon)
                s.icon = v.bytes;
            else if (g.cellType == GridCellGraphic::ctPicture)
                s.picture = v.bytes;
            else
                s.bitmap = v.bytes;
            break;
        }
    }
    switch (g.cellType) {
    case GridCellGraphic::ctIcon:
        g.data = s.icon;
        break;
    case GridCellGraphic::ctPicture:
        g.data = s.picture;
        break;
    case GridCellGraphic::ctFilePicture:
        g.fileName = s.pictureFile;
        break;
    case GridCellGraphic::ctRadio:
        g.strings = s.strings;
        break;
    case GridCellGraphic::ctImages:
        g.strings = QStringList{s.strings.join(QLatin1Char(','))};
        break;
    default:
        g.data = s.bitmap;
        break;
    }
}

void GridCellRecord::writeProperties(GridStreamWriter &w, const GridCellProperties &p, bool hasGraphic)
{
    w.beginRecord("TGridCellPropIO");
    w.writeBoolean("CellProperties.IsBaseCell", p.isBaseCell);
    w.writeInteger("CellProperties.CellSpanX", p.cellSpanX);
    w.writeInteger("CellProperties.CellSpanY", p.cellSpanY);
    w.writeIdent("CellProperties.Alignment", member(GridNames::alignments(), p.alignment));
    w.writeColour("CellProperties.BorderColor", p.borderColor);
    w.writeInteger("CellProperties.BorderWidth", p.borderWidth);
    w.writeColour("CellProperties.BrushColor", p.brushColor);
    w.writeColour("CellProperties.BrushColorTo", p.brushColorTo);
    w.writeIdent("CellProperties.BrushStyle", member(GridNames::brushStyles(), p.brushStyle));
    w.writeInteger("CellProperties.CellObject", p.cellObject);
    w.writeColour("CellProperties.FontColor", p.fontColor);
    w.writeText("CellProperties.FontName", p.fontName);
    w.writeInteger("CellProperties.FontSize", -roundHalfAway(double(p.fontHeight) * 72.0 / Dpi));
    w.writeSet("CellProperties.FontStyle", setMembers(p.fontStyle));
    w.writeIdent("CellProperties.Editor", member(GridNames::editors(), p.editor));
    w.writeIdent("CellProperties.GradientDirection", member(GridNames::gradientDirections(), p.gradientDirection));
    w.writeBoolean("CellProperties.ReadOnly", p.readOnly);
    w.writeIdent("CellProperties.VAlignment", member(GridNames::verticalAlignments(), p.vAlignment));
    w.writeBoolean("CellProperties.WordWrap", p.wordWrap);
    w.writeInteger("CellProperties.NodeLevel", p.nodeLevel);
    w.writeBoolean("HasGraphic", hasGraphic);
    w.endRecord();
}

void GridCellRecord::writeGraphic(GridStreamWriter &w, const GridCellGraphic &source)
{
    GridCellGraphic g = source;
    if (!g.comment.isEmpty()) {
        if (g.cellType == GridCellGraphic::ctImageList || g.cellType == GridCellGraphic::ctImages ||
            g.cellType == GridCellGraphic::ctPicture) {
            g.text = g.comment;
            g.angle = g.commentColour;
        } else {
            g.cellType = GridCellGraphic::ctComment;
            g.text = g.comment;
            g.index = g.commentColour;
        }
    }
    w.beginRecord("TGridGraphicIO");
    w.writeIdent("CellGraphic.CellType", member(GridNames::cellTypes(), g.cellType));
    w.writeIdent("CellGraphic.CellVAlign", member(GridNames::graphicVAligns(), g.vAlign));
    w.writeIdent("CellGraphic.CellHAlign", member(GridNames::graphicHAligns(), g.hAlign));
    w.writeInteger("CellGraphic.CellIndex", g.index);
    w.writeBoolean("CellGraphic.CellTransparent", g.transparent);
    w.writeBoolean("CellGraphic.CellCreated", g.created);
    w.writeBoolean("CellGraphic.CellBoolean", g.boolean);
    w.writeIdent("CellGraphic.CellCheckBoxState", member(GridNames::checkBoxStates(), g.checkState));
    w.writeInteger("CellGraphic.CellAngle", g.angle);
    if (!g.value.isZero())
        w.writeExtended("CellGraphic.CellValue", g.value);
    w.writeInteger("CellGraphic.CellErrFrom", g.errFrom);
    w.writeInteger("CellGraphic.CellErrLen", g.errLen);
    w.writeText("CellGraphic.CellText", g.text);
    w.endRecord();

    switch (g.cellType) {
    case GridCellGraphic::ctBitmap:
    case GridCellGraphic::ctBitButton:
        w.beginRecord("TGridBMPIO");
        w.writeBinary("Bitmap.Data", g.data);
        w.endRecord();
        break;
    case GridCellGraphic::ctIcon:
        w.beginRecord("TGridIconIO");
        w.writeBinary("Icon.Data", g.data);
        w.endRecord();
        break;
    case GridCellGraphic::ctPicture:
        w.beginRecord("TGridPicIO");
        w.writeBinary("Picture.Data", g.data);
        w.endRecord();
        break;
    case GridCellGraphic::ctFilePicture:
        w.beginRecord("TGridFilePicIO");
        w.writeText("Picture.Filename", g.fileName);
        w.endRecord();
        break;
    case GridCellGraphic::ctRadio:
    case GridCellGraphic::ctImages:
        w.beginRecord("TGridSLIO");
        w.writeTextList("Strings.Strings", g.strings);
        w.endRecord();
        break;
    default:
        break;
    }
}

QByteArray GridCellRecord::encode(const GridCellProperties &props, const GridCellGraphic *graphic)
{
    QByteArray out;
    GridStreamWriter w(out);
    const bool hasGraphic = graphic && countsAsGraphic(*graphic);
    writeProperties(w, props, hasGraphic);
    if (hasGraphic)
        writeGraphic(w, *graphic);
    return out;
}

bool GridCellRecord::decode(const QByteArray &extra, GridCellProperties *props, GridCellGraphic *graphic,
                            bool *hasGraphic)
{
    *props = GridCellProperties();
    *graphic = GridCellGraphic();
    *hasGraphic = false;
    if (extra.isEmpty())
        return false;
    // encode writes every non-empty font name, so a record without one holds an empty name.
    props->fontName.clear();
    try {
        GridStreamReader reader(extra);
        reader.beginRecord();
        readProperties(reader, *props, *hasGraphic);
        if (*hasGraphic) {
            GridCellGraphic io;
            reader.beginRecord();
            readGraphic(reader, io);
            *graphic = cellGraphicFromRecord(io);
            ContentState content;
            readContent(reader, content, *graphic);
        }
        return true;
    } catch (const GridStreamError &) {
        *props = GridCellProperties();
        *graphic = GridCellGraphic();
        *hasGraphic = false;
        return false;
    }
}

void GridCellRecord::setMark(GradeCell &cell, int mark)
{
    cell.mark = mark;
    if (cell.extra.isEmpty()) {
        GridCellProperties props;
        props.cellObject = mark;
        cell.extra = encode(props, nullptr);
    }
}

void GridCellRecord::writeCellRecords(GridStreamWriter &writer, const GradeCell &cell)
{
    GridCellProperties props;
    GridCellGraphic graphic;
    bool hasGraphic = false;
    decode(cell.extra, &props, &graphic, &hasGraphic);
    props.cellObject = cell.mark;
    writeProperties(writer, props, hasGraphic);
    if (hasGraphic)
        writeGraphic(writer, graphic);
}

} // namespace kv
