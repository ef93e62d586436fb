// Headers and footers: which element each page shows for every range, the dialog that adds, deletes and
// opens them for editing (each change one undo step, saved and read back unchanged), and editing them in
// the view by double click with Esc back to the body.
#include "EditTestSupport.h"

#include "platform/ui/RecordingUi.h"
#include "wp/render/WpRichText.h"
#include "wp/view/WpPagedView.h"
#include "wp/view/dialogs/WpHeaderFooterDialog.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace kv::wp;
using namespace edittest;

namespace {

// Four pages of body text, each after a page break.
WpDocument fourPages()
{
    WpDocument doc =
        document({QStringLiteral("Eins"), QStringLiteral("Zwei"), QStringLiteral("Drei"), QStringLiteral("Vier")});
    for (size_t i = 1; i < doc.body.size(); ++i)
        doc.body[i].mode |= WpParagraph::PageBreakBefore;
    return doc;
}

void addElement(WpDocument &doc, WpElementKind kind, WpElementRange range, const QString &text)
{
    WpElement e;
    e.kind = kind;
    e.range = range;
    e.paragraphs.emplace_back();
    e.paragraphs.back().appendText(text);
    doc.elements.push_back(std::move(e));
}

// Per page the index of the header shown ("-" for none).
QString headersOfPages(WpRichText &rt)
{
    QString out;
    for (int page = 0; page < rt.pageCount(); ++page) {
        const int e = rt.layout().elementOnPage(WpElementKind::Header, page);
        out += e < 0 ? QStringLiteral("-") : QString::number(e);
    }
    return out;
}

void doubleClick(WpPagedView &view, int page, const QPointF &twips)
{
    const QPoint at = view.viewport()->mapFromGlobal(view.globalPosition(page, twips));
    QMouseEvent press(QEvent::MouseButtonPress, at, view.viewport()->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(view.viewport(), &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, view.viewport()->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(view.viewport(), &release);
    QMouseEvent dbl(QEvent::MouseButtonDblClick, at, view.viewport()->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
    QApplication::sendEvent(view.viewport(), &dbl);
}

} // namespace

TEST(WpHeaderFooter, EachPageShowsTheMostParticularElementOfItsRange)
{
    WpRichText rt;
    WpDocument doc = fourPages();
    addElement(doc, WpElementKind::Header, WpElementRange::OnOddPages, QStringLiteral("ungerade"));
    addElement(doc, WpElementKind::Header, WpElementRange::OnEvenPages, QStringLiteral("gerade"));
    addElement(doc, WpElementKind::Header, WpElementRange::OnFirstPage, QStringLiteral("erste"));
    addElement(doc, WpElementKind::Header, WpElementRange::OnLastPage, QStringLiteral("letzte"));
    rt.setDocument(doc);
    ASSERT_EQ(rt.pageCount(), 4);
    EXPECT_EQ(headersOfPages(rt), QStringLiteral("2103"));

    // each range on its own, beside a header for all pages (element 0)
    struct Case
    {
        WpElementRange range;
        const char *pages;
    };
    const Case cases[] = {
        {WpElementRange::OnAllPages, "0000"},    {WpElementRange::OnOddPages, "1010"},
        {WpElementRange::OnEvenPages, "0101"},   {WpElementRange::OnFirstPage, "1000"},
        {WpElementRange::OnLastPage, "0001"},    {WpElementRange::NotOnFirstAndLastPages, "0110"},
        {WpElementRange::NotOnLastPage, "1110"}, {WpElementRange::NotOnFirstPage, "0111"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(WpHeaderFooterDialog::rangeText(c.range).toStdString());
        WpDocument one = fourPages();
        addElement(one, WpElementKind::Header, WpElementRange::OnAllPages, QStringLiteral("immer"));
        addElement(one, WpElementKind::Header, c.range, QStringLiteral("besonders"));
        addElement(one, WpElementKind::Footer, c.range, QStringLiteral("Fuß"));
        rt.setDocument(one);
        EXPECT_EQ(headersOfPages(rt), QString::fromLatin1(c.pages));
        for (int page = 0; page < 4; ++page)
            EXPECT_EQ(rt.layout().elementOnPage(WpElementKind::Footer, page),
                      c.pages[page] == '1' || c.range == WpElementRange::OnAllPages ? 2 : -1);
    }
}

TEST(WpHeaderFooter, DialogAddsAndDeletesElementsAsSingleUndoStepsThatSurviveSaving)
{
    kv::RecordingUi ui;
    WpRichText rt;
    rt.setDocument(fourPages());
    WpPagedView view(&rt);
    view.resize(600, 500);
    WpHeaderFooterDialog dialog(&view);
    EXPECT_TRUE(dialog.rows().empty());

    dialog.setNewRange(WpElementRange::OnFirstPage);
    EXPECT_EQ(dialog.addHeader(), 0);
    dialog.setNewRange(WpElementRange::NotOnFirstPage);
    EXPECT_EQ(dialog.addFooter(), 1);
    ASSERT_EQ(rt.document().elements.size(), 2u);
    EXPECT_EQ(rt.document().elements[1].kind, WpElementKind::Footer);
    EXPECT_EQ(rt.document().elements[1].range, WpElementRange::NotOnFirstPage);
    EXPECT_EQ(dialog.rows(), (std::vector<int>{0, 1}));
    const auto *list = dialog.findChild<QTreeWidget *>();
    ASSERT_TRUE(list);
    EXPECT_EQ(list->topLevelItem(1)->text(1), QStringLiteral("Nicht auf der ersten Seite"));
    EXPECT_EQ(list->topLevelItem(0)->text(0), QStringLiteral("Kopfzeile"));
    EXPECT_EQ(rt.layout().elementOnPage(WpElementKind::Header, 0), 0);
    EXPECT_EQ(rt.layout().elementOnPage(WpElementKind::Footer, 0), -1);

    // the same range again is refused
    EXPECT_EQ(dialog.addFooter(), -1);
    EXPECT_TRUE(ui.wasAsked(QStringLiteral("Für diese Seiten gibt es schon eine Fußzeile.")));
    EXPECT_EQ(rt.document().elements.size(), 2u);

    // save and read back
    const WpDocument before = rt.document();
    WpRichText again;
    ASSERT_TRUE(again.loadFromBytes(rt.saveToBytes()));
    EXPECT_EQ(again.document().elements, before.elements);

    // delete, undo, undo
    dialog.setCurrentElement(0);
    EXPECT_TRUE(dialog.removeCurrent());
    ASSERT_EQ(rt.document().elements.size(), 1u);
    EXPECT_EQ(rt.document().elements[0].kind, WpElementKind::Footer);
    EXPECT_EQ(dialog.rows(), std::vector<int>{0});
    view.undo();
    EXPECT_EQ(rt.document().elements, before.elements);
    view.undo();
    EXPECT_EQ(rt.document().elements.size(), 1u);
    view.undo();
    EXPECT_TRUE(rt.document().elements.empty());
}

TEST(WpHeaderFooter, DoubleClickEditsThePagesElementAndEscReturnsToTheBody)
{
    kv::RecordingUi ui;
    WpRichText rt;
    WpDocument doc = fourPages();
    addElement(doc, WpElementKind::Header, WpElementRange::OnAllPages, QStringLiteral("Kopf"));
    addElement(doc, WpElementKind::Header, WpElementRange::OnEvenPages, QStringLiteral("Gerade"));
    addElement(doc, WpElementKind::Footer, WpElementRange::OnAllPages, QStringLiteral("Fuß"));
    rt.setDocument(doc);
    WpPagedView view(&rt);
    view.resize(700, 600);
    view.show();
    view.setFocus();
    view.setCaretPosition(at(0, 2));
    const QRectF area = rt.layout().textArea(1);

    doubleClick(view, 1, QPointF(area.right() - 100, area.top() / 4)); // header area of page 2, beside the text
    EXPECT_EQ(view.editor().caret().part, 1);
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&view, &esc);
    EXPECT_EQ(view.editor().caret(), at(0, 2));

    doubleClick(view, 2, QPointF(area.left() + 50, rt.pageSizeTwips(2).height() - 200)); // footer area
    EXPECT_EQ(view.editor().caret().part, 2);
    doubleClick(view, 0, QPointF(area.left() + 10, area.top() + 100)); // into the body
    EXPECT_EQ(view.editor().caret().part, -1);
    EXPECT_FALSE(view.editor().hasSelection());

    // the dialog's "Bearbeiten" puts the caret into the chosen element
    WpHeaderFooterDialog dialog(&view);
    dialog.setCurrentElement(1);
    EXPECT_TRUE(dialog.editCurrent());
    EXPECT_EQ(view.editor().caret(), view.editor().startOfPart(1));
    EXPECT_TRUE(view.caretViewportRect().isValid());
}
