// The exchange between two teachers through the dialogs: the subject teacher exports 20 of 28 pupils, the export
// is checked by Python, and the class teacher imports it with each option.
#include "ExchangeFixture.h"
#include "ModalHelper.h"
#include "TestSupport.h"

#include "core/KVProg.h"
#include "exchange/ExchangeCheckList.h"
#include "exchange/ExchangeImport.h"
#include "exchange/fDatenaustausch.h"
#include "exchange/fExportNotendateiXML.h"
#include "exchange/fImportNotendateiXML.h"
#include "exchange/fImportNotendateiZON.h"
#include "platform/system/MailClient.h"
#include "platform/ui/RecordingUi.h"

#include <QApplication>
#include <QCheckBox>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QThread>
#include <QWindow>
#include <qpa/qwindowsysteminterface.h>

#include <gtest/gtest.h>

using namespace kv;
using exchangetest::addPupil;
using exchangetest::classTeacher;
using exchangetest::makeTable;
using exchangetest::pupilName;
using exchangetest::subjectTeacher;

namespace {

// Writes an executable shell script into the temporary directory that stores each argument it
// gets, one per line, in mail-args.txt, and returns the script's path. Handed to
// MailClient::setProgram, it lets a test read what the mail step would have sent.
QString writeRecorder(const QTemporaryDir &dir)
{
    const QString script = dir.filePath(QStringLiteral("xdg-email"));
    QFile f(script);
    f.open(QIODevice::WriteOnly);
    // written under another name and moved, so the test never reads a half-written list
    f.write(QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$@\" > \"%1.tmp\" && mv \"%1.tmp\" \"%1\"\n")
                .arg(dir.filePath(QStringLiteral("mail-args.txt")))
                .toUtf8());
    f.close();
    // Without the owner's execute bit, starting the script as a program would fail and no argument
    // list would ever appear.
    f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
    return script;
}

} // namespace

TEST(ExchangeDialogs, TwoTeachersRoundTrip)
{
    QTemporaryDir dir;
    RecordingUi rec;
    // The mail program is set through a static call, so it is set back to an empty string at the
    // end of the test and later tests do not start this script.
    MailClient::setProgram(writeRecorder(dir));
    GradeDocument subject;
    subjectTeacher(subject);
    // A copy taken before the export, so that row 10 can be compared afterwards to show the export
    // leaves the open document's table as it was.
    const GradeTable before = subject.table();

    // Export 20 ticked pupils; the typed name ends in .txt and is written as .xml; mail on.
    rec.answerFile(dir.filePath(QStringLiteral("englisch.txt")));
    rec.answer(ResultOk);  // confirmation
    rec.answer(ResultYes); // mail question
    // The callback runs inside the dialog's modal loop. It checks the 28 pupils, ticks all of
    // them, then unticks indexes 20 to 27, which leaves the first 20 ticked.
    TfrmExportNotendateiXML exportDialog;
    kvtest::onNextModal<TfrmExportNotendateiXML>([](TfrmExportNotendateiXML *d) {
        EXPECT_EQ(d->clSchueler->count(), 28);
        EXPECT_EQ(d->clSchueler->item(0)->text(), QStringLiteral("Name01, Vorname"));
        d->btAuswahlAlle->click();
        for (int i = 20; i < 28; ++i)
            d->clSchueler->item(i)->setCheckState(Qt::Unchecked);
        d->cbEMail->setChecked(true);
        d->btnOK->click();
    });
    EXPECT_TRUE(exportDialog.Execute(subject, GradeFileEnvironment{}));
    const QString exported = dir.filePath(QStringLiteral("englisch.xml"));
    ASSERT_TRUE(QFileInfo::exists(exported));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("englisch.txt"))));
    // The queued answers are used in this order: the save dialog, the "gespeichert" confirmation,
    // then the mail question.
    ASSERT_GE(rec.asked().size(), 3);
    EXPECT_EQ(rec.asked().at(0).kind, RecordingUi::Kind::SaveFile);
    EXPECT_EQ(rec.asked().at(1).instruction, QStringLiteral("Notendatei XML gespeichert"));
    EXPECT_TRUE(rec.asked().at(1).content.contains(QStringLiteral("<b>englisch.xml</b>")));
    EXPECT_EQ(rec.asked().at(2).content, QStringLiteral("Möchten Sie die Notendatei als E-Mail-Anlage verschicken ?"));
    // The mail program runs as a separate process, so the test polls every 20 ms for up to 10 s.
    // Because the script renames a finished file, its existence means the list is complete.
    QDeadlineTimer deadline(10000);
    while (!QFileInfo::exists(dir.filePath(QStringLiteral("mail-args.txt"))) && !deadline.hasExpired())
        QThread::msleep(20);
    const QString mailArgs = QString::fromUtf8(kvtest::readFile(dir.filePath(QStringLiteral("mail-args.txt"))));
    EXPECT_TRUE(mailArgs.contains(QStringLiteral("Zeugnisnoten"))) << mailArgs.toStdString();
    EXPECT_TRUE(mailArgs.contains(exported)) << mailArgs.toStdString();
    EXPECT_TRUE(mailArgs.contains(QStringLiteral("Absender:  Frau Weber")));
    // the open file is untouched
    EXPECT_FALSE(subject.GradeFileModified());
    EXPECT_EQ(subject.table().rowTexts(10), before.rowTexts(10));

    // An independent reader sees 20 reports with both subjects and the full column table.
    const QString seen = exchangetest::python(
        QStringLiteral("import sys, xml.etree.ElementTree as ET\nr = ET.parse(sys.argv[1]).getroot()\n"
                       "zs = r.find('Zeugnisse').findall('Zeugnis')\n"
                       "print(len(zs), len(r.find('Z-Tabelle').findall('S')), r.find('PGC').text)\n"
                       "print(zs[19].find('Name').text, zs[19].find('Faecher').findall('Fach')[1].text)\n"
                       "print(zs[2].find('Faecher').findall('Fach')[0].get('AM'))"),
        {exported});
    // Worked through: 20 reports, 2 S entries and the PGC value; report index 19 is Name20 with
    // its second subject's text, whose quotes, ampersand and angle brackets come back as written;
    // the third report (i = 3) has AM = 1, which matches i % 3 == 0 in the loop below.
    EXPECT_EQ(seen, QStringLiteral("20 2 KVXZGD\nName20 Englischtext 20 für „Schüler“ & <Eltern>\n1\n"));

    // The class teacher imports with the options at start (all ticked): the missing EN column is added, the
    // texts are appended, the eight pupils not exported keep their cells.
    GradeDocument klasse;
    classTeacher(klasse);
    TfrmImportNotendateiXML importDialog;
    // Checks that 20 pupils and two fields are offered with the first field ticked, then runs the
    // import. Afterwards the cancel button reads "Fertig", and clicking it closes the dialog.
    kvtest::onNextModal<TfrmImportNotendateiXML>([](TfrmImportNotendateiXML *d) {
        EXPECT_EQ(d->lbSchuelerAnz->text(), QStringLiteral("Inhalt: 20 Schüler"));
        EXPECT_EQ(d->clImportFelder->count(), 2);
        EXPECT_EQ(d->clImportFelder->item(0)->checkState(), Qt::Checked);
        EXPECT_TRUE(d->btnExecute->isEnabled());
        d->btnExecute->click();
        EXPECT_EQ(d->btnCancel->text(), QStringLiteral("Fertig"));
        d->btnCancel->click();
    });
    // Execute returns false when the dialog is closed with that button, although the import has
    // already changed the document, as the checks below show.
    EXPECT_FALSE(importDialog.Execute(exported, klasse));
    const GradeTable &t = klasse.table();
    // 15 columns: the EN column missing from the class teacher's table was added, at index 14.
    ASSERT_EQ(t.colCount(), 15);
    EXPECT_EQ(t.text(14, rowFeldname), QStringLiteral("Note_EN"));
    for (int i = 1; i <= 28; ++i) {
        // Pupil i sits on row 3 + i, so the 28 pupils fill rows 4 to 31.
        const int r = 3 + i;
        SCOPED_TRACE(i);
        // Column 12 holds 3 for every pupil and is not touched by the import.
        EXPECT_EQ(t.text(12, r), QStringLiteral("3"));
        if (i <= 20) {
            // The grade cycles as 1 + i % 6, so i = 5 gives 6 and i = 6 gives 1. A mark is set for
            // every third pupil.
            EXPECT_EQ(t.text(14, r), QString::number(1 + i % 6));
            EXPECT_EQ(t.mark(14, r), i % 3 == 0 ? 1 : 0);
            const QString text = QStringLiteral("Englischtext %1 für „Schüler“ & <Eltern>").arg(i);
            // Pupil 1 already had "Alter Text", so the new text is appended after a line feed. The
            // other exported pupils get just the new text.
            EXPECT_EQ(t.text(13, r), i == 1 ? QStringLiteral("Alter Text\n") + text : text);
        } else {
            // Pupils 21 to 28 were not exported and keep empty cells.
            EXPECT_EQ(t.text(14, r), QString());
            EXPECT_EQ(t.text(13, r), QString());
        }
    }
    // 32 rows are the 4 rows above the pupils plus 28 pupils, so the import added no pupil.
    EXPECT_EQ(t.rowCount(), 32);
    EXPECT_TRUE(klasse.GradeFileModified());
    MailClient::setProgram(QString());
}

TEST(ExchangeDialogs, ExportCancelledWritesNothingAndMailOnlyWhenAsked)
{
    QTemporaryDir dir;
    RecordingUi rec;
    GradeDocument doc;
    subjectTeacher(doc);
    doc.Lehrer.clear();
    // An empty answer stands for the cancelled file dialog. Execute still returns true, only that
    // one question is asked, and the directory stays empty.
    rec.answerFile(QString()); // file dialog cancelled
    TfrmExportNotendateiXML d1;
    kvtest::onNextModal<TfrmExportNotendateiXML>([](TfrmExportNotendateiXML *d) { d->btnOK->click(); });
    EXPECT_TRUE(d1.Execute(doc, GradeFileEnvironment{}));
    ASSERT_EQ(rec.asked().size(), 1);
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());

    // No pupil ticked, mail ticked but answered No: the file holds no report, nothing is mailed.
    rec.clear();
    // The recorder is set before this export, so any mail launch would leave mail-args.txt behind.
    MailClient::setProgram(writeRecorder(dir));
    rec.answerFile(dir.filePath(QStringLiteral("leer")));
    rec.answer(ResultOk);
    // ResultNo is the answer to the mail question, after the confirmation was answered with
    // ResultOk.
    rec.answer(ResultNo);
    TfrmExportNotendateiXML d2;
    kvtest::onNextModal<TfrmExportNotendateiXML>([](TfrmExportNotendateiXML *d) {
        d->cbEMail->setChecked(true);
        d->btnOK->click();
    });
    d2.Execute(doc, GradeFileEnvironment{});
    EXPECT_TRUE(QFileInfo::exists(dir.filePath(QStringLiteral("leer.xml"))));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("mail-args.txt"))));
    MailClient::setProgram(QString());

    // "Klasse.zon" typed becomes "Klasse.xml": a file of that name is replaced only when the teacher says so
    const QString existing = dir.filePath(QStringLiteral("Klasse.xml"));
    ASSERT_TRUE(kvtest::writeFile(existing, "die offene Notendatei"));
    // No comes before Yes. Answered the other way round, the file would already be replaced before
    // the No case is checked.
    for (const int answer : {int(ResultNo), int(ResultYes)}) {
        rec.clear();
        rec.answerFile(dir.filePath(QStringLiteral("Klasse.zon")));
        // The first answer goes to the "replace?" question and the second to the save
        // confirmation.
        rec.answer(answer);
        rec.answer(ResultOk);
        TfrmExportNotendateiXML d3;
        kvtest::onNextModal<TfrmExportNotendateiXML>([](TfrmExportNotendateiXML *d) { d->btnOK->click(); });
        d3.Execute(doc, GradeFileEnvironment{});
        EXPECT_TRUE(rec.wasAsked(QStringLiteral("Die Datei \"%1\" ist bereits vorhanden.\nMöchten Sie sie ersetzen?")
                                     .arg(QDir::toNativeSeparators(existing))));
        // The old content survives exactly when the answer was No.
        EXPECT_EQ(kvtest::readFile(existing) == "die offene Notendatei", answer == ResultNo);
    }
}

// "alle" and "kein" clicked with the mouse leave the keyboard in the pupil list, so Enter then saves.
TEST(ExchangeDialogs, ExportQuickButtonsLeaveEnterToSave)
{
    RecordingUi rec;
    GradeDocument doc;
    subjectTeacher(doc);
    rec.answerFile(QString()); // the file dialog shows that "Speichern" ran; cancelled
    TfrmExportNotendateiXML dialog;
    QWidget *focusAfterClick = nullptr;
    kvtest::onNextModal<TfrmExportNotendateiXML>([&](TfrmExportNotendateiXML *d) {
        // The window is activated and the list given the focus first, so the test can see whether
        // the click moves the focus away from it.
        d->activateWindow();
        d->clSchueler->setFocus();
        QApplication::processEvents();
        QWindow *window = d->windowHandle();
        // Window system events take coordinates relative to the window, so the centre of the
        // "alle" button is mapped into the dialog.
        const QPointF at = d->btAuswahlAlle->mapTo(d, QPointF(d->btAuswahlAlle->rect().center()));
        const QPointF global = d->mapToGlobal(at);
        // as the window system delivers a click, so that the press gives the focus as a real one does
        QWindowSystemInterface::handleMouseEvent(window, at, global, Qt::LeftButton, Qt::LeftButton,
                                                 QEvent::MouseButtonPress);
        QWindowSystemInterface::handleMouseEvent(window, at, global, Qt::NoButton, Qt::LeftButton,
                                                 QEvent::MouseButtonRelease);
        QApplication::processEvents();
        // Recorded here, before Return is sent, so the check is about where the click left the
        // focus.
        focusAfterClick = d->focusWidget();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        // Return is sent to the focused widget. If it triggers "Speichern", the file dialog is
        // asked, gets the empty answer and counts as the one question checked at the end.
        QApplication::sendEvent(d->focusWidget(), &press);
        // If the dialog is still open, reject ends its modal loop so that Execute returns.
        if (d->isVisible())
            d->reject();
    });
    EXPECT_TRUE(dialog.Execute(doc, GradeFileEnvironment{}));
    EXPECT_EQ(focusAfterClick, dialog.clSchueler);
    // After "alle", every row of the pupil list is ticked.
    EXPECT_EQ(ExchangeCheckList::checkedRows(dialog.clSchueler).size(), dialog.clSchueler->count());
    EXPECT_EQ(rec.asked().size(), 1) << "the file dialog of Speichern";
}

TEST(ExchangeDialogs, ExportNeverReplacesTheOpenGradeFile)
{
    // The class's grade file is an XML file under the name the export proposes too; the teacher exports five
    // pupils and picks that name (or types it with another extension). The open file keeps all its pupils.
    QTemporaryDir dir;
    RecordingUi rec;
    GradeDocument doc;
    subjectTeacher(doc);
    const QString open = dir.filePath(QStringLiteral("Klasse.xml"));
    ASSERT_TRUE(kvtest::writeFile(open, "die offene Notendatei"));
    // Prog() is shared program state, so LastFile is saved here and restored at the end of the
    // test.
    const QString lastFile = Prog().LastFile;
    // Pointing LastFile at Klasse.xml makes that file the open grade file for the export.
    Prog().LastFile = open;
    for (const QString &typed :
         {open, dir.filePath(QStringLiteral("Klasse.zon")), dir.filePath(QStringLiteral("./Klasse.xml"))}) {
        SCOPED_TRACE(typed.toStdString());
        rec.clear();
        rec.answerFile(typed);
        rec.answer(ResultOk);
        TfrmExportNotendateiXML d;
        kvtest::onNextModal<TfrmExportNotendateiXML>([](TfrmExportNotendateiXML *d) {
            for (int i = 0; i < 5; ++i)
                d->clSchueler->item(i)->setCheckState(Qt::Checked);
            d->btnOK->click();
        });
        d.Execute(doc, GradeFileEnvironment{});
        // The refusal names only the file name, not the full path.
        EXPECT_TRUE(rec.wasAsked(QStringLiteral("Die Datei \"%1\" ist die geöffnete Notendatei und wird nicht durch "
                                                "die Weitergabedatei ersetzt.\n\nBitte wählen Sie einen anderen "
                                                "Dateinamen.")
                                     .arg(QStringLiteral("Klasse.xml"))));
        // No save confirmation appears, and the next check shows the open file's content is
        // unchanged.
        EXPECT_FALSE(rec.wasAsked(QStringLiteral("Notendatei XML gespeichert")));
        EXPECT_EQ(kvtest::readFile(open), "die offene Notendatei");
    }
    Prog().LastFile = lastFile;
}

TEST(ExchangeDialogs, ImportMessages)
{
    QTemporaryDir dir;
    RecordingUi rec;
    GradeDocument doc;
    classTeacher(doc);
    QFile f(dir.filePath(QStringLiteral("fremd.xml")));
    f.open(QIODevice::WriteOnly);
    // The PGC value differs from the KVXZGD value the export wrote above, so the file is read as
    // holding no usable data.
    f.write("<Zeugnisdaten><PGC>ANDERS</PGC><Halbjahr>1</Halbjahr></Zeugnisdaten>");
    f.close();
    TfrmImportNotendateiXML d1;
    EXPECT_FALSE(d1.Execute(f.fileName(), doc));
    ASSERT_EQ(rec.asked().size(), 1);
    EXPECT_EQ(rec.asked().at(0).title, QStringLiteral("Datenimport aus Notendatei"));
    EXPECT_EQ(rec.asked().at(0).instruction, QStringLiteral("Datei enthält keine verwendbaren Daten"));
    EXPECT_TRUE(rec.asked().at(0).content.endsWith(
        QStringLiteral("KVX Zensoria light kann Notendateien im XML- oder ZONX-Format einlesen, die mit KVX Zensoria "
                       "im Format erzeugt wurden.")));

    rec.clear();
    QFile z(dir.filePath(QStringLiteral("kaputt.zonx")));
    z.open(QIODevice::WriteOnly);
    // A .zonx file whose content cannot be read gets a different message from the one for foreign
    // XML.
    z.write("PK\x03\x04 kaputt");
    z.close();
    TfrmImportNotendateiXML d2;
    EXPECT_FALSE(d2.Execute(z.fileName(), doc));
    ASSERT_EQ(rec.asked().size(), 1);
    EXPECT_EQ(rec.asked().at(0).instruction, QStringLiteral("Einlesen nicht möglich"));
    EXPECT_EQ(rec.asked().at(0).content,
              QStringLiteral("Die ausgewählte Notendatei enthält keine gültigen Daten, oder das eingegebene Kennwort "
                             "ist ungültig."));

    rec.clear();
    TfrmImportNotendateiZON d3;
    // The grid-file dialog is given the XML file and refuses it with its own message.
    EXPECT_FALSE(d3.Execute(f.fileName(), doc, QStringLiteral("KVX-ZONoten_1")));
    ASSERT_EQ(rec.asked().size(), 1);
    EXPECT_EQ(rec.asked().at(0).content, QStringLiteral("Die ausgewälte Notendatei enthält keine gültigen Daten"));
    // The refused imports leave the document unmodified, still with its 14 columns.
    EXPECT_FALSE(doc.GradeFileModified());
    EXPECT_EQ(doc.table().colCount(), 14);
}

TEST(ExchangeDialogs, HubRunsBothCommands)
{
    int exports = 0, imports = 0;
    // Each callback only counts how often it runs, so each button is shown to start its command
    // exactly once.
    TfrmDatenaustausch hub([&] { ++exports; }, [&] { ++imports; });
    kvtest::onNextModal<TfrmDatenaustausch>([](TfrmDatenaustausch *d) {
        d->btExportZeugnisdatei->click();
        d->btImportZeugnisdatei->click();
        d->btnOK->click();
    });
    // OK closes the hub, and Execute returns true.
    EXPECT_TRUE(hub.Execute());
    EXPECT_EQ(exports, 1);
    EXPECT_EQ(imports, 1);
}
