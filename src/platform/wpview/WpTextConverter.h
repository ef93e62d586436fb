#pragma once
// Turns paragraphs of the native text model into a QTextDocument laid out in twips (see WpLayoutDevice):
// character sets, paragraph styles, tab stops, tables with merged cells and borders, inline pictures,
// merge and edit fields, hyperlinks, bookmarks and text objects. Characters that stand for a text object
// carry the index of a WpObjectAnchor in their format, so a click finds its way back to the model.
//
// Merged table cells: a cell with paragraph mode bit 256 continues the cell on its left, one with bit 512
// continues the cell above (the format leaves these bits to the program).
#include "platform/wp/WpDocument.h"

#include <QImage>
#include <QMarginsF>
#include <QRectF>
#include <QSizeF>
#include <QTextDocument>
#include <QTextObject>
#include <QTextFormat>

#include <functional>
#include <memory>
#include <vector>

class QObject;

namespace kv::wp {

struct WpObjectAnchor
{
    int part = -1;
    WpParagraph *paragraph = nullptr;
    int pos = 0;
    WpTextObject *object() const { return paragraph ? paragraph->chars[size_t(pos)].object.data() : nullptr; }
};

// Attached to every block made from a paragraph: the paragraph and, for every character of the block,
// the index of the model character it shows (a text object may show as several characters or none;
// hidden characters show as none). The end of the block stands for the end of the paragraph.
struct WpBlockData : QTextBlockUserData
{
    int part = -1;
    WpParagraph *paragraph = nullptr;
    std::vector<int> modelPos;
};

// A picture placed relative to its paragraph: drawn at the paragraph's top-left plus the offset.
struct WpFloatingPicture
{
    int blockPosition = 0;
    QImage image;
    QRectF rect; // twips, relative to the paragraph's top-left corner
};

struct WpConvertedPart
{
    std::unique_ptr<QTextDocument> doc;
    std::vector<WpObjectAnchor> anchors;
    std::vector<WpFloatingPicture> floats;
};

class WpTextConverter
{
public:
    enum Property : int {
        ObjectIndexProperty = QTextFormat::UserProperty + 1, // index into WpConvertedPart::anchors
        FieldNameProperty,                                   // name of the merge/edit field around the text
        ObjectNameProperty,                                  // name of a page-number text object
    };
    static constexpr int PageFieldObject = QTextFormat::UserObject + 1;

    struct Options
    {
        bool showFieldMarkers = false; // "[" and "]" around merge and edit fields
        // Text of a text object (type 7); the default gives check boxes their glyph.
        std::function<QString(const WpTextObject &)> textObjectText;
        QObject *pageFieldHandler = nullptr; // draws "PAGE" and "NUMPAGES"
    };

    WpTextConverter(WpDocument &document, const Options &options);

    // Page set-up of a converted document, applied before the text so that it is laid out only once.
    struct PageSetup
    {
        QSizeF pageSize;       // twips; empty: no pages (then textWidth applies)
        QMarginsF margins;     // twips, the root frame's margins on every page
        double textWidth = -1; // twips, for documents without pages
        double topSpacer = 0;  // twips of empty space before the first paragraph
    };

    // Paragraphs [from, to) of a part into a new document.
    WpConvertedPart convert(int part, std::vector<WpParagraph> &paragraphs, size_t from, size_t to,
                            const PageSetup &setup);

    // Font family used to draw a stored font name ("Arial" is drawn with Liberation Sans).
    static QString drawingFamily(const QString &storedName);
    // The glyph drawn for a check box object (ballot box with or without cross).
    static QString checkBoxGlyph(const WpTextObject &object);
    // Qt colour of a stored colour value; invalid for "no colour".
    static QColor color(quint32 value);

private:
    struct Context;
    WpDocument &m_doc;
    Options m_opt;
};

} // namespace kv::wp
