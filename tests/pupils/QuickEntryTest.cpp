// The quick pupil entry: what typed cells become, pasted tables, the class for all, and the transfer into the
// grade table with its questions.
#include "ModalHelper.h"
#include "PupilFixture.h"
#include "WidgetInput.h"

#include "core/Kvdate.h"
#include "exchange/QuickPupilEntry.h"
#include "exchange/fSchnelleingabeSchueler.h"
#include "platform/ui/RecordingUi.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTableWidget>

using namespace kv;
using pupiltest::makeClass;
using pupiltest::pupilRow;

namespace {

TEST(QuickEntry, TypedGenderAndBirthDate)
{
    const struct
    {
        const char *typed;
        const char *gender;
        const char *date;
    } cases[] = {
        {"w", "W", ""},          {"W", "W", ""},
        {"x", "M", ""},          {"m", "M", ""},
        {"", "M", ""},           {"5.8.1997", "M", "05.08.1997"},
        {"irgendwann", "M", ""}, {"05.08.97", "M", "05.08.1997"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(QuickPupilEntry::normaliseGender(QString::fromUtf8(c.typed)), QLatin1String(c.gender)) << c.typed;
        EXPECT_EQ(QuickPupilEntry::normaliseBirthDate(QString::fromUtf8(c.typed)), QLatin1String(c.date)) << c.typed;
    }
}

// Typing into the table: the editor's text is normalised when it is left, and Enter moves on to the next cell.
TEST(QuickEntry, EnterLeavesTheEditorAndMovesOn)
{
    RecordingUi ui;
    TfrmSchnelleingabeSchueler window;
    window.show();
    QTableWidget *sg = window.sg;
    const auto type = [&](int row, int col, const QString &text) {
        sg->setCurrentCell(row, col);
        sg->edit(sg->model()->index(row, col));
        auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        if (!editor)
            editor = sg->viewport()->findChild<QLineEdit *>();
        ASSERT_NE(editor, nullptr);
        editor->setText(text);
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(editor, &enter);
        QApplication::processEvents();
    };
    type(0, QuickPupilEntry::Geschlecht, QStringLiteral("w"));
    EXPECT_EQ(sg->item(0, QuickPupilEntry::Geschlecht)->text(), QStringLiteral("W"));
    EXPECT_EQ(sg->currentColumn(), QuickPupilEntry::Geburtsdatum);
    type(0, QuickPupilEntry::Geburtsdatum, QStringLiteral("5.8.1997"));
    EXPECT_EQ(sg->item(0, QuickPupilEntry::Geburtsdatum)->text(), QStringLiteral("05.08.1997"));
    type(1, QuickPupilEntry::Geburtsdatum, QStringLiteral("gestern"));
    EXPECT_EQ(sg->item(1, QuickPupilEntry::Geburtsdatum)->text(), QString());
    // a day no calendar has is kept as typed and refused with a message
    EXPECT_FALSE(ui.wasAsked(BirthDateRefusedText(QStringLiteral("31.02.2014"))));
    type(2, QuickPupilEntry::Geburtsdatum, QStringLiteral("31.02.2014"));
    EXPECT_EQ(sg->item(2, QuickPupilEntry::Geburtsdatum)->text(), QStringLiteral("31.02.2014"));
    EXPECT_TRUE(ui.wasAsked(BirthDateRefusedText(QStringLiteral("31.02.2014"))));
    type(98, QuickPupilEntry::Geburtsort, QStringLiteral("Celle"));
    EXPECT_EQ(sg->currentRow(), 99);
    EXPECT_EQ(sg->rowCount(), 101);
}

// Ctrl+Delete and Ctrl+Insert delete and insert rows while a cell's editor is open, as it nearly always is; the
// editor took them as its own keys and the rows stayed.
TEST(QuickEntry, RowsAreDeletedAndInsertedWithTheKeyboardWhileACellIsEdited)
{
    RecordingUi ui;
    TfrmSchnelleingabeSchueler window;
    window.show();
    QTableWidget *sg = window.sg;
    for (int r = 0; r < 3; ++r)
        sg->setItem(r, QuickPupilEntry::Name, new QTableWidgetItem(QString(QChar(u'A' + r))));
    const auto name = [&](int r) {
        return sg->item(r, QuickPupilEntry::Name) ? sg->item(r, QuickPupilEntry::Name)->text() : QString();
    };
    const auto editorOn = [&](int row) {
        sg->setCurrentCell(row, QuickPupilEntry::Vorname); // the cell's editor opens with it
        QLineEdit *editor = nullptr;
        for (QLineEdit *e : sg->viewport()->findChildren<QLineEdit *>())
            if (e->isVisible())
                editor = e;
        return editor;
    };
    const int rows = sg->rowCount();

    QLineEdit *editor = editorOn(1);
    ASSERT_NE(editor, nullptr);
    editor->setText(QStringLiteral("Bea"));
    kvtest::keyClick(editor, Qt::Key_Delete, Qt::ControlModifier);
    QApplication::processEvents();
    EXPECT_EQ(sg->rowCount(), rows - 1);
    EXPECT_EQ(name(0), QStringLiteral("A"));
    EXPECT_EQ(name(1), QStringLiteral("C"));

    editor = editorOn(1);
    ASSERT_NE(editor, nullptr);
    kvtest::keyClick(editor, Qt::Key_Insert, Qt::ControlModifier);
    QApplication::processEvents();
    EXPECT_EQ(sg->rowCount(), rows);
    EXPECT_EQ(name(1), QString());
    EXPECT_EQ(name(2), QStringLiteral("C"));
}

// A birth date that is no real day, refused when it was typed, is not transferred either: "Übernehmen" names it,
// puts the cursor on it and changes nothing, until the day is corrected. The pupil came into the grade table with
// the date "31.02.2014".
TEST(QuickEntry, TransferRefusesABirthDateThatIsNoRealDay)
{
    RecordingUi ui;
    GradeDocument doc;
    makeClass(doc);
    const int before = doc.PupilCount();
    kvtest::onNextModal<TfrmSchnelleingabeSchueler>([&](TfrmSchnelleingabeSchueler *w) {
        QTableWidget *sg = w->sg;
        const auto visibleEditor = [&] {
            QLineEdit *editor = nullptr;
            for (QLineEdit *e : sg->viewport()->findChildren<QLineEdit *>())
                if (e->isVisible())
                    editor = e;
            return editor;
        };
        const auto openEditor = [&](int col) {
            sg->setCurrentCell(3, col); // the cell's editor opens with it, unless the cell was current already
            if (!visibleEditor())
                sg->edit(sg->model()->index(3, col));
            return visibleEditor();
        };
        const auto type = [&](int col, const QString &text) {
            QLineEdit *editor = openEditor(col);
            ASSERT_NE(editor, nullptr);
            editor->setText(text);
            kvtest::keyClick(editor, Qt::Key_Return);
            QApplication::processEvents();
        };
        type(QuickPupilEntry::Name, QStringLiteral("Abel"));
        type(QuickPupilEntry::Vorname, QStringLiteral("Anna"));
        type(QuickPupilEntry::Geburtsdatum, QStringLiteral("31.02.2014"));
        ui.clear();
        sg->setCurrentCell(0, 0);
        kvtest::mouseClick(w->btnOK, Qt::LeftButton, {}, w->btnOK->rect().center());
        EXPECT_EQ(ui.asked().size(), 1);
        EXPECT_TRUE(ui.wasAsked(BirthDateRefusedText(QStringLiteral("31.02.2014"))));
        EXPECT_EQ(sg->currentRow(), 3);
        EXPECT_EQ(sg->currentColumn(), QuickPupilEntry::Geburtsdatum);
        EXPECT_EQ(doc.PupilCount(), before);

        // typed and, with its editor still open, "Übernehmen" clicked: the refusal is shown once
        QLineEdit *open = openEditor(QuickPupilEntry::Geburtsdatum);
        ASSERT_NE(open, nullptr);
        open->setFocus();
        open->setText(QStringLiteral("30.02.2014"));
        ui.clear();
        w->btnOK->setFocus(Qt::MouseFocusReason); // the press takes the focus from the editor, which commits
        kvtest::mouseClick(w->btnOK, Qt::LeftButton, {}, w->btnOK->rect().center());
        QApplication::processEvents();
        EXPECT_EQ(ui.asked().size(), 1);
        EXPECT_TRUE(ui.wasAsked(BirthDateRefusedText(QStringLiteral("30.02.2014"))));
        EXPECT_EQ(doc.PupilCount(), before);

        type(QuickPupilEntry::Geburtsdatum, QStringLiteral("28.02.2014"));
        ui.answer(100);
        kvtest::mouseClick(w->btnOK, Qt::LeftButton, {}, w->btnOK->rect().center());
        w->btnCancel->click();
    });
    TfrmSchnelleingabeSchueler window;
    window.Execute(doc);
    EXPECT_TRUE(ui.allAnswersUsed());
    ASSERT_EQ(doc.PupilCount(), before + 1);
    EXPECT_EQ(doc.table().text(spGeburtstag, doc.table().rowCount() - 1), QStringLiteral("28.02.2014"));
}

TEST(QuickEntry, TransferUpdatesTheSamePupilAndAddsOthers)
{
    GradeDocument doc;
    makeClass(doc);
    doc.Zeugnisformular = QStringLiteral("ZNI Zeugnis GS 3-4.kvt");
    const QList<QStringList> rows{{"3a", " Abel ", "Anna", "weiblich", "5.8.1997", "Celle"},
                                  {"3a", "Ohne", "", "m", "", ""},
                                  {"3a", "Brandt", "Ben", "m", "", "Peine"}};
    EXPECT_EQ(QuickPupilEntry::transfer(doc, rows), 2);
    EXPECT_TRUE(doc.GradeFileModified());
    EXPECT_EQ(pupilRow(doc, 4), QStringLiteral("||3|3a|Abel|Anna|Abel, Anna|WEIBLICH|5.8.1997|Celle||"));
    EXPECT_EQ(doc.table().text(13, 5), QStringLiteral("Englisch"));

    doc.table().setText(spSNR, 5, QStringLiteral("4"));
    doc.table().setText(spPersonaldaten, 5, QStringLiteral("EV"));
    // the same pupil again; the same name in another class or with another birth date is someone else
    EXPECT_EQ(QuickPupilEntry::transfer(doc, {{"3a", "Brandt", "Ben", "W", "", "Hameln"},
                                              {"3b", "Brandt", "Ben", "m", "", ""},
                                              {"3a", "Brandt", "Ben", "m", "01.01.2010", ""}}),
              3);
    EXPECT_EQ(doc.PupilCount(), 4);
    EXPECT_EQ(pupilRow(doc, 5), QStringLiteral("4||3|3a|Brandt|Ben|Brandt, Ben|W||Hameln||EV"));

    // the list pasted again without gender and birthplace keeps both; a new pupil takes the empty cells
    EXPECT_EQ(QuickPupilEntry::transfer(doc, {{"3a", "Brandt", "Ben", "", "", ""}, {"3a", "Cohn", "Cem", "", "", ""}}),
              2);
    EXPECT_EQ(pupilRow(doc, 5), QStringLiteral("4||3|3a|Brandt|Ben|Brandt, Ben|W||Hameln||EV"));
    EXPECT_EQ(pupilRow(doc, 8), QStringLiteral("||3|3a|Cohn|Cem|Cohn, Cem|||||"));
}

TEST(QuickEntry, PasteClassForAllAndTransferThroughTheWindow)
{
    EXPECT_EQ(QuickPupilEntry::splitTable(QStringLiteral("a\tb\r\nc\n")), (QList<QStringList>{{"a", "b"}, {"c"}}));

    RecordingUi ui;
    ui.answer(100); // paste
    ui.answer(100); // class for all
    ui.answer(101); // transfer? no
    ui.answer(100); // transfer? yes
    GradeDocument doc;
    makeClass(doc);
    QStringList classes;
    int rowCount = 0;
    kvtest::onNextModal<TfrmSchnelleingabeSchueler>([&](TfrmSchnelleingabeSchueler *w) {
        QApplication::clipboard()->setText(QStringLiteral("7c\tAbel\tAnna\tweiblich\t5.8.1997\tCelle\textra\n"
                                                          "\tBrandt\tBen\n\n6a\tCohn\tCarl\n"));
        w->sg->setCurrentCell(97, 0);
        w->btImportClipboardClick();
        rowCount = w->sg->rowCount();
        w->sg->setItem(0, 0, new QTableWidgetItem(QStringLiteral("7c")));
        w->Bereichfralleeintragen1Click();
        for (int r = 97; r < 101; ++r)
            classes.append(w->sg->item(r, 0) ? w->sg->item(r, 0)->text() : QString());
        w->btnOKClick();
        EXPECT_EQ(doc.PupilCount(), 0);
        w->btnOKClick();
        w->btnCancel->click();
    });
    TfrmSchnelleingabeSchueler window;
    window.Execute(doc);
    EXPECT_TRUE(ui.allAnswersUsed());
    EXPECT_EQ(rowCount, 101);
    EXPECT_EQ(classes, (QStringList{"7c", "7c", "", "7c"}));
    EXPECT_EQ(doc.PupilCount(), 3);
    EXPECT_EQ(pupilRow(doc, 4), QStringLiteral("||7|7c|Abel|Anna|Abel, Anna|WEIBLICH|5.8.1997|Celle||"));
    EXPECT_EQ(doc.table().text(spName, 6), QStringLiteral("Cohn"));
}

// A table a spreadsheet copied as UTF-8 with a byte-order mark arrives without the mark and with its umlauts.
TEST(QuickEntry, PastedUtf8WithByteOrderMark)
{
    RecordingUi ui;
    ui.answer(100); // paste
    TfrmSchnelleingabeSchueler w;
    auto *data = new QMimeData;
    data->setData(QStringLiteral("text/plain"), "\xEF\xBB\xBF"
                                                "7c\t\xC3\x84rger\t\xC3\x96mer\r\n");
    QApplication::clipboard()->setMimeData(data);
    w.sg->setCurrentCell(0, 0);
    w.btImportClipboardClick();
    ASSERT_TRUE(w.sg->item(0, 0) && w.sg->item(0, 1) && w.sg->item(0, 2));
    EXPECT_EQ(w.sg->item(0, 0)->text(), QStringLiteral("7c"));
    EXPECT_EQ(w.sg->item(0, 1)->text(), QStringLiteral("Ärger"));
    EXPECT_EQ(w.sg->item(0, 2)->text(), QStringLiteral("Ömer"));
}

} // namespace
