// The page set-up dialog ("Seite einrichten").
#include "ModalHelper.h"

#include "platform/ui/RecordingUi.h"
#include "wp/view/dialogs/WpLengthSpin.h"
#include "wp/view/dialogs/WpPageSetupDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QRadioButton>

#include <gtest/gtest.h>

using namespace kv::wp;
using namespace kv::wp::dialogs;
using kvtest::child;

namespace {

WpPageFormat a4()
{
    WpPageFormat f;
    // Only the default tab is marked as defined. The paper size is left at the type's defaults,
    // which these tests expect to be A4 portrait (11906 × 16838).
    f.defined = WpPageFormat::DefaultTab;
    f.marginLeft = f.marginRight = 1134;
    f.marginTop = 0;
    f.marginBottom = 0;
    f.marginHeader = 254;
    f.marginFooter = 254;
    return f;
}

} // namespace

TEST(WpPageSetupDialog, PaperSizesAreRecognisedInBothOrientations)
{
    struct Case
    {
        int w, h;
        const char *paper;
    };
    // Matching accepts either orientation and small deviations, such as 11900 × 16845, which is 6
    // and 7 twips off A4. Any size that matches nothing is "Benutzerdefiniert".
    const Case cases[] = {
        {11906, 16838, "A4"},
        {16838, 11906, "A4"},
        {11900, 16845, "A4"},
        {8391, 11906, "A5"},
        {12240, 15840, "Letter"},
        {16838, 23811, "A3"},
        {11000, 16838, "Benutzerdefiniert"},
    };
    for (const Case &c : cases) {
        const int i = WpPageSetupDialog::paperIndex(c.w, c.h);
        // Only the start of the name is compared, so an entry name may carry further text after
        // the paper name.
        EXPECT_TRUE(QString::fromUtf8(WpPageSetupDialog::Papers[i].name).startsWith(QLatin1String(c.paper)))
            << c.w << "x" << c.h;
    }
}

TEST(WpPageSetupDialog, MarginsThatLeaveNoTextAreaAreRefused)
{
    struct Case
    {
        std::function<void(WpPageFormat &)> edit;
        bool ok;
    };
    // check returns an empty text when the format is usable. Two margins of 5700 on 11906 leave
    // 506 twips and are refused, while 5600 each leaves 706 and passes. Top and bottom margins
    // totalling 16300 on 16838 leave 538 and are refused.
    const Case cases[] = {
        {[](WpPageFormat &) {}, true},
        {[](WpPageFormat &f) { f.marginLeft = f.marginRight = 5700; }, false},
        {[](WpPageFormat &f) { f.marginLeft = f.marginRight = 5600; }, true},
        {[](WpPageFormat &f) { f.marginTop = 8000, f.marginBottom = 8300; }, false},
        {[](WpPageFormat &f) { f.marginLeft = -1; }, false},
        {[](WpPageFormat &f) { f.paperWidth = 1000; }, false},
    };
    for (const Case &c : cases) {
        WpPageFormat f = a4();
        c.edit(f);
        EXPECT_EQ(WpPageSetupDialog::check(f).isEmpty(), c.ok);
    }
}

TEST(WpPageSetupDialog, ControlsEditThePageFormat)
{
    kv::RecordingUi ui;
    WpPageSetupDialog dlg(a4());
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Seite einrichten"));
    EXPECT_TRUE(child<QComboBox>(&dlg, "paper")->currentText().startsWith(QLatin1String("A4")));
    EXPECT_TRUE(child<QRadioButton>(&dlg, "portrait")->isChecked());
    // untouched: the same format, with paper and margins marked as defined
    WpPageFormat want = a4();
    // Even an untouched dialog marks paper and margins as defined in what it returns.
    want.defined |= WpPageFormat::Paper | WpPageFormat::Margins;
    EXPECT_EQ(dlg.format(), want);

    // Landscape swaps the stored width and height of the current paper.
    child<QRadioButton>(&dlg, "landscape")->setChecked(true);
    EXPECT_EQ(dlg.format().paperWidth, 16838);
    EXPECT_EQ(dlg.format().paperHeight, 11906);
    EXPECT_TRUE(dlg.format().landscape);
    // Picking another paper keeps the chosen orientation, so A5 comes back as 11906 × 8391.
    child<QComboBox>(&dlg, "paper")->setCurrentIndex(1); // A5, stays landscape
    EXPECT_EQ(dlg.format().paperWidth, 11906);
    EXPECT_EQ(dlg.format().paperHeight, 8391);
    // Typing a width that fits no listed paper switches the paper box to "Benutzerdefiniert". 25
    // cm is 14173 twips.
    child<WpLengthSpin>(&dlg, "paperWidth")->setValue(25);
    EXPECT_EQ(child<QComboBox>(&dlg, "paper")->currentText(), QStringLiteral("Benutzerdefiniert"));
    child<WpLengthSpin>(&dlg, "marginTop")->setValue(2.5);
    child<QCheckBox>(&dlg, "mirror")->setChecked(true);
    const WpPageFormat f = dlg.format();
    EXPECT_EQ(f.paperWidth, 14173);
    EXPECT_EQ(f.marginTop, 1417);
    EXPECT_EQ(f.marginLeft, 1134);
    EXPECT_TRUE(f.marginMirror);
    // Ticking mirror sets both the value and its defined bit.
    EXPECT_TRUE(f.defines(WpPageFormat::Mirror));

    // Margins of 12,5 cm and 12 cm are 7087 and 6803 twips, which together leave 283 of the 14173
    // twips. That is too little, so accept shows a message and the dialog stays open.
    child<WpLengthSpin>(&dlg, "marginLeft")->setValue(12.5);
    child<WpLengthSpin>(&dlg, "marginRight")->setValue(12);
    dlg.accept();
    EXPECT_NE(dlg.result(), QDialog::Accepted);
    EXPECT_TRUE(ui.wasAsked(QStringLiteral("zu wenig Platz")));
}

TEST(WpPageSetupDialog, EditChangesTheFormatOnOkOnly)
{
    WpPageFormat f = a4();
    kvtest::onNextModal<WpPageSetupDialog>([](WpPageSetupDialog *d) {
        child<QRadioButton>(d, "landscape")->setChecked(true);
        d->reject();
    });
    // After a rejected dialog, edit returns false and leaves the format untouched, even though
    // landscape was picked.
    EXPECT_FALSE(WpPageSetupDialog::edit(nullptr, &f));
    EXPECT_EQ(f, a4());

    // a landscape format stored with the smaller width is shown and kept as laid out
    f.landscape = true;
    kvtest::onNextModal<WpPageSetupDialog>([](WpPageSetupDialog *d) { d->accept(); });
    ASSERT_TRUE(WpPageSetupDialog::edit(nullptr, &f));
    EXPECT_EQ(f.paperWidth, 16838);
    EXPECT_EQ(f.paperHeight, 11906);
}
