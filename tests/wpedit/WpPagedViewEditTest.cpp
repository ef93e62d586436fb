// Typing into the paged view: keys and clicks reach the model, undo and the clipboard work, presses on
// text objects are still reported, and a read-only view changes nothing.
#include "EditTestSupport.h"

#include "wp/view/WpPagedView.h"
#include "wp/render/WpRichText.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>

#include <gtest/gtest.h>

using namespace kv::wp;
using namespace edittest;

namespace {

// Owns a rich text and its paged view, shown at 800 x 600, and counts documentChanged signals, so
// each test drives the view only through real key, mouse and input-method events.
struct ViewFixture
{
    WpRichText rt;
    WpPagedView view{&rt};
    int changes = 0;

    explicit ViewFixture(const QStringList &paragraphs)
    {
        rt.setDocument(document(paragraphs));
        view.resize(800, 600);
        view.show();
        // The counter is connected after setDocument, so nothing that loading the first paragraphs
        // reports is counted; tests compare it with the number of edits that should have reached
        // the model.
        QObject::connect(&view, &WpPagedView::documentChanged, [this]() { ++changes; });
    }
    // Sends a press and then a matching release straight to the view; text carries the characters
    // for printable keys and stays empty for navigation keys and shortcuts.
    void key(int k, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString &text = QString())
    {
        QKeyEvent press(QEvent::KeyPress, k, mods, text);
        QApplication::sendEvent(&view, &press);
        QKeyEvent release(QEvent::KeyRelease, k, mods, text);
        QApplication::sendEvent(&view, &release);
    }
    void type(const QString &text)
    {
        // Each character's key code is its upper-case code point, as a keyboard would send it,
        // while the event text keeps the real case: "e" arrives as the key of "E" with text "e".
        for (QChar ch : text)
            key(ch.toUpper().unicode(), Qt::NoModifier, QString(ch));
    }
    void mouse(QEvent::Type type, const QPoint &at, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        // The buttons state is what is held after the event: the left button for a press or double
        // click, and nothing once it is released.
        QMouseEvent e(type, at, view.viewport()->mapToGlobal(at), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, mods);
        QApplication::sendEvent(view.viewport(), &e);
    }
    // Viewport point of a caret position.
    QPoint pointOf(const WpPosition &pos)
    {
        // The caret is saved and put back, so measuring a position does not move the caret the
        // test is working with.
        const WpPosition keep = view.editor().caret();
        view.setCaretPosition(pos);
        const QPoint p = view.caretViewportRect().center();
        view.setCaretPosition(keep);
        return p;
    }
    // As the expectations below show, bodyText writes a paragraph break as "|", a soft line break
    // as "/" and a tab as "\t".
    QString text() { return bodyText(rt.document()); }
};

} // namespace

TEST(WpPagedViewEditing, KeysEditTheModel)
{
    ViewFixture f({"Hallo Welt"});
    // Ctrl+End puts the caret after the last character, so "!" is appended, and that single
    // keystroke gives exactly one documentChanged.
    f.key(Qt::Key_End, Qt::ControlModifier);
    f.type(QStringLiteral("!"));
    EXPECT_EQ(f.text(), QStringLiteral("Hallo Welt!"));
    EXPECT_TRUE(f.rt.modified);
    EXPECT_EQ(f.changes, 1);
    f.key(Qt::Key_Home);
    // Home then Shift+Right selects the "H", and the typed "J" replaces the selection.
    f.key(Qt::Key_Right, Qt::ShiftModifier);
    f.type(QStringLiteral("J"));
    EXPECT_EQ(f.text(), QStringLiteral("Jallo Welt!"));
    f.key(Qt::Key_Right, Qt::ControlModifier); // to the next word
    // With the caret before "Welt", Return splits the paragraph and Tab goes in at the start of
    // the new one.
    f.key(Qt::Key_Return);
    f.key(Qt::Key_Tab);
    EXPECT_EQ(f.text(), QStringLiteral("Jallo |\tWelt!"));
    // The first Backspace removes the tab and the second joins the paragraphs again; Shift+Return
    // then puts a soft line break where the paragraph break was.
    f.key(Qt::Key_Backspace);
    f.key(Qt::Key_Backspace);
    f.key(Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(f.text(), QStringLiteral("Jallo /Welt!"));
    // Undo and redo each treat the soft break as one step.
    f.key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(f.text(), QStringLiteral("Jallo Welt!"));
    f.key(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(f.text(), QStringLiteral("Jallo /Welt!"));
    // Up moves from the start of the second line to the start of the first, so Delete takes the
    // "J".
    f.key(Qt::Key_Up);
    f.key(Qt::Key_Delete);
    EXPECT_EQ(f.text(), QStringLiteral("allo /Welt!"));
    f.key(Qt::Key_Delete, Qt::ControlModifier); // a word (with the blanks and the line break after it)
    EXPECT_EQ(f.text(), QStringLiteral("Welt!"));
    f.key(Qt::Key_End, Qt::ControlModifier);
    // Ctrl+Backspace at the end takes only the "!", so punctuation counts as a word of its own
    // here.
    f.key(Qt::Key_Backspace, Qt::ControlModifier);
    EXPECT_EQ(f.text(), QStringLiteral("Welt"));
    f.type(QStringLiteral("! allo"));
    f.key(Qt::Key_Home, Qt::ControlModifier);

    // clipboard: copy, cut, paste of plain text
    f.key(Qt::Key_A, Qt::ControlModifier);
    f.key(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("Welt! allo"));
    f.key(Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(f.text(), QString());
    // The newline in pasted plain text becomes a paragraph break.
    QApplication::clipboard()->setText(QStringLiteral("eins\nzwei"));
    f.key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(f.text(), QStringLiteral("eins|zwei"));

    // input methods commit text as well
    QInputMethodEvent im;
    im.setCommitString(QStringLiteral("ä"));
    // The commit string goes in at the caret, which the paste left after "zwei".
    QApplication::sendEvent(&f.view, &im);
    EXPECT_EQ(f.text(), QStringLiteral("eins|zweiä"));
}

TEST(WpPagedViewEditing, ClicksPlaceTheCaretAndSelect)
{
    ViewFixture f({"Hallo Welt", "Zweiter Absatz"});
    int presses = 0;
    QObject::connect(&f.view, &WpPagedView::pressed, [&](const WpHit &, Qt::MouseButton) { ++presses; });
    // Both points are measured before any click; at(0, 5) lies after "Hallo" and at(1, 3) after
    // "Zwe".
    const QPoint p5 = f.pointOf(at(0, 5));
    const QPoint p13 = f.pointOf(at(1, 3));
    f.mouse(QEvent::MouseButtonPress, p5);
    f.mouse(QEvent::MouseButtonRelease, p5);
    EXPECT_EQ(f.view.editor().caret(), at(0, 5));
    // A click that moves the caret still emits pressed, once.
    EXPECT_EQ(presses, 1);
    // Shift+click extends from the caret at (0, 5) to (1, 3), taking " Welt", the paragraph break
    // as "\n", and "Zwe".
    f.mouse(QEvent::MouseButtonPress, p13, Qt::ShiftModifier);
    f.mouse(QEvent::MouseButtonRelease, p13, Qt::ShiftModifier);
    EXPECT_EQ(f.view.editor().selectedText(), QStringLiteral(" Welt\nZwe"));
    // dragging selects from the press to the mouse
    f.mouse(QEvent::MouseButtonPress, p13);
    // The move carries the left button in its buttons state, which makes it a drag; dragging back
    // from (1, 3) to (0, 5) selects the same text as the Shift+click.
    QMouseEvent move(QEvent::MouseMove, p5, f.view.viewport()->mapToGlobal(p5), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(f.view.viewport(), &move);
    f.mouse(QEvent::MouseButtonRelease, p5);
    EXPECT_EQ(f.view.editor().selectedText(), QStringLiteral(" Welt\nZwe"));
    // a double click selects the word
    f.mouse(QEvent::MouseButtonDblClick, f.pointOf(at(1, 10)));
    EXPECT_EQ(f.view.editor().selectedText(), QStringLiteral("Absatz"));
    f.type(QStringLiteral("Satz"));
    EXPECT_EQ(f.text(), QStringLiteral("Hallo Welt|Zweiter Satz"));
}

TEST(WpPagedViewEditing, UndoNeverReachesIntoAReplacedDocument)
{
    ViewFixture f({"alt"});
    f.type(QStringLiteral("xx"));
    // The document is replaced through the rich text after "xx" was typed; the Ctrl+Z that follows
    // must not bring back any of the old text, and the caret is back at the start.
    f.rt.setDocument(document({"neu"}));
    f.key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(f.text(), QStringLiteral("neu"));
    EXPECT_EQ(f.view.editor().caret(), at(0, 0));
}

TEST(WpPagedViewEditing, ReadOnlyViewChangesNothing)
{
    ViewFixture f({"Hallo"});
    // In read-only mode typing, Backspace and paste are all dropped: the text is unchanged,
    // modified stays false and documentChanged is not emitted.
    f.view.setReadOnly(true);
    f.type(QStringLiteral("xy"));
    f.key(Qt::Key_Backspace);
    f.key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(f.text(), QStringLiteral("Hallo"));
    EXPECT_FALSE(f.rt.modified);
    EXPECT_EQ(f.changes, 0);
}

TEST(WpPagedViewEditing, ProtectedDocumentTakesTextOnlyInEditFields)
{
    ViewFixture f({"x"});
    // This document replaces the first one; with protectAllExceptEditFields set, only text inside
    // the edit field, which bodyText shows in braces, takes input.
    f.rt.setDocument(document({"Note: {gut}"}, true));
    f.rt.protectAllExceptEditFields = true;
    // Offset 2 is inside "Note", outside the field, so the "A" is refused.
    f.view.setCaretPosition(at(0, 2));
    f.type(QStringLiteral("A"));
    EXPECT_EQ(f.text(), QStringLiteral("Note: {gut}"));
    // As the expectation shows, End puts the caret at the end of the paragraph while still inside
    // the field, before its closing brace.
    f.key(Qt::Key_End);
    f.type(QStringLiteral("B"));
    EXPECT_EQ(f.text(), QStringLiteral("Note: {gutB}"));
}

TEST(WpPagedViewEditing, PagesAndTheDocumentEndScrollTheCaretIntoView)
{
    // 120 short paragraphs fill several pages at zoom 100; the last, "Absatz 119", is 10
    // characters long, hence at(119, 10).
    QStringList many;
    for (int i = 0; i < 120; ++i)
        many << QStringLiteral("Absatz %1").arg(i);
    ViewFixture f(many);
    f.view.setZoom(100);
    f.key(Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(f.view.editor().caret(), at(119, 10));
    EXPECT_GT(f.view.verticalScrollBar()->value(), 0);
    EXPECT_TRUE(f.view.viewport()->rect().contains(f.view.caretViewportRect().center()));
    EXPECT_GE(f.view.currentPage(), f.view.pageCount() - 2);

    f.key(Qt::Key_Home, Qt::ControlModifier);
    EXPECT_TRUE(f.view.viewport()->rect().contains(f.view.caretViewportRect().center()));
    f.key(Qt::Key_PageDown);
    // path[0] serves as the caret's paragraph number here, as at(paragraph, offset) builds it.
    const int down = f.view.editor().caret().path[0];
    EXPECT_GT(down, 10); // a screen of 600 pixels holds many lines
    EXPECT_TRUE(f.view.viewport()->rect().contains(f.view.caretViewportRect().center()));
    // Shift+PageDown moves further down and keeps a selection from where the caret started.
    f.key(Qt::Key_PageDown, Qt::ShiftModifier);
    EXPECT_GT(f.view.editor().caret().path[0], down);
    EXPECT_TRUE(f.view.editor().hasSelection());
    f.key(Qt::Key_PageUp);
    f.key(Qt::Key_PageUp);
    EXPECT_LT(f.view.editor().caret().path[0], 3);
}

TEST(WpPagedViewEditing, UpAndDownKeepTheColumnOnlyWhileTheyMoveTheCaret)
{
    // Four equal paragraphs, so a column is the same offset in each of them.
    ViewFixture f({"abcdefgh", "abcdefgh", "abcdefgh", "abcdefgh"});
    f.view.setCaretPosition(at(0, 2));
    f.key(Qt::Key_Down);
    EXPECT_EQ(f.view.editor().caret(), at(1, 2));
    // Without the reset the Down after typing would land at (2, 2) instead of (2, 5).
    f.type(QStringLiteral("xyz")); // typing moves the caret: the next Down starts from the new column
    f.key(Qt::Key_Down);
    EXPECT_EQ(f.view.editor().caret(), at(2, 5));
    // End then Shift+Left leaves the caret at 7 with one character selected, and Down still starts
    // from column 7.
    f.key(Qt::Key_End);
    f.key(Qt::Key_Left, Qt::ShiftModifier);
    f.key(Qt::Key_Down);
    EXPECT_EQ(f.view.editor().caret(), at(3, 7));
    // Placing the caret directly also starts a new column: Down from (0, 1) lands at (1, 1).
    f.view.setCaretPosition(at(0, 1));
    f.key(Qt::Key_Down);
    EXPECT_EQ(f.view.editor().caret(), at(1, 1));
}
