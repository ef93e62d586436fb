// The new command: save question, the subject-list dialog, the empty table or a subject list from the forms
// folder (no backup copy, no current file), today's school year, the report data, nothing changed on Cancel.
#include "ModalHelper.h"
#include "core/GradeDocument.h"
#include "core/KVProg.h"
#include "core/Kvdate.h"
#include "core/kvSchule.h"
#include "mainwindow/fDateiNeu.h"
#include "mainwindow/fZeugnisdaten.h"
#include "mainwindow/fmain.h"
#include "platform/ui/RecordingUi.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace kv;

namespace {

const QString kOwnNode = QString::fromUtf8(TfrmDateiNeu::OwnSubjectsNode);

struct NewFileFixture
{
    RecordingUi ui;
    TfrmMain w{TfrmMain::NoStartUp};
    GradeDocument &doc = w.document();
    QTemporaryDir forms;
    QString savedForms = Prog().FormsPath;
    QString classFile;

    NewFileFixture()
    {
        Prog().FormsPath = forms.path();
        classFile = forms.filePath(QStringLiteral("Klasse 7b.zon"));
        loadClass();
        w.resize(900, 500);
        w.show();
    }
    ~NewFileFixture()
    {
        Prog().FormsPath = savedForms;
        Prog().LastFile.clear();
    }
    // An open class with two pupils and one subject, saved state, current file set.
    void loadClass()
    {
        doc.ResetGradeTable();
        GradeTable &t = doc.table();
        t.setColCount(FirstSubjectCol + 1);
        t.setText(FirstSubjectCol, 0, QStringLiteral("DE"));
        t.setText(FirstSubjectCol, 1, QStringLiteral("Note_DE"));
        t.setText(FirstSubjectCol, 2, QStringLiteral("1"));
        t.setRowCount(FirstPupilRow + 2);
        t.setText(spName, FirstPupilRow, QStringLiteral("Meier"));
        t.setText(spName, FirstPupilRow + 1, QStringLiteral("Albers"));
        doc.Schuljahr = QStringLiteral("2001/2002");
        doc.Zeugnisformular = QStringLiteral("/alt/Zeugnis 7.zoz");
        Prog().LastFile = classFile;
        w.ApplyTableLayout();
        w.UpdateDisplay();
        doc.setModified(false);
    }
    // Writes a subject list (grid file without pupils) with the given subjects and class form.
    void writeTemplate(const QString &path, const QStringList &subjects, const QString &form)
    {
        doc.ResetGradeTable();
        GradeTable &t = doc.table();
        t.setColCount(FirstSubjectCol + int(subjects.size()));
        for (int i = 0; i < subjects.size(); ++i) {
            t.setText(FirstSubjectCol + i, 0, subjects[i]);
            t.setText(FirstSubjectCol + i, 1, QStringLiteral("Text_") + subjects[i]);
            t.setText(FirstSubjectCol + i, 2, QStringLiteral("4"));
            t.setColWidth(FirstSubjectCol + i, 60 + i);
        }
        doc.Schuljahr = QStringLiteral("2015/2016");
        doc.Halbjahr = 2;
        doc.Zeugnisformular = form;
        w.fileCommands().WriteHeaderCells();
        QDir().mkpath(QFileInfo(path).absolutePath());
        const QString tmp = forms.filePath(QStringLiteral("tmp.zon"));
        QString error;
        ASSERT_TRUE(w.fileCommands().WriteGradeFile(tmp, &error)) << error.toStdString();
        QFile::remove(path);
        ASSERT_TRUE(QFile::rename(tmp, path));
    }
    QStringList subjectTitles() const
    {
        QStringList l;
        for (int c = FirstSubjectCol; c < doc.table().colCount(); ++c)
            l << doc.table().text(c, 0);
        return l;
    }
};

QStringList nodes(TfrmDateiNeu *d)
{
    QStringList l;
    for (int i = 0; i < d->tvFormu->topLevelItemCount(); ++i)
        l << d->tvFormu->topLevelItem(i)->text(0);
    return l;
}

void selectNode(TfrmDateiNeu *d, const QString &text)
{
    const auto found = d->tvFormu->findItems(text, Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1) << text.toStdString();
    d->tvFormu->setCurrentItem(found.first());
}

void chooseState(TfrmDateiNeu *d, const QString &code)
{
    const int index = d->cbLand->findText(code);
    ASSERT_GE(index, 0);
    d->cbLand->setCurrentIndex(index);
    emit d->cbLand->activated(index);
}

// The report-data dialog that follows is left with Cancel; shown tells whether it came.
void cancelReportDataWhenShown(bool *shown)
{
    kvtest::onNextModal<TfrmZeugnisdaten>([shown](TfrmZeugnisdaten *d) {
        *shown = true;
        d->findChild<QPushButton *>(QStringLiteral("btnCancel"))->click();
    });
}

} // namespace

TEST(NewGradeFile, OwnSubjectsGiveTheEmptyTableWithoutCurrentFile)
{
    NewFileFixture f;
    f.doc.Land.clear();
    bool checked = false;
    bool reportData = false;
    kvtest::onNextModal<TfrmDateiNeu>([&](TfrmDateiNeu *d) {
        EXPECT_EQ(d->windowTitle(), QLatin1Char(' ') + Prog().ProductName);
        // No state stored yet: the box shows the first code, the list only the own-subjects entry.
        EXPECT_EQ(d->cbLand->currentText(), QStringLiteral("BB"));
        EXPECT_EQ(d->cbLand->count(), 18);
        EXPECT_EQ(nodes(d), QStringList{kOwnNode});
        EXPECT_FALSE(d->btnOK->isEnabled());
        EXPECT_EQ(d->btnOK->text(), QStringLiteral(" Weiter"));
        selectNode(d, kOwnNode);
        EXPECT_TRUE(d->btnOK->isEnabled());
        EXPECT_EQ(d->FileName, QStringLiteral("Eigene Fächer"));
        checked = true;
        cancelReportDataWhenShown(&reportData);
        d->btnOK->click();
    });
    f.w.toolButton(QStringLiteral("btNew"))->click();

    EXPECT_TRUE(checked);
    EXPECT_TRUE(reportData);
    EXPECT_EQ(f.doc.table().colCount(), PupilColumnCount);
    EXPECT_EQ(f.doc.table().rowCount(), FirstPupilRow);
    EXPECT_TRUE(Prog().LastFile.isEmpty());
    EXPECT_FALSE(f.doc.GradeFileModified());
    EXPECT_EQ(f.doc.Schuljahr, SchoolYearText(today()));
    EXPECT_EQ(f.doc.Halbjahr, HalfYearOf(today()));
    EXPECT_EQ(f.doc.Zeugnisformular, QStringLiteral("/alt/Zeugnis 7.zoz")); // the class form is kept
    EXPECT_TRUE(f.doc.Land.isEmpty());                                      // the box's "BB" was never chosen
    EXPECT_EQ(f.w.pgc->currentWidget(), f.w.pgDaten);
    EXPECT_TRUE(f.w.windowTitle().endsWith(QStringLiteral("[neu]")));
}

// Subject lists lie in "Vorlagen/<state>/" of the forms folder, whatever the case of folder and extension.
TEST(NewGradeFile, SubjectListIsListedAndOpenedWithoutBackupOrCurrentFile)
{
    NewFileFixture f;
    const QString stateDir = f.forms.filePath(QStringLiteral("vorlagen/NI"));
    const QString gym = stateDir + QStringLiteral("/NI Gymnasium 5-10.zon");
    const QString form = f.forms.filePath(QStringLiteral("Zeugnis NI/NI Gymnasium.zoz"));
    f.writeTemplate(gym, {QStringLiteral("T-AV"), QStringLiteral("T-SV"), QStringLiteral("FTG")}, form);
    f.writeTemplate(stateDir + QStringLiteral("/Grundschule 1-2 Berichtszeugnis.ZON"), {QStringLiteral("DE")},
                    QString());
    f.writeTemplate(stateDir + QStringLiteral("/X 5.1.zon"), {QStringLiteral("DE")}, QString());
    QFile(stateDir + QStringLiteral("/liesmich.txt")).open(QIODevice::WriteOnly);
    const QByteArray before = [&] {
        QFile file(gym);
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }();
    f.loadClass();
    f.doc.Land = QStringLiteral("NI");

    bool reportData = false;
    kvtest::onNextModal<TfrmDateiNeu>([&](TfrmDateiNeu *d) {
        EXPECT_EQ(d->cbLand->currentText(), QStringLiteral("NI"));
        EXPECT_EQ(d->lbLand->text(), StateName(QStringLiteral("NI")));
        EXPECT_EQ(nodes(d), (QStringList{QStringLiteral("Grundschule 1-2 Berichtszeugnis"),
                                         QStringLiteral("NI Gymnasium 5-10"), QStringLiteral("X 5"), kOwnNode}));
        // "X 5.1.zon" shows as "X 5", and there is no "X 5.zon" to open.
        selectNode(d, QStringLiteral("X 5"));
        EXPECT_FALSE(d->btnOK->isEnabled());
        // A state without lists leaves only the own-subjects entry; back to NI lists them again.
        chooseState(d, QStringLiteral("BB"));
        EXPECT_EQ(nodes(d), QStringList{kOwnNode});
        EXPECT_EQ(d->lbLand->text(), StateName(QStringLiteral("BB")));
        chooseState(d, QStringLiteral("NI"));
        EXPECT_EQ(nodes(d).size(), 4);
        selectNode(d, QStringLiteral("Grundschule 1-2 Berichtszeugnis"));
        EXPECT_TRUE(d->btnOK->isEnabled()); // found despite the upper-case extension
        selectNode(d, QStringLiteral("NI Gymnasium 5-10"));
        EXPECT_TRUE(d->btnOK->isEnabled());
        EXPECT_EQ(QFileInfo(d->FileName).canonicalFilePath(), QFileInfo(gym).canonicalFilePath());
        cancelReportDataWhenShown(&reportData);
        d->btnOK->click();
    });
    f.w.action(QStringLiteral("mnuNew"))->trigger();

    EXPECT_TRUE(reportData);
    EXPECT_EQ(f.subjectTitles(), (QStringList{QStringLiteral("T-AV"), QStringLiteral("T-SV"), QStringLiteral("FTG")}));
    EXPECT_EQ(f.doc.table().text(FirstSubjectCol + 1, 1), QStringLiteral("Text_T-SV"));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(f.doc.table().colWidth(FirstSubjectCol + i), 60 + i); // the list's widths
    EXPECT_EQ(f.doc.table().rowCount(), FirstPupilRow);
    EXPECT_EQ(QDir::cleanPath(f.doc.Zeugnisformular), QDir::cleanPath(form));
    EXPECT_EQ(f.doc.Schuljahr, SchoolYearText(today())); // not the list's 2015/2016
    EXPECT_EQ(f.doc.Halbjahr, HalfYearOf(today()));
    EXPECT_TRUE(Prog().LastFile.isEmpty());
    EXPECT_FALSE(f.doc.GradeFileModified());
    EXPECT_EQ(f.doc.Land, QStringLiteral("NI"));
    EXPECT_FALSE(QFileInfo::exists(stateDir + QStringLiteral("/Sicherung")));
    QFile file(gym);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
}

// Cancel in the dialog, or in the save question before it, leaves the open class as it was.
TEST(NewGradeFile, CancelChangesNothing)
{
    NewFileFixture f;
    QDir().mkpath(f.forms.filePath(QStringLiteral("Vorlagen/NI")));
    f.doc.Land = QStringLiteral("NI");
    kvtest::onNextModal<TfrmDateiNeu>([&](TfrmDateiNeu *d) {
        chooseState(d, QStringLiteral("BY"));
        selectNode(d, kOwnNode);
        d->btnCancel->click();
    });
    f.w.toolButton(QStringLiteral("btNew"))->click();
    EXPECT_EQ(f.doc.table().rowCount(), FirstPupilRow + 2);
    EXPECT_EQ(f.doc.table().colCount(), FirstSubjectCol + 1);
    EXPECT_EQ(Prog().LastFile, f.classFile);
    EXPECT_EQ(f.doc.Schuljahr, QStringLiteral("2001/2002"));
    EXPECT_EQ(f.doc.Land, QStringLiteral("NI")); // the state is stored on " Weiter" only
    EXPECT_FALSE(f.doc.GradeFileModified());

    // The save question answered with Cancel: no dialog at all.
    f.doc.setModified(true);
    f.ui.answer(ResultCancel);
    bool dialogShown = false;
    QTimer guard;
    guard.setInterval(5);
    QObject::connect(&guard, &QTimer::timeout, [&] {
        if (auto *d = qobject_cast<TfrmDateiNeu *>(QApplication::activeModalWidget())) {
            dialogShown = true;
            d->reject();
        }
    });
    guard.start();
    f.w.toolButton(QStringLiteral("btNew"))->click();
    guard.stop();
    EXPECT_TRUE(f.ui.wasAsked(QStringLiteral("Möchten Sie die geänderte Notendatei speichern?")));
    EXPECT_FALSE(dialogShown);
    EXPECT_EQ(f.doc.table().rowCount(), FirstPupilRow + 2);
    EXPECT_EQ(Prog().LastFile, f.classFile);
    EXPECT_TRUE(f.doc.GradeFileModified());
}

// A damaged subject list: the message of a damaged grade file, no table, no current file, nothing to save.
TEST(NewGradeFile, DamagedSubjectListLeavesNoTable)
{
    NewFileFixture f;
    const QString broken = f.forms.filePath(QStringLiteral("Vorlagen/HE/HE Kaputt.zon"));
    QDir().mkpath(QFileInfo(broken).absolutePath());
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("keine Notendatei");
    file.close();
    f.doc.Land = QStringLiteral("HE");
    kvtest::onNextModal<TfrmDateiNeu>([&](TfrmDateiNeu *d) {
        selectNode(d, QStringLiteral("HE Kaputt"));
        ASSERT_TRUE(d->btnOK->isEnabled());
        d->btnOK->click();
    });
    bool reportData = false;
    QTimer guard;
    guard.setInterval(5);
    QObject::connect(&guard, &QTimer::timeout, [&] {
        if (auto *d = qobject_cast<TfrmZeugnisdaten *>(QApplication::activeModalWidget())) {
            reportData = true;
            d->reject();
        }
    });
    guard.start();
    f.w.toolButton(QStringLiteral("btNew"))->click();
    guard.stop();
    EXPECT_FALSE(f.ui.texts().isEmpty());
    EXPECT_EQ(f.doc.table().colCount(), 0);
    EXPECT_TRUE(Prog().LastFile.isEmpty());
    EXPECT_FALSE(f.doc.GradeFileModified());
    EXPECT_FALSE(reportData); // there is no table to give report data for
    EXPECT_EQ(f.w.pgc->currentWidget(), f.w.pgHilfe);
}
