// Documents built to exhaust the layout: tables nested far too deeply (from any model, not only a reader
// that flattens them) and documents taller than the layout's coordinates reach.
#include "WpViewTestSupport.h"

#include "wp/model/WpAttributes.h"
#include "wp/render/WpLayoutDevice.h"
#include "wp/render/WpRichText.h"

#include <gtest/gtest.h>

#include <QRawFont>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextFrame>
#include <QTextTable>

using namespace kv::wp;
using namespace wpview;

namespace {

// A table `levels` deep: the cell of each level holds "L<level>", the next table and then "R<level>".
WpParagraph nestedTable(int levels, int level = 0)
{
    WpParagraph cell = wptest::para(QStringLiteral("L%1").arg(level));
    cell.isCell = true;
    if (level + 1 < levels)
        cell.children.push_back(nestedTable(levels, level + 1));
    cell.children.push_back(wptest::para(QStringLiteral("R%1").arg(level)));
    WpParagraph row;
    row.kind = WpParKind::Tr;
    row.children.push_back(cell);
    WpParagraph table;
    table.kind = WpParKind::Table;
    table.children.push_back(row);
    return table;
}

// Bordered paragraphs `levels` deep: each is boxed, and its child is the next one.
WpParagraph nestedBoxes(int levels, int level = 0)
{
    WpParagraph p = wptest::para(QStringLiteral("B%1").arg(level));
    p.attrs.set(BorderType, 1);
    p.attrs.set(BorderFlags, 15);
    p.attrs.set(BorderWidth, 10 + level); // a border of its own, so that no two share a box
    if (level + 1 < levels)
        p.children.push_back(nestedBoxes(levels, level + 1));
    return p;
}

int tableDepth(QTextFrame *frame)
{
    int depth = 0;
    for (QTextFrame *child : frame->childFrames())
        depth = std::max(depth, (qobject_cast<QTextTable *>(child) ? 1 : 0) + tableDepth(child));
    return depth;
}

} // namespace

TEST(LayoutLimits, TablesAndBoxesNestedTooDeeplyAreShownAsParagraphs)
{
    struct Case
    {
        const char *name;
        WpParagraph paragraph;
        QStringList texts;
    } cases[] = {
        {"tables", nestedTable(14), {}},
        {"boxes", nestedBoxes(14), {}},
    };
    for (int level = 0; level < 14; ++level) {
        cases[0].texts << QStringLiteral("L%1").arg(level);
        cases[1].texts << QStringLiteral("B%1").arg(level);
    }
    for (int level = 14; level-- > 0;)
        cases[0].texts << QStringLiteral("R%1").arg(level);
    for (auto &c : cases) {
        WpDocument doc;
        doc.body = {c.paragraph};
        const WpConvertedPart part = convertBody(doc);
        EXPECT_EQ(tableDepth(part.doc->rootFrame()), WpMaxTableNesting) << c.name;
        QStringList shown =
            part.doc->toPlainText().split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
        EXPECT_EQ(shown, c.texts) << c.name;
    }
}

// Beyond some 2,000 pages the layout's coordinates wrap around and such a document came out as one page
// without a word. It is either laid out completely or says that it is too large.
TEST(LayoutLimits, ADocumentTooTallForTheLayoutSaysSo)
{
    auto tall = [](int paragraphs) {
        WpDocument doc;
        for (int i = 0; i < paragraphs; ++i) {
            WpParagraph p = wptest::para(QStringLiteral("Absatz %1").arg(i));
            p.attrs.set(SpaceBefore, 8000);
            doc.body.push_back(std::move(p));
        }
        return doc;
    };
    WpDocument fits = tall(3000);
    WpPageLayout layout;
    layout.build(fits, {});
    EXPECT_TRUE(layout.error().isEmpty());
    EXPECT_GE(layout.pageCount(), 1500);

    for (int paragraphs : {4500, 9000}) { // past the range, and so far past it that the height is positive again
        WpRichText text;
        text.setDocument(tall(paragraphs));
        EXPECT_EQ(text.pageCount(), 1) << paragraphs;
        const QString error = text.layout().error();
        EXPECT_TRUE(error.contains(QStringLiteral("zu groß"))) << paragraphs;
        EXPECT_TRUE(text.loadWarnings().contains(error)) << paragraphs;
        EXPECT_TRUE(text.plainText().contains(error)) << paragraphs; // the page itself says so
        const QImage page = paint(text.layout(), 0);
        EXPECT_TRUE(hasInk(page, page.rect()));
    }
}

TEST(LayoutLimits, TextInAFontTooSmallToLoadIsDrawnInItsOwnFont)
{
    // Sizes in hundredths of a point, as a damaged form may carry them: below about half a pixel of the layout
    // the toolkit cannot load the font, and looked for every character in every installed font, for seconds.
    for (int size : {1, 2, 5, 1100}) {
        WpDocument doc;
        WpParagraph p = wptest::para(QStringLiteral("Grundschule am See"));
        p.attrs.set(CharFontSize, size);
        doc.body = {p};
        const WpConvertedPart part = convertBody(doc);
        const QTextBlock block = part.doc->begin();
        const QFont font(block.charFormat().font(), WpLayoutDevice::instance());
        const QRawFont loaded = QRawFont::fromFont(font);
        EXPECT_EQ(loaded.familyName(), QStringLiteral("Liberation Sans")) << size;
        EXPECT_GT(loaded.pixelSize(), 0.5) << size;
        EXPECT_FALSE(loaded.glyphIndexesForString(block.text()).contains(0)) << size;
        // the document keeps the size it was given
        EXPECT_TRUE(TWPTOOLSWriter::save(doc).contains("CharFontSize:" + QByteArray::number(size) + ';')) << size;
    }
}

// Margins that reach past the paper left no text height: every line and every cell of nested tables broke onto
// a page of its own, and the work of laying tables out grew with each level (a form of 2 KB took seconds). A
// page keeps an inch of text height; margins that leave room keep it as it is.
TEST(LayoutLimits, MarginsBeyondThePaperLeaveAnInchOfText)
{
    WpDocument doc;
    doc.body = {nestedTable(WpMaxTableNesting)};
    doc.pageFormat.marginTop = 1440;
    doc.pageFormat.marginBottom = 31440; // beyond the A4 page of 16838 twips
    WpPageLayout layout;
    layout.build(doc, {});
    ASSERT_GE(layout.pageCount(), 1);
    EXPECT_GE(layout.textArea(0).height(), 1440.0);
    EXPECT_LE(layout.pageCount(), 6); // without the inch: a page for every line, some 30

    doc.pageFormat.marginBottom = 1440;
    layout.build(doc, {});
    EXPECT_EQ(layout.textArea(0).height(), 16838.0 - 2 * 1440);
}
