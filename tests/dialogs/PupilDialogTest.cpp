// The pupil data dialog driven through its buttons, with every question answered by RecordingUi.
#include "DialogDriver.h"

#include "core/GradeDocument.h"
#include "mainwindow/fDaten.h"
#include "platform/system/MailClient.h"
#include "platform/ui/RecordingUi.h"

#include "TestSupport.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace kv;
using namespace dlgtest;

namespace {

// Each test gets its own document and a RecordingUi, which records the questions the dialog asks
// and returns queued answers. SetUp clears TfrmDaten's static Last values, since being static they
// would otherwise carry class, school type and level from one test's dialog into the next.
class PupilDialog : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TfrmDaten::LastKlasse.clear();
        TfrmDaten::LastSchulform.clear();
        TfrmDaten::LastStufe.clear();
        doc.ResetGradeTable();
    }

    // A class of two pupils; row 4 carries personal data with religion and nationality.
    void addPupils()
    {
        // Six rows, with the two pupils in rows 4 and 5; setText takes column, then row. Column 11
        // holds ten '#'-separated personal fields, of which the dialog edits the street (third),
        // postcode, town, mail and the two EB fields (ninth and tenth).
        GradeTable &t = doc.table();
        t.setRowCount(6);
        const QStringList a = {
            "7",           "RS",    "8",
            "8b",          "Meier", "Anna",
            "Meier, Anna", "W",     "03.04.2010",
            "Celle",       "",      "ev#deutsch#Am Markt 1#29221#Celle#05141#fax#anna@example.org#Eva Meier#"};
        const QStringList b = {"8", "RS", "8", "8b", "Schulz", "Ben", "Schulz, Ben", "m", "", "Hannover", "", ""};
        for (int c = 0; c < 12; ++c) {
            t.setText(c, 4, a[c]);
            t.setText(c, 5, b[c]);
        }
        t.applyStandardFixedCounts();
        t.setCurrentRow(4);
        // The document is marked unmodified so each test can tell whether the dialog changed it.
        doc.setModified(false);
    }

    // Runs Execute with a script and returns its result.
    bool run(TfrmDaten &dlg, std::function<void()> script)
    {
        // The script is queued before Execute starts its modal loop, so it runs once the dialog is
        // shown. Execute's result is returned.
        whenShown(&dlg, std::move(script));
        return dlg.Execute();
    }

    GradeDocument doc;
    RecordingUi ui;
};

TEST_F(PupilDialog, CreatesAClassFromAnEmptyTable)
{
    // Row 3 is current and no pupil exists yet, so the dialog opens on its information panel.
    doc.table().setCurrentRow(3);
    MailRequest sent;
    DataDialogHooks hooks;
    TfrmDaten dlg(doc, QStringLiteral("/tmp/forms"), hooks);
    bool infoFirst = false;
    QString infoText;
    bool presetKlasse = false;
    bool focusOnName = false;
    const bool ok = run(dlg, [&] {
        infoFirst = child<QWidget>(&dlg, "pnInfo")->isVisible() && !child<QWidget>(&dlg, "pnDaten")->isVisible();
        for (const QLabel *label : child<QWidget>(&dlg, "pnInfo")->findChildren<QLabel *>())
            infoText += label->text();
        // No pupil yet: deleting is refused with its notice.
        child<QToolButton>(&dlg, "btDelete")->click();

        // The first insert opens an empty pupil for typing.
        child<QToolButton>(&dlg, "btInsert")->click();
        typeInto(child<QLineEdit>(&dlg, "eKlasse"), "5a");
        choose(child<QComboBox>(&dlg, "eSchulform"), "GY");
        child<QComboBox>(&dlg, "eStufe")->setCurrentText("5");
        typeInto(child<QLineEdit>(&dlg, "eName"), " Adler ");
        typeInto(child<QLineEdit>(&dlg, "eVorname"), "Lena");
        choose(child<QComboBox>(&dlg, "eGeschlecht"), "W");
        typeInto(child<QLineEdit>(&dlg, "eGeburtsdatum"), "01022014");
        typeInto(child<QLineEdit>(&dlg, "eGeburtsort"), "Celle");
        // The '#' typed in the street is stored as a blank ("Weg 3 4"), since '#' separates the
        // personal fields in column 11.
        typeInto(child<QLineEdit>(&dlg, "eStrasse"), "Weg 3#4");
        typeInto(child<QLineEdit>(&dlg, "ePLZ"), "29221");
        typeInto(child<QLineEdit>(&dlg, "eOrt"), "Celle");
        typeInto(child<QLineEdit>(&dlg, "eEB1"), "Jana Adler");

        // The second insert writes Adler to row 4 and opens a new pupil. Class, school type and
        // level are taken over, and the focus goes to the name.
        child<QToolButton>(&dlg, "btInsert")->click();
        presetKlasse = child<QLineEdit>(&dlg, "eKlasse")->text() == "5a" &&
                       child<QComboBox>(&dlg, "eSchulform")->currentText() == "GY" &&
                       child<QComboBox>(&dlg, "eStufe")->currentText() == "5";
        focusOnName = dlg.focusWidget() == child<QLineEdit>(&dlg, "eName");
        typeInto(child<QLineEdit>(&dlg, "eName"), "Brandt");
        typeInto(child<QLineEdit>(&dlg, "eVorname"), "Tom");
        choose(child<QComboBox>(&dlg, "eGeschlecht"), "M");
        // OK writes Brandt to row 5. He has no birth date, so the empty date field's mask "  .  .
        // " is stored.
        child<QPushButton>(&dlg, "btnOK")->click();
    });

    EXPECT_TRUE(ok);
    EXPECT_TRUE(infoFirst);
    // the information names the menu the imports are really found in
    EXPECT_TRUE(infoText.contains(QStringLiteral("\"Datei > Daten importieren/exportieren\"")));
    EXPECT_TRUE(presetKlasse);
    EXPECT_TRUE(focusOnName);
    EXPECT_TRUE(doc.GradeFileModified());
    // Only the refused delete asked anything; the inserts and OK asked nothing.
    ASSERT_EQ(ui.asked().size(), 1);
    EXPECT_EQ(ui.asked()[0].content, QStringLiteral("Kein Schüler zum Löschen vorhanden"));

    const GradeTable &t = doc.table();
    ASSERT_EQ(t.rowCount(), 6);
    // " Adler " is stored trimmed and the pupil column is "name, first name". The typed "01022014"
    // becomes "01.02.2014". Column 0 stays empty.
    EXPECT_EQ(t.rowTexts(4), (QStringList{"", "GY", "5", "5a", "Adler", "Lena", "Adler, Lena", "W", "01.02.2014",
                                          "Celle", "", "##Weg 3 4#29221#Celle####Jana Adler#"}));
    EXPECT_EQ(t.rowTexts(5), (QStringList{"", "GY", "5", "5a", "Brandt", "Tom", "Brandt, Tom", "M", "  .  .    ", "",
                                          "", "#########"}));
    EXPECT_EQ(t.currentRow(), 5);
    EXPECT_EQ(TfrmDaten::LastKlasse, "5a");
}

TEST_F(PupilDialog, EditKeepsWhatTheDialogDoesNotShow)
{
    addPupils();
    TfrmDaten dlg(doc, QStringLiteral("/tmp/forms"));
    QString shownDate, shownStreet, caption, groupTitle;
    const bool ok = run(dlg, [&] {
        // displayText shows the field with its mask applied.
        shownDate = child<QLineEdit>(&dlg, "eGeburtsdatum")->displayText();
        shownStreet = child<QLineEdit>(&dlg, "eStrasse")->text();
        caption = dlg.windowTitle();
        groupTitle = child<QGroupBox>(&dlg, "gbFormular")->title();
        replaceText(child<QLineEdit>(&dlg, "eStrasse"), "Neue Str. 2");
        // The '#' inside the second guardian's name becomes a blank, so it cannot add an eleventh
        // personal field.
        replaceText(child<QLineEdit>(&dlg, "eEB2"), "Paul#Meier");
        child<QPushButton>(&dlg, "btnOK")->click();
    });
    EXPECT_TRUE(ok);
    EXPECT_EQ(shownDate, "03.04.2010");
    EXPECT_EQ(shownStreet, "Am Markt 1");
    // The caption counts pupils from 1: row 4 is the first, hence "[1]".
    EXPECT_EQ(caption, QStringLiteral(" Schüler  [1]"));
    EXPECT_EQ(groupTitle, QStringLiteral("Zeugnisformular für Anna "));
    // Personal fields the dialog leaves alone, such as the first two and the sixth and seventh,
    // come back as stored. Only the street and the tenth field changed.
    EXPECT_EQ(doc.table().text(11, 4),
              "ev#deutsch#Neue Str. 2#29221#Celle#05141#fax#anna@example.org#Eva Meier#Paul Meier");
}

TEST_F(PupilDialog, SteppingLoadsAndWritesBack)
{
    addPupils();
    // Row 4's date is stored without leading zeros so that its rewrite can be seen when the dialog
    // steps on.
    doc.table().setText(8, 4, "3.4.2010"); // without leading zeros
    TfrmDaten dlg(doc, QString());
    QString gender, nameGroup, group, beforeFirst, afterLast;
    run(dlg, [&] {
        // Already at the first pupil, Prior stays on Meier.
        child<QToolButton>(&dlg, "btPrior")->click(); // nothing before the first pupil
        beforeFirst = child<QLineEdit>(&dlg, "eName")->text();
        // Next writes row 4 back and loads row 5.
        child<QToolButton>(&dlg, "btNext")->click();
        // Row 5 stores "m". The list matches only exact text, so it shows "W".
        gender = child<QComboBox>(&dlg, "eGeschlecht")->currentText();
        nameGroup = child<QGroupBox>(&dlg, "gbFormular")->title();
        // With the first name emptied and "W" chosen, the group title no longer names the pupil
        // and says "diese Schülerin".
        replaceText(child<QLineEdit>(&dlg, "eVorname"), "");
        choose(child<QComboBox>(&dlg, "eGeschlecht"), "W");
        group = child<QGroupBox>(&dlg, "gbFormular")->title();
        // At the last pupil Next stays, so the caption still reads "[2]".
        child<QToolButton>(&dlg, "btNext")->click(); // nothing after the last pupil
        afterLast = dlg.windowTitle();
        dlg.close(); // the close box
    });
    EXPECT_EQ(beforeFirst, "Meier");
    EXPECT_EQ(gender, "W"); // "m" is not exactly "M"
    EXPECT_EQ(nameGroup, QStringLiteral("Zeugnisformular für Ben "));
    EXPECT_EQ(group, QStringLiteral("Zeugnisformular für diese Schülerin "));
    EXPECT_EQ(afterLast, QStringLiteral(" Schüler  [2]"));
    // Row 4 was written back when stepping on: the date got its leading zeros.
    EXPECT_EQ(doc.table().text(8, 4), "03.04.2010");
    // The close box also writes the shown pupil back and marks the file changed.
    EXPECT_EQ(doc.table().text(6, 5), "Schulz, ");
    // Columns 6, 7 and 8 of row 5 hold the pupil "Schulz, " made with the empty first name, the
    // chosen gender, and the empty date as its mask.
    EXPECT_EQ(doc.table().text(7, 5), "W");
    EXPECT_EQ(doc.table().text(8, 5), "  .  .    ");
    EXPECT_TRUE(doc.GradeFileModified());
    EXPECT_EQ(doc.table().currentRow(), 5);
}

TEST_F(PupilDialog, EmptyNameWritesNothing)
{
    addPupils();
    const QStringList before = doc.table().rowTexts(4);
    // Opening and closing without a change leaves the file unchanged.
    TfrmDaten unchanged(doc, QString());
    // Opening and closing without a change.
    run(unchanged, [&] { unchanged.close(); });
    EXPECT_FALSE(doc.GradeFileModified());

    TfrmDaten dlg(doc, QString());
    // With the name emptied, nothing is written for this pupil, neither on Next nor on close,
    // though the town was changed.
    const bool ok = run(dlg, [&] {
        replaceText(child<QLineEdit>(&dlg, "eName"), "");
        replaceText(child<QLineEdit>(&dlg, "eOrt"), "Hamburg");
        child<QToolButton>(&dlg, "btNext")->click();
        dlg.close();
    });
    // The close box ends the dialog, so Execute returns false.
    EXPECT_FALSE(ok);
    EXPECT_EQ(doc.table().rowTexts(4), before);
}

TEST_F(PupilDialog, DeleteAsksAndRemovesOnlyOnConfirmation)
{
    addPupils();
    // Queued answers are handed out in order: 101 for the first delete, which is cancelled, and
    // 100 for the second, which removes the pupil.
    ui.answer(101);
    ui.answer(100);
    TfrmDaten dlg(doc, QString());
    QString shownAfter;
    run(dlg, [&] {
        child<QToolButton>(&dlg, "btDelete")->click(); // "Abbrechen"
        child<QToolButton>(&dlg, "btDelete")->click(); // "Schüler löschen"
        shownAfter = child<QLineEdit>(&dlg, "eName")->text();
        dlg.close();
    });
    ASSERT_EQ(ui.asked().size(), 2);
    // The question asked for the cancelled delete is checked in full.
    const RecordingUi::Asked &q = ui.asked()[0];
    EXPECT_EQ(q.kind, RecordingUi::Kind::Task);
    EXPECT_EQ(q.title, ui.productName());
    EXPECT_EQ(q.icon, DialogIcon::Warning);
    EXPECT_EQ(q.instruction, QStringLiteral("Schüler löschen?"));
    EXPECT_EQ(q.content, QStringLiteral("Der Schüler  <B>Meier, Anna</B>  wird komplett gelöscht<br><br><b>Achtung:<br>"
                                        "Dieser Vorgang kann nicht rückgängig gemacht werden. Alle eingegebenen Noten "
                                        "sind anschließend gelöscht.</b>"));
    EXPECT_EQ(q.buttons, (QStringList{QStringLiteral("Schüler löschen"), QStringLiteral("Abbrechen")}));
    // No standard buttons are offered, only the two named ones.
    EXPECT_EQ(q.standardButtons, 0);
    // After the removal Schulz moves up into row 4 and is shown.
    EXPECT_EQ(doc.table().rowCount(), 5);
    EXPECT_EQ(doc.table().text(4, 4), "Schulz");
    EXPECT_EQ(shownAfter, "Schulz");
    EXPECT_TRUE(doc.GradeFileModified());
}

TEST_F(PupilDialog, MailGoesToPlainAddressesOnly)
{
    addPupils();
    QList<MailRequest> sent;
    DataDialogHooks hooks;
    // The hook records each mail instead of sending it and returns 0; no error is asked.
    hooks.sendMail = [&](const MailRequest &m) {
        sent.append(m);
        return 0;
    };
    TfrmDaten dlg(doc, QString(), hooks);
    bool focusOnMail = false;
    run(dlg, [&] {
        // The first send uses the mail address stored in the personal data.
        child<QToolButton>(&dlg, "btEmail")->click();
        // A display name in angle brackets plus a second address is no plain address. The mail
        // still goes out, but with an empty recipient.
        replaceText(child<QLineEdit>(&dlg, "eMail"), "Anna <anna@example.org>, x@y.de");
        child<QToolButton>(&dlg, "btEmail")->click();
        // An empty field sends nothing: it brings a message, one beep, and the focus back on the
        // mail field.
        replaceText(child<QLineEdit>(&dlg, "eMail"), "");
        child<QToolButton>(&dlg, "btEmail")->click();
        focusOnMail = dlg.focusWidget() == child<QLineEdit>(&dlg, "eMail");
        dlg.close();
    });
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(sent[0].subject, QStringLiteral("Post aus dem Schulbüro"));
    // The body greets and names the pupil as first name and name, then the class, with CRLF line
    // ends.
    EXPECT_EQ(sent[0].body, QStringLiteral("Hallo,\r\nAnna Meier, 8b\r\n"));
    EXPECT_EQ(sent[0].recipientAddress, "anna@example.org");
    EXPECT_TRUE(sent[0].attachment.isEmpty());
    EXPECT_TRUE(sent[0].showDialog);
    EXPECT_TRUE(sent[1].recipientAddress.isEmpty());
    ASSERT_EQ(ui.asked().size(), 1);
    EXPECT_EQ(ui.asked()[0].content, QStringLiteral("Keine E-Mailadresse angegeben"));
    EXPECT_EQ(ui.beeps(), 1);
    EXPECT_TRUE(focusOnMail);
}

TEST_F(PupilDialog, MailProgramGetsSeparateArguments)
{
    addPupils();
    QTemporaryDir dir;
    const QString out = dir.filePath("args.txt");
    const QString script = dir.filePath("mailer.sh");
    // The script writes each argument on its own line into a .tmp file and renames it, so the
    // output file appears only when complete.
    ASSERT_TRUE(kvtest::writeFile(
        script,
        QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$@\" > \"%1.tmp\" && mv \"%1.tmp\" \"%1\"\n").arg(out).toUtf8()));
    QFile::setPermissions(script, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // MailClient now starts this script as its mail program. The script runs apart from the test,
    // hence the polling below.
    MailClient::setProgram(script);
    TfrmDaten dlg(doc, QString());
    run(dlg, [&] {
        child<QToolButton>(&dlg, "btEmail")->click();
        dlg.close();
    });
    // Polls every 20 ms, for up to 10 seconds, until the output file appears.
    QDeadlineTimer deadline(10000);
    while (!QFile::exists(out) && !deadline.hasExpired())
        QThread::msleep(20);
    // Subject and address arrive as separate arguments, each on its own line.
    const QStringList args = QString::fromUtf8(kvtest::readFile(out)).split('\n');
    EXPECT_TRUE(args.contains(QStringLiteral("Post aus dem Schulbüro")));
    EXPECT_TRUE(args.contains(QStringLiteral("anna@example.org")));

    // A mail program that cannot be started is reported.
    MailClient::setProgram(dir.filePath("missing"));
    TfrmDaten again(doc, QString());
    run(again, [&] {
        child<QToolButton>(&again, "btEmail")->click();
        again.close();
    });
    // The program is reset before the assertions, so a failing assertion cannot leave later tests
    // with the unstartable program.
    MailClient::setProgram(QString());
    ASSERT_EQ(ui.asked().size(), 1);
    // Only the start is compared; the rest of the message carries the reason.
    EXPECT_TRUE(ui.asked()[0].content.startsWith(QStringLiteral("Fehler beim Sendern der E-Mail (")));
}

TEST_F(PupilDialog, OwnFormIsChosenRelativeToTheFormsFolder)
{
    addPupils();
    // Column 10 holds the pupil's own form, relative to the forms folder and with backslashes. The
    // label shows only the file name.
    doc.table().setText(10, 4, "NI\\Alt.zoz");
    doc.Zeugnisformular = "/forms/NI/Klasse.zoz";
    FormChoiceRequest seen;
    DataDialogHooks hooks;
    // The hook keeps the request it was given, then answers as a user who picked a form and a
    // school type.
    hooks.chooseForm = [&](FormChoiceRequest &r) {
        seen = r;
        r.fileName = "/forms/NI/RS/Jahr.zoz";
        r.schoolType = "RS";
        return true;
    };
    TfrmDaten dlg(doc, QStringLiteral("/forms"), hooks);
    QString before, after, cleared;
    bool deleteVisible = true;
    run(dlg, [&] {
        before = child<QLabel>(&dlg, "eFormular")->text();
        child<QPushButton>(&dlg, "btFormularauswahl")->click();
        after = child<QLabel>(&dlg, "eFormular")->text();
        child<QPushButton>(&dlg, "btnOK")->click();
    });
    EXPECT_EQ(before, "Alt.zoz");
    EXPECT_EQ(after, "Jahr.zoz");
    // The request carries the form extension without a dot and the class form as the current one.
    EXPECT_EQ(seen.formExt, "zoz");
    EXPECT_EQ(seen.current, "/forms/NI/Klasse.zoz");
    // The school type returned by the hook goes to FormularFilter.
    EXPECT_EQ(doc.FormularFilter, "RS");
    // The chosen path is stored relative to "/forms" with backslashes: "/forms/NI/RS/Jahr.zoz"
    // becomes "NI\\RS\\Jahr.zoz".
    EXPECT_EQ(doc.table().text(10, 4), "NI\\RS\\Jahr.zoz");

    // Removing the own form falls back to the class form.
    TfrmDaten dlg2(doc, QStringLiteral("/forms"), hooks);
    run(dlg2, [&] {
        // dlg2 opens on the own form stored by the first dialog.
        child<QToolButton>(&dlg2, "btDeleteEFormular")->click();
        cleared = child<QLabel>(&dlg2, "eFormular")->text();
        deleteVisible = child<QToolButton>(&dlg2, "btDeleteEFormular")->isVisible();
        child<QPushButton>(&dlg2, "btnOK")->click();
    });
    EXPECT_EQ(cleared, "Standardformular der Klasse");
    EXPECT_FALSE(deleteVisible);
    // Column 10 is emptied when the own form is removed.
    EXPECT_EQ(doc.table().text(10, 4), "");
}

TEST_F(PupilDialog, UnconnectedButtonsAreDisabled)
{
    addPupils();
    TfrmDaten dlg(doc, QString());
    // Without hooks these buttons are disabled right after construction, before Execute.
    EXPECT_FALSE(child<QPushButton>(&dlg, "btFormularauswahl")->isEnabled());
    EXPECT_FALSE(child<QToolButton>(&dlg, "btFremdsprache")->isEnabled());
}

} // namespace

// A birth date the date field cannot show (a year of two digits, a note instead of a date) survives opening and
// closing the dialog; a date that fits is shown and written in the field's form, an empty one as the empty field.
TEST_F(PupilDialog, BirthDateTheFieldCannotShowIsKept)
{
    addPupils();
    const struct
    {
        const char *stored;
        const char *written;
    } cases[] = {{"1.2.2010", "01.02.2010"},  {"03.04.2010", "03.04.2010"}, {"", "  .  .    "},
                 {"1.2.10", "1.2.10"},        {"unbekannt", "unbekannt"},   {"2010-04-03", "2010-04-03"},
                 {"31.02.2014", "31.02.2014"}};
    // Each case stores a date in row 4 and leaves with OK. A date that fits the mask is written
    // back in full, so "1.2.2010" becomes "01.02.2010". A two-digit year, a note, an ISO date or
    // the impossible 31.02.2014 was not typed and is kept as stored. An empty date becomes the
    // mask.
    for (const auto &c : cases) {
        doc.table().setText(spGeburtstag, 4, QString::fromUtf8(c.stored));
        doc.table().setCurrentRow(4);
        TfrmDaten dlg(doc, QString());
        run(dlg, [&] { child<QPushButton>(&dlg, "btnOK")->click(); });
        EXPECT_EQ(doc.table().text(spGeburtstag, 4), QString::fromUtf8(c.written)) << c.stored;
    }
    // A date typed over a kept text replaces it.
    doc.table().setText(spGeburtstag, 4, QStringLiteral("unbekannt"));
    doc.table().setCurrentRow(4);
    TfrmDaten dlg(doc, QString());
    run(dlg, [&] {
        // A real date typed over a kept note replaces it.
        replaceText(child<QLineEdit>(&dlg, "eGeburtsdatum"), "05.06.2011");
        child<QPushButton>(&dlg, "btnOK")->click();
    });
    EXPECT_EQ(doc.table().text(spGeburtstag, 4), QStringLiteral("05.06.2011"));
}

// A date typed the way it is written, with its dots, lands in the table as the report prints it: day and month with
// two digits and the year with four, never with the blanks the date field leaves where a digit was skipped.
TEST_F(PupilDialog, TypedBirthDateIsWrittenInFull)
{
    addPupils();
    const struct
    {
        const char *typed;
        const char *written;
    } cases[] = {{"1.2.2010", "01.02.2010"},
                 {"01022010", "01.02.2010"},
                 {"3.11.2009", "03.11.2009"},
                 {"3.11.09", "03.11.2009"},
                 {"", "  .  .    "}};
    for (const auto &c : cases) {
        // Each case starts from a stored full date, which the typing replaces.
        doc.table().setText(spGeburtstag, 4, QStringLiteral("05.06.2011"));
        doc.table().setCurrentRow(4);
        TfrmDaten dlg(doc, QString());
        QString shownAfterTab;
        run(dlg, [&] {
            // The window is activated and pending events processed first, so the focus and the Tab
            // key reach the date field.
            dlg.activateWindow();
            QApplication::processEvents();
            QLineEdit *date = child<QLineEdit>(&dlg, "eGeburtsdatum");
            replaceText(date, QString::fromLatin1(c.typed));
            // Tab leaves the field, whose display then shows the completed date: "3.11.09" expands
            // to "03.11.2009".
            sendKey(date, Qt::Key_Tab);
            shownAfterTab = date->displayText();
            child<QPushButton>(&dlg, "btnOK")->click();
        });
        EXPECT_EQ(doc.table().text(spGeburtstag, 4), QString::fromLatin1(c.written)) << c.typed;
        EXPECT_EQ(shownAfterTab, QString::fromLatin1(c.written)) << c.typed;
    }
    // None of these dates made the dialog ask anything.
    EXPECT_TRUE(ui.asked().isEmpty());
}

// Text pasted from a spreadsheet cell brings a line break, a row of cells tabs: each field keeps one line of text,
// the birthplace (written as typed, not trimmed) included.
TEST_F(PupilDialog, PastedFieldsKeepToOneLine)
{
    addPupils();
    doc.table().setCurrentRow(4);
    TfrmDaten dlg(doc, QString());
    run(dlg, [&] {
        const struct
        {
            const char *field;
            const char *pasted;
        } pastes[] = {{"eGeburtsort", "Celle\r\n"},
                      {"eName", "Meier\n"},
                      {"eVorname", "Anna\tMaria"},
                      {"eStrasse", "Am Markt 1\r\nHinterhaus"}};
        for (const auto &p : pastes) {
            QLineEdit *edit = child<QLineEdit>(&dlg, p.field);
            // Each paste puts text on the clipboard, selects the whole field and sends Ctrl+V,
            // replacing the field's content.
            QApplication::clipboard()->setText(QString::fromLatin1(p.pasted));
            edit->setFocus();
            edit->selectAll();
            QKeyEvent press(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier);
            QApplication::sendEvent(edit, &press);
        }
        child<QPushButton>(&dlg, "btnOK")->click();
    });
    const GradeTable &t = doc.table();
    // A trailing CRLF is dropped, and a tab or an inner line break becomes a blank.
    EXPECT_EQ(t.text(spGeburtsort, 4), QStringLiteral("Celle"));
    EXPECT_EQ(t.text(spName, 4), QStringLiteral("Meier"));
    EXPECT_EQ(t.text(spVorname, 4), QStringLiteral("Anna Maria"));
    // The pupil column is rebuilt from the pasted name and first name.
    EXPECT_EQ(t.text(spSchueler, 4), QStringLiteral("Meier, Anna Maria"));
    EXPECT_EQ(doc.GetPersonalField(4, QStringLiteral("Strasse")), QStringLiteral("Am Markt 1 Hinterhaus"));
}

// A school type typed in small letters is written as the list spells it, whether the field is left with Enter or
// with Tab; a type the list does not know stays as typed.
TEST_F(PupilDialog, TypedSchoolTypeIsWrittenAsTheListSpellsIt)
{
    addPupils();
    const struct
    {
        const char *typed;
        const char *written;
    } cases[] = {{"gy", "GY"}, {"fös", "FÖS"}, {"igs", "IGS"}, {"Abc", "Abc"}};
    for (const auto &c : cases) {
        doc.table().setCurrentRow(4);
        TfrmDaten dlg(doc, QString());
        run(dlg, [&] {
            auto *box = child<QComboBox>(&dlg, "eSchulform");
            // Each case types into the editable school type list, leaves with Tab, and takes OK.
            typeKeys(box, QString::fromUtf8(c.typed));
            sendKey(box->lineEdit(), Qt::Key_Tab);
            child<QPushButton>(&dlg, "btnOK")->click();
        });
        // "fös" becomes "FÖS", so matching against the list covers umlauts too. "Abc" is not in
        // the list and stays as typed.
        EXPECT_EQ(doc.table().text(spSchulform, 4), QString::fromUtf8(c.written)) << c.typed;
    }
}

// A gender the list cannot show is shown as "W" and kept as it is when the dialog is left with OK; chosen anew,
// the list's gender is written. An empty gender becomes the list's "W", as for a pupil entered here.
TEST_F(PupilDialog, GenderTheListCannotShowIsKept)
{
    addPupils();
    const struct
    {
        const char *stored;
        const char *choice; // nullptr: left as shown
        const char *written;
    } cases[] = {{"m", nullptr, "m"}, {"weiblich", nullptr, "weiblich"},
                 {"m", "M", "M"},     {"", nullptr, "W"},
                 {"M", nullptr, "M"}, {"W", "M", "M"}};
    for (const auto &c : cases) {
        // The gender of row 5 is set for each case.
        doc.table().setText(spGeschlecht, 5, QString::fromUtf8(c.stored));
        doc.table().setCurrentRow(5);
        TfrmDaten dlg(doc, QString());
        QString shown;
        run(dlg, [&] {
            shown = child<QComboBox>(&dlg, "eGeschlecht")->currentText();
            if (c.choice)
                choose(child<QComboBox>(&dlg, "eGeschlecht"), c.choice);
            child<QPushButton>(&dlg, "btnOK")->click();
        });
        // Only an exact "M" is shown as M; anything else, including empty and lower-case text,
        // shows as W.
        EXPECT_EQ(shown, QString::fromUtf8(c.stored) == QLatin1String("M") ? "M" : "W") << c.stored;
        // An untouched gender is kept as stored, except an empty one, which becomes W. A chosen
        // entry replaces it.
        EXPECT_EQ(doc.table().text(spGeschlecht, 5), QString::fromUtf8(c.written)) << c.stored << " " << c.written;
    }
}

// A typed birth date must name a real day: leaving the pupil by any way is refused with a message and the focus
// back on the field until the date is mended or cleared.
TEST_F(PupilDialog, ImpossibleBirthDateIsRefused)
{
    addPupils();
    TfrmDaten dlg(doc, QString());
    int rowAfterStep = 0;
    bool stayedOpen = false;
    bool focusOnDate = false;
    const bool ok = run(dlg, [&] {
        QLineEdit *date = child<QLineEdit>(&dlg, "eGeburtsdatum");
        // "31022014" fills the mask as 31.02.2014, which is no real day.
        replaceText(date, "31022014");
        // Next, Insert, OK and close are each refused with a message, four in all, and the pupil
        // stays in row 4.
        child<QToolButton>(&dlg, "btNext")->click();
        rowAfterStep = dlg.currentRow();
        child<QToolButton>(&dlg, "btInsert")->click();
        child<QPushButton>(&dlg, "btnOK")->click();
        dlg.close();
        stayedOpen = dlg.isVisible();
        focusOnDate = dlg.focusWidget() == date;
        // "3102" fills only day and month; the fifth message quotes "31.02.".
        replaceText(date, "3102");
        child<QPushButton>(&dlg, "btnOK")->click();
        // A real day is accepted and OK closes the dialog, so ok is true.
        replaceText(date, "28022014");
        child<QPushButton>(&dlg, "btnOK")->click();
    });
    EXPECT_TRUE(ok);
    EXPECT_EQ(rowAfterStep, 4);
    EXPECT_TRUE(stayedOpen);
    EXPECT_TRUE(focusOnDate);
    EXPECT_EQ(doc.table().rowCount(), 6) << "no pupil was inserted";
    ASSERT_EQ(ui.asked().size(), 5);
    EXPECT_EQ(ui.asked()[0].content,
              QStringLiteral("Das Geburtsdatum \"31.02.2014\" ist kein gültiges Datum.\n\nBitte geben Sie einen Tag "
                             "ein, den es gibt, in der Form TT.MM.JJJJ (zum Beispiel 28.02.2014)."));
    EXPECT_TRUE(ui.asked()[4].content.startsWith(QStringLiteral("Das Geburtsdatum \"31.02.\"")));
    EXPECT_EQ(doc.table().text(spGeburtstag, 4), QStringLiteral("28.02.2014"));

    // A date typed over a stored text that is none must be a date as well; clearing it is allowed.
    doc.table().setText(spGeburtstag, 4, QStringLiteral("unbekannt"));
    doc.table().setCurrentRow(4);
    ui.clear();
    TfrmDaten again(doc, QString());
    run(again, [&] {
        QLineEdit *date = child<QLineEdit>(&again, "eGeburtsdatum");
        replaceText(date, "irgendwann");
        child<QPushButton>(&again, "btnOK")->click();
        replaceText(date, "");
        child<QPushButton>(&again, "btnOK")->click();
    });
    EXPECT_EQ(ui.asked().size(), 1);
    EXPECT_EQ(doc.table().text(spGeburtstag, 4), QString());
}

// Page Down in a list field steps to the next pupil and leaves the list's value alone.
TEST_F(PupilDialog, PageKeysInListsStepThroughPupils)
{
    addPupils();
    // Each of the three lists is checked in turn with a fresh dialog on row 4.
    for (const char *name : {"eGeschlecht", "eSchulform", "eStufe"}) {
        doc.table().setCurrentRow(4);
        TfrmDaten dlg(doc, QString());
        int rowAfterPageDown = -1;
        run(dlg, [&] {
            auto *box = child<QComboBox>(&dlg, name);
            // An editable list takes keys in its line edit; the others take them directly.
            QWidget *target = box->lineEdit() ? static_cast<QWidget *>(box->lineEdit()) : box;
            target->setFocus();
            QKeyEvent press(QEvent::KeyPress, Qt::Key_PageDown, Qt::NoModifier);
            QApplication::sendEvent(target, &press);
            rowAfterPageDown = dlg.currentRow();
            dlg.close();
        });
        // PageDown moved to row 5. Row 4's gender, school type and level stay as stored, so the
        // key did not change the list's value on the way.
        EXPECT_EQ(rowAfterPageDown, 5) << name;
        EXPECT_EQ(doc.table().text(spGeschlecht, 4), QStringLiteral("W")) << name;
        EXPECT_EQ(doc.table().text(spSchulform, 4), QStringLiteral("RS")) << name;
        EXPECT_EQ(doc.table().text(spStufe, 4), QStringLiteral("8")) << name;
    }
}
