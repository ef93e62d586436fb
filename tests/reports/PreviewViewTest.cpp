// Looking through a report in the preview: the mouse wheel, the zoom and the zoom label beside the zoom buttons.
#include "ReportTestSupport.h"

#include "core/GradeDocument.h"
#include "reports/fPreviewZeugnis.h"

#include <QApplication>
#include <QLabel>
#include <QScrollBar>
#include <QWheelEvent>

#include <gtest/gtest.h>

using namespace kv;
using namespace kv::wp;
using namespace reporttest;

namespace {

void wheel(QWidget *viewport, const QPoint &at, int steps, Qt::KeyboardModifiers mods)
{
    QWheelEvent event(QPointF(at), QPointF(viewport->mapToGlobal(at)), QPoint(), QPoint(0, 120 * steps),
                      Qt::NoButton, mods, Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewport, &event);
}

} // namespace

TEST(PreviewView, CtrlWheelZoomsAroundTheMouseAndThePlainWheelScrolls)
{
    GradeDocument doc;
    fillClass(doc);
    doc.table().setCurrentRow(FirstPupilRow);
    TfrmPreviewZeugnis preview;
    preview.PrepareZeugnis(QStringLiteral("Anna Becker"), patternForm(QStringLiteral("Zeugnis SEK 2 Seiten.zoz")), &doc);
    preview.resize(1000, 800);
    preview.show();
    WpPagedView *view = preview.view();
    auto *label = preview.findChild<QLabel *>(QStringLiteral("lbZoom"));
    ASSERT_TRUE(label);
    view->setZoom(100);
    QScrollBar *bar = view->verticalScrollBar();
    bar->setValue(bar->maximum() / 3);
    const int scrolled = bar->value();
    const QPoint mouse(view->viewport()->width() / 2, view->viewport()->height() / 2);
    QPointF under;
    const int page = view->pageAt(mouse, &under);
    ASSERT_GE(page, 0);

    // Ctrl + wheel away from the user zooms out, towards the user zooms in; the view does not jump by a screen
    wheel(view->viewport(), mouse, -1, Qt::ControlModifier);
    const double out = view->zoomFactor();
    EXPECT_LT(out, 1.0);
    EXPECT_EQ(label->text(), QString::number(qRound(out * 100)) + QStringLiteral(" %"));
    wheel(view->viewport(), mouse, 1, Qt::ControlModifier);
    wheel(view->viewport(), mouse, 1, Qt::ControlModifier);
    EXPECT_GT(view->zoomFactor(), 1.0);
    EXPECT_EQ(label->text(), QString::number(qRound(view->zoomFactor() * 100)) + QStringLiteral(" %"));
    // the place of the report under the mouse stays there
    QPointF now;
    EXPECT_EQ(view->pageAt(mouse, &now), page);
    EXPECT_LT(qAbs(now.y() - under.y()), 40.0); // twips: about a pixel
    EXPECT_LT(qAbs(now.x() - under.x()), 40.0);

    // many steps stop at the largest and the smallest zoom
    for (int i = 0; i < 40; ++i)
        wheel(view->viewport(), mouse, 1, Qt::ControlModifier);
    EXPECT_EQ(label->text(), QStringLiteral("500 %"));
    for (int i = 0; i < 60; ++i)
        wheel(view->viewport(), mouse, -1, Qt::ControlModifier);
    EXPECT_EQ(label->text(), QStringLiteral("10 %"));

    // the wheel alone scrolls and keeps the zoom
    view->setZoom(100);
    bar->setValue(scrolled);
    wheel(view->viewport(), mouse, -1, Qt::NoModifier);
    EXPECT_GT(bar->value(), scrolled);
    EXPECT_LT(bar->value(), scrolled + view->viewport()->height() / 2);
    EXPECT_EQ(label->text(), QStringLiteral("100 %"));
}
