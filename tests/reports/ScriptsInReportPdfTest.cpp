// A pupil whose name and texts are in scripts the installed fonts may lack: the preview's PDF command and the
// print of all reports into a PDF file write the reports without a crash, and give every word back (a character
// no font has as U+FFFD).
#include "ReportTestSupport.h"

#include "core/GradeDocument.h"
#include "platform/ui/RecordingUi.h"
#include "reports/fPreviewZeugnis.h"

#include <QPrinter>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace kv;
using namespace reporttest;

namespace {

const QString Name = u"देव"_qs;
const QString Text = u"Işık Ελληνικά Кириллица עברית தமிழ் 中文 😀🎓📚✅ q\u0323\u0307 quer x\u0301"_qs;

// Each character of each word comes back as itself or as U+FFFD, in order (a right-to-left word in either order).
void expectWords(const QString &pdf, const char *where)
{
    const QString got = pdfText(pdf);
    static const QRegularExpression noise(QStringLiteral("[\\s\\x{202A}-\\x{202E}]"));
    const QString letters = QString(got).remove(noise);
    for (const QString &word : (Name + QLatin1Char(' ') + Text).split(QLatin1Char(' '))) {
        QStringList forward;
        for (const uint c : word.toUcs4())
            forward << QStringLiteral("(?:%1|\\x{FFFD})")
                           .arg(QRegularExpression::escape(
                               QString::fromUcs4(reinterpret_cast<const char32_t *>(&c), 1)));
        QStringList backward = forward;
        std::reverse(backward.begin(), backward.end());
        EXPECT_TRUE(QRegularExpression(forward.join(QString())).match(letters).hasMatch() ||
                    (word.isRightToLeft() && QRegularExpression(backward.join(QString())).match(letters).hasMatch()))
            << where << ": " << word.toStdString() << "\n"
            << got.toStdString();
    }
    EXPECT_TRUE(got.contains(u"quer"_qs)) << where;
}

} // namespace

TEST(ScriptsInReportPdf, PreviewAndPrintOfAllWriteEveryScript)
{
#if !KV_OWN_PDF_WRITER
    GTEST_SKIP() << "the toolkit's PDF writer gives back no text for some scripts; only the program's own writer "
                    "promises it";
#endif
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "pdftotext not installed";
    QTemporaryDir dir;
    GradeDocument doc;
    fillClass(doc);
    doc.table().setText(5, FirstPupilRow, Name);
    doc.table().setText(column(doc, QStringLiteral("Text_AV")), FirstPupilRow, Text);
    const QString form = patternForm(QStringLiteral("Zeugnis SEK 2 Seiten.zoz"));
    RecordingUi ui;

    TfrmPreviewZeugnis preview;
    preview.setAutoLaunch(false);
    preview.PrepareZeugnis(Name + QStringLiteral(" Becker"), form, &doc);
    const QString previewPdf = dir.filePath(QStringLiteral("vorschau.pdf"));
    ui.answerFile(previewPdf);
    preview.btPDFClick();
    expectWords(previewPdf, "preview");

    const QString printed = dir.filePath(QStringLiteral("alle.pdf"));
    {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(printed);
        TfrmPreviewZeugnis all;
        all.setPrinter(&printer);
        EXPECT_EQ(all.PrintZeugnisAlle(QStringLiteral("alle"), form, doc), 3);
    }
    expectWords(printed, "print of all");
}
