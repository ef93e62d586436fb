// The report-engine preview: list and report mode, the report variables it answers, the stamps, clicks on
// memos and check boxes, PDF, deleting pages and the reports of all pupils in one preview.
#include <gtest/gtest.h>

#include "ModalHelper.h"
#include "ReportTestSupport.h"
#include "WidgetInput.h"
#include "core/KVProg.h"
#include "platform/ui/RecordingUi.h"
#include "report/view/FrPreviewView.h"
#include "reports/fFREditTextfeld.h"
#include "reports/fPreviewFR.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>

using namespace kv;
using namespace kv::report;

namespace {

QString memo(const QString &name, double top, const QString &text, const QString &extra = QString())
{
    return QStringLiteral(
               "<TfrxMemoView Name=\"%1\" Left=\"0\" Top=\"%2\" Width=\"400\" Height=\"18\" Text=\"%3\" %4/>")
        .arg(name)
        .arg(top)
        .arg(text.toHtmlEscaped().replace(QLatin1String("\r\n"), QLatin1String("&#13;&#10;")), extra);
}

// A template whose only band is a master data band named `band` holding `objects`.
QByteArray fr3(const QString &band, const QString &objects, const QString &kind = QStringLiteral("TfrxMasterData"))
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?><TfrxReport><TfrxReportPage Name=\"Page1\" "
                          "PaperWidth=\"210\" PaperHeight=\"297\" LeftMargin=\"10\" TopMargin=\"10\" "
                          "RightMargin=\"10\" BottomMargin=\"10\"><%1 Name=\"%2\" Top=\"40\" Height=\"60\" "
                          "Width=\"718\">%3</%1></TfrxReportPage></TfrxReport>")
        .arg(kind, band, objects)
        .toUtf8();
}

struct PreviewFR : ::testing::Test
{
    PreviewFR()
    {
        reporttest::fillClass(doc);
        for (int r = FirstPupilRow; r < doc.table().rowCount(); ++r)
            doc.table().setText(spSchueler, r,
                                doc.table().text(spName, r) + QStringLiteral(", ") + doc.table().text(spVorname, r));
        doc.LeerfelderNotenZ = QStringLiteral("---");
        doc.table().setCurrentCell(FirstSubjectCol, FirstPupilRow + 1); // Ben
        savedForms = Prog().FormsPath;
        Prog().FormsPath = dir.path();
    }
    ~PreviewFR() override { Prog().FormsPath = savedForms; }

    QString write(const QString &name, const QByteArray &bytes)
    {
        const QString path = dir.filePath(name);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }

    QStringList memoTexts(TfrmPreviewFR &preview, int page = -1)
    {
        QStringList out;
        for (int p = 0; p < preview.prepared().pageCount(); ++p)
            if (page < 0 || p == page)
                for (const FrPreparedObject &o : preview.prepared().pages.at(p).objects)
                    if (o.object.kind == FrObject::Kind::Memo)
                        out.append(o.object.text);
        return out;
    }

    GradeDocument doc;
    QTemporaryDir dir;
    QString savedForms;
    RecordingUi ui;
};

int indexOf(TfrmPreviewFR &preview, const QString &name)
{
    const QList<FrPreparedObject> &objects = preview.prepared().pages.first().objects;
    for (int i = 0; i < objects.size(); ++i)
        if (objects.at(i).object.name == name)
            return i;
    return -1;
}

} // namespace

// The master band decides the mode: a master data band named "Schueler" or "Zeugnisse" gives a
// list, while any other band name, or a band of another kind with the same name, gives the current
// pupil's report.
TEST_F(PreviewFR, MasterBandNamesTheMode)
{
    const QString objects = memo(QStringLiteral("N"), 0, QStringLiteral("[Schueler.Vorname] [Zeugnis.Note_DE]"));
    const struct
    {
        const char *band, *kind;
        bool list;
    } cases[] = {
        {"Schueler", "TfrxMasterData", true},
        {"Zeugnisse", "TfrxMasterData", true},
        {"MasterData1", "TfrxMasterData", false},
        {"Schueler", "TfrxReportTitle", false},
    };
    for (const auto &c : cases) {
        // Each failure is labelled with the band and kind of its case, because all cases share one
        // test.
        SCOPED_TRACE(c.band + std::string(" ") + c.kind);
        // Every case writes over the same file, so the form name in the status line is
        // "Vorlage.fr3" in all four.
        const QString file =
            write(QStringLiteral("Vorlage.fr3"), fr3(QLatin1String(c.band), objects, QLatin1String(c.kind)));
        // A fresh preview for each case, so no mode or button state carries over from the case
        // before.
        TfrmPreviewFR preview;
        ASSERT_TRUE(preview.PreviewFormular(QStringLiteral("x"), file, QString(), &doc, true));
        EXPECT_EQ(preview.listMode(), c.list);
        // The print-all and Zeugnisdaten buttons are shown only for a report, never for a list.
        EXPECT_EQ(preview.findChild<QToolButton *>(QStringLiteral("btPrintAll"))->isHidden(), c.list);
        EXPECT_EQ(preview.findChild<QToolButton *>(QStringLiteral("btZeugnisdaten"))->isHidden(), c.list);
        EXPECT_EQ(preview.windowTitle(), QStringLiteral("Druckvorschau"));
        // a list has one record per pupil row from the first pupil on (grades as stored); a report is the
        // current pupil's (grades as words)
        EXPECT_EQ(memoTexts(preview),
                  c.list ? QStringList({QStringLiteral("Anna 1"), QStringLiteral("Ben 2"), QStringLiteral("Clara 3")})
                         : QStringList({QStringLiteral("Ben gut")}));
        // The status text keeps two spaces between count and word, and the word follows the count:
        // " 2  Seiten" appears later for two pages.
        EXPECT_EQ(preview.statusPage(), QStringLiteral(" 1  Seite"));
        EXPECT_EQ(preview.statusForm(), QStringLiteral("Formular:  Vorlage.fr3"));
        // The proposed PDF name follows the mode, not the template's file name.
        EXPECT_EQ(preview.proposedPdfName(), c.list ? QStringLiteral("Liste.pdf") : QStringLiteral("Zeugnis.pdf"));
    }
}

// A class without pupils: the current cell stays in the title rows, whose column titles are no class or level.
TEST_F(PreviewFR, ListOfAClassWithoutPupilsNamesNoClass)
{
    // The columns stay and the rows are cut back to FirstPupilRow, so the class has no pupil rows
    // at all.
    doc.table().setSize(doc.table().colCount(), FirstPupilRow);
    doc.table().setCurrentCell(0, 0);
    const QString heading = memo(QStringLiteral("Kopf"), 0, QStringLiteral("Klasse [Zeugnis.Klasse] [Zeugnis.Stufe]"));
    const QString file =
        write(QStringLiteral("Liste.fr3"),
              QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?><TfrxReport><TfrxReportPage "
                             "Name=\"Page1\" PaperWidth=\"210\" PaperHeight=\"297\"><TfrxReportTitle "
                             "Name=\"Titel\" Top=\"0\" Height=\"30\" Width=\"718\">%1</TfrxReportTitle>"
                             "<TfrxMasterData Name=\"Schueler\" Top=\"40\" Height=\"20\" "
                             "Width=\"718\"></TfrxMasterData></TfrxReportPage></TfrxReport>")
                  .arg(heading)
                  .toUtf8());
    TfrmPreviewFR preview;
    ASSERT_TRUE(preview.PreviewFormular(QStringLiteral("x"), file, QString(), &doc, true));
    EXPECT_TRUE(preview.listMode());
    // Both variables answer empty text, which leaves the two spaces of the memo's literal: "Klasse
    // " plus " " gives "Klasse  ".
    EXPECT_EQ(memoTexts(preview), QStringList({QStringLiteral("Klasse  ")}));
}

// A list preview is used, so each report variable is read after the data has been run through,
// with the last pupil as the current record.
TEST_F(PreviewFR, ReportVariablesOfListAndReport)
{
    doc.Halbjahr = 2;
    doc.AuswahlHalbjahr = 3;
    doc.Lehrer = QStringLiteral("Frau Klein");
    const QString file = write(QStringLiteral("Liste.fr3"), fr3(QStringLiteral("Schueler"), QString()));
    TfrmPreviewFR preview;
    ASSERT_TRUE(preview.PreviewFormular(QString(), file, QString(), &doc, true));
    // The prefix is matched with its case ("zeugnis.Halbjahr" is unknown), but the field after it
    // is not ("Zeugnis.halbjahr" answers "2."). An unknown "Zeugnis." name answers empty text,
    // while an unknown "Schule." name answers nothing.
    const struct
    {
        const char *name;
        const char *value; // nullptr: not known
    } names[] = {
        {"Zeugnis.Halbjahr12", "1. und 2."},
        {"Zeugnis.HJ1SJ", "Schuljahr"},
        {"Zeugnis.halbjahr", "2."},
        {"zeugnis.Halbjahr", nullptr},
        {"Zeugnis.Klassenlehrer", "Frau Klein"},
        {"Zeugnis.Klasse", "3a"},
        {"Schueler.NameVorname", "Dorn, Clara"}, // the record the list ended on
        {"Schueler.DerDieSchuelerIn", "Die Schülerin"},
        {"Schule.Schulname1", "Grundschule am Musterweg"},
        {"Auswahl.Halbjahr", "1+2"},
        {"Zeugnis.Gibtesnicht", ""}, // every "Zeugnis." name is known; a list shows the cell as it is
        {"Schule.Gibtesnicht", nullptr},
    };
    for (const auto &n : names) {
        // An empty optional means the name is unknown to the preview, not that its value is empty.
        const std::optional<QVariant> v = preview.frxReport1GetValue(QString::fromUtf8(n.name));
        EXPECT_EQ(v.has_value(), n.value != nullptr) << n.name;
        // The value is compared only where one is both expected and given; a missing one is
        // already reported by the check above.
        if (v && n.value) {
            EXPECT_EQ(v->toString(), QString::fromUtf8(n.value)) << n.name;
        }
    }
    EXPECT_EQ(preview.frxReport1GetValue(QStringLiteral("PName"))->toString(), Prog().ProductName);
    // markup memos get the pupil's text escaped
    doc.table().setText(spName, FirstPupilRow + 2, QStringLiteral("D<o>rn"));
    // The second argument asks for the value as a markup memo needs it: "D<o>rn" becomes
    // "D&lt;o&gt;rn".
    EXPECT_EQ(preview.frxReport1GetValue(QStringLiteral("Schueler.Name"), true)->toString(),
              QStringLiteral("D&lt;o&gt;rn"));
}

// Both stamps are switched on, and the same memo is run once as a report ("MasterData1") and once
// as a list ("Schueler").
TEST_F(PreviewFR, StampsOnAReportOnly)
{
    doc.Zwischenzeugnis = true;
    doc.Zeugniskopie = true;
    const QString memoText = memo(QStringLiteral("N"), 0, QStringLiteral("[Schueler.Name]"));
    for (const char *band : {"MasterData1", "Schueler"}) {
        const QString file = write(QStringLiteral("V.fr3"), fr3(QLatin1String(band), memoText));
        TfrmPreviewFR preview;
        ASSERT_TRUE(preview.PreviewFormular(QString(), file, QString(), &doc, true));
        QList<const FrObject *> stamps;
        // Stamps are found by their text alone, because their names are the preview's own.
        for (const FrPreparedObject &o : preview.prepared().pages.first().objects)
            if (o.object.text == QLatin1String("Zwischenzeugnis") || o.object.text == QLatin1String("Zeugniskopie"))
                stamps.append(&o.object);
        if (preview.listMode()) {
            EXPECT_TRUE(stamps.isEmpty());
            continue;
        }
        ASSERT_EQ(stamps.size(), 2);
        // Object rectangles are in 96-dpi pixels, so one centimetre is 96 / 2.54, about 37.8 px.
        const double cm = 96 / 2.54;
        for (const FrObject *s : stamps) {
            EXPECT_EQ(s->rotation, 90);
            // The stamp is placed at 1.5 cm from the left and 2 cm from the top, 1 cm wide and
            // turned by 90 degrees. Its height follows the text: 6 cm for "Zwischenzeugnis" and 5
            // cm for "Zeugniskopie".
            EXPECT_NEAR(s->rect.left(), 1 * cm + 0.5 * cm, 0.01); // 0.5 cm into the 1 cm margin's area
            EXPECT_NEAR(s->rect.top(), 1 * cm + 1 * cm, 0.01);
            EXPECT_NEAR(s->rect.width(), cm, 0.01);
            EXPECT_NEAR(s->rect.height(), (s->text == QLatin1String("Zwischenzeugnis") ? 6 : 5) * cm, 0.01);
            EXPECT_EQ(s->frameSides, 15);
            EXPECT_TRUE(s->shadow);
            // Each stamp gets a name of its own, distinct from the memo's and from the other
            // stamp's.
            EXPECT_NE(s->name, QStringLiteral("N"));
        }
        EXPECT_NE(stamps.at(0)->name, stamps.at(1)->name);
    }
}

// A text changed in the prepared pages is lost when the preview closes: Esc, the close box and "Schließen" ask
// first; a text confirmed unchanged asks nothing.
TEST_F(PreviewFR, ChangedTextAsksBeforeClosing)
{
    const QString file =
        write(QStringLiteral("Bericht.fr3"),
              fr3(QStringLiteral("MasterData1"), memo(QStringLiteral("MemoText"), 0, QStringLiteral("alt"))));
    TfrmPreviewFR preview;
    ASSERT_TRUE(preview.PreviewFormular(QString(), file, QString(), &doc, true));
    const int memoIndex = indexOf(preview, QStringLiteral("MemoText"));
    ASSERT_GE(memoIndex, 0);
    const QString question = QStringLiteral("Die Änderungen in der Vorschau gehen beim Schließen verloren.");
    // This arms a handler for the next text dialog, which puts in the new text and confirms it,
    // and then Ctrl+clicks the memo on page 0.
    const auto editTo = [&](const QString &text) {
        kvtest::onNextModal<TfrmFREditTextfeld>([text](TfrmFREditTextfeld *d) {
            d->eMemo->setPlainText(text);
            d->accept();
        });
        preview.frxReport1ClickObject(0, memoIndex, Qt::ControlModifier);
    };

    // The preview must be shown, since the test judges closing by whether the window is still
    // visible.
    preview.show();
    // Confirming the text "alt" it already had counts as no change, so Esc closes at once.
    editTo(QStringLiteral("alt"));
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&preview, &esc);
    EXPECT_FALSE(preview.isVisible());
    EXPECT_FALSE(ui.wasAsked(question));

    preview.show();
    editTo(QStringLiteral("neu"));
    // With answer 101 preset, the question is asked and the window stays open, as the next checks
    // show.
    ui.answer(101);
    QApplication::sendEvent(&preview, &esc);
    EXPECT_TRUE(preview.isVisible());
    EXPECT_TRUE(ui.wasAsked(question));
    // With no answer preset, the default keeps the window open as well.
    preview.close(); // no answer: "Abbrechen", the default
    EXPECT_TRUE(preview.isVisible());
    // With answer 100, the close button's handler does close the window.
    ui.answer(100);
    preview.btCloseClick();
    EXPECT_FALSE(preview.isVisible());
}

TEST_F(PreviewFR, ClicksEditMemosAndTickCheckBoxGroups)
{
    QString objects = memo(QStringLiteral("MemoBemerkung"), 0, QStringLiteral("Zeile 1\r\nZeile 2"));
    // Three check boxes share Tag 2 and stand 30 px apart, all unchecked; "Frei" has no Tag and
    // starts checked.
    for (int i = 0; i < 3; ++i)
        objects += QStringLiteral("<TfrxCheckBoxView Name=\"K%1\" Left=\"%2\" Top=\"30\" Width=\"12\" Height=\"12\" "
                                  "Checked=\"False\" Tag=\"2\"/>")
                       .arg(i)
                       .arg(i * 30);
    objects += QStringLiteral("<TfrxCheckBoxView Name=\"Frei\" Left=\"200\" Top=\"30\" Width=\"12\" Height=\"12\" "
                              "Checked=\"True\"/>");
    const QString file = write(QStringLiteral("Bericht.fr3"), fr3(QStringLiteral("MasterData1"), objects));
    TfrmPreviewFR preview;
    ASSERT_TRUE(preview.PreviewFormular(QString(), file, QString(), &doc, true));
    const int memoIndex = indexOf(preview, QStringLiteral("MemoBemerkung"));
    ASSERT_GE(memoIndex, 0);
    // This is a reference into the prepared page, so each check on m sees what the clicks and
    // dialogs write there.
    const FrObject &m = preview.prepared().pages.first().objects.at(memoIndex).object;

    // a plain click on a memo opens nothing
    preview.frxReport1ClickObject(0, memoIndex, Qt::NoModifier);
    EXPECT_EQ(m.text, QStringLiteral("Zeile 1\r\nZeile 2"));

    // Ctrl+click: the dialog shows the name with "M" and the text on one line; OK takes the new text
    QString title, shown;
    kvtest::onNextModal<TfrmFREditTextfeld>([&](TfrmFREditTextfeld *d) {
        title = d->lbTitle->text();
        shown = d->eMemo->toPlainText();
        d->eMemo->setPlainText(QStringLiteral("geändert"));
        d->accept();
    });
    preview.frxReport1ClickObject(0, memoIndex, Qt::ControlModifier);
    EXPECT_EQ(title, QStringLiteral("Textfeld:  MBemerkung"));
    // The CRLF between the two lines is gone, not turned into a space: "Zeile 1" and "Zeile 2"
    // join as "Zeile 1Zeile 2".
    EXPECT_EQ(shown, QStringLiteral("Zeile 1Zeile 2"));
    EXPECT_EQ(m.text, QStringLiteral("geändert"));

    // with the edit mode on, a plain click edits (after the notice); cancel keeps the text
    auto *edit = preview.findChild<QToolButton *>(QStringLiteral("btTextEdit"));
    // Checking the edit button raises a notice, which the recording UI keeps.
    edit->setChecked(true);
    EXPECT_TRUE(ui.wasAsked(QStringLiteral("Der Bearbeitungsmodus wurde aktiviert.")));
    kvtest::onNextModal<TfrmFREditTextfeld>([](TfrmFREditTextfeld *d) { d->reject(); });
    preview.frxReport1ClickObject(0, memoIndex, Qt::NoModifier);
    EXPECT_EQ(m.text, QStringLiteral("geändert"));
    // The edit mode is turned off again before the check boxes are clicked.
    edit->setChecked(false);

    // This builds one character per box, in the order K0, K1, K2, Frei: 'x' for checked and '-'
    // for unchecked.
    auto states = [&] {
        QString s;
        for (const char *name : {"K0", "K1", "K2", "Frei"})
            s += preview.prepared().pages.first().objects.at(indexOf(preview, QLatin1String(name))).object.checked
                     ? QLatin1Char('x')
                     : QLatin1Char('-');
        return s;
    };
    const int k0 = indexOf(preview, QStringLiteral("K0")), k2 = indexOf(preview, QStringLiteral("K2"));
    // The boxes with the same Tag act as a group of which at most one is ticked. Ticking K2 clears
    // K0, and clicking K2 again leaves the whole group empty. "Frei" has no group and toggles on
    // its own.
    preview.frxReport1ClickObject(0, k0, Qt::NoModifier);
    EXPECT_EQ(states(), QStringLiteral("x--x"));
    preview.frxReport1ClickObject(0, k2, Qt::NoModifier);
    EXPECT_EQ(states(), QStringLiteral("--xx"));
    preview.frxReport1ClickObject(0, k2, Qt::NoModifier);
    EXPECT_EQ(states(), QStringLiteral("---x"));
    preview.frxReport1ClickObject(0, indexOf(preview, QStringLiteral("Frei")), Qt::NoModifier);
    EXPECT_EQ(states(), QStringLiteral("----"));
}

TEST_F(PreviewFR, PdfWithEditsDeletedPagesAndClose)
{
    // a band of 400 px per pupil: three pupils need two pages
    QByteArray bytes =
        fr3(QStringLiteral("Schueler"), memo(QStringLiteral("N"), 0, QStringLiteral("[Schueler.NameVorname]")));
    // Two bands of 400 px fit in the roughly 1047 px (277 mm) between the A4 margins, so the third
    // pupil starts a second page.
    bytes.replace("Height=\"60\"", "Height=\"400\"");
    const QString file = write(QStringLiteral("Liste.fr3"), bytes);
    TfrmPreviewFR preview;
    preview.setAutoLaunch(false);
    ASSERT_TRUE(preview.PreviewFormular(QString(), file, QString(), &doc, true));
    ASSERT_EQ(preview.prepared().pageCount(), 2);
    EXPECT_EQ(preview.statusPage(), QStringLiteral(" 2  Seiten"));
    QAction *del = preview.findChild<QAction *>(QStringLiteral("pmnuDeletePage"));
    EXPECT_TRUE(del->isEnabled());
    // Page 1 is made current, so the delete action removes the second page, the one with Clara's
    // record.
    preview.view()->setCurrentPage(1);
    del->trigger();
    EXPECT_EQ(preview.statusPage(), QStringLiteral(" 1  Seite"));
    // With one page left, deleting is no longer offered.
    EXPECT_FALSE(del->isEnabled());

    // The text is written straight into the prepared page, standing for a hand edit that printing
    // and the PDF must both keep.
    preview.prepared().pages[0].objects[0].object.text = QStringLiteral("Von Hand geändert");
    // printing paints the same pages (here into the print system's PDF output)
    const QString printed = dir.filePath(QStringLiteral("Druck.pdf"));
    // The printer dialog is replaced: this callback sends the output to a PDF file and returns
    // true as a confirmed choice.
    preview.setPrinterChooser([&](QPrinter &printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(printed);
        return true;
    });
    preview.btPrintClick();
    EXPECT_EQ(reporttest::pdfPages(printed), 1);
    EXPECT_TRUE(reporttest::pdfText(printed).contains(QStringLiteral("Von Hand geändert")));
    EXPECT_EQ(reporttest::pdfInfo(printed, QStringLiteral("Page size")), QStringLiteral("595 x 842 pts (A4)"));

    const QString pdf = dir.filePath(QStringLiteral("Liste.pdf"));
    // The next file question is answered with this path, so the export writes here.
    ui.answerFile(pdf);
    preview.btPDFClick();
    EXPECT_EQ(preview.result(), QDialog::Accepted);
    EXPECT_EQ(reporttest::pdfPages(pdf), 1);
    const QString text = reporttest::pdfText(pdf);
    EXPECT_TRUE(text.contains(QStringLiteral("Von Hand geändert"))) << text.toStdString();
    // Ben was on the page that was kept and Clara on the deleted one, so only Ben's name remains.
    EXPECT_TRUE(text.contains(QStringLiteral("Çelik, Ben")));
    EXPECT_FALSE(text.contains(QStringLiteral("Dorn, Clara")));
}

TEST_F(PreviewFR, AllReportsAppendEachPupilsTemplate)
{
    const QString objects = memo(QStringLiteral("N"), 0, QStringLiteral("[Zeugnis.Klasse] [Schueler.NameVorname]"));
    const QString classForm = write(QStringLiteral("Klasse.fr3"), fr3(QStringLiteral("Z"), objects));
    // Anna's own template sits in a subfolder of the forms path.
    write(QStringLiteral("Eigen/Anna.fr3"),
          fr3(QStringLiteral("Z"), memo(QStringLiteral("N"), 0, QStringLiteral("Eigenes [Schueler.Vorname]"))));
    write(QStringLiteral("Ben.zoz"), QByteArray("kein Bericht"));
    // Each pupil's template comes from spZ1. Anna's entry uses a backslash and other letter case
    // and still finds "Eigen/Anna.fr3". Ben's file is no report template, so he is left out.
    // Clara's file is missing, and the expected text shows she gets the class form.
    doc.table().setText(spZ1, FirstPupilRow, QStringLiteral("eigen\\ANNA.fr3"));
    doc.table().setText(spZ1, FirstPupilRow + 1, QStringLiteral("Ben.zoz"));
    doc.table().setText(spZ1, FirstPupilRow + 2, QStringLiteral("Fehlt.fr3"));
    doc.Zwischenzeugnis = true; // no stamps in this mode
    TfrmPreviewFR preview;
    // The title given to the run is added to the window title after "Druckvorschau: ".
    ASSERT_TRUE(preview.PreviewZeugnisAlle(QStringLiteral("Zeugnisse für alle Schüler"), classForm, &doc, true));
    EXPECT_EQ(preview.windowTitle(), QStringLiteral("Druckvorschau: Zeugnisse für alle Schüler"));
    EXPECT_EQ(memoTexts(preview), (QStringList{QStringLiteral("Eigenes Anna"), QStringLiteral("3a Dorn, Clara")}));
    EXPECT_EQ(preview.statusPage(), QStringLiteral(" 2  Seiten"));
    // the pupil left out is named once
    ASSERT_EQ(ui.asked().count(), 2); // the wait window and the message
    EXPECT_TRUE(ui.wasAsked(QStringLiteral("Çelik, Ben")));
    // Every wait window and busy state the run opened has been closed again.
    EXPECT_EQ(ui.waitDepth(), 0);
    EXPECT_EQ(ui.busyDepth(), 0);

    // a missing class form shows nothing
    TfrmPreviewFR none;
    // With no class form the run returns false and prepares no page at all.
    EXPECT_FALSE(none.PreviewZeugnisAlle(QString(), dir.filePath(QStringLiteral("Fehlt.fr3")), &doc, true));
    EXPECT_EQ(none.prepared().pageCount(), 0);
}

TEST_F(PreviewFR, MissingOrUnreadableTemplates)
{
    TfrmPreviewFR missing;
    EXPECT_FALSE(missing.PreviewFormular(QString(), dir.filePath(QStringLiteral("Fehlt.fr3")), QString(), &doc, true));
    EXPECT_TRUE(ui.asked().isEmpty()); // no message without a resource name

    TfrmPreviewFR noResource;
    // With a resource name and no file, the message names the resource.
    EXPECT_FALSE(noResource.PreviewFormular(QString(), QString(), QStringLiteral("FR3_Gibtesnicht"), &doc, true));
    EXPECT_TRUE(ui.wasAsked(QStringLiteral("FR3_Gibtesnicht")));

    // The records of the earlier previews are dropped, so the next check sees only this one.
    ui.clear();
    // The XML breaks off inside an element, so the template cannot be read.
    const QString broken = write(QStringLiteral("Kaputt.fr3"), "<TfrxReport><TfrxReportPage");
    TfrmPreviewFR unreadable;
    EXPECT_FALSE(unreadable.PreviewFormular(QString(), broken, QString(), &doc, true));
    EXPECT_TRUE(ui.wasAsked(QStringLiteral("Kaputt.fr3")));
}

// What the program leaves out of a template (a sub-report, a detail band, an expression it cannot work out) is
// named in one message for each preview and for each run of all reports, never in silence.
TEST_F(PreviewFR, PartsThatAreNotPrintedAreNamedOncePerPreviewAndRun)
{
    // The report title holds a memo with a plain variable and an IIF expression, plus a
    // sub-report. A detail band follows the title. These three are the parts the program does not
    // print.
    const QByteArray bytes =
        QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?><TfrxReport><TfrxReportPage Name=\"Page1\" "
                       "PaperWidth=\"210\" PaperHeight=\"297\"><TfrxReportTitle Name=\"T\" Top=\"0\" "
                       "Height=\"60\" Width=\"718\">%1<TfrxSubreport Name=\"Unterbericht1\" Left=\"0\" "
                       "Top=\"20\" Width=\"100\" Height=\"20\" Page=\"Page2\"/></TfrxReportTitle>"
                       "<TfrxDetailData Name=\"Einzelheiten\" Top=\"100\" Height=\"20\" Width=\"718\"/>"
                       "</TfrxReportPage></TfrxReport>")
            .arg(memo(QStringLiteral("N"), 0, QStringLiteral("[Schueler.Vorname] [IIF(Schueler.Vorname = 1, 2, 3)]")))
            .toUtf8();
    const QString file = write(QStringLiteral("Mit Unterbericht.fr3"), bytes);
    const QStringList parts{QStringLiteral("Unterbericht1"), QStringLiteral("Einzelheiten"),
                            QStringLiteral("IIF(Schueler.Vorname = 1, 2, 3)")};
    // This counts only messages that name this template's file, so other messages do not count.
    const auto messages = [&] {
        int n = 0;
        for (const RecordingUi::Asked &a : ui.asked())
            if (a.kind == RecordingUi::Kind::Message && a.content.contains(QLatin1String("Mit Unterbericht.fr3")))
                ++n;
        return n;
    };
    // This checks that the last recorded message names all three parts left out.
    const auto namesAll = [&] {
        const QString text = ui.asked().isEmpty() ? QString() : ui.asked().last().content;
        return std::all_of(parts.cbegin(), parts.cend(), [&](const QString &p) { return text.contains(p); });
    };

    TfrmPreviewFR preview;
    ASSERT_TRUE(preview.PreviewFormular(QStringLiteral("x"), file, QString(), &doc, true));
    EXPECT_EQ(memoTexts(preview), QStringList{QStringLiteral("Ben ")}); // the rest is printed
    EXPECT_EQ(messages(), 1);
    EXPECT_TRUE(namesAll()) << ui.asked().last().content.toStdString();
    EXPECT_EQ(ui.asked().last().icon, DialogIcon::Warning);
    // the same window prepared again (the report data changed) says nothing new
    ASSERT_TRUE(preview.PreviewFormular(QStringLiteral("x"), file, QString(), &doc, true));
    EXPECT_EQ(messages(), 1);

    // all reports with this form: one message for the whole run, not one for each pupil
    ui.clear();
    TfrmPreviewFR all;
    ASSERT_TRUE(all.PreviewZeugnisAlle(QStringLiteral("alle"), file, &doc, true));
    // The run still makes one page per pupil, though the form leaves parts out for every one of
    // them.
    EXPECT_EQ(all.prepared().pageCount(), doc.PupilCount());
    EXPECT_EQ(messages(), 1);
    EXPECT_TRUE(namesAll());

    // a template the program prints completely says nothing
    ui.clear();
    TfrmPreviewFR plain;
    ASSERT_TRUE(plain.PreviewFormular(
        QStringLiteral("x"),
        write(QStringLiteral("Schlicht.fr3"), fr3(QStringLiteral("Z"), memo("N", 0, "[Schueler.Vorname]"))), QString(),
        &doc, true));
    // The template has only a memo with a known variable, so nothing at all is reported.
    EXPECT_TRUE(ui.asked().isEmpty());
}

// In a memo that renders markup the dialog shows the characters the text stands for, not their escapes, and the
// edited text is shown as typed; the program's own mark tags stay markup.
TEST_F(PreviewFR, EditingAMarkupMemoShowsAndKeepsItsCharacters)
{
    // Ben's name is given an ampersand, quotes and angle brackets, all of which markup needs
    // escaped.
    doc.table().setText(spName, FirstPupilRow + 1, QStringLiteral("Meyer & \"Söhne\" <1>"));
    const QString file = write(
        QStringLiteral("Markup.fr3"),
        fr3(QStringLiteral("MasterData1"), memo(QStringLiteral("MemoName"), 0, QStringLiteral("<b>[Schueler.Name]</b>"),
                                                QStringLiteral("AllowHTMLTags=\"True\""))));
    TfrmPreviewFR preview;
    ASSERT_TRUE(preview.PreviewFormular(QString(), file, QString(), &doc, true));
    const int memoIndex = indexOf(preview, QStringLiteral("MemoName"));
    ASSERT_GE(memoIndex, 0);
    const FrObject &m = preview.prepared().pages.first().objects.at(memoIndex).object;
    // This copy of the prepared text is the one compared against after the dialog.
    const QString prepared = m.text;

    QString shown;
    kvtest::onNextModal<TfrmFREditTextfeld>([&](TfrmFREditTextfeld *d) {
        shown = d->eMemo->toPlainText();
        d->accept();
    });
    preview.frxReport1ClickObject(0, memoIndex, Qt::ControlModifier);
    EXPECT_EQ(shown, QStringLiteral("<b>Meyer & \"Söhne\" <1></b>"));
    // Confirming the dialog without a change leaves the prepared text as it was, escapes included.
    EXPECT_EQ(m.text, prepared); // unchanged: nothing is marked as edited

    kvtest::onNextModal<TfrmFREditTextfeld>([&](TfrmFREditTextfeld *d) {
        d->eMemo->setPlainText(QStringLiteral("<b>Meyer & Sohn</b> a < b &nbsp;"));
        d->accept();
    });
    preview.frxReport1ClickObject(0, memoIndex, Qt::ControlModifier);
    // Only the characters typed are escaped: "&" becomes "&amp;" and "<" becomes "&lt;". The "<b>"
    // tags and the entity already written as "&nbsp;" stay as they are.
    EXPECT_EQ(m.text, QStringLiteral("<b>Meyer &amp; Sohn</b> a &lt; b &nbsp;"));
}

// Worked with the mouse and the keyboard: Ctrl+click on a memo of the page opens the text dialog, Tab leaves the
// text for "OK" (it adds no tab to the text) and Enter there takes the text.
TEST_F(PreviewFR, CtrlClickOnAMemoAndTabToOk)
{
    const QString file =
        write(QStringLiteral("Tab.fr3"), fr3(QStringLiteral("MasterData1"),
                                             memo(QStringLiteral("MemoName"), 0, QStringLiteral("[Schueler.Name]"))));
    TfrmPreviewFR preview;
    ASSERT_TRUE(preview.PreviewFormular(QString(), file, QString(), &doc, true));
    preview.resize(900, 700);
    preview.show();
    FrPreviewView *view = preview.view();
    // At zoom 1.0 page coordinates map one to one onto the view.
    view->setZoom(1.0);
    const int memoIndex = indexOf(preview, QStringLiteral("MemoName"));
    ASSERT_GE(memoIndex, 0);
    const FrObject &m = preview.prepared().pages.first().objects.at(memoIndex).object;
    const QString prepared = m.text;
    ASSERT_FALSE(prepared.isEmpty());
    // The click point is the page's top-left corner plus the memo's centre scaled by the zoom.
    const QPoint at = (view->pageRect(0).topLeft() + m.rect.center() * view->zoom()).toPoint();

    bool opened = false;
    QString afterTab, focusAfterTab;
    kvtest::onNextModal<TfrmFREditTextfeld>([&](TfrmFREditTextfeld *d) {
        opened = true;
        d->activateWindow();
        QWidget *memoEdit = d->eMemo;
        // The Tab key is sent with its "\t" text, so a text field that took it would add a tab.
        QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier, QStringLiteral("\t")); // as a keyboard sends it
        QApplication::sendEvent(memoEdit, &tab);
        afterTab = d->eMemo->toPlainText();
        QWidget *focus = d->focusWidget();
        focusAfterTab = focus ? focus->objectName() : QString();
        // Return is pressed only if Tab moved the focus away from the text.
        if (focus && focus != memoEdit)
            kvtest::keyClick(focus, Qt::Key_Return);
        // The dialog is closed if it is still open, so the modal loop ends even when a check
        // fails.
        if (d->isVisible())
            d->reject();
    });
    kvtest::mouseClick(view->viewport(), Qt::LeftButton, Qt::ControlModifier, at);
    ASSERT_TRUE(opened);
    // The text is unchanged after Tab and OK, which proves no tab character went in.
    EXPECT_EQ(afterTab, prepared);
    EXPECT_EQ(focusAfterTab, QStringLiteral("btOK"));
    EXPECT_EQ(m.text, prepared);
}

// A right click on a page opens the page menu there.
TEST_F(PreviewFR, RightClickOnAPageOpensThePageMenu)
{
    const QString file =
        write(QStringLiteral("Menu.fr3"), fr3(QStringLiteral("MasterData1"), memo(QStringLiteral("MemoName"), 0, "x")));
    TfrmPreviewFR preview;
    ASSERT_TRUE(preview.PreviewFormular(QString(), file, QString(), &doc, true));
    preview.resize(900, 700);
    preview.show();
    QWidget *page = preview.view()->viewport();
    // The right click lands in the middle, a third of the way down the view, which is on the page.
    kvtest::rightClick(page, QPoint(page->width() / 2, page->height() / 3));
    auto *menu = preview.findChild<QMenu *>(QStringLiteral("pmnuVorschau"));
    ASSERT_TRUE(menu);
    EXPECT_TRUE(menu->isVisible());
    // The menu is hidden so no popup stays open after the test.
    menu->hide();
}

// "aktuelle Seite löschen" from the menu of a right click deletes the page clicked, not the one that was current.
TEST_F(PreviewFR, RightClickMakesThePageClickedTheOneTheMenuDeletes)
{
    QByteArray bytes =
        fr3(QStringLiteral("Schueler"), memo(QStringLiteral("N"), 0, QStringLiteral("[Schueler.NameVorname]")));
    bytes.replace("Height=\"60\"", "Height=\"400\"");
    const QString file = write(QStringLiteral("Liste.fr3"), bytes);
    TfrmPreviewFR preview;
    ASSERT_TRUE(preview.PreviewFormular(QString(), file, QString(), &doc, true));
    ASSERT_EQ(preview.prepared().pageCount(), 2);
    ASSERT_TRUE(memoTexts(preview, 1).contains(QStringLiteral("Dorn, Clara")));
    preview.resize(900, 700);
    preview.show();
    FrPreviewView *view = preview.view();
    // Both pages must be in sight, so the second page can be clicked without scrolling first.
    view->setZoom(0.3); // both pages in sight
    view->setCurrentPage(0);
    QWidget *area = view->viewport();
    const QPoint onSecond = view->pageRect(1).center().toPoint();
    // The click point is checked to lie inside the viewport, so the click really lands on page 2.
    ASSERT_TRUE(area->rect().contains(onSecond));

    kvtest::rightClick(area, onSecond);
    // The right click alone has already made the clicked page the current one.
    EXPECT_EQ(view->currentPage(), 1);
    auto *menu = preview.findChild<QMenu *>(QStringLiteral("pmnuVorschau"));
    ASSERT_TRUE(menu && menu->isVisible());
    menu->hide();
    // The delete action is triggered after the menu is hidden, and it acts on the page the right
    // click made current.
    preview.findChild<QAction *>(QStringLiteral("pmnuDeletePage"))->trigger();
    ASSERT_EQ(preview.prepared().pageCount(), 1);
    EXPECT_FALSE(memoTexts(preview).contains(QStringLiteral("Dorn, Clara")));
    EXPECT_TRUE(memoTexts(preview).contains(QStringLiteral("Çelik, Ben")));
}
