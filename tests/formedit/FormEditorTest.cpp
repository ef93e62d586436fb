// The report form editor's window: save question, open and save, missing files, inserting a file, keys,
// text fields, check boxes, selection texts, the field tool windows and the guides in the page painting.
#include "KeyInput.h"
#include "ModalHelper.h"
#include "TestSupport.h"
#include "WidgetInput.h"
#include "core/GradeDocument.h"
#include "core/KVProg.h"
#include "core/Kvdate.h"
#include "platform/ui/QtUiService.h"
#include "platform/ui/RecordingUi.h"
#include "reportcore/KVWPT.h"
#include "reportcore/ZeugnisPagePainter.h"
#include "reports/fKVWPFormularEdit.h"
#include "reports/fKVWPTAbsatzkontrolle.h"
#include "reports/fKVWPTHyperlink.h"
#include "reports/fWPDatenfeld.h"
#include "reports/fWPFormularfeld.h"
#include "wp/model/WpAttributes.h"
#include "wp/model/WpEditor.h"
#include "wp/view/WpLayoutCaret.h"
#include "wp/view/WpPagedView.h"
#include "wp/view/WpRuler.h"
#include "wp/view/WpTableCommands.h"
#include "wp/view/dialogs/WpFindReplaceDialog.h"
#include "wp/view/dialogs/WpHeaderFooterDialog.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QToolButton>

using namespace kv;
using namespace kv::wp;

namespace {

// Records what the save dialog was offered.
class SaveDialogUi : public RecordingUi
{
public:
    // The request is copied before the recording base answers it, so a test can check the proposed
    // name, filter index, folder and title afterwards.
    QString saveFileName(FileDialogRequest &request) override
    {
        offered = request;
        return RecordingUi::saveFileName(request);
    }
    // Overwritten by each save dialog, so it holds the request of the last one only.
    FileDialogRequest offered;
};

// The recording ui is declared before the editor, so it is built before the editor and destroyed
// after it; the temporary directory removes every file the test writes when the fixture goes.
struct Editor
{
    SaveDialogUi ui;
    QTemporaryDir dir;
    TfrmKVWPFormularEdit e;

    Editor() { e.setPrinterForGuides(PrinterMargins{}, QString()); }
    QString path(const QString &name) const { return dir.filePath(name); }
    // A small native form on disk.
    QString writeForm(const QString &name, const QString &text)
    {
        // One body paragraph holding the text, written by WpRichText's own save; a failed save is
        // reported, but the path is returned anyway.
        WpRichText rt;
        rt.document().body.emplace_back();
        rt.document().body.back().appendText(text);
        const QString file = path(name);
        EXPECT_TRUE(rt.saveToFile(file));
        return file;
    }
    // Inserts at the caret and then calls edited(), as typing would; the tests rely on the form
    // counting as changed afterwards.
    void type(const QString &text)
    {
        e.view()->editor().insertText(text);
        e.view()->edited();
    }
    // Trimmed, so a trailing paragraph end or a leading space does not take part in comparisons.
    QString text() { return e.document().plainText().trimmed(); }
};

// A missing or unreadable file gives empty bytes, so comparing with bytes read earlier still
// works.
QByteArray bytesOf(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Sends only the key press, with no release, straight to the widget; text carries the typed
// character for keys such as Tab that insert one.
void key(QWidget *w, int k, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString &text = QString())
{
    QKeyEvent press(QEvent::KeyPress, k, mods, text);
    QApplication::sendEvent(w, &press);
}

// The first object of the body with that name (text objects) or type.
WpHit objectHit(WpRichText &rt, const std::function<bool(const WpTextObject &)> &match)
{
    // Looks only at the chars of the top-level body paragraphs, in order; when nothing matches,
    // the returned hit keeps its default and is not valid.
    WpHit hit;
    for (WpParagraph &p : rt.document().body)
        for (size_t i = 0; i < p.chars.size(); ++i)
            if (p.chars[i].object && match(*p.chars[i].object)) {
                hit.valid = true;
                // The anchor holds a pointer into the body vector, so it goes stale once
                // paragraphs are added or removed; the tests search again after each change.
                hit.anchor = WpObjectAnchor{-1, &p, int(i)};
                return hit;
            }
    return hit;
}

} // namespace

TEST(FormEditor, SaveQuestionAnswersDecideWhetherToGoOn)
{
    Editor f;
    const QString form = f.writeForm(QStringLiteral("Alt.zoz"), QStringLiteral("Zeugnis"));
    const QByteArray original = bytesOf(form);
    f.e.LoadFormular(form);
    // The asked list starts empty and stays empty while the form is unchanged.
    EXPECT_TRUE(f.e.QuerySave()); // unchanged: no question
    EXPECT_TRUE(f.ui.asked().isEmpty());

    f.type(QStringLiteral("Neu "));
    // Answers are queued before the call that asks for them; this answer makes QuerySave return
    // false, so the caller must not go on.
    f.ui.answer(103);
    EXPECT_FALSE(f.e.QuerySave());
    ASSERT_EQ(f.ui.asked().size(), 1);
    const RecordingUi::Asked &q = f.ui.asked().first();
    EXPECT_EQ(q.instruction, QStringLiteral("Änderungen an der Formulardatei speichern?"));
    EXPECT_EQ(q.buttons, QStringList({"Als neues Formular speichern", "Vorhandenes Formular ersetzen",
                                      "Nicht speichern", "Abbrechen"}));
    EXPECT_EQ(q.icon, DialogIcon::Warning);

    // With this answer QuerySave lets the caller go on without writing anything: the file keeps
    // its original bytes.
    f.ui.answer(102);
    EXPECT_TRUE(f.e.QuerySave());
    EXPECT_EQ(bytesOf(form), original);

    // The first button leads to the Save As dialog, which takes the next queued file name; an
    // empty name counts as cancelled.
    f.ui.answer(100);
    f.ui.answerFile(QString()); // Save As cancelled: nothing saved, the caller stops
    EXPECT_FALSE(f.e.QuerySave());
    EXPECT_EQ(f.ui.asked().last().kind, RecordingUi::Kind::SaveFile);
    EXPECT_EQ(bytesOf(form), original);
    // A cancelled Save As leaves the form changed, so the next question still comes.
    EXPECT_TRUE(f.e.document().modified);

    // Replacing the existing form writes it to its own file and clears the modified flag.
    f.ui.answer(101);
    EXPECT_TRUE(f.e.QuerySave());
    EXPECT_NE(bytesOf(form), original);
    EXPECT_FALSE(f.e.document().modified);
    // Every queued answer was consumed, so no question or dialog was skipped along the way.
    EXPECT_TRUE(f.ui.allAnswersUsed());
}

// A cancelled Save As or a save that fails keeps the changed form: closing, "Neues Formular" and "Öffnen" stop.
TEST(FormEditor, ANewNameThatIsNotSavedKeepsTheChangedForm)
{
    Editor f;
    const QString form = f.writeForm(QStringLiteral("Alt.zoz"), QStringLiteral("Zeugnis"));
    f.e.LoadFormular(form);
    f.e.show();
    f.type(QStringLiteral("Neu "));
    // a path below a plain file cannot be written, whoever runs the test
    const QString unwritable = f.writeForm(QStringLiteral("Datei"), QStringLiteral("x")) + QStringLiteral("/F.zoz");
    // The three commands that must not throw away the changed form: each one asks the save
    // question before going on.
    const std::pair<const char *, std::function<void()>> commands[] = {
        {"close", [&] { f.e.close(); }},
        {"new", [&] { f.e.mnuNewClick(); }},
        {"open", [&] { f.e.mnuOpenClick(); }},
    };
    for (const auto &[name, command] : commands) {
        // Each command runs twice: once with a cancelled Save As (empty name) and once with a name
        // whose save fails.
        for (const QString &answer : {QString(), unwritable}) {
            SCOPED_TRACE(std::string(name) + (answer.isEmpty() ? " / cancelled" : " / failed"));
            f.ui.answer(100); // "Als neues Formular speichern"
            f.ui.answerFile(answer);
            command();
            // Each run uses both queued answers: the save question, then the file name.
            EXPECT_TRUE(f.ui.allAnswersUsed());
            EXPECT_TRUE(f.e.isVisible());
            EXPECT_TRUE(f.e.document().modified);
            // The text typed before the commands is still there, in front of the original text.
            EXPECT_EQ(f.text(), QStringLiteral("Neu Zeugnis"));
            EXPECT_EQ(f.e.document().fileName, form);
            // After a failed or cancelled save, "Öffnen" must stop before showing its own file
            // dialog.
            EXPECT_NE(f.ui.asked().last().kind, RecordingUi::Kind::OpenFile); // no open dialog followed
        }
    }
    // The answer that goes on without saving lets the last close succeed, so the fixture does not
    // leave a visible window.
    f.ui.answer(102);
    EXPECT_TRUE(f.e.close());
}

// The paragraph-control dialog changes what is saved with the form: confirmed, the form counts as changed.
TEST(FormEditor, ParagraphControlMarksTheFormChanged)
{
    Editor f;
    f.e.LoadFormular(f.writeForm(QStringLiteral("Absatz.zoz"), QStringLiteral("Zeile")));
    ASSERT_FALSE(f.e.document().modified);
    // The handler runs when the paragraph-control dialog opens inside the menu command; it ticks a
    // box and confirms, and the command returns after that.
    kvtest::onNextModal<TfrmKVWPTAbsatzkontrolle>([](TfrmKVWPTAbsatzkontrolle *d) {
        d->cbAKKeep->setChecked(true);
        d->accept();
    });
    f.e.mnuAbsatzkontrolleClick();
    EXPECT_TRUE(f.e.document().modified);
}

TEST(FormEditor, ClosingAModifiedFormAsksAndCancelKeepsTheWindowOpen)
{
    Editor f;
    f.e.show();
    f.type(QStringLiteral("x"));
    // Cancelling the save question makes close() return false and keeps the window visible.
    f.ui.answer(103);
    EXPECT_FALSE(f.e.close());
    EXPECT_TRUE(f.e.isVisible());
    f.ui.answer(103);
    // Escape closes through the same save question, so a second question is asked and answered by
    // the queued cancel.
    key(&f.e, Qt::Key_Escape);
    EXPECT_TRUE(f.e.isVisible());
    // Only the answer that goes on without saving lets the window close.
    f.ui.answer(102);
    EXPECT_TRUE(f.e.close());
    EXPECT_FALSE(f.e.isVisible());
    // Three questions in all: the first close, Escape, and the last close.
    EXPECT_EQ(f.ui.asked().size(), 3);
    EXPECT_TRUE(f.e.document().document().body.empty() || f.text().isEmpty()); // the view is cleared
}

TEST(FormEditor, SaveAsProposesByTheCurrentFileAndWritesTheFormatOfTheChosenExtension)
{
    Editor f;
    const QString forms = f.path(QStringLiteral("Formulare/"));
    QDir().mkpath(forms);
    // FormsPath is global program state; it is saved here and written back at the end, so later
    // tests see the old value.
    const QString savedForms = Prog().FormsPath;
    Prog().FormsPath = forms;

    // a new form: "*.skt" with the first filter entry, starting in the forms folder
    f.type(QStringLiteral("Hallo"));
    // The chosen name ends in ".RTF", so the written file starts with an RTF header: the format
    // follows the chosen extension, not the filter entry proposed.
    f.ui.answerFile(f.path(QStringLiteral("Brief.RTF")));
    f.e.action(QStringLiteral("mnuSaveAs"))->trigger();
    // A form without a file name gets "*.skt" as its proposal and filter entry 1, whose suffix
    // suffixForFilter gives as "skt".
    EXPECT_EQ(f.ui.offered.fileName, QStringLiteral("*.skt"));
    EXPECT_EQ(f.ui.offered.filterIndex, 1);
    EXPECT_EQ(QtUiService::suffixForFilter(f.ui.offered.filter, f.ui.offered.filterIndex, f.ui.offered.defaultSuffix),
              QStringLiteral("skt"));
    EXPECT_EQ(QDir(f.ui.offered.initialDir), QDir(forms));
    EXPECT_EQ(f.ui.offered.title, QStringLiteral("Formulardatei speichern unter"));
    EXPECT_TRUE(bytesOf(f.path(QStringLiteral("Brief.RTF"))).startsWith("{\\rtf"));
    // After the save, the window title names the new file in brackets.
    EXPECT_TRUE(f.e.windowTitle().startsWith(QStringLiteral("Formular bearbeiten  [")));
    EXPECT_TRUE(f.e.windowTitle().endsWith(QStringLiteral("Brief.RTF]")));
    EXPECT_FALSE(f.e.document().modified);

    // an existing form: its folder, its name, the filter entry of its extension
    f.ui.answerFile(f.path(QStringLiteral("Liste.zol")));
    f.e.mnuSaveAsClick();
    EXPECT_EQ(f.ui.offered.fileName, QStringLiteral("Brief.RTF"));
    EXPECT_EQ(f.ui.offered.filterIndex, 3);
    EXPECT_EQ(QtUiService::suffixForFilter(f.ui.offered.filter, f.ui.offered.filterIndex, f.ui.offered.defaultSuffix),
              QStringLiteral("rtf"));
    // The ".zol" file is written in the native format, whose header is "<!WPTools_Format".
    EXPECT_TRUE(bytesOf(f.path(QStringLiteral("Liste.zol"))).startsWith("<!WPTools_Format"));

    // "Formular speichern" on an existing file asks first; "Abbrechen" writes nothing
    f.type(QStringLiteral(" mehr"));
    const QByteArray before = bytesOf(f.path(QStringLiteral("Liste.zol")));
    // Saving over an existing file asks with three buttons; here the answer that the first test
    // uses for "Nicht speichern" picks the third button, "Abbrechen", and the file keeps its
    // bytes.
    f.ui.answer(102);
    f.e.action(QStringLiteral("btSave"))->trigger();
    EXPECT_EQ(f.ui.asked().last().buttons,
              QStringList({"Als neues Formular speichern", "Vorhandenes Formular ersetzen", "Abbrechen"}));
    EXPECT_EQ(bytesOf(f.path(QStringLiteral("Liste.zol"))), before);
    // The second button replaces the file, so its bytes change.
    f.ui.answer(101);
    f.e.action(QStringLiteral("btSave"))->trigger();
    EXPECT_NE(bytesOf(f.path(QStringLiteral("Liste.zol"))), before);

    // plain text and web pages by their extension, also when saved again under the same name
    f.ui.answerFile(f.path(QStringLiteral("Brief.txt")), 4);
    f.e.mnuSaveAsClick();
    EXPECT_EQ(bytesOf(f.path(QStringLiteral("Brief.txt"))).trimmed(), QByteArray("Hallo mehr"));
    f.ui.answerFile(f.path(QStringLiteral("Brief.htm")), 5);
    f.e.mnuSaveAsClick();
    f.type(QStringLiteral(" noch"));
    // A plain save after the Save As keeps the ".htm" format, so the rewritten file is still HTML
    // and holds the text typed since.
    f.e.mnuSaveClick();
    const QByteArray html = bytesOf(f.path(QStringLiteral("Brief.htm")));
    EXPECT_TRUE(html.toLower().contains("<html")) << html.constData();
    EXPECT_TRUE(html.contains("Hallo mehr noch"));
    EXPECT_FALSE(f.e.document().modified);
    // Writes the saved forms folder back.
    Prog().FormsPath = savedForms;
}

// In the real save dialog a name typed without extension gets the extension of the filter entry the teacher
// chose, so a report form saved as "Zensoria-Zeugnisformular" is a ".zoz" file that the form chooser lists.
TEST(FormEditor, SaveAsGivesATypedNameTheExtensionOfTheChosenFilterEntry)
{
    QTemporaryDir dir;
    QtUiService qt;
    // setUi installs the real Qt service and returns the one before it; the real service opens a
    // real QFileDialog, which the modal handler below drives.
    UiService *previous = setUi(&qt);
    TfrmKVWPFormularEdit e;
    e.view()->editor().insertText(QStringLiteral("Hallo"));
    e.view()->edited();
    kvtest::onNextModal<QFileDialog>([&](QFileDialog *d) {
        // The widgets are looked up by the object names they have in Qt's own file dialog; when
        // either is missing the handler rejects, SaveFormularAs returns false and the ASSERT below
        // fails.
        auto *types = d->findChild<QComboBox *>(QStringLiteral("fileTypeCombo"));
        auto *name = d->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        if (!types || !name) {
            d->reject();
            return;
        }
        for (int i = 0; i < 5; ++i) // down from "Skribola-Dokument" to "Zensoria-Zeugnisformular", as by keys
            key(types, Qt::Key_Down);
        // A full path without an extension, so the extension must come from the filter entry
        // chosen above.
        name->setText(dir.filePath(QStringLiteral("Mein Zeugnis")));
        static_cast<QDialog *>(d)->accept();
    });
    const bool saved = e.SaveFormularAs();
    // The previous service is put back before any assertion, so a failure cannot leave the Qt
    // service installed for later tests.
    setUi(previous);
    ASSERT_TRUE(saved);
    // "Mein Zeugnis" became "Mein Zeugnis.zoz", and the file is in the native format.
    EXPECT_EQ(QFileInfo(e.currentFile()).fileName().toStdString(), "Mein Zeugnis.zoz");
    EXPECT_TRUE(bytesOf(dir.filePath(QStringLiteral("Mein Zeugnis.zoz"))).startsWith("<!WPTools_Format"));
}

TEST(FormEditor, MissingFormIsNamedAndLeavesAnEmptyNewForm)
{
    Editor f;
    const QString missing = f.path(QStringLiteral("Weg.zoz"));
    // A path that does not exist asks one question, which names the path in bold, and leaves an
    // empty form with no file name.
    f.e.LoadFormular(missing);
    ASSERT_EQ(f.ui.asked().size(), 1);
    EXPECT_EQ(f.ui.asked().first().instruction, QStringLiteral("Formular nicht vorhanden"));
    EXPECT_TRUE(f.ui.asked().first().content.contains(QStringLiteral("<b>") + missing + QStringLiteral("</b>")));
    EXPECT_EQ(f.text(), QString());
    EXPECT_EQ(f.e.windowTitle(), QStringLiteral("Formular bearbeiten [Neu]"));
    EXPECT_TRUE(f.e.currentFile().isEmpty());
}

TEST(FormEditor, AFormThatCannotBeReadIsNotReplacedBySaving)
{
    Editor f;
    const QString huge = f.path(QStringLiteral("Riesig.zoz"));
    {
        QFile file(huge);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // 257 × 1024 × 1024 = 269,484,032 bytes.
        ASSERT_TRUE(file.resize(257LL * 1024 * 1024)); // sparse: beyond what a form may be
    }
    f.e.LoadFormular(huge);
    ASSERT_EQ(f.ui.asked().size(), 1);
    // An error, not a warning, and the unreadable file is not taken over as the current file.
    EXPECT_EQ(f.ui.asked().first().icon, DialogIcon::Error);
    EXPECT_TRUE(f.e.currentFile().isEmpty());
    EXPECT_EQ(f.e.windowTitle(), QStringLiteral("Formular bearbeiten [Neu]"));
    f.type(QStringLiteral("neu"));
    // With no current file, Save asks for a name with the Save As title; cancelling writes
    // nothing, so the large file keeps its exact size.
    f.ui.answerFile(QString()); // the name is asked for; cancelled
    f.e.action(QStringLiteral("mnuSave"))->trigger();
    EXPECT_EQ(f.ui.offered.title, QStringLiteral("Formulardatei speichern unter"));
    EXPECT_EQ(QFileInfo(huge).size(), 257LL * 1024 * 1024);
}

// A form read only in part (a damaged element, a picture that cannot be read) says so before it can be saved;
// a form read whole says nothing.
TEST(FormEditor, AFormReadOnlyInPartSaysSo)
{
    Editor f;
    f.e.LoadFormular(kvtest::dataPath(QStringLiteral("wp/zeugnis.zoz")));
    EXPECT_TRUE(f.ui.asked().isEmpty());
    // The form read whole asked nothing; the damaged one asks exactly one question, a warning with
    // text of its own.
    f.e.LoadFormular(kvtest::dataPath(QStringLiteral("wp/defekt.zoz")));
    ASSERT_EQ(f.ui.asked().size(), 1);
    EXPECT_EQ(f.ui.asked().first().icon, DialogIcon::Warning);
    EXPECT_FALSE(f.ui.asked().first().content.contains(QStringLiteral("WPTOOLS READER")));
    EXPECT_FALSE(f.ui.asked().first().content.isEmpty());
}

TEST(FormEditor, InsertedFileBecomesASectionWithItsOwnPageSize)
{
    Editor f;
    const QString form = f.writeForm(QStringLiteral("Hoch.zoz"), QStringLiteral("Erste Seite"));
    WpRichText a5;
    // 8391 × 11906 twips is A5: 8391 / 1440 × 25.4 = 148 mm and 11906 / 1440 × 25.4 = 210 mm; the
    // form itself keeps the default 11906 × 16838, which is A4 (210 × 297 mm).
    a5.document().pageFormat.paperWidth = 8391;
    a5.document().pageFormat.paperHeight = 11906;
    a5.document().body.emplace_back();
    a5.document().body.back().appendText(QStringLiteral("Beiblatt"));
    const QString rtf = f.path(QStringLiteral("Beiblatt.rtf"));
    ASSERT_TRUE(a5.saveToFile(rtf));

    f.e.LoadFormular(form);
    f.ui.answerFile(rtf);
    // The "Datei..." item asks for the file through a dialog titled "Dokument einfügen" and
    // appends the file as a section of its own.
    f.e.action(QStringLiteral("mnuDatei"))->trigger();
    EXPECT_EQ(f.ui.asked().last().title, QStringLiteral("Dokument einfügen"));
    WpRichText &rt = f.e.document();
    // Two pages, each with the size of the section it belongs to.
    ASSERT_EQ(rt.pageCount(), 2);
    EXPECT_EQ(rt.pageSizeTwips(0).toSize(), QSize(11906, 16838));
    EXPECT_EQ(rt.pageSizeTwips(1).toSize(), QSize(8391, 11906));
    EXPECT_TRUE(rt.plainText().contains(QStringLiteral("Erste Seite")));
    EXPECT_TRUE(rt.plainText().contains(QStringLiteral("Beiblatt")));
    // Inserting changes the form, but not its file name.
    EXPECT_TRUE(rt.modified);
    EXPECT_EQ(f.e.currentFile(), form);
}

TEST(FormEditor, InsertedFileKeepsTheFormsStandardFontAndVariables)
{
    // the form's standard font (10 point Times) is what its text is drawn in; a plain text file inserted at its
    // end must not turn the whole form into the inserted file's default font
    Editor f;
    WpRichText form;
    // A font size of 1000 is 10 points, counted in hundredths of a point.
    form.document().standardFont.setText(CharFont, QStringLiteral("Times New Roman"));
    form.document().standardFont.set(CharFontSize, 1000);
    form.document().body.emplace_back();
    form.document().body.back().appendText(QStringLiteral("Erste Seite"));
    const QString file = f.path(QStringLiteral("Form.zoz"));
    ASSERT_TRUE(form.saveToFile(file));
    // A plain text file carries no font of its own.
    QFile text(f.path(QStringLiteral("Zusatz.txt")));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("Zusatz");
    text.close();

    f.e.LoadFormular(file);
    f.ui.answerFile(text.fileName());
    f.e.action(QStringLiteral("mnuDatei"))->trigger();
    const WpDocument &doc = f.e.document().document();
    EXPECT_EQ(doc.standardFont.fontName(), QStringLiteral("Times New Roman"));
    EXPECT_EQ(doc.standardFont.value(CharFontSize), 1000);
    EXPECT_TRUE(f.e.document().plainText().contains(QStringLiteral("Zusatz")));
    // nor the form's background and fold marks: a variable the inserted document has too keeps the form's value
    form.document().setVariable(QStringLiteral("HG"), QStringLiteral("formular.bmp;0;0;2100;2970"));
    ASSERT_TRUE(form.saveToFile(file));
    WpRichText other;
    other.document().body.emplace_back();
    other.document().body.back().appendText(QStringLiteral("Anderes"));
    other.document().setVariable(QStringLiteral("HG"), QStringLiteral("anderes.bmp;0;0;100;100"));
    other.document().setVariable(QStringLiteral("FLZMK"), QStringLiteral("10,5;21"));
    const QString otherFile = f.path(QStringLiteral("Anderes.skt"));
    ASSERT_TRUE(other.saveToFile(otherFile));
    // Loading the form again drops the result of the first insertion before the second one.
    f.e.LoadFormular(file);
    f.ui.answerFile(otherFile);
    f.e.action(QStringLiteral("mnuDatei"))->trigger();
    // The form's value wins for a variable both documents have, while a variable only the inserted
    // document has is taken over.
    EXPECT_EQ(f.e.document().document().variable(QStringLiteral("HG")), QStringLiteral("formular.bmp;0;0;2100;2970"));
    EXPECT_EQ(f.e.document().document().variable(QStringLiteral("FLZMK")), QStringLiteral("10,5;21"));
}

TEST(FormEditor, InsertedFileKeepsItsHeaderOnItsOwnPages)
{
    // the form and the inserted document each have a header on all their pages: each shows on its own pages
    Editor f;
    // A header that covers all pages, holding one paragraph with the given text.
    auto withHeader = [&](const QString &name, const QString &header, const QString &text) {
        WpRichText rt;
        rt.document().body.emplace_back();
        rt.document().body.back().appendText(text);
        rt.document()
            .ensureElement(WpElementKind::Header, WpElementRange::OnAllPages)
            .paragraphs.push_back(WpParagraph());
        rt.document().elements.back().paragraphs.back().appendText(header);
        const QString file = f.path(name);
        EXPECT_TRUE(rt.saveToFile(file));
        return file;
    };
    const QString form = withHeader(QStringLiteral("Form.zoz"), QStringLiteral("Formkopf"), QStringLiteral("Erste"));
    const QString sheet =
        withHeader(QStringLiteral("Beiblatt.skt"), QStringLiteral("Beiblattkopf"), QStringLiteral("Zweite"));
    f.e.LoadFormular(form);
    f.ui.answerFile(sheet);
    f.e.action(QStringLiteral("mnuDatei"))->trigger();
    WpRichText &rt = f.e.document();
    ASSERT_EQ(rt.pageCount(), 2);
    // elementOnPage gives a negative index when the page has no header, which shows as an empty
    // string.
    auto headerOn = [&](int page) {
        const int e = rt.layout().elementOnPage(WpElementKind::Header, page);
        return e < 0 ? QString() : rt.document().elements[size_t(e)].paragraphs.at(0).text();
    };
    EXPECT_EQ(headerOn(0), QStringLiteral("Formkopf"));
    EXPECT_EQ(headerOn(1), QStringLiteral("Beiblattkopf"));

    // saved and opened again, each page keeps its header
    ASSERT_TRUE(rt.saveToFile(form));
    f.e.LoadFormular(form);
    EXPECT_EQ(headerOn(0), QStringLiteral("Formkopf"));
    EXPECT_EQ(headerOn(1), QStringLiteral("Beiblattkopf"));
}

TEST(FormEditor, InsertedFileLeavesTheFormsStylesAsTheyWere)
{
    // both documents have a paragraph style "Standard"; the form's paragraphs keep the form's
    Editor f;
    // Both documents give their first paragraph style 0, named "Standard", but with different
    // sizes: 1000 (10 pt) in the form and 2400 (24 pt) in the inserted file.
    auto withStyle = [&](const QString &name, int size, const QString &text) {
        WpRichText rt;
        WpParagraphStyle standard;
        standard.name = QStringLiteral("Standard");
        standard.attrs.set(CharFontSize, size);
        rt.document().styles.push_back(standard);
        rt.document().body.emplace_back();
        rt.document().body.back().style = 0;
        rt.document().body.back().appendText(text);
        const QString file = f.path(name);
        EXPECT_TRUE(rt.saveToFile(file));
        return file;
    };
    const QString form = withStyle(QStringLiteral("Form.zoz"), 1000, QStringLiteral("Erste"));
    const QString sheet = withStyle(QStringLiteral("Beiblatt.skt"), 2400, QStringLiteral("Zweite"));
    f.e.LoadFormular(form);
    f.ui.answerFile(sheet);
    f.e.action(QStringLiteral("mnuDatei"))->trigger();
    const WpDocument &doc = f.e.document().document();
    ASSERT_FALSE(doc.body.empty());
    ASSERT_GE(doc.body[0].style, 0);
    // The form's first paragraph still points to a style with size 1000, not to the inserted
    // file's 2400.
    EXPECT_EQ(doc.styles[size_t(doc.body[0].style)].attrs.value(CharFontSize), 1000);
}

TEST(FormEditor, KeysToggleStylesAndTabFirstDropsTheSelection)
{
    Editor f;
    f.e.show();
    f.type(QStringLiteral("abc"));
    WpEditor &editor = f.e.view()->editor();
    editor.selectAll();
    key(f.e.view(), Qt::Key_I, Qt::ControlModifier);
    EXPECT_TRUE(editor.characterAttributes().styleOn() & afsItalic);
    key(f.e.view(), Qt::Key_I, Qt::ControlModifier);
    EXPECT_FALSE(editor.characterAttributes().styleOn() & afsItalic);
    key(f.e.view(), Qt::Key_B, Qt::ControlModifier);
    EXPECT_TRUE(editor.characterAttributes().styleOn() & afsBold);
    EXPECT_EQ(f.text(), QStringLiteral("abc")); // not typed

    // Tab with "abc" selected does not replace it: the selection is dropped and the tab goes in
    // after the text.
    key(f.e.view(), Qt::Key_Tab, Qt::NoModifier, QStringLiteral("\t"));
    EXPECT_TRUE(f.e.document().plainText().contains(QStringLiteral("abc\t")));

    // F6 flips between resizing the whole column and resizing only the current cell.
    const bool whole = f.e.resizeWholeColumn();
    key(f.e.view(), Qt::Key_F6);
    EXPECT_NE(f.e.resizeWholeColumn(), whole);
}

TEST(FormEditor, TextFieldsShowTheirValuesAndUnknownNamesShowNothing)
{
    Editor f;
    // Builds a free-standing text object with only a name and asks the editor what text it would
    // show.
    auto textOf = [&f](const QString &name) {
        WpTextObject o;
        o.type = wpobjTextObject;
        o.name = name;
        return f.e.textObjectText(o);
    };
    const QDate today = QDate::currentDate();
    // The day and month have no leading zeros.
    EXPECT_EQ(textOf(QStringLiteral("DATUM")), today.toString(QStringLiteral("d.M.yyyy")));
    EXPECT_EQ(textOf(QStringLiteral("JAHR")), QString::number(today.year()));
    // Names are matched with their case: the lower-case name shows nothing.
    EXPECT_EQ(textOf(QStringLiteral("datum")), QString());
    EXPECT_EQ(textOf(QStringLiteral("DATEINAME")), QString()); // a new form has no name yet
    // 200 draws, each between 0 and 9, cover the range check well beyond chance.
    for (int i = 0; i < 200; ++i) {
        const int r = textOf(QStringLiteral("RANDOM10")).toInt();
        ASSERT_TRUE(r >= 0 && r <= 9) << r;
    }
    f.type(QStringLiteral("Ein Text "));
    // The field goes into the body before the form is saved; the Save As below must update its
    // shown text.
    f.e.action(QStringLiteral("mnuTextfeld_DATEINAME"))->trigger();
    f.ui.answerFile(f.path(QStringLiteral("Zeugnis.zoz")));
    f.e.mnuSaveAsClick();
    EXPECT_EQ(textOf(QStringLiteral("DATEINAME")), QStringLiteral("Zeugnis.zoz"));
    // the text field in the form shows the new name at once
    EXPECT_TRUE(f.e.document().plainText().contains(QStringLiteral("Ein Text Zeugnis.zoz")));

    // the submenu inserts what its item's hint names; "Feld..." inserts a typed name, nothing when empty
    f.e.action(QStringLiteral("mnuTextfeld_SCHULJAHR"))->trigger();
    // The typed name for "Feld..." is queued before the item asks; an empty string and a null
    // answer each insert nothing, so only three fields end up in the paragraph.
    f.ui.answer(QStringLiteral("RANDOM100"));
    f.e.action(QStringLiteral("mnuFeld"))->trigger();
    f.ui.answer(QString());
    f.e.action(QStringLiteral("mnuFeld"))->trigger();
    f.ui.answer(QVariant());
    f.e.action(QStringLiteral("mnuFeld"))->trigger();
    QStringList names;
    for (const WpChar &c : f.e.document().document().body.back().chars)
        if (c.object)
            names << c.object->name;
    EXPECT_EQ(names, QStringList({"DATEINAME", "SCHULJAHR", "RANDOM100"}));
    // The third-last question is the first "Feld..." prompt, since the last three questions are
    // those prompts.
    EXPECT_EQ(f.ui.asked()[f.ui.asked().size() - 3].title, QStringLiteral("Textfeld einfügen"));
    EXPECT_TRUE(f.e.document().plainText().contains(SchoolYearText(today)));
}

TEST(FormEditor, CheckBoxTogglesAndSelectionTextOffersItsChoices)
{
    Editor f;
    // The check box is inserted ticked: its source is "_Check" and its params "true"; each press
    // flips params between "true" and "false".
    f.e.action(QStringLiteral("mnuCheckbox"))->trigger();
    auto box = [&f]() {
        return objectHit(f.e.document(), [](const WpTextObject &o) { return o.name == QLatin1String("FORMCHECKBOX"); });
    };
    ASSERT_TRUE(box().valid);
    EXPECT_EQ(box().anchor.object()->source, QStringLiteral("_Check"));
    EXPECT_EQ(box().anchor.object()->params, QStringLiteral("true"));
    f.e.textObjectPressed(box());
    EXPECT_EQ(box().anchor.object()->params, QStringLiteral("false"));
    f.e.textObjectPressed(box());
    EXPECT_EQ(box().anchor.object()->params, QStringLiteral("true"));

    // The hyperlink dialog serves for the selection text: the link text is what the form shows,
    // and the address field holds the comma-separated choices, quoted where they contain spaces.
    kvtest::onNextModal<TfrmKVWPTHyperlink>([](TfrmKVWPTHyperlink *d) {
        d->edLinkText->setText(QStringLiteral("Guten Tag"));
        d->edLinkURL->setText(QStringLiteral("Hallo,Tach,\"Moin Moin\",\"Guten Abend\""));
        d->accept();
    });
    f.e.action(QStringLiteral("mnuAuswahltext"))->trigger();
    const WpHit link =
        objectHit(f.e.document(), [](const WpTextObject &o) { return o.type == wpobjHyperlink && o.isOpening(); });
    ASSERT_TRUE(link.valid);
    f.e.textObjectPressed(link);
    // The choice popup gets its items in the timer handler, which is called here directly instead
    // of waiting for the timer.
    f.e.Timer1Timer();
    QStringList offered;
    for (const QAction *a : f.e.selectionPopup()->actions())
        offered << a->text();
    // Closed right after its items are read, so no popup stays open during the later steps.
    f.e.selectionPopup()->close();
    EXPECT_EQ(offered, QStringList({"Hallo", "Tach", "Moin Moin", "Guten Abend"}));
    // Choosing an item replaces the shown text "Guten Tag" with the choice.
    f.e.SelectionItemClick(QStringLiteral("Moin Moin"));
    EXPECT_TRUE(f.e.document().plainText().contains(QStringLiteral("Moin Moin")));
    EXPECT_FALSE(f.e.document().plainText().contains(QStringLiteral("Guten Tag")));

    // a selection text without choices opens no popup
    link.anchor.object()->source.clear();
    f.e.textObjectPressed(
        objectHit(f.e.document(), [](const WpTextObject &o) { return o.type == wpobjHyperlink && o.isOpening(); }));
    f.e.Timer1Timer();
    EXPECT_TRUE(f.e.selectionPopup()->actions().isEmpty());
}

TEST(FormEditor, DataFieldWindowInsertsCatalogueNamesAtTheCaret)
{
    Editor f;
    // The toolbar button opens the data field window, which starts at the source "schueler" and
    // its field "SNR".
    f.e.action(QStringLiteral("btDatenfelder"))->trigger();
    TfrmWPDatenfeld *w = f.e.datenfeldWindow();
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->cbDatenquelle->currentText(), QStringLiteral("schueler"));
    EXPECT_EQ(w->cbFeldname->currentText(), QStringLiteral("SNR"));
    // The catalogue holds a fixed list of field names for each source; these counts pin down its
    // size.
    EXPECT_EQ(TfrmWPDatenfeld::catalogue(QStringLiteral("schueler")).size(), 68);
    EXPECT_EQ(TfrmWPDatenfeld::catalogue(QStringLiteral("zeugnis")).size(), 21);

    w->cbDatenquelle->setCurrentText(QStringLiteral("schule"));
    // Changing the source fills the name box again with the catalogue of that source.
    EXPECT_EQ(w->cbFeldname->count(), 20);
    EXPECT_EQ(w->cbFeldname->currentText(), QStringLiteral("Schuljahr"));

    w->cbDatenquelle->setCurrentText(QStringLiteral("schueler"));
    w->cbFeldname->setCurrentText(QStringLiteral("Name"));
    // The inserted field is named "<field>@<source>", here "Name@schueler".
    w->btInsert->click();
    f.type(QStringLiteral("X")); // typing goes on behind the field
    w->cbDatenquelle->setCurrentText(QStringLiteral("zeugnis"));
    w->cbFeldname->setCurrentText(QStringLiteral("#HJ1SJ"));
    w->btInsert->click();
    // A source the catalogue does not know leaves the name box empty; inserting with no name gives
    // "Feld" with no source, and a typed name gives "Betreff@Brief".
    w->cbDatenquelle->setEditText(QStringLiteral("Brief"));
    EXPECT_EQ(w->cbFeldname->count(), 0);
    w->btInsert->click();
    w->cbFeldname->setEditText(QStringLiteral("Betreff"));
    w->btInsert->click();

    QStringList names;
    for (const WpFieldRef &field : f.e.document().document().fields(wpobjMergeField))
        names << field.begin.object()->name;
    EXPECT_EQ(names, QStringList({"Name@schueler", "#HJ1SJ@zeugnis", "Feld", "Betreff@Brief"}));
    const WpParagraph &p = f.e.document().document().body.front();
    // The field takes two chars in the first paragraph, its closing object at index 1, so the
    // typed X stands at index 2, after the field.
    ASSERT_GE(p.chars.size(), 3u);
    EXPECT_TRUE(p.chars[1].object && p.chars[1].object->isClosing());
    EXPECT_EQ(p.chars[2].code, u'X');

    // closing only hides; the next use shows the same window with its last choice
    w->btClose->click();
    EXPECT_FALSE(w->isVisible());
    f.e.mnuDatenfeldClick();
    // The same window object comes back, still set to its last choice.
    EXPECT_EQ(f.e.datenfeldWindow(), w);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->cbFeldname->currentText(), QStringLiteral("Betreff"));
}

TEST(FormEditor, FormFieldWindowOffersTheGradeKeysAndShowsTheMarkers)
{
    Editor f;
    // The keys are read when the window is first shown, so they must be set before it opens.
    f.e.FieldKeys = QStringList({"Note_DE@zeugnis", "Note_MA@zeugnis"});
    EXPECT_FALSE(f.e.document().showFieldMarkers);
    f.e.action(QStringLiteral("mnuFormularfeld"))->trigger();
    // Opening the form field window switches the field markers on.
    EXPECT_TRUE(f.e.document().showFieldMarkers);
    TfrmWPFormularfeld *w = f.e.formularfeldWindow();
    ASSERT_TRUE(w);
    ASSERT_EQ(w->cbFeldname->count(), 2);
    EXPECT_EQ(w->cbFeldname->itemText(1), QStringLiteral("Note_MA@zeugnis"));
    // No entry is chosen at first, so the first insert has no name and becomes "Feld".
    EXPECT_EQ(w->cbFeldname->currentText(), QString());
    w->btInsert->click(); // no name: "Feld"
    w->cbFeldname->setCurrentIndex(1);
    w->btInsert->click();
    w->cbFeldname->setEditText(QStringLiteral("Bemerkung"));
    w->btInsert->click();
    QStringList names;
    for (const WpFieldRef &field : f.e.document().document().fields(wpobjMergeField)) {
        // Every inserted form field is an edit field.
        EXPECT_TRUE(field.begin.object()->isEditField());
        names << field.begin.object()->name;
    }
    EXPECT_EQ(names, QStringList({"Feld", "Note_MA@zeugnis", "Bemerkung"}));

    // the keys are taken again only when the window is shown from hidden
    f.e.FieldKeys << QStringLiteral("Note_EN@zeugnis");
    f.e.mnuFormularfeldClick();
    // While the window is visible, the added key is not offered.
    EXPECT_EQ(w->cbFeldname->count(), 2);
    w->hide();
    f.e.mnuFormularfeldClick();
    // Hidden and shown again, the window reads FieldKeys again and offers three keys.
    EXPECT_EQ(w->cbFeldname->count(), 3);
}

TEST(FormEditor, PagePaintingShowsGuidesOnScreenOnlyAndFoldMarksInPrint)
{
    Editor f;
    f.e.show();
    WpRichText &rt = f.e.document();
    // The two variables give the page painter guides to draw; the footer margin set next keeps the
    // printable area hidden.
    SetRTFVariable(rt, QStringLiteral("FLZMK"), QStringLiteral("10.5;21"));
    SetRTFVariable(rt, QStringLiteral("ADF"), QStringLiteral("2;4.5"));
    rt.document().pageFormat.marginFooter = 2835; // 5 cm: the printable area stays hidden
    f.e.btZoom100Click();
    f.e.view()->refresh();

    // print: render the page onto an image the way the printer is given it
    const int dpi = 100;
    // 827 × 1169 pixels at 100 dpi is an A4 page, 8.27 × 11.69 inches.
    QImage page(827, 1169, QImage::Format_RGB32);
    page.fill(Qt::white);
    {
        QPainter p(&page);
        // The page is painted onto the image as it would be for the printer, with the same dpi on
        // both axes.
        rt.paintPage(0, p, QRectF(page.rect()), dpi, dpi);
    }
    // A black pixel at 1.15 cm from the left edge and 10.5 cm down, which is the first value of
    // the variable set above: a mark that shows in print.
    EXPECT_EQ(page.pixelColor(CmToDeviceX(1.15, dpi), CmToDeviceY(10.5, dpi)), QColor(Qt::black));
    // The print has no yellow at this point, 2 cm across and 6 cm down, where the screen
    // painting's yellow area is expected.
    EXPECT_NE(page.pixelColor(CmToDeviceX(2.0, dpi), CmToDeviceY(6.0, dpi)), QColor(Qt::yellow));

    // screen: the view's own painting carries the address window
    const QImage screen = f.e.view()->viewport()->grab().toImage();
    // The scan of the screen grab stops at the first yellow pixel.
    bool yellow = false;
    for (int y = 0; y < screen.height() && !yellow; ++y)
        for (int x = 0; x < screen.width() && !yellow; ++x)
            yellow = screen.pixelColor(x, y) == QColor(Qt::yellow);
    EXPECT_TRUE(yellow);
}

TEST(FormEditor, StatusBarShowsThePageOfTheCaretWhereverTheWindowIsScrolled)
{
    Editor f;
    f.e.resize(900, 700);
    f.e.show();
    f.type(QStringLiteral("Erste Seite"));
    f.e.mnuSeitenwechselClick();
    f.type(QStringLiteral("Zweite Seite"));
    // The caret stays on page 2 while the scroll bar shows the first page, and the status names
    // the caret's page.
    f.e.view()->verticalScrollBar()->setValue(0); // the first page fills the window
    f.e.updateCaption();
    EXPECT_EQ(f.e.statusText(0), QStringLiteral(" Seite 2 von 2"));

    // The caret goes to the start of the body while the view scrolls to the end: the status
    // follows the caret, not the scrolling.
    f.e.view()->setCaretPosition(f.e.view()->editor().startOfPart(-1));
    f.e.view()->verticalScrollBar()->setValue(f.e.view()->verticalScrollBar()->maximum());
    f.e.updateCaption();
    EXPECT_EQ(f.e.statusText(0), QStringLiteral(" Seite 1 von 2"));
    if (const QString pictures = qEnvironmentVariable("KV_DIALOG_PICTURES"); !pictures.isEmpty())
        f.e.grab().save(QDir(pictures).filePath(QStringLiteral("form-editor-caret-page.png")));
}

TEST(FormEditor, StatusBarCountsAndNamesTheFieldAtTheCaret)
{
    Editor f;
    f.e.show();
    f.type(QStringLiteral("Zwei Wörter"));
    f.e.updateCaption();
    // Status field 0 holds the page, field 1 the word and line counts, and field 2 the field at
    // the caret or under the mouse; it is empty here.
    EXPECT_EQ(f.e.statusText(0), QStringLiteral(" Seite 1 von 1"));
    EXPECT_EQ(f.e.statusText(1), QStringLiteral(" Wörter: 2     Zeilen: 1"));
    EXPECT_EQ(f.e.statusText(2), QString());

    f.e.mnuFormularfeldClick();
    f.e.formularfeldWindow()->cbFeldname->setEditText(QStringLiteral("Bemerkung@zeugnis"));
    f.e.formularfeldWindow()->btInsert->click();
    WpPosition inside = f.e.view()->editor().caret();
    inside.pos -= 1; // between the field's two objects
    f.e.view()->setCaretPosition(inside);
    EXPECT_EQ(f.e.statusText(2), QStringLiteral("Cursor in Datenfeld  Bemerkung@zeugnis"));
    // Position 0 lies before the field, so field 2 is empty again.
    inside.pos = 0;
    f.e.view()->setCaretPosition(inside);
    EXPECT_EQ(f.e.statusText(2), QString());

    // the mouse over a data field: find a point of the page whose hit names the field
    f.e.mnuDatenfeldClick();
    f.e.datenfeldWindow()->cbFeldname->setCurrentText(QStringLiteral("Name"));
    f.e.datenfeldWindow()->btInsert->click();
    WpPosition inField = f.e.view()->editor().caret();
    inField.pos -= 1;
    f.e.view()->setCaretPosition(inField);
    f.type(QStringLiteral("Mustermann")); // the field's text in the form
    WpRichText &rt = f.e.document();
    // Searches page 0 in steps of 20 units, up to 11000 across and 4000 down, for the first point
    // whose hit names the data field.
    QPointF over;
    for (int y = 0; y < 4000 && over.isNull(); y += 20)
        for (int x = 0; x < 11000 && over.isNull(); x += 20)
            if (rt.hitTest(0, QPointF(x, y)).field == QLatin1String("Name@schueler"))
                over = QPointF(x, y);
    ASSERT_FALSE(over.isNull());
    QWidget *viewport = f.e.view()->viewport();
    // A move with no button pressed, carrying both the viewport position and its global position.
    auto move = [viewport](const QPoint &pos) {
        QMouseEvent event(QEvent::MouseMove, QPointF(pos), viewport->mapToGlobal(QPointF(pos)), Qt::NoButton,
                          Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &event);
    };
    // globalPosition turns a point on page 0 into screen coordinates, which are then mapped back
    // into the viewport.
    move(viewport->mapFromGlobal(f.e.view()->globalPosition(0, over)));
    EXPECT_EQ(f.e.statusText(2), QStringLiteral("Maus über Datenfeld  Name@schueler"));
    move(viewport->mapFromGlobal(f.e.view()->globalPosition(0, QPointF(200, 200)))); // the page's margin
    EXPECT_EQ(f.e.statusText(2), QString());
}

TEST(FormEditor, MenuCommandsCarryTheirTextsAndShortcutsAndZoomWorks)
{
    Editor f;
    // For each action name: its text with '&' accelerator markers, its shortcut, where an empty
    // string means none, and whether it is enabled.
    const struct
    {
        const char *name, *text, *shortcut;
        bool enabled;
    } items[] = {
        {"mnuNew", "&Neues Formular", "Ctrl+N", true},
        {"mnuOpen", "Formular öf&fnen...", "Ctrl+O", true},
        {"mnuSave", "Formular &speichern", "Ctrl+S", true},
        {"mnuSaveAs", "Formular speichern &unter...", "", true},
        {"mnuPrint", "&Drucken...", "Ctrl+P", true},
        {"mnuClose", "&Beenden", "", true},
        {"mnuUndo", "&Rückgängig", "Ctrl+Z", true},
        {"mnuCut", "&Ausschneiden", "Ctrl+X", true},
        {"mnuCopy", "&Kopieren", "Ctrl+C", true},
        {"mnuPaste", "&Einfügen", "Ctrl+V", true},
        {"mnuSelectAll", "Alles &markieren", "Ctrl+A", true},
        {"mnuSuchen", "&Suchen...", "Ctrl+F", true},
        {"mnuErsetzen", "Ersetzen...", "Ctrl+H", true},
        {"mnuKopfFusszeile", "Kopfzeile/Fußzeile", "", true},
        {"mnuLinie", "&Linie", "Ctrl+L", true},
        {"mnuWatermark", "Hintergundbild (Wasserzeichen)  / Rahmen...", "", true},
        {"mnuZellenVertikal", "Zellen vertikal verbinden", "", true},
        {"mnuGitterlinien", "&Gitterlinien anzeigen", "", true},
    };
    for (const auto &item : items) {
        SCOPED_TRACE(item.name);
        QAction *a = f.e.action(QString::fromLatin1(item.name));
        ASSERT_TRUE(a);
        EXPECT_EQ(a->text(), QString::fromUtf8(item.text));
        // Both sides are built from the same portable text, so "Ctrl+N" compares equal on each
        // platform.
        EXPECT_EQ(a->shortcut(), QKeySequence(QString::fromLatin1(item.shortcut)));
        EXPECT_EQ(a->isEnabled(), item.enabled);
    }

    // 75 % sets the percent mode with the factor 0.75; whole page switches the mode; the 100 %
    // button sets the factor back to 1.0.
    f.e.action(QStringLiteral("mnuZoom75"))->trigger();
    EXPECT_EQ(f.e.view()->zoomMode(), WpPagedView::ZoomMode::Percent);
    EXPECT_DOUBLE_EQ(f.e.view()->zoomFactor(), 0.75);
    f.e.action(QStringLiteral("mnuZoomPage"))->trigger();
    EXPECT_EQ(f.e.view()->zoomMode(), WpPagedView::ZoomMode::WholePage);
    f.e.action(QStringLiteral("btZoom100"))->trigger();
    EXPECT_DOUBLE_EQ(f.e.view()->zoomFactor(), 1.0);

    // grid lines: only the check mark follows
    f.e.action(QStringLiteral("mnuGitterlinien"))->trigger();
    EXPECT_TRUE(f.e.ShowGridLines);
    EXPECT_TRUE(f.e.action(QStringLiteral("mnuGitterlinien"))->isChecked());

    // a page break starts a new page; a line stands in a paragraph of its own
    f.type(QStringLiteral("Seite eins"));
    f.e.action(QStringLiteral("mnuSeitenwechsel"))->trigger();
    f.type(QStringLiteral("Seite zwei"));
    EXPECT_EQ(f.e.document().pageCount(), 2);
    f.e.action(QStringLiteral("mnuLinie"))->trigger();
    // The line is inserted as the last body paragraph, holding the line object as its only char.
    const WpParagraph &line = f.e.document().document().body.back();
    ASSERT_EQ(line.chars.size(), 1u);
    ASSERT_TRUE(line.chars[0].object);
    EXPECT_EQ(line.chars[0].object->type, wpobjHorizontalLine);

    // new: the empty form without a name
    f.ui.answer(102);
    f.e.action(QStringLiteral("mnuNew"))->trigger();
    EXPECT_EQ(f.text(), QString());
    EXPECT_EQ(f.e.windowTitle(), QStringLiteral("Formular bearbeiten [Neu]"));
}

TEST(FormEditor, WordProcessorCommandsWorkOnTheEditorsView)
{
    Editor f;
    f.e.show();
    f.type(QStringLiteral("Hallo Welt"));
    WpEditor &editor = f.e.view()->editor();

    // find and replace: one window of the view, in either mode
    f.e.action(QStringLiteral("mnuSuchen"))->trigger();
    // The find window is a child of the editor; "Ersetzen..." shows the same window in replace
    // mode, not a second one.
    auto *find = f.e.findChild<WpFindReplaceDialog *>();
    ASSERT_TRUE(find);
    EXPECT_TRUE(find->isVisible());
    EXPECT_FALSE(find->replaceMode());
    // From the start of the body the search finds "Welt" at position 6, right after "Hallo ".
    editor.setCaret(editor.startOfPart(-1));
    find->setSearchText(QStringLiteral("Welt"));
    EXPECT_TRUE(find->findNext());
    EXPECT_EQ(editor.selectionStart().pos, 6);
    f.e.action(QStringLiteral("mnuErsetzen"))->trigger();
    EXPECT_EQ(f.e.findChild<WpFindReplaceDialog *>(), find);
    EXPECT_TRUE(find->replaceMode());
    find->close();

    // the header and footer dialog on the view
    bool headerFooter = false;
    // The handler only records that the dialog opened and rejects it, so nothing changes.
    kvtest::onNextModal<WpHeaderFooterDialog>([&headerFooter](WpHeaderFooterDialog *d) {
        headerFooter = true;
        d->reject();
    });
    f.e.action(QStringLiteral("mnuKopfFusszeile"))->trigger();
    EXPECT_TRUE(headerFooter);

    // the ruler above the pages; table grid lines always shown, the menu item only keeps its check mark
    EXPECT_TRUE(qobject_cast<WpRuler *>(f.e.view()->topWidget()));
    EXPECT_TRUE(f.e.view()->showTableGridLines());
    // Triggered twice, the menu item flips only its check mark; the view keeps showing the table
    // grid lines.
    f.e.action(QStringLiteral("mnuGitterlinien"))->trigger();
    f.e.action(QStringLiteral("mnuGitterlinien"))->trigger();
    EXPECT_TRUE(f.e.view()->showTableGridLines());
    // Loading a form keeps both the grid lines and the formatting marks on.
    f.e.LoadFormular(f.writeForm(QStringLiteral("a.skt"), QStringLiteral("x")));
    EXPECT_TRUE(f.e.view()->showTableGridLines());
    EXPECT_TRUE(f.e.view()->showFormattingMarks()); // on screen while a form is prepared

    // cells joined down; F6 is the view's
    f.e.insertTable(3, 2);
    const std::vector<WpParagraph> &body = f.e.document().document().body;
    ASSERT_TRUE(body[1].isTable());
    // The path {1, 0, 0} is body paragraph 1, row 0, cell 0; joining down marks the cell below it
    // (row 1, cell 0) as merged above and leaves its neighbour alone.
    editor.setCaret(WpPosition{-1, {1, 0, 0}, 0});
    f.e.action(QStringLiteral("mnuZellenVertikal"))->trigger();
    EXPECT_TRUE(body[1].children[1].children[0].mode & WpTableCommands::MergedAbove);
    EXPECT_FALSE(body[1].children[1].children[1].mode & WpTableCommands::MergedAbove);
    const bool whole = f.e.view()->resizesWholeColumn();
    // F6 sent to the view flips the view's mode, and the editor's own flag reports the same value.
    key(f.e.view(), Qt::Key_F6);
    EXPECT_NE(f.e.view()->resizesWholeColumn(), whole);
    EXPECT_EQ(f.e.resizeWholeColumn(), f.e.view()->resizesWholeColumn());
}

TEST(FormEditor, TabGoesFromCellToCellAndAddsARowAfterTheLast)
{
    Editor f;
    f.e.show();
    f.e.LoadFormular(f.writeForm(QStringLiteral("a.skt"), QStringLiteral("x")));
    f.e.insertTable(2, 3); // two rows of three cells
    WpEditor &editor = f.e.view()->editor();
    const std::vector<WpParagraph> &body = f.e.document().document().body;
    ASSERT_TRUE(body[1].isTable());
    const WpParagraph &table = body[1];
    // Row 0, cell 1; joining it with the cell to its right marks cell 2 as merged left.
    editor.setCaret(WpPosition{-1, {1, 0, 1}, 0});
    f.e.action(QStringLiteral("mnuZellenVerbinden"))->trigger(); // row 1: cells 1 and 2 one cell
    ASSERT_TRUE(table.children[0].children[2].mode & WpTableCommands::MergedLeft);
    editor.setCaret(WpPosition{-1, {1, 0, 0}, 0});
    // Shift+Tab goes out as Key_Backtab with Shift held, as Qt delivers it.
    auto tab = [&](Qt::KeyboardModifiers mods = Qt::NoModifier) {
        kvtest::keyClick(f.e.view(), (mods & Qt::ShiftModifier) ? Qt::Key_Backtab : Qt::Key_Tab, mods);
    };
    auto cell = [&](int r, int c) { return table.children[size_t(r)].children[size_t(c)].text(); };

    textedittest::typeText(f.e.view(), QStringLiteral("Fach"));
    // Tab order from cell (0,0): to (0,1), which spans the merged cell 2, then (1,0), (1,1) and
    // (1,2), where "2" is typed.
    tab();
    textedittest::typeText(f.e.view(), QStringLiteral("Note")); // the merged cell, once
    tab();
    textedittest::typeText(f.e.view(), QStringLiteral("Mä"));
    tab();
    tab();
    textedittest::typeText(f.e.view(), QStringLiteral("2"));
    EXPECT_EQ(cell(0, 0), QStringLiteral("Fach"));
    EXPECT_EQ(cell(0, 1), QStringLiteral("Note"));
    EXPECT_EQ(cell(1, 0), QStringLiteral("Mä"));
    EXPECT_EQ(cell(1, 2), QStringLiteral("2"));

    // past the last cell a new row, Shift+Tab back over the merged cell, Ctrl+Tab types a tab in the cell
    tab();
    ASSERT_EQ(table.children.size(), 3u);
    textedittest::typeText(f.e.view(), QStringLiteral("Ku"));
    EXPECT_EQ(cell(2, 0), QStringLiteral("Ku"));
    // From the first cell of the second row, Shift+Tab walks back over the merged cell to the
    // first cell, where ">" goes in before "Fach".
    editor.setCaret(WpPosition{-1, {1, 1, 0}, 0});
    tab(Qt::ShiftModifier);
    tab(Qt::ShiftModifier);
    tab(Qt::ShiftModifier);
    textedittest::typeText(f.e.view(), QStringLiteral(">"));
    EXPECT_EQ(cell(0, 0), QStringLiteral(">Fach"));
    tab(Qt::ShiftModifier); // the first cell: the caret stays
    // Ctrl+Tab types a tab inside the cell instead of moving, and no row is added.
    tab(Qt::ControlModifier);
    EXPECT_EQ(cell(0, 0), QStringLiteral(">\tFach"));
    EXPECT_EQ(table.children.size(), 3u);

    // outside a table Tab still types a tab
    editor.setCaret(WpPosition{-1, {0}, 1});
    tab();
    EXPECT_EQ(body[0].text(), QStringLiteral("x\t"));
}

TEST(FormEditor, EmptyParagraphsAboveAndBelowATableKeepTheirLines)
{
    Editor f;
    f.e.show();
    WpEditor &editor = f.e.view()->editor();
    // "Kopf\n" leaves two paragraphs, the second empty; the table goes in after it as body[2] with
    // the caret in its first cell.
    textedittest::typeText(f.e.view(), QStringLiteral("Kopf\n"));
    f.e.insertTable(1, 2); // below the empty second paragraph
    const std::vector<WpParagraph> &body = f.e.document().document().body;
    ASSERT_TRUE(body[2].isTable());
    ASSERT_EQ(editor.caret().path, (std::vector<int>{2, 0, 0}));

    // it stands between the text and the table, not under the table's first row
    WpLayoutCaret caret(f.e.document().layout(), f.e.document().document());
    const QRectF empty = caret.caretRect(WpPosition{-1, {1}, 0}).rect;
    const QRectF cell = caret.caretRect(WpPosition{-1, {2, 0, 0}, 0}).rect;
    // The one-unit margins allow for rounding in the rectangles.
    EXPECT_GT(empty.top(), caret.caretRect(WpPosition{-1, {0}, 0}).rect.bottom() - 1);
    EXPECT_LE(empty.bottom(), cell.top() + 1);
    // so does the empty paragraph the table gets below it: under the table, not beside its last row
    const QRectF below = caret.caretRect(WpPosition{-1, {3}, 0}).rect;
    EXPECT_GE(below.top(), cell.bottom());
    // The paragraph below starts under the table and close to the cell's left edge, not to the
    // right of the last row.
    EXPECT_LT(below.left(), cell.left() + 200);

    // the Up key from the first cell reaches it, and text typed there goes into it
    kvtest::keyClick(f.e.view(), Qt::Key_Up);
    textedittest::typeText(f.e.view(), QStringLiteral("Ü"));
    EXPECT_EQ(body[0].text(), QStringLiteral("Kopf"));
    EXPECT_EQ(body[1].text(), QStringLiteral("Ü"));
}

TEST(FormEditor, ContextMenuOfAPictureIsThePictureMenu)
{
    Editor f;
    f.e.show();
    f.e.resize(900, 700);
    f.type(QStringLiteral("Text"));
    // A plain 96 × 96 picture, written as PNG and inserted free-floating on the page by answering
    // the file dialog.
    QImage logo(96, 96, QImage::Format_RGB32);
    logo.fill(Qt::darkBlue);
    ASSERT_TRUE(logo.save(f.path(QStringLiteral("logo.png"))));
    f.ui.answerFile(f.path(QStringLiteral("logo.png")));
    f.e.action(QStringLiteral("mnuBildFrei"))->trigger();
    ASSERT_EQ(f.e.document().layout().pictures(0).size(), 1);
    QApplication::processEvents();

    QWidget *viewport = f.e.view()->viewport();
    // The picture's rectangle on page 0 gives the point for the right click at its centre.
    const QRectF r = f.e.document().layout().pictures(0).at(0).rect;
    const QPoint at = viewport->mapFromGlobal(f.e.view()->globalPosition(0, r.center()));
    kvtest::rightClick(viewport, at);
    // The menu that opens is the picture menu, a different one from the text popup.
    auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    ASSERT_TRUE(menu);
    EXPECT_NE(menu, f.e.popupMenu());
    QStringList items;
    for (QAction *a : menu->actions())
        items << a->text();
    EXPECT_TRUE(items.contains(QStringLiteral("Bild löschen"))) << items.join('|').toStdString();
    menu->close();

    // elsewhere the text's own menu
    kvtest::rightClick(viewport, QPoint(2, 2));
    EXPECT_EQ(QApplication::activePopupWidget(), f.e.popupMenu());
    f.e.popupMenu()->close();
}

// Every command a teacher can reach: the menu items (submenus included) and the tool bar buttons, enabled.
TEST(FormEditor, EveryCommandIsReachableFromTheMenusOrTheToolBar)
{
    Editor f;
    QStringList reachable;
    // Walks a menu and its submenus, skipping separators and disabled or hidden items; an item's
    // text is recorded before its submenu is walked.
    std::function<void(QMenu *)> walk = [&](QMenu *menu) {
        for (QAction *a : menu->actions()) {
            if (a->isSeparator() || !a->isEnabled() || !a->isVisible())
                continue;
            reachable << a->text();
            if (a->menu())
                walk(a->menu());
        }
    };
    for (QAction *a : f.e.menuBar()->actions())
        if (a->menu())
            walk(a->menu());
    // Each enabled tool button counts by its default action's text, prefixed with "button ".
    for (QToolButton *b : f.e.findChildren<QToolButton *>())
        if (b->defaultAction() && b->defaultAction()->isEnabled())
            reachable << QStringLiteral("button ") + b->defaultAction()->text();
    // Texts as the actions carry them, '&' accelerators included; "button  Hilfe" has two spaces
    // because the help action's text starts with one.
    const char *const commands[] = {
        "&Neues Formular",
        "Formular öf&fnen...",
        "Formular &speichern",
        "Formular speichern &unter...",
        "button Formular speichern",
        "&Drucken...",
        "&Beenden",
        "&Rückgängig",
        "&Ausschneiden",
        "&Kopieren",
        "&Einfügen",
        "Alles &markieren",
        "&Suchen...",
        "Ersetzen...",
        "Kopfzeile/Fußzeile",
        "Seitenbreite",
        "ganze Seite",
        "75 %",
        "100 %",
        "200 %",
        "button Zoom 100%",
        "button Zoom Seitenbreite",
        "button Zoom ganze Seite",
        "Seitenwechsel",
        "&Textfeld",
        "Feld...",
        "Datenfeld...",
        "button Datenfelder",
        "Formularfeld...",
        "button Formularfelder",
        "Auswahltext...",
        "Dokumentvariable...",
        "Datei...",
        "an Cursorposition in Text...",
        "frei verschiebbar auf Seite...",
        "Hintergundbild (Wasserzeichen)  / Rahmen...",
        "Symb&ol...",
        "Checkbox",
        "&Linie",
        "&Zeichen",
        "&Absatz...",
        "Nummerierung und Aufzählung...",
        "&Rahmen und Schattierung...",
        "Ta&bulator...",
        "Seite einrichten...",
        "Zeilen- und Seitenumbruch...",
        "Stilvorlagen...",
        "button Schriftarten",
        "Tabelle einfügen...",
        "Zeilen löschen",
        "Spalten löschen",
        "Zellen teilen",
        "Zellen verbinden",
        "Zellen vertikal verbinden",
        "&Gitterlinien anzeigen",
        "Tabelleneigenschaften...",
        "button  Hilfe",
    };
    for (const char *command : commands)
        EXPECT_TRUE(reachable.contains(QString::fromUtf8(command))) << command;
    QStringList popup;
    for (QAction *a : f.e.popupMenu()->actions())
        popup << a->text();
    // The text popup offers the edit commands and the table properties too.
    for (const char *command :
         {"&Rückgängig", "&Ausschneiden", "&Kopieren", "&Einfügen", "Alles &markieren", "Tabelleneigenschaften..."})
        EXPECT_TRUE(popup.contains(QString::fromUtf8(command))) << command;
}

TEST(FormEditor, HelpButtonShowsTheShortGuide)
{
    Editor f;
    // The guide is shown as a message whose OK answer is queued first.
    f.ui.answer(ResultOk);
    f.e.action(QStringLiteral("btHelp"))->trigger();
    ASSERT_EQ(f.ui.asked().size(), 1);
    EXPECT_EQ(f.ui.asked().first().instruction, QStringLiteral("Kurzanleitung: Formulare bearbeiten"));
    EXPECT_TRUE(f.ui.asked().first().content.contains(
        QStringLiteral("müssen \"Datenfelder\" und \"Formularfelder\" eingefügt werden. Diese sind erkennbar an den "
                       "roten Klammern [ ].")));
}

// "Öffnen" puts the caret into the first form field of the opened form, so the teacher can type at once; a form
// without one gets the caret at its start.
TEST(FormEditor, OpeningPutsTheCaretIntoTheFirstFormField)
{
    // The form is copied into this folder because the first fixture's folder is deleted when that
    // fixture goes at the closing brace.
    QTemporaryDir keep;
    QString withField;
    {
        Editor f;
        f.e.show();
        f.type(QStringLiteral("Bemerkungen: "));
        // Two form fields after the text, so the caret must land in the first of them.
        f.e.mnuFormularfeldClick();
        f.e.formularfeldWindow()->cbFeldname->setEditText(QStringLiteral("Bemerkung@zeugnis"));
        f.e.formularfeldWindow()->btInsert->click();
        f.e.formularfeldWindow()->cbFeldname->setEditText(QStringLiteral("Zweites@zeugnis"));
        f.e.formularfeldWindow()->btInsert->click();
        withField = f.path(QStringLiteral("feld.zoz"));
        ASSERT_TRUE(f.e.document().saveToFile(withField));
        const QString copy = keep.filePath(QStringLiteral("feld.zoz"));
        ASSERT_TRUE(QFile::copy(withField, copy));
        withField = copy;
    }
    Editor g;
    g.e.show();
    const QString plain = g.writeForm(QStringLiteral("ohne.zoz"), QStringLiteral("Nur Text"));
    g.ui.answerFile(plain);
    g.e.mnuOpenClick();
    // A form without fields gets the caret at its start, and no field is named in the status.
    EXPECT_EQ(g.e.view()->editor().caret().pos, 0);
    EXPECT_EQ(g.e.statusText(2), QString());

    g.ui.answerFile(withField);
    g.e.mnuOpenClick();
    EXPECT_EQ(g.e.statusText(2), QStringLiteral("Cursor in Datenfeld  Bemerkung@zeugnis"));
    g.type(QStringLiteral("fleißig"));
    QStringList inFields;
    for (const WpFieldRef &field : g.e.document().document().fields(wpobjMergeField))
        inFields << g.e.document().document().fieldText(field);
    // Only the first field holds the typed text; the second stays empty.
    EXPECT_EQ(inFields, (QStringList{QStringLiteral("fleißig"), QString()}));
}

// "Drucken..." prints the whole form (or the chosen pages) under the program's name with the field markers
// hidden for the print only; a cancelled print dialog prints nothing.
TEST(FormEditor, PrintWritesTheFormAndKeepsTheMarkersOnScreen)
{
    Editor f;
    // The product name becomes the document name of the print.
    f.ui.setProductName(QStringLiteral("KVX Zensoria light"));
    f.type(QStringLiteral("Zeugnis für "));
    f.e.mnuFormularfeldClick();
    f.e.formularfeldWindow()->btInsert->click();
    ASSERT_TRUE(f.e.document().showFieldMarkers);
    const QString pdf = f.path(QStringLiteral("druck.pdf"));
    QString docName;
    int pages = 0;
    // The chooser takes the place of the print dialog: it gets the printer and the page count and
    // returns whether to print; the previous chooser is returned and put back at the end.
    auto previous = TfrmKVWPFormularEdit::setPrinterChooser([&](QPrinter &printer, int pageCount) {
        docName = printer.docName();
        pages = pageCount;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        return true;
    });
    f.e.mnuPrintClick();
    EXPECT_EQ(docName, QStringLiteral("KVX Zensoria light"));
    EXPECT_EQ(pages, 1);
    EXPECT_TRUE(bytesOf(pdf).startsWith("%PDF"));
    // The markers are hidden only while printing, so they are on again afterwards, and printing
    // asked nothing.
    EXPECT_TRUE(f.e.document().showFieldMarkers);
    EXPECT_TRUE(f.ui.asked().isEmpty());

    QFile::remove(pdf);
    // A chooser that returns false acts as a cancelled print dialog: no file is written.
    TfrmKVWPFormularEdit::setPrinterChooser([](QPrinter &, int) { return false; });
    f.e.mnuPrintClick();
    EXPECT_FALSE(QFile::exists(pdf));
    TfrmKVWPFormularEdit::setPrinterChooser(previous);
}

// A right click on the form opens the text menu there.
TEST(FormEditor, RightClickOnTheFormOpensTheTextMenu)
{
    Editor f;
    f.e.resize(900, 700);
    f.e.show();
    QWidget *page = f.e.view()->viewport();
    // A point halfway across and a third of the way down the viewport lies on the page.
    kvtest::rightClick(page, QPoint(page->width() / 2, page->height() / 3));
    EXPECT_TRUE(f.e.popupMenu()->isVisible());
    f.e.popupMenu()->hide();
}

// Every press of the mouse toggles a check box, also the second of two quick clicks (a double click).
TEST(FormEditor, EachOfTwoQuickClicksTogglesACheckBox)
{
    Editor f;
    f.e.resize(900, 700);
    f.e.show();
    f.e.action(QStringLiteral("mnuCheckbox"))->trigger();
    QApplication::processEvents();
    auto box = [&f]() {
        return objectHit(f.e.document(), [](const WpTextObject &o) { return o.name == QLatin1String("FORMCHECKBOX"); });
    };
    ASSERT_TRUE(box().valid);
    QPointF over;
    for (int y = 0; y < 4000 && over.isNull(); y += 20)
        for (int x = 0; x < 11000 && over.isNull(); x += 20) {
            const WpHit hit = f.e.document().hitTest(0, QPointF(x, y));
            // When the hit names the check box, the point is moved 40 units down and right into
            // the box itself.
            if (hit.valid && hit.anchor.object() && hit.anchor.object()->name == QLatin1String("FORMCHECKBOX"))
                over = QPointF(x + 40, y + 40); // inside the box
        }
    ASSERT_FALSE(over.isNull());
    QWidget *viewport = f.e.view()->viewport();
    const QPoint at = viewport->mapFromGlobal(f.e.view()->globalPosition(0, over));
    // The box starts ticked; one click turns it to "false".
    kvtest::mouseClick(viewport, Qt::LeftButton, {}, at);
    EXPECT_EQ(box().anchor.object()->params, QStringLiteral("false"));
    // The double click sequence presses twice; each press flips the box, from "false" to "true"
    // and back to "false", so an ignored double-click press would leave "true".
    kvtest::mouseDClick(viewport, Qt::LeftButton, {}, at); // press, release, double click, release
    EXPECT_EQ(box().anchor.object()->params, QStringLiteral("false"));
}

// "Einfügen" of the field windows, clicked with the mouse, gives the keyboard back to the form: typing goes on
// in the form behind the new field.
TEST(FormEditor, FieldWindowsHandTheKeyboardBackToTheForm)
{
    Editor f;
    f.e.resize(900, 700);
    f.e.show();
    f.e.activateWindow();
    f.e.action(QStringLiteral("btDatenfelder"))->trigger();
    f.e.action(QStringLiteral("btFormularfelder"))->trigger();
    QApplication::processEvents();
    // Each field window is activated first, so the click below starts with the keyboard in that
    // window.
    for (QDialog *w :
         {static_cast<QDialog *>(f.e.datenfeldWindow()), static_cast<QDialog *>(f.e.formularfeldWindow())}) {
        ASSERT_TRUE(w);
        w->activateWindow();
        QApplication::processEvents();
        ASSERT_EQ(QApplication::activeWindow(), w);
        // The first push button is the fallback, replaced by the one labelled "Einfügen".
        QPushButton *insert = w->findChild<QPushButton *>();
        for (QPushButton *b : w->findChildren<QPushButton *>())
            if (b->text() == QStringLiteral("Einfügen"))
                insert = b;
        kvtest::mouseClick(insert, Qt::LeftButton, {}, insert->rect().center());
        QApplication::processEvents();
        // After the insert, the editor window is active again and its view holds the focus.
        EXPECT_EQ(QApplication::activeWindow(), &f.e) << w->windowTitle().toStdString();
        EXPECT_EQ(QApplication::focusWidget(), f.e.view()) << w->windowTitle().toStdString();
    }
}

// A right click into a table puts the caret there, so the text menu offers the table properties of that table;
// a right click into the selection keeps it for cut and copy.
TEST(FormEditor, RightClickIntoATableOffersItsProperties)
{
    Editor f;
    f.e.resize(760, 560);
    f.e.show();
    f.type(QStringLiteral("Vorher"));
    f.e.insertTable(2, 2);
    f.type(QStringLiteral("Zelle"));
    WpPagedView *view = f.e.view();
    QApplication::processEvents();
    // After "Zelle" is typed, the caret rectangle lies inside the first cell of the table.
    const QRect cell = view->caretViewportRect();
    ASSERT_FALSE(cell.isEmpty());
    const WpPosition inCell = view->editor().caret();
    ASSERT_GT(inCell.path.size(), 1u);

    const WpPosition start = view->editor().startOfPart(-1);
    // Position 3 lies in the middle of "Vorher", giving a point for the right click inside the
    // selection made next.
    view->setCaretPosition(WpPosition{start.part, start.path, 3});
    const QRect middle = view->caretViewportRect();
    view->setCaretPosition(WpPosition{start.part, start.path, 6});
    view->setCaretPosition(start, true); // "Vorher" selected
    // The table properties item is looked up by its object name in the text popup.
    QAction *tableItem = f.e.popupMenu()->findChild<QAction *>(QStringLiteral("pmnuTabelleneigenschaften"));
    ASSERT_TRUE(tableItem);

    // A right click inside the selection keeps it and opens the popup without the table item.
    kvtest::rightClick(view->viewport(), middle.center());
    EXPECT_TRUE(view->editor().hasSelection());
    EXPECT_TRUE(f.e.popupMenu()->isVisible());
    EXPECT_FALSE(tableItem->isVisible());
    f.e.popupMenu()->hide();

    // A right click into the cell drops the selection and moves the caret there, so the popup
    // shows the table item.
    kvtest::rightClick(view->viewport(), cell.center());
    EXPECT_FALSE(view->editor().hasSelection());
    EXPECT_EQ(view->editor().caret().path, inCell.path);
    EXPECT_TRUE(f.e.popupMenu()->isVisible());
    EXPECT_TRUE(tableItem->isVisible());
    f.e.popupMenu()->hide();
}
