// Editing the model: typing, deleting, joining and splitting paragraphs with undo and redo, paired objects
// that stay whole, the protection outside edit fields, character and paragraph attributes, table cells.
#include "EditTestSupport.h"

#include "wp/model/WpAttributes.h"
#include "wp/model/WpEditor.h"
#include "wp/model/native/TWPTOOLSReader.h"
#include "wp/model/native/TWPTOOLSWriter.h"

#include <gtest/gtest.h>

using namespace kv::wp;
using namespace edittest;

namespace {

// Each value stands for one WpEditor call that run() makes, so a table row can name its edit as
// data.
enum class Op { Type, Backspace, Delete, Enter, LineBreak, Paste, DeleteSelection };

// One table row: the starting paragraphs, a selection given as anchor and caret (the anchor may
// come after the caret), the edit with its text argument, the result the editor must report, and
// the body text and caret it must leave. Going by the rows, the expected text writes paragraph
// breaks as "|" and line breaks as "/".
struct EditCase
{
    const char *name;
    QStringList paragraphs;
    WpPosition anchor, caret;
    Op op;
    QString arg;
    // The value run() must return; a row with false must also leave nothing to undo.
    bool changes;
    QString expected;
    WpPosition caretAfter;
};

// Passes on the editor call's own result; the final return false is only reached for a value
// outside the enum.
bool run(WpEditor &e, Op op, const QString &arg)
{
    switch (op) {
    case Op::Type:
        return e.insertText(arg);
    case Op::Backspace:
        return e.backspace();
    case Op::Delete:
        return e.deleteForward();
    case Op::Enter:
        return e.insertParagraphBreak();
    case Op::LineBreak:
        return e.insertLineBreak();
    case Op::Paste:
        return e.paste(arg);
    case Op::DeleteSelection:
        return e.deleteSelection();
    }
    return false;
}

} // namespace

// Each row edits a fresh document, then undo must restore the copy taken before the edit, and redo
// the copy taken after it.
TEST(WpEditor, EditsChangeTheModelAndUndoAndRedoRestoreIt)
{
    // "Hallo Welt": "Hallo" is 0..5, the space is at 5, "Welt" is 6..10. So backspace at 5 removes
    // the 'o' at 4 ("Hall Welt", caret 4), and delete at 5 removes the space ("HalloWelt", caret
    // stays 5).
    const QString H = QStringLiteral("Hallo Welt");
    // Worked rows: deleting from (0,1) to (2,2) keeps only "a" and "i" and joins them. Pasting
    // "x\ny\r\nz" at (0,1) splits on both line endings into "ax", "y" and "zb", with the caret
    // after z at (2,1). With no paragraphs at all, typing at (0,0) still yields "x".
    const EditCase cases[] = {
        {"type in a word", {H}, at(0, 5), at(0, 5), Op::Type, QStringLiteral(","), true, "Hallo, Welt", at(0, 6)},
        {"typing replaces the selection",
         {H},
         at(0, 0),
         at(0, 5),
         Op::Type,
         QStringLiteral("Guten Tag"),
         true,
         "Guten Tag Welt",
         at(0, 9)},
        {"backward selection", {H}, at(0, 10), at(0, 6), Op::Type, QStringLiteral("Ihr"), true, "Hallo Ihr", at(0, 9)},
        {"backspace", {H}, at(0, 5), at(0, 5), Op::Backspace, {}, true, "Hall Welt", at(0, 4)},
        {"delete", {H}, at(0, 5), at(0, 5), Op::Delete, {}, true, "HalloWelt", at(0, 5)},
        {"backspace at a paragraph's start joins",
         {"ab", "cd"},
         at(1, 0),
         at(1, 0),
         Op::Backspace,
         {},
         true,
         "abcd",
         at(0, 2)},
        {"delete at a paragraph's end joins", {"ab", "cd"}, at(0, 2), at(0, 2), Op::Delete, {}, true, "abcd", at(0, 2)},
        {"backspace at the very start", {"ab"}, at(0, 0), at(0, 0), Op::Backspace, {}, false, "ab", at(0, 0)},
        {"delete at the very end", {"ab"}, at(0, 2), at(0, 2), Op::Delete, {}, false, "ab", at(0, 2)},
        {"enter splits", {"abcd"}, at(0, 2), at(0, 2), Op::Enter, {}, true, "ab|cd", at(1, 0)},
        {"enter at the end", {"ab"}, at(0, 2), at(0, 2), Op::Enter, {}, true, "ab|", at(1, 0)},
        {"enter replaces the selection", {"abcd"}, at(0, 1), at(0, 3), Op::Enter, {}, true, "a|d", at(1, 0)},
        {"line break stays in the paragraph", {"ab"}, at(0, 1), at(0, 1), Op::LineBreak, {}, true, "a/b", at(0, 2)},
        {"selection over three paragraphs",
         {"abc", "def", "ghi"},
         at(0, 1),
         at(2, 2),
         Op::DeleteSelection,
         {},
         true,
         "ai",
         at(0, 1)},
        {"paste makes paragraphs",
         {"ab"},
         at(0, 1),
         at(0, 1),
         Op::Paste,
         QStringLiteral("x\ny\r\nz"),
         true,
         "ax|y|zb",
         at(2, 1)},
        {"typing into an empty document", {}, at(0, 0), at(0, 0), Op::Type, QStringLiteral("x"), true, "x", at(0, 1)},
        {"control characters are dropped, tabs kept",
         {"ab"},
         at(0, 1),
         at(0, 1),
         Op::Type,
         QStringLiteral("\x01\t"),
         true,
         "a\tb",
         at(0, 2)},
    };
    for (const EditCase &c : cases) {
        SCOPED_TRACE(c.name);
        // The document starts from the row's paragraphs every time, so no case sees another's
        // edits.
        WpDocument doc = document(c.paragraphs);
        // Copied before the editor exists; only this copy proves that undo restores everything,
        // attributes included.
        const WpDocument original = doc;
        WpEditor e(&doc);
        e.setSelection(c.anchor, c.caret);
        EXPECT_EQ(run(e, c.op, c.arg), c.changes);
        EXPECT_EQ(bodyText(doc), c.expected);
        EXPECT_EQ(e.caret(), c.caretAfter);
        // Holds for every row, including the rows that change nothing.
        EXPECT_FALSE(e.hasSelection());
        if (!c.changes) {
            EXPECT_FALSE(e.canUndo());
            continue;
        }
        const WpDocument edited = doc;
        ASSERT_TRUE(e.undo());
        EXPECT_TRUE(doc == original);
        // After undo the caret is back at the caret end of the original selection, not at its
        // anchor, as the editor normalizes it.
        EXPECT_EQ(e.caret(), e.normalized(c.caret));
        ASSERT_TRUE(e.redo());
        EXPECT_TRUE(doc == edited);
        // A single edit is a single step, so a second redo has nothing left.
        EXPECT_FALSE(e.redo());
    }
}

// Typed text takes the character set of the character before the caret; at a paragraph's start it
// takes the set of the character after it.
TEST(WpEditor, TypedTextTakesTheCharacterSetBeforeTheCaret)
{
    WpDocument doc = document({"ab"});
    WpAttributeSet bold;
    // The mask says which style bits the set decides and CharStyleON gives their values; here both
    // decide bold.
    bold.set(CharStyleMask, afsBold);
    bold.set(CharStyleON, afsBold);
    doc.body[0].chars[1].charAttr = doc.addCharAttr(bold);
    WpEditor e(&doc);
    e.setCaret(at(0, 2));
    e.insertText(QStringLiteral("x"));
    EXPECT_EQ(doc.body[0].chars[2].charAttr, doc.body[0].chars[1].charAttr);
    // At 1 the character before is 'a', which has no set, so the new 'y' has none either.
    e.setCaret(at(0, 1));
    e.insertText(QStringLiteral("y"));
    EXPECT_EQ(doc.body[0].chars[1].charAttr, -1);

    // at the start of a paragraph the text goes on in the set of its first character, also where the
    // paragraph has a set of its own (a header's bold title line in a 10 point paragraph)
    WpDocument header = document({"Name"});
    WpAttributeSet small;
    small.set(CharFontSize, 1000);
    // The paragraph has a set of its own, yet the typed X at 0 must follow the bold characters,
    // not that set.
    header.body[0].charAttr = header.addCharAttr(small);
    for (WpChar &c : header.body[0].chars)
        c.charAttr = header.addCharAttr(bold);
    WpEditor h(&header);
    h.setCaret(at(0, 0));
    h.insertText(QStringLiteral("X"));
    EXPECT_EQ(header.body[0].chars[0].charAttr, header.body[0].chars[1].charAttr);

    // a symbol keeps the attributes before the caret and adds its font
    e.setCaret(at(0, 4));
    ASSERT_TRUE(e.insertSymbol(0xFE, QStringLiteral("Wingdings")));
    const WpChar &symbol = doc.body[0].chars[4];
    EXPECT_EQ(symbol.code, 0xFE);
    EXPECT_EQ(doc.charAttr(symbol.charAttr).fontName(), QStringLiteral("Wingdings"));
    EXPECT_TRUE(doc.charAttr(symbol.charAttr).styleOn() & afsBold);
}

// Each of the 60 one-character insertions is its own step. Only MaxUndo of them can be undone, so
// 60 - MaxUndo characters remain, and the check on ten x's needs MaxUndo to be 50.
TEST(WpEditor, UndoKeepsAtMostFiftySteps)
{
    WpDocument doc = document({""});
    WpEditor e(&doc);
    for (int i = 0; i < 60; ++i)
        e.insertText(QStringLiteral("x"));
    int steps = 0;
    while (e.undo())
        ++steps;
    EXPECT_EQ(steps, WpEditor::MaxUndo);
    EXPECT_EQ(bodyText(doc), QString(10, QLatin1Char('x')));
}

// Merge fields, hyperlinks and bookmarks are an opening and a closing object: a range holding only one of
// them deletes the text but keeps the object, so the pair stays intact.
TEST(WpEditor, PairedObjectsAreDeletedOnlyTogether)
{
    // The same kind of row as EditCase, but every row must change the document, so only the
    // expected text is kept.
    struct Case
    {
        const char *name;
        QStringList paragraphs;
        WpPosition anchor, caret;
        Op op;
        QString expected;
    };
    // "Name: {Anna}." : the field's opening at 6, "Anna" 7..10, closing at 11, "." at 12
    const QString field = QStringLiteral("Name: {Anna}.");
    // In positions: 8..13 deletes "nna}." except the closing, giving "Name: {A}". 0..9 deletes
    // "Name: {An" except the opening, giving "{na}.". 5..12 holds both ends, so " {Anna}" goes
    // whole. Typing over 9..13 puts X before the kept closing. Across paragraphs, both ends
    // survive the join.
    const Case cases[] = {
        {"range ends after the closing", {field}, at(0, 8), at(0, 13), Op::DeleteSelection, "Name: {A}"},
        {"range starts before the opening", {field}, at(0, 0), at(0, 9), Op::DeleteSelection, "{na}."},
        {"whole field", {field}, at(0, 5), at(0, 12), Op::DeleteSelection, "Name:."},
        {"backspace after the closing deletes the field's last letter",
         {field},
         at(0, 12),
         at(0, 12),
         Op::Backspace,
         "Name: {Ann}."},
        {"delete before the opening deletes the field's first letter",
         {field},
         at(0, 6),
         at(0, 6),
         Op::Delete,
         "Name: {nna}."},
        {"typing over a range with one end", {field}, at(0, 9), at(0, 13), Op::Type, "Name: {AnX}"},
        {"field over two paragraphs", {"a{b", "c}d"}, at(0, 0), at(1, 1), Op::DeleteSelection, "{}d"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        WpDocument doc = document(c.paragraphs);
        WpEditor e(&doc);
        e.setSelection(c.anchor, c.caret);
        // "X" matters only to the typing row; the other edits ignore the argument.
        EXPECT_TRUE(run(e, c.op, QStringLiteral("X")));
        EXPECT_EQ(bodyText(doc), c.expected);
        // Whatever a row deleted, each merge field still found must report both of its ends.
        for (const WpFieldRef &f : doc.fields(wpobjMergeField))
            EXPECT_TRUE(f.closed());
    }
}

// Positions in "Note: {gut} Ende": g 7, u 8, t 9, closing at 10, E at 12. Typing at 6 or at 11
// lands inside the field. Backspace at 7 or delete at 10 would take an end object, so both are
// refused.
TEST(WpEditor, ProtectionLetsOnlyEditFieldsChange)
{
    // "Note: {gut} Ende" with an edit field; opening at 6, closing at 10
    struct Case
    {
        const char *name;
        WpPosition anchor, caret;
        Op op;
        bool allowed;
        QString expected;
    };
    // A selection from 8 to 13 reaches past the closing and is refused whole, not cut back to the
    // field; "enter inside" may split the field over two paragraphs.
    const Case cases[] = {
        {"typing outside", at(0, 2), at(0, 2), Op::Type, false, "Note: {gut} Ende"},
        {"typing inside", at(0, 8), at(0, 8), Op::Type, true, "Note: {gXut} Ende"},
        {"typing just before the opening goes inside", at(0, 6), at(0, 6), Op::Type, true, "Note: {Xgut} Ende"},
        {"typing just after the closing goes inside", at(0, 11), at(0, 11), Op::Type, true, "Note: {gutX} Ende"},
        {"backspace at the field's start", at(0, 7), at(0, 7), Op::Backspace, false, "Note: {gut} Ende"},
        {"delete at the field's end", at(0, 10), at(0, 10), Op::Delete, false, "Note: {gut} Ende"},
        {"selection leaving the field", at(0, 8), at(0, 13), Op::DeleteSelection, false, "Note: {gut} Ende"},
        {"selection inside", at(0, 7), at(0, 9), Op::DeleteSelection, true, "Note: {t} Ende"},
        {"enter inside", at(0, 8), at(0, 8), Op::Enter, true, "Note: {g|ut} Ende"},
        {"enter outside", at(0, 1), at(0, 1), Op::Enter, false, "Note: {gut} Ende"},
        {"paste outside", at(0, 14), at(0, 14), Op::Paste, false, "Note: {gut} Ende"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each row gets a fresh document and editor, and the protection flag is set before the
        // selection.
        WpDocument doc = document({"Note: {gut} Ende"}, true);
        WpEditor e(&doc);
        e.protectAllExceptEditFields = true;
        e.setSelection(c.anchor, c.caret);
        EXPECT_EQ(run(e, c.op, QStringLiteral("X")), c.allowed);
        EXPECT_EQ(bodyText(doc), c.expected);
    }
    WpDocument doc = document({"Note: {gut} Ende"}, true);
    WpEditor e(&doc);
    e.protectAllExceptEditFields = true;
    e.setSelection(at(0, 7), at(0, 9));
    WpAttributeSet centred;
    centred.set(Alignment, 1);
    // The selection 7..9 lies inside the field, yet paragraph attributes are refused; character
    // attributes over the same range are allowed.
    EXPECT_FALSE(e.setParagraphAttributes(centred));
    WpAttributeSet bold;
    bold.set(CharStyleMask, afsBold);
    bold.set(CharStyleON, afsBold);
    EXPECT_TRUE(e.setCharacterAttributes(bold));
    // From 2 the range starts outside the field, so the same bold is refused.
    e.setSelection(at(0, 2), at(0, 9));
    EXPECT_FALSE(e.setCharacterAttributes(bold));
    // a selection text inside the edit field may be replaced, one outside may not
    EXPECT_TRUE(e.replaceObjectText(at(0, 6), QStringLiteral("sehr gut")));
    EXPECT_EQ(bodyText(doc), QStringLiteral("Note: {sehr gut} Ende"));
}

// Changing attributes on part of a set gives the changed characters a new set that keeps the old
// values and adds the change. An equal set that already exists is reused, not added again.
TEST(WpEditor, CharacterAttributesSplitSetsAndReuseEqualOnes)
{
    WpDocument doc = document({"abcdef"});
    WpAttributeSet arial;
    arial.setText(CharFont, QStringLiteral("Arial"));
    // Arial is the first set added, so every character starts with set 0, the number the checks
    // below compare against.
    for (auto &c : doc.body[0].chars)
        c.charAttr = doc.addCharAttr(arial);
    WpEditor e(&doc);
    e.setSelection(at(0, 2), at(0, 4));
    WpAttributeSet bold;
    bold.set(CharStyleMask, afsBold);
    bold.set(CharStyleON, afsBold);
    // Only chars 2 and 3 change; 1 and 4 keep set 0, and the new set holds Arial plus bold.
    ASSERT_TRUE(e.setCharacterAttributes(bold));
    const auto &chars = doc.body[0].chars;
    EXPECT_EQ(chars[1].charAttr, 0);
    EXPECT_EQ(chars[4].charAttr, 0);
    ASSERT_NE(chars[2].charAttr, 0);
    EXPECT_EQ(chars[2].charAttr, chars[3].charAttr);
    const WpAttributeSet &set = doc.charAttr(chars[2].charAttr);
    EXPECT_EQ(set.fontName(), QStringLiteral("Arial"));
    EXPECT_TRUE(set.styleOn() & afsBold);

    // the same change over another range reuses the set
    const size_t sets = doc.charAttrs.size();
    e.setSelection(at(0, 5), at(0, 6));
    ASSERT_TRUE(e.setCharacterAttributes(bold));
    EXPECT_EQ(doc.charAttrs.size(), sets);
    EXPECT_EQ(chars[5].charAttr, chars[2].charAttr);
    // setting what is already there changes nothing
    EXPECT_FALSE(e.setCharacterAttributes(bold));

    // common attributes: the font everywhere, bold only where all characters agree
    e.setSelection(at(0, 1), at(0, 3));
    WpAttributeSet common = e.characterAttributes();
    EXPECT_EQ(common.fontName(), QStringLiteral("Arial"));
    EXPECT_FALSE(common.styleMask() & afsBold);
    e.setSelection(at(0, 2), at(0, 4));
    common = e.characterAttributes();
    EXPECT_TRUE(common.styleMask() & afsBold);
    EXPECT_TRUE(common.styleOn() & afsBold);

    // switching bold off keeps the other style bits of each set
    WpAttributeSet italic;
    italic.set(CharStyleMask, afsItalic);
    italic.set(CharStyleON, afsItalic);
    // Italic over chars 1 and 2 gives char 1 italic alone and char 2 bold and italic: each set
    // keeps its own other bits.
    e.setSelection(at(0, 1), at(0, 3));
    ASSERT_TRUE(e.setCharacterAttributes(italic));
    EXPECT_EQ(doc.charAttr(chars[1].charAttr).styleOn() & (afsBold | afsItalic), afsItalic);
    EXPECT_EQ(doc.charAttr(chars[2].charAttr).styleOn() & (afsBold | afsItalic), afsBold | afsItalic);
    e.undo(); // the snapshot replaces the paragraphs: look them up again
    EXPECT_EQ(doc.body[0].chars[1].charAttr, 0);

    // without a selection the attributes go to the next typed text
    e.setCaret(at(0, 0));
    ASSERT_TRUE(e.setCharacterAttributes(italic));
    e.insertText(QStringLiteral("XY"));
    EXPECT_TRUE(doc.charAttr(doc.body[0].chars[1].charAttr).styleOn() & afsItalic);
    EXPECT_FALSE(doc.charAttr(doc.body[0].chars[2].charAttr).styleOn() & afsItalic);
}

// Only the paragraphs the selection touches take paragraph attributes. The common set keeps only
// the values they all share.
TEST(WpEditor, ParagraphAttributesAndNumberingOfTouchedParagraphs)
{
    WpDocument doc = document({"eins", "zwei", "drei"});
    doc.body[0].attrs.set(IndentLeft, 100);
    doc.body[1].attrs.set(IndentLeft, 200);
    WpEditor e(&doc);
    // From (0,2) to (1,1) the selection touches paragraphs 0 and 1 and leaves paragraph 2 alone.
    e.setSelection(at(0, 2), at(1, 1));
    WpAttributeSet centred;
    centred.set(Alignment, 1);
    ASSERT_TRUE(e.setParagraphAttributes(centred));
    EXPECT_EQ(doc.body[0].attrs.value(Alignment), 1);
    EXPECT_EQ(doc.body[1].attrs.value(Alignment), 1);
    EXPECT_FALSE(doc.body[2].attrs.has(Alignment));
    const WpAttributeSet common = e.paragraphAttributes();
    EXPECT_EQ(common.value(Alignment), 1);
    EXPECT_FALSE(common.has(IndentLeft)); // differs between the two
    ASSERT_TRUE(e.setNumbering(3, 1));
    EXPECT_EQ(doc.body[1].attrs.value(NumberStyle), 3);
    EXPECT_EQ(doc.body[1].attrs.value(NumberLevel), 1);
    // Style 0 removes both numbering keys instead of storing zeros.
    ASSERT_TRUE(e.setNumbering(0, 0));
    EXPECT_FALSE(doc.body[0].attrs.has(NumberStyle));
    EXPECT_FALSE(doc.body[0].attrs.has(NumberLevel));
}

TEST(WpEditor, TableCellsKeepTheirStructure)
{
    // The body reads "Vor|[A1]|[B1]|Nach": the table is body paragraph 1, and positions in its
    // cells carry longer paths.
    WpDocument doc = tableDocument({"A1", "B1"});
    const WpPosition cellA{-1, {1, 0, 0}, 1};
    const WpPosition cellB{-1, {1, 0, 1}, 0};
    WpEditor e(&doc);
    e.setCaret(cellA);
    // Splitting "A1" at 1 adds a paragraph inside cell A, not beside the table. The caret's path
    // gains one more level.
    ASSERT_TRUE(e.insertParagraphBreak());
    EXPECT_EQ(bodyText(doc), QStringLiteral("Vor|[A|1]|[B1]|Nach"));
    EXPECT_EQ(e.caret(), (WpPosition{-1, {1, 0, 0, 0}, 0}));
    // Backspace joins the two paragraphs of the cell again, which needs no table change.
    ASSERT_TRUE(e.backspace());
    EXPECT_EQ(bodyText(doc), QStringLiteral("Vor|[A1]|[B1]|Nach"));

    // At the start of cell B, at the end of cell A (2) and at the start of "Nach", joining would
    // cross a cell border, so each edit returns false and leaves the text as it was.
    e.setCaret(cellB);
    EXPECT_FALSE(e.backspace()); // never joins two cells
    e.setCaret({-1, {1, 0, 0}, 2});
    EXPECT_FALSE(e.deleteForward());
    e.setCaret(at(2, 0));
    EXPECT_FALSE(e.backspace()); // nor the paragraph after the table with a cell
    EXPECT_EQ(bodyText(doc), QStringLiteral("Vor|[A1]|[B1]|Nach"));

    // a selection from one cell into the next clears the text, the cells stay
    e.setSelection(cellA, {-1, {1, 0, 1}, 1});
    ASSERT_TRUE(e.deleteSelection());
    EXPECT_EQ(bodyText(doc), QStringLiteral("Vor|[A]|[1]|Nach"));
    ASSERT_TRUE(e.insertText(QStringLiteral("x")));
    EXPECT_EQ(bodyText(doc), QStringLiteral("Vor|[Ax]|[1]|Nach"));
}

TEST(WpEditor, SelectedTextAndPositionsThatNoLongerExist)
{
    WpDocument doc = document({"Hallo", "Welt"});
    WpEditor e(&doc);
    e.setSelection(at(0, 3), at(1, 2));
    // Paragraphs in the selected text are joined by "\n".
    EXPECT_EQ(e.selectedText(), QStringLiteral("lo\nWe"));
    e.selectAll();
    EXPECT_EQ(e.selectedText(), QStringLiteral("Hallo\nWelt"));
    // the document shrank behind the editor's back: positions are brought back into it
    doc.body.pop_back();
    // Paragraph 1 no longer exists and the position falls back to (0,0), not to the end of the
    // last paragraph; a position past a paragraph's end stops at its length.
    e.setCaret(at(1, 3));
    EXPECT_EQ(e.caret(), at(0, 0));
    e.setCaret(at(0, 99));
    EXPECT_EQ(e.caret(), at(0, 5));
    EXPECT_TRUE(e.insertText(QStringLiteral("!")));
    EXPECT_EQ(bodyText(doc), QStringLiteral("Hallo!"));

    // a selection whose paragraph shrank outside the editor reaches no further than the paragraph
    WpDocument shrunk = document({"Hallo Welt"});
    WpAttributeSet bold;
    bold.set(CharStyleMask, afsBold);
    bold.set(CharStyleON, afsBold);
    // The bold characters are 5..9, the "Welt" part with its space. Cutting the paragraph to five
    // characters removes them all, so the selection ends at 5.
    const int boldSet = shrunk.addCharAttr(bold);
    for (int i = 5; i < 10; ++i)
        shrunk.body[0].chars[size_t(i)].charAttr = boldSet;
    WpEditor s(&shrunk);
    s.setSelection(at(0, 0), at(0, 10));
    shrunk.body[0].chars.resize(5);
    EXPECT_EQ(s.selectionEnd(), at(0, 5));
    const WpAttributeSet common = s.characterAttributes();
    EXPECT_TRUE(common.styleMask() & afsBold); // what is left of the selection is not bold throughout
    EXPECT_FALSE(common.styleOn() & afsBold);
    // The change reaches only the five remaining characters, and char 4 takes the existing bold
    // set instead of a new one.
    ASSERT_TRUE(s.setCharacterAttributes(bold));
    ASSERT_EQ(shrunk.body[0].chars.size(), 5u);
    EXPECT_EQ(shrunk.body[0].chars[4].charAttr, boldSet);
}

// Trace: Enter and "neu" make cell A "A|neu1", "Vo" of "Vor" turns bold, and Enter after "Nach" at
// 4 opens paragraph 3 for the symbol. After a save and a load, that text, the bold and the
// symbol's font must all come back.
TEST(WpEditor, EditedDocumentIsSavedAndReadBackAsEdited)
{
    WpDocument doc = tableDocument({"A1", "B1"});
    WpEditor e(&doc);
    e.setCaret({-1, {1, 0, 0}, 1});
    e.insertParagraphBreak(); // a new paragraph inside the cell
    e.insertText(QStringLiteral("neu"));
    e.setSelection(at(0, 0), at(0, 2));
    WpAttributeSet bold;
    bold.set(CharStyleMask, afsBold);
    bold.set(CharStyleON, afsBold);
    e.setCharacterAttributes(bold);
    e.setCaret(at(2, 4));
    e.insertParagraphBreak();
    e.insertSymbol(0xA8, QStringLiteral("Wingdings"));

    WpDocument back;
    // The writer's output is fed straight back into the reader, so one failed check may come from
    // either side.
    ASSERT_TRUE(TWPTOOLSReader::load(TWPTOOLSWriter::save(doc), &back));
    EXPECT_EQ(bodyText(back), QStringLiteral("Vor|[A|neu1]|[B1]|Nach|\u00a8"));
    EXPECT_TRUE(back.charAttr(back.body[0].chars[1].charAttr).styleOn() & afsBold);
    EXPECT_FALSE(back.charAttr(back.body[0].chars[2].charAttr).styleOn() & afsBold);
    EXPECT_EQ(back.charAttr(back.body[3].chars[0].charAttr).fontName(), QStringLiteral("Wingdings"));
}
