/*
 * Tests the module collection window TfrmTBTabelle and the two module pickers against the shared
 * collection Textbausteine(), which the fixture seeds with five modules. The windows are driven
 * through their slots, helpers that emit combo-box activation and send synthetic key events, and
 * the RecordingUi `ui`. `ui` records every prompt, beep and busy level, and hands out queued
 * answers and file names in order. Modal dialogs are answered by onNextModal callbacks, which must
 * be registered before the call that opens the dialog. The rating and area filters live on the
 * shared collection, so they carry over between windows. Several checks load the collection file
 * again to prove a change was saved.
 */
#include "ModalHelper.h"
#include "TextModuleWindowFixture.h"
#include "core/TKVSchueler.h"
#include "core/kvSchule.h"
#include "textmodules/Zo4Import.h"
#include "textmodules/ui/TfrmBereichRename.h"
#include "textmodules/ui/TfrmTBEditEx.h"
#include "textmodules/ui/TfrmTBImportTabelle.h"
#include "textmodules/ui/TfrmTBSaveFachbereich.h"
#include "textmodules/ui/TfrmTBSelect.h"
#include "textmodules/ui/TfrmTBSelectWPT.h"
#include "textmodules/ui/TfrmTBTabelle.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTableWidget>
#include <QToolButton>

#include <functional>

using namespace kv;

using kv::RecordingUi;

namespace {

class CollectionEditorTest : public TextModuleWindowTest
{
protected:
    // The five modules cover the cases the tests need. Two areas differ only by case ("AV" and
    // "av") to show that area matching is exact. "BM" has rating 0, and the ratings 1 and 3 are
    // there for the rating filter.
    void SetUp() override
    {
        TextModuleWindowTest::SetUp();
        collection({{"AV1", "Arbeitet gut.", "AV", 1},
                    {"AV3", "Arbeitet mäßig.", "AV", 3},
                    {"av9", "klein geschrieben", "av", 0},
                    {"SV3", "Verhält sich mäßig.", "SV", 3},
                    {"BM", "Bemerkung", "BM", 0}});
    }
    // Reads column 0 of every row, so the list keeps the table's display order.
    QStringList shownCodes(const TfrmTBTabelle &w) const
    {
        QStringList out;
        for (int r = 0; r < w.sgTB->rowCount(); ++r)
            out << w.sgTB->item(r, 0)->text();
        return out;
    }
    // Returns -1 when the code is not shown, as QStringList::indexOf does.
    int rowOf(const TfrmTBTabelle &w, const QString &code) const { return int(shownCodes(w).indexOf(code)); }
    // setCurrentIndex does not emit activated, which Qt only sends on user interaction. The signal
    // is emitted by hand so the window's filter handler runs. A missing text gives index -1.
    static void choose(QComboBox *box, const QString &text)
    {
        box->setCurrentIndex(box->findText(text));
        Q_EMIT box->activated(box->currentIndex());
    }
    // Sends the press and the release straight to the widget, so no focus or visible window is
    // needed. The text is what the key handler receives.
    static void type(QWidget *w, Qt::Key key, const QString &text)
    {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
        QApplication::sendEvent(w, &release);
    }
};

} // namespace

TEST_F(CollectionEditorTest, FiltersListRatingAndAreaAndDigitKeysSwitchTheRating)
{
    TfrmTBTabelle w;
    // The rating filter is set on the collection before filling, so the first fill already applies
    // it.
    Textbausteine().WertungFilter = 3;
    w.FillGrid();
    EXPECT_EQ(shownCodes(w), (QStringList{QStringLiteral("AV3"), QStringLiteral("SV3")}));
    // Column 2 shows area and rating joined by a dot.
    EXPECT_EQ(w.sgTB->item(0, 2)->text(), QStringLiteral("AV.3"));
    // The count is followed by two spaces, and the noun is plural or singular to match (see the
    // check after choosing SV).
    EXPECT_EQ(w.lbStatus->text(), QStringLiteral("2  Textbausteine"));
    // Saves a picture of the window only when KV_DIALOG_PICTURES names a directory. Otherwise the
    // step is skipped.
    if (const QString pictures = qEnvironmentVariable("KV_DIALOG_PICTURES"); !pictures.isEmpty())
        w.grab().save(QDir(pictures).filePath(QStringLiteral("module-collection.png")));
    EXPECT_EQ(w.cbTBWertung->currentText(), QStringLiteral("3"));

    choose(w.cbBereich, QStringLiteral("SV"));
    EXPECT_EQ(shownCodes(w), QStringList{QStringLiteral("SV3")});
    EXPECT_EQ(w.lbStatus->text(), QStringLiteral("1  Textbaustein"));
    // Red text marks an active area filter. It turns black again once "<alle>" is chosen.
    EXPECT_EQ(w.cbBereich->palette().color(QPalette::Text), QColor(Qt::red));

    // A typed digit sets the rating filter. After "0" only SV3 is still shown, because the SV area
    // filter still holds.
    type(w.sgTB, Qt::Key_0, QStringLiteral("0"));
    EXPECT_EQ(Textbausteine().WertungFilter, 0);
    EXPECT_EQ(shownCodes(w), QStringList{QStringLiteral("SV3")});
    choose(w.cbBereich, QStringLiteral("<alle>"));
    EXPECT_EQ(shownCodes(w).size(), 5);
    // A module with rating 0 shows its area without a ".0" suffix.
    EXPECT_EQ(w.sgTB->item(rowOf(w, QStringLiteral("BM")), 2)->text(), QStringLiteral("BM"));
    EXPECT_EQ(w.cbBereich->palette().color(QPalette::Text), QColor(Qt::black));

    choose(w.cbBereich, QStringLiteral("AV"));
    choose(w.cbTBWertung, QStringLiteral("9"));
    EXPECT_TRUE(shownCodes(w).isEmpty());
    // With no row, every command that needs a chosen module is disabled, while New stays enabled.
    for (QWidget *b : std::initializer_list<QWidget *>{w.btTBEdit, w.btTBDelete, w.btTBCopy, w.btTBMarkieren})
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
    EXPECT_TRUE(w.btTBNew->isEnabled());
    // The actions are also called directly, because disabled buttons alone don't stop a slot.
    // Neither action asks anything.
    w.acTBEditExecute(); // an empty table: nothing happens
    w.acTBDeleteExecute();
    EXPECT_TRUE(ui.asked().isEmpty());
}

// Tab leaves a module table for the next control instead of walking its cells, which at the end of a row stepped
// the chosen module on to the next one.
TEST_F(CollectionEditorTest, TabLeavesTheModuleTablesWithoutMovingTheChosenRow)
{
    TfrmTBTabelle editor;
    editor.FillGrid();
    TfrmTBSelectWPT picker;
    TfrmTBSelect modal;
    modal.FillGrid();
    // Each window gets the same check. The cursor is set on the last column of the first row,
    // where Tab would otherwise wrap to the next row.
    for (const std::pair<QDialog *, QTableWidget *> window :
         {std::pair<QDialog *, QTableWidget *>{&editor, editor.sgTB}, {&picker, picker.sgTB}, {&modal, modal.sgTB}}) {
        SCOPED_TRACE(window.first->objectName().toStdString());
        QTableWidget *table = window.second;
        // The window is shown so that setFocus and the focus change take effect.
        window.first->show();
        table->setFocus();
        table->setCurrentCell(0, table->columnCount() - 1);
        type(table, Qt::Key_Tab, QStringLiteral("\t"));
        EXPECT_EQ(table->currentRow(), 0);
        EXPECT_EQ(table->currentColumn(), table->columnCount() - 1);
        EXPECT_NE(window.first->focusWidget(), table);
        window.first->hide();
    }
}

TEST_F(CollectionEditorTest, EveryCommandThatChangesTheCollectionFirstChecksTheAdministratorPassword)
{
    // Every command that can change the collection, including both delete paths and both imports.
    const std::vector<std::pair<const char *, std::function<void(TfrmTBTabelle &)>>> commands = {
        {"new", [](TfrmTBTabelle &w) { w.acTBInsertExecute(); }},
        {"copy", [](TfrmTBTabelle &w) { w.acTBCopyExecute(); }},
        {"edit", [](TfrmTBTabelle &w) { w.acTBEditExecute(); }},
        {"delete", [](TfrmTBTabelle &w) { w.acTBDeleteExecute(); }},
        {"delete without question", [](TfrmTBTabelle &w) { w.acTBDeleteExecute(true); }},
        {"rename area", [](TfrmTBTabelle &w) { w.mnuRenameBereichClick(); }},
        {"move marked", [](TfrmTBTabelle &w) { w.mnuMoveMarkedClick(); }},
        {"delete marked", [](TfrmTBTabelle &w) { w.mnuDeleteMarkedClick(); }},
        {"delete area", [](TfrmTBTabelle &w) { w.mnuDeleteBereichClick(); }},
        {"delete all", [](TfrmTBTabelle &w) { w.mnuDeleteAllClick(); }},
        {"import file", [](TfrmTBTabelle &w) { w.mnuImportTbsClick(); }},
        {"import old file", [](TfrmTBTabelle &w) { w.mnuImportZO4Click(); }},
        {"quick entry", [](TfrmTBTabelle &w) { w.mnuSchnelleingabeClick(); }},
    };
    // The admin password is set, so each command must ask for it before it does anything.
    kv::Prog().AdminPassword = QStringLiteral("geheim");
    for (const auto &[name, run] : commands) {
        SCOPED_TRACE(name);
        // A fresh window is used per command, with area AV chosen so the area commands have a
        // target.
        TfrmTBTabelle w;
        w.FillGrid();
        choose(w.cbBereich, QStringLiteral("AV"));
        // The recorder is cleared and a wrong answer is queued. Then exactly the prompt and the
        // refusal may be recorded.
        ui.clear();
        ui.answer(QStringLiteral("falsch"));
        run(w);
        ASSERT_EQ(ui.asked().size(), 2) << "the prompt and the refusal, nothing of the command";
        EXPECT_EQ(ui.asked()[0].kind, RecordingUi::Kind::InputPassword);
        EXPECT_EQ(ui.asked()[1].instruction, QStringLiteral("Kennwort ungültig"));
        // The collection still has five modules, and AV1 keeps its area, which the rename and move
        // commands would have changed.
        EXPECT_EQ(codes().size(), 5);
        EXPECT_EQ(module(QStringLiteral("AV1"))->Bereich, QStringLiteral("AV"));
    }

    // The right password is asked once for the run.
    Textbausteine().BereichFilter.clear();
    // The area filter was cleared first, so the new window lists every module and both codes can
    // be chosen.
    TfrmTBTabelle w;
    w.FillGrid();
    ui.clear();
    ui.answer(QStringLiteral("geheim"));
    w.sgTB->selectRow(rowOf(w, QStringLiteral("BM")));
    w.acTBDeleteExecute(true);
    w.sgTB->selectRow(rowOf(w, QStringLiteral("AV1")));
    w.acTBDeleteExecute(true);
    EXPECT_EQ(ui.asked().size(), 1);
    EXPECT_EQ(codes(), (QStringList{QStringLiteral("AV3"), QStringLiteral("SV3"), QStringLiteral("av9")}));
}

TEST_F(CollectionEditorTest, DeleteAsksByCodeUnlessCtrlIsHeld)
{
    TfrmTBTabelle w;
    w.FillGrid();
    w.sgTB->selectRow(rowOf(w, QStringLiteral("SV3")));
    // Answering No must keep the module. The question names the code in quotes.
    ui.answer(int(kv::ResultNo));
    w.acTBDeleteExecute();
    ASSERT_EQ(ui.asked().size(), 1);
    EXPECT_EQ(ui.asked()[0].content, QStringLiteral("Möchten Sie den Baustein \"SV3\" wirklich löschen?"));
    EXPECT_EQ(ui.asked()[0].title, QStringLiteral("Textbausteine"));
    EXPECT_TRUE(module(QStringLiteral("SV3")));

    // The row is chosen again before the second attempt, so the delete targets SV3 once more.
    w.sgTB->selectRow(rowOf(w, QStringLiteral("SV3")));
    ui.answer(int(kv::ResultYes));
    w.acTBDeleteExecute();
    EXPECT_FALSE(module(QStringLiteral("SV3")));
    EXPECT_EQ(shownCodes(w).size(), 4);

    ui.clear();
    w.sgTB->selectRow(rowOf(w, QStringLiteral("BM")));
    // true skips the question. Deleting the last module of area "BM" also removes that area from
    // Bereiche.
    w.acTBDeleteExecute(true);
    EXPECT_TRUE(ui.asked().isEmpty());
    EXPECT_FALSE(module(QStringLiteral("BM")));
    EXPECT_FALSE(Textbausteine().Bereiche.contains(QStringLiteral("BM")));
}

// Two modules of one code (a file may hold them): the row chosen is the one deleted.
TEST_F(CollectionEditorTest, DeleteTakesTheRowsOwnModule)
{
    // The second module is appended directly, so that two modules share the code "X".
    Textbausteine().AddBaustein(QStringLiteral("X"), QStringLiteral("erster"), QStringLiteral("AV"), 0);
    auto twin = std::make_unique<TKVTextbaustein>();
    twin->Kuerzel = QStringLiteral("X");
    twin->Text = QStringLiteral("zweiter");
    twin->Bereich = QStringLiteral("AV");
    Textbausteine().append(std::move(twin));
    TfrmTBTabelle w;
    w.FillGrid();
    // lastIndexOf and rowOf return different rows, which proves two distinct rows exist.
    const int second = int(shownCodes(w).lastIndexOf(QStringLiteral("X")));
    ASSERT_GT(second, rowOf(w, QStringLiteral("X")));
    w.sgTB->selectRow(second);
    const QString chosen = w.sgTB->item(second, 1)->text();
    w.acTBDeleteExecute(true);
    QStringList left;
    for (int i = 0; i < Textbausteine().count(); ++i)
        if (Textbausteine().at(i)->Kuerzel == QLatin1String("X"))
            left << Textbausteine().at(i)->Text;
    ASSERT_EQ(left.size(), 1);
    // The one "X" left is the one not chosen. This shows the delete follows the row and not a
    // search by code.
    EXPECT_NE(left.first(), chosen);
}

TEST_F(CollectionEditorTest, AreaDeletionIsExactAndWithoutAnAreaOffersToDeleteEverything)
{
    TfrmTBTabelle w;
    w.FillGrid();
    // With "<alle>" chosen, the command offers to delete everything. Answer 101 leaves all five
    // modules in place.
    ui.answer(101);
    w.mnuDeleteBereichClick(); // "<alle>" chosen
    ASSERT_EQ(ui.asked().size(), 1);
    EXPECT_EQ(ui.asked()[0].instruction, QStringLiteral("Alle Textbausteine wirklich löschen ?"));
    EXPECT_EQ(ui.asked()[0].buttons,
              (QStringList{QStringLiteral("Alle Textbausteine löschen"), QStringLiteral("Abbrechen")}));
    EXPECT_EQ(codes().size(), 5);

    // With area AV chosen, only that area goes. "av9" stays because the match is exact, and the
    // filter falls back to "<alle>".
    choose(w.cbBereich, QStringLiteral("AV"));
    ui.clear();
    ui.answer(100);
    w.mnuDeleteBereichClick();
    EXPECT_EQ(ui.asked()[0].content,
              QStringLiteral("Alle Textbausteine des Fachbereichs <B>\"AV\"</B> werden gelöscht."));
    EXPECT_EQ(codes(), (QStringList{QStringLiteral("BM"), QStringLiteral("SV3"), QStringLiteral("av9")}));
    EXPECT_EQ(w.cbBereich->currentText(), QStringLiteral("<alle>"));
    // A second collection loaded from the same file shows three modules, so the deletion was
    // saved.
    TKVTextbausteine reread;
    reread.FileName = Textbausteine().FileName;
    reread.LoadFromFile();
    EXPECT_EQ(reread.count(), 3) << "the deletion is saved";

    ui.clear();
    ui.answer(100);
    w.mnuDeleteAllClick();
    EXPECT_TRUE(codes().isEmpty());
    EXPECT_TRUE(shownCodes(w).isEmpty());
    // At least two beeps are recorded over the area and full deletions.
    EXPECT_GE(ui.beeps(), 2);
}

TEST_F(CollectionEditorTest, MarkedModulesMoveToAnotherAreaAndAreDeletedTogether)
{
    TfrmTBTabelle w;
    w.FillGrid();
    // Marking is a toggle. Both rows get a mark, then BM is toggled again, which clears both the
    // row's mark and the module's Markiert flag.
    for (const char *code : {"AV1", "BM"}) {
        const int row = rowOf(w, QString::fromLatin1(code));
        w.sgTB->selectRow(row);
        w.btTBMarkierenClick();
        EXPECT_TRUE(w.rowMarked(row));
    }
    w.sgTB->selectRow(rowOf(w, QStringLiteral("BM")));
    w.btTBMarkierenClick();
    EXPECT_FALSE(w.rowMarked(rowOf(w, QStringLiteral("BM"))));
    EXPECT_FALSE(module(QStringLiteral("BM"))->Markiert);

    // Answers are used in order: first the choice in the move question, then the new area name.
    ui.answer(100);
    ui.answer(QStringLiteral("NEU"));
    w.mnuMoveMarkedClick();
    EXPECT_EQ(ui.asked()[0].buttons,
              (QStringList{QStringLiteral("Markierte Textbausteine verschieben"), QStringLiteral("Abbrechen")}));
    EXPECT_EQ(ui.asked()[1].instruction, QStringLiteral("Neuer Fachbereich (Kürzel)"));
    EXPECT_EQ(module(QStringLiteral("AV1"))->Bereich, QStringLiteral("NEU"));
    // After the move, the area filter follows the new area. The refilled table lists only AV1,
    // still marked.
    EXPECT_EQ(Textbausteine().BereichFilter, QStringLiteral("NEU"));
    EXPECT_EQ(shownCodes(w), QStringList{QStringLiteral("AV1")});
    EXPECT_TRUE(w.rowMarked(0)) << "the mark survives the refill";

    ui.clear();
    ui.answer(100);
    w.mnuDeleteMarkedClick();
    EXPECT_EQ(ui.asked()[0].instruction, QStringLiteral("Markierte Textbausteine löschen?"));
    EXPECT_FALSE(module(QStringLiteral("AV1")));
    // Deleting the marked modules removes only AV1, which leaves four.
    EXPECT_EQ(codes().size(), 4);
}

TEST_F(CollectionEditorTest, EditingKeepsTheRowInPlaceAndRefusesADuplicateCode)
{
    TfrmTBTabelle w;
    w.FillGrid();
    const int row = rowOf(w, QStringLiteral("AV1"));
    w.sgTB->selectRow(row);
    bool refused = false;
    // The callback runs when the typed key opens the editor. SV3 already exists, so OK is refused
    // and the dialog stays open. A second, unique code then closes it.
    kvtest::onNextModal<TfrmTBEditEx>([&](TfrmTBEditEx *d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Textbaustein ändern"));
        d->edCode->setText(QStringLiteral("SV3"));
        d->btnOK->click();
        refused = ui.wasAsked(QStringLiteral("Es ist bereits ein anderer Baustein mit dem Kürzel \"SV3\" vorhanden."));
        d->edCode->setText(QStringLiteral("ZZ1"));
        d->edText->setPlainText(QStringLiteral("Neu geschrieben."));
        d->btnOK->click();
    });
    type(w.sgTB, Qt::Key_X, QStringLiteral("x")); // any typed letter edits
    EXPECT_TRUE(refused);
    // The edited module stays at its row index even though its new code would sort elsewhere. Its
    // area is kept.
    EXPECT_EQ(w.sgTB->item(row, 0)->text(), QStringLiteral("ZZ1")) << "not re-sorted";
    EXPECT_EQ(w.sgTB->item(row, 1)->text(), QStringLiteral("Neu geschrieben."));
    EXPECT_EQ(module(QStringLiteral("ZZ1"))->Bereich, QStringLiteral("AV"));

    // Enter edits the chosen module as well.
    QString edited;
    kvtest::onNextModal<TfrmTBEditEx>([&](TfrmTBEditEx *d) {
        edited = d->edCode->text();
        d->btnCancel->click();
    });
    type(w.sgTB, Qt::Key_Return, QStringLiteral("\r"));
    EXPECT_EQ(edited, QStringLiteral("ZZ1"));
}

TEST_F(CollectionEditorTest, CopyPresetsANewModuleWithTheRowsTextAreaAndRating)
{
    TfrmTBTabelle w;
    w.FillGrid();
    w.sgTB->selectRow(rowOf(w, QStringLiteral("SV3")));
    // Copy opens the new-module dialog with an empty code and the rating of the chosen row filled
    // in.
    kvtest::onNextModal<TfrmTBEditEx>([](TfrmTBEditEx *d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Neuen Textbaustein anlegen"));
        EXPECT_TRUE(d->edCode->text().isEmpty());
        EXPECT_EQ(d->cbTBWertung->currentText(), QStringLiteral("3"));
        d->edCode->setText(QStringLiteral("SV3b"));
        d->btnOK->setEnabled(true);
        d->btnOK->click();
    });
    w.acTBCopyExecute();
    // The new module takes text, area and rating from SV3.
    ASSERT_TRUE(module(QStringLiteral("SV3b")));
    EXPECT_EQ(module(QStringLiteral("SV3b"))->Text, QStringLiteral("Verhält sich mäßig."));
    EXPECT_EQ(module(QStringLiteral("SV3b"))->Bereich, QStringLiteral("SV"));
    EXPECT_EQ(module(QStringLiteral("SV3b"))->Wertung, 3);
    EXPECT_TRUE(shownCodes(w).contains(QStringLiteral("SV3b")));
}

TEST_F(CollectionEditorTest, RenameAreaChangesExactlyThatAreaAndSaves)
{
    TfrmTBTabelle w;
    w.FillGrid();
    choose(w.cbBereich, QStringLiteral("AV"));
    kvtest::onNextModal<TfrmBereichRename>([](TfrmBereichRename *d) {
        EXPECT_EQ(d->eBezeichnungAlt->currentText(), QStringLiteral("AV"));
        // The new name is given with blanks around it, and it is stored trimmed.
        d->eBezeichnungNeu->setText(QStringLiteral(" Arbeit "));
        d->btnOK->click();
    });
    w.mnuRenameBereichClick();
    EXPECT_EQ(module(QStringLiteral("AV1"))->Bereich, QStringLiteral("Arbeit"));
    // "av" is untouched, so the rename matches the area exactly.
    EXPECT_EQ(module(QStringLiteral("av9"))->Bereich, QStringLiteral("av"));
    // The table goes on listing the renamed modules, with the new name chosen in the area filter.
    EXPECT_EQ(shownCodes(w), (QStringList{QStringLiteral("AV1"), QStringLiteral("AV3")}));
    EXPECT_EQ(w.cbBereich->currentText(), QStringLiteral("Arbeit"));
    // Loading the file again shows that the rename was saved.
    TKVTextbausteine reread;
    reread.FileName = Textbausteine().FileName;
    reread.LoadFromFile();
    EXPECT_EQ(reread.at(reread.IndexOfKuerzel(QStringLiteral("AV3")))->Bereich, QStringLiteral("Arbeit"));
}

TEST_F(CollectionEditorTest, ImportAddsOrReplacesAndAForeignFileNeverEmptiesTheCollection)
{
    // The file to import holds one code already in the collection (AV1), one new code, and one
    // module whose text is only blanks.
    TKVTextbausteine other;
    other.FileName = dir.filePath(QStringLiteral("andere.tbs"));
    other.AddBaustein(QStringLiteral("AV1"), QStringLiteral("Importiert."), QStringLiteral("AV"), 2);
    other.AddBaustein(QStringLiteral("NEU1"), QStringLiteral("Ganz neu."), QStringLiteral("NE"), 0);
    other.AddBaustein(QStringLiteral("LEER"), QStringLiteral("   "), QString(), 0);
    ASSERT_TRUE(other.SaveToFile().ok);

    TfrmTBTabelle w;
    // A rating filter is set, which the import must reset so the imported modules are visible.
    Textbausteine().WertungFilter = 3;
    w.FillGrid();
    ui.answer(100);
    ui.answerFile(other.FileName);
    w.mnuImportTbsClick();
    EXPECT_EQ(ui.asked()[0].instruction, QStringLiteral("Hinweis: \"Textbausteindatei importieren\""));
    EXPECT_EQ(ui.asked()[1].title, QStringLiteral("Textbausteindatei laden"));
    // The report counts one new module and one existing one. The blank module is left out.
    EXPECT_TRUE(ui.wasAsked(QStringLiteral("1  neue(r) Textbaustein(e) eingefügt\r\n1  vorhandene(r)")));
    EXPECT_EQ(module(QStringLiteral("AV1"))->Text, QStringLiteral("Importiert."));
    EXPECT_FALSE(module(QStringLiteral("LEER")));
    EXPECT_EQ(Textbausteine().WertungFilter, 0);
    // Six rows are shown: the five seeded modules, AV1 replaced, plus NEU1.
    EXPECT_EQ(shownCodes(w).size(), 6);

    const QString foreign = dir.filePath(QStringLiteral("fremd.tbs"));
    // The length is given explicitly because the bytes contain a zero byte.
    ASSERT_TRUE(kvtest::writeFile(foreign, QByteArray("\x06\x04Hallo\x01\x00", 9)));
    ui.clear();
    // The collection keeps its six modules after this file.
    ui.answer(101); // replace
    ui.answerFile(foreign);
    w.mnuImportTbsClick();
    EXPECT_EQ(codes().size(), 6);
}

TEST_F(CollectionEditorTest, ExportOfMarkedModulesWritesOnlyThem)
{
    TfrmTBTabelle w;
    w.FillGrid();
    // Marks the first row and remembers its code to compare with the written file.
    w.sgTB->selectRow(0);
    const QString first = w.sgTB->item(0, 0)->text();
    w.btTBMarkierenClick();
    const QString target = dir.filePath(QStringLiteral("export.tbs"));
    kvtest::onNextModal<TfrmTBSaveFachbereich>([&](TfrmTBSaveFachbereich *d) {
        EXPECT_EQ(d->eFachbereich->currentText(), QStringLiteral("<alle>"));
        d->cbTBMark->setChecked(true);
        ui.answerFile(QString()); // the save dialog cancelled: the options stay open
        d->btnOK->click();
        EXPECT_TRUE(d->isVisible());
        ui.answerFile(target);
        d->btnOK->click();
    });
    // The callback set before this call drives the options dialog. The exported file holds only
    // the marked module.
    w.mnuExportClick();
    TKVTextbausteine written;
    written.FileName = target;
    written.LoadFromFile();
    ASSERT_EQ(written.count(), 1);
    EXPECT_EQ(written.at(0)->Kuerzel, first);

    // A selection that matches no module writes no file and shows nothing, not even an empty box.
    w.btTBMarkierenClick(); // the star comes off again
    ui.clear();
    const QString none = dir.filePath(QStringLiteral("keine.tbs"));
    kvtest::onNextModal<TfrmTBSaveFachbereich>([&](TfrmTBSaveFachbereich *d) {
        d->cbTBMark->setChecked(true);
        ui.answerFile(none);
        d->btnOK->click();
    });
    w.mnuExportClick();
    EXPECT_FALSE(QFile::exists(none));
    EXPECT_EQ(ui.asked().size(), 1) << "the save dialog alone";
}

TEST_F(CollectionEditorTest, SaveHelpAndNoticesShowTheirTexts)
{
    QString helpShown;
    // The help handler is replaced to capture the resource and caption. It is reset afterwards so
    // later tests use the default.
    TfrmTBTabelle::setHelpHandler(
        [&](const QString &resource, const QString &caption) { helpShown = resource + QLatin1Char('|') + caption; });
    TfrmTBTabelle w;
    w.FillGrid();
    w.mnuHelpClick();
    EXPECT_EQ(helpShown, QStringLiteral("RFT_InfoTextbausteine| Hilfe"));
    TfrmTBTabelle::setHelpHandler({});

    // A sixth module is added, so the reload after saving can only count six if the save happened.
    Textbausteine().AddBaustein(QStringLiteral("X1"), QStringLiteral("x"), QString(), 0);
    w.mnuSaveClick();
    EXPECT_EQ(ui.asked().last().content, QStringLiteral("Die Textbausteinsammlung wurde gespeichert.\rSie können "
                                                        "das Textbausteinfenster jetzt schließen."));
    TKVTextbausteine reread;
    reread.FileName = Textbausteine().FileName;
    reread.LoadFromFile();
    EXPECT_EQ(reread.count(), 6);

    // No web page is set at first, so the notice must not name an address.
    w.mnuDownloadClick();
    EXPECT_EQ(ui.asked().last().instruction, QStringLiteral("Textbausteine zum Download"));
    EXPECT_FALSE(ui.asked().last().content.contains(QStringLiteral("http"))); // no address set up, none named
    // The setting is saved and put back afterwards, so later tests see the old value.
    const QString page = kv::Prog().WebPage;
    // the dialog escapes the text itself: the address goes in as written
    kv::Prog().WebPage = QStringLiteral("http://127.0.0.1/textbausteine?a=1&b=2");
    w.mnuDownloadClick();
    EXPECT_TRUE(ui.asked().last().content.contains(QStringLiteral("<b>http://127.0.0.1/textbausteine?a=1&b=2</b>")));
    kv::Prog().WebPage = page;
    w.mnuImportKVXClick();
    EXPECT_EQ(ui.asked().last().instruction, QStringLiteral("Textbausteine aus anderen KVX-Programmen"));
}

// A module written in the collection editor is found by both pickers and reaches the text editor with its
// variables replaced for the pupil.
TEST_F(CollectionEditorTest, AModuleWrittenInTheEditorIsPickedForAGirlAndABoy)
{
    // Nested callbacks: the outer one handles the collection window that EditSammlung opens
    // modally, and the inner one handles the edit dialog opened by insert. accept closes the
    // window.
    kvtest::onNextModal<TfrmTBTabelle>([](TfrmTBTabelle *w) {
        kvtest::onNextModal<TfrmTBEditEx>([](TfrmTBEditEx *d) {
            d->edCode->setText(QStringLiteral("ER1"));
            d->edText->setPlainText(QStringLiteral("<Schülervorname> hat <seine/ihre> Aufgaben erledigt."));
            d->cbBereich->setEditText(QStringLiteral("ER"));
            d->btnOK->setEnabled(true);
            d->btnOK->click();
        });
        w->acTBInsertExecute();
        w->accept();
    });
    TfrmTBTabelle::EditSammlung(nullptr);
    // The new module's area becomes the area filter after the editor closes.
    EXPECT_EQ(Textbausteine().BereichFilter, QStringLiteral("ER"));

    Textbausteine().clear(); // the pickers read the saved file
    TfrmTBSelectWPT picker;
    ASSERT_EQ(picker.sgTB->rowCount(), 1) << "the area filter of the editor is shared";
    EXPECT_EQ(picker.sgTB->item(0, 1)->text(), QStringLiteral("ER1"));
    QStringList inserted;
    QObject::connect(&picker, &TfrmTBSelectWPT::modulesChosen,
                     [&](const QString &codes, const QString &text) { inserted << codes + QLatin1Char('=') + text; });
    // The sex is given as "W" and as "m". The expected texts show that the name and pronoun
    // variables are filled in for each pupil.
    const struct
    {
        const char *name;
        const char *sex;
        const char *expected;
    } pupils[] = {{"Anna", "W", "ER1=Anna hat ihre Aufgaben erledigt."},
                  {"Max", "m", "ER1=Max hat seine Aufgaben erledigt."}};
    // With the pin on, the picker stays visible after each insert and its ticks are cleared.
    picker.btCloseAfterInsert->setChecked(true);
    picker.showPicker();
    for (const auto &p : pupils) {
        kv::Schueler().Vorname = QString::fromLatin1(p.name);
        kv::Schueler().Geschlecht = QString::fromLatin1(p.sex);
        picker.setTicked(0, true);
        picker.btOK->click();
        EXPECT_EQ(inserted.last(), QString::fromUtf8(p.expected));
        EXPECT_FALSE(picker.isTicked(0)) << "ticks are cleared";
        EXPECT_TRUE(picker.isVisible()) << "the pin keeps the picker open";
    }
    // With the pin off, Enter on the chosen row inserts a third time and hides the picker.
    picker.btCloseAfterInsert->setChecked(false);
    picker.sgTB->selectRow(0);
    type(picker.sgTB, Qt::Key_Return, QStringLiteral("\r"));
    EXPECT_EQ(inserted.size(), 3);
    EXPECT_FALSE(picker.isVisible());

    // The modal picker returns the module text as stored, with its variables not replaced.
    kvtest::onNextModal<TfrmTBSelect>([](TfrmTBSelect *d) {
        d->sgTB->selectRow(0);
        Q_EMIT d->sgTB->cellDoubleClicked(0, 1);
    });
    EXPECT_EQ(TfrmTBSelect::SelectBausteine(nullptr, false),
              QStringLiteral("<Schülervorname> hat <seine/ihre> Aufgaben erledigt."));
}

TEST_F(CollectionEditorTest, OldModuleFilesAreAddedAndOtherFilesRefused)
{
    TfrmTBTabelle w;
    w.FillGrid();
    // A file of the wrong series is refused with one beep, and nothing is added.
    ui.answerFile(kvtest::dataPath(QStringLiteral("textmodules/zo4_wrong_series.txt")));
    w.mnuImportZO4Click();
    EXPECT_EQ(ui.asked()[0].title, QStringLiteral("Textbausteindatei ZO4 öffnen"));
    EXPECT_EQ(ui.asked().last().content, QStringLiteral("Die ausgewählte Datei enthält keine gültigen Textbausteine."));
    EXPECT_EQ(ui.beeps(), 1);
    EXPECT_EQ(codes().size(), 5);

    ui.clear();
    // A rating filter is set, which the import must reset. The sample file adds four modules (five
    // become nine).
    Textbausteine().WertungFilter = 3;
    ui.answerFile(kvtest::dataPath(QStringLiteral("textmodules/zo4_z34.txt")));
    w.mnuImportZO4Click();
    EXPECT_EQ(ui.asked().last().content, QStringLiteral("Textbausteine wurden hinzugefügt."));
    EXPECT_EQ(codes().size(), 9);
    EXPECT_EQ(Textbausteine().WertungFilter, 0);
    EXPECT_TRUE(shownCodes(w).contains(QStringLiteral("005")));
    // Busy depth back at zero means every busy state the import started was ended.
    EXPECT_EQ(ui.busyDepth(), 0);

    // A file beyond the line cap is read up to it, and the teacher is told that the rest was left out.
    ui.clear();
    QByteArray huge = kvtest::readFile(kvtest::dataPath(QStringLiteral("textmodules/zo4_z34.txt")));
    // MaxLines empty lines push the last text line past the cap, so the import stops before it.
    huge += QByteArray("\r\n").repeated(Zo4Import::MaxLines) + "Nach der Grenze\r\n";
    // A local temporary directory holds the large file.
    QTemporaryDir dir;
    const QString hugeFile = dir.filePath(QStringLiteral("lang.t34"));
    ASSERT_TRUE(kvtest::writeFile(hugeFile, huge));
    ui.answerFile(hugeFile);
    w.mnuImportZO4Click();
    EXPECT_EQ(ui.asked().last().content,
              QStringLiteral("Textbausteine wurden hinzugefügt.\r\rDie Datei hat mehr als 100.000 Zeilen; die Zeilen "
                             "danach wurden nicht gelesen."));
    for (int i = 0; i < Textbausteine().count(); ++i)
        EXPECT_NE(Textbausteine().at(i)->Text, QStringLiteral("Nach der Grenze"));
}

// Before the collection's own file exists (first start without the sample collection) an import still adds the
// modules and says so; the file is written first.
TEST_F(CollectionEditorTest, ImportWorksBeforeTheCollectionsFileExists)
{
    TKVTextbausteine other;
    other.FileName = dir.filePath(QStringLiteral("andere.tbs"));
    other.AddBaustein(QStringLiteral("NEU1"), QStringLiteral("Ganz neu."), QStringLiteral("NE"), 0);
    ASSERT_TRUE(other.SaveToFile().ok);
    // The collection file is deleted and the in-memory collection emptied, which is the state
    // before any collection exists.
    ASSERT_TRUE(QFile::remove(Textbausteine().FileName));
    Textbausteine().clear();

    TfrmTBTabelle w;
    w.FillGrid();
    ui.answer(100);
    ui.answerFile(other.FileName);
    w.mnuImportTbsClick();
    EXPECT_TRUE(ui.wasAsked(QStringLiteral("1  neue(r) Textbaustein(e) eingefügt")));
    EXPECT_EQ(codes(), QStringList{QStringLiteral("NEU1")});
    // The import writes the collection file as well as adding the module.
    EXPECT_TRUE(QFile::exists(Textbausteine().FileName));
}
