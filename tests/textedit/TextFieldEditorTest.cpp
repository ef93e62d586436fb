// The text-field editor on a class of five pupils: opening, tabs and module buttons per column, what lands in
// the grade cells when typing, stepping, switching tabs and closing, the insertion helpers and the questions.
#include "KeyInput.h"
#include "TestSupport.h"
#include "TextEditFixture.h"
#include "WidgetInput.h"
#include "textmodules/ui/FindReplaceDialog.h"
#include "textmodules/ui/TextFieldMemo.h"
#include "textmodules/ui/TfrmTBEditEx.h"
#include "textmodules/ui/TfrmTBNummer.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDrag>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QTabBar>
#include <QTextCursor>
#include <QToolButton>

using namespace textedittest;

namespace {

QStringList buttonCaptions(const TfrmTextfeldEdit &e)
{
    QStringList out;
    for (auto *b : e.TB)
        out << b->text();
    return out;
}

} // namespace

TEST_F(TextEditTest, OpeningShowsPupilColumnTabsAndColumnButtons)
{
    doc.SetCell(avCol, row(0), QStringLiteral("Erste Zeile\r\nZweite Zeile"));
    Textbausteine().BereichFilter = QStringLiteral("SV");
    TfrmTextfeldEdit editor(doc);
    runEditor(editor, avCol, row(0), [&](TfrmTextfeldEdit &e) {
        EXPECT_EQ(e.windowTitle(), QStringLiteral(" Zeugnis Berg, Anna  (Textfelder)"));
        EXPECT_EQ(e.lbFeld->text(), QStringLiteral(" [T-AV]   Arbeitsverhalten"));
        ASSERT_EQ(e.tab->count(), 2); // the grade column gets no tab
        EXPECT_EQ(e.tab->tabText(0), QStringLiteral("T-AV"));
        EXPECT_EQ(e.tab->tabText(1), QStringLiteral("Bemerkung"));
        EXPECT_EQ(e.tab->currentIndex(), 0);
        EXPECT_EQ(e.tab->font().pointSize(), 14);
        EXPECT_EQ(buttonCaptions(e), (QStringList{"AV1", "AV2", "AV3", "AV4", "AV5", "AV6"}));
        EXPECT_EQ(e.eMemo->document()->blockCount(), 2);

        e.tab->setCurrentIndex(1);
        // No description: the field key names the column; no "T-": the buttons carry bare numbers.
        EXPECT_EQ(e.lbFeld->text(), QStringLiteral(" [Bemerkung]   Bemerkung"));
        EXPECT_EQ(buttonCaptions(e), (QStringList{"1", "2", "3", "4", "5", "6"}));
        // Without the picker the shared area filter keeps what the teacher chose last.
        EXPECT_EQ(Textbausteine().BereichFilter, QStringLiteral("SV"));
        e.tab->setCurrentIndex(0);
        EXPECT_EQ(Textbausteine().BereichFilter, QStringLiteral("SV"));
    });
    // Nothing typed: the cells keep exactly what they held.
    EXPECT_EQ(doc.GetCell(avCol, row(0)), QStringLiteral("Erste Zeile\r\nZweite Zeile"));
    EXPECT_EQ(doc.GetCell(bemCol, row(0)), QString());
}

TEST_F(TextEditTest, NineTextColumnsGetTheSmallTabFont)
{
    for (int i = 0; i < 7; ++i)
        addColumn(QStringLiteral("T%1").arg(i), QStringLiteral("Text%1").arg(i), 4, QString());
    TfrmTextfeldEdit editor(doc);
    runEditor(editor, bemCol, row(0), [](TfrmTextfeldEdit &e) {
        EXPECT_EQ(e.tab->count(), 9);
        EXPECT_EQ(e.tab->font().pointSize(), 11);
        EXPECT_EQ(e.tab->currentIndex(), 1);
    });
}

TEST_F(TextEditTest, TypedTextLandsInTheCellOnCloseWithCrLfLineBreaks)
{
    TfrmTextfeldEdit editor(doc);
    const bool result = runEditor(editor, avCol, row(2), [](TfrmTextfeldEdit &e) {
        typeText(e.eMemo, QStringLiteral("Jonas arbeitet gut.\nEr ist p\u00fcnktlich."));
        EXPECT_TRUE(e.textModified());
    });
    EXPECT_TRUE(result);
    EXPECT_EQ(doc.GetCell(avCol, row(2)), QStringLiteral("Jonas arbeitet gut.\r\nEr ist p\u00fcnktlich."));
    EXPECT_TRUE(doc.GradeFileModified());
}

// A cell in a word processor's format is shown as its text; a plain text that only mentions tags is shown and
// stored back exactly as it was.
TEST_F(TextEditTest, OnlyFormattedCellsAreReadAsFormattedText)
{
    const struct
    {
        const char *cell, *shown;
    } cases[] = {
        {"Jonas lernte die Tags <html>, <head> und <body> kennen.\r\nZweite Zeile",
         "Jonas lernte die Tags <html>, <head> und <body> kennen.\nZweite Zeile"},
        {"Note < 3 und > 1", "Note < 3 und > 1"},
        {"{\\rtf1\\ansi Jonas {\\b arbeitet} gut.}", "Jonas arbeitet gut."},
        {"<html><body><p>Jonas <b>arbeitet</b> gut.</p></body></html>", "Jonas arbeitet gut."},
    };
    for (const auto &c : cases) {
        doc.SetCell(avCol, row(2), QString::fromUtf8(c.cell));
        TfrmTextfeldEdit editor(doc);
        QString shown;
        runEditor(editor, avCol, row(2), [&](TfrmTextfeldEdit &e) { shown = e.eMemo->toPlainText(); });
        EXPECT_EQ(shown, QString::fromUtf8(c.shown)) << c.cell;
    }
    EXPECT_EQ(doc.GetCell(avCol, row(2)), QStringLiteral("Jonas arbeitet gut."));
}

TEST_F(TextEditTest, SteppingStoresEachPupilsTextAndStopsAtTheEnds)
{
    TfrmTextfeldEdit editor(doc);
    QList<QPair<int, int>> followed;
    QObject::connect(&editor, &TfrmTextfeldEdit::currentCellChanged, [&](int c, int r) { followed.append({c, r}); });
    runEditor(editor, avCol, row(0), [&](TfrmTextfeldEdit &e) {
        e.btPriorClick(); // first pupil: nothing happens
        EXPECT_EQ(e.editRow(), row(0));
        for (int p = 0; p < 5; ++p) {
            typeText(e.eMemo, QStringLiteral("Text %1").arg(p));
            pressKey(e.eMemo, Qt::Key_PageDown);
        }
        EXPECT_EQ(e.editRow(), row(4)); // last pupil: Page Down did nothing
        EXPECT_EQ(e.windowTitle(), QStringLiteral(" Zeugnis \u00d6zdemir, Emre  (Textfelder)"));
        EXPECT_EQ(kv::Schueler().Vorname, QStringLiteral("Emre"));
        pressKey(e.eMemo, Qt::Key_PageUp);
        EXPECT_EQ(e.eMemo->toPlainText(), QStringLiteral("Text 3"));
    });
    for (int p = 0; p < 5; ++p)
        EXPECT_EQ(doc.GetCell(avCol, row(p)), QStringLiteral("Text %1").arg(p));
    EXPECT_EQ(followed.last(), qMakePair(avCol, row(3)));
    EXPECT_EQ(doc.table().currentRow(), row(3));
}

TEST_F(TextEditTest, TabChangeStoresOnlyTypedText)
{
    // A cell with bare LF breaks would be rewritten with CR LF if a tab change stored it unasked.
    doc.SetCell(bemCol, row(1), QStringLiteral("a\nb"));
    TfrmTextfeldEdit editor(doc);
    runEditor(editor, avCol, row(1), [&](TfrmTextfeldEdit &e) {
        e.tab->setCurrentIndex(1);
        EXPECT_EQ(e.editCol(), bemCol);
        e.tab->setCurrentIndex(0);
        EXPECT_EQ(doc.GetCell(bemCol, row(1)), QStringLiteral("a\nb"));
        typeText(e.eMemo, QStringLiteral("Gut."));
        e.tab->setCurrentIndex(1);
        EXPECT_EQ(doc.GetCell(avCol, row(1)), QStringLiteral("Gut."));
        EXPECT_EQ(e.eMemo->cellText(), QStringLiteral("a\r\nb"));
        e.tab->setCurrentIndex(0);
    });
    EXPECT_EQ(doc.table().currentCol(), avCol);
}

TEST_F(TextEditTest, HashExpandsNamesAndModuleCodes)
{
    struct Case
    {
        QString typed;
        QString expected;
    };
    const QList<Case> cases = {
        {QStringLiteral("vn#"), QStringLiteral("Anna Berg ")},
        {QStringLiteral("Liebe v#"), QStringLiteral("Liebe Anna ")},
        {QStringLiteral("n#"), QStringLiteral("Berg ")},
        {QStringLiteral("AV1#"), QStringLiteral("Anna arbeitete stets sehr sorgf\u00e4ltig.")},
        {QStringLiteral("lob#"), QStringLiteral("Sie war sehr hilfsbereit.")}, // lower case falls back to upper
        {QStringLiteral("xyz#"), QStringLiteral("xyz")},                       // unknown: nothing inserted
    };
    TfrmTextfeldEdit editor(doc);
    runEditor(editor, avCol, row(0), [&](TfrmTextfeldEdit &e) {
        for (const Case &c : cases) {
            e.eMemo->clearText();
            typeText(e.eMemo, c.typed);
            EXPECT_EQ(e.eMemo->toPlainText(), c.expected) << c.typed.toStdString();
        }
        e.eMemo->clearText();
    });
}

TEST_F(TextEditTest, TypedQuotesBecomeGermanQuotes)
{
    EXPECT_EQ(TextFieldMemo::quoteFor(QChar()), QChar(0x201E));
    for (QChar before : {QChar(' '), QChar('\t'), QChar(0x00A0), QChar(0x2028)})
        EXPECT_EQ(TextFieldMemo::quoteFor(before), QChar(0x201E)) << int(before.unicode());
    EXPECT_EQ(TextFieldMemo::quoteFor(QChar('t')), QChar(0x201D));
    EXPECT_EQ(TextFieldMemo::quoteFor(QChar('.')), QChar(0x201D));

    TextFieldMemo memo;
    typeText(&memo, QStringLiteral("\"Gut\" gemacht\n\"Ja\""));
    EXPECT_EQ(memo.cellText(), QStringLiteral("\u201eGut\u201d gemacht\r\n\u201eJa\u201d"));
}

TEST_F(TextEditTest, InsertionHelpersPutPupilTextsAtTheCaret)
{
    doc.TextEndeZeichenZ = QStringLiteral("\u2022/\u2022");
    TfrmTextfeldEdit editor(doc);
    runEditor(editor, avCol, row(2), [&](TfrmTextfeldEdit &e) {
        e.btNameClick();
        pressKey(e.eMemo, Qt::Key_F5);
        e.moduleButtonClick(0);
        e.btTextendezeichenClick();
        EXPECT_EQ(e.eMemo->toPlainText(),
                  QStringLiteral("Jonas Jonas Jonas arbeitete stets sehr sorgf\u00e4ltig.\u2022/\u2022"));
        EXPECT_EQ(e.nameMenuCaptions().mid(0, 6),
                  (QStringList{"Jonas\u2019", "Krause", "Jonas Krause", "Er", "Sein", "Der Sch\u00fcler"}));
        EXPECT_TRUE(e.textModified());
    });
}

TEST_F(TextEditTest, ModuleButtonWithoutModuleExplainsInsteadOfInserting)
{
    TfrmTextfeldEdit editor(doc);
    runEditor(editor, avCol, row(0), [&](TfrmTextfeldEdit &e) {
        e.moduleButtonClick(1);
        EXPECT_EQ(e.eMemo->toPlainText(), QString());
    });
    ASSERT_EQ(ui.asked().size(), 1);
    EXPECT_EQ(ui.asked()[0].title, QStringLiteral("Hilfe"));
    EXPECT_EQ(ui.asked()[0].instruction, QStringLiteral("Hinweis: Texteingabe-Hilfen"));
    EXPECT_TRUE(ui.asked()[0].content.contains(QStringLiteral("Dem Schalter \"AV2\" wurde noch kein Baustein")));
    EXPECT_TRUE(ui.asked()[0].content.contains(QStringLiteral("Klicken Sie dazu den Schalter AV2 mit der rechten")));
}

TEST_F(TextEditTest, DroppedSelectionReplacesTheButtonsModuleAndSavesTheCollection)
{
    TfrmTextfeldEdit editor(doc);
    runEditor(editor, avCol, row(0), [&](TfrmTextfeldEdit &e) {
        e.dropOnModuleButton(0, QStringLiteral("Neuer Text"));
        e.dropOnModuleButton(1, QStringLiteral("Zwei\nZeilen")); // the module keeps CR LF line breaks
        e.dropOnModuleButton(2, QString());                      // an empty selection stores nothing
    });
    TKVTextbausteine &tb = Textbausteine();
    EXPECT_EQ(tb.GetText(QStringLiteral("AV1")), QStringLiteral("Neuer Text"));
    EXPECT_EQ(tb.GetText(QStringLiteral("AV2")), QStringLiteral("Zwei\r\nZeilen"));
    EXPECT_FALSE(tb.KuerzelExists(QStringLiteral("AV3")));
    EXPECT_EQ(ui.beeps(), 2);
    tb.clear();
    ASSERT_TRUE(tb.LoadFromFile().ok);
    EXPECT_EQ(tb.GetText(QStringLiteral("AV1")), QStringLiteral("Neuer Text"));
    EXPECT_EQ(tb.at(tb.IndexOfKuerzel(QStringLiteral("AV1")))->Bereich, QStringLiteral("AV"));
}

// Marked text dragged out of the memo (onto a module button, which copies it) stays where it was: the pointer moving
// on afterwards starts no second drag that would carry the marked words to where the next click lands.
TEST_F(TextEditTest, TextDraggedOutOfTheMemoStaysWhereItWas)
{
    TfrmTextfeldEdit editor(doc);
    runEditor(editor, avCol, row(0), [&](TfrmTextfeldEdit &e) {
        e.eMemo->setPlainText(QStringLiteral("Anna lernt gern."));
        QTextCursor c = e.eMemo->textCursor();
        c.setPosition(0);
        c.setPosition(4, QTextCursor::KeepAnchor);
        e.eMemo->setTextCursor(c);
        QTextCursor middle = c;
        middle.setPosition(2);
        QWidget *viewport = e.eMemo->viewport();
        const QPoint onWord = e.eMemo->cursorRect(middle).center();
        const QPoint away = onWord + QPoint(0, 3 * QApplication::startDragDistance());
        const auto mouse = [&](QEvent::Type type, const QPoint &at, Qt::MouseButtons buttons) {
            QMouseEvent event(type, QPointF(at), QPointF(viewport->mapToGlobal(at)),
                              type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, Qt::NoModifier);
            QApplication::sendEvent(viewport, &event);
        };
        const auto drags = [&] { return viewport->findChildren<QDrag *>(Qt::FindDirectChildrenOnly).size(); };
        mouse(QEvent::MouseButtonPress, onWord, Qt::LeftButton);
        mouse(QEvent::MouseMove, away, Qt::LeftButton); // the drag; it ends outside the memo
        ASSERT_EQ(drags(), 1);
        // The window system may still report the button with the next moves.
        mouse(QEvent::MouseMove, away + QPoint(40, 0), Qt::LeftButton);
        mouse(QEvent::MouseMove, away + QPoint(80, 0), Qt::LeftButton);
        EXPECT_EQ(drags(), 1) << "the marked text was dragged again";
        EXPECT_EQ(e.eMemo->toPlainText(), QStringLiteral("Anna lernt gern."));
        EXPECT_EQ(e.eMemo->textCursor().selectedText(), QStringLiteral("Anna"));
    });
}

// A collection file that cannot be created: the teacher is told, and no confirmation sound says otherwise.
TEST_F(TextEditTest, ADroppedModuleThatCannotBeSavedIsReported)
{
    ASSERT_TRUE(kvtest::writeFile(dir.filePath(QStringLiteral("sperre")), QByteArray("x")));
    Textbausteine().FileName = dir.filePath(QStringLiteral("sperre/textbausteine.tbs"));
    TfrmTextfeldEdit editor(doc);
    runEditor(editor, avCol, row(0), [&](TfrmTextfeldEdit &e) { e.dropOnModuleButton(0, QStringLiteral("Neu")); });
    EXPECT_EQ(ui.beeps(), 0);
    ASSERT_EQ(ui.asked().size(), 1);
    EXPECT_TRUE(ui.asked().at(0).content.contains(QStringLiteral("kann nicht angelegt werden")));
}

// The right button on a module button opens the module dialog for the button's code, fixed, with the present
// text and the column's area; confirmed, the collection is saved and read back, cancelled, nothing is written.
TEST_F(TextEditTest, RightClickOnAModuleButtonStoresItsModuleThroughTheDialog)
{
    TfrmTextfeldEdit editor(doc);
    struct Seen
    {
        QString code, text, area;
        bool codeFixed = false;
    };
    QList<Seen> seen;
    runEditor(editor, avCol, row(0), [&](TfrmTextfeldEdit &e) {
        auto rightPress = [&](int button) {
            const QPointF at(3, 3);
            QMouseEvent press(QEvent::MouseButtonPress, at, e.TB[button]->mapToGlobal(at), Qt::RightButton,
                              Qt::RightButton, Qt::NoModifier);
            QApplication::sendEvent(e.TB[button], &press);
        };
        for (int button : {1, 0}) {
            kvtest::onNextModal<TfrmTBEditEx>([&](TfrmTBEditEx *dlg) {
                seen.append({dlg->edCode->text(), dlg->edText->toPlainText(), dlg->cbBereich->currentText(),
                             !dlg->edCode->isEnabled()});
                if (button == 1) {
                    dlg->btnCancel->click();
                    return;
                }
                dlg->edText->setPlainText(QStringLiteral("<Er/Sie> arbeitete gr\u00fcndlich."));
                dlg->btnOK->click();
            });
            rightPress(button);
            if (button == 1) {
                EXPECT_FALSE(QFile::exists(Textbausteine().FileName)) << "cancelled: nothing saved";
            }
        }
        EXPECT_EQ(e.eMemo->toPlainText(), QString()) << "the right button inserts nothing";
    });
    ASSERT_EQ(seen.size(), 2);
    EXPECT_EQ(seen[0].code, QStringLiteral("AV2"));
    EXPECT_EQ(seen[0].text, QString());
    EXPECT_EQ(seen[1].code, QStringLiteral("AV1"));
    EXPECT_EQ(seen[1].text, QStringLiteral("<Sch\u00fclervorname> arbeitete stets sehr sorgf\u00e4ltig."));
    for (const Seen &s : seen) {
        EXPECT_EQ(s.area, QStringLiteral("AV"));
        EXPECT_TRUE(s.codeFixed);
    }
    TKVTextbausteine &tb = Textbausteine();
    tb.clear();
    ASSERT_TRUE(tb.LoadFromFile().ok);
    EXPECT_EQ(tb.GetText(QStringLiteral("AV1")), QStringLiteral("<Er/Sie> arbeitete gr\u00fcndlich."));
    EXPECT_FALSE(tb.KuerzelExists(QStringLiteral("AV2")));
    EXPECT_EQ(tb.count(), 2);
}

// F6 in the text puts the text-end mark at the caret, whatever the mark setting of the button says.
TEST_F(TextEditTest, F6InsertsTheTextEndMark)
{
    doc.TextEndeZeichenZ = QStringLiteral("//");
    TfrmTextfeldEdit editor(doc);
    runEditor(editor, avCol, row(0), [&](TfrmTextfeldEdit &e) {
        EXPECT_FALSE(e.textModified());
        e.eMemo->setPlainText(QStringLiteral("Fertig."));
        e.eMemo->moveCursor(QTextCursor::End);
        pressKey(e.eMemo, Qt::Key_F6);
        EXPECT_EQ(e.eMemo->toPlainText(), QStringLiteral("Fertig.\u2022/\u2022"));
        EXPECT_TRUE(e.textModified());
    });
    EXPECT_EQ(doc.GetCell(avCol, row(0)), QStringLiteral("Fertig.\u2022/\u2022"));
}

TEST_F(TextEditTest, DeleteAsksAndEmptiesOnlyOnLoeschen)
{
    doc.SetCell(avCol, row(0), QStringLiteral("Alter Text"));
    ui.answer(101);
    ui.answer(100);
    TfrmTextfeldEdit editor(doc);
    runEditor(editor, avCol, row(0), [&](TfrmTextfeldEdit &e) {
        e.btZeugnisDeleteClick();
        EXPECT_EQ(e.eMemo->toPlainText(), QStringLiteral("Alter Text"));
        e.btZeugnisDeleteClick();
        EXPECT_EQ(e.eMemo->toPlainText(), QString());
    });
    EXPECT_EQ(doc.GetCell(avCol, row(0)), QString());
    ASSERT_EQ(ui.asked().size(), 2);
    EXPECT_EQ(ui.asked()[0].title, QStringLiteral("Texteingabe"));
    EXPECT_EQ(ui.asked()[0].instruction, QStringLiteral("M\u00f6chten Sie den gesamten Text l\u00f6schen?"));
    EXPECT_EQ(ui.asked()[0].buttons, (QStringList{"L\u00f6schen", "Abbrechen"}));
}

TEST_F(TextEditTest, PreviewAndAlleStoreTheTextFirst)
{
    hooks.previewCol = avCol;
    hooks.fillText = QStringLiteral("F\u00fcr alle");
    TfrmTextfeldEdit editor(doc);
    runEditor(editor, avCol, row(1), [&](TfrmTextfeldEdit &e) {
        typeText(e.eMemo, QStringLiteral("Ayşe liest gern."));
        e.btPreviewClick();
        e.btPreviewOtherButton(); // report data not confirmed: no preview
        hooks.reportDataAnswer = true;
        e.btPreviewOtherButton();
        e.btTextAlleClick();
        EXPECT_EQ(e.eMemo->toPlainText(), QStringLiteral("F\u00fcr alle"));
    });
    ASSERT_EQ(hooks.previews.size(), 2);
    EXPECT_EQ(hooks.previews[0].row, row(1));
    EXPECT_EQ(hooks.previews[0].text, QStringLiteral("Ayşe liest gern."));
    EXPECT_EQ(hooks.fillHeadings, QStringList{QStringLiteral("Textfeld: T-AV")});
    EXPECT_EQ(doc.GetCell(avCol, row(4)), QStringLiteral("F\u00fcr alle"));
}

TEST_F(TextEditTest, ZoomComesFromTheSettingAndGoesBack)
{
    struct Case
    {
        int stored;
        int memoZoom;
    };
    for (const Case &c : {Case{150, 150}, Case{50, 100}, Case{400, 100}, Case{30, 100}}) {
        doc.TextfeldZoom = c.stored;
        TfrmTextfeldEdit editor(doc);
        runEditor(editor, avCol, row(0), [&](TfrmTextfeldEdit &e) { EXPECT_EQ(e.eMemo->zoom(), c.memoZoom); });
        EXPECT_EQ(doc.TextfeldZoom, c.memoZoom) << c.stored;
    }
    TfrmTextfeldEdit editor(doc);
    runEditor(editor, avCol, row(0), [](TfrmTextfeldEdit &e) { e.TrackBar->setValue(200); });
    EXPECT_EQ(doc.TextfeldZoom, 200);
    // the zoom is no edit: right after opening there is nothing to take back
    doc.SetCell(avCol, row(1), QStringLiteral("Jonas arbeitet gut."));
    TfrmTextfeldEdit again(doc);
    runEditor(again, avCol, row(1), [](TfrmTextfeldEdit &e) {
        EXPECT_FALSE(e.eMemo->document()->isUndoAvailable());
        EXPECT_EQ(e.eMemo->zoom(), 200);
    });
}

TEST_F(TextEditTest, SavingASelectionAsModuleNeedsASelection)
{
    TfrmTextfeldEdit editor(doc);
    runEditor(editor, avCol, row(0), [&](TfrmTextfeldEdit &e) {
        e.saveSelectionAsModule();
        EXPECT_TRUE(
            ui.wasAsked(QStringLiteral("Bitte zun\u00e4chst den gew\u00fcnschten Text mit der Maus markieren")));
        typeText(e.eMemo, QStringLiteral("  Sehr gute Mitarbeit.  "));
        e.eMemo->selectAll();
        kvtest::onNextModal<TfrmTBEditEx>([](TfrmTBEditEx *dlg) {
            EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Neuen Textbaustein anlegen"));
            EXPECT_EQ(dlg->edText->toPlainText(), QStringLiteral("Sehr gute Mitarbeit."));
            EXPECT_EQ(dlg->cbBereich->currentText(), QStringLiteral("AV"));
            EXPECT_FALSE(dlg->btnOK->isEnabled());
            typeText(dlg->edCode, QStringLiteral("MA-1"));
            EXPECT_EQ(dlg->edCode->text(), QStringLiteral("MA1"));
            ASSERT_TRUE(dlg->btnOK->isEnabled());
            dlg->btnOK->click();
        });
        e.saveSelectionAsModule();
    });
    Textbausteine().clear();
    ASSERT_TRUE(Textbausteine().LoadFromFile().ok);
    EXPECT_EQ(Textbausteine().GetText(QStringLiteral("MA1")), QStringLiteral("Sehr gute Mitarbeit."));
}

TEST_F(TextEditTest, CodeEntryInsertsTheFinishedModules)
{
    EXPECT_EQ(TfrmTBNummer::filterChar(QChar(' ')), QChar('+'));
    EXPECT_EQ(TfrmTBNummer::filterChar(QChar(',')), QChar('+'));
    EXPECT_EQ(TfrmTBNummer::filterChar(QChar('*')), QChar('+'));
    EXPECT_EQ(TfrmTBNummer::filterChar(QChar('A')), QChar('A'));
    TfrmTextfeldEdit editor(doc);
    runEditor(editor, avCol, row(3), [&](TfrmTextfeldEdit &e) {
        kvtest::onNextModal<TfrmTBNummer>([](TfrmTBNummer *dlg) {
            typeText(dlg->edTBCode, QStringLiteral("AV1 LOB"));
            EXPECT_EQ(dlg->edTBCode->text(), QStringLiteral("AV1+LOB"));
            pressKey(dlg->edTBCode, Qt::Key_Return, QStringLiteral("\r"));
        });
        e.enterCodes();
        EXPECT_EQ(e.eMemo->toPlainText(),
                  QStringLiteral("Mia arbeitete stets sehr sorgf\u00e4ltig. Sie war sehr hilfsbereit."));
    });
}

TEST_F(TextEditTest, ModuleDialogReplacesAnExistingCodeAndRefusesADuplicateWhenEditing)
{
    kvtest::onNextModal<TfrmTBEditEx>([](TfrmTBEditEx *dlg) {
        EXPECT_FALSE(dlg->edCode->isEnabled()); // code fixed
        dlg->edText->setPlainText(QStringLiteral("Ersetzt"));
        dlg->btnOK->click();
    });
    EXPECT_TRUE(TfrmTBEditEx::NewBaustein(nullptr, QStringLiteral("LOB"), QStringLiteral("alt"), QStringLiteral("SV"),
                                          0, true));
    EXPECT_EQ(Textbausteine().GetText(QStringLiteral("LOB")), QStringLiteral("Ersetzt"));
    EXPECT_EQ(Textbausteine().count(), 2);

    const int lob = Textbausteine().IndexOfKuerzel(QStringLiteral("LOB"));
    kvtest::onNextModal<TfrmTBEditEx>([](TfrmTBEditEx *dlg) {
        dlg->edCode->setText(QStringLiteral("AV1"));
        dlg->btnOK->click(); // refused: the dialog stays open
        EXPECT_TRUE(dlg->isVisible());
        dlg->btnCancel->click();
    });
    EXPECT_FALSE(TfrmTBEditEx::EditBaustein(nullptr, lob));
    EXPECT_TRUE(
        ui.wasAsked(QStringLiteral("Es ist bereits ein anderer Baustein mit dem K\u00fcrzel \"AV1\" vorhanden.")));
    EXPECT_EQ(Textbausteine().at(lob)->Kuerzel, QStringLiteral("LOB"));
}

TEST_F(TextEditTest, FindAndReplaceChangesEveryMatchAndMarksTheText)
{
    doc.SetCell(bemCol, row(0), QStringLiteral("Anna malt. anna singt.\r\nAnna tanzt."));
    TfrmTextfeldEdit editor(doc);
    runEditor(editor, bemCol, row(0), [&](TfrmTextfeldEdit &e) {
        FindReplaceDialog dlg(e.eMemo);
        dlg.edFind->setText(QStringLiteral("anna"));
        dlg.edReplace->setText(QStringLiteral("Sie"));
        dlg.cbCase->setChecked(true);
        EXPECT_EQ(dlg.replaceAll(), 1);
        dlg.cbCase->setChecked(false);
        EXPECT_EQ(dlg.replaceAll(), 2);
        EXPECT_FALSE(dlg.findNext());
    });
    EXPECT_EQ(doc.GetCell(bemCol, row(0)), QStringLiteral("Sie malt. Sie singt.\r\nSie tanzt."));
}

// Turning a boy's text into a girl's: with "Nur ganze Wörter" the "er" inside "immer", "aber" and "Lehrer" stays.
TEST_F(TextEditTest, FindAndReplaceCanKeepToWholeWords)
{
    doc.SetCell(bemCol, row(0), QStringLiteral("Er ist immer hilfsbereit, aber er stört den Lehrer.\r\nEr lernt gern."));
    TfrmTextfeldEdit editor(doc);
    runEditor(editor, bemCol, row(0), [&](TfrmTextfeldEdit &e) {
        kvtest::onNextModal<FindReplaceDialog>([](FindReplaceDialog *dlg) {
            typeText(dlg->edFind, QStringLiteral("er"));
            typeText(dlg->edReplace, QStringLiteral("sie"));
            ASSERT_NE(dlg->cbWholeWord, nullptr);
            kvtest::mouseClick(dlg->cbWholeWord, Qt::LeftButton, {}, dlg->cbWholeWord->rect().center());
            EXPECT_TRUE(dlg->cbWholeWord->isChecked());
            kvtest::mouseClick(dlg->btReplaceAll, Qt::LeftButton, {}, dlg->btReplaceAll->rect().center());
            pressKey(dlg, Qt::Key_Escape);
        });
        QAction *find = nullptr;
        for (QAction *a : e.pmnuText->actions())
            if (a->text() == QStringLiteral("Suchen und Ersetzen..."))
                find = a;
        ASSERT_NE(find, nullptr);
        find->trigger();
        EXPECT_TRUE(e.textModified());
        EXPECT_EQ(e.eMemo->cellText(),
                  QStringLiteral("sie ist immer hilfsbereit, aber sie stört den Lehrer.\r\nsie lernt gern."));

        // "sie" marked inside "Lehrersie" is no whole word: "Ersetzen" leaves it and goes to the next "sie".
        e.eMemo->setCellText(QStringLiteral("Lehrersie sie"));
        QTextCursor c = e.eMemo->textCursor();
        c.setPosition(6);
        c.setPosition(9, QTextCursor::KeepAnchor);
        e.eMemo->setTextCursor(c);
        kvtest::onNextModal<FindReplaceDialog>([](FindReplaceDialog *dlg) {
            EXPECT_EQ(dlg->edFind->text(), QStringLiteral("sie"));
            typeText(dlg->edReplace, QStringLiteral("er"));
            kvtest::mouseClick(dlg->cbWholeWord, Qt::LeftButton, {}, dlg->cbWholeWord->rect().center());
            kvtest::mouseClick(dlg->btReplace, Qt::LeftButton, {}, dlg->btReplace->rect().center());
            kvtest::mouseClick(dlg->btReplace, Qt::LeftButton, {}, dlg->btReplace->rect().center());
            pressKey(dlg, Qt::Key_Escape);
        });
        find->trigger();
        EXPECT_EQ(e.eMemo->cellText(), QStringLiteral("Lehrersie er"));
    });
    EXPECT_TRUE(ui.wasAsked(QStringLiteral("3 Stellen wurden ersetzt.")));
}

// The marked word is proposed as the search term but typing replaces it; "Ersetzen" on the last match says that
// nothing more was found; text marked over a line break is no term, and without a term the search buttons wait.
TEST_F(TextEditTest, FindDialogTakesATypedTermAndReportsTheEnd)
{
    doc.SetCell(bemCol, row(0), QStringLiteral("Die Mathe-Arbeitt war gut.\r\nDie Deutsch-Arbeitt auch."));
    TfrmTextfeldEdit editor(doc);
    runEditor(editor, bemCol, row(0), [&](TfrmTextfeldEdit &e) {
        QAction *find = nullptr;
        for (QAction *a : e.pmnuText->actions())
            if (a->text() == QStringLiteral("Suchen und Ersetzen..."))
                find = a;
        ASSERT_NE(find, nullptr);
        auto click = [](QWidget *w) { kvtest::mouseClick(w, Qt::LeftButton, {}, w->rect().center()); };

        QTextCursor c = e.eMemo->textCursor();
        c.setPosition(4);
        c.setPosition(9, QTextCursor::KeepAnchor); // "Mathe"
        e.eMemo->setTextCursor(c);
        kvtest::onNextModal<FindReplaceDialog>([&](FindReplaceDialog *dlg) {
            EXPECT_EQ(dlg->edFind->selectedText(), QStringLiteral("Mathe"));
            typeText(dlg->edFind, QStringLiteral("Arbeitt"));
            EXPECT_EQ(dlg->edFind->text(), QStringLiteral("Arbeitt"));
            typeText(dlg->edReplace, QStringLiteral("Arbeit"));
            click(dlg->btReplace); // finds the first
            click(dlg->btReplace); // replaces it, finds the second
            EXPECT_TRUE(ui.asked().isEmpty());
            click(dlg->btReplace); // replaces it, nothing is left
            EXPECT_TRUE(ui.wasAsked(QStringLiteral("Der Suchbegriff wurde nicht gefunden.")));
            pressKey(dlg, Qt::Key_Escape);
        });
        find->trigger();
        EXPECT_EQ(e.eMemo->cellText(), QStringLiteral("Die Mathe-Arbeit war gut.\r\nDie Deutsch-Arbeit auch."));

        e.eMemo->selectAll();
        kvtest::onNextModal<FindReplaceDialog>([](FindReplaceDialog *dlg) {
            EXPECT_EQ(dlg->edFind->text(), QString());
            EXPECT_FALSE(dlg->btFind->isEnabled());
            EXPECT_FALSE(dlg->btReplaceAll->isEnabled());
            typeText(dlg->edFind, QStringLiteral("Die"));
            EXPECT_TRUE(dlg->btReplaceAll->isEnabled());
            pressKey(dlg, Qt::Key_Escape);
        });
        find->trigger();
    });
}

// Each match that "Weitersuchen" marks stays in sight: the dialog moves off it.
TEST_F(TextEditTest, FindDialogLeavesTheMatchInSight)
{
    QString text = QString(QStringLiteral("\r\n")).repeated(8);
    for (int i = 0; i < 14; ++i)
        text += QStringLiteral("Heft und ");
    doc.SetCell(bemCol, row(0), text);
    TfrmTextfeldEdit editor(doc);
    editor.resize(900, 600);
    runEditor(editor, bemCol, row(0), [&](TfrmTextfeldEdit &e) {
        e.eMemo->moveCursor(QTextCursor::Start);
        kvtest::onNextModal<FindReplaceDialog>([&](FindReplaceDialog *dlg) {
            typeText(dlg->edFind, QStringLiteral("Heft"));
            for (int i = 1; i <= 14; ++i) {
                kvtest::mouseClick(dlg->btFind, Qt::LeftButton, {}, dlg->btFind->rect().center());
                ASSERT_EQ(e.eMemo->textCursor().selectedText(), QStringLiteral("Heft"));
                const QRect r = e.eMemo->cursorRect(e.eMemo->textCursor());
                const QRect match(e.eMemo->viewport()->mapToGlobal(r.topLeft()), r.size());
                EXPECT_FALSE(dlg->frameGeometry().intersects(match)) << "match " << i;
            }
            pressKey(dlg, Qt::Key_Escape);
        });
        for (QAction *a : e.pmnuText->actions())
            if (a->text() == QStringLiteral("Suchen und Ersetzen..."))
                a->trigger();
    });
}

// Text moved with cut and paste, or copied out of the memo (as a drag onto a module button carries it), keeps its
// no-break spaces and its line breaks.
TEST_F(TextEditTest, CutCopyAndPasteKeepNoBreakSpaces)
{
    doc.SetCell(bemCol, row(0), QStringLiteral("Anna lief 5\u00a0km.\r\nz.\u00a0B. gern"));
    TfrmTextfeldEdit editor(doc);
    runEditor(editor, bemCol, row(0), [&](TfrmTextfeldEdit &e) {
        QTextCursor c = e.eMemo->textCursor();
        c.setPosition(10);
        c.setPosition(21, QTextCursor::KeepAnchor);
        e.eMemo->setTextCursor(c);
        e.eMemo->copy();
        EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("5\u00a0km.\nz.\u00a0B."));
        e.eMemo->cut();
        e.eMemo->moveCursor(QTextCursor::End);
        e.eMemo->paste();
    });
    EXPECT_EQ(doc.GetCell(bemCol, row(0)), QStringLiteral("Anna lief  gern5\u00a0km.\r\nz.\u00a0B."));
}

// Text pasted from a word processor: its manual line breaks become line breaks, other control characters (which
// a report would print as boxes) are left out; tabs stay.
TEST_F(TextEditTest, PastedManualLineBreaksBecomeLineBreaks)
{
    TfrmTextfeldEdit editor(doc);
    runEditor(editor, bemCol, row(0), [&](TfrmTextfeldEdit &e) {
        QApplication::clipboard()->setText(
            QStringLiteral("Zeile eins\vZeile zwei\u2028drei\u0007\tvier\u2029f\u00fcnf"));
        e.eMemo->paste();
    });
    EXPECT_EQ(doc.GetCell(bemCol, row(0)), QStringLiteral("Zeile eins\r\nZeile zwei\r\ndrei\tvier\r\nf\u00fcnf"));
}

// The right mouse button on a module button opens the module dialog for that button's code with its present
// text and the column's area; what is saved there is the button's module from then on, also on disk.
TEST_F(TextEditTest, RightButtonOnAModuleButtonDefinesItsModule)
{
    TfrmTextfeldEdit editor(doc);
    QString code, text, area;
    bool codeLocked = false;
    runEditor(editor, avCol, row(0), [&](TfrmTextfeldEdit &e) {
        kvtest::onNextModal<TfrmTBEditEx>([&](TfrmTBEditEx *d) {
            code = d->edCode->text();
            codeLocked = d->edCode->isReadOnly();
            text = d->edText->toPlainText();
            area = d->cbBereich->currentText();
            d->edText->setPlainText(QStringLiteral("<Er/Sie> arbeitete gründlich."));
            d->btnOK->setEnabled(true);
            d->btnOK->click();
        });
        const QPointF at = e.TB[0]->rect().center();
        QMouseEvent press(QEvent::MouseButtonPress, at, e.TB[0]->mapToGlobal(at), Qt::RightButton, Qt::RightButton,
                          Qt::NoModifier);
        QApplication::sendEvent(e.TB[0], &press);
        // a left click now inserts the new module, finished for the pupil
        e.moduleButtonClick(0);
        EXPECT_EQ(e.eMemo->toPlainText(), QStringLiteral("Sie arbeitete gründlich."));
    });
    EXPECT_EQ(code, QStringLiteral("AV1"));
    EXPECT_TRUE(codeLocked);
    EXPECT_EQ(text, QStringLiteral("<Schülervorname> arbeitete stets sehr sorgfältig."));
    EXPECT_EQ(area, QStringLiteral("AV"));
    TKVTextbausteine reread;
    reread.FileName = Textbausteine().FileName;
    ASSERT_TRUE(reread.LoadFromFile().ok);
    EXPECT_EQ(reread.GetText(QStringLiteral("AV1")), QStringLiteral("<Er/Sie> arbeitete gründlich."));
}

// F6 inserts the end mark "•/•" at the caret whatever end mark the report data set.
TEST_F(TextEditTest, F6InsertsTheEndMark)
{
    doc.TextEndeZeichenZ = QStringLiteral("---");
    TfrmTextfeldEdit editor(doc);
    runEditor(editor, avCol, row(0), [&](TfrmTextfeldEdit &e) {
        typeText(e.eMemo, QStringLiteral("Gut"));
        pressKey(e.eMemo, Qt::Key_F6);
        EXPECT_EQ(e.eMemo->toPlainText(), QStringLiteral("Gut\u2022/\u2022"));
        EXPECT_TRUE(e.textModified());
    });
    EXPECT_EQ(doc.GetCell(avCol, row(0)), QStringLiteral("Gut\u2022/\u2022"));
}

// Two text columns with the same title: the editor opened on the second shows the second's tab as the current one.
TEST_F(TextEditTest, OfTwoColumnsWithOneTitleTheOpenedOneIsTheCurrentTab)
{
    const int second =
        addColumn(QStringLiteral("T-AV"), QStringLiteral("Text_AV2"), 4, QStringLiteral("Arbeitsverhalten"));
    doc.SetCell(second, row(0), QStringLiteral("zweite Spalte"));
    TfrmTextfeldEdit editor(doc);
    runEditor(editor, second, row(0), [&](TfrmTextfeldEdit &e) {
        ASSERT_EQ(e.tab->count(), 3);
        EXPECT_EQ(e.tab->currentIndex(), 2);
        EXPECT_EQ(e.lbFeld->text(), QStringLiteral(" [T-AV]   Arbeitsverhalten"));
    });
    EXPECT_EQ(doc.GetCell(second, row(0)), QStringLiteral("zweite Spalte"));
}
