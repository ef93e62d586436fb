// Every block of a converted document knows its paragraph and, per character, the model character it
// shows: the editor and the caret depend on it.
#include "../wp/WpTestHelpers.h"
#include "wp/render/WpTextConverter.h"

#include <gtest/gtest.h>

#include <QTextBlock>

using namespace kv::wp;

namespace {

std::vector<const WpBlockData *> blockData(const QTextDocument &doc)
{
    std::vector<const WpBlockData *> out;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        out.push_back(static_cast<const WpBlockData *>(b.userData()));
    return out;
}

} // namespace

TEST(BlockMap, CharactersMapToModelIndicesAcrossFieldsAndMarkers)
{
    WpDocument doc;
    doc.body.push_back(wptest::para("Ab"));
    wptest::appendPair(doc.body[0], wpobjMergeField, "Name@schueler", 1, "Xy");
    doc.body[0].appendText("z");
    doc.body.push_back(WpParagraph()); // an empty paragraph still has its block

    for (bool markers : {false, true}) {
        WpTextConverter::Options opt;
        opt.showFieldMarkers = markers;
        WpTextConverter conv(doc, opt);
        WpConvertedPart part = conv.convert(-1, doc.body, 0, doc.body.size(), {});
        const auto data = blockData(*part.doc);
        ASSERT_EQ(data.size(), 2u);
        ASSERT_TRUE(data[0] && data[1]);
        EXPECT_EQ(data[0]->paragraph, &doc.body[0]);
        EXPECT_EQ(data[1]->paragraph, &doc.body[1]);
        EXPECT_TRUE(data[1]->modelPos.empty());
        // model: A b [open] X y [close] z  -> indices 0 1 2 3 4 5 6
        const std::vector<int> expected =
            markers ? std::vector<int>{0, 1, 2, 3, 4, 5, 6} : std::vector<int>{0, 1, 3, 4, 6};
        EXPECT_EQ(data[0]->modelPos, expected) << "markers " << markers;
        EXPECT_EQ(part.doc->begin().length() - 1, int(expected.size()));
    }
}

TEST(BlockMap, TableCellsAndChildParagraphsHaveTheirOwnBlocks)
{
    WpDocument doc;
    WpParagraph table;
    table.kind = WpParKind::Table;
    WpParagraph row;
    row.kind = WpParKind::Tr;
    for (const char *t : {"eins", "zwei"}) {
        WpParagraph cell = wptest::para(t);
        cell.kind = WpParKind::Tr;
        cell.isCell = true;
        row.children.push_back(cell);
    }
    row.children[1].children.push_back(wptest::para("drei"));
    table.children.push_back(row);
    doc.body.push_back(table);

    WpTextConverter conv(doc, {});
    WpConvertedPart part = conv.convert(-1, doc.body, 0, doc.body.size(), {});
    std::vector<const WpParagraph *> seen;
    for (const WpBlockData *d : blockData(*part.doc))
        if (d)
            seen.push_back(d->paragraph);
    WpParagraph &r = doc.body[0].children[0];
    const std::vector<const WpParagraph *> expected{&r.children[0], &r.children[1], &r.children[1].children[0]};
    EXPECT_EQ(seen, expected);
}
