#pragma once
// A report template as read from its ".fr3" XML: report pages with paper and margins, their bands in print
// order and the objects of each band. Positions and sizes are in pixels at 96 dpi, as the format stores them.
#include <QColor>
#include <QFont>
#include <QImage>
#include <QList>
#include <QRectF>
#include <QString>

namespace kv::report {

// One printable object: memo (text), picture, line, shape or check box.
struct FrObject
{
    enum class Kind { Memo, Picture, Line, Shape, CheckBox };
    enum class Stretch { None, ActualHeight, MaxHeight };
    enum class Shape { Rectangle, RoundRectangle, Ellipse, Triangle, Diamond, Diagonal1, Diagonal2 };
    // frame sides, as the format's bit set
    enum FrameSide { FrameLeft = 1, FrameRight = 2, FrameTop = 4, FrameBottom = 8 };

    Kind kind = Kind::Memo;
    QString name;
    QRectF rect; // relative to the band (or to the page's printable area for objects on the page)
    int tag = 0;
    bool visible = true;   // a hidden object is not printed (the designer still shows it)
    bool shiftDown = true; // moves down when an object above it stretches
    bool shiftWhenOverlapped = false; // ... only one whose columns overlap its own

    // memo
    QString text;
    QFont font;
    double fontPixels = 13; // font height in pixels at 96 dpi
    QColor fontColor = Qt::black;
    QColor fill; // invalid: transparent
    Qt::Alignment hAlign = Qt::AlignLeft;
    Qt::Alignment vAlign = Qt::AlignTop;
    bool wordWrap = true;
    bool autoWidth = false;
    bool html = false;
    int rotation = 0; // 0, 90, 180 or 270 degrees, counter-clockwise
    Stretch stretch = Stretch::None;
    double gapX = 2;
    double gapY = 1;
    QString openDelimiter = QStringLiteral("[");
    QString closeDelimiter = QStringLiteral("]");

    // frame and shadow (memo, picture, shape, check box)
    int frameSides = 0;
    double frameWidth = 1;
    QColor frameColor = Qt::black;
    Qt::PenStyle frameStyle = Qt::SolidLine;
    bool shadow = false;
    double shadowWidth = 4;
    QColor shadowColor = Qt::black;

    // picture
    QImage picture;
    bool keepAspect = true;
    bool stretchPicture = true;
    bool centerPicture = false;

    // line: from the top left to the bottom right of rect (a horizontal or vertical line has one size 0)
    bool diagonal = false;

    // shape
    Shape shape = Shape::Rectangle;

    // check box: checked by its expression when it has one, else by `checked`
    bool checked = false;
    QString expression;
    enum class CheckStyle { Check, Cross, Plus } checkStyle = CheckStyle::Cross;
    QColor checkColor = Qt::black;
};

// A band: a horizontal strip printed by the band engine according to its kind.
struct FrBand
{
    enum class Kind {
        ReportTitle,
        ReportSummary,
        PageHeader,
        PageFooter,
        ColumnHeader,
        ColumnFooter, // under the data of every page, before the page footer (and before the summary)
        MasterData,
        GroupHeader,
        GroupFooter,
        Child,
        Overlay
    };
    Kind kind = Kind::MasterData;
    QString name;
    double top = 0; // design position: orders bands of one kind
    double left = 0;
    double height = 0;
    bool stretched = false;
    bool keepTogether = false;
    bool startNewPage = false;
    bool printOnFirstPage = true;
    bool visible = true;                // a hidden band prints nothing
    bool printChildIfInvisible = false; // ... except its child band when this is set
    bool printOnLastPage = true;   // page footer: also on the last page
    bool reprintOnNewPage = false; // group header: again at the top of each page its group continues on
    QString dataSet;   // master data: the name of its data set
    int rowCount = 1;  // master data without data set: how often it prints
    QString condition; // group header: the expression whose change starts a new group
    QString child;     // the child band printed after this one
    QList<FrObject> objects;
};

struct FrPage
{
    QString name;
    double paperWidth = 210; // mm, as printed (landscape already applied)
    double paperHeight = 297;
    double leftMargin = 10;
    double rightMargin = 10;
    double topMargin = 10;
    double bottomMargin = 10;
    bool landscape = false;
    bool titleBeforeHeader = true;
    QList<FrBand> bands;     // in print order: by kind, then by design position
    QList<FrObject> objects; // objects on the page itself: printed on every page it prepares
};

struct FrTemplate
{
    QList<FrPage> pages;

    // The band of that name on any page, or none.
    FrBand *findBand(const QString &name);
    const FrBand *findBand(const QString &name) const;
    // The memo of that name in any band or on any page, or none.
    FrObject *findObject(const QString &name);
    bool hasObject(const QString &name) const;
    // A name no object or band has yet, from `base` and a number.
    QString uniqueName(const QString &base) const;
};

} // namespace kv::report
