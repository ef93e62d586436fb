/*
 * Tests the help-text window, which loads a named help resource, lays it out as pages and shows it
 * read-only. Each name in texts loads in whatever case it is written, shows its heading and gives
 * at least one page; an unknown name fails to load. The caption joins the given text, or "
 * Hinweis" when none is given, with the product name. ShowResource reports true when the window is
 * left by Escape or the Close button, and false when it is closed by the window's close box.
 * Printing goes through a replaceable printer chooser, sends the job title "KVX Text", and puts
 * the product name with " - Hilfe" in the page header.
 */
#include "core/KVProg.h"
#include "mainwindow/fKVRTFMessageWPT.h"
#include "resources/KVResources.h"
#include "wp/model/WpDocument.h"
#include "wp/render/WpRichText.h"
#include "wp/view/WpPagedView.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QPrinter>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace kv;

namespace {

// The resource name passed to LoadResource, and a text that must appear in the loaded document.
struct HelpText
{
    const char *name;
    const char *heading;
};

// Names as the callers spell them and in other cases: the texts are found whatever the case.
const HelpText texts[] = {
    {"RFT_InfoTextbausteine", "Textbausteine"},
    {"RFT_InfoSchuelerdatenEingabe", "Schülerdaten eingeben"},
    {"rft_infofaecherliste", "Neue Notendatei anlegen"},
    {"RFT_InfoNotendateiAngelegt", "Die neue Notendatei wurde angelegt"},
    {"RFT_INFOKVXFORMULARSERVICE", "Formularservice"},
    {"RTF_InfoDatenAusVorjahr", "Daten aus dem Vorhalbjahr übernehmen"},
};

} // namespace

TEST(HelpTextWindow, EveryTextLoadsWithItsHeadingAndRendersPages)
{
    InitResources();
    for (const HelpText &t : texts) {
        TfrmKVRTFMessageWPT w;
        ASSERT_TRUE(w.LoadResource(QString::fromUtf8(t.name), QStringLiteral(" Hilfe"))) << t.name;
        EXPECT_GE(w.document().pageCount(), 1) << t.name;
        EXPECT_TRUE(w.document().plainText().contains(QString::fromUtf8(t.heading))) << t.name;
    }
    TfrmKVRTFMessageWPT w;
    // A name with no resource behind it makes LoadResource return false.
    EXPECT_FALSE(w.LoadResource(QStringLiteral("RFT_InfoGibtEsNicht"), QString()));
}

TEST(HelpTextWindow, CaptionSizeAndReadOnlyView)
{
    InitResources();
    Prog().ProductName = QStringLiteral("KVX Zensoria light");
    TfrmKVRTFMessageWPT withCaption;
    withCaption.LoadResource(QStringLiteral("RFT_InfoFaecherliste"), QStringLiteral(" Hilfe"));
    EXPECT_EQ(withCaption.windowTitle(), QStringLiteral(" Hilfe - KVX Zensoria light"));
    EXPECT_EQ(withCaption.size(), QSize(760, 533));
    EXPECT_TRUE(withCaption.wpt1->isReadOnly());
    EXPECT_EQ(withCaption.wpt1->zoomMode(), wp::WpPagedView::ZoomMode::PageWidth);

    TfrmKVRTFMessageWPT noCaption;
    noCaption.LoadResource(QStringLiteral("RFT_InfoFaecherliste"), QString());
    EXPECT_EQ(noCaption.windowTitle(), QStringLiteral(" Hinweis - KVX Zensoria light"));

    withCaption.show();
    withCaption.grab().save(QStringLiteral("/tmp/helpwin.png"));
}

TEST(HelpTextWindow, EscapeAndCloseButtonEndWithTrueCloseBoxWithFalse)
{
    InitResources();
    const auto run = [](const std::function<void(TfrmKVRTFMessageWPT &)> &act) {
        TfrmKVRTFMessageWPT w;
        // Posted with zero delay, so the action runs inside ShowResource, which only returns once
        // the window is closed.
        QTimer::singleShot(0, &w, [&w, act] { act(w); });
        return w.ShowResource(QStringLiteral("RTF_InfoDatenAusVorjahr"), QStringLiteral(" Hilfe"));
    };
    EXPECT_TRUE(run([](TfrmKVRTFMessageWPT &w) {
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(&w, &esc);
    }));
    EXPECT_TRUE(run([](TfrmKVRTFMessageWPT &w) { w.btnClose->click(); }));
    // Closing through close() counts as the close box, not as a confirmation.
    EXPECT_FALSE(run([](TfrmKVRTFMessageWPT &w) { w.close(); }));
}

TEST(HelpTextWindow, PrintsToTheChosenPrinterWithTheJobTitle)
{
    InitResources();
    const QString pdf = QDir::tempPath() + QStringLiteral("/helpwin-print.pdf");
    QFile::remove(pdf);
    QString jobTitle;
    // The chooser stands in for the print dialog. It records the job title the window has already
    // set and sends the output to a PDF file; returning true lets printing go on. The former
    // chooser is kept and put back after the click, so later tests see it again.
    const auto previous = TfrmKVRTFMessageWPT::setPrinterChooser([&](QPrinter &printer) {
        jobTitle = printer.docName();
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        return true;
    });
    TfrmKVRTFMessageWPT w;
    ASSERT_TRUE(w.LoadResource(QStringLiteral("RFT_InfoTextbausteine"), QStringLiteral(" Hilfe")));
    w.btPrint->click();
    TfrmKVRTFMessageWPT::setPrinterChooser(previous);
    EXPECT_EQ(jobTitle, QStringLiteral("KVX Text"));
    // More than 1000 bytes shows that pages were written into the PDF.
    EXPECT_GT(QFileInfo(pdf).size(), 1000);
    bool headed = false;
    // At least one header element must begin with the current product name followed by " - Hilfe".
    for (const wp::WpElement &e : w.document().document().elements)
        if (e.kind == wp::WpElementKind::Header && !e.paragraphs.empty())
            headed = headed || e.paragraphs.front().text() == Prog().ProductName + QStringLiteral(" - Hilfe");
    EXPECT_TRUE(headed);
}
