// The designer window: selecting, dragging, resizing and nudging objects with mouse and keys, band heights by
// their lower edge, placing and deleting objects from the tool bar, the text editor with its variables, saving
// and the question when a changed template is closed.
#include <gtest/gtest.h>

#include "ReportEngineSupport.h"
#include "TestSupport.h"
#include "platform/ui/RecordingUi.h"
#include "report/view/FrDesignView.h"
#include "report/view/FrMemoTextDialog.h"
#include "report/view/TfrmDesignFR.h"

#include "KeyInput.h"
#include "WidgetInput.h"
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QImage>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolBar>

#include <functional>

using namespace kv;
using namespace kv::report;
using namespace reporttest;

namespace {

// A title band of height 40 holding the memo Kopf at 0,0 sized 300 by 20, then the master data
// band Schueler of height 24 with Name at 10,2 and Ort at 300,2; the rectangles checked below
// start from these values.
const QByteArray kTemplate =
    fr3(band(QStringLiteral("TfrxReportTitle"), QStringLiteral("Titel"), 40,
             memo(QStringLiteral("Kopf"), 0, 0, 300, 20, QStringLiteral("Klassenliste"))) +
        band(QStringLiteral("TfrxMasterData"), QStringLiteral("Schueler"), 24,
             memo(QStringLiteral("Name"), 10, 2, 200, 18, QStringLiteral("[Schueler.Name]")) +
                 memo(QStringLiteral("Ort"), 300, 2, 100, 18, QStringLiteral("[Schueler.Ort]")),
             QString(), 60));

// Members are built in declaration order and destroyed in reverse, so ui and dir exist before
// window is built and outlive it, and dir holds the file before the constructor opens it. The
// window's questions and file choices in these tests are answered and recorded through ui.
struct DesignerWindow : ::testing::Test
{
    DesignerWindow()
    {
        file = dir.filePath(QStringLiteral("Liste.fr3"));
        // A failed write or open is reported here, but setup carries on to the end.
        EXPECT_TRUE(kvtest::writeFile(file, kTemplate));
        EXPECT_TRUE(window.open(file));
        window.resize(1200, 900);
        window.show();
        view = window.view();
    }

    // objectRect is the object's rectangle in view coordinates; its centre is rounded to a whole
    // point because the mouse helpers take QPoint.
    QPoint centre(const FrObjectRef &ref) const { return view->objectRect(ref).center().toPoint(); }
    // Unlike centre, this reads the stored design rectangle from the document, so edits show up
    // here without any view mapping.
    QRectF rect(const FrObjectRef &ref) { return window.document().object(ref)->rect; }

    RecordingUi ui;
    QTemporaryDir dir;
    QString file;
    TfrmDesignFR window;
    FrDesignView *view = nullptr;
    // References are page, band and object index, as the layout lookups below show: Kopf is object
    // 0 of band 0, and Name and Ort are objects 0 and 1 of band 1.
    const FrObjectRef kopf{0, 0, 0};
    const FrObjectRef name{0, 1, 0};
    const FrObjectRef ort{0, 1, 1};
};

} // namespace

TEST_F(DesignerWindow, ClickSelectsShiftAddsAndADragMovesAllAsOneStep)
{
    // A plain click replaces the selection with the object under the point.
    kvtest::mouseClick(view, Qt::LeftButton, {}, centre(name));
    EXPECT_EQ(view->selection(), QList<FrObjectRef>{name});
    // Shift adds to the selection, in click order, instead of replacing it.
    kvtest::mouseClick(view, Qt::LeftButton, Qt::ShiftModifier, centre(ort));
    EXPECT_EQ(view->selection(), (QList<FrObjectRef>{name, ort}));

    const QPoint from = centre(ort);
    // The press lands on Ort, which is already selected, so the drag carries the whole selection;
    // only the last offset of 25,3 decides the end position.
    kvtest::mousePress(view, Qt::LeftButton, {}, from);
    kvtest::mouseMove(view, from + QPoint(10, 1));
    kvtest::mouseMove(view, from + QPoint(25, 3));
    kvtest::mouseRelease(view, Qt::LeftButton, {}, from + QPoint(25, 3));
    // Each object moves by the full 25,3: Name goes from 10,2 to 35,5 and Ort from 300,2 to 325,5,
    // so these checks take one view pixel as one template unit.
    EXPECT_EQ(rect(name), QRectF(35, 5, 200, 18));
    EXPECT_EQ(rect(ort), QRectF(325, 5, 100, 18));

    window.acRueckgaengig->trigger(); // the whole drag is one step
    EXPECT_EQ(rect(name), QRectF(10, 2, 200, 18));
    EXPECT_EQ(rect(ort), QRectF(300, 2, 100, 18));
    // Undoing back to the state just opened also clears the modified flag.
    EXPECT_FALSE(window.document().isModified());
    // Redo reapplies the drag as the same single step.
    window.acWiederherstellen->trigger();
    EXPECT_EQ(rect(ort), QRectF(325, 5, 100, 18));
}

TEST_F(DesignerWindow, ArrowKeysMoveByTheGridFineWithCtrlAndResizeWithShift)
{
    kvtest::mouseClick(view, Qt::LeftButton, {}, centre(kopf));
    // Plain arrows move by gridStep, so right then down takes Kopf from 0,0 to gridStep,gridStep
    // without changing its size.
    kvtest::keyClick(view, Qt::Key_Right);
    kvtest::keyClick(view, Qt::Key_Down);
    EXPECT_EQ(rect(kopf), QRectF(FrDesignView::gridStep, FrDesignView::gridStep, 300, 20));
    // Ctrl makes the step fineStep, which leaves x at gridStep minus fineStep.
    kvtest::keyClick(view, Qt::Key_Left, Qt::ControlModifier);
    EXPECT_EQ(rect(kopf).left(), FrDesignView::gridStep - FrDesignView::fineStep);
    // Shift resizes and keeps the top-left: right widens by gridStep, and up shortens the height
    // by gridStep.
    kvtest::keyClick(view, Qt::Key_Right, Qt::ShiftModifier);
    kvtest::keyClick(view, Qt::Key_Up, Qt::ShiftModifier);
    EXPECT_EQ(rect(kopf).size(), QSizeF(300 + FrDesignView::gridStep, 20 - FrDesignView::gridStep));
    // the inspector shows the place
    EXPECT_EQ(window.sbLinks->value(), rect(kopf).left());
    EXPECT_EQ(window.sbBreite->value(), rect(kopf).width());
}

TEST_F(DesignerWindow, HandlesResizeAndTheLowerEdgeOfABandSetsItsHeight)
{
    kvtest::mouseClick(view, Qt::LeftButton, {}, centre(name));
    // With Name selected, a press on its bottom-right corner resizes it instead of moving it.
    const QPoint corner = view->objectRect(name).bottomRight().toPoint();
    kvtest::mousePress(view, Qt::LeftButton, {}, corner);
    kvtest::mouseMove(view, corner + QPoint(40, 2));
    kvtest::mouseRelease(view, Qt::LeftButton, {}, corner + QPoint(40, 2));
    // The drag of 40,2 grows 200 by 18 to 240 by 20, and the top-left stays at 10,2.
    EXPECT_EQ(rect(name), QRectF(10, 2, 240, 20));

    const QRectF band = view->bandRect(1);
    // A point on the lower edge of band 1, 20 pixels in from its right end, so the press takes the
    // band's edge.
    const QPoint edge(int(band.left() + band.width() - 20), int(band.bottom()));
    kvtest::mousePress(view, Qt::LeftButton, {}, edge);
    // Dragging the edge 16 down takes the height from 24 to 40, and the document, the inspector
    // box and the view's band rectangle all show 40.
    kvtest::mouseMove(view, edge + QPoint(0, 16));
    kvtest::mouseRelease(view, Qt::LeftButton, {}, edge + QPoint(0, 16));
    EXPECT_EQ(window.document().band(0, 1)->height, 40);
    EXPECT_EQ(window.sbBereichHoehe->value(), 40);
    EXPECT_EQ(view->bandRect(1).height(), 40);
}

TEST_F(DesignerWindow, ToolsPlaceEachKindWhereClickedAndDeleteRemovesThem)
{
    // A 30 by 20 image saved as PNG; ui hands its path to the file choice made for the picture
    // tool, and allAnswersUsed later confirms that choice was made.
    QImage picture(30, 20, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    const QString pictureFile = dir.filePath(QStringLiteral("logo.png"));
    ASSERT_TRUE(picture.save(pictureFile));
    ui.answerFile(pictureFile);

    // Click points are the title band's top-left plus each case's offset, and the placed object's
    // position must equal that offset.
    const QRectF title = view->bandRect(0);
    struct Case
    {
        QAction *tool;
        FrObject::Kind kind;
        QPointF at;
    } cases[] = {
        {window.acText, FrObject::Kind::Memo, {400, 4}},
        {window.acLinie, FrObject::Kind::Line, {10, 30}},
        {window.acBild, FrObject::Kind::Picture, {600, 2}},
        {window.acCheckbox, FrObject::Kind::CheckBox, {560, 10}},
    };
    // The title band already holds Kopf, so the count starts at one and each click must add
    // exactly one.
    int count = 1;
    for (const Case &c : cases) {
        c.tool->trigger();
        kvtest::mouseClick(view, Qt::LeftButton, {}, (title.topLeft() + c.at).toPoint());
        ASSERT_EQ(window.document().layout().pages[0].bands[0].objects.size(), ++count);
        const FrObject &added = window.document().layout().pages[0].bands[0].objects.last();
        EXPECT_EQ(added.kind, c.kind);
        EXPECT_EQ(added.rect.topLeft(), c.at);
        // The new object, last in the band at index count - 1, becomes the only selection.
        EXPECT_EQ(view->selection(), (QList<FrObjectRef>{FrObjectRef{0, 0, count - 1}}));
        EXPECT_FALSE(c.tool->isChecked()); // one object per click of the tool
    }
    // Band 0 now holds Kopf, the memo, the line, the picture and the check box, so index 3 is the
    // picture, sized from the 30 by 20 file.
    EXPECT_EQ(window.document().layout().pages[0].bands[0].objects[3].picture.size(), QSize(30, 20));
    EXPECT_TRUE(ui.allAnswersUsed());

    // Indices 1 and 3 are the new memo and the picture.
    view->setSelection({FrObjectRef{0, 0, 1}, FrObjectRef{0, 0, 3}});
    window.acLoeschen->trigger();
    QStringList left;
    for (const FrObject &o : window.document().layout().pages[0].bands[0].objects)
        left.append(o.name);
    // The remaining objects keep their order, and new objects are named by kind and a running
    // number, as Line1 and CheckBox1 show.
    EXPECT_EQ(left, (QStringList{QStringLiteral("Kopf"), QStringLiteral("Line1"), QStringLiteral("CheckBox1")}));
    // CheckBox1 now sits at index 2; selecting it and pressing Delete leaves only Kopf and Line1.
    kvtest::mouseClick(view, Qt::LeftButton, {}, centre(FrObjectRef{0, 0, 2}));
    kvtest::keyClick(view, Qt::Key_Delete);
    EXPECT_EQ(window.document().layout().pages[0].bands[0].objects.size(), 2);
}

TEST_F(DesignerWindow, DoubleClickEditsTheTextWithTheVariableList)
{
    // execTextDialog stands in for running the text editor, and the window applies the editor's
    // text only when it returns true. This one appends a comma and a space at the end, then
    // inserts the chosen variable at the cursor.
    window.execTextDialog = [](FrMemoTextDialog &dialog) {
        const QList<QListWidgetItem *> found =
            dialog.lbVariablen->findItems(QStringLiteral("Schueler.Vorname"), Qt::MatchExactly);
        EXPECT_EQ(found.size(), 1);
        EXPECT_EQ(dialog.edText->toPlainText(), QStringLiteral("[Schueler.Name]"));
        dialog.edText->moveCursor(QTextCursor::End);
        dialog.edText->insertPlainText(QStringLiteral(", "));
        dialog.lbVariablen->setCurrentItem(found.value(0));
        dialog.btEinfuegen->click();
        return true;
    };
    // A double click on Name opens the editor with the memo's current text.
    kvtest::mouseDClick(view, Qt::LeftButton, {}, centre(name));
    EXPECT_EQ(window.document().object(name)->text, QStringLiteral("[Schueler.Name], [Schueler.Vorname]"));
    // reportVariables is static and also lists names from other data sources, and plain Datum.
    for (const char *variable : {"Zeugnis.Klasse", "Schule.Schulname1", "Auswahl.Halbjahr", "Datum"})
        EXPECT_TRUE(FrMemoTextDialog::reportVariables().contains(QLatin1String(variable))) << variable;
}

TEST_F(DesignerWindow, EnterInABoxOfTheInspectorTakesTheValueAndOpensNothing)
{
    // Counts the editors that are opened; Return in a box must open none.
    int textDialogs = 0;
    window.execTextDialog = [&](FrMemoTextDialog &) {
        ++textDialogs;
        return false;
    };
    struct Case
    {
        QDoubleSpinBox *box;
        QString typed;
        std::function<double()> value;
    } cases[] = {
        {window.sbLinks, QStringLiteral("50"), [&] { return rect(name).left(); }},
        {window.sbBreite, QStringLiteral("120"), [&] { return rect(name).width(); }},
        {window.sbBereichHoehe, QStringLiteral("30"), [&] { return window.document().band(0, 1)->height; }},
    };
    // The window must be active so that keyboard input reaches the boxes.
    window.activateWindow();
    for (const Case &c : cases) {
        // Name is selected again in each round, so every box edits that object, or its band for
        // the band height.
        kvtest::mouseClick(view, Qt::LeftButton, {}, centre(name));
        c.box->setFocus();
        // Selecting everything first makes the typed text replace the old value instead of
        // extending it.
        c.box->selectAll();
        textedittest::typeText(c.box, c.typed);
        textedittest::pressKey(c.box, Qt::Key_Return, QStringLiteral("\r"));
        // The value reaches the document at once; for example, 50 typed into sbLinks puts Name's
        // left edge at 50.
        EXPECT_EQ(c.value(), c.typed.toDouble()) << c.box->objectName().toStdString();
    }
    EXPECT_EQ(textDialogs, 0);
    // Return is taken by the box and does not close the window.
    EXPECT_TRUE(window.isVisible());
}

// A value typed into the inspector and not yet confirmed with Enter is the teacher's last edit: the tool bar's
// "Speichern" (which leaves the keyboard in the box) and closing the window take it.
TEST_F(DesignerWindow, ATypedValueNotYetConfirmedIsSavedAndAskedAboutOnClosing)
{
    window.activateWindow();
    // Types a left position for Name without Enter, so the value so far exists only in the box.
    auto typeLeft = [&](const QString &value) {
        kvtest::mouseClick(view, Qt::LeftButton, {}, centre(name));
        window.sbLinks->setFocus();
        window.sbLinks->selectAll();
        textedittest::typeText(window.sbLinks, value);
    };
    typeLeft(QStringLiteral("77"));
    // The real tool bar button is clicked rather than the action being triggered, so focus leaves
    // the box by the same path a mouse click takes.
    QWidget *saveButton = window.tbDesign->widgetForAction(window.acSpeichern);
    kvtest::mouseClick(saveButton, Qt::LeftButton, {}, saveButton->rect().center());
    // Saving first takes the pending 77 into the document and then writes it, so the file holds
    // Left="77" and the box still shows 77.
    EXPECT_EQ(rect(name).left(), 77);
    EXPECT_TRUE(kvtest::readFile(file).contains("Left=\"77\""));
    EXPECT_EQ(window.sbLinks->value(), 77);

    typeLeft(QStringLiteral("90"));
    ui.answer(101); // "Nicht speichern"
    // The pending 90 counts as a change, so closing asks the save question once, and the queued
    // answer lets the window close.
    window.close();
    ASSERT_EQ(ui.asked().size(), 1);
    EXPECT_EQ(ui.asked()[0].instruction, QStringLiteral("Änderungen speichern?"));
    EXPECT_FALSE(window.isVisible());
}

TEST_F(DesignerWindow, TabLeavesTheTextBoxOfTheTextEditor)
{
    QString afterTab;
    QString focusAfterTab;
    // Shows the editor, presses Tab in its text box, records the text and the focused widget, then
    // rejects.
    window.execTextDialog = [&](FrMemoTextDialog &dialog) {
        dialog.show();
        dialog.activateWindow();
        dialog.edText->setFocus();
        textedittest::pressKey(dialog.edText, Qt::Key_Tab, QStringLiteral("\t"));
        afterTab = dialog.edText->toPlainText();
        focusAfterTab = dialog.focusWidget() ? dialog.focusWidget()->objectName() : QString();
        return false;
    };
    kvtest::mouseDClick(view, Qt::LeftButton, {}, centre(name));
    // No tab character went into the text, and focus moved on to the variable list.
    EXPECT_EQ(afterTab, QStringLiteral("[Schueler.Name]"));
    EXPECT_EQ(focusAfterTab, QStringLiteral("lbVariablen"));
    // The editor returned false, so the memo's text is unchanged.
    EXPECT_EQ(window.document().object(name)->text, QStringLiteral("[Schueler.Name]"));
}

TEST_F(DesignerWindow, EnterInTheVariableListInsertsTheVariableAndKeepsTheEditorOpen)
{
    bool openAfterEnter = false;
    // Enter on a list item inserts the variable while the dialog stays visible and not accepted;
    // returning true then applies the text.
    window.execTextDialog = [&](FrMemoTextDialog &dialog) {
        dialog.show();
        dialog.activateWindow();
        dialog.lbVariablen->setFocus();
        dialog.lbVariablen->setCurrentItem(
            dialog.lbVariablen->findItems(QStringLiteral("Schueler.Vorname"), Qt::MatchExactly).value(0));
        textedittest::pressKey(dialog.lbVariablen, Qt::Key_Return, QStringLiteral("\r"));
        openAfterEnter = dialog.isVisible() && dialog.result() != QDialog::Accepted;
        return true;
    };
    kvtest::mouseDClick(view, Qt::LeftButton, {}, centre(name));
    EXPECT_TRUE(openAfterEnter);
    // The cursor was never moved, so the variable lands directly after the existing text.
    EXPECT_EQ(window.document().object(name)->text, QStringLiteral("[Schueler.Name][Schueler.Vorname]"));
}

TEST_F(DesignerWindow, EscOnThePageFirstClearsTheSelectionThenClosesTheWindow)
{
    kvtest::mouseClick(view, Qt::LeftButton, {}, centre(name));
    // The first Escape only empties the selection.
    kvtest::keyClick(view, Qt::Key_Escape);
    EXPECT_TRUE(view->selection().isEmpty());
    EXPECT_TRUE(window.isVisible());
    // With nothing selected, Escape closes the window.
    kvtest::keyClick(view, Qt::Key_Escape);
    EXPECT_FALSE(window.isVisible());
    EXPECT_TRUE(ui.asked().isEmpty()); // nothing changed: no question
}

TEST_F(DesignerWindow, TheInspectorSetsFontAlignmentFrameAndRotationOfTheSelection)
{
    // Both memos are selected, so each inspector control applies to both and Kopf stays as it was.
    view->setSelection({name, ort});
    window.cbFett->setChecked(true);
    // Per the checks below, index 2 of the alignment box gives right alignment and index 1 of the
    // rotation box gives 90 degrees.
    window.cbHorizontal->setCurrentIndex(2);
    window.cbRahmenUnten->setChecked(true);
    window.cbDrehung->setCurrentIndex(1);
    for (const FrObjectRef &ref : {name, ort}) {
        const FrObject *o = window.document().object(ref);
        EXPECT_TRUE(o->font.bold());
        // the font box may show a substitute for a font not installed; bold alone keeps the template's font
        EXPECT_EQ(o->font.family(), QStringLiteral("Arial"));
        EXPECT_EQ(o->hAlign, Qt::AlignRight);
        EXPECT_EQ(o->frameSides, int(FrObject::FrameBottom));
        EXPECT_EQ(o->rotation, 90);
    }
    EXPECT_FALSE(window.document().object(kopf)->font.bold());
    window.acRueckgaengig->trigger(); // each inspector change is one step for the whole selection
    // Only the last change, the rotation, is undone, on both objects at once; the frame set before
    // it stays.
    EXPECT_EQ(window.document().object(name)->rotation, 0);
    EXPECT_EQ(window.document().object(ort)->rotation, 0);
    EXPECT_EQ(window.document().object(ort)->frameSides, int(FrObject::FrameBottom));
}

TEST_F(DesignerWindow, ClosingAChangedTemplateAsksToSave)
{
    // Changing the text directly through the document marks it modified, so each close below asks
    // the question.
    window.document().setText(kopf, QStringLiteral("Neue Liste"));
    struct Case
    {
        int answer;
        bool closes;
        bool saved;
    } cases[] = {{102, false, false}, {101, true, false}};
    for (const Case &c : cases) {
        // The window is shown again because a case may have closed it, and ui forgets the
        // questions asked before.
        window.show();
        ui.clear();
        ui.answer(c.answer);
        window.close();
        ASSERT_EQ(ui.asked().size(), 1);
        EXPECT_EQ(ui.asked()[0].instruction, QStringLiteral("Änderungen speichern?"));
        EXPECT_EQ(window.isVisible(), !c.closes) << c.answer;
        EXPECT_EQ(kvtest::readFile(file), kTemplate);
    }
    // "Speichern" that fails (a folder now stands where the file was) keeps the window and the changes
    ASSERT_TRUE(QFile::remove(file) && QDir().mkdir(file));
    window.show();
    ui.clear();
    // Answer 100 chooses saving; the failure keeps the window open and the document modified.
    ui.answer(100);
    window.close();
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(window.document().isModified());
    EXPECT_EQ(ui.asked().size(), 2); // the question and the message naming the failure
    // With the folder gone, the same answer saves and closes.
    ASSERT_TRUE(QDir().rmdir(file));

    window.show();
    ui.clear();
    ui.answer(100);
    window.close();
    EXPECT_FALSE(window.isVisible());
    EXPECT_TRUE(window.wasSaved());
    EXPECT_TRUE(kvtest::readFile(file).contains("Text=\"Neue Liste\""));
    // unchanged: no question
    window.show();
    ui.clear();
    window.close();
    EXPECT_TRUE(ui.asked().isEmpty());
}

// Shows the shipped class list in the designer with one object selected, next to the text editor
// holding a variable, so both can be looked at.
TEST(DesignerLook, AClassListAndTheTextEditor)
{
    // pictures to look at when KV_DIALOG_PICTURES names a folder
    RecordingUi ui;
    TfrmDesignFR window;
    ASSERT_TRUE(window.open(kvtest::dataPath(QStringLiteral("report/Klassenliste.fr3"))));
    window.resize(1200, 800);
    window.show();
    window.view()->setSelection({FrObjectRef{0, 0, 0}});
    FrMemoTextDialog text;
    text.setText(QStringLiteral("Klasse [Zeugnis.Klasse]"));
    text.show();
    // Processing events lets both windows lay out and paint before they are grabbed.
    QApplication::processEvents();
    const QString folder = qEnvironmentVariable("KV_DIALOG_PICTURES");
    const QImage shot = window.grab().toImage();
    EXPECT_FALSE(shot.isNull());
    // Pictures are written only when the variable names a folder; the grab is checked in every
    // run.
    if (!folder.isEmpty()) {
        shot.save(folder + QStringLiteral("/designer.png"));
        text.grab().save(folder + QStringLiteral("/designer-text.png"));
    }
}
