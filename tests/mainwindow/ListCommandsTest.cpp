// The list commands of the main window: what the list chooser's answer starts, and which built-in list the
// single-subject command takes for the current column.
#include "ModalHelper.h"
#include "core/GradeDocument.h"
#include "core/KVProg.h"
#include "mainwindow/ReportCommands.h"
#include "mainwindow/fPrintTabelle.h"
#include "mainwindow/fmain.h"
#include "platform/grid/GridView.h"
#include "platform/ui/RecordingUi.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

using namespace kv;

namespace {

// Holds the latest call to the list preview runner; calls counts every call.
struct Previewed
{
    int calls = 0;
    QString caption, file, resource;
};

// The main window is built without its start-up steps. The table has three subject columns: DE of
// kind faZensurPF, T-DE of kind faTextfeld, and FTG of kind faFehltage. It has two pupils, and the
// current cell is on the second one. The forms path points to a temporary directory, and previews
// are recorded instead of shown. TearDown puts back the runner, the chooser and the forms path.
class ListCommandsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        GradeTable &t = doc.table();
        t.setSize(FirstSubjectCol + 3, FirstPupilRow + 2);
        const char *titles[] = {"DE", "T-DE", "FTG"};
        const int kinds[] = {faZensurPF, faTextfeld, faFehltage};
        for (int s = 0; s < 3; ++s) {
            t.setText(FirstSubjectCol + s, rowFachkuerzel, QString::fromLatin1(titles[s]));
            t.setText(FirstSubjectCol + s, rowFeldart, QString::number(kinds[s]));
        }
        t.setText(spSchueler, FirstPupilRow, QStringLiteral("Adler, Anton"));
        t.setText(spSchueler, FirstPupilRow + 1, QStringLiteral("Bauer, Berta"));
        t.setCurrentCell(FirstSubjectCol, FirstPupilRow + 1);
        doc.Schuljahr = QStringLiteral("2025/2026");
        doc.Halbjahr = 2;
        savedForms = Prog().FormsPath;
        // With the trailing slash, the list test expects the chooser's base directory as
        // forms.path() followed by "/Listen".
        Prog().FormsPath = forms.path() + QLatin1Char('/');
        previousRunner =
            ReportCommands::setListPreviewRunner([this](TfrmPreviewFR &, const QString &caption, const QString &file,
                                                        const QString &resource, GradeDocument *grid) {
                EXPECT_EQ(grid, &doc);
                ++previewed.calls;
                // The incremented count goes back in with the new fields, so calls survives while
                // caption, file and resource describe only the latest preview.
                previewed = {previewed.calls, caption, file, resource};
            });
    }
    void TearDown() override
    {
        ReportCommands::setListPreviewRunner(previousRunner);
        ReportCommands::setListChooser(previousChooser);
        Prog().FormsPath = savedForms;
    }
    // Only the first chooser replaced is kept, so TearDown restores the one in place before the
    // test, not one installed by an earlier choose.
    void choose(const QString &choice)
    {
        const auto previous = ReportCommands::setListChooser([this, choice](GradeDocument &, const QString &baseDir) {
            chooserBase = baseDir;
            return choice;
        });
        if (!previousChooser)
            previousChooser = previous;
    }

    RecordingUi ui;
    TfrmMain w{TfrmMain::NoStartUp};
    // Declared after w, so the window exists before its document is bound.
    GradeDocument &doc = w.document();
    QTemporaryDir forms;
    QString savedForms;
    Previewed previewed;
    QString chooserBase;
    ReportCommands::ListPreviewRunner previousRunner;
    // Stays empty when a test never calls choose, and TearDown then passes that empty value back.
    ReportCommands::ListChooser previousChooser;
};

} // namespace

// The grade column and the absence-days column both get the grade list; the text column gets the
// text list. spName gets no list, only the message "Kein Fach ausgewählt.". Whatever the column,
// the selection is set first: column, subject code, school year and half year. The caption joins
// "Zeugnis " with the current pupil's name.
TEST_F(ListCommandsTest, SingleSubjectListFollowsTheColumnKind)
{
    const struct
    {
        int col;
        const char *resource; // nullptr: no list, a message instead
    } cases[] = {
        {FirstSubjectCol, "FR3_ZensurenlisteEinzelfachNoten"},
        {FirstSubjectCol + 1, "FR3_ZensurenlisteEinzelfachText"},
        {FirstSubjectCol + 2, "FR3_ZensurenlisteEinzelfachNoten"},
        {spName, nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.col);
        // Both the record and the messages are cleared, so each case sees only its own preview and
        // questions.
        previewed = {};
        ui.clear();
        doc.table().setCurrentCell(c.col, FirstPupilRow + 1);
        w.reportCommands().mnuPrintZeugnisdatenFachClick();
        EXPECT_EQ(doc.AuswahlSpalte, c.col);
        EXPECT_EQ(doc.AuswahlDatenfeld, doc.table().text(c.col, rowFachkuerzel));
        EXPECT_EQ(doc.AuswahlSchuljahr, QStringLiteral("2025/2026"));
        EXPECT_EQ(doc.AuswahlHalbjahr, 2);
        if (c.resource) {
            EXPECT_EQ(previewed.calls, 1);
            EXPECT_EQ(previewed.resource, QString::fromLatin1(c.resource));
            EXPECT_TRUE(previewed.file.isEmpty());
            EXPECT_EQ(previewed.caption, QStringLiteral("Zeugnis Bauer, Berta"));
            EXPECT_TRUE(ui.asked().isEmpty());
        } else {
            EXPECT_EQ(previewed.calls, 0);
            EXPECT_TRUE(ui.wasAsked(QStringLiteral("Kein Fach ausgewählt.")));
        }
    }
}

// The chooser's answer decides what starts. The path of an existing .fr3 file previews that file,
// the named built-in entry previews the grade-list resource, and "Zensurentabelle" opens the table
// print options, cancelled here. An empty answer, a missing file or a file of another kind start
// nothing and ask nothing.
TEST_F(ListCommandsTest, ListChoiceStartsTheMatchingPrintout)
{
    const QString list = forms.filePath(QStringLiteral("Listen/Telefonliste.fr3"));
    QDir().mkpath(forms.filePath(QStringLiteral("Listen")));
    QFile f(list);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The file stays empty; the preview runner is replaced, so its content is never read.
    f.close();

    choose(list);
    w.reportCommands().mnuPrintListenClick();
    EXPECT_EQ(chooserBase, forms.path() + QStringLiteral("/Listen"));
    EXPECT_EQ(previewed.calls, 1);
    EXPECT_EQ(previewed.file, list);
    EXPECT_TRUE(previewed.resource.isEmpty());

    choose(QStringLiteral("Zeugniseinträge Einzelfach (aktuelle Tabellenspalte)"));
    w.reportCommands().mnuPrintListenClick();
    EXPECT_EQ(previewed.calls, 2);
    EXPECT_EQ(previewed.resource, QStringLiteral("FR3_ZensurenlisteEinzelfachNoten"));

    bool tableOptions = false;
    kvtest::onNextModal<TfrmPrintTabelle>([&](TfrmPrintTabelle *dlg) {
        tableOptions = true;
        dlg->btnCancel->click();
    });
    choose(QStringLiteral("Zensurentabelle"));
    w.reportCommands().mnuPrintListenClick();
    EXPECT_TRUE(tableOptions);

    // cancel, a template that is gone and a form of another kind do nothing
    for (const QString &choice : {QString(), forms.filePath(QStringLiteral("Listen/Fehlt.fr3")),
                                  forms.filePath(QStringLiteral("Listen/Zeugnis.zoz"))}) {
        choose(choice);
        w.reportCommands().mnuPrintListenClick();
    }
    // Still two, the count from the two previews above: the table choice and the three ignored
    // answers added none.
    EXPECT_EQ(previewed.calls, 2);
    EXPECT_TRUE(ui.asked().isEmpty());
}

// A grade still being typed in the table is stored, with its check, before a list or the grade table is
// printed, so the printout shows it; a refused grade keeps its cell and editor, and nothing is printed.
TEST_F(ListCommandsTest, GradeBeingTypedIsStoredBeforeAListPrints)
{
    const QString list = forms.filePath(QStringLiteral("Listen/Notenliste.fr3"));
    QDir().mkpath(forms.filePath(QStringLiteral("Listen")));
    QFile f(list);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    // Lays out and fills the grid w.sg, so an editor can be opened on the grade cell.
    w.ApplyTableLayout();
    w.UpdateDisplay();

    QString seen; // the cell's value when the printout starts
    // Replaces the fixture's runner to read the cell at the moment the printout starts. TearDown
    // still restores the original, which was saved in SetUp.
    ReportCommands::setListPreviewRunner(
        [&](TfrmPreviewFR &, const QString &, const QString &, const QString &, GradeDocument *grid) {
            seen = grid->table().text(FirstSubjectCol, FirstPupilRow + 1);
        });
    // The three commands are the single-subject list, a chosen list file and the grade table. For
    // the table, the options dialog reads the cell and is cancelled.
    const std::function<void()> commands[] = {
        [&] { w.reportCommands().mnuPrintZeugnisdatenFachClick(); },
        [&] {
            choose(list);
            w.reportCommands().mnuPrintListenClick();
        },
        [&] {
            kvtest::onNextModal<TfrmPrintTabelle>([&](TfrmPrintTabelle *dlg) {
                seen = doc.table().text(FirstSubjectCol, FirstPupilRow + 1);
                dlg->btnCancel->click();
            });
            w.reportCommands().acPrintExecute();
        },
    };
    int n = 0;
    for (const auto &command : commands) {
        SCOPED_TRACE(n);
        // The grades 1, 2 and 3 in turn all pass the check, and each differs from the value the
        // pass before stored.
        const QString grade = QString::number(++n);
        w.sg->setCurrentCell(FirstSubjectCol, FirstPupilRow + 1);
        w.sg->editCurrent();
        auto *editor = qobject_cast<QLineEdit *>(w.sg->editor());
        ASSERT_NE(editor, nullptr);
        // The text goes straight into the editor without Enter, so until a command stores it the
        // grade exists only in the editor.
        editor->setText(grade);
        seen.clear();
        command();
        EXPECT_EQ(seen, grade);
        EXPECT_EQ(doc.table().text(FirstSubjectCol, FirstPupilRow + 1), grade);
        EXPECT_FALSE(w.sg->isEditing());
    }

    // a refused grade: the message, the editor stays, nothing is printed
    w.sg->setCurrentCell(FirstSubjectCol, FirstPupilRow + 1);
    w.sg->editCurrent();
    // "9" is refused by the check, so the cell keeps the "3" from the last pass. seen keeps its
    // "-" because no printout starts.
    qobject_cast<QLineEdit *>(w.sg->editor())->setText(QStringLiteral("9"));
    seen = QStringLiteral("-");
    w.reportCommands().mnuPrintZeugnisdatenFachClick();
    EXPECT_EQ(seen, QStringLiteral("-"));
    EXPECT_TRUE(w.sg->isEditing());
    EXPECT_EQ(doc.table().text(FirstSubjectCol, FirstPupilRow + 1), QStringLiteral("3"));
}
