#pragma once
// The per-cell records of grid files that follow a cell record: the cell's property record (with the mark in
// "CellObject"), an optional cell graphic and its content. The program reads only the mark; everything else is
// kept in GradeCell::extra as the canonical bytes of these records and written back unchanged.
#include "core/GradeCell.h"
#include "gradefile/Extended80.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace kv {

class GridStreamReader;
class GridStreamWriter;

// The cell property object; defaults are those of a record the program creates when it assigns a mark.
struct GridCellProperties
{
    bool isBaseCell = true;
    qint32 cellSpanX = -1;
    qint32 cellSpanY = -1;
    int alignment = 0; // taLeftJustify
    qint32 borderColor = 0;
    qint32 borderWidth = 0;
    qint32 brushColor = qint32(0xFF000005);   // clWindow
    qint32 brushColorTo = qint32(0xFF000005); // clWindow
    int brushStyle = 0;                       // bsSolid
    qint32 cellObject = 0;                    // the mark
    qint32 fontColor = qint32(0xFF000008);    // clWindowText
    QString fontName = QStringLiteral("Tahoma");
    qint32 fontHeight = -11; // pixels (negative), 8 points at 96 dpi
    int fontStyle = 0;       // bit set of fsBold, fsItalic, fsUnderline, fsStrikeOut
    int editor = 0;          // edNormal
    int gradientDirection = 0;
    bool readOnly = false;
    int vAlignment = 0; // vtaTop
    bool wordWrap = false;
    qint32 nodeLevel = 0;
};

// A cell graphic with its content (image data, picture file name or text list).
struct GridCellGraphic
{
    enum Kind {
        ctBitmap = 0,
        ctIcon = 1,
        ctNone = 2,
        ctImageList = 3,
        ctRadio = 9,
        ctEmpty = 10,
        ctImages = 11,
        ctPicture = 12,
        ctFilePicture = 13,
        ctComment = 16,
        ctBitButton = 18,
    };
    int cellType = ctBitmap;
    int vAlign = 0;
    int hAlign = 0;
    qint32 index = 0;
    bool transparent = false;
    bool created = false;
    bool boolean = false;
    int checkState = 0;
    qint32 angle = 0;
    Extended80 value;
    qint32 errFrom = 0;
    qint32 errLen = 0;
    QString text;
    QString comment;
    qint32 commentColour = 0;
    QByteArray data;     // bitmap, icon or picture bytes
    QString fileName;    // file picture
    QStringList strings; // radio captions; for ctImages one text of comma-separated image indexes
};

class GridCellRecord
{
public:
    // Screen resolution used to convert font sizes in points to pixel heights and back.
    static constexpr int Dpi = 96;

    // The records of a cell as the writer writes them: property record, then graphic and content record when
    // graphic is given and counts as a graphic.
    static QByteArray encode(const GridCellProperties &props, const GridCellGraphic *graphic);
    // Reads canonical bytes made by encode; false (and defaults) for anything else.
    static bool decode(const QByteArray &extra, GridCellProperties *props, GridCellGraphic *graphic, bool *hasGraphic);
    // Sets the mark of a cell the way the program does: the cell keeps (or gets) a property record, so that a
    // removed mark is still written as "CellObject" 0.
    static void setMark(GradeCell &cell, int mark);
    // Writes the records of a cell that has a property record, with "CellObject" taken from cell.mark.
    static void writeCellRecords(GridStreamWriter &writer, const GradeCell &cell);

    // Whether a graphic is written at all.
    static bool countsAsGraphic(const GridCellGraphic &g);

    // Reader parts, used by the grid reader; each reads the properties of a record whose header was read.
    static void readProperties(GridStreamReader &reader, GridCellProperties &props, bool &hasGraphic);
    // The graphic object is reused from record to record: missing properties keep their last value.
    static void readGraphic(GridStreamReader &reader, GridCellGraphic &graphic);
    // The cell's graphic made from a graphic record: a comment graphic becomes ctNone with the comment;
    // image lists, images and pictures carry their comment in the text and angle.
    static GridCellGraphic cellGraphicFromRecord(const GridCellGraphic &record);

    // Content objects, one per record class, reused from record to record.
    struct ContentState
    {
        QByteArray bitmap, icon, picture;
        QString pictureFile;
        QStringList strings;
    };
    // Reads the content record the graphic's kind calls for (none for other kinds) and attaches it.
    static void readContent(GridStreamReader &reader, ContentState &state, GridCellGraphic &graphic);

    static void writeProperties(GridStreamWriter &writer, const GridCellProperties &props, bool hasGraphic);
    static void writeGraphic(GridStreamWriter &writer, const GridCellGraphic &graphic);
};

} // namespace kv
