// The font dialog ("Zeichen") and the symbol dialog ("Symbol einfügen").
#include "ModalHelper.h"

#include "platform/ui/RecordingUi.h"
#include "wp/model/WpAttributes.h"
#include "wp/view/dialogs/WpColorCombo.h"
#include "wp/view/dialogs/WpDialogSupport.h"
#include "wp/view/dialogs/WpFontDialog.h"
#include "wp/view/dialogs/WpLengthSpin.h"
#include "wp/view/dialogs/WpSymbolDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QTableWidget>

#include <gtest/gtest.h>

using namespace kv::wp;
using namespace kv::wp::dialogs;
using kvtest::child;

namespace {

WpAttributeSet arialBold11()
{
    WpAttributeSet s;
    s.setText(CharFont, QStringLiteral("Arial"));
    s.set(CharFontSize, 1100);
    s.set(CharStyleMask, afsBold | afsItalic | afsSuper | afsSub);
    s.set(CharStyleON, afsBold);
    s.set(CharColor, 0);
    return s;
}

} // namespace

TEST(WpFontDialog, ChangesHoldOnlyWhatDiffers)
{
    const WpAttributeSet cur = arialBold11();
    const WpFontValues same = WpFontValues::fromAttributes(cur);
    struct Case
    {
        const char *what;
        std::function<void(WpFontValues &)> edit;
        std::function<void(const WpAttributeSet &)> check;
    };
    const Case cases[] = {
        {"nothing", [](WpFontValues &) {}, [](const WpAttributeSet &c) { EXPECT_TRUE(c.isEmpty()); }},
        {"font", [](WpFontValues &v) { v.fontName = QStringLiteral("Courier New"); },
         [](const WpAttributeSet &c) {
             EXPECT_EQ(c.entries().size(), 1u);
             EXPECT_EQ(c.text(CharFont), QStringLiteral("Courier New"));
         }},
        {"font name in other case", [](WpFontValues &v) { v.fontName = QStringLiteral("ARIAL"); },
         [](const WpAttributeSet &c) { EXPECT_TRUE(c.isEmpty()); }},
        {"bold off", [](WpFontValues &v) { v.styleOn &= ~afsBold; },
         [](const WpAttributeSet &c) {
             EXPECT_EQ(c.value(CharStyleMask), afsBold);
             EXPECT_EQ(c.value(CharStyleON), 0);
             EXPECT_EQ(c.entries().size(), 2u);
         }},
        {"underline from undecided", [](WpFontValues &v) { v.styleMask |= afsUnderline, v.styleOn |= afsUnderline; },
         [](const WpAttributeSet &c) {
             EXPECT_EQ(c.value(CharStyleMask), afsUnderline);
             EXPECT_EQ(c.value(CharStyleON), afsUnderline);
         }},
        {"superscript", [](WpFontValues &v) { v.styleOn |= afsSuper; },
         [](const WpAttributeSet &c) {
             EXPECT_EQ(c.value(CharStyleMask), afsSuper);
             EXPECT_EQ(c.value(CharStyleON), afsSuper);
         }},
        {"undecided bits are left alone", [](WpFontValues &v) { v.styleMask = 0, v.styleOn = 0; },
         [](const WpAttributeSet &c) { EXPECT_TRUE(c.isEmpty()); }},
        {"size, colours, spacing",
         [](WpFontValues &v) {
             v.size = 1050;
             v.color = ColorAutomatic;
             v.background = 0x0000FFFF;
             v.spacing = 20;
         },
         [](const WpAttributeSet &c) {
             EXPECT_EQ(c.value(CharFontSize), 1050);
             EXPECT_EQ(quint32(c.value(CharColor)), ColorAutomatic);
             EXPECT_EQ(c.value(CharBGColor), 0x0000FFFF);
             EXPECT_EQ(c.value(CharSpacing), 20);
             EXPECT_FALSE(c.has(CharFont));
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        WpFontValues v = same;
        c.edit(v);
        c.check(WpFontDialog::changes(cur, v));
    }
}

TEST(WpFontDialog, ControlsGiveTheChangesAndAnUntouchedDialogChangesNothing)
{
    kv::RecordingUi ui;
    WpAttributeSet cur = arialBold11();
    cur.set(CharSpacing, 7); // shown rounded, must not come back as a change
    {
        WpFontDialog dlg(cur);
        EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Zeichen"));
        EXPECT_EQ(child<QComboBox>(&dlg, "font")->currentText(), QStringLiteral("Arial"));
        EXPECT_EQ(child<QComboBox>(&dlg, "size")->currentText(), QStringLiteral("11"));
        EXPECT_EQ(child<QCheckBox>(&dlg, "style1")->checkState(), Qt::Checked);
        EXPECT_EQ(child<QCheckBox>(&dlg, "style4")->checkState(), Qt::PartiallyChecked);
        dlg.accept();
        EXPECT_EQ(dlg.result(), QDialog::Accepted);
        EXPECT_TRUE(dlg.changes().isEmpty());
    }
    WpFontDialog dlg(cur);
    child<QComboBox>(&dlg, "size")->setEditText(QStringLiteral("14"));
    child<QCheckBox>(&dlg, "style2")->setCheckState(Qt::Checked);
    child<QCheckBox>(&dlg, "style4")->setCheckState(Qt::Unchecked);
    child<QComboBox>(&dlg, "position")->setCurrentIndex(2);
    child<WpColorCombo>(&dlg, "color")->setColorValue(0x000000FF);
    dlg.accept();
    const WpAttributeSet c = dlg.changes();
    EXPECT_EQ(c.value(CharFontSize), 1400);
    EXPECT_EQ(c.value(CharStyleMask), afsItalic | afsUnderline | afsSub);
    EXPECT_EQ(c.value(CharStyleON), afsItalic | afsSub);
    EXPECT_EQ(c.value(CharColor), 0x000000FF);
    EXPECT_FALSE(c.has(CharFont));
    EXPECT_FALSE(c.has(CharSpacing));
    EXPECT_TRUE(ui.asked().isEmpty());
}

TEST(WpFontDialog, MixedSelectionShowsEmptyFieldsAndKeepsThem)
{
    WpAttributeSet mixed; // nothing common
    WpFontDialog dlg(mixed);
    EXPECT_TRUE(child<QComboBox>(&dlg, "font")->currentText().isEmpty());
    EXPECT_TRUE(child<QComboBox>(&dlg, "size")->currentText().isEmpty());
    EXPECT_EQ(child<QComboBox>(&dlg, "position")->currentIndex(), -1);
    EXPECT_FALSE(child<WpColorCombo>(&dlg, "color")->colorValue().has_value());
    dlg.accept();
    EXPECT_TRUE(dlg.changes().isEmpty());
}

TEST(WpFontDialog, BadSizeIsRefusedWithAMessage)
{
    kv::RecordingUi ui;
    WpFontDialog dlg(arialBold11());
    for (const char *bad : {"abc", "0", "2000", "1,2,3"}) {
        child<QComboBox>(&dlg, "size")->setEditText(QString::fromUtf8(bad));
        dlg.accept();
        EXPECT_NE(dlg.result(), QDialog::Accepted) << bad;
    }
    EXPECT_EQ(ui.asked().size(), 4);
    EXPECT_TRUE(ui.wasAsked(QStringLiteral("Schriftgrad")));
}

TEST(WpFontDialog, CancelLeavesTheChangesUntouched)
{
    WpAttributeSet changes;
    changes.set(CharFontSize, 999);
    kvtest::onNextModal<WpFontDialog>([](WpFontDialog *d) {
        child<QComboBox>(d, "size")->setEditText(QStringLiteral("20"));
        d->reject();
    });
    EXPECT_FALSE(WpFontDialog::edit(nullptr, arialBold11(), &changes));
    EXPECT_EQ(changes.value(CharFontSize), 999);
    EXPECT_EQ(changes.entries().size(), 1u);
}

TEST(WpSymbolDialog, RangesHoldPrintableCharacters)
{
    const QStringList names = WpSymbolDialog::rangeNames();
    ASSERT_FALSE(names.isEmpty());
    EXPECT_TRUE(names.contains(QStringLiteral("Griechisch")));
    for (int r = 0; r < names.size(); ++r) {
        const auto chars = WpSymbolDialog::rangeCharacters(r);
        EXPECT_FALSE(chars.empty()) << names[r].toStdString();
        for (char16_t c : chars) {
            EXPECT_FALSE(QChar(c).isSurrogate());
            EXPECT_GE(int(c), 0x20);
        }
    }
    EXPECT_TRUE(WpSymbolDialog::rangeCharacters(-1).empty());
    EXPECT_TRUE(WpSymbolDialog::rangeCharacters(int(names.size())).empty());
}

TEST(WpSymbolDialog, ChosenCharacterComesBackWithItsFont)
{
    WpSymbolDialog dlg(QStringLiteral("Arial"));
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Symbol einfügen"));
    EXPECT_EQ(dlg.choice().fontName, QStringLiteral("Arial"));
    dlg.setRange(int(WpSymbolDialog::rangeNames().indexOf(QStringLiteral("Häkchen und Kästchen"))));
    ASSERT_TRUE(dlg.selectCharacter(QChar(0x2713)));
    EXPECT_FALSE(dlg.selectCharacter(QChar(u'A')));
    EXPECT_EQ(dlg.choice().character, QChar(0x2713));

    WpSymbolChoice choice;
    kvtest::onNextModal<WpSymbolDialog>([](WpSymbolDialog *d) {
        d->setRange(int(WpSymbolDialog::rangeNames().indexOf(QStringLiteral("Griechisch"))));
        d->selectCharacter(QChar(0x03B1));
        auto *grid = child<QTableWidget>(d, "grid");
        emit grid->itemDoubleClicked(grid->currentItem());
    });
    ASSERT_TRUE(WpSymbolDialog::edit(nullptr, QStringLiteral("Times New Roman"), &choice));
    EXPECT_EQ(choice.character, QChar(0x03B1));
    EXPECT_EQ(choice.fontName, QStringLiteral("Times New Roman"));

    kvtest::onNextModal<WpSymbolDialog>([](WpSymbolDialog *d) { d->reject(); });
    EXPECT_FALSE(WpSymbolDialog::edit(nullptr, QStringLiteral("Arial"), &choice));
    EXPECT_EQ(choice.character, QChar(0x03B1));
}
