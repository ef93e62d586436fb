// Two colleagues exchange grades through the main window's "Austausch" button: the subject teacher saves the
// grades (a success message), the class teacher reads them into a new, still empty grade file and sees each
// field with the subject's name.
#include "ModalHelper.h"

#include "core/GradeDocument.h"
#include "core/KVProg.h"
#include "exchange/fDatenaustausch.h"
#include "exchange/fExportNotendateiXML.h"
#include "exchange/fImportNotendateiXML.h"
#include "mainwindow/fmain.h"
#include "platform/ui/RecordingUi.h"

#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace kv;

namespace {

void addColumn(GradeTable &t, const QString &title, const QString &key, const QString &kind, const QString &description)
{
    const int col = t.colCount();
    t.setColCount(col + 1);
    t.setText(col, rowFachkuerzel, title);
    t.setText(col, rowFeldname, key);
    t.setText(col, rowFeldart, kind);
    t.setText(col, rowBeschreibung, description);
}

} // namespace

TEST(ExchangeWindow, ANewEmptyGradeFileReadsAColleaguesGradesThroughTheButton)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("ZONoten_Deutsch.xml"));
    Prog().LastFile.clear();

    // The subject teacher: one pupil with a German grade and absences.
    {
        RecordingUi ui;
        TfrmMain w{TfrmMain::NoStartUp};
        GradeDocument &doc = w.document();
        doc.ResetGradeTable();
        doc.Halbjahr = 1;
        doc.Schuljahr = QStringLiteral("2025/2026");
        GradeTable &t = doc.table();
        addColumn(t, QStringLiteral("DE"), QStringLiteral("Note_DE"), QStringLiteral("1"), QStringLiteral("Deutsch"));
        addColumn(t, QStringLiteral("F-UE"), QStringLiteral("FTGUE"), QStringLiteral("9"), QString());
        t.setRowCount(FirstPupilRow + 1);
        t.setText(spKlasse, FirstPupilRow, QStringLiteral("7b"));
        t.setText(spName, FirstPupilRow, QStringLiteral("Albers"));
        t.setText(spVorname, FirstPupilRow, QStringLiteral("Anna"));
        t.setText(FirstSubjectCol, FirstPupilRow, QStringLiteral("2"));
        t.setText(FirstSubjectCol + 1, FirstPupilRow, QStringLiteral("3"));
        w.ApplyTableLayout();
        w.UpdateDisplay();
        ui.answerFile(file);
        kvtest::onNextModal<TfrmDatenaustausch>([](TfrmDatenaustausch *hub) {
            kvtest::onNextModal<TfrmExportNotendateiXML>([](TfrmExportNotendateiXML *d) {
                d->btAuswahlAlle->click();
                d->btnOK->click();
            });
            hub->btExportZeugnisdatei->click();
            hub->btnOK->click();
        });
        w.toolButton(QStringLiteral("btDatenaustausch"))->click();
        ASSERT_FALSE(ui.asked().isEmpty());
        const RecordingUi::Asked &done = ui.asked().last();
        EXPECT_EQ(done.instruction, QStringLiteral("Notendatei XML gespeichert"));
        EXPECT_EQ(done.icon, DialogIcon::Information) << "a file saved is a success, no warning";
    }

    // The class teacher has just made a new grade file: no pupils yet, so the pupil buttons ("Austausch" among
    // them) are hidden, and the colleague's file is read through the menu.
    RecordingUi ui;
    TfrmMain w{TfrmMain::NoStartUp};
    w.document().ResetGradeTable();
    w.ApplyTableLayout();
    w.UpdateDisplay();
    w.show();
    EXPECT_FALSE(w.toolButton(QStringLiteral("btDatenaustausch"))->isVisibleTo(&w));
    QAction *menu = w.action(QStringLiteral("mnuImportNotendatei"));
    ASSERT_TRUE(menu->isEnabled());
    ui.answerFile(file);
    QStringList listed;
    kvtest::onNextModal<TfrmImportNotendateiXML>([&](TfrmImportNotendateiXML *d) {
        for (int i = 0; i < d->clImportFelder->count(); ++i)
            listed << d->clImportFelder->item(i)->text();
        d->btnExecute->click();
        d->btnCancel->click();
    });
    menu->trigger();
    // The subject's name beside the key; a field the file names no subject for keeps its column title.
    EXPECT_EQ(listed, QStringList({"Note_DE  (Deutsch)", "FTGUE  (F-UE)"}));
    const GradeTable &t = w.document().table();
    ASSERT_EQ(t.rowCount(), FirstPupilRow + 1);
    const int de = w.document().FindSubjectColumnByKey(QStringLiteral("Note_DE"));
    ASSERT_GE(de, FirstSubjectCol);
    EXPECT_EQ(t.text(de, FirstPupilRow), QStringLiteral("2"));
    EXPECT_EQ(t.text(de, rowBeschreibung), QStringLiteral("Deutsch"));
}
