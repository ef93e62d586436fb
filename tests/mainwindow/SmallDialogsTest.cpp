// The small entry dialogs on their own: captions, defaults, results and the fill-all question.
#include "ModalHelper.h"
#include "WidgetInput.h"
#include "mainwindow/fEintragAlleDaten.h"
#include "mainwindow/fEintragAlleText.h"
#include "mainwindow/fPrintTabelle.h"
#include "mainwindow/fTabelleAnpassen.h"
#include "mainwindow/fVersetzung.h"
#include "platform/ui/RecordingUi.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QToolButton>

#include <gtest/gtest.h>

#include <utility>

using namespace kv;

TEST(SmallDialogs, PrintOptionsDefaults)
{
    TfrmPrintTabelle d;
    EXPECT_EQ(d.windowTitle(), QStringLiteral(" Zensurentabelle drucken"));
    for (QCheckBox *b : {d.eZPF, d.eZWPF, d.eZWF, d.eFach, d.eFehlzeiten})
        EXPECT_TRUE(b->isChecked()) << b->text().toStdString();
    EXPECT_FALSE(d.eInfo->isChecked());
    EXPECT_FALSE(d.eGeburtsdatum->isChecked());
    EXPECT_TRUE(d.ePortrait->isChecked());
    EXPECT_FALSE(d.cbLeerformular->isEnabled());
    EXPECT_EQ(d.btnOK->text(), QStringLiteral("Weiter"));
    kvtest::onNextModal<TfrmPrintTabelle>([](TfrmPrintTabelle *dlg) { dlg->btnOK->click(); });
    EXPECT_TRUE(d.Execute());
}

// Tab goes through the buttons in the order they stand: from the paper choice to "Vorschau", "Weiter",
// "Abbrechen", and Shift+Tab back the same way.
TEST(SmallDialogs, PrintOptionsTabFollowsTheButtonRow)
{
    TfrmPrintTabelle d;
    d.show();
    QApplication::setActiveWindow(&d);
    d.ePortrait->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), d.ePortrait);
    const auto tab = [](Qt::KeyboardModifiers m = {}) {
        kvtest::keyClick(QApplication::focusWidget(), m ? int(Qt::Key_Backtab) : int(Qt::Key_Tab), m);
        return QApplication::focusWidget();
    };
    EXPECT_EQ(tab(), d.btnPreview);
    EXPECT_EQ(tab(), d.btnOK);
    EXPECT_EQ(tab(), d.btnCancel);
    EXPECT_EQ(tab(Qt::ShiftModifier), d.btnOK);
    EXPECT_EQ(tab(Qt::ShiftModifier), d.btnPreview);
    EXPECT_EQ(tab(Qt::ShiftModifier), d.ePortrait);
}

TEST(SmallDialogs, FillTextResultIsTrimmedAndWithoutCarriageReturns)
{
    const struct
    {
        const char *typed;
        int answer;
        const char *result;
    } cases[] = {
        {"a\r\nb", 100, "a\nb"},
        {"\n  a\nb  \n\n", 100, "a\nb"},
        {"   \n", 100, ""},                              // blanks enable OK but give an empty result
        {"z.\240B. 5\240km\n", 100, "z.\240B. 5\240km"}, // no-break spaces stay
        {"Text", 101, ""},
    };
    for (const auto &c : cases) {
        RecordingUi ui;
        ui.answer(c.answer);
        TfrmEintragAlleText d;
        EXPECT_EQ(d.windowTitle(), QStringLiteral(" Eintrag für alle Schüler"));
        EXPECT_FALSE(d.btTextbau->isEnabled()) << "no module picker connected";
        kvtest::onNextModal<TfrmEintragAlleText>([&](TfrmEintragAlleText *dlg) {
            dlg->eMemo->setPlainText(QString::fromLatin1(c.typed));
            dlg->btnOK->click();
        });
        EXPECT_EQ(d.Execute(), QString::fromLatin1(c.result)) << c.typed;
    }
}

// Tab in the text box goes on to the next control, as in every other box; no tab character gets into the text
// that is written into every pupil's report.
TEST(SmallDialogs, FillTextTabLeavesTheTextBox)
{
    RecordingUi ui;
    ui.answer(100);
    TfrmEintragAlleText d;
    kvtest::onNextModal<TfrmEintragAlleText>([&](TfrmEintragAlleText *dlg) {
        for (const auto &[key, text] :
             {std::pair{int(Qt::Key_A), "a"}, {int(Qt::Key_Tab), "\t"}, {int(Qt::Key_B), "b"}}) {
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString::fromLatin1(text));
            QApplication::sendEvent(dlg->eMemo, &press);
        }
        dlg->btnOK->click();
    });
    EXPECT_EQ(d.Execute(), QStringLiteral("ab"));
}

// Text pasted from a word processor goes into every pupil's report as the report can print it: its manual line
// breaks become line breaks and control characters that would print as boxes are left out.
TEST(SmallDialogs, FillTextPastedFromAWordProcessor)
{
    RecordingUi ui;
    ui.answer(100);
    QApplication::clipboard()->setText(QStringLiteral("Lea liest gern.\vSie rechnet\x01 sicher.\fEnde"));
    TfrmEintragAlleText d;
    kvtest::onNextModal<TfrmEintragAlleText>([&](TfrmEintragAlleText *dlg) {
        kvtest::keyClick(dlg->eMemo, Qt::Key_V, Qt::ControlModifier);
        dlg->btnOK->click();
    });
    EXPECT_EQ(d.Execute(), QStringLiteral("Lea liest gern.\nSie rechnet sicher.\nEnde"));
}

TEST(SmallDialogs, FillValueHelpAndCancel)
{
    RecordingUi ui;
    TfrmEintragAlleDaten d;
    d.btHelp->click();
    ASSERT_EQ(ui.asked().size(), 1);
    EXPECT_EQ(ui.asked()[0].instruction, QStringLiteral("Eintrag für alle Schüler"));
    EXPECT_TRUE(ui.asked()[0].content.startsWith(QStringLiteral("Mit dieser Funktion können Sie sehr schnell")));
    kvtest::onNextModal<TfrmEintragAlleDaten>([](TfrmEintragAlleDaten *dlg) {
        dlg->eDaten->setText(QStringLiteral("TG"));
        dlg->btnCancel->click();
    });
    EXPECT_EQ(d.Execute(), QString());
    EXPECT_EQ(ui.asked().size(), 1) << "Cancel asks nothing";
}

TEST(SmallDialogs, PromotionLevel)
{
    const struct
    {
        const char *level;
        int result;
    } cases[] = {{"7", 7}, {"13", 13}, {"5a", 0}, {"", 0}};
    for (const auto &c : cases) {
        TfrmVersetzung d;
        EXPECT_EQ(d.eStufeNeu->count(), 14);
        EXPECT_EQ(d.eStufeNeu->toolTip(), QStringLiteral("Jahrgangsstufe oder Schulbesuchsjahr\n(je nach Formular)"));
        kvtest::onNextModal<TfrmVersetzung>([&](TfrmVersetzung *dlg) {
            dlg->eKlasseAlt->setText(QStringLiteral(" 6b "));
            dlg->eKlasseNeu->setText(QStringLiteral(" 7b"));
            dlg->eStufeNeu->setEditText(QString::fromLatin1(c.level));
            dlg->btnOK->click();
        });
        ASSERT_TRUE(d.Execute(QStringLiteral("6a")));
        EXPECT_EQ(d.KlasseAlt, QStringLiteral("6b"));
        EXPECT_EQ(d.KlasseNeu, QStringLiteral("7b"));
        EXPECT_EQ(d.StufeNeu, c.result) << c.level;
    }
}

TEST(SmallDialogs, TableViewFontRange)
{
    TfrmTabelleAnpassen d;
    EXPECT_EQ(d.eFontSize->minimum(), 6);
    EXPECT_EQ(d.eFontSize->maximum(), 400);
    EXPECT_EQ(d.btnOK->text(), QStringLiteral("OK"));
}

// The dialogs have a fixed size: every wrapped text must get the height of all its lines, none is cut off.
TEST(SmallDialogs, WrappedTextsAreNotCutOff)
{
    TfrmVersetzung versetzung;
    TfrmTabelleAnpassen anpassen;
    for (QDialog *d : {static_cast<QDialog *>(&versetzung), static_cast<QDialog *>(&anpassen)}) {
        d->show();
        QApplication::processEvents();
        for (QLabel *label : d->findChildren<QLabel *>()) {
            if (label->wordWrap() && label->isVisible()) {
                EXPECT_GE(label->height(), label->heightForWidth(label->width()))
                    << d->windowTitle().toStdString() << ": " << label->text().left(30).toStdString();
            }
        }
        d->hide();
    }
}
