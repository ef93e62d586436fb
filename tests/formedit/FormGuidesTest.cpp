// The guides of the form editor's pages and the editor's decisions that need no window: save format and
// save-dialog proposals by extension, the printable-area rule.
#include "reportcore/ZeugnisPagePainter.h"
#include "reports/FormEditCommands.h"
#include "reports/FormGuidePainter.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QLocale>
#include <QPainter>

using namespace kv;

namespace {

constexpr int Dpi = 100;

// A4 at 100 dpi, white, with the guides of one page painted.
QImage paintGuides(const FormGuides &g, int page, bool onScreen)
{
    QImage image(827, 1169, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    FormGuidePainter::paint(p, image.rect(), Dpi, Dpi, page, onScreen, g);
    return image;
}

QColor at(const QImage &image, double xCm, double yCm)
{
    return image.pixelColor(CmToDeviceX(xCm, Dpi), CmToDeviceY(yCm, Dpi));
}

bool anyPixel(const QImage &image, const QRect &area, const QColor &color)
{
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (image.pixelColor(x, y) == color)
                return true;
    return false;
}

struct GermanNumbers
{
    QLocale before = QLocale();
    GermanNumbers() { QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); }
    ~GermanNumbers() { QLocale::setDefault(before); }
};

} // namespace

TEST(FormEditSaving, FormatAndSaveDialogFollowTheExtensionWithoutRegardToCase)
{
    struct Case
    {
        const char *file;
        const char *format;
        int filterIndex;
    } cases[] = {
        {"a.rtf", "RTF", 3},     {"a.RTF", "RTF", 3},     {"a.htm", "HTML", 5},    {"a.Html", "HTML", 5},
        {"a.txt", "ANSI", 4},    {"a.zoz", "WPTOOLS", 6}, {"a.ZOL", "WPTOOLS", 7}, {"a.skl", "WPTOOLS", 8},
        {"a.skv", "WPTOOLS", 2}, {"a.skt", "WPTOOLS", 1}, {"a.doc", "WPTOOLS", 1}, {"a", "WPTOOLS", 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        EXPECT_EQ(FormEditCommands::saveFormatFor(QString::fromLatin1(c.file)), QLatin1String(c.format));
        EXPECT_EQ(FormEditCommands::saveFilterIndexFor(QString::fromLatin1(c.file)), c.filterIndex);
    }
    const QStringList defaults = {"skt", "skv", "rtf", "txt", "html", "zoz", "zol", "skl", "skt"};
    for (int i = 0; i < defaults.size(); ++i)
        EXPECT_EQ(FormEditCommands::defaultExtensionFor(i + 1), defaults[i]) << i + 1;
}

TEST(FormGuides, FoldMarksStandWhereTheVariableSaysOnScreenAndInPrint)
{
    GermanNumbers german;
    FormGuides g;
    g.flzmk = QStringLiteral("10,5;");
    for (const bool onScreen : {true, false}) {
        const QImage image = paintGuides(g, 1, onScreen);
        EXPECT_EQ(at(image, 1.15, 10.5), QColor(Qt::black)) << onScreen;
        EXPECT_EQ(at(image, 1.15, 21.0), QColor(Qt::black)) << onScreen;  // empty second field: 21 cm
        EXPECT_EQ(at(image, 0.95, 14.85), QColor(Qt::black)) << onScreen; // punch mark
        EXPECT_EQ(at(image, 1.15, 14.0), QColor(Qt::white)) << onScreen;
    }
    g.flzmk = QStringLiteral("8;19");
    const QImage moved = paintGuides(g, 0, false);
    EXPECT_EQ(at(moved, 1.15, 8.0), QColor(Qt::black));
    EXPECT_EQ(at(moved, 1.15, 19.0), QColor(Qt::black));
    EXPECT_EQ(at(moved, 1.15, 10.5), QColor(Qt::white));
}

TEST(FormGuides, AddressWindowOnTheFirstPageAndNoteLineOnlyOnScreen)
{
    FormGuides g;
    g.adf = QStringLiteral(";"); // both fields take their defaults: 2 cm, 4.5 cm
    g.vorschrift = QStringLiteral("Nur für den Dienstgebrauch");
    g.footerCm = 5; // no printable area in the way
    const QColor yellow(Qt::yellow);
    const QColor green(0, 0x80, 0);
    // the note's text hangs from 0.5 cm above the bottom edge: its 0.3 cm stand in the last half centimetre
    const QRect noteArea(CmToDeviceX(0.2, Dpi), CmToDeviceY(29.7 - 0.5, Dpi), 300, CmToDeviceY(0.35, Dpi));
    const QRect aboveNote(0, CmToDeviceY(29.7 - 1.5, Dpi), 827, CmToDeviceY(1.0, Dpi) - 1);

    const QImage first = paintGuides(g, 0, true);
    EXPECT_EQ(at(first, 2.0, 6.0), yellow); // left edge of the window
    EXPECT_EQ(first.pixelColor(CmToDeviceX(2.0, Dpi) + CmToDeviceX(8.5, Dpi) - 1, CmToDeviceY(6.0, Dpi)),
              yellow);                      // right edge, 8.5 cm further (the last pixel inside)
    EXPECT_EQ(at(first, 5.0, 4.5), yellow); // top edge
    EXPECT_TRUE(anyPixel(first, noteArea, green));
    EXPECT_FALSE(anyPixel(first, aboveNote, green));

    const QImage second = paintGuides(g, 1, true);
    EXPECT_NE(at(second, 2.0, 6.0), yellow);
    EXPECT_TRUE(anyPixel(second, noteArea, green));

    const QImage printed = paintGuides(g, 0, false);
    EXPECT_NE(at(printed, 2.0, 6.0), yellow);
    EXPECT_FALSE(anyPixel(printed, noteArea, green));
}

TEST(FormGuides, PrintableAreaShowsWhenThePrinterMarginReachesTheFooter)
{
    EXPECT_TRUE(FormGuidePainter::showsPrintableArea(0.42, 0.5)); // 0.52 >= 0.5
    EXPECT_FALSE(FormGuidePainter::showsPrintableArea(0.42, 1.25));
    EXPECT_TRUE(FormGuidePainter::showsPrintableArea(0, 0)); // no printer, no footer margin

    FormGuides g;
    g.margins = PrinterMargins{0.5, 0.5, 0.5, 0.42};
    g.printerName = QStringLiteral("Laser");
    g.footerCm = 0.5;
    const QColor gray(0x80, 0x80, 0x80);
    const QImage shown = paintGuides(g, 0, true);
    EXPECT_TRUE(anyPixel(shown, QRect(CmToDeviceX(0.5, Dpi), 300, 1, 500), gray)); // dotted left edge
    EXPECT_TRUE(anyPixel(shown, QRect(0, 0, 40, 8), QColor(Qt::yellow)));          // the label's background
    EXPECT_FALSE(anyPixel(paintGuides(g, 0, false), QRect(CmToDeviceX(0.5, Dpi), 300, 1, 500), gray));
    g.footerCm = 1.25;
    EXPECT_FALSE(anyPixel(paintGuides(g, 0, true), QRect(CmToDeviceX(0.5, Dpi), 300, 1, 500), gray));
}

TEST(FormGuides, FieldsReadTheRegionalDecimalSeparatorAndFallBack)
{
    GermanNumbers german;
    EXPECT_DOUBLE_EQ(FormGuidePainter::field(QStringLiteral("10,5;21"), 0, 1), 10.5);
    EXPECT_DOUBLE_EQ(FormGuidePainter::field(QStringLiteral("10,5;x"), 1, 21), 21);
    EXPECT_DOUBLE_EQ(FormGuidePainter::field(QStringLiteral("10,5"), 1, 21), 21);
}
