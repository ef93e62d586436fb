#include "wp/model/WpPictures.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QSize>
#include <QtEndian>

namespace kv::wp {

namespace {

constexpr double TwipsPerInch = 1440.0;
// Largest side of a picture read from a file (about 17 m): a resolution or bounds stored wrongly must not give
// a size beyond what a page layout can hold.
constexpr double MaxTwips = 1000000;

qint16 int16At(const QByteArray &bytes, qsizetype at)
{
    return qFromLittleEndian<qint16>(bytes.constData() + at);
}

qint32 int32At(const QByteArray &bytes, qsizetype at)
{
    return qFromLittleEndian<qint32>(bytes.constData() + at);
}

// Natural size of a metafile in twips: the bounds of a placeable WMF header in its units per inch, or the
// frame of an EMF header in hundredths of a millimetre. Empty when the header does not tell.
QSize metafileSize(const QByteArray &bytes, const QByteArray &format)
{
    if (format == "WMF" && bytes.size() >= 22 && bytes.startsWith(QByteArray::fromHex("d7cdc69a"))) {
        const int w = int16At(bytes, 10) - int16At(bytes, 6);
        const int h = int16At(bytes, 12) - int16At(bytes, 8);
        const int unitsPerInch = quint16(int16At(bytes, 14));
        if (w > 0 && h > 0 && unitsPerInch > 0)
            return QSize(qRound(qMin(MaxTwips, w * TwipsPerInch / unitsPerInch)),
                         qRound(qMin(MaxTwips, h * TwipsPerInch / unitsPerInch)));
    }
    if (format == "EMF" && bytes.size() >= 40) {
        const qint64 w = qint64(int32At(bytes, 32)) - int32At(bytes, 24);
        const qint64 h = qint64(int32At(bytes, 36)) - int32At(bytes, 28);
        const double perTwip = 2540.0 / TwipsPerInch; // hundredths of a millimetre per twip
        if (w > 0 && h > 0)
            return QSize(qRound(qMin(MaxTwips, w / perTwip)), qRound(qMin(MaxTwips, h / perTwip)));
    }
    return {};
}

QString unreadable(const QString &fileName)
{
    return QStringLiteral("Das Bild \"%1\" kann nicht gelesen werden.").arg(QFileInfo(fileName).fileName());
}

} // namespace

QByteArray WpPictures::formatOf(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    const QByteArray detected = QImageReader::imageFormat(&buffer).toUpper();
    if (detected == "JPEG" || detected == "JPG")
        return "JPG";
    if (detected == "BMP" || detected == "PNG" || detected == "GIF")
        return detected;
    // Windows metafiles: placeable header or a plain one
    if (bytes.startsWith(QByteArray::fromHex("d7cdc69a")) || bytes.startsWith(QByteArray::fromHex("01000900")))
        return "WMF";
    if (bytes.size() > 44 && bytes.mid(40, 4) == " EMF")
        return "EMF";
    return {};
}

std::optional<WpTextObject> WpPictures::fromFile(const QString &fileName, int maxWidth, QString *error)
{
    QFile f(fileName);
    QByteArray bytes;
    if (f.open(QIODevice::ReadOnly) && f.size() <= MaxFileSize)
        bytes = f.readAll();
    std::optional<WpTextObject> picture = fromBytes(bytes, maxWidth);
    if (!picture && error)
        *error = unreadable(fileName);
    return picture;
}

std::optional<WpTextObject> WpPictures::fromBytes(const QByteArray &bytes, int maxWidth)
{
    const QByteArray format = formatOf(bytes);
    QSize twips;
    if (format == "WMF" || format == "EMF") {
        twips = metafileSize(bytes, format);
        if (twips.isEmpty())
            twips = QSize(2835, 2835); // 5 cm square; the user may resize it
    } else if (!format.isEmpty()) {
        QImage image;
        if (image.loadFromData(bytes)) {
            const double dpmX = image.dotsPerMeterX() > 0 ? image.dotsPerMeterX() : 3780.0;
            const double dpmY = image.dotsPerMeterY() > 0 ? image.dotsPerMeterY() : 3780.0;
            twips = QSize(qRound(qBound(1.0, image.width() / dpmX * 100.0 / 2.54 * TwipsPerInch, MaxTwips)),
                          qRound(qBound(1.0, image.height() / dpmY * 100.0 / 2.54 * TwipsPerInch, MaxTwips)));
        }
    }
    if (format.isEmpty() || twips.isEmpty())
        return std::nullopt;
    maxWidth = qMax(1, maxWidth);
    if (twips.width() > maxWidth)
        twips = QSize(maxWidth, qMax(1, qRound(double(twips.height()) * maxWidth / twips.width())));

    WpTextObject o;
    o.type = wpobjImage;
    o.width = twips.width();
    o.height = twips.height();
    WpEmbeddedObject e;
    e.setIntProperty(QStringLiteral("WidthTW"), twips.width());
    e.setIntProperty(QStringLiteral("HeightTW"), twips.height());
    e.setIdentProperty(QStringLiteral("WriteRTFMode"), QStringLiteral("wobAutomatic"));
    e.setIntProperty(QStringLiteral("ObjTag"), 0);
    e.pictureFormat = format;
    e.pictureData = bytes;
    o.embedded = e;
    return o;
}

bool WpPictures::isFreelyPlaced(const WpTextObject &object)
{
    return object.type == wpobjImage && (object.mode & (RelativeToParagraph | RelativeToPage | RelativeToMargins));
}

int WpPictures::textWidth(const WpDocument &document)
{
    const WpPageFormat &page = document.pageFormat;
    double paper = page.paperWidth > 1000 ? page.paperWidth : 11906;
    if (page.landscape && page.paperHeight > paper)
        paper = page.paperHeight;
    return qMax(1440, int(paper) - qMax(0, page.marginLeft) - qMax(0, page.marginRight));
}

WpPosition WpPictures::insert(WpEditor &editor, const WpTextObject &picture, Placement placement,
                              const QPointF &placeAt)
{
    WpDocument *doc = editor.document();
    if (!doc)
        return {};
    WpPosition caret = editor.normalized(editor.caret());
    if (caret.isNull() || !editor.isEditable(caret)) {
        if (!doc->body.empty() || editor.protectAllExceptEditFields)
            return {};
    }
    editor.recordUndo();
    if (editor.hasSelection()) {
        // the selection goes as part of the same step
        const WpPosition from = editor.selectionStart(), to = editor.selectionEnd();
        WpEditor scratch(doc); // deletes without an undo step of its own
        scratch.protectAllExceptEditFields = editor.protectAllExceptEditFields;
        scratch.setSelection(from, to);
        scratch.deleteSelection();
        caret = editor.normalized(scratch.caret());
    }
    if (doc->body.empty()) {
        doc->body.emplace_back();
        caret = editor.startOfPart(-1);
    }
    WpParagraph *p = WpEditor::paragraphAt(*doc, caret);
    if (!p) {
        editor.undo();
        return {};
    }
    QSharedDataPointer<WpTextObject> o(new WpTextObject(picture));
    o->type = wpobjImage;
    o->mode &= ~quint32(RelativeToParagraph | RelativeToPage | RelativeToMargins | BehindText);
    o->relX = o->relY = 0;
    if (placement != Placement::InText) {
        o->mode |= placement == Placement::OnPage ? RelativeToMargins : RelativeToParagraph;
        o->relX = qRound(placeAt.x());
        o->relY = qRound(placeAt.y());
    }
    const int at = qBound(0, caret.pos, int(p->chars.size()));
    const int charAttr = at > 0 ? p->chars[size_t(at - 1)].charAttr : (p->chars.empty() ? -1 : p->chars[0].charAttr);
    p->chars.insert(p->chars.begin() + at, WpChar{1, false, charAttr, o});
    WpPosition object = caret;
    object.pos = at;
    caret.pos = at + 1;
    editor.setCaret(caret);
    return object;
}

bool WpPictures::insertFile(WpEditor &editor, const QString &fileName, Placement placement, QString *error,
                            const QPointF &placeAt)
{
    if (!editor.document())
        return false;
    const std::optional<WpTextObject> picture = fromFile(fileName, textWidth(*editor.document()), error);
    return picture && !insert(editor, *picture, placement, placeAt).isNull();
}

WpTextObject *WpPictures::pictureAt(WpEditor &editor, const WpPosition &pos)
{
    WpParagraph *p = editor.paragraph(pos);
    if (!p || pos.pos < 0 || pos.pos >= int(p->chars.size()))
        return nullptr;
    WpChar &c = p->chars[size_t(pos.pos)];
    if (!c.object || c.object.constData()->type != wpobjImage)
        return nullptr;
    return c.object.data();
}

bool WpPictures::setGeometry(WpEditor &editor, const WpPosition &pos, const QRectF &rect)
{
    const WpTextObject *o = pictureAt(editor, pos);
    if (!o || !editor.isEditable(pos))
        return false;
    const bool placed = isFreelyPlaced(*o);
    const int x = placed ? qRound(rect.x()) : o->relX;
    const int y = placed ? qRound(rect.y()) : o->relY;
    const int w = qMax(1, qRound(rect.width())), h = qMax(1, qRound(rect.height()));
    if (x == o->relX && y == o->relY && w == o->width && h == o->height)
        return false;
    editor.recordUndo();
    WpTextObject *changed = pictureAt(editor, pos);
    changed->relX = x;
    changed->relY = y;
    changed->width = w;
    changed->height = h;
    if (changed->embedded) {
        changed->embedded->setIntProperty(QStringLiteral("WidthTW"), w);
        changed->embedded->setIntProperty(QStringLiteral("HeightTW"), h);
    }
    return true;
}

bool WpPictures::setBehindText(WpEditor &editor, const WpPosition &pos, bool behind)
{
    const WpTextObject *o = pictureAt(editor, pos);
    if (!o || !isFreelyPlaced(*o) || isBehindText(*o) == behind || !editor.isEditable(pos))
        return false;
    editor.recordUndo();
    WpTextObject *changed = pictureAt(editor, pos);
    changed->mode = behind ? (changed->mode | BehindText) : (changed->mode & ~quint32(BehindText));
    return true;
}

bool WpPictures::remove(WpEditor &editor, const WpPosition &pos)
{
    if (!pictureAt(editor, pos))
        return false;
    WpPosition after = pos;
    after.pos = pos.pos + 1;
    editor.setSelection(pos, after);
    return editor.deleteSelection();
}

} // namespace kv::wp
