// Formatting marks in the paged view: grey marks of paragraph ends, line breaks, blanks and tabs are painted over
// the laid-out text on screen, add nothing but grey at their places, and never reach a PDF.
#include "WpViewTestSupport.h"

#include "wp/render/WpPageOutput.h"
#include "wp/render/WpRichText.h"
#include "wp/view/WpPagedView.h"

#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace kv::wp;
using namespace wpview;

namespace {

// Page 0 at 144 dpi, with or without the marks.
QImage page(WpRichText &rt, bool marks)
{
    const QSizeF tw = rt.pageSizeTwips(0);
    QImage img(int(tw.width() / 10), int(tw.height() / 10), QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    rt.paintPage(0, p, QRectF(0, 0, img.width(), img.height()), 144, 144, false, marks);
    return img;
}

// The pixels in which two pictures differ; fails the test where a mark's pixel is not a grey on white paper.
QImage greyDifference(const QImage &plain, const QImage &marked)
{
    QImage diff(plain.size(), QImage::Format_Mono);
    diff.fill(0);
    for (int y = 0; y < plain.height(); ++y)
        for (int x = 0; x < plain.width(); ++x) {
            const QRgb a = plain.pixel(x, y), b = marked.pixel(x, y);
            if (a == b)
                continue;
            diff.setPixel(x, y, 1);
            EXPECT_EQ(a, qRgb(255, 255, 255)) << "a mark over ink at " << x << "," << y;
            EXPECT_TRUE(qAbs(qRed(b) - qGreen(b)) <= 2 && qAbs(qGreen(b) - qBlue(b)) <= 2 && qGray(b) >= 100)
                << "not grey at " << x << "," << y;
        }
    return diff;
}

// Groups of neighbouring columns with a set pixel between rows top and bottom.
int columnGroups(const QImage &diff, int top = 0, int bottom = -1)
{
    if (bottom < 0)
        bottom = diff.height() - 1;
    int groups = 0;
    bool inGroup = false;
    for (int x = 0; x < diff.width(); ++x) {
        bool set = false;
        for (int y = top; y <= bottom && !set; ++y)
            set = diff.pixelIndex(x, y) != 0;
        groups += set && !inGroup ? 1 : 0;
        inGroup = set;
    }
    return groups;
}

// Rows that hold ink of the plain page, as bands of neighbouring rows.
std::vector<std::pair<int, int>> inkRows(const QImage &img)
{
    std::vector<std::pair<int, int>> bands;
    bool in = false;
    for (int y = 0; y < img.height(); ++y) {
        const bool ink = hasInk(img, QRect(0, y, img.width(), 1));
        if (ink && !in)
            bands.push_back({y, y});
        if (ink)
            bands.back().second = y;
        in = ink;
    }
    return bands;
}

} // namespace

TEST(FormattingMarks, EveryBlankTabBreakAndParagraphEndGetsOneGreyMark)
{
    struct Case
    {
        const char *text;
        int marksPerLine[2]; // marks in the first and the second line (0: no such line)
    };
    const Case cases[] = {
        {"Wort", {1, 0}},        // ¶
        {"Ein Wort", {2, 0}},    // · ¶
        {"A\tB", {2, 0}},        // → ¶
        {"A B\tC D", {4, 0}},    // · → · ¶
        {"Zeile\nNeue", {1, 1}}, // ↵, then ¶
        {"A B\nC\tD", {2, 2}},   // · ↵, then → ¶
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        WpRichText rt;
        WpDocument doc;
        doc.body.push_back(wptest::para(QString::fromUtf8(c.text)));
        rt.setDocument(doc);
        const QImage plain = page(rt, false);
        const QImage marked = page(rt, true);
        keep(marked, QStringLiteral("marks-%1").arg(&c - cases));
        const QImage diff = greyDifference(plain, marked);
        const auto lines = inkRows(plain);
        const int lineCount = c.marksPerLine[1] ? 2 : 1;
        ASSERT_EQ(int(lines.size()), lineCount);
        for (int l = 0; l < lineCount; ++l) {
            // a line's marks stand between the top of its capitals and its baseline (the texts have no descenders)
            EXPECT_EQ(columnGroups(diff, lines[size_t(l)].first, lines[size_t(l)].second), c.marksPerLine[l])
                << "line " << l;
        }
    }
}

TEST(FormattingMarks, ViewShowsThemOnRequestPdfNever)
{
    WpRichText rt;
    WpDocument doc;
    doc.body.push_back(wptest::para(QStringLiteral("Ein Satz\tmit Tab")));
    doc.body.push_back(wptest::para(QStringLiteral("Zeile\nUmbruch")));
    rt.setDocument(doc);

    WpPagedView view(&rt);
    view.resize(600, 400);
    view.setZoomMode(WpPagedView::ZoomMode::PageWidth);
    view.show();
    const QImage plain = view.grab().toImage();
    view.setShowFormattingMarks(true);
    EXPECT_TRUE(view.showFormattingMarks());
    const QImage marked = view.grab().toImage();
    keep(marked, QStringLiteral("marks-view"));
    EXPECT_GE(columnGroups(greyDifference(plain, marked)), 5);

    // printing the document while the view shows its marks gives the same pages as without them
    QTemporaryDir tmp;
    auto printed = [&](const QString &name) {
        const QString pdf = tmp.filePath(name + QStringLiteral(".pdf"));
        WpPageOutput out;
        EXPECT_TRUE(out.beginPdf(pdf, QStringLiteral("Marken"), QStringLiteral("Test")));
        EXPECT_TRUE(out.printDocument(rt));
        EXPECT_TRUE(out.end());
        const QString png = tmp.filePath(name);
        EXPECT_EQ(QProcess::execute(QStringLiteral("pdftoppm"),
                                    {QStringLiteral("-r"), QStringLiteral("72"), QStringLiteral("-png"),
                                     QStringLiteral("-singlefile"), pdf, png}),
                  0);
        return QImage(png + QStringLiteral(".png"));
    };
    const QImage withMarks = printed(QStringLiteral("mit"));
    view.setShowFormattingMarks(false);
    const QImage without = printed(QStringLiteral("ohne"));
    ASSERT_FALSE(without.isNull());
    EXPECT_EQ(withMarks.convertToFormat(QImage::Format_RGB32), without.convertToFormat(QImage::Format_RGB32));
    EXPECT_TRUE(hasInk(without, without.rect()));
}
