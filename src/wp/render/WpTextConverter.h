#pragma once
// Turns paragraphs of the native text model into a QTextDocument laid out in twips (see WpLayoutDevice):
// character sets, paragraph styles, tab stops, tables with merged cells and borders, inline pictures,
// merge and edit fields, hyperlinks, bookmarks and text objects. Characters that stand for a text object
// carry the index of a WpObjectAnchor in their format, so a click finds its way back to the model.
//
// Merged table cells: a cell with paragraph mode bit 256 continues the cell on its left, one with bit 512
// continues the cell above (the format leaves these bits to the program).
//
// Numbering: a paragraph whose NumberStyle attribute names a numbering style shows its number or bullet
// in front of its first line. The number is not part of the block's text (the block text stays the
// paragraph's text and WpBlockData stays a plain map); the first line is indented to make room and the
// page painter draws the number there (WpConvertedPart::numbers). Counting runs per list (the numbering
// style's group, or the style itself when it has none) and per level through the converted part; a
// paragraph at a level restarts the deeper levels, and NumberStart (159) on a paragraph restarts its
// level at that value. NumberMode (33), the program's own values: 0 or missing: decimal (a bullet when
// only a literal NumberTEXT is given), 1 decimal, 2 upper roman, 3 lower roman, 4 upper letters,
// 5 lower letters, 6 decimal with the numbers of all upper levels ("1.2.3"), 7 bullet, 8 circle,
// 9 square, 10 none.
//
// Paragraph borders: sides from BorderTypeL/T/R/B (60..63) or BorderType with BorderFlags (1 left,
// 2 top, 4 right, 8 bottom), widths 66..69 or BorderWidth, colours 72..75 or BorderColor, distance from
// PaddingLeft..PaddingBottom (24..27) or PaddingAll. Consecutive paragraphs with the same border and
// indents share one box. A box is a one-cell table whose format carries BoxTableProperty.
//
// Table rows: BoxMinHeight (107) on the row or one of its cells makes the row at least that tall. An exact
// height, BoxHeight (105) or BoxMaxHeight (109, which the table dialog sets for "genau"), makes the row exactly
// that tall: lines of a cell that do not fit are left out of the laid-out text (on screen, in print and in PDF
// alike; the model keeps them).
//
// Text boxes ("parbox" paragraphs): a framed box (their own border, else a thin black frame) of BoxWidth and at
// least BoxHeight, moved right by Box_XPos and down by Box_YPos from their place in the text, holding their text
// and their child paragraphs.
//
// Horizontal lines (wpobjHorizontalLine): as wide as the object's width, or across the whole text width
// when it has none; the object's height is the thickness of the stroke; the colour comes from the
// object's style (CharColor, BorderColor, FGColor or BGColor), black otherwise.
//
// Pictures: mode bit 16 (the format's own) places a picture relative to its paragraph. The program uses
// two further bits of the mode the format carries unchanged: 32 places it relative to the paper and
// 64 relative to the page margins (both on the page on which its paragraph stands); 256 draws it behind
// the text instead of above it. Text flows around a picture on the page that is not behind the text.
#include "wp/model/WpDocument.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QMarginsF>
#include <QPointer>
#include <QRectF>
#include <QSizeF>
#include <QTextDocument>
#include <QTextFormat>
#include <QTextObject>
#include <QTextTable>

#include <functional>
#include <memory>
#include <vector>

class QObject;
class QTextTable;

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
    QRectF rect;     // twips, relative to the paragraph's top-left corner
    int anchor = -1; // index into WpConvertedPart::anchors
    bool behind = false;
};

// Picture placement bits of WpTextObject::mode used by the program (see above).
enum WpPictureMode : quint32 {
    PictureRelativeToPage = 32,
    PictureRelativeToMargins = 64,
    PictureBehindText = 256,
};

// A picture placed on the page (or in the margins' rectangle) of the page its paragraph stands on.
struct WpPagePicture
{
    int blockPosition = 0;
    QImage image;
    QRectF rect; // twips, relative to the paper's or the margins' top-left corner
    bool toMargins = false;
    bool behind = false;
    int anchor = -1; // index into WpConvertedPart::anchors
};

// The number or bullet of a numbered paragraph, drawn before the text of its first line.
struct WpParagraphNumber
{
    int blockPosition = 0;
    QString text;
    QFont font; // pixel size in layout units (twips)
    QColor color;
    double offset = 0; // twips from the number's start to the start of the first line's text
};

struct WpConvertedPart
{
    std::unique_ptr<QTextDocument> doc;
    std::vector<WpObjectAnchor> anchors;
    std::vector<WpFloatingPicture> floats;
    std::vector<WpPagePicture> pagePictures;
    std::vector<WpParagraphNumber> numbers;
};

class WpTextConverter
{
public:
    enum Property : int {
        ObjectIndexProperty = QTextFormat::UserProperty + 1, // index into WpConvertedPart::anchors
        FieldNameProperty,                                   // name of the merge/edit field around the text
        ObjectNameProperty,                                  // name of a page-number text object
        LineWidthProperty,                                   // horizontal line: width of the object in twips
        LineThicknessProperty,                               // horizontal line: thickness of the stroke in twips
        LineColorProperty,                                   // horizontal line: colour of the stroke
        BoxTableProperty,     // table format of a one-cell table that boxes bordered paragraphs
        KeepWithNextProperty, // block format: the paragraph stays on the page of the next one
        CellBordersProperty,  // table format: the cells draw the borders themselves (see cellPadding); the
                              // value is the margin below the table that takes the outer half of its bottom border
        TabFillsProperty,     // block format: the tab stops with their fills (WpTabLeaders), when one has a fill
    };
    static constexpr int PageFieldObject = QTextFormat::UserObject + 1;
    static constexpr int HorizontalLineObject = QTextFormat::UserObject + 2;

    struct Options
    {
        bool showFieldMarkers = false; // "[" and "]" around merge and edit fields
        QColor fieldMarkerColor = QColor(0x80, 0x80, 0x80);
        // Text of a text object (type 7); the default gives check boxes their glyph.
        std::function<QString(const WpTextObject &)> textObjectText;
        QObject *pageFieldHandler = nullptr; // draws "PAGE" and "NUMPAGES"
        bool keepTogether = true;            // paragraphs with ParKeep keep their lines on one page
        bool keepWithNext = true;            // paragraphs with ParKeepN stay on the page of the next paragraph
        bool widowOrphanControl = false;     // no single line of a paragraph alone on a page (used by the pagination)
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

    // A table cell's padding on one side (0 left, 1 top, 2 right, 3 bottom) as the document gives it, in the
    // formats' units. In a table that carries CellBordersProperty every cell draws the borders on its right and
    // bottom sides and those on the table's edge, and its padding is set so that its text stands where it would
    // with each border centred on its edge.
    static double cellPadding(const QTextTable *table, const QTextTableCell &cell, int side);

    // Font family used to draw a stored font name ("Arial" is drawn with Liberation Sans).
    static QString drawingFamily(const QString &storedName);
    // The glyph drawn for a check box object (ballot box with or without cross).
    static QString checkBoxGlyph(const WpTextObject &object);
    // Qt colour of a stored colour value; invalid for "no colour".
    static QColor color(quint32 value);
    // Text of a number in a numbering mode (NumberMode values above); empty for bullets and "none".
    static QString numberText(int value, int mode);

private:
    struct Context;
    struct RowHeight
    {
        // a table nested in a cell goes with the lines that are cut from a row of exact height
        QPointer<QTextTable> table;
        int row;
        int height; // twips
        bool exact = false;
    };
    static void cutExactRows(WpConvertedPart &out, const std::vector<RowHeight> &rows);
    static void applyRowHeights(QTextDocument *doc, const std::vector<RowHeight> &rows);
    WpDocument &m_doc;
    Options m_opt;
};

} // namespace kv::wp
