// The paragraph dialog ("Absatz"), the tab dialog ("Tabulatoren") and the border dialog
// ("Rahmen und Schattierung").
#include "KeyInput.h"
#include "ModalHelper.h"
#include "WidgetInput.h"

#include "platform/ui/RecordingUi.h"
#include "wp/model/WpAttributes.h"
#include "wp/view/dialogs/WpBorderDialog.h"
#include "wp/view/dialogs/WpColorCombo.h"
#include "wp/view/dialogs/WpDialogSupport.h"
#include "wp/view/dialogs/WpLengthSpin.h"
#include "wp/view/dialogs/WpParagraphDialog.h"
#include "wp/view/dialogs/WpTabsDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

using namespace kv::wp;
using namespace kv::wp::dialogs;
using kvtest::child;

// ---- paragraph

TEST(WpParagraphDialog, LineSpacingMapsToLineHeightOrSpaceBetween)
{
    using V = WpParagraphValues;
    struct Case
    {
        int lineHeight, spaceBetween; // -1: absent
        std::optional<V::LineSpacing> read;
        int readValue;
    };
    // Both entries missing means the paragraphs disagree, so no spacing is chosen. LineHeight
    // counts 10000 as single spacing, and a missing LineHeight reads as single. A negative
    // SpaceBetween means exactly its magnitude, and a positive one means at least that much.
    const Case reads[] = {
        {-1, -1, std::nullopt, 0},      {10000, 0, V::Single, 0},   {-1, 0, V::Single, 0},
        {15000, -1, V::OneAndHalf, 0},  {20000, 0, V::Double, 0},   {11500, 0, V::Multiple, 11500},
        {10000, -240, V::Exactly, 240}, {-1, 300, V::AtLeast, 300},
    };
    for (const Case &c : reads) {
        WpAttributeSet s;
        if (c.lineHeight >= 0)
            s.set(LineHeight, c.lineHeight);
        if (c.spaceBetween != -1)
            s.set(SpaceBetween, c.spaceBetween);
        const V v = V::fromAttributes(s);
        EXPECT_EQ(v.lineSpacing, c.read) << c.lineHeight << " " << c.spaceBetween;
        // Only Multiple and the choices after it in the enum carry a value worth checking.
        if (c.read && (*c.read >= V::Multiple)) {
            EXPECT_EQ(v.lineValue, c.readValue);
        }
    }

    struct Write
    {
        V::LineSpacing spacing;
        int value;
        int lineHeight, spaceBetween;
    };
    // Every choice writes both entries. For example, Exactly 240 becomes LineHeight 10000 with
    // SpaceBetween -240, and AtLeast 280 becomes 10000 with +280.
    const Write writes[] = {
        {V::Single, 0, 10000, 0},       {V::OneAndHalf, 0, 15000, 0},  {V::Double, 0, 20000, 0},
        {V::Multiple, 11500, 11500, 0}, {V::AtLeast, 280, 10000, 280}, {V::Exactly, 240, 10000, -240},
    };
    WpAttributeSet exactly12;
    // SpaceBetween -300 with no LineHeight reads as Exactly 300, so every written row differs from
    // the start.
    exactly12.set(SpaceBetween, -300);
    for (const Write &w : writes) {
        V v = V::fromAttributes(exactly12);
        v.lineSpacing = w.spacing;
        v.lineValue = w.value;
        const WpAttributeSet c = WpParagraphDialog::changes(exactly12, v);
        EXPECT_EQ(c.value(LineHeight, -1), w.lineHeight) << int(w.spacing);
        EXPECT_EQ(c.value(SpaceBetween, -1), w.spaceBetween) << int(w.spacing);
    }
    // the same spacing again is no change
    V v = V::fromAttributes(exactly12);
    EXPECT_TRUE(WpParagraphDialog::changes(exactly12, v).isEmpty());
}

TEST(WpParagraphDialog, ControlsGiveTheChangesAndAnUntouchedDialogChangesNothing)
{
    WpAttributeSet cur;
    // changes compares against what the dialog showed, so an untouched field returns its original
    // value rather than the rounded centimetres.
    cur.set(IndentLeft, 100); // 0,18 cm on screen: must come back as 100
    cur.set(IndentFirst, -283);
    cur.set(SpaceBefore, 0);
    cur.set(SpaceAfter, 113);
    cur.set(Alignment, 0);
    cur.set(LineHeight, 10000);
    cur.set(ParKeepN, 0);
    Qt::CheckState pageBreak = Qt::Unchecked;
    {
        WpParagraphDialog dlg(cur, &pageBreak);
        EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Absatz"));
        EXPECT_EQ(child<QComboBox>(&dlg, "alignment")->currentText(), QStringLiteral("Links"));
        // ParKeepN is present but ParKeep is absent, so "keep together" is undecided and shows
        // partially checked.
        EXPECT_EQ(child<QCheckBox>(&dlg, "keepTogether")->checkState(), Qt::PartiallyChecked);
        EXPECT_EQ(child<WpLengthSpin>(&dlg, "indentFirst")->text(), QStringLiteral("-0,50 cm"));
        dlg.accept();
        // An untouched dialog gives no changes, and the page break stays as passed in.
        EXPECT_TRUE(dlg.changes().isEmpty());
        EXPECT_EQ(dlg.pageBreak(), Qt::Unchecked);
    }
    WpParagraphDialog dlg(cur, &pageBreak);
    child<QComboBox>(&dlg, "alignment")->setCurrentIndex(3);
    child<WpLengthSpin>(&dlg, "spaceBefore")->setValue(6);
    child<WpLengthSpin>(&dlg, "indentRight")->setValue(1);
    child<QComboBox>(&dlg, "lineSpacing")->setCurrentIndex(WpParagraphValues::Exactly);
    child<WpLengthSpin>(&dlg, "lineValue")->setValue(14);
    child<QCheckBox>(&dlg, "keepWithNext")->setChecked(true);
    child<QCheckBox>(&dlg, "pageBreak")->setChecked(true);
    dlg.accept();
    const WpAttributeSet c = dlg.changes();
    EXPECT_EQ(c.value(Alignment), 3);
    // Spacing before is entered in points: 6 pt is 120 twips. The right indent is in centimetres:
    // 1 cm is 567.
    EXPECT_EQ(c.value(SpaceBefore), 120);
    EXPECT_EQ(c.value(IndentRight), 567);
    // Exactly 14 pt is written as SpaceBetween -280, together with single LineHeight.
    EXPECT_EQ(c.value(SpaceBetween), -280);
    EXPECT_EQ(c.value(LineHeight), 10000);
    EXPECT_EQ(c.value(ParKeepN), 1);
    // Untouched controls write nothing. The indent stays out, and the undecided "keep together"
    // box also stays out.
    EXPECT_FALSE(c.has(IndentLeft));
    EXPECT_FALSE(c.has(ParKeep));
    EXPECT_EQ(dlg.pageBreak(), Qt::Checked);
}

TEST(WpParagraphDialog, WithoutPageBreakFlagTheBoxIsMissingAndCancelKeepsEverything)
{
    WpParagraphDialog dlg(WpAttributeSet{}, nullptr);
    // Without a page break pointer the box is not created at all.
    EXPECT_EQ(dlg.findChild<QCheckBox *>(QStringLiteral("pageBreak")), nullptr);

    WpAttributeSet changes;
    changes.set(Alignment, 2);
    Qt::CheckState pageBreak = Qt::PartiallyChecked;
    kvtest::onNextModal<WpParagraphDialog>([](WpParagraphDialog *d) {
        child<QComboBox>(d, "alignment")->setCurrentIndex(1);
        // The box exists here because edit is given a page break pointer.
        child<QCheckBox>(d, "pageBreak")->setCheckState(Qt::Checked);
        d->reject();
    });
    // After a rejected dialog, edit returns false and leaves both changes and the page break
    // exactly as they were.
    EXPECT_FALSE(WpParagraphDialog::edit(nullptr, WpAttributeSet{}, &changes, &pageBreak));
    EXPECT_EQ(changes.value(Alignment), 2);
    EXPECT_EQ(pageBreak, Qt::PartiallyChecked);
}

// ---- tabs

TEST(WpTabsDialog, ListStaysSortedAndASecondTabAtAPositionReplacesTheFirst)
{
    std::vector<WpTabStop> tabs;
    // setTab keeps the list sorted by position. A second tab at 2000 replaces the right tab
    // instead of adding a fourth.
    WpTabsDialog::setTab(tabs, {2000, tkRight, 0, 0});
    WpTabsDialog::setTab(tabs, {500, tkLeft, 0, 0});
    WpTabsDialog::setTab(tabs, {1000, tkCenter, 1, 0});
    WpTabsDialog::setTab(tabs, {2000, tkDecimal, 0, 0});
    ASSERT_EQ(tabs.size(), 3u);
    EXPECT_EQ(tabs[0].position, 500);
    EXPECT_EQ(tabs[1].position, 1000);
    EXPECT_EQ(tabs[2].kind, int(tkDecimal));
    // removeTab matches the exact position only, so 1001 finds nothing.
    EXPECT_TRUE(WpTabsDialog::removeTab(tabs, 1000));
    EXPECT_FALSE(WpTabsDialog::removeTab(tabs, 1001));
    EXPECT_EQ(tabs.size(), 2u);
    // The description shows the position in cm, the kind name and a dotted fill for fill 1.
    EXPECT_EQ(WpTabsDialog::describe({1417, tkRight, 1, 0}), QStringLiteral("2,5 cm  Rechts  ......."));
}

TEST(WpTabsDialog, TypedTabsAreSetAndBadPositionsRefused)
{
    kv::RecordingUi ui;
    const std::vector<WpTabStop> start = {{1134, tkLeft, 0, 0x0000FF}};
    int defaultTab = 720;
    WpTabsDialog dlg(start, &defaultTab);
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Tabulatoren"));
    auto *pos = child<QLineEdit>(&dlg, "position");
    // Each bad position is refused with one message: letters, a negative value, a value past the
    // accepted range and a second comma. That gives four messages in all, and the list is left as
    // it was.
    for (const char *bad : {"abc", "-1", "60", "2,5,1"}) {
        pos->setText(QString::fromUtf8(bad));
        EXPECT_FALSE(dlg.setTyped()) << bad;
    }
    EXPECT_EQ(ui.asked().size(), 4);
    EXPECT_EQ(dlg.tabs(), start);

    pos->setText(QStringLiteral("2"));
    child<QRadioButton>(&dlg, "kind1")->setChecked(true);
    child<QRadioButton>(&dlg, "fill1")->setChecked(true);
    // 2 cm is 1134 twips, the position of the existing tab. Its kind and fill are replaced, but
    // its colour 0x0000FF stays.
    ASSERT_TRUE(dlg.setTyped()); // replaces the tab at 2 cm, keeping its fill colour
    pos->setText(QStringLiteral("7,5 cm"));
    child<QRadioButton>(&dlg, "kind2")->setChecked(true);
    child<QRadioButton>(&dlg, "fill0")->setChecked(true);
    // A position still in the field when OK is pressed is set as well. 7,5 cm is 4252 twips, and
    // kind2 is centred.
    dlg.accept(); // the typed position is set on OK
    ASSERT_EQ(dlg.result(), QDialog::Accepted);
    const std::vector<WpTabStop> want = {{1134, tkRight, 1, 0x0000FF}, {4252, tkCenter, 0, 0}};
    EXPECT_EQ(dlg.tabs(), want);
    EXPECT_EQ(child<QListWidget>(&dlg, "tabs")->count(), 2);
    EXPECT_EQ(dlg.defaultTabStop(), 720);
}

TEST(WpTabsDialog, EditReplacesTheListOnOkOnly)
{
    std::vector<WpTabStop> tabs = {{720, tkLeft, 0, 0}, {1440, tkRight, 0, 0}};
    int defaultTab = 850;
    kvtest::onNextModal<WpTabsDialog>([](WpTabsDialog *d) {
        // removeAll affects only the dialog's list, and rejecting discards it.
        d->removeAll();
        d->reject();
    });
    EXPECT_FALSE(WpTabsDialog::edit(nullptr, &tabs, &defaultTab));
    EXPECT_EQ(tabs.size(), 2u);

    kvtest::onNextModal<WpTabsDialog>([](WpTabsDialog *d) {
        child<QListWidget>(d, "tabs")->setCurrentRow(0);
        d->removeSelected();
        // The default distance is entered in centimetres: 1,0 cm is 567 twips.
        child<WpLengthSpin>(d, "defaultTab")->setValue(1.0);
        d->accept();
    });
    ASSERT_TRUE(WpTabsDialog::edit(nullptr, &tabs, &defaultTab));
    ASSERT_EQ(tabs.size(), 1u);
    EXPECT_EQ(tabs[0].position, 1440);
    EXPECT_EQ(defaultTab, 567);

    // without a default distance the field is shown disabled
    WpTabsDialog dlg({}, nullptr);
    EXPECT_FALSE(child<WpLengthSpin>(&dlg, "defaultTab")->isEnabled());
}

// A tab stop chosen in the list, or just set, takes another alignment and fill chosen with the mouse when the
// dialog is closed with OK.
TEST(WpTabsDialog, AlignmentChosenForAListedTabIsSetOnOk)
{
    kv::RecordingUi ui;
    // A click goes to the widget's centre unless a point inside the widget is given.
    auto click = [](QWidget *w, QPoint at = QPoint(-1, -1)) {
        kvtest::mouseClick(w, Qt::LeftButton, {}, at == QPoint(-1, -1) ? w->rect().center() : at);
    };
    auto radio = [](QDialog &d, const char *group, int id) {
        // Radio buttons are found by group name followed by the id, such as "kind" and a tab kind.
        return d.findChild<QRadioButton *>(QLatin1String(group) + QString::number(id));
    };
    // The button text is compared with its mnemonic ampersand included. If no button matches, the
    // result is null.
    auto button = [](QDialog &d, const QString &text) {
        for (QPushButton *b : d.findChildren<QPushButton *>())
            if (b->text() == text)
                return b;
        return static_cast<QPushButton *>(nullptr);
    };

    WpTabsDialog listed({{1134, tkLeft, 0, 0x0000FF}}, nullptr);
    listed.show();
    auto *list = child<QListWidget>(&listed, "tabs");
    // Clicking the listed tab copies its position, 1134 twips shown as "2", into the field.
    click(list->viewport(), list->visualItemRect(list->item(0)).center());
    EXPECT_EQ(child<QLineEdit>(&listed, "position")->text(), QStringLiteral("2"));
    // The new alignment and fill are applied to the listed tab on OK, and its colour is kept.
    click(radio(listed, "kind", tkRight));
    click(radio(listed, "fill", 1));
    click(listed.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok));
    ASSERT_EQ(listed.result(), QDialog::Accepted);
    EXPECT_EQ(listed.tabs(), (std::vector<WpTabStop>{{1134, tkRight, 1, 0x0000FF}}));

    WpTabsDialog justSet({}, nullptr);
    justSet.show();
    auto *pos = child<QLineEdit>(&justSet, "position");
    pos->setFocus();
    textedittest::typeText(pos, QStringLiteral("5"));
    // "Setzen" adds a tab at 5 cm (2835 twips). The later choice of centre updates that tab on OK
    // instead of adding a second one.
    click(button(justSet, QStringLiteral("S&etzen")));
    click(radio(justSet, "kind", tkCenter));
    click(justSet.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok));
    ASSERT_EQ(justSet.result(), QDialog::Accepted);
    EXPECT_EQ(justSet.tabs(), (std::vector<WpTabStop>{{2835, tkCenter, 0, 0}}));
    // No message about the tab position was raised on the way.
    EXPECT_FALSE(ui.wasAsked(QStringLiteral("Tabstoppposition")));
}

// ---- borders

TEST(WpBorderDialog, SidesReadFromGeneralAndOwnTypes)
{
    struct Case
    {
        std::function<void(WpAttributeSet &)> setup;
        Qt::CheckState left, top, right, bottom;
    };
    // U, C and P stand for unchecked, checked and undecided, in the order left, top, right,
    // bottom.
    constexpr auto U = Qt::Unchecked, C = Qt::Checked, P = Qt::PartiallyChecked;
    // With no entries every side is undecided. BorderType 1 checks all sides unless BorderFlags
    // picks some, where bit 1<<side marks a side, so 2|8 gives top and bottom. An own side type
    // such as BorderTypeL+3 for bottom overrides the general type.
    const Case cases[] = {
        {[](WpAttributeSet &) {}, P, P, P, P},
        {[](WpAttributeSet &s) { s.set(BorderType, 1); }, C, C, C, C},
        {[](WpAttributeSet &s) { s.set(BorderType, 1), s.set(BorderFlags, 2 | 8); }, U, C, U, C},
        {[](WpAttributeSet &s) { s.set(BorderType, 0); }, U, U, U, U},
        {[](WpAttributeSet &s) { s.set(BorderType, 1), s.set(BorderTypeL, 0); }, U, C, C, C},
        {[](WpAttributeSet &s) { s.set(BorderTypeL + 3, 1); }, P, P, P, C},
    };
    for (const Case &c : cases) {
        WpAttributeSet s;
        c.setup(s);
        const WpBorderValues v = WpBorderValues::fromAttributes(s);
        EXPECT_EQ(v.sides[0], c.left);
        EXPECT_EQ(v.sides[1], c.top);
        EXPECT_EQ(v.sides[2], c.right);
        EXPECT_EQ(v.sides[3], c.bottom);
    }
}

TEST(WpBorderDialog, ChangesWriteSidesWidthColourDistanceAndShading)
{
    WpAttributeSet none;
    none.set(BorderType, 0);
    WpBorderValues v = WpBorderValues::fromAttributes(none);
    // With nothing touched, changes is empty.
    EXPECT_TRUE(WpBorderDialog::changes(none, v).isEmpty());
    v.sides[1] = v.sides[3] = Qt::Checked;
    v.width = 30;
    v.distance = 60;
    v.shading = 0x00C0C0C0;
    WpAttributeSet c = WpBorderDialog::changes(none, v);
    EXPECT_EQ(c.value(BorderType), 1);
    // Each side also gets its own type: 0 for left and right, 1 for top and bottom.
    EXPECT_EQ(c.value(BorderFlags), 2 | 8);
    for (int side = 0; side < 4; ++side)
        EXPECT_EQ(c.value(BorderTypeL + side, -1), side % 2 ? 1 : 0) << side;
    EXPECT_EQ(c.value(BorderWidth), 30);
    // The general width is written. No per-side width is written because none existed.
    EXPECT_FALSE(c.has(BorderWidthL)); // no own widths to overwrite
    // The distance is written as padding on all four sides.
    for (int attr : {PaddingLeft, PaddingTop, PaddingRight, PaddingBottom})
        EXPECT_EQ(c.value(attr), 60);
    EXPECT_EQ(c.value(BGColor), 0x00C0C0C0);

    // a paragraph with its own side widths and colours: the new values overwrite them
    WpAttributeSet own;
    own.set(BorderType, 1);
    own.set(BorderWidthL + 2, 10);
    own.set(BorderColorL, 0x000000FF);
    WpBorderValues w = WpBorderValues::fromAttributes(own);
    w.width = 40;
    w.color = 0x00FF0000;
    c = WpBorderDialog::changes(own, w);
    // An existing per-side width or colour is overwritten with the new value, and the general
    // entries are written too.
    EXPECT_EQ(c.value(BorderWidthL + 2), 40);
    EXPECT_EQ(c.value(BorderColorL), 0x00FF0000);
    EXPECT_EQ(c.value(BorderColor), 0x00FF0000);
    // The sides are unchanged, so no border type is written.
    EXPECT_FALSE(c.has(BorderType));

    // only some sides decided: no general type, only the decided sides
    WpBorderValues partial;
    partial.sides[0] = Qt::Checked;
    // With only the left side decided, only its own type is written, and no general type or other
    // side type appears.
    c = WpBorderDialog::changes(WpAttributeSet{}, partial);
    EXPECT_EQ(c.value(BorderTypeL), 1);
    EXPECT_FALSE(c.has(BorderTypeL + 1));
    EXPECT_FALSE(c.has(BorderType));
}

TEST(WpBorderDialog, BoxButtonAndControlsGiveTheChanges)
{
    WpAttributeSet cur;
    cur.set(BorderType, 0);
    // 15 is shown rounded, and the untouched dialog must still write no width back.
    cur.set(BorderWidth, 15); // 0,75 pt, shown rounded
    cur.set(BGColor, qint32(ColorNone));
    {
        WpBorderDialog dlg(cur);
        EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Rahmen und Schattierung"));
        dlg.accept();
        EXPECT_TRUE(dlg.changes().isEmpty());
    }
    WpBorderDialog dlg(cur);
    dlg.setAllSides(true);
    child<WpColorCombo>(&dlg, "shading")->setColorValue(0x0000FFFF);
    dlg.accept();
    const WpAttributeSet c = dlg.changes();
    EXPECT_EQ(c.value(BorderType), 1);
    // All four side bits give 1|2|4|8 = 15.
    EXPECT_EQ(c.value(BorderFlags), 15);
    EXPECT_EQ(c.value(BGColor), 0x0000FFFF);
    EXPECT_FALSE(c.has(BorderWidth));

    WpAttributeSet kept;
    kept.set(BGColor, 5);
    kvtest::onNextModal<WpBorderDialog>([](WpBorderDialog *d) {
        d->setAllSides(true);
        d->reject();
    });
    // When the dialog is rejected, edit returns false and kept still holds only its one shading
    // entry.
    EXPECT_FALSE(WpBorderDialog::edit(nullptr, cur, &kept));
    EXPECT_EQ(kept.entries().size(), 1u);
    EXPECT_EQ(kept.value(BGColor), 5);
}
