// The table commands of the header editor's tool bar on the model: a table is inserted below the caret's
// paragraph, rows and columns come and go (a table without rows or columns goes as a whole), cells are merged
// and split, nothing is lost and each command is one undo step.
#include "wp/model/WpAttributes.h"
#include "wp/model/WpEditor.h"
#include "wp/render/WpRichText.h"
#include "wp/view/WpTableCommands.h"

#include <gtest/gtest.h>

using namespace kv;
using namespace kv::wp;

namespace {

// Rows as texts: cells separated by "|", a merged cell shown as "<".
QStringList shape(const WpParagraph &table)
{
    QStringList rows;
    for (const WpParagraph &tr : table.children) {
        QStringList cells;
        for (const WpParagraph &cell : tr.children)
            cells << ((cell.mode & WpTableCommands::MergedLeft) ? QStringLiteral("<") : cell.text());
        rows << cells.join(QLatin1Char('|'));
    }
    return rows;
}

int rowWidth(const WpParagraph &tr)
{
    int sum = 0;
    for (const WpParagraph &cell : tr.children)
        sum += cell.attrs.value(COLWIDTH);
    return sum;
}

struct Doc
{
    WpRichText rt;
    WpEditor editor;
    Doc()
    {
        rt.document().body.emplace_back();
        rt.document().body.back().appendText(QStringLiteral("Kopf"));
        editor.setDocument(&rt.document());
        editor.setCaret(WpPosition{-1, {0}, 2});
    }
    WpParagraph &table() { return rt.document().body[1]; }
    bool run(WpTableCommands::Command c) { return WpTableCommands::apply(editor, c, 2, 2, 9000); }
    void type(const QString &text) { ASSERT_TRUE(editor.insertText(text)); }
};

} // namespace

TEST(TableCommands, RowsColumnsAndCellsChangeAtTheCaret)
{
    Doc d;
    EXPECT_FALSE(d.run(WpTableCommands::InsertRow)); // no table at the caret
    ASSERT_TRUE(d.run(WpTableCommands::InsertTable));
    ASSERT_EQ(d.rt.document().body.size(), 3u); // paragraph, table, a paragraph below it
    ASSERT_TRUE(d.table().isTable());
    EXPECT_EQ(shape(d.table()), QStringList({QStringLiteral("|"), QStringLiteral("|")}));
    EXPECT_EQ(rowWidth(d.table().children[0]), 9000);

    d.type(QStringLiteral("A"));
    ASSERT_TRUE(d.run(WpTableCommands::InsertColumn));
    d.type(QStringLiteral("B"));
    EXPECT_EQ(shape(d.table()), QStringList({QStringLiteral("A|B|"), QStringLiteral("||")}));
    EXPECT_EQ(rowWidth(d.table().children[1]), 9000); // the new column shares its neighbour's width

    ASSERT_TRUE(d.run(WpTableCommands::InsertRow));
    d.type(QStringLiteral("C"));
    EXPECT_EQ(shape(d.table()), QStringList({QStringLiteral("A|B|"), QStringLiteral("|C|"), QStringLiteral("||")}));

    d.editor.setCaret(WpPosition{-1, {1, 0, 0}, 1});
    ASSERT_TRUE(d.run(WpTableCommands::MergeCells));
    EXPECT_EQ(shape(d.table())[0], QStringLiteral("A B|<|")); // the joined cell's text is kept
    ASSERT_TRUE(d.run(WpTableCommands::SplitCells));
    EXPECT_EQ(shape(d.table())[0], QStringLiteral("A B||"));
    EXPECT_FALSE(d.run(WpTableCommands::SplitCells)); // nothing merged any more

    d.editor.setCaret(WpPosition{-1, {1, 1, 1}, 0});
    ASSERT_TRUE(d.run(WpTableCommands::DeleteColumn));
    EXPECT_EQ(shape(d.table()), QStringList({QStringLiteral("A B|"), QStringLiteral("|"), QStringLiteral("|")}));
    EXPECT_EQ(rowWidth(d.table().children[0]), 9000);
    ASSERT_TRUE(d.run(WpTableCommands::DeleteRow));
    EXPECT_EQ(shape(d.table()).size(), 2);

    // one undo step each
    ASSERT_TRUE(d.editor.undo());
    EXPECT_EQ(shape(d.table()).size(), 3);

    // the document still lays out and survives saving
    d.rt.reformat();
    EXPECT_EQ(d.rt.pageCount(), 1);
    WpRichText again;
    ASSERT_TRUE(again.loadFromBytes(d.rt.saveToBytes()));
    EXPECT_EQ(shape(again.document().body[1]), shape(d.table()));
}

TEST(TableCommands, LastRowOrColumnRemovesTheTable)
{
    for (const WpTableCommands::Command last : {WpTableCommands::DeleteRow, WpTableCommands::DeleteColumn}) {
        Doc d;
        ASSERT_TRUE(d.run(WpTableCommands::InsertTable));
        ASSERT_TRUE(d.run(last)); // two rows or columns become one
        ASSERT_TRUE(d.rt.document().body[1].isTable());
        ASSERT_TRUE(d.run(last));
        ASSERT_EQ(d.rt.document().body.size(), 2u);
        EXPECT_FALSE(d.rt.document().body[1].isTable());
        EXPECT_FALSE(d.run(last)); // the caret is in no table any more
        EXPECT_TRUE(d.editor.insertText(QStringLiteral("x")));
    }
}
