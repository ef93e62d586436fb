// The column import from another grid grade file: columns found by title, pupils by class, name, first name and
// birth date, the four options.
#include "ExchangeFixture.h"

#include "ModalHelper.h"
#include "WidgetInput.h"
#include "exchange/ColumnImport.h"
#include "exchange/ExchangeCheckList.h"
#include "exchange/fImportNotendateiZON.h"
#include "gradefile/GridGradeFile.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace kv;
using exchangetest::addPupil;
using exchangetest::makeTable;

namespace {

const QString kMarker = QStringLiteral("KVX-ZONoten_1");

// The other teacher's file: EN (grades, one with a mark), T-EN (texts, one empty), a second "EN" column with
// another key, and an empty title.
QString writeSource(const QString &fileName)
{
    GradeDocument doc;
    makeTable(doc, {QStringLiteral("EN|Note_EN|1"), QStringLiteral("T-EN|Text_EN|4"), QStringLiteral("EN|Note_EN2|1"),
                    QStringLiteral("|Leer|7")});
    GradeTable &t = doc.table();
    t.setText(0, rowFeldname, kMarker);
    const int a = addPupil(doc, QStringLiteral("7a"), QStringLiteral("Alt"), QStringLiteral("Anna"),
                           QStringLiteral("04.03.2012"));
    const int b = addPupil(doc, QStringLiteral("7a"), QStringLiteral("Berg"), QStringLiteral("Bert"),
                           QStringLiteral("05.01.2012"));
    t.setText(12, a, QStringLiteral("2"));
    t.setMark(12, a, 1);
    t.setText(13, a, QStringLiteral("Anna spricht gut."));
    t.setText(14, a, QStringLiteral("1"));
    t.setText(12, b, QString());
    t.setMark(12, b, 99);
    t.setText(13, b, QString());
    EXPECT_TRUE(GridGradeFile::SaveGridFile(t, fileName));
    return fileName;
}

// The class teacher's table: "EN" under another key, "T-EN" with an old text; Bert's birth date is the same.
void classTable(GradeDocument &doc)
{
    makeTable(doc,
              {QStringLiteral("DE|Note_DE|1"), QStringLiteral("EN|Note_Englisch|1"), QStringLiteral("T-EN|Text_EN|4")});
    const int a = addPupil(doc, QStringLiteral("7a"), QStringLiteral("Alt"), QStringLiteral("Anna"),
                           QStringLiteral("04.03.2012"));
    const int b = addPupil(doc, QStringLiteral("7a"), QStringLiteral("Berg"), QStringLiteral("Bert"),
                           QStringLiteral("05.01.2012"));
    doc.table().setText(14, a, QStringLiteral("alt"));
    doc.table().setText(13, b, QStringLiteral("4"));
    doc.table().setText(14, b, QStringLiteral("Bert alt"));
    doc.table().setMark(13, b, 2);
}

} // namespace

TEST(ColumnImport, RefusesWhatIsNoGradeFileOfThisProgram)
{
    QTemporaryDir dir;
    GradeDocument noPupils;
    makeTable(noPupils, {QStringLiteral("DE|Note_DE|1")});
    noPupils.table().setText(0, rowFeldname, kMarker);
    ASSERT_TRUE(GridGradeFile::SaveGridFile(noPupils.table(), dir.filePath(QStringLiteral("nopupils.zon"))));
    GradeDocument noSubjects;
    makeTable(noSubjects, {});
    noSubjects.table().setText(0, rowFeldname, kMarker);
    addPupil(noSubjects, QStringLiteral("7a"), QStringLiteral("A"), QStringLiteral("B"), QString());
    ASSERT_TRUE(GridGradeFile::SaveGridFile(noSubjects.table(), dir.filePath(QStringLiteral("nosubjects.zon"))));
    QFile junk(dir.filePath(QStringLiteral("junk.zon")));
    junk.open(QIODevice::WriteOnly);
    junk.write("TPF0 this is no grid file");
    junk.close();
    const QString good = writeSource(dir.filePath(QStringLiteral("good.zon")));
    for (const QString &name : {QStringLiteral("nopupils.zon"), QStringLiteral("nosubjects.zon"),
                                QStringLiteral("junk.zon"), QStringLiteral("missing.zon")}) {
        ColumnImport import;
        EXPECT_FALSE(import.load(dir.filePath(name), kMarker)) << name.toStdString();
        EXPECT_TRUE(import.columnTitles().isEmpty());
    }
    ColumnImport otherMarker;
    EXPECT_FALSE(otherMarker.load(good, QStringLiteral("KVX-ZONoten_2")));
    ColumnImport import;
    ASSERT_TRUE(import.load(good, kMarker));
    EXPECT_EQ(import.columnTitles(),
              (QStringList{QStringLiteral("EN"), QStringLiteral("T-EN"), QStringLiteral("EN"), QString()}));
}

TEST(ColumnImport, TransferRulesByOption)
{
    QTemporaryDir dir;
    ColumnImport import;
    ASSERT_TRUE(import.load(writeSource(dir.filePath(QStringLiteral("src.zon"))), kMarker));

    // Defaults (all unticked): found by title, not by key; texts replaced; empty values written; marks kept.
    {
        GradeDocument doc;
        classTable(doc);
        import.transfer(doc, {0, 1}, {false, false, false, false});
        const GradeTable &t = doc.table();
        EXPECT_EQ(t.colCount(), 15);
        EXPECT_EQ(t.text(13, 4), QStringLiteral("2"));
        EXPECT_EQ(t.mark(13, 4), 1);
        EXPECT_EQ(t.text(14, 4), QStringLiteral("Anna spricht gut."));
        EXPECT_EQ(t.text(13, 5), QString());
        EXPECT_EQ(t.mark(13, 5), 99);
        EXPECT_EQ(t.text(14, 5), QString());
        EXPECT_TRUE(doc.GradeFileModified());
    }
    // Two source columns with the same title write into the first column of that title; the later one wins.
    {
        GradeDocument doc;
        classTable(doc);
        import.transfer(doc, {0, 2}, {false, false, false, false});
        EXPECT_EQ(doc.table().text(13, 4), QStringLiteral("1"));
    }
    // Append and skip: appending depends on the source column's kind; an empty value is skipped, its mark set.
    {
        GradeDocument doc;
        classTable(doc);
        import.transfer(doc, {0, 1}, {false, false, true, true});
        import.transfer(doc, {1}, {false, false, true, true});
        const GradeTable &t = doc.table();
        EXPECT_EQ(t.text(14, 4), QStringLiteral("alt\nAnna spricht gut.\nAnna spricht gut."));
        EXPECT_EQ(t.text(13, 5), QStringLiteral("4"));
        EXPECT_EQ(t.mark(13, 5), 99);
        // Bert's text: appending an empty text leaves the old one with a line feed
        EXPECT_EQ(t.text(14, 5), QStringLiteral("Bert alt\n\n"));
    }
    // Missing pupils and columns added: a pupil of the other file not in the table gets a row with his data.
    {
        GradeDocument doc;
        makeTable(doc, {QStringLiteral("DE|Note_DE|1")});
        addPupil(doc, QStringLiteral("7a"), QStringLiteral("Alt"), QStringLiteral("Anna"), QStringLiteral("4.3.2012"));
        import.transfer(doc, {0, 1, 3}, {true, true, false, true});
        import.transfer(doc, {0}, {true, true, false, true}); // pupils added by the first run are matched now
        const GradeTable &t = doc.table();
        ASSERT_EQ(t.rowCount(), 7);
        // the column without title is added once and found again for the next pupil
        ASSERT_EQ(t.colCount(), 16);
        EXPECT_EQ(t.text(15, rowFachkuerzel), QString());
        EXPECT_EQ(t.text(15, rowFeldname), QStringLiteral("Leer"));
        EXPECT_EQ(t.text(13, rowFachkuerzel), QStringLiteral("EN"));
        EXPECT_EQ(t.text(13, rowFeldname), QStringLiteral("Note_EN"));
        EXPECT_EQ(t.text(14, rowFeldart), QStringLiteral("4"));
        EXPECT_EQ(t.colWidth(14), doc.DefaultWidthNote);
        EXPECT_EQ(t.text(spSchueler, 5), QStringLiteral("Alt, Anna"));
        EXPECT_EQ(t.text(spGeburtstag, 5), QStringLiteral("04.03.2012"));
        EXPECT_EQ(t.text(spPersonaldaten, 5), QStringLiteral("##Hauptstr. 1#12345#Musterstadt#####"));
        EXPECT_EQ(t.text(13, 5), QStringLiteral("2"));
        EXPECT_EQ(t.text(14, 6), QString());
        EXPECT_EQ(t.text(13, 4), QString()); // Anna of the table (other birth-date text) is not matched
    }
}

// After "Ausführen" the summary below the options takes more lines; the dialog grows for it, and the explanation
// above the options keeps every line (its last line, "exakt übereinstimmen.", was cut off).
TEST(ColumnImport, TheDialogKeepsItsExplanationAndSummaryWholeAfterARun)
{
    QTemporaryDir dir;
    const QString source = writeSource(dir.filePath(QStringLiteral("src.zon")));
    GradeDocument doc;
    makeTable(doc, {QStringLiteral("DE|Note_DE|1")});
    int explanationMissing = -1;
    int summaryMissing = -1;
    QString summary;
    kvtest::onNextModal<TfrmImportNotendateiZON>([&](TfrmImportNotendateiZON *d) {
        ExchangeCheckList::setAll(d->clImportFelder, true);
        for (QCheckBox *box : {d->cbSchuelerAdd, d->cbFeldAdd})
            kvtest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
        kvtest::mouseClick(d->btnOK, Qt::LeftButton, {}, d->btnOK->rect().center());
        QCoreApplication::processEvents();
        QLabel *explanation = nullptr;
        for (QLabel *l : d->findChildren<QLabel *>())
            if (l->text().startsWith(QStringLiteral("In der ausgewählten Notendatei")))
                explanation = l;
        ASSERT_NE(explanation, nullptr);
        explanationMissing = explanation->heightForWidth(explanation->width()) - explanation->height();
        summaryMissing = d->lbErgebnis->heightForWidth(d->lbErgebnis->width()) - d->lbErgebnis->height();
        summary = d->lbErgebnis->text();
        d->reject();
    });
    TfrmImportNotendateiZON dialog;
    dialog.Execute(source, doc, kMarker);
    EXPECT_EQ(summary, QStringLiteral("2 Schüler eingelesen, 2 Schüler ergänzt, 3 Fächer ergänzt."));
    EXPECT_LE(explanationMissing, 0);
    EXPECT_LE(summaryMissing, 0);
}
