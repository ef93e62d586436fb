#pragma once
// Pictures in a document: reading a picture file into an image object, inserting it at the caret (in the
// text) or placed freely on the page, and changing its place, size and stacking order. Every change is one
// undo step of the editor.
#include "wp/model/WpEditor.h"

#include <QPointF>
#include <QRectF>
#include <QString>

#include <optional>

namespace kv::wp {

class WpPictures
{
public:
    // Placement bits of WpTextObject::mode for pictures: 16 (the format's own) places a picture relative to
    // its paragraph; the program adds 32 (relative to the paper) and 64 (relative to the page margins), both
    // on the page its paragraph stands on, and 256 (drawn behind the text; text does not flow around it).
    enum ModeBit : quint32 {
        RelativeToParagraph = 16,
        RelativeToPage = 32,
        RelativeToMargins = 64,
        BehindText = 256,
    };
    // Where an inserted picture goes: into the line at the caret, on the page (relative to the page margins)
    // or beside the caret's paragraph (relative to the paragraph's top-left corner).
    enum class Placement { InText, OnPage, BesideParagraph };
    // Longest picture file that is read.
    static constexpr qint64 MaxFileSize = qint64(32) * 1024 * 1024;

    // Format name of picture bytes ("BMP", "JPG", "PNG", "GIF", "WMF", "EMF"); empty when unknown.
    static QByteArray formatOf(const QByteArray &bytes);
    // An image object of the picture file, its size from the picture's resolution and no wider than
    // `maxWidth` twips (keeping its proportions). Nothing with a German message naming the file when the
    // file cannot be read as a picture.
    static std::optional<WpTextObject> fromFile(const QString &fileName, int maxWidth, QString *error);
    // The same for the bytes of a picture file; nothing when they are no picture.
    static std::optional<WpTextObject> fromBytes(const QByteArray &bytes, int maxWidth);

    // Whether a text object is a picture placed freely (relative to the paragraph, the page or the margins).
    static bool isFreelyPlaced(const WpTextObject &object);
    static bool isBehindText(const WpTextObject &object)
    {
        return isFreelyPlaced(object) && (object.mode & BehindText) != 0;
    }
    // The width of the text of the document's page format in twips (what pictures are capped to).
    static int textWidth(const WpDocument &document);

    // Inserts a picture object at the caret (replacing the selection). A picture placed on the page stands
    // `placeAt` (twips from the top-left corner of the page margins) on the page of the caret's paragraph; one
    // beside the paragraph `placeAt` from the paragraph's top-left corner. Returns the position of the new
    // object (null when nothing was inserted).
    static WpPosition insert(WpEditor &editor, const WpTextObject &picture, Placement placement,
                             const QPointF &placeAt = QPointF());
    // Reads the file and inserts it; false with the German message when the file is no readable picture.
    static bool insertFile(WpEditor &editor, const QString &fileName, Placement placement, QString *error,
                           const QPointF &placeAt = QPointF());

    // The picture standing at `pos` (null when there is none).
    static WpTextObject *pictureAt(WpEditor &editor, const WpPosition &pos);
    // New place and size: x and y are the offset of a freely placed picture (relative to what it is placed
    // on; ignored for pictures in the text), width and height its size in twips (at least 1).
    static bool setGeometry(WpEditor &editor, const WpPosition &pos, const QRectF &rect);
    static bool setBehindText(WpEditor &editor, const WpPosition &pos, bool behind);
    static bool remove(WpEditor &editor, const WpPosition &pos);
};

} // namespace kv::wp
