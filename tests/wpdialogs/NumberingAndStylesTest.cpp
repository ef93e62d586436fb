// The numbering dialog ("Nummerierung und Aufzählung") and the style dialog ("Stilvorlagen").
#include "ModalHelper.h"

#include "platform/ui/RecordingUi.h"
#include "wp/model/WpAttributes.h"
#include "wp/view/dialogs/WpBulletDialog.h"
#include "wp/view/dialogs/WpDialogSupport.h"
#include "wp/view/dialogs/WpStyleDialog.h"
#include "wp/view/dialogs/WpStyleSheetEdit.h"

#include <QCheckBox>
#include <QLabel>
#include <QListWidget>

#include <gtest/gtest.h>

using namespace kv::wp;
using namespace kv::wp::dialogs;
using kvtest::child;

namespace {

// Styles: 0 "Standard" (default), 1 "Überschrift" based on 0, 2 "Zitat" based on 1 with next
// "Überschrift"; paragraphs in the body and a header use 1 and 2; a character set uses 2 as character
// style; one numbering style with a bullet.
WpDocument styledDocument()
{
    WpDocument doc;
    WpParagraphStyle standard;
    standard.name = QStringLiteral("Standard");
    standard.isDefault = true;
    standard.attrs.setText(CharFont, QStringLiteral("Arial"));
    WpParagraphStyle heading;
    heading.name = QStringLiteral("Überschrift");
    heading.base = 0;
    heading.attrs.set(CharFontSize, 1400);
    WpParagraphStyle quote;
    quote.name = QStringLiteral("Zitat");
    quote.base = 1;
    quote.nextName = QStringLiteral("Überschrift");
    doc.styles = {standard, heading, quote};
    WpParagraph p1, p2, p3;
    p1.style = 1;
    p2.style = 2;
    // A style of -1 means no style. The style sheet tests expect it to stay -1 after every
    // deletion.
    p3.style = -1;
    doc.body = {p1, p2, p3};
    // A header paragraph is added so the tests can check that renumbering after a deletion also
    // reaches paragraphs in elements, not only the body.
    WpElement &header = doc.ensureElement(WpElementKind::Header, WpElementRange::OnAllPages);
    WpParagraph hp;
    hp.style = 2;
    header.paragraphs.push_back(hp);
    WpAttributeSet cs;
    // CharStyleSheet holds the style index plus one. The value 3 refers to "Zitat" at index 2, and
    // after "Überschrift" is deleted it becomes 2.
    cs.set(CharStyleSheet, 3);
    doc.charAttrs.push_back(cs);
    WpNumberStyle bullet;
    // Number 5 is the style's own number, not its position. ensureNumberStyle returns 5 for equal
    // attributes and 6 for the next new style.
    bullet.number = 5;
    bullet.attrs = WpBulletDialog::numberAttributes(1, WpBulletDialog::DefaultIndent, 1);
    doc.numberStyles.push_back(bullet);
    return doc;
}

} // namespace

// ---- numbering

TEST(WpBulletDialog, EveryLookIsRecognisedFromItsAttributes)
{
    ASSERT_GT(WpBulletDialog::presetCount(), 10);
    EXPECT_EQ(WpBulletDialog::presetLabel(0), QStringLiteral("Ohne"));
    // Preset 0 ("Ohne") produces no attributes at all, whatever indent is given.
    EXPECT_TRUE(WpBulletDialog::numberAttributes(0, 300, 1).isEmpty());
    // Each preset from 1 upward must survive a round trip: the attributes built for it are
    // recognised as the same preset. The indent lands in NumberINDENT, and a start value is
    // present only for presets that count.
    for (int p = 1; p < WpBulletDialog::presetCount(); ++p) {
        WpNumberStyle ns;
        ns.attrs = WpBulletDialog::numberAttributes(p, 400, 3);
        EXPECT_EQ(WpBulletDialog::presetOf(ns), p) << WpBulletDialog::presetLabel(p).toStdString();
        EXPECT_EQ(ns.attrs.value(NumberINDENT), 400);
        EXPECT_EQ(ns.attrs.has(Number_STARTAT), WpBulletDialog::presetIsNumbering(p));
    }
    // "a)" is lower letters with ")" after the number
    const int letters = 9;
    ASSERT_EQ(WpBulletDialog::presetLabel(letters), QStringLiteral("a)  b)  c)"));
    const WpAttributeSet a = WpBulletDialog::numberAttributes(letters, 357, 1);
    EXPECT_EQ(a.value(NumberMode), int(NumLowerLetter));
    EXPECT_EQ(a.text(NumberTEXTA), QStringLiteral(")"));
    // a style from elsewhere with text before the number is none of the offered looks
    WpNumberStyle foreign;
    foreign.attrs = WpBulletDialog::numberAttributes(7, 357, 1);
    foreign.attrs.setText(NumberTEXTB, QStringLiteral("Nr. "));
    EXPECT_EQ(WpBulletDialog::presetOf(foreign), -1);
}

TEST(WpBulletDialog, EqualStylesAreReusedAndNewOnesGetTheNextNumber)
{
    WpDocument doc = styledDocument();
    const WpAttributeSet bullet = WpBulletDialog::numberAttributes(1, WpBulletDialog::DefaultIndent, 1);
    // These attributes are equal to those of style 5, so that style is reused and nothing is
    // added.
    EXPECT_EQ(WpBulletDialog::ensureNumberStyle(doc, bullet), 5);
    EXPECT_EQ(doc.numberStyles.size(), 1u);
    // An indent of 720 differs from DefaultIndent, so a new style is created, and the second call
    // finds it again.
    const WpAttributeSet wider = WpBulletDialog::numberAttributes(1, 720, 1);
    EXPECT_EQ(WpBulletDialog::ensureNumberStyle(doc, wider), 6);
    EXPECT_EQ(WpBulletDialog::ensureNumberStyle(doc, wider), 6);
    ASSERT_EQ(doc.numberStyles.size(), 2u);
    EXPECT_EQ(doc.numberStyles[1].attrs, wider);
    // a style of an outline group is not taken for a simple list
    doc.numberStyles[1].group = 1;
    EXPECT_EQ(WpBulletDialog::ensureNumberStyle(doc, wider), 7);
}

TEST(WpBulletDialog, DialogShowsTheCurrentLookAndGivesTheParagraphTheChosenStyle)
{
    WpDocument doc = styledDocument();
    WpAttributeSet cur;
    cur.set(NumberStyle, 5);
    {
        WpBulletDialog dlg(doc, cur);
        EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Nummerierung und Aufzählung"));
        // Style 5 was built from preset 1, so the dialog opens on that look.
        EXPECT_EQ(dlg.preset(), 1);
        WpDocument same = doc;
        // apply on an unchanged look returns an empty change and adds no numbering style to the
        // copy it is given.
        EXPECT_TRUE(dlg.apply(same).isEmpty()); // unchanged look: no change, no new style
        EXPECT_EQ(same, doc);
        dlg.setPreset(0);
        const WpAttributeSet c = dlg.apply(same);
        // Switching the numbering off writes NumberStyle 0 and leaves NumberLevel out.
        EXPECT_EQ(c.value(NumberStyle, -1), 0);
        EXPECT_FALSE(c.has(NumberLevel));
    }
    {
        // An empty current set gives no common look, so no preset is chosen and apply changes
        // nothing.
        WpBulletDialog mixed(doc, WpAttributeSet{}); // paragraphs disagree: nothing chosen
        EXPECT_EQ(mixed.preset(), -1);
        EXPECT_TRUE(mixed.apply(doc).isEmpty());
    }
    WpAttributeSet changes;
    // The callback answers the dialog that edit opens. Decimal numbering starting at 4 differs
    // from style 5, so a new style 6 is created.
    kvtest::onNextModal<WpBulletDialog>([](WpBulletDialog *d) {
        d->setPreset(7); // 1. 2. 3.
        d->setStartAt(4);
        d->accept();
    });
    ASSERT_TRUE(WpBulletDialog::edit(nullptr, &doc, cur, &changes));
    ASSERT_EQ(doc.numberStyles.size(), 2u);
    EXPECT_EQ(changes.value(NumberStyle), 6);
    EXPECT_EQ(changes.value(NumberLevel), 1);
    EXPECT_EQ(doc.numberStyles[1].attrs.value(Number_STARTAT), 4);
    EXPECT_EQ(doc.numberStyles[1].attrs.value(NumberMode), int(NumDecimal));
}

TEST(WpBulletDialog, CancelLeavesTheDocumentAlone)
{
    WpDocument doc = styledDocument();
    const WpDocument before = doc;
    WpAttributeSet changes;
    kvtest::onNextModal<WpBulletDialog>([](WpBulletDialog *d) {
        d->setPreset(11);
        d->reject();
    });
    // When the dialog is rejected, edit returns false, leaves the document equal to its copy and
    // writes nothing into changes.
    EXPECT_FALSE(WpBulletDialog::edit(nullptr, &doc, WpAttributeSet{}, &changes));
    EXPECT_EQ(doc, before);
    EXPECT_TRUE(changes.isEmpty());
}

// ---- style sheet

TEST(WpStyleSheetEdit, DeletingAStyleMovesItsUsersToItsBase)
{
    WpDocument doc = styledDocument();
    WpStyleSheetEdit edit(doc);
    // The default style cannot be deleted, and an index past the end is refused with a message. A
    // non-empty text always signals refusal.
    EXPECT_EQ(edit.remove(0), QStringLiteral("Die Standardvorlage kann nicht gelöscht werden."));
    EXPECT_FALSE(edit.remove(7).isEmpty());
    ASSERT_TRUE(edit.remove(1).isEmpty()); // "Überschrift"
    ASSERT_EQ(edit.styles().size(), 2u);
    EXPECT_EQ(edit.styles()[1].name, QStringLiteral("Zitat"));
    // "Zitat" was based on the deleted "Überschrift", so it takes that style's base 0. Its
    // follow-up name pointed at the deleted style and is therefore cleared.
    EXPECT_EQ(edit.styles()[1].base, 0);
    EXPECT_TRUE(edit.styles()[1].nextName.isEmpty());
    // The edit works on its own copy of the styles, and only commit writes them and renumbers
    // their users in the document.
    EXPECT_EQ(doc.styles.size(), 3u); // nothing written yet
    edit.commit(doc);
    EXPECT_EQ(doc.styles, edit.styles());
    // Users of the deleted style move to its base. Styles after it shift down by one, and -1 stays
    // as it is.
    EXPECT_EQ(doc.body[0].style, 0); // was "Überschrift": now its base
    EXPECT_EQ(doc.body[1].style, 1); // "Zitat" moved up
    EXPECT_EQ(doc.body[2].style, -1);
    EXPECT_EQ(doc.elements[0].paragraphs[0].style, 1);
    // The character set referred to "Zitat" as 3 (index 2 plus one). "Zitat" is now at index 1, so
    // the set holds 2.
    EXPECT_EQ(doc.charAttrs[0].value(CharStyleSheet), 2);

    // deleting a style without base leaves its paragraphs and character sets without style
    WpStyleSheetEdit again(doc);
    // "Frei" is added with no base and lands at index 2 until "Zitat" is removed.
    ASSERT_TRUE(again.add(QStringLiteral("Frei"), -1).isEmpty());
    ASSERT_TRUE(again.remove(1).isEmpty()); // "Zitat", based on 0
    again.commit(doc);
    EXPECT_EQ(doc.body[1].style, 0);
    // The paragraph and the character set that used "Zitat" move to its base "Standard", which is
    // stored as 1 in the character set.
    EXPECT_EQ(doc.charAttrs[0].value(CharStyleSheet), 1);
    doc.styles[1].base = -1; // "Frei"
    doc.body[2].style = 1;
    doc.charAttrs[0].set(CharStyleSheet, 2);
    WpStyleSheetEdit fourth(doc);
    ASSERT_TRUE(fourth.remove(1).isEmpty());
    fourth.commit(doc);
    // The deleted "Frei" has no base, so its paragraph falls back to no style (-1) and the
    // character set loses its style entry entirely.
    EXPECT_EQ(doc.body[2].style, -1);
    EXPECT_FALSE(doc.charAttrs[0].has(CharStyleSheet));
}

TEST(WpStyleSheetEdit, NamesMustBeGivenAndUnique)
{
    WpDocument doc = styledDocument();
    WpStyleSheetEdit edit(doc);
    // A whitespace-only name is refused. Uniqueness ignores case, so "zitat" and "STANDARD" clash
    // with existing styles.
    EXPECT_FALSE(edit.add(QStringLiteral("  "), 0).isEmpty());
    EXPECT_FALSE(edit.add(QStringLiteral("zitat"), 0).isEmpty());
    EXPECT_FALSE(edit.rename(2, QStringLiteral("STANDARD")).isEmpty());
    EXPECT_TRUE(edit.rename(2, QStringLiteral("Zitat")).isEmpty()); // its own name
    // Renaming updates other styles' follow-up names that used the old name.
    ASSERT_TRUE(edit.rename(1, QStringLiteral("Titel")).isEmpty());
    EXPECT_EQ(edit.styles()[2].nextName, QStringLiteral("Titel"));
    int index = -1;
    // The name is trimmed before use, and the new style's index is passed back through the
    // pointer.
    ASSERT_TRUE(edit.add(QStringLiteral(" Brief "), 2, &index).isEmpty());
    EXPECT_EQ(index, 3);
    EXPECT_EQ(edit.styles()[3].name, QStringLiteral("Brief"));
    EXPECT_EQ(edit.styles()[3].base, 2);
}

TEST(WpStyleDialog, ChangesReachTheDocumentOnOkOnly)
{
    kv::RecordingUi ui;
    WpDocument doc = styledDocument();
    const WpDocument before = doc;
    // The style is deleted only in the dialog's copy. Rejecting leaves the document exactly as it
    // was.
    kvtest::onNextModal<WpStyleDialog>([](WpStyleDialog *d) {
        d->setCurrentStyle(1);
        d->deleteStyle();
        d->reject();
    });
    EXPECT_FALSE(WpStyleDialog::edit(nullptr, &doc));
    EXPECT_EQ(doc, before);

    // The answers are used in order. One confirms the message about deleting the default style.
    // "Zitat" is refused as taken, its message is confirmed and the name prompt repeats. Then the
    // new style is named, and then renamed.
    ui.answer(int(kv::ResultOk));       // the default style cannot be deleted
    ui.answer(QStringLiteral("Zitat")); // taken: a message, then the prompt again
    ui.answer(int(kv::ResultOk));
    ui.answer(QStringLiteral("Brief"));
    ui.answer(QStringLiteral("Briefkopf")); // rename of the new style
    kvtest::onNextModal<WpStyleDialog>([](WpStyleDialog *d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Stilvorlagen"));
        d->setCurrentStyle(0);
        d->deleteStyle(); // refused with a message
        d->newStyle();
        d->renameStyle();
        d->accept();
    });
    ASSERT_TRUE(WpStyleDialog::edit(nullptr, &doc));
    ASSERT_EQ(doc.styles.size(), 4u);
    EXPECT_EQ(doc.styles[3].name, QStringLiteral("Briefkopf"));
    // The new style is based on the style that was current when it was created, here 0.
    EXPECT_EQ(doc.styles[3].base, 0);
    EXPECT_TRUE(ui.wasAsked(QStringLiteral("Standardvorlage kann nicht gelöscht")));
    EXPECT_TRUE(ui.wasAsked(QStringLiteral("gibt es schon")));
    // allAnswersUsed confirms that the dialog asked exactly as often as answers were queued.
    EXPECT_TRUE(ui.allAnswersUsed());
}

TEST(WpStyleDialog, FontOfAStyleIsEditedWithTheFontDialog)
{
    WpDocument doc = styledDocument();
    WpStyleDialog dlg(doc);
    dlg.setCurrentStyle(1);
    // The description names the base of the selected style.
    EXPECT_TRUE(child<QLabel>(&dlg, "description")->text().contains(QStringLiteral("Basiert auf: Standard")));
    kvtest::onNextModal<QDialog>([](QDialog *font) {
        EXPECT_EQ(font->windowTitle(), QStringLiteral("Zeichen"));
        child<QCheckBox>(font, "style1")->setCheckState(Qt::Checked);
        font->accept();
    });
    // Only the bold box is touched in the font dialog. The existing size of 1400 is kept, and bold
    // is the only decided bit and the only bit switched on.
    dlg.editFont();
    // Font edits collect in the dialog's pending changes, not in the document.
    const WpAttributeSet &a = dlg.changes().styles()[1].attrs;
    EXPECT_EQ(a.value(CharFontSize), 1400);
    EXPECT_EQ(decidedStyleBits(a), afsBold);
    EXPECT_EQ(onStyleBits(a), afsBold);
    EXPECT_TRUE(child<QLabel>(&dlg, "description")->text().contains(QStringLiteral("Fett")));
}
