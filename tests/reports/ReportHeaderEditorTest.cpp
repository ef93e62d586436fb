// The report header editor: the tab choice, pattern headers, what "Speichern", "Abbrechen" and the close box
// store, the backup of a replaced header, "Speichern unter", pictures, and the generated pattern headers.
#include "KeyInput.h"
#include "ModalHelper.h"
#include "ReportTestSupport.h"
#include "WidgetInput.h"

#include "core/GradeDocument.h"
#include "core/KVProg.h"
#include "platform/ui/RecordingUi.h"
#include "reports/FormDownload.h"
#include "reports/ReportHeaderFiles.h"
#include "reports/fPreviewZeugnis.h"
#include "reports/fZeugniskopf.h"
#include "wp/model/WpEditor.h"
#include "wp/view/WpPagedView.h"
#include "wp/view/WpPictureSelection.h"
#include "wp/view/WpRuler.h"
#include "wp/view/WpTableCommands.h"
#include "wp/view/WpVerticalRuler.h"
#include "wp/view/dialogs/WpInsertTableDialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>

using namespace kv;
using namespace kv::wp;

namespace {

// Builds a one-paragraph header in memory and returns the bytes saved under the "WPTOOLS" format
// name, so the fixtures can lay down header files without a dialog; headerText reads the same text
// back.
QByteArray headerBytes(const QString &text)
{
    WpRichText rt;
    // The body starts with no paragraphs, so one is added first; body.back() on an empty body
    // would be undefined behaviour.
    rt.document().body.emplace_back();
    rt.document().body.back().appendText(text);
    return rt.saveToBytes(QStringLiteral("WPTOOLS"));
}

// Compares headers by their trimmed plain text, so paragraph ends do not matter; a file that
// cannot be loaded gives a marker that matches no expected header, so a missing file fails instead
// of passing as empty.
QString headerText(const QString &file)
{
    WpRichText rt;
    if (!rt.loadFromFile(file))
        return QStringLiteral("<unreadable>");
    return rt.plainText().trimmed();
}

bool writeBytes(const QString &path, const QByteArray &bytes)
{
    // Parent folders are created first because pattern headers sit in subfolders such as
    // Zeugniskopf/Land; the result is true only when the file opened and every byte was written.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// A program folder with pattern headers, a data folder with the own header, and the document values.
struct HeaderFixture
{
    // The tests queue file answers on this object and afterwards check what was asked and which
    // messages were shown.
    RecordingUi ui;
    QTemporaryDir program, data;
    GradeDocument doc;
    // Member initializers run before the constructor body, so these hold the global program file
    // name and data path from before the fixture changes them; the destructor puts them back for
    // the tests that follow.
    QString savedProgram = Prog().ProgramFileName();
    QString savedData = Prog().DataPath;

    HeaderFixture()
    {
        // With the program file inside the temporary folder, the editor's pattern list comes from
        // program/Zeugniskopf, as the list checked in PatternsReplaceTheViewAndSaveAsAddsToTheList
        // shows.
        Prog().SetProgramFileName(program.filePath(QStringLiteral("kvx-zensoria")));
        Prog().DataPath = data.path();
        writeBytes(program.filePath(QStringLiteral("Zeugniskopf/Einfach.skv")), headerBytes(QStringLiteral("Einfach")));
        writeBytes(program.filePath(QStringLiteral("Zeugniskopf/Land/Bayern.skv")),
                   headerBytes(QStringLiteral("Bayern")));
        // A file without the .skv extension; the pattern list checked later does not contain it.
        writeBytes(program.filePath(QStringLiteral("Zeugniskopf/liesmich.txt")), "nothing");
        doc.ZeugniskopfDatei = data.filePath(QStringLiteral("Zeugniskopf.skv"));
        // The own header starts as "Alter Kopf", the text the tests expect first in the view and
        // later in the backup once it is replaced.
        writeBytes(doc.ZeugniskopfDatei, headerBytes(QStringLiteral("Alter Kopf")));
        // A placeholder name, so a test can tell whether a typed school name was stored or
        // dropped.
        doc.Schulname1 = QStringLiteral("<Schulname1>");
        doc.Zeugnisformular = reporttest::patternForm(QStringLiteral("Zeugnis GS Noten.zoz"));
    }
    ~HeaderFixture()
    {
        Prog().SetProgramFileName(savedProgram);
        Prog().DataPath = savedData;
    }
};

// Reads a whole file for byte-for-byte comparisons; a file that cannot be opened gives an empty
// array.
QByteArray readBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The entries in their shown order, the prompt at index 0 included.
QStringList items(QComboBox *box)
{
    QStringList l;
    for (int i = 0; i < box->count(); ++i)
        l << box->itemText(i);
    return l;
}

} // namespace

// The chosen tab is written to EigenerZeugniskopf as soon as it changes, not on saving: the
// standard tab clears it, the FR3 tab leaves it as it is, the ZOZ tab sets it. The close box then
// keeps that flag but drops the typed school name.
TEST(ReportHeaderEditor, TabChoiceHoldsAtOnceAndDecidesTheButtons)
{
    HeaderFixture f;
    f.doc.EigenerZeugniskopf = true;
    TfrmZeugniskopf dlg(f.doc);
    // The lambda gets the dialog that Execute shows below, so every check here runs while the
    // editor is open.
    kvtest::onNextModal<TfrmZeugniskopf>([&](TfrmZeugniskopf *d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Zeugniskopf bearbeiten"));
        // With the own header switched on, the editor opens on the ZOZ tab and shows the stored
        // header.
        EXPECT_EQ(d->pgc->currentWidget(), d->tbsKopfZOZ);
        EXPECT_TRUE(d->btKopfDelete->isVisible());
        EXPECT_EQ(d->document().plainText().trimmed(), QStringLiteral("Alter Kopf"));
        d->pgc->setCurrentWidget(d->tbsStandardkopf);
        EXPECT_FALSE(f.doc.EigenerZeugniskopf);
        EXPECT_FALSE(d->btKopfDelete->isVisible());
        // The FR3 tab hides preview and save and, as checked next, leaves the flag cleared by the
        // previous tab.
        d->pgc->setCurrentWidget(d->tbsKopfFR3);
        EXPECT_FALSE(d->btPreview->isVisible());
        EXPECT_FALSE(d->btSave->isVisible());
        EXPECT_FALSE(f.doc.EigenerZeugniskopf);
        d->pgc->setCurrentWidget(d->tbsKopfZOZ);
        EXPECT_TRUE(f.doc.EigenerZeugniskopf);
        EXPECT_TRUE(d->btSave->isVisible());
        d->eSchulname1->setText(QStringLiteral("Grundschule Sonnenhof"));
        d->reject(); // the close box
    });
    // The close box ends the dialog with false.
    EXPECT_FALSE(dlg.Execute());
    EXPECT_TRUE(f.doc.EigenerZeugniskopf);                       // the tab choice stays
    EXPECT_EQ(f.doc.Schulname1, QStringLiteral("<Schulname1>")); // the names do not
}

TEST(ReportHeaderEditor, PatternsReplaceTheViewAndSaveAsAddsToTheList)
{
    HeaderFixture f;
    // The three answers are used in this order by the three "Speichern unter" clicks below: one
    // into the program's pattern folder, then two files in the data folder.
    f.ui.answerFile(f.program.filePath(QStringLiteral("Zeugniskopf/Neu.skv")));
    // a header file is a native document whatever extension is typed
    f.ui.answerFile(f.data.filePath(QStringLiteral("Kopf.txt")));
    f.ui.answerFile(f.data.filePath(QStringLiteral("Kopf.RTF")));
    TfrmZeugniskopf dlg(f.doc);
    kvtest::onNextModal<TfrmZeugniskopf>([&](TfrmZeugniskopf *d) {
        EXPECT_EQ(d->pgc->currentWidget(), d->tbsStandardkopf);
        EXPECT_EQ(items(d->cbMusterkopf),
                  QStringList({QStringLiteral("<Zeugniskopf auswählen>"), QStringLiteral("Einfach.skv"),
                               QStringLiteral("Land/Bayern.skv")}));
        // Index 0 is the prompt "<Zeugniskopf auswählen>", so the view keeps "Alter Kopf".
        d->cbMusterkopfChange(0); // the prompt does nothing
        EXPECT_EQ(d->document().plainText().trimmed(), QStringLiteral("Alter Kopf"));
        // Index 2 is "Land/Bayern.skv" in the list checked above; its text replaces the view.
        d->cbMusterkopfChange(2);
        EXPECT_EQ(d->document().plainText().trimmed(), QStringLiteral("Bayern"));
        d->btKopfSaveAsClick();
        // A header saved into the pattern folder appears in the pattern list straight away.
        EXPECT_TRUE(items(d->cbMusterkopf).contains(QStringLiteral("Neu.skv")));
        d->btKopfSaveAsClick();
        d->btKopfSaveAsClick();
        d->btClose->click(); // "Abbrechen" stores like "Speichern"
    });
    EXPECT_TRUE(dlg.Execute());
    // Each queued answer was taken, so each of the three clicks asked for a file.
    EXPECT_TRUE(f.ui.allAnswersUsed());
    EXPECT_EQ(headerText(f.program.filePath(QStringLiteral("Zeugniskopf/Neu.skv"))), QStringLiteral("Bayern"));
    const QByteArray native = readBytes(f.program.filePath(QStringLiteral("Zeugniskopf/Neu.skv")));
    // Kopf.txt and Kopf.RTF hold exactly the bytes of Neu.skv: the typed extension does not change
    // the format written.
    EXPECT_EQ(readBytes(f.data.filePath(QStringLiteral("Kopf.txt"))), native);
    EXPECT_EQ(readBytes(f.data.filePath(QStringLiteral("Kopf.RTF"))), native);
    EXPECT_EQ(headerText(f.doc.ZeugniskopfDatei), QStringLiteral("Bayern"));
    // Storing the new header moves the replaced one into the backup beside it, named with the
    // extension .bak.
    EXPECT_EQ(headerText(ReportHeaderFiles::backupName(f.doc.ZeugniskopfDatei)), QStringLiteral("Alter Kopf"));
    EXPECT_TRUE(ReportHeaderFiles::backupName(f.doc.ZeugniskopfDatei).endsWith(QStringLiteral("/Zeugniskopf.bak")));
    ASSERT_FALSE(f.ui.asked().isEmpty());
    // The first question of the run is the save-file dialog of the first "Speichern unter".
    EXPECT_EQ(f.ui.asked()[0].kind, RecordingUi::Kind::SaveFile);
}

// Case and umlauts do not split the order: Ö sorts with O and Ü with U, so the list runs Abc,
// Land/Bayern, Öko, Übersicht, uhr ("b" before "h"), Zeugnis; subfolder headers sort by their
// relative path.
TEST(ReportHeaderEditor, PatternListIsInGermanOrderWithThePromptFirst)
{
    QTemporaryDir program;
    for (const char *name : {"Zeugnis.skv", "Übersicht.skv", "uhr.skv", "Abc.skv", "Land/Bayern.skv", "Öko.skv"})
        writeBytes(program.filePath(QStringLiteral("Zeugniskopf/") + QString::fromUtf8(name)),
                   headerBytes(QStringLiteral("x")));
    EXPECT_EQ(ReportHeaderFiles::patternList(program.path()),
              QStringList({QStringLiteral("<Zeugniskopf auswählen>"), QStringLiteral("Abc.skv"),
                           QStringLiteral("Land/Bayern.skv"), QStringLiteral("Öko.skv"),
                           QStringLiteral("Übersicht.skv"), QStringLiteral("uhr.skv"), QStringLiteral("Zeugnis.skv")}));
}

// "Löschen" empties the editor's document; saving then leaves the stored header as it was and
// makes no backup, while the school names are still stored.
TEST(ReportHeaderEditor, DeletedHeaderIsNotSavedAndNamesAreStored)
{
    HeaderFixture f;
    f.doc.EigenerZeugniskopf = true;
    TfrmZeugniskopf dlg(f.doc);
    kvtest::onNextModal<TfrmZeugniskopf>([&](TfrmZeugniskopf *d) {
        d->btKopfDelete->click();
        EXPECT_TRUE(d->documentEmpty());
        d->eSchulname1->setText(QStringLiteral("Grundschule Sonnenhof"));
        d->eSchulname2->setText(QStringLiteral("Musterstadt"));
        d->btSave->click();
    });
    EXPECT_TRUE(dlg.Execute());
    EXPECT_EQ(f.doc.Schulname1, QStringLiteral("Grundschule Sonnenhof"));
    EXPECT_EQ(f.doc.Schulname2, QStringLiteral("Musterstadt"));
    EXPECT_EQ(headerText(f.doc.ZeugniskopfDatei), QStringLiteral("Alter Kopf"));
    EXPECT_FALSE(QFile::exists(ReportHeaderFiles::backupName(f.doc.ZeugniskopfDatei)));
}

// Leaving the editor with the header as it is stored writes nothing: the backup keeps the header it holds (the
// teacher's own, kept when a form collection installed another one) instead of getting the same header twice.
TEST(ReportHeaderEditor, UnchangedHeaderKeepsItsBackup)
{
    HeaderFixture f;
    // The backup is filled with a header of its own, so any write of the header file would show as
    // a changed backup.
    const QString backup = ReportHeaderFiles::backupName(f.doc.ZeugniskopfDatei);
    writeBytes(backup, headerBytes(QStringLiteral("Eigener Kopf")));
    const QByteArray stored = readBytes(f.doc.ZeugniskopfDatei);
    f.doc.EigenerZeugniskopf = true;
    // Each of the three ways out must store the names yet leave the header file byte-identical and
    // the backup untouched.
    for (const char *button : {"btSave", "btClose", "btPreview"}) {
        TfrmZeugniskopf dlg(f.doc);
        kvtest::onNextModal<TfrmZeugniskopf>([&](TfrmZeugniskopf *d) {
            d->eSchulname1->setText(QStringLiteral("Grundschule Sonnenhof"));
            // The preview opens a second modal window, which is accepted before "Speichern" ends
            // the editor.
            if (QLatin1String(button) == QLatin1String("btPreview")) {
                kvtest::onNextModal<TfrmPreviewZeugnis>([](TfrmPreviewZeugnis *p) { p->accept(); });
                d->btPreview->click();
                d->btSave->click();
            } else {
                // The buttons are found by their object names.
                d->findChild<QPushButton *>(QLatin1String(button))->click();
            }
        });
        // The streamed button name says which way out failed.
        EXPECT_TRUE(dlg.Execute()) << button;
        EXPECT_EQ(f.doc.Schulname1, QStringLiteral("Grundschule Sonnenhof")) << button;
        EXPECT_EQ(readBytes(f.doc.ZeugniskopfDatei), stored) << button;
        EXPECT_EQ(headerText(backup), QStringLiteral("Eigener Kopf")) << button;
    }
    // a changed header is stored, the header it replaces kept as the backup
    TfrmZeugniskopf dlg(f.doc);
    kvtest::onNextModal<TfrmZeugniskopf>([&](TfrmZeugniskopf *d) {
        // Pattern 1 is "Einfach.skv", which differs from the stored header, so this save does
        // write: "Alter Kopf" goes to the backup and "Eigener Kopf" is overwritten.
        d->cbMusterkopfChange(1);
        d->btSave->click();
    });
    EXPECT_TRUE(dlg.Execute());
    EXPECT_EQ(headerText(f.doc.ZeugniskopfDatei), QStringLiteral("Einfach"));
    EXPECT_EQ(headerText(backup), QStringLiteral("Alter Kopf"));
}

// Escape pressed in a line edit ends the editor with true and stores both the typed name and the
// chosen pattern.
TEST(ReportHeaderEditor, EscapeStoresLikeAbbrechen)
{
    HeaderFixture f;
    TfrmZeugniskopf dlg(f.doc);
    kvtest::onNextModal<TfrmZeugniskopf>([&](TfrmZeugniskopf *d) {
        d->eSchulname1->setText(QStringLiteral("Grundschule Sonnenhof"));
        d->cbMusterkopfChange(1);
        d->eSchulname1->setFocus();
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(d->eSchulname1, &esc);
    });
    EXPECT_TRUE(dlg.Execute());
    EXPECT_EQ(f.doc.Schulname1, QStringLiteral("Grundschule Sonnenhof"));
    EXPECT_EQ(headerText(f.doc.ZeugniskopfDatei), QStringLiteral("Einfach"));
}

TEST(ReportHeaderEditor, FailedSaveIsReportedAndKeepsTheEditorOpen)
{
    HeaderFixture f;
    // the header's place is taken by a folder, so it cannot be written
    f.doc.ZeugniskopfDatei = f.data.filePath(QStringLiteral("Ordner/Zeugniskopf.skv"));
    // mkpath on the file's own path makes a folder there, so opening it as a file for writing
    // fails.
    QDir().mkpath(f.doc.ZeugniskopfDatei);
    TfrmZeugniskopf dlg(f.doc);
    bool open = false;
    kvtest::onNextModal<TfrmZeugniskopf>([&](TfrmZeugniskopf *d) {
        d->cbMusterkopfChange(1);
        d->btSave->click();
        // Read right after the click: the failed save must leave the editor open.
        open = d->isVisible();
        // The editor is then closed by hand, which is why Execute returns false.
        d->reject();
    });
    EXPECT_FALSE(dlg.Execute());
    EXPECT_TRUE(open);
    EXPECT_TRUE(f.ui.wasAsked(QStringLiteral("Der Zeugniskopf konnte nicht gespeichert werden.")));
}

TEST(ReportHeaderEditor, PictureIsInsertedAndSavedWithTheHeader)
{
    HeaderFixture f;
    // 3780 dots per metre is about 96 dots per inch (3780 / 39.37), the resolution the width check
    // below relies on.
    QImage logo(200, 100, QImage::Format_RGB32);
    logo.fill(Qt::blue);
    logo.setDotsPerMeterX(3780);
    logo.setDotsPerMeterY(3780);
    const QString png = f.data.filePath(QStringLiteral("logo.png"));
    ASSERT_TRUE(logo.save(png, "PNG"));
    // A file with a picture extension but text inside; inserting it fails and its name is
    // reported, as checked after Execute.
    writeBytes(f.data.filePath(QStringLiteral("kaputt.jpg")), "no picture");
    TfrmZeugniskopf dlg(f.doc);
    kvtest::onNextModal<TfrmZeugniskopf>([&](TfrmZeugniskopf *d) {
        d->pgc->setCurrentWidget(d->tbsKopfZOZ);
        EXPECT_FALSE(d->insertPicture(f.data.filePath(QStringLiteral("kaputt.jpg")), false));
        EXPECT_TRUE(d->insertPicture(png, false));
        // its handles keep the logo's proportions, without Shift: the right edge dragged makes it higher too
        WpPagedView *view = d->findChild<WpPagedView *>(QStringLiteral("wpt"));
        ASSERT_TRUE(view);
        WpPictureSelection &selection = view->pictureSelection();
        // Selection has to succeed before the picture's handle rectangle in the viewport can be
        // read.
        ASSERT_TRUE(selection.select(WpPosition{-1, {0}, 0}));
        const QRect r = selection.viewportRect();
        ASSERT_FALSE(r.isEmpty());
        // From the middle of the right edge, dragged right by half the width: 200 pixels become
        // 300, and with the proportions kept the height grows from 100 to 150, so the stored ratio
        // stays 2.
        const QPoint from(r.right(), r.center().y()), to = from + QPoint(r.width() / 2, 0);
        for (const auto &[type, at] : {std::pair{QEvent::MouseButtonPress, from}, std::pair{QEvent::MouseMove, to},
                                       std::pair{QEvent::MouseButtonRelease, to}}) {
            // Press and move carry the left button in the held buttons, the release carries none,
            // as a real drag would.
            QMouseEvent e(type, at, view->viewport()->mapToGlobal(at), Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(view->viewport(), &e);
        }
        d->btSave->click();
    });
    EXPECT_TRUE(dlg.Execute());
    EXPECT_TRUE(f.ui.wasAsked(QStringLiteral("kaputt.jpg")));
    WpRichText saved;
    ASSERT_TRUE(saved.loadFromFile(f.doc.ZeugniskopfDatei));
    const std::vector<WpObjectRef> pictures = saved.document().textObjects(wpobjImage);
    ASSERT_EQ(pictures.size(), 1u);
    const WpTextObject &o = *pictures[0].object();
    EXPECT_GT(o.width, 4000); // 200 pixels at 96 dpi are 3000 twips, then widened by half
    EXPECT_NEAR(double(o.width) / o.height, 2.0, 0.02);
    ASSERT_TRUE(o.embedded.has_value());
    EXPECT_EQ(o.embedded->pictureFormat, QByteArray("PNG"));
    // U+FFFC, the object replacement character, stands for the picture in the plain text.
    EXPECT_EQ(saved.plainText().trimmed(), QStringLiteral("\uFFFCAlter Kopf")); // the picture stands before the text
}

TEST(ReportHeaderEditor, PreviewStoresTheEntriesFirst)
{
    HeaderFixture f;
    // the preview without pupil reads the editor's document
    GradeDocument g;
    g.ZeugniskopfDatei = f.doc.ZeugniskopfDatei;
    g.Zeugnisformular = f.doc.Zeugnisformular;
    // Without the own header the form's first-page header is printed, which is where the school
    // name is looked for.
    g.EigenerZeugniskopf = false;
    TfrmZeugniskopf dlg(g);
    QString previewText;
    kvtest::onNextModal<TfrmZeugniskopf>([&](TfrmZeugniskopf *d) {
        d->eSchulname1->setText(QStringLiteral("Grundschule Sonnenhof"));
        kvtest::onNextModal<TfrmPreviewZeugnis>([&](TfrmPreviewZeugnis *p) {
            // The body text alone is not enough: the paragraphs of the headers and footers are
            // added, because the name stands in the first-page header.
            previewText = p->document().plainText();
            // the school's name stands in the form's first-page header
            for (const WpElement &e : p->document().document().elements)
                for (const WpParagraph &par : e.paragraphs)
                    previewText += QLatin1Char('\n') + par.text();
            p->close();
        });
        // The preview runs before anything is saved; the editor is then closed with the close box,
        // yet the typed name is stored, so the preview must have stored it.
        d->btPreviewClick();
        d->reject();
    });
    EXPECT_FALSE(dlg.Execute());
    const QString stored = g.Schulname1;
    EXPECT_EQ(stored, QStringLiteral("Grundschule Sonnenhof"));
    EXPECT_TRUE(previewText.contains(QStringLiteral("Grundschule Sonnenhof")));
}

TEST(ReportHeaderEditor, GeneratedPatternHeadersAreReadableHeaders)
{
    // KV_PROGRAM_DIR is the program folder given at build time; the three generated headers must
    // be listed, load and hold text, and the logo header holds exactly one picture.
    const QStringList names = ReportHeaderFiles::patternList(QStringLiteral(KV_PROGRAM_DIR));
    for (const char *expected :
         {"Zeugniskopf_Schulname.skv", "Zeugniskopf_Logo_Adresse.skv", "Zeugniskopf_Grundschule.skv"}) {
        ASSERT_TRUE(names.contains(QString::fromUtf8(expected))) << expected;
        WpRichText rt;
        ASSERT_TRUE(rt.loadFromFile(QStringLiteral(KV_PROGRAM_DIR "/Zeugniskopf/") + QString::fromUtf8(expected)));
        EXPECT_FALSE(rt.plainText().trimmed().isEmpty()) << expected;
    }
    WpRichText logo;
    ASSERT_TRUE(logo.loadFromFile(QStringLiteral(KV_PROGRAM_DIR "/Zeugniskopf/Zeugniskopf_Logo_Adresse.skv")));
    EXPECT_EQ(logo.document().textObjects(wpobjImage).size(), 1u);
}

TEST(ReportHeaderEditor, DownloadShowsTheHeaderItInstalled)
{
    HeaderFixture f;
    TfrmZeugniskopf dlg(f.doc);
    // The download is replaced by a lambda that writes a new own header file; the previous runner
    // is saved and put back after Execute so later tests get the usual download.
    const FormDownload::Runner previous = FormDownload::setRunner(
        [&](QWidget *) { writeBytes(f.doc.ZeugniskopfDatei, headerBytes(QStringLiteral("Geladener Kopf"))); });
    QString shown;
    kvtest::onNextModal<TfrmZeugniskopf>([&](TfrmZeugniskopf *d) {
        d->btDownload->click();
        // Read right after the click: the editor must show the header the download wrote, not the
        // one it opened with.
        shown = d->document().plainText().trimmed();
        d->reject();
    });
    dlg.Execute();
    FormDownload::setRunner(previous);
    EXPECT_EQ(shown, QStringLiteral("Geladener Kopf"));
}

// The header is edited like a form: rulers beside the page, dotted table grid lines and formatting marks on
// screen, and a new table as large as the user asks.
TEST(ReportHeaderEditor, ViewHasRulersGridLinesMarksAndAsksForTheTableSize)
{
    HeaderFixture f;
    TfrmZeugniskopf dlg(f.doc);
    // The dialog is sized and shown so the rulers are laid out and can be visible.
    dlg.resize(900, 700);
    dlg.show();
    dlg.pgc->setCurrentWidget(dlg.tbsKopfZOZ);
    WpRuler *ruler = dlg.findChild<WpRuler *>(QStringLiteral("wpRuler"));
    WpVerticalRuler *vertical = dlg.findChild<WpVerticalRuler *>(QStringLiteral("wpVerticalRuler"));
    ASSERT_TRUE(ruler && vertical);
    EXPECT_TRUE(ruler->isVisible());
    EXPECT_TRUE(vertical->isVisible());
    EXPECT_EQ(dlg.view()->topWidget(), ruler);
    EXPECT_EQ(dlg.view()->leftWidget(), vertical);
    // the vertical ruler shows the caret's page: its paper and the top margin of the text
    const WpVerticalRuler::Scale s = vertical->scale();
    EXPECT_EQ(s.page, 0);
    // 16838 twips are 297 mm, the height of A4 paper.
    EXPECT_NEAR(s.paperHeight, 16838, 1);
    EXPECT_GT(s.pixelsPerTwip, 0);
    EXPECT_TRUE(dlg.view()->showTableGridLines());
    EXPECT_TRUE(dlg.view()->showFormattingMarks());

    dlg.view()->editor().insertText(QStringLiteral("Kopf"));
    dlg.view()->edited();
    // The insert-table dialog is answered with 3 columns and 4 rows instead of waiting for the
    // user.
    kvtest::onNextModal<WpInsertTableDialog>([](WpInsertTableDialog *d) {
        d->setColumns(3);
        d->setRows(4);
        d->accept();
    });
    dlg.tableCommand(WpTableCommands::InsertTable);
    const WpParagraph *table = nullptr;
    // The last table paragraph of the body is kept; its children are the rows and each row's
    // children its cells, hence 4 rows of 3 cells.
    for (const WpParagraph &p : dlg.document().document().body)
        if (p.isTable())
            table = &p;
    ASSERT_TRUE(table);
    ASSERT_EQ(table->children.size(), 4u);
    EXPECT_EQ(table->children[0].children.size(), 3u);
    // A picture of the dialog is saved only when KV_DIALOG_PICTURES names a folder.
    if (const QString pictures = qEnvironmentVariable("KV_DIALOG_PICTURES"); !pictures.isEmpty())
        dlg.grab().save(QDir(pictures).filePath(QStringLiteral("header-editor.png")));
    dlg.close();
}

// The right mouse button on the page: on the logo its own menu (to delete it), elsewhere the format menu where the
// mouse is. The view's rulers lie beside its page area, whose positions the menus go by.
TEST(ReportHeaderEditor, RightClickOpensThePictureMenuOnTheLogoAndTheFormatMenuAtTheMouse)
{
    HeaderFixture f;
    QImage logo(120, 120, QImage::Format_RGB32);
    logo.fill(Qt::darkGreen);
    const QString png = f.data.filePath(QStringLiteral("wappen.png"));
    ASSERT_TRUE(logo.save(png, "PNG"));
    TfrmZeugniskopf dlg(f.doc);
    dlg.resize(760, 560);
    dlg.show();
    dlg.pgc->setCurrentWidget(dlg.tbsKopfZOZ);
    ASSERT_TRUE(dlg.insertPicture(png, false));
    // Pending events are handled so the layout knows the picture's place before its rectangle is
    // read.
    QApplication::processEvents();
    QWidget *viewport = dlg.view()->viewport();
    ASSERT_GT(viewport->mapTo(dlg.view(), QPoint(0, 0)).x(), 0); // the vertical ruler stands left of the page area

    // just inside the logo's top left corner
    ASSERT_EQ(dlg.document().layout().pictures(0).size(), 1);
    const QRectF r = dlg.document().layout().pictures(0).at(0).rect;
    const QPoint onLogo = viewport->mapFromGlobal(dlg.view()->globalPosition(0, r.topLeft() + QPointF(90, 90)));
    kvtest::rightClick(viewport, onLogo);
    // The menu opened by the right click is the active popup.
    auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    ASSERT_TRUE(menu);
    EXPECT_NE(menu, dlg.formatMenu());
    QStringList items;
    for (QAction *a : menu->actions())
        items << a->text();
    EXPECT_TRUE(items.contains(QStringLiteral("Bild löschen"))) << items.join('|').toStdString();
    menu->close();

    // The middle of the viewport lies away from the logo, so the general format menu must open
    // there, at the global position of the click.
    const QPoint empty(viewport->width() / 2, viewport->height() / 2);
    kvtest::rightClick(viewport, empty);
    EXPECT_EQ(QApplication::activePopupWidget(), dlg.formatMenu());
    EXPECT_EQ(dlg.formatMenu()->pos(), viewport->mapToGlobal(empty));
    dlg.formatMenu()->close();
    dlg.close();
}

// A font size typed into the tool bar outside 6 to 96 points is named and taken back; a size in range goes to the
// marked text.
TEST(ReportHeaderEditor, ToolBarSizeOutsideTheRangeIsRefused)
{
    HeaderFixture f;
    TfrmZeugniskopf dlg(f.doc);
    dlg.resize(760, 560);
    dlg.show();
    dlg.pgc->setCurrentWidget(dlg.tbsKopfZOZ);
    WpEditor &editor = dlg.view()->editor();
    editor.insertText(QStringLiteral("Grundschule am See"));
    dlg.view()->edited();
    editor.selectAll();
    dlg.view()->edited(false);
    const double before = editor.characterAttributes().fontSizePt();
    auto *size = dlg.findChild<QComboBox *>(QStringLiteral("cbSize"));
    ASSERT_TRUE(size && size->lineEdit());
    // Count and shown text are kept to prove that a refused size neither changes the box nor adds
    // an entry to its list.
    const int listed = size->count();
    const QString shown = size->currentText();
    ASSERT_FALSE(shown.isEmpty());
    // Selects the box's text, types over it and presses Return, then gives the focus back to the
    // text so that leaving the box is handled too.
    auto typeSize = [&](const QString &text) {
        size->lineEdit()->setFocus();
        size->lineEdit()->selectAll();
        textedittest::typeText(size->lineEdit(), text);
        textedittest::pressKey(size->lineEdit(), Qt::Key_Return, QStringLiteral("\r"));
        QApplication::processEvents();
        dlg.view()->setFocus(); // back to the text: the box is left
        QApplication::processEvents();
    };

    // Too large, below 6 (0,5 with the German decimal comma) and no number at all.
    for (const QString &bad : {QStringLiteral("500"), QStringLiteral("0,5"), QStringLiteral("zwölf")}) {
        // Cleared for each input, so every message is checked for that input alone.
        f.ui.clear();
        typeSize(bad);
        EXPECT_TRUE(f.ui.wasAsked(QStringLiteral("Bitte geben Sie einen Schriftgrad zwischen 6 und 96 Punkt ein.")))
            << bad.toStdString();
        EXPECT_EQ(size->currentText(), shown) << bad.toStdString();
        EXPECT_EQ(size->count(), listed) << bad.toStdString();
        EXPECT_EQ(editor.characterAttributes().fontSizePt(), before) << bad.toStdString();
    }
    f.ui.clear();
    typeSize(QStringLiteral("14"));
    // A size in range asks nothing and goes to the selected text.
    EXPECT_TRUE(f.ui.asked().isEmpty());
    EXPECT_EQ(editor.characterAttributes().fontSizePt(), 14.0);
    dlg.close();
}
