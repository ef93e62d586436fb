// The table dialog's reading and writing on the table at the caret: centimetres shown, twips stored, only
// changed values written (the vertical alignment always), the selection widening cells and rows.
#include "../wp/WpTestHelpers.h"
#include "wp/model/WpAttributes.h"
#include "wp/model/WpEditor.h"
#include "reports/KVWPTTable.h"
#include "reports/fKVWPTTabelleneigenschaften.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDoubleSpinBox>

using namespace kv;
using namespace kv::wp;

namespace {

// "Vorher", then a table of two rows and two cells, then "Nachher".
WpDocument tableDoc()
{
    WpDocument doc;
    doc.body.push_back(wptest::para("Vorher"));
    WpParagraph table;
    table.kind = WpParKind::Table;
    table.attrs.set(BoxWidth, 5669);
    table.attrs.set(Box_Align, 8);
    for (int r = 0; r < 2; ++r) {
        WpParagraph row;
        row.kind = WpParKind::Tr;
        if (r == 0) {
            row.attrs.set(BoxMinHeight, 567);
            row.attrs.set(BoxMaxHeight, 567);
        }
        for (int c = 0; c < 2; ++c) {
            WpParagraph cell = wptest::para(QStringLiteral("Z%1S%2").arg(r).arg(c));
            cell.kind = WpParKind::Tr;
            cell.isCell = true;
            if (c == 1)
                cell.attrs.set(COLWIDTH, 2835);
            row.children.push_back(cell);
        }
        table.children.push_back(row);
    }
    table.children[0].children[1].attrs.set(VertAlignment, 2);
    doc.body.push_back(table);
    doc.body.push_back(wptest::para("Nachher"));
    return doc;
}

WpPosition cellPos(int row, int cell, int pos = 1)
{
    return WpPosition{-1, {1, row, cell}, pos};
}

} // namespace

TEST(TableProperties, ReadsTableRowAndCellAtTheCaretInCentimetres)
{
    WpDocument doc = tableDoc();
    WpEditor editor(&doc);
    editor.setCaret(cellPos(0, 1));
    const TableProperties v = ReadTableProperties(editor);
    EXPECT_TRUE(v.hasTable && v.hasRow && v.hasCell);
    EXPECT_NEAR(v.tableWidthCm, 10.0, 0.005);
    EXPECT_EQ(v.tableAlign, 1);
    EXPECT_NEAR(v.rowHeightCm, 1.0, 0.005);
    EXPECT_EQ(v.rowHeightFormat, 1);
    EXPECT_NEAR(v.cellWidthCm, 5.0, 0.005);
    EXPECT_EQ(v.vertAlign, 2);

    editor.setCaret(WpPosition{-1, {0}, 2});
    const TableProperties outside = ReadTableProperties(editor);
    EXPECT_FALSE(outside.hasTable || outside.hasRow || outside.hasCell);
    EXPECT_FALSE(ApplyTableProperties(editor, outside, outside));
}

TEST(TableProperties, UnchangedAnswerWritesOnlyTheVerticalAlignment)
{
    WpDocument doc = tableDoc();
    const WpDocument before = doc;
    WpEditor editor(&doc);
    editor.setCaret(cellPos(1, 0));
    TableProperties v = ReadTableProperties(editor);
    EXPECT_TRUE(ApplyTableProperties(editor, v, v));
    EXPECT_EQ(doc, before);

    v.vertAlign = 1;
    ASSERT_TRUE(ApplyTableProperties(editor, ReadTableProperties(editor), v));
    EXPECT_EQ(doc.body[1].children[1].children[0].attrs.value(VertAlignment), 1);
    EXPECT_EQ(doc.body[1].attrs.value(Box_Align), 8);
    EXPECT_EQ(doc.body[1].attrs.value(BoxWidth), 5669);
    EXPECT_FALSE(doc.body[1].children[1].attrs.has(BoxMaxHeight));
    EXPECT_TRUE(editor.undo());
    EXPECT_EQ(doc, before);
}

// The table's position or the row's "genau"/"mindestens" chosen alone, with width and height as shown, is written
// as well; the width and the height stay.
TEST(TableProperties, PositionOrRowModeChosenAloneIsWritten)
{
    struct Case
    {
        int align, format, wantAlign;
        bool wantMax;
    };
    // row 0 is exactly 1 cm high, the table 10 cm wide and centred
    for (const Case c : {Case{2, 1, 16, true}, Case{0, 1, 0, true}, Case{1, 0, 8, false}, Case{2, 0, 16, false}}) {
        WpDocument doc = tableDoc();
        WpEditor editor(&doc);
        editor.setCaret(cellPos(0, 0));
        const TableProperties shown = ReadTableProperties(editor);
        TableProperties chosen = shown;
        chosen.tableAlign = c.align;
        chosen.rowHeightFormat = c.format;
        ASSERT_TRUE(ApplyTableProperties(editor, shown, chosen));
        const WpParagraph &table = doc.body[1];
        EXPECT_EQ(table.attrs.value(Box_Align), c.wantAlign) << c.align;
        EXPECT_EQ(table.attrs.has(Box_Align), c.wantAlign != 0) << c.align;
        EXPECT_EQ(table.attrs.value(BoxWidth), 5669) << c.align;
        EXPECT_EQ(table.children[0].attrs.value(BoxMinHeight), 567) << c.format;
        EXPECT_EQ(table.children[0].attrs.has(BoxMaxHeight), c.wantMax) << c.format;
        EXPECT_EQ(table.children[0].attrs.value(BoxMaxHeight), c.wantMax ? 567 : 0) << c.format;
    }

    // a row without a height has nothing to hold exactly
    WpDocument doc = tableDoc();
    WpEditor editor(&doc);
    editor.setCaret(cellPos(1, 0));
    const TableProperties shown = ReadTableProperties(editor);
    TableProperties chosen = shown;
    chosen.rowHeightFormat = 1;
    ASSERT_TRUE(ApplyTableProperties(editor, shown, chosen));
    EXPECT_FALSE(doc.body[1].children[1].attrs.has(BoxMaxHeight));
    EXPECT_FALSE(doc.body[1].children[1].attrs.has(BoxMinHeight));
}

TEST(TableProperties, ChangesGoToTheSelectedCellsAndRows)
{
    WpDocument doc = tableDoc();
    WpEditor editor(&doc);
    editor.setSelection(cellPos(0, 0), cellPos(1, 0));
    const TableProperties shown = ReadTableProperties(editor);
    TableProperties chosen = shown;
    chosen.cellWidthCm = 3.0;
    chosen.rowHeightCm = 0.8;
    chosen.rowHeightFormat = 0;
    chosen.tableWidthCm = 0;
    chosen.tableAlign = 2;
    ASSERT_TRUE(ApplyTableProperties(editor, shown, chosen));
    const WpParagraph &table = doc.body[1];
    // cells (0,0), (0,1) and (1,0) hold selected text; (1,1) lies after the selection
    EXPECT_EQ(table.children[0].children[0].attrs.value(COLWIDTH), CmToTwips(3.0));
    EXPECT_EQ(table.children[0].children[1].attrs.value(COLWIDTH), CmToTwips(3.0));
    EXPECT_EQ(table.children[1].children[0].attrs.value(COLWIDTH), CmToTwips(3.0));
    EXPECT_EQ(table.children[1].children[1].attrs.value(COLWIDTH), 2835);
    for (int r = 0; r < 2; ++r) {
        EXPECT_EQ(table.children[size_t(r)].attrs.value(BoxMinHeight), CmToTwips(0.8)) << r;
        EXPECT_FALSE(table.children[size_t(r)].attrs.has(BoxMaxHeight)) << r;
    }
    EXPECT_FALSE(table.attrs.has(BoxWidth)); // 0 removes the width
    EXPECT_EQ(table.attrs.value(Box_Align), 16);
    EXPECT_EQ(CmToTwips(0.8), 454);
}

TEST(TableProperties, DialogShowsAndReturnsTheValues)
{
    TfrmKVWPTTabelleneigenschaften d;
    TableProperties v;
    v.hasTable = true;
    v.tableWidthCm = 12.345;
    v.tableAlign = 2;
    v.vertAlign = 1;
    d.setValues(v);
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Tabelleneigenschaften"));
    EXPECT_TRUE(d.eTableWidth->isEnabled());
    EXPECT_FALSE(d.eRowHeight->isEnabled());
    EXPECT_FALSE(d.eCellWidth->isEnabled());
    EXPECT_EQ(d.eTableWidth->text(), QStringLiteral("12,35"));
    EXPECT_EQ(d.cbTableBoxAlign->currentText(), QStringLiteral("rechts"));
    d.cbRowheightFormat->setCurrentIndex(1);
    const TableProperties out = d.values();
    EXPECT_NEAR(out.tableWidthCm, 12.35, 1e-9);
    EXPECT_EQ(out.rowHeightFormat, 1);
    EXPECT_EQ(out.vertAlign, 1);
}
