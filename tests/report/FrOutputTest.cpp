// What leaves the engine: PDF pages checked with the outside tools (text in its columns and order, page
// count, paper, embedded fonts) and pixel positions of a framed, rotated memo and check boxes at 300 dpi.
#include <gtest/gtest.h>

#include "ReportEngineSupport.h"
#include "TestSupport.h"
#include "report/FrPainter.h"
#include "report/FrTextLayout.h"

#include <QImage>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QTemporaryDir>

using namespace kv::report;
using namespace reporttest;

TEST(FrOutput, ClassListPdfHasItsColumnsPagesPaperAndFonts)
{
    const FrTemplate t = read(kvtest::readFile(kvtest::dataPath(QStringLiteral("report/Klassenliste.fr3"))));
    Pupils pupils(40);
    FrEngine engine(t);
    pupils.bind(engine);
    FrPreparedReport report;
    engine.prepare(report);
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("Liste.pdf"));
    QString reason;
    ASSERT_TRUE(FrPainter::writePdfFile(report, pdf, QStringLiteral("Klassenliste"), QStringLiteral("KVX"), &reason))
        << reason.toStdString();

    const QString info = run(QStringLiteral("pdfinfo"), {pdf});
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+%1\\n").arg(report.pageCount()))))
        << info.toStdString();
    EXPECT_TRUE(info.contains(QStringLiteral("842 x 595 pts (A4)"))) << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Title:\\s+Klassenliste"))));

    const QString fonts = run(QStringLiteral("pdffonts"), {pdf});
    const QStringList rows = fonts.split(QLatin1Char('\n'), Qt::SkipEmptyParts).mid(2);
    ASSERT_FALSE(rows.isEmpty()) << fonts.toStdString();
    for (const QString &row : rows) // name type encoding emb sub uni object ID: every font embedded
        EXPECT_TRUE(
            row.contains(QRegularExpression(QStringLiteral("\\s+yes\\s+(yes|no)\\s+(yes|no)\\s+\\d+\\s+\\d+$"))))
            << row.toStdString();

    // every pupil's line: number, name, then the six grades in their columns, in table order
    const QStringList lines = run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")})
                                  .split(QLatin1Char('\n'));
    int found = 0;
    int header = -1;
    for (const QString &line : lines) {
        if (line.contains(QStringLiteral("Name, Vorname")))
            header = int(line.indexOf(QStringLiteral("BIO")));
        if (found >= pupils.names.size() || !line.contains(pupils.names.at(found)))
            continue;
        pupils.record = found;
        QString grades;
        for (const char *s : {"DE", "MA", "EN", "BIO", "GE", "SP"})
            grades += QLatin1Char(' ') + *pupils.value(QStringLiteral("Zeugnis.Note_") + QLatin1String(s), false);
        const QString row = QStringLiteral("%1 %2%3").arg(found + 1).arg(pupils.names.at(found), grades);
        EXPECT_EQ(line.simplified().left(row.size()), row);
        // the fourth grade stands under its column title
        const QString fourth = grades.split(QLatin1Char(' '), Qt::SkipEmptyParts).at(3);
        const qsizetype at = line.indexOf(QRegularExpression(QStringLiteral("\\s") + fourth + QStringLiteral("\\s")),
                                          line.indexOf(pupils.names.at(found)) + pupils.names.at(found).size());
        EXPECT_NEAR(double(at), double(header), 4) << line.toStdString();
        ++found;
    }
    EXPECT_EQ(found, pupils.names.size());
}

// A landscape list goes to a printer as A4 turned, the paper an office printer has, not as a custom portrait
// paper of 297 x 210 mm.
TEST(FrOutput, LandscapeListPrintsOnA4Landscape)
{
    const FrTemplate t = read(kvtest::readFile(kvtest::dataPath(QStringLiteral("report/Klassenliste.fr3"))));
    Pupils pupils(3);
    FrEngine engine(t);
    pupils.bind(engine);
    FrPreparedReport report;
    engine.prepare(report);
    ASSERT_GT(report.pages.first().paperMm.width(), report.pages.first().paperMm.height());
    QTemporaryDir dir;
    QPdfWriter printer(dir.filePath(QStringLiteral("Druck.pdf")));
    ASSERT_TRUE(FrPainter::printPages(printer, 300, report, 0, report.pageCount() - 1));
    EXPECT_EQ(printer.pageLayout().orientation(), QPageLayout::Landscape);
    EXPECT_EQ(printer.pageLayout().pageSize().id(), QPageSize::A4);
}

TEST(FrOutput, FramedRotatedMemoAndCheckBoxesAtTheirPixels)
{
    // at 300 dpi one pixel of the template is 3.125 device pixels; the page margin is 10 mm = 118 pixels
    const QString objects =
        memo(QStringLiteral("Stempel"), 96, 96, 48, 192, QStringLiteral("Zwischenzeugnis"),
             QStringLiteral("Rotation=\"90\" Frame.Typ=\"15\" Frame.Width=\"2\" HAlign=\"haCenter\" "
                            "VAlign=\"vaCenter\" Font.Height=\"-24\"")) +
        QStringLiteral("<TfrxCheckBoxView Name=\"Ja\" Left=\"288\" Top=\"96\" Width=\"32\" Height=\"32\" "
                       "Checked=\"True\" Frame.Typ=\"15\"/>"
                       "<TfrxCheckBoxView Name=\"Nein\" Left=\"384\" Top=\"96\" Width=\"32\" Height=\"32\" "
                       "Checked=\"False\" Frame.Typ=\"15\"/>");
    const FrTemplate t = read(fr3(band(QStringLiteral("TfrxReportTitle"), QStringLiteral("T"), 400, objects),
                                  QStringLiteral("LeftMargin=\"0\" TopMargin=\"0\"")));
    FrEngine engine(t);
    FrPreparedReport report;
    engine.prepare(report);
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("Pixel.pdf"));
    ASSERT_TRUE(FrPainter::writePdfFile(report, pdf, QString(), QString()));
    run(QStringLiteral("pdftoppm"),
        {QStringLiteral("-r"), QStringLiteral("300"), QStringLiteral("-gray"), QStringLiteral("-png"),
         QStringLiteral("-singlefile"), pdf, dir.filePath(QStringLiteral("page"))});
    const QImage page(dir.filePath(QStringLiteral("page.png")));
    ASSERT_FALSE(page.isNull());
    ASSERT_EQ(page.width(), 2480);
    auto dark = [&](double x, double y) { return qGray(page.pixel(int(x * 3.125), int(y * 3.125))) < 128; };
    // frame: left (x 96), right (x 144), top (y 96), bottom (y 288); inside near the frame: white
    EXPECT_TRUE(dark(96, 200));
    EXPECT_TRUE(dark(144, 200));
    EXPECT_TRUE(dark(120, 96));
    EXPECT_TRUE(dark(120, 288));
    EXPECT_FALSE(dark(100, 100));
    EXPECT_FALSE(dark(92, 200));

    // the text runs upwards: its ink is far taller than wide and centred in the memo
    QRect ink;
    for (int y = int(100 * 3.125); y < int(284 * 3.125); ++y)
        for (int x = int(100 * 3.125); x < int(140 * 3.125); ++x)
            if (qGray(page.pixel(x, y)) < 128)
                ink |= QRect(x, y, 1, 1);
    ASSERT_TRUE(ink.isValid());
    EXPECT_GT(ink.height(), 3 * ink.width());
    EXPECT_NEAR(ink.center().y() / 3.125, 192, 8);
    EXPECT_NEAR(ink.center().x() / 3.125, 120, 4);

    // check boxes: the ticked one crosses at its centre, both have a frame, the other is empty inside
    EXPECT_TRUE(dark(304, 112));
    EXPECT_TRUE(dark(296, 104));
    EXPECT_TRUE(dark(288, 112));
    EXPECT_FALSE(dark(400, 112));
    EXPECT_TRUE(dark(384, 112));
}

// A memo that renders markup gets the pupil's text escaped ("&amp;", "&lt;"), also when no tag stands beside it:
// it shows the characters, as wide as a plain memo shows the unescaped text; runs of blanks stay as well.
TEST(FrOutput, MarkupMemoShowsEscapedCharactersAsCharacters)
{
    FrObject plain;
    plain.kind = FrObject::Kind::Memo;
    plain.font.setFamily(QStringLiteral("Liberation Sans"));
    plain.fontPixels = 13;
    plain.wordWrap = false;
    FrObject markup = plain;
    markup.html = true;
    const struct
    {
        const char *shown, *escaped;
    } cases[] = {{"Becker & Co", "Becker &amp; Co"},
                 {"a <b> c", "a &lt;b&gt; c"},
                 {"Müller & Söhne", "Müller &amp; Söhne"},
                 {"Note:   gut", "Note:   <b></b>gut"}};
    for (const auto &c : cases) {
        const QString shown = QString::fromUtf8(c.shown);
        const QString escaped = QString::fromUtf8(c.escaped);
        EXPECT_NEAR(FrTextLayout::measure(markup, escaped, 1000).width(),
                    FrTextLayout::measure(plain, shown, 1000).width(), 1.0)
            << c.shown;
    }
}
