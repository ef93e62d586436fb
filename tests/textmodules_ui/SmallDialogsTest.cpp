#include "KeyInput.h"
#include "ModalHelper.h"
#include "TextModuleWindowFixture.h"
#include "textmodules/ui/TextModulePicker.h"
#include "textmodules/ui/TfrmBereichRename.h"
#include "textmodules/ui/TfrmTBNummer.h"
#include "textmodules/ui/TfrmTBSaveFachbereich.h"
#include "textmodules/ui/TfrmTBSelect.h"
#include "textmodules/ui/TfrmTBSelectWPT.h"

#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>

using namespace kv;

namespace {

class SmallDialogsTest : public TextModuleWindowTest
{
protected:
    void SetUp() override
    {
        TextModuleWindowTest::SetUp();
        collection({{"AV1", "a", "AV", 1}, {"SV1", "b", "SV", 0}});
    }
};

} // namespace

TEST_F(SmallDialogsTest, RenameIsOfferedOnlyForADifferentNewNameOfARealArea)
{
    const struct
    {
        const char *alt;
        const char *neu;
        bool enabled;
    } cases[] = {
        {"<alle>", "XY", false}, {"AV", "", false},  {"AV", "AV", false},
        {"AV", "av", true},      {"AV", "  ", true}, {" AV ", "Arbeit", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.alt) + " -> " + c.neu);
        TfrmBereichRename d;
        d.eBezeichnungAlt->setEditText(QString::fromLatin1(c.alt));
        d.eBezeichnungNeu->setText(QString::fromLatin1(c.neu));
        EXPECT_EQ(d.btnOK->isEnabled(), c.enabled);
    }

    // A preset "<alle>" keeps "Ausführen" off until an area is chosen from the list, which empties the new name.
    bool ok = false;
    kvtest::onNextModal<TfrmBereichRename>([&](TfrmBereichRename *d) {
        d->eBezeichnungNeu->setText(QStringLiteral("Neu"));
        ok = d->btnOK->isEnabled();
        d->eBezeichnungAlt->setCurrentIndex(d->eBezeichnungAlt->findText(QStringLiteral("SV")));
        Q_EMIT d->eBezeichnungAlt->activated(d->eBezeichnungAlt->currentIndex());
        EXPECT_TRUE(d->eBezeichnungNeu->text().isEmpty());
        d->eBezeichnungNeu->setText(QStringLiteral(" Sozial "));
        d->btnOK->click();
    });
    TfrmBereichRename d;
    ASSERT_TRUE(d.Execute(QStringLiteral("<alle>")));
    EXPECT_FALSE(ok);
    EXPECT_EQ(d.BereichAlt, QStringLiteral("SV"));
    EXPECT_EQ(d.BereichNeu, QStringLiteral("Sozial"));
}

TEST_F(SmallDialogsTest, ExportOptionsStartOnTheSharedAreaOrOnAll)
{
    const struct
    {
        const char *preset;
        const char *shown;
    } cases[] = {{"", "<alle>"}, {"gibtsnicht", "<alle>"}, {"sv", "SV"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.preset);
        QString shown;
        kvtest::onNextModal<TfrmTBSaveFachbereich>([&](TfrmTBSaveFachbereich *d) {
            shown = d->eFachbereich->currentText();
            d->btnCancel->click();
        });
        TfrmTBSaveFachbereich d;
        EXPECT_FALSE(d.Execute(QString::fromLatin1(c.preset)));
        EXPECT_EQ(shown, QString::fromLatin1(c.shown));
    }

    kvtest::onNextModal<TfrmTBSaveFachbereich>([&](TfrmTBSaveFachbereich *d) {
        d->eWertung->setCurrentIndex(4);
        ui.answerFile(dir.filePath(QStringLiteral("x.tbs")));
        d->btnOK->click();
    });
    TfrmTBSaveFachbereich d;
    ASSERT_TRUE(d.Execute(QStringLiteral("AV")));
    EXPECT_EQ(d.Bereich, QStringLiteral("AV"));
    EXPECT_EQ(d.Wertung, 4);
    EXPECT_FALSE(d.NurMarkierte);
    EXPECT_EQ(d.FileName, dir.filePath(QStringLiteral("x.tbs")));
    EXPECT_EQ(ui.asked().last().title, QStringLiteral("Textbausteindatei speichern unter..."));
}

TEST_F(SmallDialogsTest, PickersOpenAtTheRightScreenEdgeThenWhereTheLastOneClosed)
{
    TextModulePicker::PickerBounds() = QRect();
    const QRect screen(0, 0, 1600, 1000);
    const QRect first = TextModulePicker::openingBounds(screen);
    EXPECT_EQ(first.top(), 0);
    EXPECT_EQ(first.right(), screen.right() - 5);
    EXPECT_EQ(first.height(), 900);

    {
        TfrmTBSelectWPT picker;
        picker.showPicker();
        EXPECT_TRUE(picker.isMaximized());
        picker.setWindowState(Qt::WindowNoState);
        picker.setGeometry(100, 120, 400, 500);
        picker.close();
        EXPECT_FALSE(picker.isVisible());
    }
    EXPECT_EQ(TextModulePicker::openingBounds(screen), QRect(100, 120, 400, 500));
    TextModulePicker::PickerBounds() = QRect();
}

TEST_F(SmallDialogsTest, PickerListsAnAreaNoModuleUsesAndFollowsDigitKeys)
{
    Textbausteine().BereichFilter = QStringLiteral("LEER");
    TfrmTBSelectWPT picker;
    EXPECT_EQ(picker.cbBereich->currentText(), QStringLiteral("LEER"));
    EXPECT_EQ(picker.sgTB->rowCount(), 0);
    EXPECT_FALSE(picker.btOK->isEnabled());

    Textbausteine().BereichFilter.clear();
    picker.FillGrid();
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_1, Qt::NoModifier, QStringLiteral("1"));
    QApplication::sendEvent(picker.sgTB, &release);
    EXPECT_EQ(Textbausteine().WertungFilter, 1);
    ASSERT_EQ(picker.sgTB->rowCount(), 1);
    EXPECT_EQ(picker.sgTB->item(0, 3)->text(), QStringLiteral("AV.1"));
    EXPECT_EQ(picker.cbTBWertung->currentText(), QStringLiteral("1"));
}

// A digit released while a filter control has the keyboard focus switches the rating too: in the modal picker the
// rating spin edit, whose own typing turns "1" and "3" into the out-of-range "13", and the area list.
TEST_F(SmallDialogsTest, ModalPickerFollowsDigitKeysInItsFilterControls)
{
    Textbausteine().BereichFilter.clear();
    Textbausteine().WertungFilter = 1;
    TfrmTBSelect picker;
    picker.FillGrid();
    picker.show();
    ASSERT_EQ(picker.eTBWertung->value(), 1);
    const struct
    {
        QWidget *target;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int rating;
        int rows;
    } cases[] = {
        {picker.eTBWertung, Qt::Key_3, Qt::NoModifier, 3, 0},
        {picker.cbBereich, Qt::Key_0, Qt::KeypadModifier, 0, 2},
        {picker.eTBWertung, Qt::Key_1, Qt::NoModifier, 1, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.rating);
        c.target->setFocus();
        const QString text = QString::number(c.key - Qt::Key_0);
        QKeyEvent press(QEvent::KeyPress, c.key, c.modifiers, text);
        QApplication::sendEvent(c.target, &press);
        QKeyEvent release(QEvent::KeyRelease, c.key, c.modifiers, text);
        QApplication::sendEvent(c.target, &release);
        EXPECT_EQ(Textbausteine().WertungFilter, c.rating);
        EXPECT_EQ(picker.eTBWertung->value(), c.rating);
        EXPECT_EQ(picker.sgTB->rowCount(), c.rows);
    }
}

TEST_F(SmallDialogsTest, CodeEntryJoinsCodesWithPlusAndEscapeCancels)
{
    // Typed separators become "+"; Escape cancels like "Abbrechen" and adds nothing to the codes.
    QString typed;
    bool openAfterEscape = true;
    kvtest::onNextModal<TfrmTBNummer>([&](TfrmTBNummer *d) {
        textedittest::typeText(d->edTBCode, QStringLiteral("AV1 SV2,BM3"));
        textedittest::pressKey(d->edTBCode, Qt::Key_Escape, QString(QChar(27)));
        typed = d->edTBCode->text();
        openAfterEscape = d->isVisible();
        if (openAfterEscape)
            d->btnCancel->click();
    });
    TfrmTBNummer d;
    EXPECT_FALSE(d.Execute());
    EXPECT_EQ(typed, QStringLiteral("AV1+SV2+BM3"));
    EXPECT_FALSE(openAfterEscape);
}

TEST_F(SmallDialogsTest, LeavingTheOldNameKeepsTheNewNameTyped)
{
    // The old name is checked after the new one was typed: leaving its box is no choice from the list.
    bool enabled = false;
    kvtest::onNextModal<TfrmBereichRename>([&](TfrmBereichRename *d) {
        d->eBezeichnungNeu->setText(QStringLiteral("Sozial"));
        d->eBezeichnungAlt->setFocus();
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(d->eBezeichnungAlt->lineEdit(), &out);
        d->eBezeichnungNeu->setFocus();
        enabled = d->btnOK->isEnabled();
        enabled ? d->btnOK->click() : d->btnCancel->click();
    });
    TfrmBereichRename d;
    ASSERT_TRUE(d.Execute(QStringLiteral("SV")));
    EXPECT_TRUE(enabled);
    EXPECT_EQ(d.BereichAlt, QStringLiteral("SV"));
    EXPECT_EQ(d.BereichNeu, QStringLiteral("Sozial"));
}

TEST_F(SmallDialogsTest, AnOldNameInOtherLetterCaseStaysThatArea)
{
    // "av" and "AV" are two areas; the list shows "AV" only. Preset or typed, "av" must not become "AV" when the
    // box is left, or the rename would move the AV modules.
    collection({{"AV1", "a", "AV", 1}, {"av1", "b", "av", 0}});
    for (const bool typed : {false, true}) {
        SCOPED_TRACE(typed ? "typed" : "preset");
        kvtest::onNextModal<TfrmBereichRename>([&](TfrmBereichRename *d) {
            d->eBezeichnungAlt->setFocus();
            if (typed) {
                d->eBezeichnungAlt->lineEdit()->clear();
                textedittest::typeText(d->eBezeichnungAlt->lineEdit(), QStringLiteral("av"));
            }
            d->eBezeichnungNeu->setText(QStringLiteral("Neu"));
            QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
            QApplication::sendEvent(d->eBezeichnungAlt->lineEdit(), &out);
            d->eBezeichnungNeu->setFocus();
            d->btnOK->click();
        });
        TfrmBereichRename d;
        ASSERT_TRUE(d.Execute(typed ? QStringLiteral("SV") : QStringLiteral("av")));
        EXPECT_EQ(d.BereichAlt, QStringLiteral("av"));
        EXPECT_EQ(d.BereichNeu, QStringLiteral("Neu"));
    }
}
