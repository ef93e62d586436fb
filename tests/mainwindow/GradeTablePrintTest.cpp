// The grade-table print: which columns the options leave in, how the pages break across pupils and across
// columns, the whole command from the options dialog to a PDF file, and the print preview of the same pages.
#include "mainwindow/GradeTablePrint.h"
#include "ModalHelper.h"
#include "TestSupport.h"
#include "core/GradeDocument.h"
#include "core/KVProg.h"
#include "mainwindow/GradeTablePreview.h"
#include "mainwindow/ReportCommands.h"
#include "mainwindow/fPrintTabelle.h"
#include "mainwindow/fmain.h"
#include "platform/ui/RecordingUi.h"
#include "wp/render/WpPageOutput.h"

#include <QCheckBox>
#include <QFile>
#include <QKeyEvent>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QToolButton>

#include <gtest/gtest.h>

#include <QPaintEngine>
#include <QPainter>

#include <QImage>

#include <algorithm>

using namespace kv;

namespace {

QString runTool(const QString &tool, const QStringList &args)
{
    QProcess p;
    p.start(tool, args);
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

QString title(int subject)
{
    return QStringLiteral("F%1").arg(subject, 2, 10, QLatin1Char('0'));
}

QString pupil(int i)
{
    return QStringLiteral("Name%1, Vorname").arg(i, 2, 10, QLatin1Char('0'));
}

// 32 pupils and 60 subject columns: the first is a text column, the second an info field, the third an
// absence count, then grades of the kinds PF, WPF, WF, subject name and course in turn.
class GradeTablePrintTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        doc.ResetGradeTable();
        doc.Halbjahr = 2;
        doc.Schuljahr = QStringLiteral("2026/27");
        doc.Lehrer = QStringLiteral("Frau Lehmann");
        GradeTable &t = doc.table();
        t.setSize(FirstSubjectCol + 60, FirstPupilRow + 32);
        const int kinds[] = {faZensurPF, faZensurWPF, faZensurWF, faFachname, faKurs};
        for (int s = 0; s < 60; ++s) {
            const int col = FirstSubjectCol + s;
            const int kind = s == 0 ? faTextfeld : s == 1 ? faInfofeld : s == 2 ? faFehltage : kinds[s % 5];
            t.setText(col, rowFachkuerzel, title(s));
            t.setText(col, rowFeldart, QString::number(kind));
        }
        for (int i = 0; i < 32; ++i) {
            const int row = FirstPupilRow + i;
            t.setText(spKlasse, row, QStringLiteral("7b"));
            t.setText(spSchueler, row, pupil(i));
            t.setText(spGeburtstag, row, QStringLiteral("01.02.2014"));
            for (int s = 0; s < 60; ++s)
                t.setText(FirstSubjectCol + s, row, QString::number(1 + (i + s) % 6));
        }
        // Fixed sizes keep the page arithmetic below independent of the window's layout.
        for (int col = 0; col < t.colCount(); ++col)
            t.setColWidth(col, col == spSchueler ? 150 : 50);
        for (int row = 0; row < t.rowCount(); ++row)
            t.setRowHeight(row, 30);
    }

    RecordingUi ui;
    TfrmMain w{TfrmMain::NoStartUp};
    GradeDocument &doc = w.document();
};

TEST_F(GradeTablePrintTest, OptionsChooseTheColumns)
{
    const QList<int> pupilCols{spKlasse, spSchueler};
    GradeTablePrintOptions none;
    none.pflichtfaecher = none.wahlpflichtfaecher = none.wahlfaecher = none.fachnamen = none.fehlzeiten = false;
    EXPECT_EQ(GradeTablePrint::printedColumns(doc, none), pupilCols);

    const struct
    {
        const char *name;
        bool GradeTablePrintOptions::*tick;
        QList<int> subjects; // subject indexes printed with only this tick
    } cases[] = {
        {"PF and courses", &GradeTablePrintOptions::pflichtfaecher, {4, 5, 9}},
        {"WPF", &GradeTablePrintOptions::wahlpflichtfaecher, {6}},
        {"WF", &GradeTablePrintOptions::wahlfaecher, {7}},
        {"subject names", &GradeTablePrintOptions::fachnamen, {3, 8}},
        {"absences", &GradeTablePrintOptions::fehlzeiten, {2}},
        {"info fields", &GradeTablePrintOptions::infofelder, {1}},
    };
    for (const auto &c : cases) {
        GradeTablePrintOptions o = none;
        o.*c.tick = true;
        QList<int> printed = GradeTablePrint::printedColumns(doc, o);
        printed.erase(std::remove_if(printed.begin(), printed.end(), [](int col) { return col >= 22; }), printed.end());
        QList<int> expected = pupilCols;
        for (int s : c.subjects)
            expected.append(FirstSubjectCol + s);
        EXPECT_EQ(printed, expected) << c.name;
    }
    none.geburtsdatum = true;
    EXPECT_EQ(GradeTablePrint::printedColumns(doc, none), (QList<int>{spKlasse, spSchueler, spGeburtstag}));
}

// A4 landscape: 272 mm for the table, the class and name columns (13.2 + 39.7 mm) on every page leave room for
// 16 subject columns of 13.2 mm: 58 printed subjects make 4 bands. Rows of 7.9 mm below the title leave room for
// 21 pupils: 32 pupils make 2. A small table is shrunk onto one page instead.
TEST_F(GradeTablePrintTest, PagesBreakAcrossPupilsAndColumns)
{
    GradeTablePrintOptions landscape;
    landscape.landscape = true;
    const GradeTablePrint print(doc, landscape, QSizeF(2970, 2100));
    EXPECT_EQ(print.rowBandCount(), 2);
    EXPECT_EQ(print.columnBandCount(), 4);
    EXPECT_EQ(print.pageCount(), 8);

    doc.table().setColCount(FirstSubjectCol + 25); // 23 printed subjects: 18 % too wide, shrunk
    doc.table().setRowCount(FirstPupilRow + 20);
    const GradeTablePrint small(doc, landscape, QSizeF(2970, 2100));
    EXPECT_EQ(small.pageCount(), 1);

    doc.table().setRowCount(FirstPupilRow);
    const GradeTablePrint empty(doc, GradeTablePrintOptions(), QSizeF(2100, 2970));
    EXPECT_EQ(empty.rowBandCount(), 1);
}

// The marks of grades (*1), *2), *) in the report) are printed as the table shows them: a grey shape at the
// cell's right edge.
TEST_F(GradeTablePrintTest, MarksArePrintedAtTheCellsRightEdge)
{
    const auto pageImage = [&] {
        const GradeTablePrint print(doc, GradeTablePrintOptions(), QSizeF(2100, 2970));
        QImage image(2100 / 4, 2970 / 4, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.scale(0.25, 0.25);
        print.paintPage(painter, 0);
        return image;
    };
    const QImage plain = pageImage();
    doc.table().setMark(FirstSubjectCol + 5, FirstPupilRow, 1); // a grade column of every print
    doc.table().setMark(FirstSubjectCol + 6, FirstPupilRow + 1, 99);
    const QImage marked = pageImage();
    int grey = 0;
    for (int y = 0; y < plain.height(); ++y)
        for (int x = 0; x < plain.width(); ++x)
            if (plain.pixel(x, y) != marked.pixel(x, y))
                grey += qGray(marked.pixel(x, y)) > 100 && qGray(marked.pixel(x, y)) < 200 ? 1 : 0;
    EXPECT_GT(grey, 20) << "both marks are printed";
}

// Records the texts painted on a page, whatever fonts are installed.
class TextRecorder : public QPaintDevice
{
public:
    QStringList texts;
    QPaintEngine *paintEngine() const override { return &m_engine; }

protected:
    int metric(PaintDeviceMetric m) const override
    {
        switch (m) {
        case PdmWidth:
        case PdmHeight:
            return 3000;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(QPaintDevice::devicePixelRatioFScale());
        default:
            return QPaintDevice::metric(m);
        }
    }

private:
    class Engine : public QPaintEngine
    {
    public:
        explicit Engine(QStringList &texts) : QPaintEngine(AllFeatures), m_texts(texts) {}
        bool begin(QPaintDevice *) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState &) override {}
        void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}
        void drawPath(const QPainterPath &) override {}
        void drawPolygon(const QPointF *, int, PolygonDrawMode) override {}
        void drawTextItem(const QPointF &, const QTextItem &item) override { m_texts.append(item.text()); }
        Type type() const override { return User; }

    private:
        QStringList &m_texts;
    };
    mutable Engine m_engine{texts};
};

// A column title as narrow as the screen shows it is wider in the print's bold title font: it is printed whole in
// a smaller size, not cut to "FTG...". Only a title far too wide for its column is still cut.
TEST_F(GradeTablePrintTest, ColumnTitlesAreSetSmallerRatherThanCut)
{
    const QString absent = QStringLiteral("FTGUE");
    const QString tooLong = QStringLiteral("Fehltage unentschuldigt");
    GradeTable &t = doc.table();
    t.setText(FirstSubjectCol + 4, rowFachkuerzel, absent);
    t.setText(FirstSubjectCol + 5, rowFachkuerzel, tooLong);
    // The cell leaves 80 % of what the title takes in the bold 3.2 mm font (0.1 mm units, 1 mm padding each side).
    QFont bold(QStringLiteral("Arial"));
    bold.setPixelSize(32);
    bold.setBold(true);
    const double needed = QFontMetricsF(bold).horizontalAdvance(absent);
    for (int s : {4, 5})
        t.setColWidth(FirstSubjectCol + s, qRound((needed * 0.8 + 20) * 96 / 254));

    const GradeTablePrint print(doc, GradeTablePrintOptions(), QSizeF(2100, 2970));
    TextRecorder page;
    {
        QPainter painter(&page);
        print.paintPage(painter, 0);
    }
    EXPECT_TRUE(page.texts.contains(absent)) << page.texts.join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(page.texts.contains(tooLong));
    EXPECT_TRUE(std::any_of(page.texts.begin(), page.texts.end(), [](const QString &s) {
        return s.startsWith(QLatin1Char('F')) && s.endsWith(QChar(0x2026));
    }));
    EXPECT_TRUE(page.texts.contains(pupil(0))) << "the other cells keep their text";
}

// The command from the menu: options dialog (landscape), the printer choice set to a PDF file; the file holds
// every printed column title, no left-out one, and every pupil once per band of columns.
TEST_F(GradeTablePrintTest, MenuCommandWritesThePdf)
{
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    const QString pdfinfo = QStandardPaths::findExecutable(QStringLiteral("pdfinfo"));
    KV_REQUIRE_TOOLS("pdftotext", "pdfinfo");
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("Tabelle.pdf"));
    QString docName;
    const auto previous = ReportCommands::setTablePrinterChooser([&](QPrinter &printer) {
        docName = printer.docName();
        printer.setPageSize(QPageSize(QPageSize::A4));
        printer.setOutputFileName(file);
        return true;
    });
    kvtest::onNextModal<TfrmPrintTabelle>([](TfrmPrintTabelle *dlg) {
        dlg->eLandscape->setChecked(true);
        dlg->btnOK->click();
    });
    w.reportCommands().acPrintExecute();
    ReportCommands::setTablePrinterChooser(previous);

    EXPECT_EQ(docName, Prog().ProductName + QStringLiteral(" - Zensurentabelle"));
    ASSERT_TRUE(QFile::exists(file));
    const QString info = runTool(pdfinfo, {file});
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+8\\n")))) << info.toStdString();
    EXPECT_TRUE(info.contains(QStringLiteral("842 x 595 pts (A4)"))) << info.toStdString();

    const QString text = runTool(pdftotext, {QStringLiteral("-layout"), file, QStringLiteral("-")});
    EXPECT_EQ(
        text.count(QRegularExpression(QStringLiteral("Zeugnisnoten\\s+2\\. Halbjahr\\s+2026/27\\s+Frau Lehmann"))), 8);
    EXPECT_TRUE(text.contains(QStringLiteral("8/8")));
    for (int s = 0; s < 60; ++s) {
        const QRegularExpression word(QStringLiteral("\\b") + title(s) + QStringLiteral("\\b"));
        EXPECT_EQ(text.contains(word), s != 0 && s != 1) << title(s).toStdString();
    }
    for (int i = 0; i < 32; ++i)
        EXPECT_EQ(text.count(pupil(i)), 4) << pupil(i).toStdString();
#if KV_OWN_PDF_WRITER
    // written by the program's own writer, like every PDF of the program (PDF/A, the text of every script back)
    QFile raw(file);
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    EXPECT_TRUE(raw.readAll().contains("pdfaid:part"));
#endif
}

TEST_F(GradeTablePrintTest, CancelledOptionsPrintNothing)
{
    bool asked = false;
    const auto previous = ReportCommands::setTablePrinterChooser([&](QPrinter &) { return asked = true; });
    kvtest::onNextModal<TfrmPrintTabelle>([](TfrmPrintTabelle *dlg) { dlg->btnCancel->click(); });
    w.reportCommands().acPrintExecute();
    ReportCommands::setTablePrinterChooser(previous);
    EXPECT_FALSE(asked);
}

// A printer that cannot take the job (here one that does not exist) is named as a failed print; nothing is left
// to look as if it had been printed.
TEST_F(GradeTablePrintTest, FailedPrintIsNamed)
{
    const auto previous = ReportCommands::setTablePrinterChooser([](QPrinter &printer) {
        printer.setPrinterName(QStringLiteral("Kein Drucker dieses Namens"));
        return true;
    });
    kvtest::onNextModal<TfrmPrintTabelle>([](TfrmPrintTabelle *dlg) { dlg->btnOK->click(); });
    w.reportCommands().acPrintExecute();
    ReportCommands::setTablePrinterChooser(previous);
    ASSERT_EQ(ui.asked().size(), 1);
    EXPECT_EQ(ui.asked()[0].content, QStringLiteral("Das Drucken ist fehlgeschlagen."));
    EXPECT_EQ(ui.asked()[0].icon, DialogIcon::Error);
}

// "Vorschau" in the options dialog opens the preview of the very pages the printer gets; it turns them with its
// buttons, the page box and the page keys (one page each, also in the page box), and stays within the pages there
// are. Nothing is printed.
TEST_F(GradeTablePrintTest, PreviewShowsAndTurnsThePrintedPages)
{
    bool printed = false;
    const auto previous = ReportCommands::setTablePrinterChooser([&](QPrinter &) { return printed = true; });
    kvtest::onNextModal<TfrmPrintTabelle>([](TfrmPrintTabelle *dlg) {
        dlg->eLandscape->setChecked(true);
        dlg->btnPreview->click();
    });
    struct Seen
    {
        int pages = 0;
        QStringList status;
        bool nextAtEnd = true, inked = false, wide = false;
    } seen;
    kvtest::onNextModal<GradeTablePreview>([&seen](GradeTablePreview *p) {
        seen.pages = p->pageCount();
        auto click = [p](const char *name) { kvtest::child<QToolButton>(p, name)->click(); };
        seen.status << p->statusPage();
        click("btNext");
        seen.status << p->statusPage();
        click("btLast");
        seen.status << p->statusPage();
        seen.nextAtEnd = kvtest::child<QToolButton>(p, "btNext")->isEnabled();
        p->setCurrentPage(99);
        seen.status << p->statusPage();
        kvtest::child<QSpinBox>(p, "ePage")->setValue(3);
        seen.status << p->statusPage();
        QKeyEvent pageUp(QEvent::KeyPress, Qt::Key_PageUp, Qt::NoModifier);
        QApplication::sendEvent(kvtest::child<QScrollArea>(p, "sbPreview")->widget(), &pageUp);
        seen.status << p->statusPage();
        QKeyEvent pageDown(QEvent::KeyPress, Qt::Key_PageDown, Qt::NoModifier);
        QApplication::sendEvent(kvtest::child<QSpinBox>(p, "ePage"), &pageDown);
        seen.status << p->statusPage();
        click("btFirst");
        seen.status << p->statusPage();
        // The page is painted, and lies as the paper does.
        const QImage page = kvtest::child<QScrollArea>(p, "sbPreview")->widget()->grab().toImage();
        seen.wide = page.width() > page.height();
        for (int y = 0; y < page.height() && !seen.inked; y += 2)
            for (int x = 0; x < page.width() && !seen.inked; x += 2)
                seen.inked = qGray(page.pixel(x, y)) < 80;
        p->accept();
    });
    w.reportCommands().acPrintExecute();
    ReportCommands::setTablePrinterChooser(previous);

    GradeTablePrintOptions landscape;
    landscape.landscape = true;
    EXPECT_EQ(seen.pages, GradeTablePrint(doc, landscape, QSizeF(2970, 2100)).pageCount());
    EXPECT_EQ(seen.pages, 8);
    EXPECT_EQ(seen.status, (QStringList{"Seite 1 von 8", "Seite 2 von 8", "Seite 8 von 8", "Seite 8 von 8",
                                        "Seite 3 von 8", "Seite 2 von 8", "Seite 3 von 8", "Seite 1 von 8"}));
    EXPECT_FALSE(seen.nextAtEnd);
    EXPECT_TRUE(seen.inked);
    EXPECT_TRUE(seen.wide);
    EXPECT_FALSE(printed);
}

// The fitted zoom modes keep the page inside the window; the factor steps stop at their bounds.
TEST_F(GradeTablePrintTest, PreviewZoomFitsThePage)
{
    GradeTablePreview p(doc, GradeTablePrintOptions(), &w);
    p.resize(900, 700);
    p.show();
    QWidget *page = kvtest::child<QScrollArea>(&p, "sbPreview")->widget();
    const QSize room = kvtest::child<QScrollArea>(&p, "sbPreview")->maximumViewportSize();

    p.setZoomMode(GradeTablePreview::ZoomPage);
    EXPECT_LE(page->width(), room.width());
    EXPECT_LE(page->height(), room.height());
    EXPECT_GT(page->height(), room.height() * 0.9) << "a portrait page fills the height";
    const int wholePage = page->width();

    p.setZoomMode(GradeTablePreview::ZoomWidth);
    EXPECT_LE(page->width(), room.width());
    EXPECT_GT(page->width(), wholePage);

    p.setZoom(1.0);
    EXPECT_NEAR(page->width(), 210 / 25.4 * page->logicalDpiX(), 1.0) << "100 % is the paper's real size";
    p.zoomIn();
    EXPECT_DOUBLE_EQ(p.zoom(), 1.25);
    for (int i = 0; i < 20; ++i)
        p.zoomIn();
    EXPECT_DOUBLE_EQ(p.zoom(), 4.0);
    for (int i = 0; i < 40; ++i)
        p.zoomOut();
    EXPECT_DOUBLE_EQ(p.zoom(), 0.1);
    EXPECT_EQ(p.zoomMode(), GradeTablePreview::ZoomFactor);
}

// From the preview: "PDF..." writes the pages into the chosen file, "Drucken..." hands them to the printer
// choice (here a PDF printer); both give the same pages as the print itself.
TEST_F(GradeTablePrintTest, PreviewPrintsAndWritesPdf)
{
    const QString pdfinfo = QStandardPaths::findExecutable(QStringLiteral("pdfinfo"));
    KV_REQUIRE_TOOLS("pdfinfo");
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString saved = dir.filePath(QStringLiteral("Vorschau.pdf"));
    const QString printed = dir.filePath(QStringLiteral("Drucker.pdf"));
    const auto previous = ReportCommands::setTablePrinterChooser([&](QPrinter &printer) {
        printer.setPageSize(QPageSize(QPageSize::A4));
        printer.setOutputFileName(printed);
        return true;
    });
    GradeTablePrintOptions landscape;
    landscape.landscape = true;
    GradeTablePreview p(doc, landscape, &w);
    ui.answerFile(saved);
    kvtest::child<QToolButton>(&p, "btPDF")->click();
    kvtest::child<QToolButton>(&p, "btPrint")->click();
    ReportCommands::setTablePrinterChooser(previous);

    ASSERT_EQ(ui.asked().size(), 1);
    EXPECT_EQ(ui.asked()[0].instruction, QStringLiteral("Zensurentabelle.pdf"));
    for (const QString &file : {saved, printed}) {
        ASSERT_TRUE(QFile::exists(file)) << file.toStdString();
        const QString info = runTool(pdfinfo, {file});
        EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+8\\n")))) << info.toStdString();
        EXPECT_TRUE(info.contains(QStringLiteral("842 x 595 pts (A4)"))) << info.toStdString();
        EXPECT_TRUE(info.contains(QStringLiteral(" - Zensurentabelle"))) << info.toStdString();
    }
}

// A PDF that cannot be written is reported in German and leaves nothing behind.
TEST_F(GradeTablePrintTest, PreviewReportsAnUnwritablePdf)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("fehlt/Tabelle.pdf"));
    GradeTablePreview p(doc, GradeTablePrintOptions(), &w);
    ui.answerFile(file);
    kvtest::child<QToolButton>(&p, "btPDF")->click();
    ASSERT_EQ(ui.asked().size(), 2);
    EXPECT_TRUE(ui.asked()[1].content.contains(QStringLiteral("konnte nicht gespeichert werden")));
    EXPECT_FALSE(QFile::exists(file));
}

} // namespace
