// The one way to reports for both kinds of form: one pupil and many, into a PDF file, a form that cannot be read
// (named, with the pupils left out), a cancelled run that writes nothing, the template reader's warnings
// carried out, and the grade document left as it was.
#include "ReportTestSupport.h"

#include "core/GradeDocument.h"
#include "core/KVProg.h"
#include "report/FrPreparedReport.h"
#include "reportcore/ReportOutput.h"
#include "wp/render/WpPageOutput.h"
#include "wp/render/WpRichText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPrinter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace kv;
using namespace reporttest;

namespace {

// A report-engine template with one master data band named `band` holding `objects`.
QByteArray engineTemplate(const QString &objects, const QString &band = QStringLiteral("Daten"))
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?><TfrxReport><TfrxReportPage Name=\"Page1\" "
                          "PaperWidth=\"210\" PaperHeight=\"297\" LeftMargin=\"10\" TopMargin=\"10\" "
                          "RightMargin=\"10\" BottomMargin=\"10\"><TfrxMasterData Name=\"%1\" Top=\"40\" "
                          "Height=\"60\" Width=\"718\">%2</TfrxMasterData></TfrxReportPage></TfrxReport>")
        .arg(band, objects)
        .toUtf8();
}

QString nameMemo()
{
    return QStringLiteral("<TfrxMemoView Name=\"N\" Left=\"0\" Top=\"0\" Width=\"400\" Height=\"18\" "
                          "Text=\"[Schueler.NameVorname]\"/>");
}

QStringList memoTexts(const report::FrPreparedReport &pages)
{
    QStringList out;
    for (const report::FrPreparedPage &page : pages.pages)
        for (const report::FrPreparedObject &o : page.objects)
            if (o.object.name == QLatin1String("N"))
                out << o.object.text;
    return out;
}

struct ReportOutputKinds : ::testing::Test
{
    ReportOutputKinds()
    {
        fillClass(doc);
        for (int r = FirstPupilRow; r < doc.table().rowCount(); ++r)
            doc.table().setText(spSchueler, r,
                                doc.table().text(spName, r) + QStringLiteral(", ") + doc.table().text(spVorname, r));
        nativeForm = patternForm(QStringLiteral("Zeugnis GS Noten.zoz"));
        engineForm = write(QStringLiteral("Klasse.fr3"), engineTemplate(nameMemo()));
    }

    QString write(const QString &name, const QByteArray &bytes)
    {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    }

    ReportOutput output() const
    {
        ReportOutput out(doc);
        out.setFormsFolder(dir.path());
        return out;
    }

    // What a report run could change in the document: its cells, its current cell, its modified flag and the
    // derived report texts.
    QStringList snapshot() const
    {
        QStringList s;
        const GradeTable &t = doc.table();
        for (int r = 0; r < t.rowCount(); ++r)
            for (int c = 0; c < t.colCount(); ++c)
                s << t.text(c, r);
        s << QString::number(t.currentRow()) << QString::number(doc.GradeFileModified()) << doc.Halbjahr12 << doc.HJ1SJ;
        return s;
    }

    QTemporaryDir dir;
    GradeDocument doc;
    QString nativeForm;
    QString engineForm;
};

} // namespace

// One pupil for a preview and every pupil into one PDF, for both kinds; the document stays as it was.
TEST_F(ReportOutputKinds, OnePupilAndManyForBothKinds)
{
    const QStringList before = snapshot();

    wp::WpRichText merged;
    const ReportOutcome one = output().mergeNative(nativeForm, FirstPupilRow + 1, merged);
    EXPECT_TRUE(one.ok) << one.error.toStdString();
    EXPECT_EQ(one.reports, 1);
    EXPECT_GE(merged.pageCount(), 1);

    report::FrPreparedReport pages;
    QString band;
    const ReportOutcome engineOne = output().prepareEngine(engineForm, QString(), FirstPupilRow + 1, pages, &band);
    EXPECT_TRUE(engineOne.ok) << engineOne.error.toStdString();
    EXPECT_TRUE(band.isEmpty());
    EXPECT_EQ(memoTexts(pages), QStringList{QStringLiteral("Çelik, Ben")});

    const QString listForm = write(QStringLiteral("Liste.fr3"), engineTemplate(nameMemo(), QStringLiteral("Schueler")));
    ASSERT_TRUE(output().prepareEngine(listForm, QString(), -1, pages, &band).ok);
    EXPECT_EQ(band, QStringLiteral("Schueler"));
    EXPECT_EQ(memoTexts(pages), (QStringList{QStringLiteral("Becker, Anna"), QStringLiteral("Çelik, Ben"),
                                             QStringLiteral("Dorn, Clara")}));

    for (const QString &form : {nativeForm, engineForm}) {
        SCOPED_TRACE(form.toStdString());
        const QString pdf = dir.filePath(QStringLiteral("alle.pdf"));
        QFile::remove(pdf);
        const ReportOutcome all = output().writePdf(form, pdf);
        EXPECT_TRUE(all.ok) << all.error.toStdString();
        EXPECT_EQ(all.reports, 3);
        EXPECT_TRUE(all.leftOut.isEmpty());
        EXPECT_GE(pdfPages(pdf), 3);

        // one pupil on a printer that prints into a file
        ReportOutput two = output();
        two.setRows({FirstPupilRow + 2});
        const QString single = dir.filePath(QStringLiteral("Clara.pdf"));
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(single);
        EXPECT_EQ(two.print(form, &printer).reports, 1);
        EXPECT_TRUE(pdfText(single).contains(QStringLiteral("Dorn")));
    }
    EXPECT_EQ(snapshot(), before);
}

// A class form that cannot be read leaves every pupil out: the message names them and the reason, and a pupil
// with a readable own form still gets the report. The template reader's warnings come out once per run.
TEST_F(ReportOutputKinds, UnreadableFormNamesThePupilsLeftOut)
{
    const QString brokenNative = write(QStringLiteral("Kaputt.zoz"),
                                       QByteArray("PK\x03\x04\x14\x00\x00\x00\x08\x00", 10) + QByteArray(300, '\0'));
    const QString brokenEngine = write(QStringLiteral("Kaputt.fr3"), QByteArray("<TfrxReport"));
    doc.table().setText(spZ1, FirstPupilRow, QStringLiteral("Eigen.fr3"));
    write(QStringLiteral("Eigen.fr3"),
          engineTemplate(nameMemo() + QStringLiteral("<TfrxUnbekanntView Name=\"U\" Left=\"0\" Top=\"20\" "
                                                     "Width=\"10\" Height=\"10\"/>")));
    const QString pdf = dir.filePath(QStringLiteral("alle.pdf"));
    const struct
    {
        QString form;
        int reports;
        QStringList leftOut;
    } cases[] = {
        {brokenNative,
         0,
         {QStringLiteral("Becker, Anna"), QStringLiteral("Çelik, Ben"), QStringLiteral("Dorn, Clara")}},
        {brokenEngine, 1, {QStringLiteral("Çelik, Ben"), QStringLiteral("Dorn, Clara")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.form.toStdString());
        QFile::remove(pdf);
        const ReportOutcome out = output().writePdf(c.form, pdf);
        EXPECT_EQ(out.ok, c.reports > 0);
        EXPECT_EQ(out.reports, c.reports);
        for (const QString &pupil : c.leftOut)
            EXPECT_TRUE(out.leftOutMessage.contains(pupil)) << out.leftOutMessage.toStdString();
        EXPECT_EQ(out.leftOut.size(), c.leftOut.size());
        EXPECT_FALSE(out.leftOutMessage.isEmpty());
        if (c.reports > 0) {
            EXPECT_EQ(pdfPages(pdf), 1);
        }
    }

    const ReportOutcome engine = output().writePdf(brokenEngine, pdf);
    EXPECT_EQ(engine.warnings,
              QStringList{QStringLiteral("Das Objekt \"U\" (TfrxUnbekanntView) wird nicht gedruckt.")});

    // one pupil's report from a template that cannot be read says why, and makes no pages
    report::FrPreparedReport pages;
    const ReportOutcome one = output().prepareEngine(brokenEngine, QString(), FirstPupilRow, pages);
    EXPECT_FALSE(one.ok);
    EXPECT_FALSE(one.error.isEmpty());
    EXPECT_EQ(pages.pageCount(), 0);
    wp::WpRichText merged;
    const ReportOutcome native = output().mergeNative(brokenNative, FirstPupilRow, merged);
    EXPECT_TRUE(native.error.contains(QStringLiteral("Kaputt.zoz"))) << native.error.toStdString();
}

// The pages of a report-engine template into a PDF file, whole or from a printer that prints into a file: the
// program's own writer (the file is PDF/A with title and creator, every script's text comes back), only the pages
// asked for, and a file that cannot be written is named and not left behind.
TEST_F(ReportOutputKinds, EnginePagesIntoPdfFiles)
{
#if !KV_OWN_PDF_WRITER
    GTEST_SKIP() << "the toolkit's PDF writer writes report-engine pages as before";
#endif
    doc.table().setText(spSchueler, FirstPupilRow, QStringLiteral("Ελληνικά, Кириллица"));
    report::FrPreparedReport pages;
    ASSERT_TRUE(output().prepareEngineAll(engineForm, pages).ok);
    ASSERT_EQ(pages.pageCount(), 3);

    const QString whole = dir.filePath(QStringLiteral("Klasse.pdf"));
    const ReportOutcome written = ReportOutput::writePdf(pages, whole, QStringLiteral("Klasse 3a"));
    ASSERT_TRUE(written.ok) << written.error.toStdString();
    EXPECT_EQ(pdfToolErrors(whole), QString());
    EXPECT_EQ(pdfPages(whole), 3);
    EXPECT_EQ(pdfTitle(whole), QStringLiteral("Klasse 3a"));
    EXPECT_EQ(pdfInfo(whole, QStringLiteral("Producer")), Prog().ProductName);
    QFile file(whole);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().contains("pdfaid:part"));
    const QString text = pdfText(whole);
    for (const char *name : {"Ελληνικά, Кириллица", "Çelik, Ben", "Dorn, Clara"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(name))) << name << "\n" << text.toStdString();

    const QString second = dir.filePath(QStringLiteral("Seite2.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(second);
    printer.setDocName(QStringLiteral("Seite 2"));
    const ReportOutcome printed = ReportOutput::printPages(pages, printer, printer.resolution(), 1, 1);
    ASSERT_TRUE(printed.ok) << printed.error.toStdString();
    EXPECT_EQ(pdfPages(second), 1);
    EXPECT_EQ(pdfTitle(second), QStringLiteral("Seite 2"));
    EXPECT_TRUE(pdfText(second).contains(QStringLiteral("Çelik")));
    EXPECT_FALSE(pdfText(second).contains(QStringLiteral("Dorn")));

    const QString nowhere = dir.filePath(QStringLiteral("fehlt/Klasse.pdf"));
    const ReportOutcome failed = ReportOutput::writePdf(pages, nowhere, QStringLiteral("Klasse 3a"));
    EXPECT_FALSE(failed.ok);
    EXPECT_TRUE(failed.error.contains(nowhere)) << failed.error.toStdString();
    EXPECT_FALSE(QFileInfo::exists(nowhere));
}

// A run stopped by its progress callback writes nothing and says nothing went wrong.
TEST_F(ReportOutputKinds, CancelledRunWritesNothing)
{
    for (const QString &form : {nativeForm, engineForm}) {
        SCOPED_TRACE(form.toStdString());
        const QString pdf = dir.filePath(QStringLiteral("halb.pdf"));
        ReportOutput out = output();
        QStringList asked;
        out.setProgress([&](int done, int total, const QString &pupil) {
            asked << QStringLiteral("%1/%2 %3").arg(done).arg(total).arg(pupil);
            return done < 1;
        });
        const ReportOutcome run = out.writePdf(form, pdf);
        EXPECT_FALSE(run.ok);
        EXPECT_TRUE(run.cancelled);
        EXPECT_TRUE(run.error.isEmpty());
        EXPECT_EQ(asked.size(), 2);
        EXPECT_EQ(asked.value(0), QStringLiteral("0/3 Becker, Anna"));
        EXPECT_FALSE(QFileInfo::exists(pdf));
    }
}
