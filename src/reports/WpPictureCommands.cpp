#include "reports/WpPictureCommands.h"

#include "wp/model/WpEditor.h"
#include "wp/render/WpRichText.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>

namespace kv {

using namespace kv::wp;

namespace {

QByteArray pictureFormatOf(const QString &fileName, const QByteArray &bytes)
{
    const QByteArray detected = QImageReader::imageFormat(fileName).toUpper();
    if (detected == "JPEG" || detected == "JPG")
        return "JPG";
    if (detected == "BMP" || detected == "PNG" || detected == "GIF")
        return detected;
    // Windows metafiles: placeable header or a plain one
    if (bytes.startsWith(QByteArray::fromHex("d7cdc69a")) || bytes.startsWith(QByteArray::fromHex("01000900")))
        return "WMF";
    if (bytes.size() > 44 && bytes.mid(40, 4) == " EMF")
        return "EMF";
    return QByteArray();
}

} // namespace

bool WpPictureCommands::insertPictureFile(WpRichText &view, WpEditor &editor, const QString &fileName, bool floating,
                                          QString *error)
{
    QFile f(fileName);
    QByteArray bytes;
    if (f.open(QIODevice::ReadOnly))
        bytes = f.read(qint64(32) * 1024 * 1024);
    const QByteArray format = pictureFormatOf(fileName, bytes);
    QSize twips;
    if (format == "WMF" || format == "EMF") {
        twips = QSize(2835, 2835); // 5 cm square; the user may resize it
    } else {
        QImage image;
        if (!format.isEmpty() && image.loadFromData(bytes)) {
            const double dpmX = image.dotsPerMeterX() > 0 ? image.dotsPerMeterX() : 3780.0;
            const double dpmY = image.dotsPerMeterY() > 0 ? image.dotsPerMeterY() : 3780.0;
            twips = QSize(qRound(image.width() / dpmX * 100.0 / 2.54 * 1440.0),
                          qRound(image.height() / dpmY * 100.0 / 2.54 * 1440.0));
        }
    }
    if (format.isEmpty() || twips.isEmpty()) {
        if (error)
            *error = QStringLiteral("Das Bild \"%1\" kann nicht gelesen werden.").arg(QFileInfo(fileName).fileName());
        return false;
    }
    // a logo wider than the text area is scaled down to it, keeping its proportions
    const WpPageFormat &page = view.document().pageFormat;
    const int textWidth = qMax(1440, page.paperWidth - page.marginLeft - page.marginRight);
    if (twips.width() > textWidth)
        twips = QSize(textWidth, qRound(double(twips.height()) * textWidth / twips.width()));

    QSharedDataPointer<WpTextObject> o(new WpTextObject);
    o->type = wpobjImage;
    o->mode = floating ? quint32(WpTextObject::RelativeToPar) : 0u;
    o->width = twips.width();
    o->height = twips.height();
    WpEmbeddedObject e;
    e.setIntProperty(QStringLiteral("WidthTW"), twips.width());
    e.setIntProperty(QStringLiteral("HeightTW"), twips.height());
    e.setIdentProperty(QStringLiteral("WriteRTFMode"), QStringLiteral("wobAutomatic"));
    e.setIntProperty(QStringLiteral("ObjTag"), 0);
    e.pictureFormat = format;
    e.pictureData = bytes;
    o->embedded = e;

    if (editor.hasSelection())
        editor.deleteSelection();
    if (view.document().body.empty())
        view.document().body.emplace_back();
    WpDocument &doc = view.document();
    WpPosition caret = editor.normalized(editor.caret());
    if (caret.isNull())
        caret = editor.startOfPart(-1);
    WpParagraph *p = WpEditor::paragraphAt(doc, caret);
    if (!p)
        return false;
    editor.recordUndo();
    const int at = qBound(0, caret.pos, int(p->chars.size()));
    p->chars.insert(p->chars.begin() + at, WpChar{1, false, -1, o});
    caret.pos = at + 1;
    editor.setCaret(caret);
    view.modified = true;
    view.reformat();
    return true;
}

} // namespace kv
