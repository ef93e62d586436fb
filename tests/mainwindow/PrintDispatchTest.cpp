// Report printing from the main window: which form a pupil's report uses (own form inside the forms folder,
// else the class form), the messages for report-engine templates, a missing form and a missing pupil, the
// report data asked first when the class form is missing, and the print of all reports into one job.
#include "FolderRecordingUi.h"
#include "ModalHelper.h"
#include "WidgetInput.h"
#include "core/GradeDocument.h"
#include "core/KVProg.h"
#include "mainwindow/fZeugnisdaten.h"
#include "mainwindow/fmain.h"
#include "platform/grid/GridModel.h"
#include "platform/grid/GridTableView.h"
#include "platform/grid/GridView.h"
#include "platform/ui/RecordingUi.h"
#include "reports/fFormularauswahl.h"
#include "reports/fPreviewFR.h"
#include "reports/fPreviewZeugnis.h"
#include "wp/model/native/TWPTOOLSWriter.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

#include <cmath>

#include <gtest/gtest.h>

#include <functional>

using namespace kv;
using namespace kv::wp;

namespace {

// No preview window may block this test program: the preview is prepared but never shown.
class PreparedPreviewsOnly : public ::testing::Environment
{
public:
    void SetUp() override
    {
        ReportCommands::setPreviewRunner([](TfrmPreviewZeugnis &preview, const QString &caption, const QString &form,
                                            GradeDocument *grid,
                                            int row) { preview.PrepareZeugnis(caption, form, grid, row); });
    }
};
[[maybe_unused]] ::testing::Environment *const preparedPreviewsOnly =
    ::testing::AddGlobalTestEnvironment(new PreparedPreviewsOnly);

// A report form with the merge field "Name@schueler" (default text "?").
void writeForm(const QString &path)
{
    WpDocument doc;
    WpParagraph p;
    QSharedDataPointer<WpTextObject> open(new WpTextObject);
    open->type = wpobjMergeField;
    open->name = QStringLiteral("Name@schueler");
    open->tag = 1;
    open->mode = WpTextObject::IsPair | WpTextObject::IsOpening;
    QSharedDataPointer<WpTextObject> close(new WpTextObject(*open));
    close->mode = WpTextObject::IsPair | WpTextObject::IsClosing;
    p.chars.push_back(WpChar{1, false, -1, open});
    p.appendText(QStringLiteral("?"));
    p.chars.push_back(WpChar{1, false, -1, close});
    doc.body.push_back(std::move(p));
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(TWPTOOLSWriter::save(doc));
}

struct Shown
{
    QString caption, form, mergedName;
    int row = -1;
    int currentRow = -1; // the table's current row while the preview is open
};

class PrintDispatch : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(forms.isValid());
        ASSERT_TRUE(outside.isValid());
        savedForms = Prog().FormsPath;
        Prog().FormsPath = forms.path();
        Prog().LastFile.clear();
        doc.ResetGradeTable();
        GradeTable &t = doc.table();
        const char *names[][2] = {{"Meier", "Anna"}, {"Albers", "Tom"}, {"Busch", "Lea"}};
        for (const auto &n : names) {
            const int row = t.rowCount();
            t.setRowCount(row + 1);
            t.setText(spName, row, QString::fromLatin1(n[0]));
            t.setText(spVorname, row, QString::fromLatin1(n[1]));
            t.setText(spSchueler, row, QString::fromLatin1(n[0]) + QStringLiteral(", ") + QString::fromLatin1(n[1]));
        }
        w.ApplyTableLayout();
        w.UpdateDisplay();
        w.sg->setCurrentCell(spSchueler, FirstPupilRow + 1);
        doc.table().setCurrentRow(FirstPupilRow + 1);

        classForm = forms.filePath(QStringLiteral("Klasse.zoz"));
        writeForm(classForm);
        doc.Zeugnisformular = classForm;

        previous = ReportCommands::setPreviewRunner([this](TfrmPreviewZeugnis &preview, const QString &caption,
                                                           const QString &form, GradeDocument *grid, int row) {
            preview.PrepareZeugnis(caption, form, grid, row);
            Shown s{caption, form, QString(), grid ? row : -1, grid ? grid->table().currentRow() : -1};
            const auto fields = preview.document().document().fields(wpobjMergeField, QStringLiteral("Name@schueler"));
            if (!fields.empty())
                s.mergedName = preview.document().document().fieldText(fields[0]);
            shown.append(s);
        });
    }
    void TearDown() override
    {
        ReportCommands::setPreviewRunner(previous);
        Prog().FormsPath = savedForms;
    }

    RecordingUi ui;
    TfrmMain w{TfrmMain::NoStartUp};
    GradeDocument &doc = w.document();
    QTemporaryDir forms;
    QTemporaryDir outside;
    QString savedForms;
    QString classForm;
    QList<Shown> shown;
    ReportCommands::PreviewRunner previous;
};

// The pupil's own form (column 10, relative to the forms folder, "\" and any case) wins over the class form; a
// missing own form or one whose path leaves the forms folder falls back to the class form; a
// report-engine template goes to its own preview, which names one it cannot read.
TEST_F(PrintDispatch, PicksOwnFormInsideFormsFolderElseClassForm)
{
    writeForm(forms.filePath(QStringLiteral("Eigen.zoz")));
    writeForm(forms.filePath(QStringLiteral("Sek/Zwei.zoz")));
    writeForm(outside.filePath(QStringLiteral("Fremd.zoz")));
    QFile(forms.filePath(QStringLiteral("Bericht.fr3"))).open(QIODevice::WriteOnly);
    const QString escaping =
        QStringLiteral("..\\") + QFileInfo(outside.path()).fileName() + QStringLiteral("\\Fremd.zoz");

    struct Case
    {
        QString own;
        QString expectedForm; // empty: no word-processor preview, the template named as unreadable
    } cases[] = {
        {QString(), classForm},
        {QStringLiteral("Eigen.zoz"), forms.filePath(QStringLiteral("Eigen.zoz"))},
        {QStringLiteral("sek\\ZWEI.ZOZ"), forms.filePath(QStringLiteral("Sek/Zwei.zoz"))},
        {QStringLiteral("Fehlt.zoz"), classForm},
        {escaping, classForm},
        {outside.filePath(QStringLiteral("Fremd.zoz")), classForm},
        {QStringLiteral("Bericht.fr3"), QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.own.toStdString());
        shown.clear();
        ui.clear();
        doc.table().setText(spZ1, FirstPupilRow + 1, c.own);
        w.PrintZeugnis();
        if (c.expectedForm.isEmpty()) {
            EXPECT_TRUE(shown.isEmpty());
            EXPECT_TRUE(ui.wasAsked(QStringLiteral("Bericht.fr3")));
            EXPECT_TRUE(ui.wasAsked(QStringLiteral("nicht gelesen")));
            continue;
        }
        EXPECT_TRUE(ui.asked().isEmpty());
        ASSERT_EQ(shown.size(), 1);
        EXPECT_EQ(QFileInfo(shown[0].form).canonicalFilePath(), QFileInfo(c.expectedForm).canonicalFilePath());
        EXPECT_EQ(shown[0].caption, QStringLiteral("Zeugnis Albers, Tom"));
        EXPECT_EQ(shown[0].mergedName, QStringLiteral("Albers"));
    }
}

// The PDF export of the report preview starts in the data folder with the name "Zeugnis-" + pupil number.
TEST_F(PrintDispatch, PdfExportStartsInTheDataFolder)
{
    const QString savedDataPath = Prog().DataPath;
    Prog().DataPath = outside.filePath(QStringLiteral("Daten"));
    kvtest::FolderRecordingUi folders;
    ReportCommands::setPreviewRunner(
        [](TfrmPreviewZeugnis &preview, const QString &caption, const QString &form, GradeDocument *grid, int row) {
            preview.PrepareZeugnis(caption, form, grid, row);
            preview.btPDFClick();
        });
    w.PrintZeugnis();
    Prog().DataPath = savedDataPath;
    EXPECT_EQ(folders.saveFolders, QStringList({outside.filePath(QStringLiteral("Daten/"))}));
    EXPECT_EQ(folders.saveNames, QStringList({QStringLiteral("Zeugnis-2.pdf")}));
}

// A class form that is a report-engine template goes to the report-engine preview, which names one it cannot
// read, for one report and for all reports alike.
TEST_F(PrintDispatch, EngineTemplateAsClassFormGivesMessage)
{
    doc.Zeugnisformular = forms.filePath(QStringLiteral("Klasse.FR3"));
    QFile(doc.Zeugnisformular).open(QIODevice::WriteOnly);
    bool printerChosen = false;
    const auto previousChooser = ReportCommands::setPrinterChooser([&](QPrinter &) { return printerChosen = true; });

    w.PrintZeugnis();
    ui.answer(100);
    w.reportCommands().mnuPrintZeugnisAlleClick();
    ReportCommands::setPrinterChooser(previousChooser);

    EXPECT_TRUE(shown.isEmpty());
    EXPECT_FALSE(printerChosen);
    int messages = 0;
    for (const auto &a : ui.asked())
        messages += a.kind == RecordingUi::Kind::Message && a.content.contains(QStringLiteral("Klasse.FR3"));
    EXPECT_EQ(messages, 2);
}

// A report-engine class form previews the pupil asked for, also when that is not the current row (the
// text-field editor asks for the row it edits): never the report of the row that happens to be current.
TEST_F(PrintDispatch, EngineTemplateShowsThePupilAskedFor)
{
    doc.Zeugnisformular = forms.filePath(QStringLiteral("Klasse.fr3"));
    QFile f(doc.Zeugnisformular);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("<?xml version=\"1.0\" encoding=\"utf-8\"?><TfrxReport><TfrxReportPage Name=\"Page1\" "
            "PaperWidth=\"210\" PaperHeight=\"297\"><TfrxMasterData Name=\"MasterData1\" Top=\"40\" "
            "Height=\"60\" Width=\"718\"><TfrxMemoView Name=\"N\" Left=\"0\" Top=\"0\" Width=\"400\" "
            "Height=\"18\" Text=\"[Schueler.Name]\"/></TfrxMasterData></TfrxReportPage></TfrxReport>");
    f.close();
    for (int row : {FirstPupilRow + 2, -1, FirstPupilRow}) {
        SCOPED_TRACE(row);
        QString name = QStringLiteral("?");
        kvtest::onNextModal<TfrmPreviewFR>([&](TfrmPreviewFR *preview) {
            name = preview->frxReport1GetValue(QStringLiteral("Schueler.Name"), false).value_or(QVariant()).toString();
            preview->reject();
        });
        w.PrintZeugnis(row);
        const char *expected = row == FirstPupilRow + 2 ? "Busch" : row == FirstPupilRow ? "Meier" : "Albers";
        EXPECT_EQ(name, QString::fromLatin1(expected));
        EXPECT_EQ(doc.table().currentRow(), FirstPupilRow + 1);
    }
}

// Without an existing class form the report data is asked first: a form chosen there is used even for a pupil
// with an own form; cancelling there with a stale class form ends with the missing-form message.
TEST_F(PrintDispatch, MissingClassFormAsksReportDataFirst)
{
    writeForm(forms.filePath(QStringLiteral("Eigen.zoz")));
    doc.table().setText(spZ1, FirstPupilRow + 1, QStringLiteral("Eigen.zoz"));

    doc.Zeugnisformular = forms.filePath(QStringLiteral("Geloescht.zoz"));
    kvtest::onNextModal<TfrmZeugnisdaten>([](TfrmZeugnisdaten *d) { d->reject(); });
    w.PrintZeugnis();
    EXPECT_TRUE(shown.isEmpty());
    EXPECT_TRUE(ui.wasAsked(QStringLiteral("Das Zeugnisformular wurde nicht gefunden")));
    EXPECT_TRUE(ui.wasAsked(QStringLiteral("Geloescht.zoz")));

    ui.clear();
    doc.Zeugnisformular.clear();
    kvtest::onNextModal<TfrmZeugnisdaten>([this](TfrmZeugnisdaten *d) {
        kvtest::onNextModal<TfrmFormularauswahl>([this](TfrmFormularauswahl *c) {
            c->FileName = classForm;
            c->accept();
        });
        d->findChild<QPushButton *>(QStringLiteral("btFormular"))->click();
        d->findChild<QPushButton *>(QStringLiteral("btnOK"))->click();
    });
    w.PrintZeugnis();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(QFileInfo(shown[0].form).canonicalFilePath(), QFileInfo(classForm).canonicalFilePath());
    EXPECT_EQ(shown[0].mergedName, QStringLiteral("Albers"));
}

// No pupil row: a message, no preview. A given row is previewed and the current row is kept, also while the
// preview is open.
TEST_F(PrintDispatch, RowChoiceAndNoPupil)
{
    w.PrintZeugnis(FirstPupilRow + 2);
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].row, FirstPupilRow + 2);
    EXPECT_EQ(shown[0].mergedName, QStringLiteral("Busch"));
    EXPECT_EQ(shown[0].currentRow, FirstPupilRow + 1);
    EXPECT_EQ(doc.table().currentRow(), FirstPupilRow + 1);

    shown.clear();
    w.PrintZeugnis(2);
    doc.table().setRowCount(FirstPupilRow);
    w.PrintZeugnis();
    EXPECT_TRUE(shown.isEmpty());
    int messages = 0;
    for (const auto &a : ui.asked())
        messages += a.content.contains(QStringLiteral("Kein Schüler ausgewählt"));
    EXPECT_EQ(messages, 2);
}

// A left click on a pupil's name (a cell that cannot be current) makes that pupil current, the column staying;
// "Zeugnis" and the menu item (Ctrl+P) then preview the report of the pupil clicked, never of the row current before.
TEST_F(PrintDispatch, ClickOnNameMakesThatPupilCurrentForTheReport)
{
    GradeTable &t = doc.table();
    t.setSize(FirstSubjectCol + 1, t.rowCount());
    t.setText(FirstSubjectCol, 0, QStringLiteral("Deutsch"));
    t.setText(FirstSubjectCol, 1, QStringLiteral("DE"));
    t.setText(FirstSubjectCol, 2, QStringLiteral("1"));
    w.ApplyTableLayout();
    w.UpdateDisplay();
    w.resize(900, 500);
    w.show();
    QApplication::setActiveWindow(&w);
    const int firstCol = FirstSubjectCol;
    w.sg->setCurrentCell(firstCol, FirstPupilRow);
    GridTableView *names = w.sg->fixedView();
    auto clickName = [&](int row) {
        const QModelIndex index = w.sg->model()->index(w.sg->model()->toModelRow(row), spSchueler);
        ASSERT_FALSE(names->isColumnHidden(spSchueler));
        kvtest::mouseClick(names->viewport(), Qt::LeftButton, Qt::NoModifier, names->visualRect(index).center());
    };
    const struct
    {
        int row;
        std::function<void()> command;
        const char *name;
    } cases[] = {
        {FirstPupilRow + 2, [&] { w.toolButton(QStringLiteral("btPrint"))->click(); }, "Busch"},
        {FirstPupilRow, [&] { w.action(QStringLiteral("mnuPrintZeugnis"))->trigger(); }, "Meier"},
        {FirstPupilRow + 1, [&] { w.action(QStringLiteral("mnuPrintZeugnis"))->trigger(); }, "Albers"},
    };
    EXPECT_EQ(w.action(QStringLiteral("mnuPrintZeugnis"))->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_P));
    for (const auto &c : cases) {
        shown.clear();
        clickName(c.row);
        EXPECT_EQ(w.sg->currentRow(), c.row);
        EXPECT_EQ(w.sg->currentCol(), firstCol) << "the column stays";
        ASSERT_NE(w.sg->editor(), nullptr) << "the grade cell of the pupil clicked is ready for typing";
        EXPECT_EQ(QApplication::focusWidget(), w.sg->editor());
        c.command();
        ASSERT_EQ(shown.size(), 1) << c.name;
        EXPECT_EQ(shown[0].mergedName, QString::fromLatin1(c.name));
        EXPECT_EQ(shown[0].row, c.row);
    }
}

// A report preview in which text was typed asks before Esc, the close box or "Schließen" closes it, and stays
// open on "Abbrechen" (also the default); one without changes closes without a word.
TEST_F(PrintDispatch, PreviewWithTypedTextAsksBeforeClosing)
{
    ReportCommands::setPreviewRunner([](TfrmPreviewZeugnis &preview, const QString &caption, const QString &form,
                                        GradeDocument *grid,
                                        int row) { preview.PreviewZeugnis(caption, form, grid, row); });
    const QString question = QStringLiteral("Die Änderungen in der Vorschau gehen beim Schließen verloren.");
    const auto questions = [&] {
        int n = 0;
        for (const auto &a : ui.asked())
            n += a.instruction == question;
        return n;
    };

    bool closedUntouched = false;
    kvtest::onNextModal<TfrmPreviewZeugnis>([&](TfrmPreviewZeugnis *preview) {
        kvtest::keyClick(preview, Qt::Key_Escape);
        closedUntouched = !preview->isVisible();
    });
    w.toolButton(QStringLiteral("btPrint"))->click();
    EXPECT_TRUE(closedUntouched);
    EXPECT_EQ(questions(), 0);

    const struct
    {
        const char *how;
        std::function<void(TfrmPreviewZeugnis *)> close;
    } ways[] = {
        {"Esc", [](TfrmPreviewZeugnis *p) { kvtest::keyClick(p, Qt::Key_Escape); }},
        {"close box", [](TfrmPreviewZeugnis *p) { p->close(); }},
        {"Schließen", [](TfrmPreviewZeugnis *p) { p->btCloseClick(); }},
    };
    for (const auto &way : ways) {
        ui.clear();
        bool stayedOnCancel = false, stayedOnDefault = false, closedOnClose = false;
        kvtest::onNextModal<TfrmPreviewZeugnis>([&](TfrmPreviewZeugnis *preview) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
            QApplication::sendEvent(preview->view(), &press);
            ASSERT_TRUE(preview->document().modified);
            ui.answer(101);
            way.close(preview);
            stayedOnCancel = preview->isVisible();
            way.close(preview); // no answer: the default button
            stayedOnDefault = preview->isVisible();
            ui.answer(100);
            way.close(preview);
            closedOnClose = !preview->isVisible();
            if (preview->isVisible())
                preview->reject();
        });
        w.toolButton(QStringLiteral("btPrint"))->click();
        EXPECT_TRUE(stayedOnCancel) << way.how;
        EXPECT_TRUE(stayedOnDefault) << way.how;
        EXPECT_TRUE(closedOnClose) << way.how;
        ASSERT_EQ(questions(), 3) << way.how;
        const RecordingUi::Asked &asked = ui.asked().last();
        EXPECT_EQ(asked.buttons, (QStringList{QStringLiteral("Schließen"), QStringLiteral("Abbrechen")}));
        EXPECT_EQ(asked.icon, DialogIcon::Warning);
    }
}

int pdfPages(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    return int(QString::fromLatin1(f.readAll()).count(QRegularExpression(QStringLiteral("/Type\\s*/Page[^s]"))));
}

// All reports: "Abbrechen" prints nothing and asks nothing more; confirming prints every pupil (each with the
// own form where it exists) into one job on the chosen printer, with the wait window closed again. A printer
// that prints into a PDF file gets the program's own PDF, which names the program as its producer.
TEST_F(PrintDispatch, AllReportsIntoOneJob)
{
    writeForm(forms.filePath(QStringLiteral("Eigen.zoz")));
    doc.table().setText(spZ1, FirstPupilRow, QStringLiteral("Eigen.zoz"));
    const QString pdf = outside.filePath(QStringLiteral("alle.pdf"));
    int chosen = 0;
    const auto previousChooser = ReportCommands::setPrinterChooser([&](QPrinter &printer) {
        ++chosen;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        return true;
    });

    ui.answer(101);
    w.reportCommands().mnuPrintZeugnisAlleClick();
    ASSERT_EQ(ui.asked().size(), 1);
    const RecordingUi::Asked &q = ui.asked()[0];
    EXPECT_EQ(q.kind, RecordingUi::Kind::Task);
    EXPECT_EQ(q.instruction, QStringLiteral("Zeugnis für alle Schüler drucken?"));
    EXPECT_EQ(q.icon, DialogIcon::Warning);
    EXPECT_EQ(q.buttons, (QStringList{QStringLiteral("Zeugnisse für alle drucken"), QStringLiteral("Abbrechen")}));
    EXPECT_EQ(chosen, 0);
    EXPECT_FALSE(QFileInfo::exists(pdf));

    ui.clear();
    ui.answer(100);
    w.reportCommands().mnuPrintZeugnisAlleClick();
    ReportCommands::setPrinterChooser(previousChooser);
    EXPECT_EQ(chosen, 1);
    EXPECT_EQ(pdfPages(pdf), 3);
    QFile written(pdf);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QByteArray bytes = written.readAll();
    EXPECT_TRUE(bytes.contains("pdf:Producer=\"" + Prog().ProductName.toHtmlEscaped().toUtf8() + '"'));
    EXPECT_FALSE(bytes.contains("Qt 6"));
    EXPECT_EQ(ui.waitDepth(), 0);
    EXPECT_TRUE(shown.isEmpty());
}

// Printing all reports into a PDF file builds no window on the way and leaves none behind, nor does it touch
// the grade document's derived report texts.
TEST_F(PrintDispatch, AllReportsIntoAPdfFileBuildNoWindow)
{
    // every widget announces its creation; the windows among them are what the print must not build
    struct WindowWatch : QObject
    {
        QStringList created;
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            if (event->type() == QEvent::Create)
                if (auto *widget = qobject_cast<QWidget *>(watched); widget && widget->isWindow())
                    created << QString::fromLatin1(widget->metaObject()->className());
            return false;
        }
    } watch;
    const QString pdf = outside.filePath(QStringLiteral("alle.pdf"));
    const auto previousChooser = ReportCommands::setPrinterChooser([&](QPrinter &printer) {
        printer.setOutputFormat(QPrinter::PdfFormat); // "print to file"
        printer.setOutputFileName(pdf);
        return true;
    });
    doc.Halbjahr12.clear();
    doc.HJ1SJ.clear();
    const QWidgetList before = QApplication::topLevelWidgets();
    ui.answer(100);
    qApp->installEventFilter(&watch);
    w.reportCommands().mnuPrintZeugnisAlleClick();
    qApp->removeEventFilter(&watch);
    ReportCommands::setPrinterChooser(previousChooser);

    EXPECT_EQ(pdfPages(pdf), 3);
    EXPECT_TRUE(watch.created.isEmpty()) << watch.created.join(QLatin1Char(' ')).toStdString();
    const QWidgetList after = QApplication::topLevelWidgets();
    EXPECT_EQ(QSet<QWidget *>(after.begin(), after.end()), QSet<QWidget *>(before.begin(), before.end()));
    EXPECT_TRUE(doc.Halbjahr12.isEmpty());
    EXPECT_TRUE(doc.HJ1SJ.isEmpty());
}

// The report commands are reachable.
TEST_F(PrintDispatch, ReportCommandsEnabled)
{
    EXPECT_TRUE(w.toolButton(QStringLiteral("btPrint"))->isEnabled());
    QMap<QString, bool> enabled;
    for (QAction *a : w.menu(QStringLiteral("mnuDrucken"))->actions())
        enabled.insert(QString(a->text()).remove(QLatin1Char('&')), a->isEnabled()); // without access keys
    EXPECT_TRUE(enabled.value(QStringLiteral("Zeugnis...")));
    EXPECT_TRUE(enabled.value(QStringLiteral("Zeugnisse für alle Schüler...")));
    EXPECT_TRUE(enabled.value(QStringLiteral("Listen und Formulare...")));

    w.toolButton(QStringLiteral("btPrint"))->click();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].mergedName, QStringLiteral("Albers"));
}

} // namespace

// The zoom shown beside "100%", "Breite" and "Seite" is the one the page is drawn at, also when it is fitted.
TEST_F(PrintDispatch, ZoomLabelFollowsTheZoomButtons)
{
    QStringList labels;
    ReportCommands::setPreviewRunner(
        [&](TfrmPreviewZeugnis &preview, const QString &caption, const QString &form, GradeDocument *grid, int row) {
            preview.PrepareZeugnis(caption, form, grid, row);
            preview.resize(700, 500);
            preview.show();
            QApplication::processEvents();
            auto *label = preview.findChild<QLabel *>(QStringLiteral("lbZoom"));
            ASSERT_NE(label, nullptr);
            const auto expected = [&] {
                return QString::number(std::lround(preview.view()->zoomFactor() * 100)) + QStringLiteral(" %");
            };
            for (auto click : {&TfrmPreviewZeugnis::btZoomPageClick, &TfrmPreviewZeugnis::btZoomWidthClick,
                               &TfrmPreviewZeugnis::btZoom100Click}) {
                (preview.*click)();
                EXPECT_EQ(label->text(), expected());
                labels << label->text();
            }
            // A wider window fits the page width anew.
            preview.btZoomWidthClick();
            const QString before = label->text();
            preview.resize(900, 500);
            QApplication::processEvents();
            EXPECT_NE(label->text(), before);
            EXPECT_EQ(label->text(), expected());
            preview.hide();
        });
    w.PrintZeugnis();
    ASSERT_EQ(labels.size(), 3);
    EXPECT_NE(labels[0], labels[1]) << "whole page and page width differ in a landscape window";
    EXPECT_EQ(labels[2], QStringLiteral("100 %"));
}

// Another mouse button on "Zeugnis" asks the report data first and prints only when they were confirmed.
TEST_F(PrintDispatch, OtherMouseButtonsOnTheReportButtonAskTheReportDataFirst)
{
    w.resize(900, 500);
    w.show();
    QToolButton *button = w.toolButton(QStringLiteral("btPrint"));
    ASSERT_TRUE(button);
    const auto release = [button](Qt::MouseButton which) {
        const QPointF at = button->rect().center();
        QMouseEvent event(QEvent::MouseButtonRelease, at, button->mapToGlobal(at), which, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(button, &event);
    };
    int asked = 0;
    kvtest::onNextModal<TfrmZeugnisdaten>([&](TfrmZeugnisdaten *d) {
        ++asked;
        d->reject();
    });
    release(Qt::RightButton);
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(shown.isEmpty());

    kvtest::onNextModal<TfrmZeugnisdaten>([&](TfrmZeugnisdaten *d) {
        ++asked;
        d->findChild<QPushButton *>(QStringLiteral("btnOK"))->click();
    });
    release(Qt::MiddleButton);
    EXPECT_EQ(asked, 2);
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].mergedName, QStringLiteral("Albers"));
}

// The half-year label acts like a button: a left click on it opens the report data; another mouse button, or a
// press that is dragged off the label before it is released, opens nothing.
TEST_F(PrintDispatch, HalfYearLabelOpensReportDataOnALeftClickOnly)
{
    w.resize(900, 500);
    w.show();
    QLabel *label = w.lbHalbjahr;
    ASSERT_TRUE(label && label->isVisible());
    int asked = 0;
    QTimer answer;
    answer.setInterval(5);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        if (auto *d = qobject_cast<TfrmZeugnisdaten *>(QApplication::activeModalWidget())) {
            ++asked;
            d->reject();
        }
    });
    answer.start();
    const QPoint inside = label->rect().center();
    const QPoint outside(label->width() + 40, label->height() / 2);

    kvtest::mouseClick(label, Qt::RightButton, Qt::NoModifier, inside);
    kvtest::mouseClick(label, Qt::MiddleButton, Qt::NoModifier, inside);
    kvtest::mousePress(label, Qt::LeftButton, Qt::NoModifier, inside);
    kvtest::mouseRelease(label, Qt::LeftButton, Qt::NoModifier, outside);
    EXPECT_EQ(asked, 0);

    kvtest::mouseClick(label, Qt::LeftButton, Qt::NoModifier, inside);
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(shown.isEmpty());
}
