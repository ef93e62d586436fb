// The string grid: fixed panes, zero-size hiding, editing with refused values, sorting and mark drawings.
#include "platform/grid/GridView.h"
#include "ModalHelper.h"
#include "WidgetInput.h"
#include "platform/grid/GridBalloon.h"
#include "platform/grid/GridDelegate.h"
#include "platform/grid/GridHeaderView.h"
#include "platform/grid/GridModel.h"
#include "platform/grid/GridSort.h"
#include "platform/grid/GridTableView.h"
#include "platform/grid/SimpleGridSource.h"

#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>

#include <gtest/gtest.h>

using namespace kv;

namespace {

void typeInto(QWidget *editor, const QString &text, int key = Qt::Key_Return)
{
    GridDelegate::setEditorText(editor, text);
    QWidget *target = editor;
    if (auto *combo = qobject_cast<QComboBox *>(editor))
        target = combo->lineEdit();
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
}

struct Fixture
{
    SimpleGridSource src{5, 6};
    GridView view;
    Fixture()
    {
        for (int c = 0; c < 5; ++c)
            src.setText(c, 0, QStringLiteral("T%1").arg(c));
        src.setColumnWidth(1, 0);
        src.setRowHeight(1, 0);
        view.setSource(&src);
        view.setFixed(2, 2);
        GridHooks hooks;
        hooks.canEdit = [](int col, int) { return col != 4; };
        hooks.editorKind = [](int col, int) { return col == 3 ? GridEditorKind::Combo : GridEditorKind::Text; };
        hooks.validate = [](int, int, QString &value, GridNotice &notice) {
            if (value == QStringLiteral("7")) {
                notice = {QStringLiteral("Stopp!"), QStringLiteral("ungültige Zeugnisnote")};
                return false;
            }
            return true;
        };
        view.setHooks(hooks);
        view.resize(600, 300);
        view.show();
    }
};

} // namespace

TEST(GridView, FixedPaneHoldsFixedColumnsAndZeroWidthHides)
{
    Fixture f;
    EXPECT_EQ(f.view.model()->rowCount(), 4); // source rows below the two fixed rows
    EXPECT_EQ(f.view.model()->headerData(2, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("T2"));
    EXPECT_FALSE(f.view.fixedView()->isColumnHidden(0));
    EXPECT_TRUE(f.view.fixedView()->isColumnHidden(1)); // width 0
    EXPECT_TRUE(f.view.fixedView()->isColumnHidden(2)); // scrolls
    EXPECT_TRUE(f.view.bodyView()->isColumnHidden(0));
    EXPECT_FALSE(f.view.bodyView()->isColumnHidden(2));
    f.view.setColumnWidth(2, 0);
    EXPECT_TRUE(f.view.bodyView()->isColumnHidden(2));
    f.src.setRowHeight(3, 0);
    f.view.refresh();
    EXPECT_TRUE(f.view.bodyView()->isRowHidden(1)); // source row 3
    // Fixed cells are neither selectable nor editable.
    EXPECT_FALSE(f.view.model()->flags(f.view.model()->index(0, 0)) & Qt::ItemIsSelectable);
    EXPECT_TRUE(f.view.model()->flags(f.view.model()->index(0, 2)) & Qt::ItemIsEditable);
    EXPECT_FALSE(f.view.model()->flags(f.view.model()->index(0, 4)) & Qt::ItemIsEditable);
}

TEST(GridView, RefusedValueKeepsEditorOpenAndShowsNotice)
{
    for (int col : {2, 3}) { // line editor and combo editor
        Fixture f;
        f.view.setCurrentCell(col, 2);
        f.view.editCurrent();
        ASSERT_NE(f.view.editor(), nullptr);
        EXPECT_EQ(qobject_cast<QComboBox *>(f.view.editor()) != nullptr, col == 3);
        typeInto(f.view.editor(), QStringLiteral("7"));
        EXPECT_NE(f.view.editor(), nullptr) << col;
        EXPECT_EQ(f.view.lastNotice().title, QStringLiteral("Stopp!"));
        EXPECT_EQ(f.view.lastNotice().text, QStringLiteral("ungültige Zeugnisnote"));
        EXPECT_EQ(f.view.balloon()->title(), QStringLiteral("Stopp!"));
        EXPECT_TRUE(f.src.text(col, 2).isEmpty());
        EXPECT_FALSE(f.view.commitEdit());
        EXPECT_EQ(f.view.currentRow(), 2);

        typeInto(f.view.editor(), QStringLiteral("6"));
        EXPECT_EQ(f.src.text(col, 2), QStringLiteral("6"));
        EXPECT_EQ(f.view.currentRow(), 3) << "Enter moves down";
    }
}

// A row change while a cell is being edited (a dialog stepping through the pupils, a click on another row) stores
// the value typed and makes the chosen cell current; only Enter steps on to the row below.
TEST(GridView, ChangingTheRowWhileEditingKeepsTheCellChosen)
{
    Fixture f;
    f.view.setCurrentCell(2, 2);
    ASSERT_NE(f.view.editor(), nullptr);
    GridDelegate::setEditorText(f.view.editor(), QStringLiteral("3"));
    f.view.setCurrentCell(2, 4);
    EXPECT_EQ(f.view.currentRow(), 4);
    EXPECT_EQ(f.src.text(2, 2), QStringLiteral("3"));

    ASSERT_NE(f.view.editor(), nullptr);
    QTableView *body = f.view.bodyView();
    const QRect cell = body->visualRect(f.view.model()->index(f.view.model()->toModelRow(3), 2));
    kvtest::mouseClick(body->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(f.view.currentRow(), 3);
    EXPECT_EQ(f.view.currentCol(), 2);
}

TEST(GridView, TypedCharacterOnCellWithoutEditorIsReported)
{
    Fixture f;
    QString typed;
    QObject::connect(&f.view, &GridView::keyTyped, [&](const QString &t) { typed += t; });
    f.view.setCurrentCell(4, 2);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    QApplication::sendEvent(f.view.bodyView(), &press);
    EXPECT_EQ(typed, QStringLiteral("a"));
    EXPECT_EQ(f.view.editor(), nullptr);
}

// A right click or the menu key on the cell being edited opens the grid's own menu for that cell, as on any other
// cell; the editor's cut-and-paste menu took its place there.
TEST(GridView, ContextMenuOnTheCellBeingEditedIsTheGridMenu)
{
    for (int col : {2, 3}) { // line editor and combo editor
        for (auto reason : {QContextMenuEvent::Mouse, QContextMenuEvent::Keyboard}) {
            Fixture f;
            int menuCol = -1;
            int menuRow = -1;
            QObject::connect(&f.view, &GridView::contextMenuRequested, [&](int c, int r, const QPoint &) {
                menuCol = c;
                menuRow = r;
            });
            f.view.setCurrentCell(col, 3);
            ASSERT_NE(f.view.editor(), nullptr);
            QWidget *target = f.view.editor();
            if (auto *combo = qobject_cast<QComboBox *>(target))
                target = combo->lineEdit();
            const QPoint at = target->rect().center();
            QContextMenuEvent event(reason, at, target->mapToGlobal(at));
            QApplication::sendEvent(target, &event);
            EXPECT_EQ(menuCol, col) << col << ' ' << int(reason);
            EXPECT_EQ(menuRow, 3) << col << ' ' << int(reason);
            for (QWidget *w : QApplication::topLevelWidgets())
                EXPECT_FALSE(qobject_cast<QMenu *>(w) && w->isVisible()) << "the editor's own menu opened";
        }
    }
}

// Delete and Backspace empty the current cell also when its editor was closed (Esc, a code set from the menu, a
// row resized): the editor opens with the whole value marked and the key removes it.
TEST(GridView, DeleteAndBackspaceEmptyTheCurrentCellWithoutAnOpenEditor)
{
    for (int col : {2, 3}) { // line editor and combo editor
        for (int key : {int(Qt::Key_Delete), int(Qt::Key_Backspace)}) {
            Fixture f;
            f.src.setText(col, 2, QStringLiteral("5"));
            f.view.refresh();
            f.view.setCurrentCell(col, 2);
            f.view.cancelEdit();
            ASSERT_EQ(f.view.editor(), nullptr);
            const QString text = key == Qt::Key_Delete ? QStringLiteral("\x7f") : QStringLiteral("\b");
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
            QApplication::sendEvent(f.view.bodyView(), &press);
            ASSERT_NE(f.view.editor(), nullptr) << col << ' ' << key;
            EXPECT_TRUE(GridDelegate::editorText(f.view.editor()).isEmpty()) << col << ' ' << key;
            EXPECT_TRUE(f.view.commitEdit());
            EXPECT_TRUE(f.src.text(col, 2).isEmpty()) << col << ' ' << key;
        }
    }
    // A cell without an in-place editor stays as it is.
    Fixture f;
    f.src.setText(4, 2, QStringLiteral("Text"));
    f.view.refresh();
    f.view.setCurrentCell(4, 2);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier, QStringLiteral("\x7f"));
    QApplication::sendEvent(f.view.bodyView(), &press);
    EXPECT_EQ(f.view.editor(), nullptr);
    EXPECT_EQ(f.src.text(4, 2), QStringLiteral("Text"));
}

// The arrow and page keys move through the table from every cell being edited, the subject-name cells with their
// combo box included.
TEST(GridView, ArrowKeysMoveTheCursorFromEveryEditor)
{
    for (int col : {2, 3}) { // line editor and combo editor
        Fixture f;
        f.view.setCurrentCell(col, 2);
        // The keyboard focus rests on the combo box, which hands typed text on to its line edit.
        const auto press = [&](int key, bool toLineEdit = false) {
            QWidget *target = f.view.editor();
            ASSERT_NE(target, nullptr) << col;
            if (auto *combo = qobject_cast<QComboBox *>(target); combo && toLineEdit)
                target = combo->lineEdit();
            kvtest::keyClick(target, key);
        };
        press(Qt::Key_Down);
        EXPECT_EQ(f.view.currentRow(), 3) << col;
        press(Qt::Key_Down);
        press(Qt::Key_Up, true);
        EXPECT_EQ(f.view.currentRow(), 3) << col;
        press(Qt::Key_PageDown);
        EXPECT_EQ(f.view.currentRow(), 5) << col;
        EXPECT_EQ(f.view.currentCol(), col);
    }
}

// With the editor always open, the left and right keys (and Home and End) leave the cell at the ends of its text (also
// when the whole text is selected, as after a click) and move the caret inside it; what was typed is kept.
TEST(GridView, LeftAndRightKeysLeaveTheEditorAtItsEnds)
{
    Fixture f;
    f.src.setText(2, 2, QStringLiteral("2"));
    f.view.setCurrentCell(2, 2);
    auto *line = qobject_cast<QLineEdit *>(f.view.editor());
    ASSERT_NE(line, nullptr);
    line->selectAll();
    kvtest::keyClick(line, Qt::Key_Right);
    EXPECT_EQ(f.view.currentCol(), 3) << "whole text selected";

    f.view.setCurrentCell(2, 3);
    line = qobject_cast<QLineEdit *>(f.view.editor());
    ASSERT_NE(line, nullptr);
    line->setText(QStringLiteral("12"));
    line->setCursorPosition(1);
    kvtest::keyClick(line, Qt::Key_Right);
    EXPECT_EQ(f.view.currentCol(), 2) << "inside the text the caret moves";
    EXPECT_EQ(line->cursorPosition(), 2);
    kvtest::keyClick(line, Qt::Key_Left);
    kvtest::keyClick(line, Qt::Key_Left);
    EXPECT_EQ(f.view.currentCol(), 2);
    kvtest::keyClick(line, Qt::Key_End);
    kvtest::keyClick(line, Qt::Key_Right);
    EXPECT_EQ(f.view.currentCol(), 3);
    EXPECT_EQ(f.view.currentRow(), 3);
    EXPECT_EQ(f.src.text(2, 3), QStringLiteral("12"));

    // Back from the subject-name cell, whose combo box hands the keys to its line edit.
    auto *combo = qobject_cast<QComboBox *>(f.view.editor());
    ASSERT_NE(combo, nullptr);
    combo->lineEdit()->setCursorPosition(0);
    combo->lineEdit()->deselect();
    kvtest::keyClick(combo->lineEdit(), Qt::Key_Left);
    EXPECT_EQ(f.view.currentCol(), 2);

    // End and Home leave the cell the same way, for the last and the first column of the row.
    line = qobject_cast<QLineEdit *>(f.view.editor());
    ASSERT_NE(line, nullptr);
    line->setText(QStringLiteral("5"));
    line->setCursorPosition(0);
    kvtest::keyClick(line, Qt::Key_End);
    EXPECT_EQ(f.view.currentCol(), 2);
    kvtest::keyClick(line, Qt::Key_End);
    EXPECT_EQ(f.view.currentCol(), 4);
    EXPECT_EQ(f.src.text(2, 3), QStringLiteral("5"));
    f.view.setCurrentCell(3, 3);
    combo = qobject_cast<QComboBox *>(f.view.editor());
    ASSERT_NE(combo, nullptr);
    combo->lineEdit()->selectAll();
    kvtest::keyClick(combo->lineEdit(), Qt::Key_Home);
    EXPECT_EQ(f.view.currentCol(), 2);

    // A refused value keeps the cell.
    line = qobject_cast<QLineEdit *>(f.view.editor());
    ASSERT_NE(line, nullptr);
    line->setText(QStringLiteral("7"));
    kvtest::keyClick(line, Qt::Key_Right);
    EXPECT_EQ(f.view.currentCol(), 2);
    EXPECT_NE(f.view.editor(), nullptr);
}

// Titles wider than their column break at blanks, and inside a word only where the word alone is too wide; no
// character is lost and every line fits.
TEST(GridHeaderView, WrapTitleKeepsEveryCharacterWithinTheWidth)
{
    const QFontMetrics fm(QFont(QStringLiteral("Arial"), 12));
    const int wide = fm.horizontalAdvance(QStringLiteral("Fehlstunden (Gesamt)"));
    EXPECT_EQ(GridHeaderView::wrapTitle(QStringLiteral("Fehlstunden (Gesamt)"), fm, wide),
              QStringList{QStringLiteral("Fehlstunden (Gesamt)")});
    EXPECT_EQ(GridHeaderView::wrapTitle(QStringLiteral("Fehlstunden (Gesamt)"), fm,
                                        fm.horizontalAdvance(QStringLiteral("Fehlstunden"))),
              QStringList({QStringLiteral("Fehlstunden"), QStringLiteral("(Gesamt)")}));
    EXPECT_EQ(GridHeaderView::wrapTitle(QStringLiteral("DE\nNote"), fm, wide),
              QStringList({QStringLiteral("DE"), QStringLiteral("Note")}));
    EXPECT_EQ(GridHeaderView::wrapTitle(QString(), fm, 10), QStringList{QString()});
    for (int width : {30, 12, 1}) {
        const QStringList lines = GridHeaderView::wrapTitle(QStringLiteral("Arbeitsverhalten"), fm, width);
        EXPECT_EQ(lines.join(QString()), QStringLiteral("Arbeitsverhalten")) << width;
        for (const QString &line : lines) {
            EXPECT_FALSE(line.isEmpty());
            EXPECT_TRUE(line.size() == 1 || fm.horizontalAdvance(line) <= width) << width << qPrintable(line);
        }
    }
}

TEST(GridSort, RecognisesNumbersDatesAndText)
{
    const struct
    {
        const char *a;
        const char *b;
        int sign;
    } cases[] = {
        {"9", "10", -1},        {"2,5", "10", -1}, {"01.02.2010", "15.01.2011", -1}, {"31.12.2009", "01.01.2010", -1},
        {"Müller", "Meier", 1}, {"", "a", -1},     {"äpfel", "Birne", -1},           {"b", "B", 1},
    };
    for (const auto &c : cases) {
        const int r = GridSort::compareCells(QString::fromUtf8(c.a), QString::fromUtf8(c.b));
        EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.a << " / " << c.b;
    }
}

TEST(GridSort, SortsOnlyBelowTheFirstRowAndMovesMarks)
{
    SimpleGridSource src(2, 6);
    const char *names[] = {"Kopf", "z", "Zoe", "Anton", "Bert", "Anton"};
    for (int r = 0; r < 6; ++r) {
        src.setText(0, r, QString::fromLatin1(names[r]));
        src.setText(1, r, QString::number(r));
    }
    src.setMark(1, 3, 99);
    GridSort::sortRows(src, 2, {0});
    EXPECT_EQ(src.text(0, 0), QStringLiteral("Kopf"));
    EXPECT_EQ(src.text(0, 1), QStringLiteral("z"));
    QStringList order;
    for (int r = 2; r < 6; ++r)
        order << src.text(1, r);
    EXPECT_EQ(order, QStringList({"3", "5", "4", "2"})); // stable for the two "Anton"
    EXPECT_EQ(src.mark(1, 2), 99);
}

TEST(GridDelegate, MarkDrawings)
{
    const QRect cell(0, 0, 40, 22);
    auto draw = [&](int mark) {
        QImage img(40, 22, QImage::Format_RGB32);
        img.fill(Qt::white);
        QPainter p(&img);
        GridDelegate::paintMark(&p, cell, mark);
        return img;
    };
    const QRgb grey = QColor(Qt::gray).rgb();
    const QImage m1 = draw(1), m2 = draw(2), m99 = draw(99), m0 = draw(0);
    EXPECT_EQ(m1.pixel(37, 2), grey);
    EXPECT_NE(m1.pixel(37, 19), grey);
    EXPECT_EQ(m2.pixel(37, 19), grey);
    EXPECT_NE(m2.pixel(37, 2), grey);
    EXPECT_EQ(m99.pixel(37, 10), grey);
    EXPECT_NE(m99.pixel(37, 14), grey);
    EXPECT_NE(m99.pixel(33, 2), grey); // 6 pixels wide only
    EXPECT_NE(m0.pixel(37, 2), grey);
}
