// The floating module picker of the text-field editor: opened by " Textbausteine" and F11, it inserts the
// chosen modules at the caret with the variables replaced for the pupil on screen; the right mouse button on
// the same button opens the collection editor.
#include "KeyInput.h"
#include "TextEditFixture.h"
#include "textmodules/ui/TextFieldMemo.h"
#include "textmodules/ui/TfrmTBSelectWPT.h"
#include "textmodules/ui/TfrmTBTabelle.h"

#include <QComboBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabBar>
#include <QTableWidget>
#include <QTextCursor>
#include <QToolButton>

using namespace textedittest;

namespace {

// Ticks the picker's row of code and presses "Übernehmen".
void choose(TfrmTBSelectWPT *picker, const QString &code)
{
    for (int r = 0; r < picker->sgTB->rowCount(); ++r)
        if (picker->rowModule(r) && picker->rowModule(r)->Kuerzel == code)
            picker->setTicked(r, true);
    picker->btOK->click();
}

QStringList pickerCodes(TfrmTBSelectWPT *picker)
{
    QStringList codes;
    for (int r = 0; r < picker->sgTB->rowCount(); ++r)
        codes << picker->rowModule(r)->Kuerzel;
    return codes;
}

} // namespace

TEST_F(TextEditTest, PickerInsertsTheChosenModuleForEachPupilAtTheCaret)
{
    ASSERT_TRUE(Textbausteine().SaveToFile().ok); // the picker reads the collection from its file
    doc.SetCell(bemCol, row(2), QStringLiteral("Jonas lernt. "));
    TfrmTextfeldEdit editor(doc);
    runEditor(editor, bemCol, row(2), [&](TfrmTextfeldEdit &e) {
        ASSERT_TRUE(e.btTextbau->isEnabled());
        e.eMemo->moveCursor(QTextCursor::End);
        pressKey(e.eMemo, Qt::Key_F11);
        TfrmTBSelectWPT *picker = e.Picker;
        ASSERT_NE(picker, nullptr);
        EXPECT_TRUE(picker->isVisible());
        EXPECT_EQ(pickerCodes(picker).size(), 2) << "no area on this column: every module";
        choose(picker, QStringLiteral("LOB"));
        EXPECT_EQ(e.eMemo->toPlainText(), QStringLiteral("Jonas lernt. Er war sehr hilfsbereit."));
        EXPECT_TRUE(e.eMemo->document()->isModified());
        EXPECT_FALSE(picker->isVisible()) << "without the pin the picker closes after inserting";

        // The next pupil is a girl; the same picker comes back, pinned it stays open and unticks its rows.
        e.btNextClick();
        EXPECT_EQ(doc.GetCell(bemCol, row(2)), QStringLiteral("Jonas lernt. Er war sehr hilfsbereit."));
        e.btTextbau->click();
        EXPECT_EQ(e.Picker, picker);
        picker->btCloseAfterInsert->setChecked(true);
        choose(picker, QStringLiteral("LOB"));
        EXPECT_TRUE(picker->isVisible());
        EXPECT_TRUE(picker->GetSelectedKuerzel().isEmpty());
        EXPECT_EQ(e.eMemo->toPlainText(), QStringLiteral("Sie war sehr hilfsbereit."));

        // A tab change keeps the inserted text; the open picker follows the new column's area.
        e.tab->setCurrentIndex(0);
        EXPECT_EQ(doc.GetCell(bemCol, row(3)), QStringLiteral("Sie war sehr hilfsbereit."));
        EXPECT_EQ(picker->cbBereich->currentText(), QStringLiteral("AV"));
        EXPECT_EQ(pickerCodes(picker), QStringList{QStringLiteral("AV1")});
        choose(picker, QStringLiteral("AV1"));
        EXPECT_EQ(e.eMemo->toPlainText(), QStringLiteral("Mia arbeitete stets sehr sorgf\u00e4ltig."));
        e.HidePicker();
        EXPECT_FALSE(picker->isVisible());
    });
    EXPECT_EQ(doc.GetCell(avCol, row(3)), QStringLiteral("Mia arbeitete stets sehr sorgf\u00e4ltig."));
}

// A row clicked but not ticked is what "Übernehmen" inserts.
TEST_F(TextEditTest, PickerInsertsTheHighlightedRowWhenNoneIsTicked)
{
    ASSERT_TRUE(Textbausteine().SaveToFile().ok);
    doc.SetCell(bemCol, row(2), QString());
    TfrmTextfeldEdit editor(doc);
    runEditor(editor, bemCol, row(2), [&](TfrmTextfeldEdit &e) {
        pressKey(e.eMemo, Qt::Key_F11);
        TfrmTBSelectWPT *picker = e.Picker;
        ASSERT_NE(picker, nullptr);
        // nothing ticked and nothing clicked: the first module is not chosen for the teacher
        picker->btOK->click();
        EXPECT_EQ(e.eMemo->toPlainText(), QString());
        const int lob = int(pickerCodes(picker).indexOf(QStringLiteral("LOB")));
        ASSERT_GE(lob, 0);
        picker->sgTB->selectRow(lob);
        picker->btOK->click();
        EXPECT_EQ(e.eMemo->toPlainText(), QStringLiteral("Er war sehr hilfsbereit."));
        e.HidePicker();
    });
}

TEST_F(TextEditTest, RightClickOnTheModuleButtonOpensTheCollectionEditor)
{
    ASSERT_TRUE(Textbausteine().SaveToFile().ok);
    TfrmTextfeldEdit editor(doc);
    int rows = -1;
    runEditor(editor, avCol, row(0), [&](TfrmTextfeldEdit &e) {
        kvtest::onNextModal<TfrmTBTabelle>([&](TfrmTBTabelle *d) {
            rows = d->sgTB->rowCount();
            d->reject();
        });
        const QPointF at(5, 5);
        QMouseEvent press(QEvent::MouseButtonPress, at, e.btTextbau->mapToGlobal(at), Qt::RightButton, Qt::RightButton,
                          Qt::NoModifier);
        QApplication::sendEvent(e.btTextbau, &press);
        EXPECT_EQ(rows, -1) << "the editor opens when the button is released";
        QMouseEvent release(QEvent::MouseButtonRelease, at, e.btTextbau->mapToGlobal(at), Qt::RightButton, Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(e.btTextbau, &release);
        EXPECT_EQ(e.Picker, nullptr) << "the right button does not open the picker";
    });
    EXPECT_EQ(rows, 2);
}
