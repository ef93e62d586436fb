// Editing in the report preview: text typed into a merged report is printed into the PDF, the status bar
// follows the page count, and the grade table stays as it was.
#include "ReportTestSupport.h"

#include "core/GradeDocument.h"
#include "reports/fPreviewZeugnis.h"
#include "platform/ui/RecordingUi.h"
#include "WidgetInput.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QEventLoop>
#include <QMenu>
#include <QScrollBar>
#include <QTimer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

using namespace kv;
using namespace kv::wp;
using namespace reporttest;

namespace {

void key(QWidget *w, int k, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString &text = QString())
{
    QKeyEvent press(QEvent::KeyPress, k, mods, text);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, k, mods, text);
    QApplication::sendEvent(w, &release);
}

void type(QWidget *w, const QString &text)
{
    for (QChar ch : text)
        key(w, ch.toUpper().unicode(), Qt::NoModifier, QString(ch));
}

QStringList cells(const GradeDocument &doc)
{
    QStringList out;
    const GradeTable &t = doc.table();
    for (int r = 0; r < t.rowCount(); ++r)
        for (int c = 0; c < t.colCount(); ++c)
            out << t.text(c, r);
    return out;
}

} // namespace

TEST(PreviewEditing, TypedTextIsPrintedAndTheGradeTableStays)
{
    GradeDocument doc;
    fillClass(doc);
    doc.table().setCurrentRow(FirstPupilRow);
    const QStringList before = cells(doc);
    TfrmPreviewZeugnis preview;
    preview.PrepareZeugnis(QStringLiteral("Anna Becker"), patternForm(QStringLiteral("Zeugnis GS Text.zoz")), &doc);
    preview.resize(1000, 800);
    preview.show();
    QApplication::setActiveWindow(&preview);
    WpPagedView *view = preview.view();
    ASSERT_FALSE(view->isReadOnly());
    const int pages = preview.document().pageCount();

    key(view, Qt::Key_End, Qt::ControlModifier);
    key(view, Qt::Key_Return);
    type(view, QStringLiteral("Korrigiert von Hand"));
    key(view, Qt::Key_Left, Qt::ShiftModifier);
    key(view, Qt::Key_Left, Qt::ShiftModifier);
    key(view, Qt::Key_Left, Qt::ShiftModifier);
    key(view, Qt::Key_Left, Qt::ShiftModifier); // "Hand" selected, shown with the caret
    EXPECT_TRUE(preview.document().modified);
    EXPECT_EQ(view->editor().selectedText(), QStringLiteral("Hand"));

    const QString grab = qEnvironmentVariable("KV_PREVIEW_EDIT_GRAB");
    if (!grab.isEmpty()) {
        view->setFocus();
        preview.grab().save(grab);
    }

    // pasted lines push the text onto another page; the status bar follows
    key(view, Qt::Key_End);
    QApplication::clipboard()->setText(QString(60, QLatin1Char('\n')));
    key(view, Qt::Key_V, Qt::ControlModifier);
    type(view, QStringLiteral("Ende der Korrektur"));
    EXPECT_GT(preview.document().pageCount(), pages);
    EXPECT_TRUE(preview.statusPage().contains(QString::number(preview.document().pageCount())));

    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("edited.pdf"));
    ASSERT_TRUE(preview.ExportPDF(pdf));
    const QString text = pdfText(pdf).simplified();
    EXPECT_TRUE(text.contains(QStringLiteral("Korrigiert von Hand"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Ende der Korrektur")));
    EXPECT_TRUE(text.contains(QStringLiteral("Anna Becker")));
    EXPECT_EQ(pdfPages(pdf), preview.document().pageCount());
    EXPECT_EQ(cells(doc), before);

    // undo takes the typed text back out of the printed report
    for (int i = 0; i < WpEditor::MaxUndo && view->editor().canUndo(); ++i)
        key(view, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(preview.document().pageCount(), pages);
    const QString undone = dir.filePath(QStringLiteral("undone.pdf"));
    ASSERT_TRUE(preview.ExportPDF(undone));
    EXPECT_FALSE(pdfText(undone).contains(QStringLiteral("Korrigiert")));
}

TEST(PreviewEditing, ChosenSelectionTextIsOneUndoStep)
{
    GradeDocument doc;
    fillClass(doc);
    TfrmPreviewZeugnis preview;
    preview.PrepareZeugnis(QStringLiteral("x"), patternForm(QStringLiteral("Zeugnis GS Text.zoz")), &doc);
    WpRichText &v = preview.document();
    const WpHit hit = findSelectionText(v);
    ASSERT_TRUE(hit.valid);
    const QString before = v.plainText();
    preview.textObjectPressed(hit);
    preview.SelectionItemClick(QStringLiteral("wird nicht versetzt"));
    EXPECT_TRUE(v.plainText().contains(QStringLiteral("wird nicht versetzt")));
    EXPECT_TRUE(v.modified);
    key(preview.view(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(v.plainText(), before);
}

// Esc closes the preview wherever the caret stands, in a header as in the text.
TEST(PreviewEditing, EscClosesThePreviewFromAHeaderToo)
{
    GradeDocument doc;
    fillClass(doc);
    doc.table().setCurrentRow(FirstPupilRow);
    doc.EigenerZeugniskopf = true;
    doc.ZeugniskopfDatei = patternHeader();
    TfrmPreviewZeugnis preview;
    preview.PrepareZeugnis(QStringLiteral("Anna Becker"), patternForm(QStringLiteral("Zeugnis GS Noten.zoz")), &doc);
    const std::vector<WpElement> &elements = preview.document().document().elements;
    int header = -1;
    for (size_t i = 0; i < elements.size(); ++i)
        if (elements[i].kind == WpElementKind::Header && elements[i].range == WpElementRange::OnFirstPage)
            header = int(i);
    ASSERT_GE(header, 0);
    for (const int part : {header, -1}) {
        SCOPED_TRACE(part < 0 ? "caret in the text" : "caret in the first page's header");
        preview.show();
        QApplication::setActiveWindow(&preview);
        WpPagedView *view = preview.view();
        view->setFocus();
        view->editor().setCaret(view->editor().startOfPart(part));
        ASSERT_EQ(view->editor().caret().part, part);
        key(view, Qt::Key_Escape);
        EXPECT_FALSE(preview.isVisible());
        preview.hide();
    }
}

// Corrections that were taken back (deleted again or undone) leave the report as it was merged: Esc closes it without the question, which comes only while the report differs.
TEST(PreviewEditing, TakenBackCorrectionsCloseWithoutTheQuestion)
{
    const QString question = QStringLiteral("Die Änderungen in der Vorschau gehen beim Schließen verloren.");
    GradeDocument doc;
    fillClass(doc);
    doc.table().setCurrentRow(FirstPupilRow);
    const struct
    {
        const char *how;
        std::function<void(TfrmPreviewZeugnis &)> edit;
        bool asks;
    } cases[] = {
        {"typed", [](TfrmPreviewZeugnis &p) { type(p.view(), QStringLiteral("ab")); }, true},
        {"typed and deleted",
         [](TfrmPreviewZeugnis &p) {
             type(p.view(), QStringLiteral("ab"));
             key(p.view(), Qt::Key_Backspace);
             key(p.view(), Qt::Key_Backspace);
         },
         false},
        {"typed and undone",
         [](TfrmPreviewZeugnis &p) {
             type(p.view(), QStringLiteral("x"));
             key(p.view(), Qt::Key_Z, Qt::ControlModifier);
         },
         false},
    };
    for (const auto &c : cases) {
        RecordingUi ui;
        TfrmPreviewZeugnis preview;
        preview.PrepareZeugnis(QStringLiteral("Anna Becker"), patternForm(QStringLiteral("Zeugnis GS Noten.zoz")),
                               &doc);
        preview.resize(1000, 800);
        preview.show();
        QApplication::setActiveWindow(&preview);
        c.edit(preview);
        EXPECT_TRUE(preview.document().modified) << c.how;
        key(preview.view(), Qt::Key_Escape); // no answer: "Abbrechen"
        EXPECT_EQ(ui.wasAsked(question), c.asks) << c.how;
        EXPECT_EQ(preview.isVisible(), c.asks) << c.how;
    }
}

// A click on a check box far below the caret toggles the box where it is: the page does not move away from the
// mouse, so a second click on the same spot takes the tick back.
TEST(PreviewEditing, CheckBoxClickKeepsThePageUnderTheMouse)
{
    GradeDocument doc;
    fillClass(doc);
    doc.table().setCurrentRow(FirstPupilRow);
    TfrmPreviewZeugnis preview;
    preview.PrepareZeugnis(QStringLiteral("Anna Becker"), patternForm(QStringLiteral("Zeugnis GS Noten.zoz")), &doc);
    preview.resize(1000, 800);
    preview.show();
    QApplication::setActiveWindow(&preview);
    WpPagedView *view = preview.view();
    key(view, Qt::Key_Home, Qt::ControlModifier); // the caret at the top of the report
    QPointF box;
    for (int y = 0; y < 16838 && box.isNull(); y += 30)
        for (int x = 1134; x < 10772 && box.isNull(); x += 30) {
            const WpHit h = preview.document().hitTest(0, QPointF(x, y));
            if (h.valid && h.anchor.object() && h.anchor.object()->name == QLatin1String("FORMCHECKBOX"))
                box = QPointF(x, y);
        }
    ASSERT_FALSE(box.isNull());
    QWidget *vp = view->viewport();
    view->setZoom(100);
    QScrollBar *bar = view->verticalScrollBar();
    bar->setValue(0);
    bar->setValue(vp->mapFromGlobal(view->globalPosition(0, box)).y() - vp->height() / 2);
    const int scrolled = bar->value();
    ASSERT_GT(scrolled, 0);
    const QPoint at = vp->mapFromGlobal(view->globalPosition(0, box));
    const QString unticked = preview.document().plainText();
    ASSERT_TRUE(unticked.contains(QChar(0x2610)));

    kvtest::mouseClick(vp, Qt::LeftButton, {}, at);
    EXPECT_EQ(bar->value(), scrolled);
    EXPECT_EQ(vp->mapFromGlobal(view->globalPosition(0, box)), at);
    EXPECT_TRUE(preview.document().plainText().contains(QChar(0x2612)));
    kvtest::mouseClick(vp, Qt::LeftButton, {}, at);
    EXPECT_EQ(bar->value(), scrolled);
    EXPECT_EQ(preview.document().plainText(), unticked);
}

// A click into the middle of a selection text opens its choices below the start of the text, not at the mouse,
// so the choices never hide the text they replace.
TEST(PreviewEditing, SelectionChoicesOpenBelowTheStartOfTheText)
{
    GradeDocument doc;
    fillClass(doc);
    doc.table().setCurrentRow(FirstPupilRow);
    TfrmPreviewZeugnis preview;
    preview.PrepareZeugnis(QStringLiteral("Anna Becker"), patternForm(QStringLiteral("Zeugnis GS Text.zoz")), &doc);
    preview.resize(1000, 800);
    preview.show();
    QApplication::setActiveWindow(&preview);
    WpPagedView *view = preview.view();
    view->setZoom(100);
    const WpHit first = findSelectionText(preview.document());
    ASSERT_TRUE(first.valid);
    const double y = first.rect.center().y();
    double left = -1, right = -1; // where the text of the selection text stands on its line
    for (double x = 1134; x < 10772; x += 30) {
        const WpHit h = preview.document().hitTest(0, QPointF(x, y));
        if (h.valid && h.anchor.paragraph == first.anchor.paragraph && h.anchor.pos == first.anchor.pos) {
            if (left < 0)
                left = x;
            right = x;
        }
    }
    ASSERT_GT(right - left, 600); // a text of several words
    QWidget *vp = view->viewport();
    QScrollBar *bar = view->verticalScrollBar();
    bar->setValue(vp->mapFromGlobal(view->globalPosition(0, QPointF(left, y))).y() - vp->height() / 2);
    const QPoint start = view->globalPosition(0, QPointF(left, y));
    const QPoint middle = vp->mapFromGlobal(view->globalPosition(0, QPointF((left + right) / 2, y)));

    kvtest::mouseClick(vp, Qt::LeftButton, {}, middle);
    QMenu *choices = nullptr;
    for (int i = 0; i < 50 && !choices; ++i) {
        QEventLoop wait;
        QTimer::singleShot(10, &wait, &QEventLoop::quit);
        wait.exec();
        for (QMenu *m : preview.findChildren<QMenu *>())
            if (m->isVisible())
                choices = m;
    }
    ASSERT_TRUE(choices);
    EXPECT_LE(qAbs(choices->pos().x() - start.x()), 4) << choices->pos().x() << " " << start.x();
    EXPECT_GT(choices->pos().y(), start.y());
    choices->hide();
}
