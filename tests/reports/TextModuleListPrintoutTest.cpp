// The printout of the text-module list: which modules it lists under which filters, the variables of its
// template, the shared filters it touches, its page commands, and the PDF of the sample collection.
#include "ReportTestSupport.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include "core/KVProg.h"
#include "platform/ui/RecordingUi.h"
#include "reports/fTBPreviewFR.h"
#include "textmodules/TKVTextbausteine.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QWheelEvent>

using namespace kv;

namespace {

// Every memo text of the prepared pages, page by page.
QList<QStringList> pageTexts(TfrmTBPreviewFR &w)
{
    QList<QStringList> pages;
    for (const report::FrPreparedPage &page : w.prepared().pages) {
        QStringList texts;
        for (const report::FrPreparedObject &o : page.objects)
            if (o.object.kind == report::FrObject::Kind::Memo && !o.object.text.isEmpty())
                texts.append(o.object.text);
        pages.append(texts);
    }
    return pages;
}

QStringList listedCodes()
{
    QStringList codes;
    const TKVTextbausteine &list = TfrmTBPreviewFR::Druckliste();
    for (int i = 0; i < list.count(); ++i)
        codes.append(list.at(i)->Kuerzel);
    return codes;
}

struct TextModuleListPrintout : ::testing::Test
{
    TextModuleListPrintout()
    {
        TKVTextbausteine &tb = Textbausteine();
        tb.clear();
        tb.FileName = dir.filePath(QStringLiteral("daten/textbausteine.tbs"));
        // Two areas that differ only in letter case, a module without area and one without rating.
        tb.AddBaustein(QStringLiteral("AV1"), QStringLiteral("Arbeitet sorgfältig."), QStringLiteral("AV"), 1);
        tb.AddBaustein(QStringLiteral("AV2"), QStringLiteral("Arbeitet meist sorgfältig."), QStringLiteral("av"), 2);
        tb.AddBaustein(QStringLiteral("SV1"), QStringLiteral("Hilft anderen."), QStringLiteral("SV"), 0);
        tb.AddBaustein(QStringLiteral("LOB"), QStringLiteral("Sehr schön."), QString(), 2);
        tb.UpdateBereiche();
        tb.BereichFilter.clear();
        tb.WertungFilter = 0;
    }
    ~TextModuleListPrintout() override
    {
        Textbausteine().clear();
        Textbausteine().BereichFilter.clear();
        Textbausteine().WertungFilter = 0;
    }

    QTemporaryDir dir;
    RecordingUi ui;
};

} // namespace

TEST_F(TextModuleListPrintout, FiltersSelectTheListedModules)
{
    TfrmTBPreviewFR w;
    w.setUp();
    EXPECT_EQ(w.windowTitle(), QStringLiteral(" Textbausteinliste Druckvorschau"));
    // "av" is only a spelling of "AV" in the area list, and listing "AV" leaves "av" out.
    QStringList areas;
    for (int i = 0; i < w.cbBereich->count(); ++i)
        areas.append(w.cbBereich->itemText(i));
    EXPECT_EQ(areas, (QStringList{QStringLiteral("<alle>"), QStringLiteral("AV"), QStringLiteral("SV")}));

    const struct
    {
        const char *area;
        int rating;
        QStringList codes;
        const char *modules;
        const char *heading;
    } cases[] = {
        {"<alle>", 0, {"AV1", "AV2", "SV1", "LOB"}, "4 Textbausteine", "Textbausteine  "},
        {"AV", 0, {"AV1"}, "1 Textbausteine", "Textbausteine  AV"},
        {"<alle>", 2, {"AV2", "LOB"}, "2 Textbausteine", "Textbausteine  "},
        {"SV", 5, {}, "0 Textbausteine", nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.area) + " " + std::to_string(c.rating));
        w.cbBereich->setCurrentText(QString::fromLatin1(c.area));
        w.cbBereichChange();
        w.cbTBWertung->setCurrentIndex(c.rating);
        w.cbTBWertungClick();
        EXPECT_EQ(listedCodes(), c.codes);
        EXPECT_EQ(w.statusModules(), QString::fromLatin1(c.modules));
        const QList<QStringList> pages = pageTexts(w);
        if (!c.heading) {
            EXPECT_TRUE(pages.isEmpty()) << "an empty list leaves the preview empty";
            EXPECT_EQ(w.statusPages(), QStringLiteral(" 0  Seiten"));
            continue;
        }
        ASSERT_EQ(pages.size(), 1);
        EXPECT_EQ(w.statusPages(), QStringLiteral(" 1  Seite"));
        EXPECT_TRUE(pages[0].contains(QString::fromLatin1(c.heading))) << pages[0].join(QLatin1Char('|')).toStdString();
        for (const QString &code : c.codes)
            EXPECT_TRUE(pages[0].contains(code)) << code.toStdString();
    }
    // The area chosen here is the collection's shared area filter from now on; the rating is not shared.
    EXPECT_EQ(Textbausteine().BereichFilter, QStringLiteral("SV"));
    EXPECT_EQ(Textbausteine().WertungFilter, 0);
    EXPECT_EQ(Textbausteine().count(), 4) << "the printout works on copies";
}

TEST_F(TextModuleListPrintout, OpensOnTheSharedFiltersIgnoringCase)
{
    Textbausteine().BereichFilter = QStringLiteral("sv");
    Textbausteine().WertungFilter = 0;
    TfrmTBPreviewFR w;
    w.setUp();
    EXPECT_EQ(w.cbBereich->currentText(), QStringLiteral("SV"));
    EXPECT_EQ(listedCodes(), QStringList{QStringLiteral("SV1")});
    // The row of a module without rating shows an empty rating cell.
    const QStringList texts = pageTexts(w).value(0);
    EXPECT_TRUE(texts.contains(QStringLiteral("SV"))) << texts.join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(texts.contains(QStringLiteral("0")));

    Textbausteine().BereichFilter = QStringLiteral("Kunst"); // no module uses it
    Textbausteine().WertungFilter = 2;
    TfrmTBPreviewFR other;
    other.setUp();
    EXPECT_EQ(other.cbBereich->currentIndex(), 0);
    EXPECT_EQ(other.cbTBWertung->currentIndex(), 2);
    EXPECT_EQ(listedCodes(), (QStringList{QStringLiteral("AV2"), QStringLiteral("LOB")}));
}

// The window sees the keys before its controls: a digit chooses the rating also while the area list, just used
// with the mouse, has the keyboard focus (the list would otherwise search its areas for the digit), the number pad
// included; Escape closes the window from there too.
TEST_F(TextModuleListPrintout, DigitKeysChooseTheRatingWhereverTheFocusIs)
{
    TfrmTBPreviewFR w;
    w.setUp();
    w.show();
    w.activateWindow();
    w.cbBereich->setFocus();
    const struct
    {
        Qt::Key key;
        const char *text;
        Qt::KeyboardModifiers modifiers;
        QStringList codes;
    } cases[] = {
        {Qt::Key_2, "2", Qt::NoModifier, {"AV2", "LOB"}},
        {Qt::Key_1, "1", Qt::KeypadModifier, {"AV1"}},
        {Qt::Key_0, "0", Qt::NoModifier, {"AV1", "AV2", "SV1", "LOB"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        QKeyEvent press(QEvent::KeyPress, c.key, c.modifiers, QString::fromLatin1(c.text));
        QApplication::sendEvent(w.cbBereich, &press);
        EXPECT_EQ(w.cbTBWertung->currentIndex(), c.key - Qt::Key_0);
        EXPECT_EQ(w.cbBereich->currentIndex(), 0) << "the digit is no search in the area list";
        EXPECT_EQ(listedCodes(), c.codes);
    }
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, QStringLiteral("\x1b"));
    QApplication::sendEvent(w.cbTBWertung, &escape);
    EXPECT_FALSE(w.isVisible());
}

// The mouse wheel scrolls the preview, also while the pointer rests on a filter list: the list under it would
// otherwise step to another area or rating and change the printout (and the shared area filter).
TEST_F(TextModuleListPrintout, TheWheelOverAFilterListDoesNotChangeTheFilter)
{
    TfrmTBPreviewFR w;
    w.setUp();
    w.show();
    for (QComboBox *list : {w.cbBereich, w.cbTBWertung}) {
        SCOPED_TRACE(list->objectName().toStdString());
        const QPointF at(list->rect().center());
        QWheelEvent wheel(at, list->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(list, &wheel);
        EXPECT_EQ(list->currentIndex(), 0);
    }
    EXPECT_TRUE(Textbausteine().BereichFilter.isEmpty());
    EXPECT_EQ(listedCodes().size(), 4);
}

TEST_F(TextModuleListPrintout, AnswersItsVariables)
{
    Textbausteine().FileName = QStringLiteral("C:\\Daten\\textbausteine.tbs");
    Textbausteine().BereichFilter = QStringLiteral("AV");
    TfrmTBPreviewFR w;
    w.setUp(); // lists AV1, the record source stays on it
    Prog().ProductName = QStringLiteral("KVX Zensoria light");
    const QDate today = QDate::currentDate();
    const struct
    {
        const char *name;
        std::optional<QString> value;
    } cases[] = {
        {"TB.KZ", QStringLiteral("AV1")},
        {"TB.text", QStringLiteral("Arbeitet sorgfältig.")},
        {"TB.Bereich", QStringLiteral("AV")},
        {"TB.Wertung", QStringLiteral("1")},
        {"TB.ABereich", QStringLiteral("AV")},
        {"TB.DataFile", QStringLiteral("textbausteine.tbs")},
        {"tb.KZ", std::nullopt}, // the first field keeps its letter case
        {"TB.Unbekannt", std::nullopt},
        {"PNAME", QStringLiteral("KVX Zensoria light")},
        {"Datum", today.toString(QStringLiteral("dd.MM.yyyy"))},
        {"Jahr", today.toString(QStringLiteral("yyyy"))},
        {"monat", today.toString(QStringLiteral("MM"))},
        {"Schueler.Name", std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(w.frxReport1GetValue(QString::fromLatin1(c.name)), c.value) << c.name;

    // With nothing listed there is no current module: its fields print empty.
    w.cbBereich->setCurrentText(QStringLiteral("SV"));
    w.cbBereichChange();
    w.cbTBWertung->setCurrentIndex(9);
    w.cbTBWertungClick();
    EXPECT_EQ(w.frxReport1GetValue(QStringLiteral("TB.KZ")), QString());
}

TEST_F(TextModuleListPrintout, DeletesPagesOnlyFromALongerListAndClosesAfterPrinting)
{
    TKVTextbausteine &tb = Textbausteine();
    for (int i = 0; i < 120; ++i)
        tb.AddBaustein(QStringLiteral("T%1").arg(i), QStringLiteral("Ein Baustein mit etwas Text, Nummer %1.").arg(i),
                       QStringLiteral("TX"), 0);
    tb.UpdateBereiche();
    TfrmTBPreviewFR w;
    w.setUp();
    const int pages = w.prepared().pageCount();
    ASSERT_GT(pages, 1);
    // Every page repeats the column heading and carries its number.
    const QList<QStringList> texts = pageTexts(w);
    for (int p = 0; p < pages; ++p) {
        EXPECT_TRUE(texts[p].contains(QStringLiteral("Kürzel"))) << p;
        EXPECT_TRUE(texts[p].contains(QStringLiteral("Seite %1").arg(p + 1))) << p;
    }
    EXPECT_TRUE(w.pmnuDeletePage->isEnabled());
    w.pmnuDeletePageClick();
    EXPECT_EQ(w.prepared().pageCount(), pages - 1);

    w.cbBereich->setCurrentText(QStringLiteral("AV"));
    w.cbBereichChange();
    EXPECT_FALSE(w.pmnuDeletePage->isEnabled());

    int printed = 0;
    w.setPrinterChooser([&](QPrinter &printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(dir.filePath(QStringLiteral("druck.pdf")));
        ++printed;
        return true;
    });
    w.show();
    w.btPrintClick();
    EXPECT_EQ(printed, 1);
    EXPECT_TRUE(QFileInfo(dir.filePath(QStringLiteral("druck.pdf"))).size() > 0);
    EXPECT_FALSE(w.isVisible());
}

TEST_F(TextModuleListPrintout, SampleCollectionGoesIntoThePdfWithEveryCode)
{
    const QString sample = QStringLiteral(KV_PROGRAM_DIR "/Mustertextbausteine.tbs");
    ASSERT_TRUE(QFile::exists(sample));
    TKVTextbausteine &tb = Textbausteine();
    tb.clear();
    ASSERT_TRUE(QFile::copy(sample, dir.filePath(QStringLiteral("textbausteine.tbs"))));
    tb.FileName = dir.filePath(QStringLiteral("textbausteine.tbs"));
    ASSERT_TRUE(tb.LoadFromFile().ok);
    ASSERT_GT(tb.count(), 60);

    const QString pdf = dir.filePath(QStringLiteral("Textbausteine.pdf"));
    ui.answerFile(pdf);
    TfrmTBPreviewFR w;
    w.setAutoLaunch(false);
    w.setUp();
    EXPECT_EQ(w.statusModules(), QString::number(tb.count()) + QStringLiteral(" Textbausteine"));
    w.setWindowState(Qt::WindowNoState);
    w.resize(1000, 700);
    w.show();
    // A picture of the window and the PDF for a visual check, only when KV_DIALOG_PICTURES names a folder.
    const QString pictures = qEnvironmentVariable("KV_DIALOG_PICTURES");
    if (!pictures.isEmpty()) {
        EXPECT_TRUE(w.grab().save(QDir(pictures).filePath(QStringLiteral("dlg_textbausteinliste.png"))));
    }
    w.btPDFClick();
    EXPECT_FALSE(w.isVisible()) << "writing the PDF closes the window";
    ASSERT_TRUE(QFileInfo(pdf).size() > 0);
    if (!pictures.isEmpty())
        QFile::copy(pdf, QDir(pictures).filePath(QStringLiteral("Textbausteine.pdf")));

    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    KV_REQUIRE_TOOLS("pdftotext");
    QProcess p;
    p.start(pdftotext, {QStringLiteral("-raw"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(p.waitForFinished(30000));
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    QStringList missing;
    for (int i = 0; i < tb.count(); ++i) {
        const QString code = tb.at(i)->Kuerzel;
        static const QRegularExpression words(QStringLiteral("\\s+"));
        if (!text.split(words).contains(code))
            missing.append(code);
    }
    EXPECT_TRUE(missing.isEmpty()) << missing.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Fachbereich")));
    EXPECT_EQ(reporttest::pdfInfo(pdf, QStringLiteral("Creator")), QStringLiteral("KVX Textbausteine"));
#if KV_OWN_PDF_WRITER // the toolkit's writer has no author
    EXPECT_EQ(reporttest::pdfInfo(pdf, QStringLiteral("Author")), QStringLiteral("KVX"));
#endif
}
