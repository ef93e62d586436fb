// Tables on the page: cells merged across and down are one cell of the laid-out table, grid lines along cells
// without a border show in the paged view but never in a PDF, and a row of exact height keeps that height and
// does not draw the lines of a cell that do not fit, while a minimum height lets the row grow. Text boxes of the
// native format are framed boxes of their size at their place. Dragging a cell's right edge resizes its column.
#include "WpViewTestSupport.h"

#include "wp/model/WpAttributes.h"
#include "wp/model/WpTableEditor.h"
#include "wp/render/WpPageOutput.h"
#include "wp/render/WpRichText.h"
#include "wp/view/WpLayoutCaret.h"
#include "wp/view/WpPagedView.h"

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextTable>

#include <gtest/gtest.h>

#include <array>

using namespace kv::wp;
using namespace wpview;

namespace {

// A body of: a paragraph, a table of rows x columns (cells without borders unless `borders`, texts "a", "b" ...
// unless `empty`), a paragraph "Danach".
WpDocument tableDocument(int rows, int columns, bool empty = false)
{
    WpDocument doc;
    doc.body.push_back(wptest::para(QStringLiteral("Davor")));
    WpParagraph table;
    table.kind = WpParKind::Table;
    char16_t letter = u'a';
    for (int r = 0; r < rows; ++r) {
        WpParagraph row;
        row.kind = WpParKind::Tr;
        for (int c = 0; c < columns; ++c) {
            WpParagraph cell;
            cell.kind = WpParKind::Tr;
            cell.isCell = true;
            cell.attrs.set(COLWIDTH, 2000);
            if (!empty)
                cell.appendText(QString(QChar(letter++)));
            row.children.push_back(std::move(cell));
        }
        table.children.push_back(std::move(row));
    }
    doc.body.push_back(std::move(table));
    doc.body.push_back(wptest::para(QStringLiteral("Danach")));
    return doc;
}

QTextTable *firstTable(const WpConvertedPart &part)
{
    for (QTextFrame *f : part.doc->rootFrame()->childFrames())
        if (auto *t = qobject_cast<QTextTable *>(f))
            return t;
    return nullptr;
}

// Pixels that are neither white nor nearly so.
int greyPixels(const QImage &img, const QRect &area)
{
    int n = 0;
    const QRect r = area.intersected(img.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            n += qGray(img.pixel(x, y)) < 235 ? 1 : 0;
    return n;
}

} // namespace

TEST(TableRendering, MergedCellsSpanRowsAndColumns)
{
    WpDocument doc = tableDocument(3, 3);
    WpEditor editor(&doc);
    editor.setSelection(WpPosition{-1, {1, 0, 0}, 0}, WpPosition{-1, {1, 1, 0}, 0});
    ASSERT_TRUE(WpTableEditor::mergeCellsDown(editor));
    editor.setSelection(WpPosition{-1, {1, 2, 1}, 0}, WpPosition{-1, {1, 2, 2}, 0});
    ASSERT_TRUE(WpTableEditor::mergeCells(editor));
    const WpConvertedPart part = convertBody(doc);
    QTextTable *table = firstTable(part);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->cellAt(0, 0).rowSpan(), 2);
    EXPECT_EQ(table->cellAt(1, 0).row(), 0); // part of the merged cell
    EXPECT_EQ(table->cellAt(2, 1).columnSpan(), 2);
    EXPECT_EQ(table->cellAt(0, 1).rowSpan(), 1);

    // a look at it in the view, grid lines on
    WpRichText rt;
    rt.setDocument(doc);
    WpPagedView view(&rt);
    view.resize(700, 500);
    view.setZoom(150);
    view.setShowTableGridLines(true);
    view.show();
    const QImage shot = view.grab().toImage();
    EXPECT_GT(greyPixels(shot, shot.rect()), 0);
    const QString dir = qEnvironmentVariable("WPVIEW_PNG_DIR");
    if (!dir.isEmpty())
        shot.save(dir + QStringLiteral("/merged-table.png"));
}

TEST(TableRendering, GridLinesOnScreenOnlyNeverInPdf)
{
    WpRichText rt;
    rt.setDocument(tableDocument(2, 3, true));
    rt.document().body[0].chars.clear(); // nothing but the grid could mark the page
    rt.document().body[2].chars.clear();
    const QSizeF paper = rt.pageSizeTwips(0) / 20;
    auto page = [&](bool grid) {
        QImage img(paper.toSize(), QImage::Format_RGB32);
        img.fill(Qt::white);
        QPainter p(&img);
        rt.paintPage(0, p, QRectF(QPointF(0, 0), paper), 72, 72, grid);
        return img;
    };
    const QImage withGrid = page(true);
    // three cells of 100 pixels side by side at the left margin (72 pixels), two rows
    EXPECT_GT(greyPixels(withGrid, QRect(72, 60, 310, 60)), 300);
    EXPECT_EQ(greyPixels(page(false), QRect(QPoint(0, 0), paper.toSize())), 0);

    // the view asks for them; printing the same document does not
    WpPagedView view(&rt);
    view.resize(600, 400);
    view.setZoomMode(WpPagedView::ZoomMode::PageWidth);
    view.show();
    const QImage plain = view.grab().toImage();
    view.setShowTableGridLines(true);
    const QImage gridded = view.grab().toImage();
    EXPECT_GT(greyPixels(gridded, gridded.rect()), greyPixels(plain, plain.rect()) + 100);

    QTemporaryDir tmp;
    const QString pdf = tmp.filePath(QStringLiteral("tabelle.pdf"));
    WpPageOutput out;
    ASSERT_TRUE(out.beginPdf(pdf, QStringLiteral("Tabelle"), QStringLiteral("Test")));
    ASSERT_TRUE(out.printDocument(rt));
    ASSERT_TRUE(out.end());
    const QString png = tmp.filePath(QStringLiteral("seite"));
    ASSERT_EQ(QProcess::execute(QStringLiteral("pdftoppm"),
                                {QStringLiteral("-r"), QStringLiteral("72"), QStringLiteral("-png"),
                                 QStringLiteral("-singlefile"), pdf, png}),
              0);
    const QImage printed(png + QStringLiteral(".png"));
    ASSERT_FALSE(printed.isNull());
    EXPECT_EQ(greyPixels(printed, printed.rect()), 0);
}

TEST(TableRendering, ExactRowHeightsCutTheTextMinimumHeightsGrow)
{
    struct Case
    {
        const char *name;
        int attr;
        bool exact;
    };
    const Case cases[] = {
        {"BoxHeight", BoxHeight, true},
        {"BoxMaxHeight (\"genau\")", BoxMaxHeight, true},
        {"BoxMinHeight", BoxMinHeight, false},
    };
    constexpr int height = 600; // twips: two lines of 11 pt
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        WpRichText rt;
        rt.setDocument(tableDocument(1, 2));
        WpParagraph &row = rt.document().body[1].children[0];
        row.attrs.set(c.attr, height);
        if (c.attr == BoxMaxHeight)
            row.attrs.set(BoxMinHeight, height);
        WpParagraph &cell = row.children[1];
        cell.chars.clear();
        for (int line = 1; line <= 12; ++line)
            cell.appendText(QStringLiteral("Zeile %1%2").arg(line).arg(line < 12 ? QStringLiteral("\n") : QString()));
        const WpLayoutCaret caret(rt.layout(), rt.document());
        const double tableTop = caret.caretRect(WpPosition{-1, {1, 0, 0}, 0}).rect.top();
        const WpPageRect after = caret.caretRect(WpPosition{-1, {2}, 0});
        ASSERT_TRUE(after.isValid());
        const double rowHeight = after.rect.top() - tableTop;
        if (c.exact)
            EXPECT_NEAR(rowHeight, height, 40);
        else
            EXPECT_GT(rowHeight, 10 * 200); // all twelve lines

        const QImage img = paint(rt.layout());
        keep(img, QStringLiteral("row-%1").arg(c.exact ? QStringLiteral("exact") : QStringLiteral("minimum")));
        if (c.exact) // below "Danach" nothing is drawn (the lines that do not fit would stand there)
            EXPECT_FALSE(hasInk(img, QRect(0, int(after.rect.bottom() / 20) + 2, img.width(), 150)));
        else // the row grows with its lines
            EXPECT_TRUE(hasInk(img, QRect(0, int((tableTop + height) / 20) + 5, img.width(), 20)));
        // the lines that fit are drawn
        EXPECT_TRUE(hasInk(img, QRect(72 + 100, int(tableTop / 20), 100, 12)));
        // a PDF has no more of the cut text than the page shows
        QTemporaryDir tmp;
        const QString pdf = tmp.filePath(QStringLiteral("zeilen.pdf"));
        WpPageOutput out;
        ASSERT_TRUE(out.beginPdf(pdf, QStringLiteral("Zeilen"), QStringLiteral("Test")));
        ASSERT_TRUE(out.printDocument(rt));
        ASSERT_TRUE(out.end());
        QProcess text;
        text.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
        ASSERT_TRUE(text.waitForFinished());
        const QString printed = QString::fromUtf8(text.readAllStandardOutput());
        EXPECT_TRUE(printed.contains(QStringLiteral("Zeile 1")));
        EXPECT_EQ(printed.contains(QStringLiteral("Zeile 12")), !c.exact);
        // the model keeps every line
        EXPECT_TRUE(rt.document().body[1].children[0].children[1].text().contains(QStringLiteral("Zeile 12")));
    }
}

namespace {

// A table of one row of exact height `height` and one cell (column width 4000 twips).
WpParagraph oneCellTable(int height, WpParagraph cell)
{
    cell.kind = WpParKind::Tr;
    cell.isCell = true;
    cell.attrs.set(COLWIDTH, 4000);
    WpParagraph row;
    row.kind = WpParKind::Tr;
    row.attrs.set(BoxHeight, height);
    row.children.push_back(std::move(cell));
    WpParagraph table;
    table.kind = WpParKind::Table;
    table.children.push_back(std::move(row));
    return table;
}

} // namespace

// A row of exact height whose cell holds a table with a row of exact height of its own: the nested row loses
// its lines first, so that what then fits into the outer row stays; a nested table that does not fit at all
// goes with the cut lines, and nothing of the layout keeps using it.
TEST(TableRendering, ExactRowAroundANestedTable)
{
    struct Case
    {
        const char *name;
        int outer; // twips
        bool nestedStays;
    };
    const Case cases[] = {
        {"the nested row cut to two lines fits", 2000, true},
        {"the nested table does not fit", 100, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        WpParagraph lines;
        for (int line = 1; line <= 12; ++line)
            lines.appendText(QStringLiteral("Zeile %1%2").arg(line).arg(line < 12 ? QStringLiteral("\n") : QString()));
        WpParagraph cell = wptest::para(QStringLiteral("Oben"));
        cell.children.push_back(oneCellTable(600, std::move(lines))); // two lines of 11 pt
        WpDocument doc;
        doc.body.push_back(wptest::para(QStringLiteral("Davor")));
        doc.body.push_back(oneCellTable(c.outer, std::move(cell)));
        doc.body.push_back(wptest::para(QStringLiteral("Danach")));

        const WpConvertedPart part = convertBody(doc);
        const QString text = part.doc->toPlainText();
        EXPECT_TRUE(text.contains(QStringLiteral("Davor"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("Danach"))) << text.toStdString();
        EXPECT_EQ(text.contains(QStringLiteral("Oben")), c.outer > 200) << text.toStdString();
        EXPECT_EQ(text.contains(QStringLiteral("Zeile 2")), c.nestedStays) << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("Zeile 3"))) << text.toStdString();
        const QTextTable *outer = firstTable(part);
        ASSERT_NE(outer, nullptr);
        EXPECT_EQ(outer->childFrames().isEmpty(), !c.nestedStays);
        // the model keeps every line
        EXPECT_TRUE(doc.body[1].children[0].children[0].children[0].children[0].children[0].text().contains(
            QStringLiteral("Zeile 12")));
    }

    // the smallest form of that kind: laid out, painted and written as PDF
    WpRichText rt;
    ASSERT_TRUE(
        rt.loadFromBytes("<td wpsty=[[BoxHeight:4]]><table><tr wsty=[[BoxHeight:8]]><th ", QStringLiteral("WPTOOLS")));
    ASSERT_GE(rt.pageCount(), 1);
    const QImage img = paint(rt.layout());
    EXPECT_FALSE(img.isNull());
    QTemporaryDir tmp;
    WpPageOutput out;
    ASSERT_TRUE(
        out.beginPdf(tmp.filePath(QStringLiteral("klein.pdf")), QStringLiteral("Klein"), QStringLiteral("Test")));
    EXPECT_TRUE(out.printDocument(rt));
    EXPECT_TRUE(out.end());
}

TEST(TableRendering, TextBoxIsAFramedBoxOfItsSizeAtItsPlace)
{
    // 1440 twips are 72 pixels at 72 dpi; the page's left margin is 1440 twips
    const QByteArray file = wptest::head() + wptest::emptyBlocks() +
                            "<div>Davor</div>\r\n<parbox wpsty=[[BoxWidth:2880;BoxHeight:1440;Box_XPos:1440;]]>"
                            "Im Kasten<div>Zweiter Absatz</div></parbox>\r\n<div>Danach</div>\r\n";
    WpRichText rt;
    ASSERT_TRUE(rt.loadFromBytes(file));
    ASSERT_EQ(rt.document().body.size(), 3u);
    EXPECT_EQ(rt.document().body[1].kind, WpParKind::ParBox);
    const QImage img = paint(rt.layout());
    keep(img, QStringLiteral("textbox"));
    const WpLayoutCaret caret(rt.layout(), rt.document());
    const QRectF inside = caret.caretRect(WpPosition{-1, {1}, 0}).rect;
    const QRectF after = caret.caretRect(WpPosition{-1, {2}, 0}).rect;
    // the text starts inside the frame, right of its place
    EXPECT_GT(inside.left(), 2880);
    EXPECT_LT(inside.left(), 2880 + 200);
    // the frame: its left and right edges and its height
    const int top = int(inside.top() / 20);
    auto column = [&](int x) { return hasInk(img, QRect(x - 1, top + 30, 3, 10)); };
    EXPECT_TRUE(column(144));
    EXPECT_TRUE(column(288));
    EXPECT_FALSE(column(200)); // no frame inside the box
    EXPECT_FALSE(column(320)); // nor beyond it
    EXPECT_GE(after.top() - inside.top(), 1440 - 100);
    // the second paragraph stands in the box too
    EXPECT_TRUE(rt.plainText().contains(QStringLiteral("Zweiter Absatz")));
}

namespace {

void mouse(WpPagedView &view, QEvent::Type type, const QPoint &at)
{
    QMouseEvent e(type, at, view.viewport()->mapToGlobal(at), Qt::LeftButton,
                  type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view.viewport(), &e);
}

} // namespace

TEST(TableRendering, DraggingACellEdgeResizesTheColumnOrWithF6TheCell)
{
    WpRichText rt;
    rt.setDocument(tableDocument(2, 3));
    WpPagedView view(&rt);
    view.resize(800, 600);
    view.setZoom(100);
    view.show();
    auto widths = [&](int row) {
        QList<int> w;
        for (const WpParagraph &cell : rt.document().body[1].children[size_t(row)].children)
            w << cell.attrs.value(COLWIDTH);
        return w;
    };
    // the right edge of the first column: the page's left margin plus one column, half-way down the first row
    auto edgePoint = [&](int row) {
        const WpLayoutCaret caret(rt.layout(), rt.document());
        const QRectF cell = caret.caretRect(WpPosition{-1, {1, row, 0}, 0}).rect;
        return view.viewport()->mapFromGlobal(view.globalPosition(0, QPointF(1440 + 2000, cell.center().y())));
    };
    const int step = 30; // pixels; at 100 % and 96 dpi 450 twips
    QPoint at = edgePoint(0);
    mouse(view, QEvent::MouseButtonPress, at);
    mouse(view, QEvent::MouseMove, at + QPoint(step, 0));
    mouse(view, QEvent::MouseButtonRelease, at + QPoint(step, 0));
    const QList<int> row0 = widths(0);
    EXPECT_NEAR(row0[0], 2450, 40);
    EXPECT_EQ(row0[0] + row0[1], 4000); // the neighbour gives what the cell takes
    EXPECT_EQ(widths(1), row0);         // the whole column
    ASSERT_TRUE(view.editor().undo());  // one step
    EXPECT_EQ(widths(0), QList<int>({2000, 2000, 2000}));
    view.edited();

    // F6: only the cell that is dragged
    QKeyEvent f6(QEvent::KeyPress, Qt::Key_F6, Qt::NoModifier);
    QApplication::sendEvent(&view, &f6);
    EXPECT_FALSE(view.resizesWholeColumn());
    at = edgePoint(1);
    mouse(view, QEvent::MouseButtonPress, at);
    mouse(view, QEvent::MouseMove, at - QPoint(step, 0));
    mouse(view, QEvent::MouseButtonRelease, at - QPoint(step, 0));
    EXPECT_NEAR(widths(1)[0], 1550, 40);
    EXPECT_EQ(widths(0), QList<int>({2000, 2000, 2000}));
}

// A cell's first paragraph gets its character format from the cell's format: an empty cell's line is as high as
// its paragraph's font, while a cell that starts with text is as high as its text.
TEST(TableRendering, EmptyCellLineFollowsItsParagraphFont)
{
    auto lineHeights = [](int fontSizeCentipoints) {
        WpDocument doc = tableDocument(1, 3, true);
        WpParagraph &row = doc.body[1].children[0];
        row.children[0].appendText(QStringLiteral("Text"));
        for (int c : {0, 1})
            row.children[size_t(c)].attrs.set(CharFontSize, fontSizeCentipoints);
        const WpConvertedPart part = convertBody(doc);
        part.doc->pageCount(); // lays it out
        QTextTable *table = firstTable(part);
        QAbstractTextDocumentLayout *layout = part.doc->documentLayout();
        std::array<double, 3> h{};
        for (int c = 0; c < 3; ++c)
            h[size_t(c)] = layout->blockBoundingRect(table->cellAt(0, c).firstCursorPosition().block()).height();
        return h;
    };
    const std::array<double, 3> large = lineHeights(3000), small = lineHeights(800);
    // cell 0 holds text, cell 1 is empty with the paragraph font, cell 2 is empty with the standard font
    EXPECT_GT(large[0], 2 * small[0]);
    EXPECT_GT(large[1], 2 * small[1]);
    EXPECT_NEAR(large[1], large[0], large[0] * 0.1);
    EXPECT_NEAR(large[2], small[2], 0.01);
    EXPECT_LT(large[2], large[1] / 2);
}

// Cell borders: every border is one line of its width at its edge, whether the cells draw the borders (every side
// of a cell meets one kind of border) or the layout merges those of neighbouring cells (a side that meets borders
// of different widths), and the text of the cells stands at the same place either way.
TEST(TableRendering, CellBordersAreOneLineOfTheirWidthAtTheEdge)
{
    // two rows of two cells of 2000 twips, every side with a border of 60 twips; "mixed" merges the left cells
    // into one, whose right side then meets a border of 60 and one of 15 twips
    auto document = [](bool mixed, bool empty) {
        WpDocument doc = tableDocument(2, 2, empty);
        for (auto &row : doc.body[1].children)
            for (auto &cell : row.children) {
                cell.attrs.set(BorderType, 1);
                cell.attrs.set(BorderWidth, 60);
            }
        if (mixed) {
            doc.body[1].children[0].children[0].attrs.set(BorderWidthR, 15);
            doc.body[1].children[1].children[0].attrs.set(BorderWidthR, 15);
            doc.body[1].children[1].children[1].attrs.set(BorderWidthL, 15);
            WpEditor editor(&doc);
            editor.setSelection(WpPosition{-1, {1, 0, 0}, 0}, WpPosition{-1, {1, 1, 0}, 0});
            EXPECT_TRUE(WpTableEditor::mergeCellsDown(editor));
        }
        return doc;
    };
    std::array<double, 3> centres{};
    for (bool mixed : {false, true}) {
        SCOPED_TRACE(mixed ? "merged by the layout" : "drawn by the cells");
        WpRichText rt;
        rt.setDocument(document(mixed, true));
        rt.document().body[0].chars.clear();
        rt.document().body[2].chars.clear();
        const QSizeF paper = rt.pageSizeTwips(0) / 5; // 288 dpi: 60 twips are 12 pixels
        QImage img(paper.toSize(), QImage::Format_RGB32);
        img.fill(Qt::white);
        {
            QPainter p(&img);
            rt.paintPage(0, p, QRectF(QPointF(0, 0), paper), 288, 288, false);
        }
        // dark runs along a line through the middle of the first row: three lines
        int y = 0;
        for (int yy = 0; yy < img.height() && !y; ++yy)
            for (int x = 0; x < img.width() && !y; x += 4)
                if (qGray(img.pixel(x, yy)) < 128)
                    y = yy + 30; // below the table's top border, inside the first row
        ASSERT_GT(y, 30);
        std::vector<std::pair<int, int>> runs; // first pixel, width
        for (int x = 0; x < img.width(); ++x) {
            const bool dark = qGray(img.pixel(x, y)) < 128;
            if (dark && (runs.empty() || runs.back().first + runs.back().second != x))
                runs.push_back({x, 1});
            else if (dark)
                ++runs.back().second;
        }
        ASSERT_EQ(runs.size(), 3u);
        for (const auto &[from, width] : runs)
            EXPECT_NEAR(width, 12, 1.5);
        // the lines are about as far apart as the columns are wide, each within half its width of where the
        // layout puts it when it merges the borders
        auto centre = [&](size_t i) { return runs[i].first + runs[i].second / 2.0; };
        EXPECT_NEAR(centre(1) - centre(0), 400, 14); // about 2000 twips
        EXPECT_NEAR(centre(2) - centre(1), 400, 14);
        if (!mixed)
            centres = {centre(0), centre(1), centre(2)};
        else
            for (size_t i = 0; i < 3; ++i)
                EXPECT_NEAR(centre(i), centres[i], 6 + 1.5) << i;
    }
    // the text of every cell stands where it stands when the layout merges the borders
    auto textPositions = [&](bool mixed) {
        WpDocument doc = document(mixed, false);
        const WpConvertedPart part = convertBody(doc);
        part.doc->pageCount();
        QTextTable *table = firstTable(part);
        EXPECT_EQ(table->format().hasProperty(WpTextConverter::CellBordersProperty), !mixed);
        std::vector<QPointF> at;
        for (int r = 0; r < 2; ++r)
            for (int c = 0; c < 2; ++c)
                if (table->cellAt(r, c).row() == r)
                    at.push_back(part.doc->documentLayout()
                                     ->blockBoundingRect(table->cellAt(r, c).firstCursorPosition().block())
                                     .topLeft());
        return at;
    };
    // a short first row leaves the border above the longer second row's last cell to the layout
    WpDocument ragged = document(false, false);
    ragged.body[1].children[0].children.pop_back();
    const WpConvertedPart raggedPart = convertBody(ragged);
    EXPECT_FALSE(firstTable(raggedPart)->format().hasProperty(WpTextConverter::CellBordersProperty));

    const std::vector<QPointF> own = textPositions(false), merged = textPositions(true);
    ASSERT_EQ(own.size(), 4u);
    ASSERT_EQ(merged.size(), 3u);
    EXPECT_NEAR(own[0].x(), merged[0].x(), 0.05);
    EXPECT_NEAR(own[0].y(), merged[0].y(), 0.05);
    EXPECT_NEAR(own[1].x(), merged[1].x(), 0.05);
    EXPECT_NEAR(own[1].y(), merged[1].y(), 0.05);
    EXPECT_NEAR(own[3].x(), merged[2].x(), 0.05);
}
