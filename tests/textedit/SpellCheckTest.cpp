// Spell checking in the text-field editor with the installed German dictionary: the check dialog's change,
// change all, ignore all and add, the words that count as known, the wavy lines, and no dictionary at all.
#include "KeyInput.h"
#include "TextEditFixture.h"
#include "WidgetInput.h"
#include "platform/spell/SpellChecker.h"
#include "textmodules/ui/SpellCheckDialog.h"
#include "textmodules/ui/SpellSettingsDialog.h"
#include "textmodules/ui/TextFieldMemo.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTextBlock>
#include <QTextLayout>

using namespace textedittest;

namespace {

// Words of the memo that carry the wavy underline.
QStringList underlined(const QTextDocument *doc)
{
    QStringList out;
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
        for (const QTextLayout::FormatRange &r : b.layout()->formats())
            if (r.format.underlineStyle() == QTextCharFormat::SpellCheckUnderline)
                out << b.text().mid(r.start, r.length);
    return out;
}

} // namespace

TEST_F(TextEditTest, CheckDialogChangesIgnoresAndAddsWords)
{
    ASSERT_TRUE(TextFieldSpelling::checker().isAvailable()) << "hunspell-de-de is not installed";
    TfrmTextfeldEdit editor(doc);
    QStringList contexts;
    runEditor(editor, avCol, row(1), [&](TfrmTextfeldEdit &e) {
        // Ayşe and Özdemir are pupils' names, "sorgfältig" is a word of a module: all known.
        typeText(e.eMemo, QStringLiteral("Ayşe und Özdemir sind sorgfältig. Der Schühler lernt fleisig, "
                                         "der Schühler liest Qwxzt und Qwxzt und Blubbwort."));
        EXPECT_EQ(underlined(e.eMemo->document()),
                  (QStringList{"Schühler", "fleisig", "Schühler", "Qwxzt", "Qwxzt", "Blubbwort"}));
        kvtest::onNextModal<SpellCheckDialog>([&](SpellCheckDialog *dlg) {
            EXPECT_EQ(dlg->currentWord(), QStringLiteral("Schühler"));
            contexts << dlg->lbContext->text();
            ASSERT_GT(dlg->lbSuggestions->count(), 0);
            dlg->edChange->setText(QStringLiteral("Schüler"));
            dlg->btChangeAll->click();
            EXPECT_EQ(dlg->currentWord(), QStringLiteral("fleisig"));
            dlg->edChange->setText(QStringLiteral("fleißig"));
            dlg->btChange->click();
            // The second "Schühler" was changed without asking.
            EXPECT_EQ(dlg->currentWord(), QStringLiteral("Qwxzt"));
            dlg->btIgnoreAll->click();
            EXPECT_EQ(dlg->currentWord(), QStringLiteral("Blubbwort"));
            dlg->btAdd->click();
        });
        e.spellCheck();
        EXPECT_EQ(e.eMemo->toPlainText(),
                  QStringLiteral("Ayşe und Özdemir sind sorgfältig. Der Schüler lernt fleißig, der Schüler liest "
                                 "Qwxzt und Qwxzt und Blubbwort."));
        EXPECT_EQ(underlined(e.eMemo->document()), QStringList());
    });
    EXPECT_TRUE(contexts.value(0).contains(QStringLiteral("<b><font color=\"#c00000\">Schühler</font></b>")));
    EXPECT_TRUE(ui.wasAsked(QStringLiteral("Die Rechtschreibprüfung ist abgeschlossen.")));
    EXPECT_TRUE(doc.GetCell(avCol, row(1)).contains(QStringLiteral("Der Schüler lernt fleißig")));

    // The added word is in the personal dictionary for the next run; the ignored one is not.
    kv::SpellChecker next(kv::SpellChecker::defaultDictionaryFolders(),
                          dir.filePath(QStringLiteral("spell/personal.dic")));
    EXPECT_TRUE(next.check(QStringLiteral("Blubbwort")));
    EXPECT_FALSE(next.check(QStringLiteral("Qwxzt")));
}

TEST_F(TextEditTest, CancelledCheckKeepsTheRestAndSaysNothing)
{
    TextFieldMemo memo;
    memo.setCellText(QStringLiteral("Ein Feler und noch ein Feler."));
    kvtest::onNextModal<SpellCheckDialog>([](SpellCheckDialog *dlg) { dlg->btCancel->click(); });
    EXPECT_FALSE(SpellCheckDialog::checkMemo(&memo, TextFieldSpelling::checker(), nullptr));
    EXPECT_EQ(memo.toPlainText(), QStringLiteral("Ein Feler und noch ein Feler."));
    EXPECT_TRUE(ui.asked().isEmpty());

    memo.setCellText(QStringLiteral("Alles richtig geschrieben."));
    EXPECT_TRUE(SpellCheckDialog::checkMemo(&memo, TextFieldSpelling::checker(), nullptr));
    EXPECT_TRUE(ui.wasAsked(QStringLiteral("Die Rechtschreibprüfung ist abgeschlossen.")));
}

// The teacher types the correction over the proposal and presses Enter, word after word: every word's proposal
// is marked, so the typing replaces it instead of being added to it.
TEST_F(TextEditTest, TypedCorrectionReplacesTheProposalOfEveryWord)
{
    ASSERT_TRUE(TextFieldSpelling::checker().isAvailable()) << "hunspell-de-de is not installed";
    TextFieldMemo memo;
    memo.setCellText(QStringLiteral("Ein Feler in der Mathe-Arbeitt.\r\nDer Schühler lernt fleisig."));
    QStringList words;
    kvtest::onNextModal<SpellCheckDialog>([&](SpellCheckDialog *dlg) {
        for (const QString &typed : {QStringLiteral("Fehler"), QStringLiteral("Mathe-Arbeit"),
                                     QStringLiteral("Schüler"), QStringLiteral("fleißig")}) {
            words << dlg->currentWord();
            typeText(dlg->edChange, typed);
            pressKey(dlg->edChange, Qt::Key_Return, QStringLiteral("\r"));
        }
    });
    EXPECT_TRUE(SpellCheckDialog::checkMemo(&memo, TextFieldSpelling::checker(), nullptr));
    EXPECT_EQ(words, (QStringList{"Feler", "Mathe-Arbeitt", "Schühler", "fleisig"}));
    EXPECT_EQ(memo.cellText(), QStringLiteral("Ein Fehler in der Mathe-Arbeit.\r\nDer Schüler lernt fleißig."));
}

// A word added to the personal dictionary by mistake is taken out again in the settings: marked wrong at once
// and in the next run; cancelling the settings keeps it.
TEST_F(TextEditTest, SettingsTakeAWordOutOfThePersonalDictionary)
{
    ASSERT_TRUE(TextFieldSpelling::checker().isAvailable()) << "hunspell-de-de is not installed";
    kv::SpellChecker &checker = TextFieldSpelling::checker();
    ASSERT_TRUE(checker.addToPersonal(QStringLiteral("Strase")));
    ASSERT_TRUE(checker.addToPersonal(QStringLiteral("Blubbwort")));
    TfrmTextfeldEdit editor(doc);
    runEditor(editor, avCol, row(0), [&](TfrmTextfeldEdit &e) {
        typeText(e.eMemo, QStringLiteral("Die Strase ist lang."));
        EXPECT_EQ(underlined(e.eMemo->document()), QStringList());
        QAction *settings = nullptr;
        for (QAction *a : e.pmnuText->actions())
            if (a->text() == QStringLiteral("Rechtschreibprüfung Einstellungen..."))
                settings = a;
        ASSERT_NE(settings, nullptr);
        auto click = [](QWidget *w, const QPoint &at) { kvtest::mouseClick(w, Qt::LeftButton, {}, at); };
        auto removeStrase = [&](SpellSettingsDialog *dlg) {
            const auto items = dlg->lbPersonalWords->findItems(QStringLiteral("Strase"), Qt::MatchExactly);
            ASSERT_EQ(items.size(), 1);
            EXPECT_FALSE(dlg->btRemoveWord->isEnabled());
            click(dlg->lbPersonalWords->viewport(), dlg->lbPersonalWords->visualItemRect(items[0]).center());
            ASSERT_TRUE(dlg->btRemoveWord->isEnabled());
            click(dlg->btRemoveWord, dlg->btRemoveWord->rect().center());
            EXPECT_EQ(dlg->lbPersonalWords->count(), 1);
        };
        kvtest::onNextModal<SpellSettingsDialog>([&](SpellSettingsDialog *dlg) {
            removeStrase(dlg);
            pressKey(dlg, Qt::Key_Escape);
        });
        settings->trigger();
        EXPECT_TRUE(checker.check(QStringLiteral("Strase")));

        kvtest::onNextModal<SpellSettingsDialog>([&](SpellSettingsDialog *dlg) {
            removeStrase(dlg);
            QPushButton *ok = dlg->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok);
            click(ok, ok->rect().center());
        });
        settings->trigger();
        EXPECT_FALSE(checker.check(QStringLiteral("Strase")));
        EXPECT_TRUE(checker.check(QStringLiteral("Blubbwort")));
        EXPECT_EQ(underlined(e.eMemo->document()), QStringList{QStringLiteral("Strase")});
    });
    kv::SpellChecker next(kv::SpellChecker::defaultDictionaryFolders(),
                          dir.filePath(QStringLiteral("spell/personal.dic")));
    EXPECT_FALSE(next.check(QStringLiteral("Strase")));
    EXPECT_TRUE(next.check(QStringLiteral("Blubbwort")));
}

// The check dialog never hides the word it asks about, wherever that word stands in the text.
TEST_F(TextEditTest, CheckDialogLeavesTheWordInSight)
{
    ASSERT_TRUE(TextFieldSpelling::checker().isAvailable()) << "hunspell-de-de is not installed";
    QString text = QString(QStringLiteral("\r\n")).repeated(8);
    for (int i = 0; i < 14; ++i)
        text += QStringLiteral("Feler und ");
    doc.SetCell(avCol, row(0), text + QStringLiteral("\r\n\r\nNoch ein Feler."));
    TfrmTextfeldEdit editor(doc);
    editor.resize(900, 600);
    int asked = 0;
    runEditor(editor, avCol, row(0), [&](TfrmTextfeldEdit &e) {
        kvtest::onNextModal<SpellCheckDialog>([&](SpellCheckDialog *dlg) {
            while (!dlg->currentWord().isEmpty() && asked < 40) {
                ++asked;
                const QRect r = e.eMemo->cursorRect(e.eMemo->textCursor());
                const QRect word(e.eMemo->viewport()->mapToGlobal(r.topLeft()), r.size());
                EXPECT_FALSE(dlg->frameGeometry().intersects(word)) << "word " << asked;
                kvtest::mouseClick(dlg->btIgnore, Qt::LeftButton, {}, dlg->btIgnore->rect().center());
            }
        });
        e.spellCheck();
    });
    EXPECT_EQ(asked, 15);
}

TEST_F(TextEditTest, WithoutDictionaryTheEditorSaysSoAndStaysUsable)
{
    TextFieldSpelling::reset({}, dir.filePath(QStringLiteral("spell/personal.dic")), QString());
    TfrmTextfeldEdit editor(doc);
    runEditor(editor, avCol, row(0), [&](TfrmTextfeldEdit &e) {
        EXPECT_FALSE(e.lbSpellState->isHidden());
        EXPECT_TRUE(e.lbSpellState->text().contains(QStringLiteral("kein deutsches Wörterbuch")));
        typeText(e.eMemo, QStringLiteral("Schühler"));
        EXPECT_EQ(underlined(e.eMemo->document()), QStringList());
        e.spellCheck();
    });
    EXPECT_EQ(doc.GetCell(avCol, row(0)), QStringLiteral("Schühler"));
    ASSERT_EQ(ui.asked().size(), 1);
    EXPECT_EQ(ui.asked()[0].title, QStringLiteral("Rechtschreibprüfung"));
    EXPECT_TRUE(ui.asked()[0].content.contains(QStringLiteral("hunspell-de-de")));
}

TEST_F(TextEditTest, CheckWhileTypingCanBeSwitchedOff)
{
    EXPECT_TRUE(TextFieldSpelling::checkWhileTyping());
    ASSERT_TRUE(TextFieldSpelling::setCheckWhileTyping(false));
    TfrmTextfeldEdit editor(doc);
    runEditor(editor, avCol, row(0), [&](TfrmTextfeldEdit &e) {
        typeText(e.eMemo, QStringLiteral("Schühler"));
        EXPECT_EQ(underlined(e.eMemo->document()), QStringList());
    });
    EXPECT_FALSE(TextFieldSpelling::checkWhileTyping());
}

TEST_F(TextEditTest, WordsOfANewlyStoredModuleCountAsKnownAtOnce)
{
    TfrmTextfeldEdit editor(doc);
    runEditor(editor, avCol, row(0), [&](TfrmTextfeldEdit &e) {
        typeText(e.eMemo, QStringLiteral("Mathekonferenzprotokoll"));
        EXPECT_EQ(underlined(e.eMemo->document()), QStringList{QStringLiteral("Mathekonferenzprotokoll")});
        e.eMemo->selectAll();
        e.dropOnModuleButton(0, e.eMemo->textCursor().selectedText());
        EXPECT_EQ(underlined(e.eMemo->document()), QStringList());
    });
}
