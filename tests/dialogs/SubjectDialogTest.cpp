// The subject and field dialog driven through its buttons.
#include "DialogDriver.h"

#include "core/GradeDocument.h"
#include "mainwindow/fDatenfeld.h"
#include "platform/ui/RecordingUi.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QWheelEvent>

#include <gtest/gtest.h>

using namespace kv;
using namespace dlgtest;

namespace {

class SubjectDialog : public ::testing::Test
{
protected:
    void SetUp() override
    {
        doc.ResetGradeTable();
        doc.table().setCurrentCol(11); // the main window starts on the last column
        doc.setModified(false);
    }

    void addSubjects()
    {
        GradeTable &t = doc.table();
        t.setColCount(14);
        const QStringList de = {"DE", "Note_DE", "1", "Deutsch"};
        const QStringList av = {"T-AV", "Text_AV", "4", "Arbeitsverhalten"};
        for (int r = 0; r < 4; ++r) {
            t.setText(12, r, de[r]);
            t.setText(13, r, av[r]);
        }
        t.setColWidth(12, 35);
        t.setColWidth(13, 50);
        t.applyStandardFixedCounts();
        t.setCurrentCol(12);
        doc.setModified(false);
    }

    QStringList header(int col) const
    {
        QStringList h;
        for (int r = 0; r < 4; ++r)
            h.append(doc.table().text(col, r));
        return h;
    }

    bool run(TfrmDatenfeld &dlg, std::function<void()> script)
    {
        whenShown(&dlg, std::move(script));
        return dlg.Execute();
    }

    GradeDocument doc;
    RecordingUi ui;
};

TEST_F(SubjectDialog, CreatesSubjectsFromAnEmptyTable)
{
    TfrmDatenfeld dlg(doc);
    bool infoFirst = false;
    QString caption;
    int widthWhileNew = 0;
    const bool ok = run(dlg, [&] {
        infoFirst = child<QWidget>(&dlg, "pnInfo")->isVisible();
        child<QToolButton>(&dlg, "btDelete")->click(); // no subject yet

        child<QToolButton>(&dlg, "btInsert")->click();
        caption = dlg.windowTitle();
        widthWhileNew = doc.table().colWidth(12);
        choose(child<QComboBox>(&dlg, "eFeldart"), "Zensurenfeld (PF)");
        typeInto(child<QLineEdit>(&dlg, "eFeldKZ"), "DE");
        typeInto(child<QLineEdit>(&dlg, "eFeldBeschreibung"), " Deutsch ");

        child<QToolButton>(&dlg, "btInsert")->click();
        choose(child<QComboBox>(&dlg, "eFeldart"), "Fachname");
        typeInto(child<QLineEdit>(&dlg, "eFeldKZ"), "F-WP");
        typeInto(child<QLineEdit>(&dlg, "eFeldName"), "Fach_WP");

        child<QToolButton>(&dlg, "btInsert")->click();
        choose(child<QComboBox>(&dlg, "eFeldart"), "Fehltage UE");
        child<QPushButton>(&dlg, "btnOK")->click();
    });
    EXPECT_TRUE(ok);
    EXPECT_TRUE(infoFirst);
    EXPECT_EQ(caption, QStringLiteral(" Fach  [1]"));
    EXPECT_EQ(widthWhileNew, TfrmDatenfeld::NewColumnWidth);
    ASSERT_EQ(ui.asked().size(), 1);
    EXPECT_EQ(ui.asked()[0].content, QStringLiteral("Kein Fach zum Löschen vorhanden"));
    ASSERT_EQ(doc.table().colCount(), 15);
    EXPECT_EQ(header(12), (QStringList{"DE", "Note_DE", "1", "Deutsch"}));
    EXPECT_EQ(header(13), (QStringList{"F-WP", "Fach_WP", "5", ""}));
    EXPECT_EQ(header(14), (QStringList{"FTGUE", "FTGUE", "9", "Fehltage (unentschuldigt)"}));
    EXPECT_EQ(doc.table().colWidth(12), doc.DefaultWidthNote);
    EXPECT_EQ(doc.table().colWidth(13), doc.DefaultWidthFach);
    EXPECT_EQ(doc.table().colWidth(14), doc.DefaultWidthNote);
    EXPECT_EQ(doc.table().currentCol(), 14);
    EXPECT_TRUE(doc.GradeFileModified());
}

TEST_F(SubjectDialog, AbsenceKindsFillTitleKeyAndDescription)
{
    const struct
    {
        const char *kind;
        QStringList header;
    } cases[] = {
        {"Fehltage", {"FTG", "FTG", "8", "Fehltage (Gesamt)"}},
        {"Fehltage UE", {"FTGUE", "FTGUE", "9", "Fehltage (unentschuldigt)"}},
        {"Fehlstunden", {"FST", "FST", "10", "Fehlstunden (Gesamt)"}},
        {"Fehlstunden UE", {"FSTUE", "FSTUE", "11", "Fehlstunden (unentschuldigt)"}},
        {"Verspätungen", {"VSP", "VSP", "12", "Verspätungen (Gesamt)"}},
        {"Verspätungen UE", {"VSPUE", "VSPUE", "13", "Verspätungen (unentschuldigt)"}},
        {"Datenfeld", {"X", "Key", "14", "Info"}},
        {"Ankreuzfeld", {"X", "Key", "15", "Info"}},
    };
    addSubjects();
    for (const auto &c : cases) {
        TfrmDatenfeld dlg(doc);
        run(dlg, [&] {
            replaceText(child<QLineEdit>(&dlg, "eFeldKZ"), "X");
            replaceText(child<QLineEdit>(&dlg, "eFeldName"), "Key");
            replaceText(child<QLineEdit>(&dlg, "eFeldBeschreibung"), "Info");
            choose(child<QComboBox>(&dlg, "eFeldart"), QString::fromUtf8(c.kind));
            child<QPushButton>(&dlg, "btnOK")->click();
        });
        EXPECT_EQ(header(12), c.header) << c.kind;
    }
}

TEST_F(SubjectDialog, TitleMakesTheGradeKeyOnlyForGradeKinds)
{
    addSubjects();
    TfrmDatenfeld dlg(doc);
    QString liveTitle;
    run(dlg, [&] {
        replaceText(child<QLineEdit>(&dlg, "eFeldKZ"), "EN");
        liveTitle = doc.table().text(12, 0); // the header follows the typing
        child<QToolButton>(&dlg, "btNext")->click();
        replaceText(child<QLineEdit>(&dlg, "eFeldKZ"), "T-SV");
        child<QToolButton>(&dlg, "btPrior")->click();
        child<QToolButton>(&dlg, "btPrior")->click(); // nothing before the first subject
        child<QPushButton>(&dlg, "btnOK")->click();
    });
    EXPECT_EQ(liveTitle, "EN");
    EXPECT_EQ(header(12), (QStringList{"EN", "Note_EN", "1", "Deutsch"}));
    EXPECT_EQ(header(13), (QStringList{"T-SV", "Text_AV", "4", "Arbeitsverhalten"}));
    EXPECT_EQ(doc.table().currentCol(), 12);
}

// A key longer than the 25 characters one may type (from a teacher's own form or an import) is shown and kept
// whole when the dialog steps over it, and so is the grade key made from a long title.
TEST_F(SubjectDialog, LongKeysStayWhole)
{
    addSubjects();
    doc.table().setText(13, 1, QStringLiteral("Text_Arbeits_und_Sozialverhalten"));
    TfrmDatenfeld dlg(doc);
    run(dlg, [&] {
        replaceText(child<QLineEdit>(&dlg, "eFeldKZ"), "Religion_evangelisch_kath");
        child<QToolButton>(&dlg, "btNext")->click();
        child<QToolButton>(&dlg, "btPrior")->click();
        child<QPushButton>(&dlg, "btnOK")->click();
    });
    EXPECT_EQ(doc.table().text(12, 1), QStringLiteral("Note_Religion_evangelisch_kath"));
    EXPECT_EQ(doc.table().text(13, 1), QStringLiteral("Text_Arbeits_und_Sozialverhalten"));
}

TEST_F(SubjectDialog, CloseNeedsAKey)
{
    addSubjects();
    TfrmDatenfeld dlg(doc);
    bool stillOpen = false;
    const bool ok = run(dlg, [&] {
        replaceText(child<QLineEdit>(&dlg, "eFeldName"), "  ");
        child<QPushButton>(&dlg, "btnOK")->click();
        stillOpen = dlg.isVisible();
        replaceText(child<QLineEdit>(&dlg, "eFeldName"), "Note_D");
        child<QPushButton>(&dlg, "btnOK")->click();
    });
    EXPECT_TRUE(stillOpen);
    EXPECT_TRUE(ok);
    ASSERT_EQ(ui.asked().size(), 1);
    EXPECT_EQ(ui.asked()[0].content,
              QStringLiteral("Daten unvollständig. Füllen Sie bitte alle erforderlichen Felder aus."));
    EXPECT_EQ(doc.table().text(12, 1), "Note_D");
}

TEST_F(SubjectDialog, DeleteAsksAndMarksTheFileChanged)
{
    addSubjects();
    doc.table().setText(12, 4, "2");
    ui.answer(101);
    ui.answer(100);
    TfrmDatenfeld dlg(doc);
    QString shownAfter;
    const bool ok = run(dlg, [&] {
        child<QToolButton>(&dlg, "btDelete")->click();
        child<QToolButton>(&dlg, "btDelete")->click();
        shownAfter = child<QLineEdit>(&dlg, "eFeldKZ")->text();
        dlg.close();
    });
    EXPECT_FALSE(ok);
    ASSERT_EQ(ui.asked().size(), 2);
    const RecordingUi::Asked &q = ui.asked()[0];
    EXPECT_EQ(q.title, ui.productName());
    EXPECT_EQ(q.icon, DialogIcon::Warning);
    EXPECT_EQ(q.instruction, QStringLiteral("Fach löschen?"));
    EXPECT_EQ(q.content,
              QStringLiteral("Das Fach  <B>DE</B>  wird bei allen Schüler komplett gelöscht<br><br><b>Achtung:<br>"
                             "Dieser Vorgang kann nicht rückgängig gemacht werden. Alle in diesem Fach eingegebenen "
                             "Noten sind anschließend gelöscht.</b>"));
    EXPECT_EQ(q.buttons, (QStringList{QStringLiteral("Fach löschen"), QStringLiteral("Abbrechen")}));
    EXPECT_EQ(doc.table().colCount(), 13);
    EXPECT_EQ(header(12), (QStringList{"T-AV", "Text_AV", "4", "Arbeitsverhalten"}));
    EXPECT_EQ(shownAfter, "T-AV");
    // A deletion is a change of the file, also when the dialog is left by its close box.
    EXPECT_TRUE(doc.GradeFileModified());
}

TEST_F(SubjectDialog, CloseBoxWritesNothingMore)
{
    addSubjects();
    TfrmDatenfeld dlg(doc);
    const bool ok = run(dlg, [&] {
        replaceText(child<QLineEdit>(&dlg, "eFeldBeschreibung"), "geändert");
        dlg.close();
    });
    EXPECT_FALSE(ok);
    EXPECT_EQ(doc.table().text(12, 3), "Deutsch");
    EXPECT_FALSE(doc.GradeFileModified());
}

TEST_F(SubjectDialog, InformationPanelClosesWithoutWriting)
{
    // A table without subjects: "Schließen" on the information panel closes and leaves the pupil columns alone.
    const QStringList before = doc.table().colTexts(11);
    TfrmDatenfeld dlg(doc);
    const bool ok = run(dlg, [&] { child<QPushButton>(&dlg, "btnOK")->click(); });
    EXPECT_TRUE(ok);
    EXPECT_TRUE(ui.asked().isEmpty());
    EXPECT_EQ(doc.table().colTexts(11), before);
    EXPECT_EQ(doc.table().colCount(), 12);

    // Nothing to add a subject to before a grade file exists.
    GradeDocument none;
    TfrmDatenfeld empty(none);
    run(empty, [&] {
        child<QToolButton>(&empty, "btInsert")->click();
        empty.close();
    });
    EXPECT_EQ(none.table().colCount(), 0);
}

TEST_F(SubjectDialog, WheelChangesTheKindOnlyOnceTheListHasTheKeyboard)
{
    // A turn of the wheel over the kind list, while typing in another field, would make "Deutsch" an absence
    // kind and overwrite its title, key and description.
    addSubjects();
    auto turn = [](QComboBox *box) {
        const QPointF at(box->width() / 2.0, box->height() / 2.0);
        QWheelEvent wheel(at, box->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(box, &wheel);
    };
    TfrmDatenfeld dlg(doc);
    QString kindAfterStrayTurn, kindAfterChosenTurn;
    run(dlg, [&] {
        auto *kind = child<QComboBox>(&dlg, "eFeldart");
        ASSERT_EQ(kind->currentText(), QStringLiteral("Zensurenfeld (PF)"));
        QApplication::setActiveWindow(&dlg); // the keyboard goes to a field only in the active window
        child<QLineEdit>(&dlg, "eFeldBeschreibung")->setFocus();
        turn(kind);
        kindAfterStrayTurn = kind->currentText();
        kind->setFocus();
        turn(kind);
        kindAfterChosenTurn = kind->currentText();
        dlg.close();
    });
    EXPECT_EQ(kindAfterStrayTurn, QStringLiteral("Zensurenfeld (PF)"));
    EXPECT_EQ(kindAfterChosenTurn, QStringLiteral("Zensurenfeld (WPF)"));
}

TEST_F(SubjectDialog, HandWidened105IsTreatedAsNew)
{
    addSubjects();
    doc.table().setColWidth(13, TfrmDatenfeld::NewColumnWidth);
    doc.table().setCurrentCol(13);
    TfrmDatenfeld dlg(doc);
    run(dlg, [&] { child<QPushButton>(&dlg, "btnOK")->click(); });
    EXPECT_EQ(doc.table().colWidth(13), doc.DefaultWidthText);
}

} // namespace
