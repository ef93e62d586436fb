// The ruler above a paged view: where it shows margins, indents and tabs (following zoom and caret), and
// what dragging and clicking change in the model, each as one undo step.
#include "EditTestSupport.h"

#include "platform/ui/RecordingUi.h"
#include "wp/model/WpAttributes.h"
#include "wp/render/WpRichText.h"
#include "wp/view/WpPagedView.h"
#include "wp/view/WpRuler.h"

#include <QApplication>
#include <QMouseEvent>

#include <gtest/gtest.h>

using namespace kv::wp;
using namespace edittest;

namespace {

struct RulerFixture
{
    kv::RecordingUi ui;
    WpRichText rt;
    WpPagedView view{&rt};
    WpRuler *ruler = nullptr;

    explicit RulerFixture(const WpDocument &doc)
    {
        rt.setDocument(doc);
        view.resize(800, 600);
        view.show();
        view.setZoom(100);
        ruler = WpRuler::attach(&view);
    }
    void send(QEvent::Type type, const QPointF &at)
    {
        QMouseEvent e(type, at, ruler->mapToGlobal(at), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(ruler, &e);
    }
    // Drags from one page x (twips) to another at a height given as a share of the ruler's height.
    void drag(double fromTwips, double toTwips, double height, double toHeight = -1)
    {
        const WpRuler::Scale s = ruler->scale();
        const double y = ruler->height() * height;
        send(QEvent::MouseButtonPress, QPointF(s.x(fromTwips), y));
        send(QEvent::MouseMove, QPointF((s.x(fromTwips) + s.x(toTwips)) / 2, y));
        const double y2 = toHeight < 0 ? y : ruler->height() * toHeight;
        send(QEvent::MouseMove, QPointF(s.x(toTwips), y2));
        send(QEvent::MouseButtonRelease, QPointF(s.x(toTwips), y2));
    }
    WpAttributeSet attrs() { return rt.document().body[0].attrs; }
};

constexpr int Cm = 567; // twips, rounded

} // namespace

TEST(WpRuler, ShowsThePageAndParagraphAndFollowsTheZoom)
{
    WpDocument doc = document({QStringLiteral("Eins"), QStringLiteral("Zwei")});
    doc.body[1].attrs.set(IndentLeft, 2 * Cm);
    doc.body[1].attrs.set(IndentFirst, -Cm);
    doc.body[1].attrs.tabs().push_back({3 * Cm, tkRight, 0, 0});
    RulerFixture f(doc);
    EXPECT_EQ(WpRuler::attach(&f.view), f.ruler);
    EXPECT_LE(f.ruler->geometry().bottom(), f.view.viewport()->geometry().top());
    EXPECT_EQ(f.ruler->width(), f.view.viewport()->width());

    WpRuler::Scale s = f.ruler->scale();
    EXPECT_EQ(s.page, 0);
    EXPECT_DOUBLE_EQ(s.left, 1440);
    EXPECT_DOUBLE_EQ(s.right, 11906 - 1440);
    EXPECT_EQ(s.indentLeft, 0);
    EXPECT_TRUE(s.tabs.empty());
    // the ruler's page lies under the page of the view
    EXPECT_NEAR(f.ruler->mapToGlobal(QPoint(int(s.x(0)), 0)).x(), f.view.globalPosition(0, {0, 0}).x(), 1);
    const double at100 = s.pixelsPerTwip;
    EXPECT_NEAR(at100, f.view.logicalDpiX() / 1440.0, 0.001);

    f.view.setCaretPosition(at(1, 1));
    s = f.ruler->scale();
    EXPECT_EQ(s.indentLeft, 2 * Cm);
    EXPECT_EQ(s.indentFirst, -Cm);
    ASSERT_EQ(s.tabs.size(), 1u);
    EXPECT_EQ(s.tabs[0].position, 3 * Cm);

    f.view.setZoom(200);
    EXPECT_NEAR(f.ruler->scale().pixelsPerTwip, 2 * at100, 0.001);
}

TEST(WpRuler, DraggingMarginsChangesTheSectionsPageFormat)
{
    WpDocument doc = document({QStringLiteral("Text")});
    doc.sections.push_back({7, {}});
    doc.body[0].startsSection = true;
    doc.body[0].sectionId = 7;
    const WpPageFormat global = doc.pageFormat;
    RulerFixture f(doc);
    const WpRuler::Scale s = f.ruler->scale();
    ASSERT_DOUBLE_EQ(s.left, 1440);

    f.drag(s.left, s.left + 2 * Cm, 0.5); // the margin's edge in the middle of the ruler
    const WpPageFormat &sec = f.rt.document().sections[0].pageFormat;
    EXPECT_TRUE(sec.defines(WpPageFormat::Margins));
    EXPECT_EQ(sec.marginLeft, 2551); // 4.5 cm: snapped to quarter centimetres
    EXPECT_EQ(sec.marginRight, 1440);
    EXPECT_EQ(sec.marginTop, global.marginTop);
    EXPECT_EQ(f.rt.document().pageFormat, global);
    EXPECT_DOUBLE_EQ(f.ruler->scale().left, 2551);

    f.drag(s.right, s.right + Cm, 0.5);
    EXPECT_EQ(f.rt.document().sections[0].pageFormat.marginRight, 850); // 1.5 cm: the width snapped
    f.view.undo();
    EXPECT_EQ(f.rt.document().sections[0].pageFormat.marginLeft, 2551);
    EXPECT_EQ(f.rt.document().sections[0].pageFormat.marginRight, 1440);
    f.view.undo();
    EXPECT_FALSE(f.rt.document().sections[0].pageFormat.defines(WpPageFormat::Margins));

    // margins that leave less than a centimetre of text are refused
    EXPECT_FALSE(f.ruler->setMargins(5000, 6500));
}

TEST(WpRuler, DraggingIndentsAndClickingTabsChangeTheParagraph)
{
    RulerFixture f(document({QStringLiteral("Text")}));
    const WpRuler::Scale s = f.ruler->scale();

    f.drag(s.left, s.left + 2 * Cm, 0.85); // left indent (bottom)
    EXPECT_EQ(f.attrs().value(IndentLeft), 1134);
    f.drag(s.left + 1134, s.left + Cm, 0.15); // first line (top): 1 cm from the margin
    EXPECT_EQ(f.attrs().value(IndentFirst), 567 - 1134);
    f.drag(s.right, s.right - 3 * Cm, 0.85); // right indent
    EXPECT_EQ(f.attrs().value(IndentRight), 1701);

    // a click sets a left tab; dragging it moves it; dragging it off removes it
    const WpRuler::Scale now = f.ruler->scale();
    f.send(QEvent::MouseButtonPress, QPointF(now.x(s.left + 5 * Cm), f.ruler->height() * 0.5));
    f.send(QEvent::MouseButtonRelease, QPointF(now.x(s.left + 5 * Cm), f.ruler->height() * 0.5));
    ASSERT_EQ(f.attrs().tabs().size(), 1u);
    EXPECT_EQ(f.attrs().tabs()[0].position, 2835);
    EXPECT_EQ(f.attrs().tabs()[0].kind, tkLeft);
    f.drag(s.left + 2835, s.left + 6 * Cm, 0.85);
    ASSERT_EQ(f.attrs().tabs().size(), 1u);
    EXPECT_EQ(f.attrs().tabs()[0].position, 3402);
    f.drag(s.left + 3402, s.left + 3402, 0.85, 3.0);
    EXPECT_TRUE(f.attrs().tabs().empty());

    // six changes, six undo steps
    for (int i = 0; i < 6; ++i)
        f.view.undo();
    EXPECT_TRUE(f.attrs().isEmpty());
    EXPECT_FALSE(f.view.editor().canUndo());

    f.view.setReadOnly(true);
    f.drag(s.left, s.left + 2 * Cm, 0.85);
    EXPECT_TRUE(f.attrs().isEmpty());
}
