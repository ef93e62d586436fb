// The model's accessors used by merge, page painting and the editors.
#include "WpTestHelpers.h"

#include <gtest/gtest.h>

using namespace wptest;

namespace {
WpDocument formWithFields()
{
    WpDocument d;
    WpParagraph p = para("Name: ");
    appendPair(p, wpobjMergeField, "Name@schueler", 1, "[Name]");
    p.appendText(", ");
    appendPair(p, wpobjMergeField, "Name@schueler", 2, "");
    appendPair(p, wpobjMergeField, "Note_D@zeugnis", 3, "", WpTextObject::EditField);
    d.body.push_back(p);
    WpElement &h = d.ensureElement(WpElementKind::Header, WpElementRange::OnAllPages);
    WpParagraph hp;
    appendPair(hp, wpobjMergeField, "Name@schueler", 9, "");
    h.paragraphs.push_back(hp);
    WpParagraph marks = para("Deutsch ");
    appendPair(marks, wpobjBookmark, "A_Deutsch", 4, "");
    d.body.push_back(marks);
    return d;
}
} // namespace

TEST(WpDocumentModel, MergeFillsBodyAndHeaderButNotEditFields)
{
    WpDocument d = formWithFields();
    const WpDocument original = d;
    QHash<QString, QString> values{{"Name@schueler", "Anna\nB"}, {"Note_D@zeugnis", "2"}};
    EXPECT_EQ(d.setMergeFieldTexts(values), 3);
    EXPECT_EQ(d.body[0].text(), QString("Name: \x01"
                                        "Anna\nB\x01, \x01"
                                        "Anna\nB\x01\x01\x01"));
    EXPECT_EQ(d.elements[0].paragraphs[0].text(), QString("\x01"
                                                          "Anna\nB\x01"));
    EXPECT_FALSE(d.setMergeFieldText("Fehlt@schueler", "x"));
    // the copy taken before merging is untouched
    EXPECT_EQ(original.body[0].text(), QString("Name: \x01[Name]\x01, \x01\x01\x01\x01"));
    // merged text survives saving
    const WpDocument back = readDoc(TWPTOOLSWriter::save(d));
    EXPECT_EQ(back.body[0].text(), d.body[0].text());
}

TEST(WpDocumentModel, FieldAcrossParagraphsIsJoined)
{
    WpDocument d;
    WpParagraph a = para("A");
    appendPair(a, wpobjMergeField, "Text_D@zeugnis", 1, "alt");
    a.chars.pop_back();
    WpParagraph mid = para("weg");
    WpParagraph b = para("alt2");
    QSharedDataPointer<WpTextObject> close(new WpTextObject(*a.chars[1].object));
    close->mode = WpTextObject::IsPair | WpTextObject::IsClosing;
    b.chars.push_back(WpChar{1, false, -1, close});
    b.appendText("Z");
    d.body = {a, mid, b};
    auto fields = d.fields(wpobjMergeField, "Text_D@zeugnis");
    ASSERT_EQ(fields.size(), 1u);
    EXPECT_EQ(d.fieldText(fields[0]), "alt\nweg\nalt2");
    EXPECT_TRUE(d.setMergeFieldText("Text_D@zeugnis", "neu"));
    ASSERT_EQ(d.body.size(), 1u);
    EXPECT_EQ(d.body[0].text(), QString("A\x01neu\x01Z"));
}

TEST(WpDocumentModel, BookmarksVariablesAndObjects)
{
    WpDocument d = formWithFields();
    EXPECT_TRUE(d.setBookmarkText("A_Deutsch", "*1)"));
    EXPECT_FALSE(d.setBookmarkText("A_Mathe", "*)"));
    EXPECT_EQ(d.body[1].text(), QString("Deutsch \x01*1)\x01"));

    d.setVariable("RM", "100");
    d.setVariable("RM", "150");
    EXPECT_EQ(d.variable("RM"), "150");
    EXPECT_EQ(d.variableNames(), QStringList{"RM"});
    EXPECT_EQ(d.variable("rm"), "");
    EXPECT_TRUE(d.removeVariable("RM"));
    EXPECT_FALSE(d.hasVariable("RM"));

    EXPECT_EQ(d.textObjects(wpobjBookmark).size(), 2u);
    EXPECT_EQ(d.fields(wpobjMergeField).size(), 4u);
    EXPECT_GE(d.nextPairTag(), 10);
    EXPECT_EQ(d.element(WpElementKind::Footer, WpElementRange::OnAllPages), nullptr);
}

TEST(WpDocumentModel, CheckBoxStates)
{
    WpTextObject box;
    box.name = "FORMCHECKBOX";
    for (const char *on : {"true", "TRUE", "on", "Yes"}) {
        box.params = on;
        EXPECT_TRUE(box.isCheckedBox()) << on;
    }
    for (const char *off : {"false", "off", "no", "", "1"}) {
        box.params = off;
        EXPECT_FALSE(box.isCheckedBox()) << off;
    }
}
