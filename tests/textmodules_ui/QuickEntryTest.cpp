#include "TextModuleWindowFixture.h"
#include "textmodules/ui/TfrmTBImportTabelle.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QTableWidget>

using namespace kv;

namespace {

class QuickEntryTest : public TextModuleWindowTest
{
protected:
    void set(TfrmTBImportTabelle &w, int row, int col, const QString &text)
    {
        w.sg->setItem(row, col, new QTableWidgetItem(text));
    }
    QString at(TfrmTBImportTabelle &w, int row, int col)
    {
        return w.sg->item(row, col) ? w.sg->item(row, col)->text() : QString();
    }
};

} // namespace

TEST_F(QuickEntryTest, OldPlaceholdersBecomeTextVariables)
{
    EXPECT_EQ(TfrmTBImportTabelle::ConvertTextvariablen(QStringLiteral(
                  "[Vorname] [Nachname]/[Name] kommt in [Folgeklasse] am [Wiederbeginn]. [Er/Sie] lacht.")),
              QStringLiteral("<Schülervorname> <Schülername>/<Schülername> kommt in <SchülerNeueStufe> am "
                             "<Konferenzdatum>. <Er/Sie> lacht."));
}

TEST_F(QuickEntryTest, ASpreadsheetTableFromTheClipboardBecomesModules)
{
    TfrmTBImportTabelle w;
    // The user moved the text column to the front; the spreadsheet has the same order.
    w.sg->horizontalHeader()->moveSection(2, 0);
    QMimeData data;
    data.setText(QStringLiteral("[Vorname] hilft gern.\tH1\tSV\t2\r\n"
                                "\"Zwei\r\nZeilen mit \"\"Zitat\"\"\"\tH2\t\tx\r\n"
                                "Text ohne Kürzel\t\tSV\t1\r\n"
                                "\tH4\tSV\t3\r\n"));
    const QList<QStringList> table = TfrmTBImportTabelle::clipboardTable(data);
    ASSERT_EQ(table.size(), 4);
    EXPECT_EQ(table[1][0], QStringLiteral("Zwei\r\nZeilen mit \"Zitat\""));

    w.sg->setCurrentCell(0, w.sg->horizontalHeader()->logicalIndex(0));
    w.FindSpalten();
    w.pasteTable(table);
    EXPECT_EQ(at(w, 0, 2), QStringLiteral("<Schülervorname> hilft gern."));
    EXPECT_EQ(at(w, 0, 0), QStringLiteral("H1"));

    ui.answer(100);
    w.btUebernehmenClick();
    EXPECT_EQ(ui.asked()[0].instruction, QStringLiteral("Texbausteine übernehmen?"));
    EXPECT_EQ(codes(), (QStringList{QStringLiteral("H1"), QStringLiteral("H2")}));
    EXPECT_EQ(module(QStringLiteral("H1"))->Bereich, QStringLiteral("SV"));
    EXPECT_EQ(module(QStringLiteral("H1"))->Wertung, 2);
    EXPECT_EQ(module(QStringLiteral("H2"))->Wertung, 0) << "a rating that is no number";

    // Taking the table over again replaces the modules by code.
    set(w, 0, 2, QStringLiteral("Geändert"));
    ui.answer(100);
    w.btUebernehmenClick();
    EXPECT_EQ(codes().size(), 2);
    EXPECT_EQ(module(QStringLiteral("H1"))->Text, QStringLiteral("Geändert"));
}

// A spreadsheet quotes only a cell that holds a line break or a tab; a text that begins with a quotation mark is
// copied as it stands and keeps its quotes.
TEST_F(QuickEntryTest, ACellThatOnlyBeginsWithAQuoteKeepsItsQuotes)
{
    struct Case
    {
        QString clipboard;
        QString text;
    };
    const QList<Case> cases = {
        {QStringLiteral("L1\tAV\t\"Lesek\u00f6nig\" der Klasse\t1\r\n"),
         QStringLiteral("\"Lesek\u00f6nig\" der Klasse")},
        {QStringLiteral("L2\tAV\t\"Zitat\" am Anfang"), QStringLiteral("\"Zitat\" am Anfang")},
        {QStringLiteral("L3\tAV\t\"Ohne Ende\t2\r\n"), QStringLiteral("\"Ohne Ende")},
        {QStringLiteral("L4\tAV\t\"\"\"Zitat\"\" als Zelle\"\t2\r\n"), QStringLiteral("\"Zitat\" als Zelle")},
        {QStringLiteral("L5\tAV\t\"Zwei\nZeilen\"\r\n"), QStringLiteral("Zwei\nZeilen")},
    };
    for (const Case &c : cases) {
        QMimeData data;
        data.setText(c.clipboard);
        const QList<QStringList> table = TfrmTBImportTabelle::clipboardTable(data);
        ASSERT_EQ(table.size(), 1) << qPrintable(c.clipboard);
        ASSERT_GE(table[0].size(), 3) << qPrintable(c.clipboard);
        EXPECT_EQ(table[0][2], c.text) << qPrintable(c.clipboard);
    }
}

// The plain text a spreadsheet puts on the clipboard may be UTF-8 with a byte-order mark or Windows-1252.
TEST_F(QuickEntryTest, PastedTextIsReadInItsOwnEncoding)
{
    for (const QByteArray &bytes : {QByteArray("\xEF\xBB\xBFK\xC3\xBC"
                                               "1\tAV\tL\xC3\xA4uft\r\n"),
                                    QByteArray("K\xFC"
                                               "1\tAV\tL\xE4uft\r\n")}) {
        QMimeData data;
        data.setData(QStringLiteral("text/plain"), bytes);
        const QList<QStringList> table = TfrmTBImportTabelle::clipboardTable(data);
        ASSERT_EQ(table.size(), 1);
        EXPECT_EQ(table[0], (QStringList{QStringLiteral("Kü1"), QStringLiteral("AV"), QStringLiteral("Läuft")}));
    }
}

TEST_F(QuickEntryTest, TheHtmlTableOfASpreadsheetIsReadWithoutPlainText)
{
    QMimeData data;
    data.setHtml(QStringLiteral("<html><body><table><tr><td>K1</td><td>AV</td><td>[Er/Sie] arbeitet.</td>"
                                "<td>3</td></tr><tr><td>K2</td><td></td><td>Zweiter</td><td></td></tr>"
                                "</table></body></html>"));
    const QList<QStringList> table = TfrmTBImportTabelle::clipboardTable(data);
    ASSERT_EQ(table.size(), 2);
    EXPECT_EQ(table[0], (QStringList{QStringLiteral("K1"), QStringLiteral("AV"), QStringLiteral("[Er/Sie] arbeitet."),
                                     QStringLiteral("3")}));
    TfrmTBImportTabelle w;
    w.pasteTable(table);
    EXPECT_EQ(at(w, 0, 2), QStringLiteral("<Er/Sie> arbeitet."));
}

TEST_F(QuickEntryTest, TypedAreaIsCarriedDownAndTheFirstAreaCanBeGivenToAll)
{
    TfrmTBImportTabelle w;
    w.show();
    // Typed into the area cell; Enter takes it and moves on to the text cell.
    w.sg->setCurrentCell(0, 1);
    w.sg->edit(w.sg->model()->index(0, 1));
    auto *editor = w.sg->viewport()->findChild<QLineEdit *>();
    ASSERT_TRUE(editor);
    for (const QString &key : {QStringLiteral("A"), QStringLiteral("V"), QStringLiteral("\r")}) {
        QKeyEvent press(QEvent::KeyPress, key == QStringLiteral("\r") ? Qt::Key_Return : Qt::Key_A, Qt::NoModifier,
                        key);
        QApplication::sendEvent(editor, &press);
    }
    EXPECT_EQ(at(w, 0, 1), QStringLiteral("AV"));
    EXPECT_EQ(w.sg->currentColumn(), 2);
    EXPECT_EQ(w.LastBereich, QStringLiteral("AV"));
    set(w, 1, 0, QStringLiteral("C2"));
    set(w, 2, 0, QStringLiteral("C3"));
    EXPECT_EQ(at(w, 1, 1), QStringLiteral("AV"));
    EXPECT_EQ(at(w, 2, 1), QStringLiteral("AV"));

    set(w, 0, 1, QStringLiteral("SV"));
    set(w, 0, 2, QStringLiteral("eins"));
    set(w, 4, 2, QStringLiteral("fünf"));
    w.sg->setCurrentCell(4, 2);
    ui.answer(100);
    w.pmnuBereichAlleClick();
    EXPECT_EQ(ui.asked()[0].instruction, QStringLiteral("Bereich [SV] für alle eintragen"));
    EXPECT_EQ(at(w, 4, 1), QStringLiteral("SV"));
    EXPECT_EQ(at(w, 2, 1), QStringLiteral("AV")) << "a row without text keeps its area";
}

// The code and area columns keep their roles wherever the teacher drags the columns: with "Text" in front, a
// typed text never overwrites a code, and the area is carried into the area column.
TEST_F(QuickEntryTest, MovedColumnsKeepTheirRoles)
{
    TfrmTBImportTabelle w;
    w.show();
    w.sg->horizontalHeader()->moveSection(2, 0); // "Text" first
    set(w, 0, 0, QStringLiteral("AV1"));
    set(w, 0, 1, QStringLiteral("AV"));
    set(w, 0, 2, QStringLiteral("eins"));
    set(w, 1, 0, QStringLiteral("AV2"));
    set(w, 1, 2, QStringLiteral("zwei"));
    set(w, 0, 2, QStringLiteral("eins, verbessert"));
    EXPECT_EQ(at(w, 0, 0), QStringLiteral("AV1"));
    EXPECT_EQ(at(w, 1, 0), QStringLiteral("AV2"));
    EXPECT_EQ(at(w, 1, 1), QStringLiteral("AV"));
}

// Rows are inserted with Insert and deleted with Ctrl+Del; Del alone never takes a row.
TEST_F(QuickEntryTest, RowsAreInsertedAndDeletedByKey)
{
    TfrmTBImportTabelle w;
    w.show();
    set(w, 0, 0, QStringLiteral("K1"));
    set(w, 1, 0, QStringLiteral("K2"));
    const int rows = w.sg->rowCount();
    const auto press = [&](Qt::Key key, Qt::KeyboardModifiers modifiers) {
        QKeyEvent event(QEvent::KeyPress, key, modifiers);
        QApplication::sendEvent(w.sg, &event);
    };
    w.sg->setCurrentCell(1, 0);
    press(Qt::Key_Insert, Qt::NoModifier);
    EXPECT_EQ(w.sg->rowCount(), rows + 1);
    EXPECT_EQ(at(w, 1, 0), QString());
    EXPECT_EQ(at(w, 2, 0), QStringLiteral("K2"));
    EXPECT_EQ(w.sg->currentRow(), 1);

    w.sg->setCurrentCell(0, 0);
    press(Qt::Key_Delete, Qt::NoModifier);
    EXPECT_EQ(w.sg->rowCount(), rows + 1);
    press(Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(w.sg->rowCount(), rows);
    EXPECT_EQ(at(w, 0, 0), QString());
    EXPECT_EQ(at(w, 1, 0), QStringLiteral("K2"));
}

// The same keys typed while a cell's editor is open, as every cell always is: Ctrl+Del takes the row, not the
// word in the editor, and Insert puts an empty row above; what was typed in the editor is kept.
TEST_F(QuickEntryTest, RowKeysWorkWhileACellIsEdited)
{
    TfrmTBImportTabelle w;
    w.show();
    set(w, 0, 0, QStringLiteral("K1"));
    set(w, 1, 0, QStringLiteral("K2"));
    set(w, 2, 0, QStringLiteral("K3"));
    const int rows = w.sg->rowCount();
    const auto editorOn = [&](int row) {
        w.sg->setCurrentCell(row, 2); // the cell's editor opens with it
        QLineEdit *editor = nullptr;
        for (QLineEdit *e : w.sg->viewport()->findChildren<QLineEdit *>())
            if (e->isVisible())
                editor = e;
        return editor;
    };
    const auto press = [](QWidget *target, Qt::Key key, Qt::KeyboardModifiers modifiers) {
        QKeyEvent event(QEvent::KeyPress, key, modifiers);
        QApplication::sendEvent(target, &event);
        QApplication::processEvents();
    };

    QLineEdit *editor = editorOn(1);
    ASSERT_NE(editor, nullptr);
    editor->setText(QStringLiteral("zwei Worte"));
    press(editor, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(w.sg->rowCount(), rows - 1);
    EXPECT_EQ(at(w, 0, 0), QStringLiteral("K1"));
    EXPECT_EQ(at(w, 1, 0), QStringLiteral("K3"));

    editor = editorOn(1);
    ASSERT_NE(editor, nullptr);
    editor->setText(QStringLiteral("drei"));
    press(editor, Qt::Key_Insert, Qt::NoModifier);
    EXPECT_EQ(w.sg->rowCount(), rows);
    EXPECT_EQ(at(w, 1, 0), QString());
    EXPECT_EQ(at(w, 2, 0), QStringLiteral("K3"));
    EXPECT_EQ(at(w, 2, 2), QStringLiteral("drei"));
}
