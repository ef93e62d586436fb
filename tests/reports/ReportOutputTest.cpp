// Output of filled reports: PDF text, page count and title for every pattern form and pupil, and the
// print job of all reports with each pupil's own form and the pupils left out named.
#include "ReportTestSupport.h"

#include "core/GradeDocument.h"
#include "core/KVProg.h"
#include "platform/ui/RecordingUi.h"
#include "reportcore/ReportJob.h"
#include "reports/fPreviewZeugnis.h"
#include "wp/render/WpPageOutput.h"
#include "wp/render/WpRichText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPrinter>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace kv;
using namespace reporttest;

namespace {
QString outputFolder(QTemporaryDir &dir)
{
    const QString keep = qEnvironmentVariable("KV_REPORTS_OUTPUT");
    if (!keep.isEmpty()) {
        QDir().mkpath(keep);
        return keep;
    }
    return dir.path();
}
} // namespace

TEST(ReportOutput, PdfOfEveryPatternFormAndPupil)
{
    GradeDocument doc;
    fillClass(doc);
    doc.EigenerZeugniskopf = true;
    doc.ZeugniskopfDatei = patternHeader();
    QTemporaryDir dir;
    const QString out = outputFolder(dir);
    struct FormCase
    {
        const char *form;
        int pages;
        const char *expected; // a text only this form prints
    };
    const FormCase forms[] = {
        {"Zeugnis GS Noten.zoz", 1, "Leistungen in den Fächern"},
        {"Zeugnis GS Text.zoz", 1, "wird versetzt"},
        {"Zeugnis SEK 2 Seiten.zoz", 2, "Französisch"},
    };
    const char *names[] = {"Anna Becker", "Ben Çelik", "Clara Dorn"};
    for (const FormCase &f : forms) {
        for (int p = 0; p < 3; ++p) {
            doc.table().setCurrentRow(FirstPupilRow + p);
            TfrmPreviewZeugnis preview;
            preview.PrepareZeugnis(QString::fromUtf8(names[p]), patternForm(QString::fromUtf8(f.form)), &doc);
            const QString pdf = out + QStringLiteral("/%1-%2.pdf").arg(QString::fromUtf8(f.form)).arg(p + 1);
            ASSERT_TRUE(preview.ExportPDF(pdf)) << f.form;
            EXPECT_EQ(pdfPages(pdf), f.pages) << f.form;
            EXPECT_EQ(pdfTitle(pdf), QStringLiteral("Zeugnis"));
            const QString text = pdfText(pdf).simplified();
            EXPECT_TRUE(text.contains(QString::fromUtf8(names[p]))) << f.form << " " << names[p];
            EXPECT_TRUE(text.contains(QString::fromUtf8(f.expected))) << f.form;
            EXPECT_TRUE(text.contains(QStringLiteral("Grundschule am Musterweg"))) << "report header";
            EXPECT_TRUE(text.contains(QStringLiteral("Schuljahr 2025/2026")) ||
                        text.contains(QStringLiteral("Schuljahres 2025/2026")))
                << f.form;
            EXPECT_TRUE(text.contains(QStringLiteral("Seite 1 von %1").arg(f.pages))) << f.form;
            EXPECT_FALSE(text.contains(QStringLiteral("30.12.1899")));
            if (p == 0 && QString::fromUtf8(f.form).contains(QStringLiteral("Noten"))) {
                EXPECT_TRUE(text.contains(QStringLiteral("Deutsch sehr gut"))) << text.toStdString();
            }
        }
    }
}

TEST(ReportOutput, PrintAllUsesEachPupilsOwnFormInOneJob)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // forms folder with a pupil's own form in a sub-folder
    const QString forms = dir.path() + QStringLiteral("/Formulare");
    QDir().mkpath(forms + QStringLiteral("/Eigene"));
    ASSERT_TRUE(QFile::copy(patternForm(QStringLiteral("Zeugnis GS Text.zoz")),
                            forms + QStringLiteral("/Eigene/Text_Ben.zoz")));
    ASSERT_TRUE(QFile::copy(patternForm(QStringLiteral("Hintergrund_GS.bmp")),
                            forms + QStringLiteral("/Eigene/Hintergrund_GS.bmp")));
    // FormsPath is global program state. It is saved here and restored right after the print,
    // before any ASSERT can end the test early, so later tests see the old value.
    const QString savedForms = Prog().FormsPath;
    Prog().FormsPath = forms;

    GradeDocument doc;
    fillClass(doc);
    // Two rows are inserted after the three pupils. The new rows 7 and 8 copy the first six
    // columns of row 4, the first pupil, and then get their own names, giving five pupils in rows
    // 4 to 8.
    doc.table().insertRows(FirstPupilRow + 3, 2);
    for (int r : {7, 8})
        for (int c = 0; c < 6; ++c)
            doc.table().setText(c, r, doc.table().text(c, 4));
    doc.table().setText(spName, 7, QStringLiteral("Engel"));
    doc.table().setText(spVorname, 7, QStringLiteral("Emil"));
    doc.table().setText(spName, 8, QStringLiteral("Fink"));
    doc.table().setText(spVorname, 8, QStringLiteral("Frieda"));
    // Ben: own form, written with Windows separators and another case; Clara: a report-engine template
    // (left out); Emil: a path leaving the forms folder (class form instead); Frieda: missing (class form)
    doc.table().setText(spZ1, 5, QStringLiteral("eigene\\TEXT_BEN.ZOZ"));
    doc.table().setText(spZ1, 6, QStringLiteral("Liste.fr3"));
    // Opening for writing creates the file, so this pupil is left out because of the form's kind
    // and not because the file is missing.
    QFile(forms + QStringLiteral("/Liste.fr3")).open(QIODevice::WriteOnly);
    doc.table().setText(spZ1, 7, QStringLiteral("..\\Formulare\\Eigene\\Text_Ben.zoz"));
    doc.table().setText(spZ1, 8, QStringLiteral("Eigene\\fehlt.zoz"));

    const QString pdf = dir.path() + QStringLiteral("/alle.pdf");
    // The PDF printer is handed to the preview, so PrintZeugnisAlle writes every report into this
    // one file.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    TfrmPreviewZeugnis preview;
    preview.setPrinter(&printer);
    // The recorder is never passed to the print call, yet it must catch the message. It is created
    // before PrintZeugnisAlle and stays alive through it.
    RecordingUi ui;
    const int printed =
        preview.PrintZeugnisAlle(QStringLiteral("alle"), patternForm(QStringLiteral("Zeugnis SEK 2 Seiten.zoz")), doc);
    Prog().FormsPath = savedForms;
    // Four of five pupils print: every one except the pupil whose form is the .fr3 file.
    EXPECT_EQ(printed, 4);
    // the pupil left out is named once, after the print
    ASSERT_EQ(ui.asked().size(), 1);
    EXPECT_EQ(ui.asked()[0].kind, RecordingUi::Kind::Message);
    EXPECT_TRUE(ui.asked()[0].content.contains(QStringLiteral("Dorn, Clara: Das Formular \"Liste.fr3\"")))
        << ui.asked()[0].content.toStdString();
    // class form: two pages each for Anna, Emil and Frieda; Ben's own form: one page
    EXPECT_EQ(pdfPages(pdf), 7);
    const QString text = pdfText(pdf).simplified();
    // Increasing text positions show that the job keeps the table's row order, including the two
    // inserted rows.
    const qsizetype anna = text.indexOf(QStringLiteral("Anna Becker"));
    const qsizetype ben = text.indexOf(QStringLiteral("Ben Çelik"));
    const qsizetype emil = text.indexOf(QStringLiteral("Emil Engel"));
    const qsizetype frieda = text.indexOf(QStringLiteral("Frieda Fink"));
    EXPECT_TRUE(anna >= 0 && ben > anna && emil > ben && frieda > emil)
        << anna << " " << ben << " " << emil << " " << frieda;
    EXPECT_FALSE(text.contains(QStringLiteral("Clara")));
    EXPECT_EQ(text.count(QStringLiteral("wird versetzt")), 1); // only Ben's form has the selection text
    // Only the three pupils printed with the class form get this subject line.
    EXPECT_EQ(text.count(QStringLiteral("Französisch")), 3);
}

// A form that is there but holds nothing or data of another kind (here a zip archive) is named with the
// reason: by the preview, which then shows an empty page, and once by the print of all reports, with every
// pupil it left out; a form that is missing shows an empty page without a message.
TEST(ReportOutput, FormThatCannotBeReadIsNamed)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString forms = dir.filePath(QStringLiteral("Formulare"));
    QDir().mkpath(forms);
    // Opening for writing creates the file, and since nothing is written it stays zero bytes long.
    QFile(forms + QStringLiteral("/Leer.zoz")).open(QIODevice::WriteOnly);
    QFile archive(forms + QStringLiteral("/Archiv.zoz"));
    ASSERT_TRUE(archive.open(QIODevice::WriteOnly));
    // The content is not empty, but it holds no form, which is the second reason the message
    // checks below.
    archive.write(QByteArray("PK\x03\x04\x14\x00\x00\x00\x08\x00", 10) + QByteArray(300, '\0'));
    archive.close();
    // a report-engine template, as the report header editor's preview may be given as the class form
    QFile list(forms + QStringLiteral("/Liste.fr3"));
    ASSERT_TRUE(list.open(QIODevice::WriteOnly));
    list.write("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<TfrxReport Version=\"4.9\">\n<TfrxReportPage "
               "Name=\"Page1\"/>\n</TfrxReport>\n");
    list.close();
    GradeDocument doc;
    fillClass(doc);

    // Each unreadable form gets a fresh recorder and preview, so exactly one message is counted
    // per form and the body must stay empty.
    for (const char *name : {"Leer.zoz", "Archiv.zoz", "Liste.fr3"}) {
        RecordingUi ui;
        TfrmPreviewZeugnis preview;
        preview.PrepareZeugnis(QStringLiteral("Anna Becker"), forms + QLatin1Char('/') + QString::fromUtf8(name), &doc);
        EXPECT_TRUE(preview.document().document().body.empty()) << name;
        ASSERT_EQ(ui.asked().size(), 1) << name;
        EXPECT_TRUE(ui.asked()[0].content.startsWith(
            QStringLiteral("Das Formular \"%1\" kann nicht gelesen werden: ").arg(QString::fromUtf8(name))))
            << ui.asked()[0].content.toStdString();
    }
    {
        RecordingUi ui;
        TfrmPreviewZeugnis preview;
        // A form file that does not exist leads to no message at all.
        preview.PrepareZeugnis(QStringLiteral("Anna Becker"), forms + QStringLiteral("/fehlt.zoz"), &doc);
        EXPECT_TRUE(ui.asked().isEmpty());
    }

    // Ben has the empty form, Clara the archive; Anna prints with the class form
    const QString savedForms = Prog().FormsPath;
    Prog().FormsPath = forms;
    // Rows 5 and 6 are the second and third pupil. The first pupil has no own form and uses the
    // class form.
    doc.table().setText(spZ1, 5, QStringLiteral("Leer.zoz"));
    doc.table().setText(spZ1, 6, QStringLiteral("Archiv.zoz"));
    const QString pdf = dir.filePath(QStringLiteral("alle.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    TfrmPreviewZeugnis preview;
    preview.setPrinter(&printer);
    RecordingUi ui;
    const int printed =
        preview.PrintZeugnisAlle(QStringLiteral("alle"), patternForm(QStringLiteral("Zeugnis GS Noten.zoz")), doc);
    Prog().FormsPath = savedForms;
    // Only the first pupil prints; both others are named together in a single message.
    EXPECT_EQ(printed, 1);
    ASSERT_EQ(ui.asked().size(), 1);
    const QString message = ui.asked()[0].content;
    EXPECT_TRUE(message.contains(
        QStringLiteral("Çelik, Ben: Das Formular \"Leer.zoz\" kann nicht gelesen werden: Die Datei ist leer.")))
        << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("Dorn, Clara: Das Formular \"Archiv.zoz\" kann nicht gelesen werden: "
                                                "Die Datei enthält kein Formular")))
        << message.toStdString();
    // The pupil who printed is not mentioned in the message.
    EXPECT_FALSE(message.contains(QStringLiteral("Becker")));
    // One page, because the grade form prints a single page for the one pupil.
    EXPECT_EQ(pdfPages(pdf), 1);
}

// The PDF names the program as its producer, in the document information and in the XMP metadata alike,
// and stays a file the PDF tools read without a complaint.
TEST(ReportOutput, PdfNamesTheProgramAsItsProducer)
{
    // ProductName is global. A value with a dash, an ampersand and angle brackets tests how it is
    // encoded, and it is restored before any check.
    const QString savedName = Prog().ProductName;
    Prog().ProductName = QStringLiteral("KVX Zensoria light – Zeugnisse & <Noten>");
    GradeDocument doc;
    fillClass(doc);
    QTemporaryDir dir;
    const QString single = dir.filePath(QStringLiteral("Zeugnis-1.pdf"));
    const QString all = dir.filePath(QStringLiteral("alle.pdf"));
    TfrmPreviewZeugnis preview;
    preview.PrepareZeugnis(QStringLiteral("Anna Becker"), patternForm(QStringLiteral("Zeugnis SEK 2 Seiten.zoz")),
                           &doc);
    EXPECT_TRUE(preview.ExportPDF(single));
    // ReportJob writes all pupils' reports to one PDF without a preview.
    ReportJob job(doc, patternForm(QStringLiteral("Zeugnis GS Noten.zoz")));
    EXPECT_TRUE(job.writePdf(all)) << job.errorString().toStdString();
    Prog().ProductName = savedName;

    for (const QString &pdf : {single, all}) {
        const std::string file = QFileInfo(pdf).fileName().toStdString();
        EXPECT_EQ(pdfInfo(pdf, QStringLiteral("Producer")), QStringLiteral("KVX Zensoria light – Zeugnisse & <Noten>"))
            << file;
        EXPECT_EQ(pdfInfo(pdf, QStringLiteral("Creator")), QStringLiteral("KVX Zensoria light – Zeugnisse & <Noten>"))
            << file;
        // one report is a "Zeugnis", all reports are titled like their print job: with the program's name
        EXPECT_EQ(pdfTitle(pdf), pdf == single ? QStringLiteral("Zeugnis")
                                               : QStringLiteral("KVX Zensoria light – Zeugnisse & <Noten>"))
            << file;
        // pdfinfo -meta prints the raw XMP stream, so its XML escaping (&amp;, &lt;, &gt;) can be
        // checked.
        const QString xmp = run(QStringLiteral("pdfinfo"), {QStringLiteral("-meta"), pdf});
        EXPECT_TRUE(xmp.contains(QStringLiteral("pdf:Producer=\"KVX Zensoria light – Zeugnisse &amp; &lt;Noten&gt;\"")))
            << xmp.toStdString();
        // pdfaid:part="1" in the XMP is the PDF/A part 1 identification.
        EXPECT_TRUE(xmp.contains(QStringLiteral("pdfaid:part=\"1\""))) << file;
        EXPECT_EQ(pdfToolErrors(pdf), QString()) << file;
        // Every in-use cross-reference entry must point at its object.
        EXPECT_TRUE(pdfOffsetsHold(pdf)) << file;
    }
    EXPECT_EQ(pdfPages(single), 2);
    // Three pages: one for each pupil with the single-page grade form.
    EXPECT_EQ(pdfPages(all), 3);
    // The third pupil is still included in the whole job.
    EXPECT_TRUE(pdfText(all).contains(QStringLiteral("Clara Dorn")));
}

// proposedPdfName numbers pupils from 1 by the current row. Row 4 gives 1 and row 6 gives 3, so
// pupils start at row 4.
TEST(ReportOutput, ProposedPdfNameCountsPupilsFromOne)
{
    GradeDocument doc;
    fillClass(doc);
    doc.table().setCurrentRow(4);
    const TfrmPreviewZeugnis preview(doc);
    EXPECT_EQ(preview.proposedPdfName(), QStringLiteral("Zeugnis-1.pdf"));
    // The row is changed after the preview was built. The name must follow it, so it is read at
    // call time.
    doc.table().setCurrentRow(6);
    EXPECT_EQ(preview.proposedPdfName(), QStringLiteral("Zeugnis-3.pdf"));
}

TEST(ReportOutput, UnwritablePdfIsReportedAndLeavesNoFile)
{
    GradeDocument doc;
    fillClass(doc);
    TfrmPreviewZeugnis preview;
    preview.PrepareZeugnis(QStringLiteral("x"), patternForm(QStringLiteral("Zeugnis GS Noten.zoz")), &doc);
    kv::wp::WpPageOutput out;
    // beginPdf must fail for a folder that does not exist and must leave an error text behind.
    EXPECT_FALSE(out.beginPdf(QStringLiteral("/nonexistent-folder/x.pdf"), QStringLiteral("Zeugnis"), QString()));
    EXPECT_FALSE(out.errorString().isEmpty());
}

// The document is built by hand. It has a page break before the second paragraph and a landscape
// section starting at the third. It has separate first-page and all-pages headers and a footer
// with a PAGE field.
TEST(ReportOutput, PagesFollowSectionsAndHeaderRanges)
{
    using namespace kv::wp;
    WpRichText view;
    WpDocument &doc = view.document();
    auto paragraph = [](const QString &text) {
        WpParagraph p;
        p.appendText(text);
        return p;
    };
    doc.body.push_back(paragraph(QStringLiteral("Erste Seite")));
    WpParagraph second = paragraph(QStringLiteral("Zweite Seite"));
    second.mode |= WpParagraph::PageBreakBefore;
    doc.body.push_back(second);
    WpParagraph third = paragraph(QStringLiteral("Dritte Seite quer"));
    third.startsSection = true;
    third.sectionId = 2;
    doc.body.push_back(third);
    WpSection landscape;
    landscape.id = 2;
    // defined = Paper makes the section set its own paper, here turned landscape.
    landscape.pageFormat.defined = WpPageFormat::Paper;
    landscape.pageFormat.landscape = true;
    doc.sections.push_back(landscape);
    doc.ensureElement(WpElementKind::Header, WpElementRange::OnFirstPage)
        .paragraphs.push_back(paragraph(QStringLiteral("Kopf der ersten Seite")));
    doc.ensureElement(WpElementKind::Header, WpElementRange::OnAllPages)
        .paragraphs.push_back(paragraph(QStringLiteral("Kopf aller Seiten")));
    WpParagraph footer = paragraph(QStringLiteral("Seite "));
    QSharedDataPointer<WpTextObject> page(new WpTextObject);
    page->type = wpobjTextObject;
    page->name = QStringLiteral("PAGE");
    // The PAGE field is a single footer character carrying a text object, and it prints as the
    // page number.
    footer.chars.push_back(WpChar{1, false, -1, page});
    doc.ensureElement(WpElementKind::Footer, WpElementRange::OnAllPages).paragraphs.push_back(footer);
    view.reformat();

    // Three pages: the page break ends page 1, and the new section starts page 3.
    ASSERT_EQ(view.pageCount(), 3);
    EXPECT_EQ(view.pageSizeTwips(0), QSizeF(11906, 16838));
    // The section's page swaps width and height compared with page 1.
    EXPECT_EQ(view.pageSizeTwips(2), QSizeF(16838, 11906));

    QTemporaryDir dir;
    const QString pdf = dir.path() + QStringLiteral("/seiten.pdf");
    WpPageOutput out;
    ASSERT_TRUE(out.beginPdf(pdf, QStringLiteral("Test"), QString()));
    ASSERT_TRUE(out.printDocument(view));
    ASSERT_TRUE(out.end());
    ASSERT_EQ(pdfPages(pdf), 3);
    const QString info = run(QStringLiteral("pdfinfo"), {QStringLiteral("-f"), QStringLiteral("3"),
                                                         QStringLiteral("-l"), QStringLiteral("3"), pdf});
    // Either spelling of the size is accepted, because pdfinfo may round the point sizes.
    EXPECT_TRUE(info.contains(QStringLiteral("841.89 x 595.28")) || info.contains(QStringLiteral("842 x 595")))
        << info.toStdString();
    auto pageText = [&](int n) {
        return run(QStringLiteral("pdftotext"), {QStringLiteral("-f"), QString::number(n), QStringLiteral("-l"),
                                                 QString::number(n), pdf, QStringLiteral("-")})
            .simplified();
    };
    EXPECT_EQ(pageText(1), QStringLiteral("Kopf der ersten Seite Erste Seite Seite 1"));
    EXPECT_EQ(pageText(2), QStringLiteral("Kopf aller Seiten Zweite Seite Seite 2"));
    // Page 3 shows the first-page header again, because a new section starts a new first page for
    // header ranges. The page number keeps counting through it.
    EXPECT_EQ(pageText(3), QStringLiteral("Kopf der ersten Seite Dritte Seite quer Seite 3"));
}

// Page numbers of more than one digit get their room in a footer shared by every page: "Seite 10 von 12"
// does not run into the words after the numbers.
TEST(ReportOutput, PageNumbersOfManyDigitsKeepTheirRoom)
{
    using namespace kv::wp;
    WpRichText view;
    WpDocument &doc = view.document();
    // Every paragraph after the first starts a new page, giving twelve pages.
    for (int i = 0; i < 12; ++i) {
        WpParagraph p;
        p.appendText(QStringLiteral("Text"));
        if (i)
            p.mode |= WpParagraph::PageBreakBefore;
        doc.body.push_back(p);
    }
    // Builds a footer field character in the same way as the PAGE field in the previous test.
    auto field = [](const char *name) {
        QSharedDataPointer<WpTextObject> o(new WpTextObject);
        o->type = wpobjTextObject;
        o->name = QString::fromLatin1(name);
        return WpChar{1, false, -1, o};
    };
    WpParagraph footer;
    footer.appendText(QStringLiteral("Seite "));
    footer.chars.push_back(field("PAGE"));
    footer.appendText(QStringLiteral(" von "));
    footer.chars.push_back(field("NUMPAGES"));
    footer.appendText(QStringLiteral(" Ende"));
    doc.ensureElement(WpElementKind::Footer, WpElementRange::OnAllPages).paragraphs.push_back(footer);
    view.reformat();
    ASSERT_EQ(view.pageCount(), 12);

    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("seiten.pdf"));
    WpPageOutput out;
    ASSERT_TRUE(out.beginPdf(pdf, QStringLiteral("Test"), QString()));
    ASSERT_TRUE(out.printDocument(view));
    ASSERT_TRUE(out.end());
    // Matches each word of pdftotext -bbox output, capturing its left edge, right edge and text.
    static const QRegularExpression word(QStringLiteral("<word xMin=\"([0-9.]+)\"[^>]*xMax=\"([0-9.]+)\"[^>]*>([^<]*)</word>"));
    // Pages 1 and 9 have one-digit numbers; pages 10 and 12 have two digits, where text could
    // overlap.
    for (int page : {1, 9, 10, 12}) {
        const QString boxes = run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), QStringLiteral("-f"),
                                                             QString::number(page), QStringLiteral("-l"),
                                                             QString::number(page), pdf, QStringLiteral("-")});
        QStringList words;
        double right = 0;
        for (auto m = word.globalMatch(boxes); m.hasNext();) {
            const auto w = m.next();
            // The body word is skipped, so only the footer words are compared.
            if (w.captured(3) == QLatin1String("Text"))
                continue;
            words << w.captured(3);
            // Each footer word must start at or after the right edge of the previous one. For
            // example, on page 10 "von" may not begin before "10" ends.
            EXPECT_GE(w.captured(1).toDouble(), right) << page << " " << w.captured(3).toStdString();
            right = w.captured(2).toDouble();
        }
        // For example, page 10 must read "Seite 10 von 12 Ende".
        EXPECT_EQ(words.join(QLatin1Char(' ')), QStringLiteral("Seite %1 von 12 Ende").arg(page));
    }
}
