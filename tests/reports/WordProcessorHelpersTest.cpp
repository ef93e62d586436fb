// The word-processor helpers and the layer's round trip: merge-field texts, loading other formats as
// native text, bookmarks under protection, check boxes, selection texts.
#include "ReportTestSupport.h"

#include "core/GradeDocument.h"
#include "reportcore/KVWPT.h"
#include "reports/fPreviewZeugnis.h"
#include "wp/model/native/TWPTOOLSReader.h"
#include "wp/render/WpRichText.h"
#include "wp/render/WpTextConverter.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTextFrame>
#include <QTextTable>

#include <gtest/gtest.h>

using namespace kv;
using namespace kv::wp;
using namespace reporttest;

namespace {

// Appends an opening object, then the content text, then a closing object to p. The closing object
// is a copy of the opening one that differs only in its mode, so both ends share type, name,
// source and tag. This is how the tests build merge fields and bookmarks that the document's field
// lookups can find by name.
void addPair(WpParagraph &p, int type, const QString &name, const QString &content, int tag,
             const QString &source = QString())
{
    QSharedDataPointer<WpTextObject> open(new WpTextObject);
    open->type = type;
    open->name = name;
    open->source = source;
    open->tag = tag;
    open->mode = WpTextObject::IsPair | WpTextObject::IsOpening;
    QSharedDataPointer<WpTextObject> close(new WpTextObject(*open));
    close->mode = WpTextObject::IsPair | WpTextObject::IsClosing;
    p.chars.push_back(WpChar{1, false, -1, open});
    p.appendText(content);
    p.chars.push_back(WpChar{1, false, -1, close});
}

// A missing field gives "<missing>" rather than an empty string, so a failed expectation tells a
// field that is absent from one whose text is empty.
QString firstFieldText(WpRichText &v, int type, const QString &name)
{
    auto f = v.document().fields(type, name);
    return f.empty() ? QStringLiteral("<missing>") : v.document().fieldText(f[0]);
}

} // namespace

// The same merge-field name appears once in the body (tag 1) and once in a header on all pages
// (tag 2), so the test shows that one call fills the field in every part of the document.
TEST(WordProcessorHelpers, SetMergeFieldTextInBodyAndHeader)
{
    WpRichText view;
    WpParagraph body;
    addPair(body, wpobjMergeField, QStringLiteral("Name@schueler"), QStringLiteral("alt"), 1);
    view.document().body.push_back(body);
    WpParagraph head;
    addPair(head, wpobjMergeField, QStringLiteral("Name@schueler"), QStringLiteral("alt"), 2);
    view.document().ensureElement(WpElementKind::Header, WpElementRange::OnAllPages).paragraphs.push_back(head);

    EXPECT_TRUE(SetMergeFieldText(view, QStringLiteral("Name@schueler"), QStringLiteral("Zeile 1\r\nZeile\t2\r")));
    // Traced from the input: the CR before the LF becomes a space, the tab becomes four spaces and
    // the trailing CR is dropped, giving "Zeile 1 \nZeile    2".
    const QString expected = QStringLiteral("Zeile 1 \nZeile    2");
    EXPECT_EQ(view.document().fieldText(view.document().fields(wpobjMergeField)[0]), expected);
    EXPECT_EQ(view.document().fieldText(view.document().fields(wpobjMergeField)[1]), expected);
    // A successful set marks the view as modified.
    EXPECT_TRUE(view.modified);
    // A name that no field carries makes the call return false.
    EXPECT_FALSE(SetMergeFieldText(view, QStringLiteral("Fehlt@schueler"), QStringLiteral("x")));
    // a manual line break from a word processor breaks the line; a bell or other control character is left out
    EXPECT_TRUE(
        SetMergeFieldText(view, QStringLiteral("Name@schueler"), QStringLiteral("eins\vzwei\u2028drei\u0007!")));
    EXPECT_EQ(view.document().fieldText(view.document().fields(wpobjMergeField)[0]),
              QStringLiteral("eins\nzwei\ndrei!"));
}

TEST(WordProcessorHelpers, LoadFileAsNativeText)
{
    QTemporaryDir dir;
    const QString rtf = dir.path() + QStringLiteral("/brief.rtf");
    QFile f(rtf);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{\\*\\generator x;}\\f0 Sehr geehrte Frau M\\'fcller,\\par "
            "viele Gr\\u252?\\'dfe}");
    f.close();
    const QByteArray native = LoadFileAsWPTString(rtf);
    // The converted bytes start with the native format marker, and the native reader must parse
    // them back.
    ASSERT_TRUE(native.startsWith("<!WPTools_Format"));
    WpDocument doc;
    ASSERT_TRUE(TWPTOOLSReader::load(native, &doc));
    ASSERT_EQ(doc.body.size(), 2u);
    EXPECT_EQ(doc.body[0].text(), QStringLiteral("Sehr geehrte Frau Müller,"));
    EXPECT_EQ(doc.body[1].text(), QStringLiteral("viele Grüße"));

    // A file that does not exist and an empty path both give empty bytes rather than an error.
    EXPECT_TRUE(LoadFileAsWPTString(dir.path() + QStringLiteral("/fehlt.rtf")).isEmpty());
    EXPECT_TRUE(LoadFileAsWPTString(QString()).isEmpty());
    // the pattern header is already native text and comes back as such
    EXPECT_TRUE(LoadFileAsWPTString(patternHeader()).startsWith("<!WPTools_Format"));
}

// The bookmark pair has no content and sits right after "Deutsch", so the inserted text lands at
// the end of the paragraph. The protection flag must hold the same value after the insert as
// before it.
TEST(WordProcessorHelpers, InsertTextAtObjectKeepsProtection)
{
    WpRichText view;
    WpParagraph p;
    p.appendText(QStringLiteral("Deutsch"));
    addPair(p, wpobjBookmark, QStringLiteral("A_DE"), QString(), 1);
    view.document().body.push_back(p);
    view.protectAllExceptEditFields = true;
    EXPECT_TRUE(InsertTextAtObject(view, QStringLiteral("A_DE"), QStringLiteral("*1)")));
    EXPECT_TRUE(view.protectAllExceptEditFields);
    EXPECT_EQ(view.plainText(), QStringLiteral("Deutsch*1)"));
    // An unknown bookmark name leaves the text alone and returns false.
    EXPECT_FALSE(InsertTextAtObject(view, QStringLiteral("A_MA"), QStringLiteral("*1)")));
}

TEST(WordProcessorHelpers, CheckBoxGlyphsAndToggling)
{
    struct Case
    {
        const char *param;
        bool checked;
        const char *toggled;
    };
    // Only true, on and yes count as checked, in any letter case. Empty, unknown and negative
    // values count as unchecked. A toggle gives the lowercase opposite of the same word pair
    // ("TRUE" gives "false", "Yes" gives "no"), and anything unrecognised toggles to "true".
    const Case cases[] = {{"true", true, "false"},  {"TRUE", true, "false"}, {"on", true, "off"},
                          {"Yes", true, "no"},      {"no", false, "yes"},    {"off", false, "on"},
                          {"false", false, "true"}, {"", false, "true"},     {"x", false, "true"}};
    for (const Case &c : cases) {
        WpTextObject o;
        o.name = QStringLiteral("FORMCHECKBOX");
        o.params = QString::fromUtf8(c.param);
        QFont font(QStringLiteral("Arial"));
        QString glyph;
        GetCheckboxText(font, o, glyph);
        // U+2612 is the ticked box glyph and U+2610 the empty one. The font is switched to
        // Wingdings in every case, checked or not.
        EXPECT_EQ(glyph, QString(QChar(c.checked ? 0x2612 : 0x2610))) << c.param;
        EXPECT_EQ(font.family(), QStringLiteral("Wingdings"));
        EXPECT_EQ(ToggledCheckboxParam(o.params), QString::fromUtf8(c.toggled)) << c.param;
    }
}

TEST(WordProcessorHelpers, SplitCommaTextLikeTheSelectionPopup)
{
    struct Case
    {
        const char *text;
        QStringList items;
    };
    // Outside quotes, a space separates choices just as a comma does, so "sehr gut,gut" gives
    // three items. Quotes keep a space inside one choice, a doubled quote inside quotes gives one
    // literal quote, and empty text gives no items.
    const Case cases[] = {
        {"sehr gut,gut", {"sehr", "gut", "gut"}},
        {"\"sehr gut\",gut", {"sehr gut", "gut"}},
        {"Hallo,Tach,\"Moin Moin\",\"Guten Abend\"", {"Hallo", "Tach", "Moin Moin", "Guten Abend"}},
        {"a b", {"a", "b"}},
        {"a,", {"a", ""}},
        // only a comma that is the very last character adds an empty choice
        {"gut,befriedigend, ", {"gut", "befriedigend"}},
        {"gut ,", {"gut", ""}},
        // the closing quote ends a choice
        {"\"sehr gut\"x,y", {"sehr gut", "x", "y"}},
        {"", {}},
        {"\"sagt \"\"ja\"\"\"", {"sagt \"ja\""}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(SplitCommaText(QString::fromUtf8(c.text)), c.items) << c.text;
}

TEST(WordProcessorHelpers, PreviewTogglesCheckBoxesAndTakesSelectionTexts)
{
    GradeDocument doc;
    fillClass(doc);
    TfrmPreviewZeugnis preview;
    // The text form is prepared with the class from fillClass, so it holds at least one selection
    // text (a hyperlink object).
    preview.PrepareZeugnis(QStringLiteral("x"), patternForm(QStringLiteral("Zeugnis GS Text.zoz")), &doc);
    WpRichText &v = preview.document();
    // the selection text: found on its page by hit testing where it is drawn
    auto links = v.document().textObjects(wpobjHyperlink);
    ASSERT_FALSE(links.empty());
    // Pressing the hit opens the selection for that object. The chosen item then replaces the text
    // of the hyperlink field, which has an empty name, so firstFieldText is asked with QString().
    const WpHit hit = findSelectionText(v);
    ASSERT_TRUE(hit.valid);
    preview.textObjectPressed(hit);
    preview.SelectionItemClick(QStringLiteral("wird nicht versetzt"));
    EXPECT_EQ(firstFieldText(v, wpobjHyperlink, QString()), QStringLiteral("wird nicht versetzt"));
    EXPECT_TRUE(v.plainText().contains(QStringLiteral("wird nicht versetzt")));

    // a check box built into a document
    WpParagraph p;
    // A lone FORMCHECKBOX text object with params "Yes" is put in front of the body. reformat lays
    // the document out again so that hit testing can find the new paragraph.
    QSharedDataPointer<WpTextObject> box(new WpTextObject);
    box->type = wpobjTextObject;
    box->name = QStringLiteral("FORMCHECKBOX");
    box->params = QStringLiteral("Yes");
    p.chars.push_back(WpChar{1, false, -1, box});
    v.document().body.insert(v.document().body.begin(), p);
    v.reformat();
    WpHit boxHit;
    // The scan walks a grid in steps of 30 and stops at the first hit whose anchor object is the
    // check box. x starts at 1134, the same value the other tests here use for the left margin.
    for (int y = 0; y < 4000 && !boxHit.valid; y += 30)
        for (int x = 1134; x < 3000 && !boxHit.valid; x += 30) {
            const WpHit h = v.hitTest(0, QPointF(x, y));
            if (h.valid && h.anchor.object() && h.anchor.object()->name == QLatin1String("FORMCHECKBOX"))
                boxHit = h;
        }
    ASSERT_TRUE(boxHit.valid);
    preview.textObjectPressed(boxHit);
    // Pressing the box toggles "Yes" to "no", as the toggle table above gives, and the plain text
    // now starts with the empty-box glyph.
    EXPECT_EQ(v.document().body[0].chars[0].object->params, QStringLiteral("no"));
    EXPECT_TRUE(v.plainText().startsWith(QChar(0x2610)));
}

TEST(WordProcessorLayer, FormsSavedUnchangedAreByteIdentical)
{
    // Each form is read, laid out through pageCount and written back. The written bytes must equal
    // the file's own bytes, so loading and layout may not alter the model. The pattern header is
    // checked the same way below.
    for (const char *name : {"Zeugnis GS Noten.zoz", "Zeugnis GS Text.zoz", "Zeugnis SEK 2 Seiten.zoz"}) {
        const QString path = patternForm(QString::fromUtf8(name));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << name;
        const QByteArray original = f.readAll();
        WpRichText view;
        ASSERT_TRUE(view.loadFromFile(path)) << name;
        EXPECT_GT(view.pageCount(), 0); // laid out and painted in between: the model must not change
        EXPECT_EQ(view.saveToBytes(), original) << name;
    }
    WpRichText header;
    ASSERT_TRUE(header.loadFromFile(patternHeader()));
    QFile h(patternHeader());
    ASSERT_TRUE(h.open(QIODevice::ReadOnly));
    EXPECT_EQ(header.saveToBytes(), h.readAll());
}

TEST(WordProcessorLayer, DamagedInputLoadsWithoutCrashing)
{
    WpRichText view;
    for (const QByteArray &bytes :
         {QByteArray("<!WPTools_Format V=610/>\r\n<table><tr><td>x<td><td></tr>"),
          QByteArray("{\\rtf1 {{{{{{{{{{ \\'zz \\u-3"), QByteArray("\xff\xfe\x00<html>"), QByteArray()}) {
        view.loadFromBytes(bytes);
        EXPECT_GE(view.pageCount(), 1);
    }
}

TEST(WordProcessorLayer, MergedTableCellsSpanTheirColumns)
{
    WpRichText view;
    ASSERT_TRUE(view.loadFromFile(patternForm(QStringLiteral("Zeugnis SEK 2 Seiten.zoz"))));
    // Only the text width is set for this conversion; the first child frame that is a QTextTable
    // is the grade table.
    WpTextConverter converter(view.document(), {});
    WpTextConverter::PageSetup setup;
    setup.textWidth = 9638;
    const WpConvertedPart part = converter.convert(-1, view.document().body, 0, view.document().body.size(), setup);
    QTextTable *table = nullptr;
    for (QTextFrame *f : part.doc->rootFrame()->childFrames())
        if ((table = qobject_cast<QTextTable *>(f)))
            break;
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->rows(), 9);
    // the last row's grade cell takes in the two cells that continue it
    const QTextTableCell cell = table->cellAt(8, 3);
    EXPECT_EQ(cell.column(), 1);
    EXPECT_EQ(cell.columnSpan(), 3);
    EXPECT_EQ(table->cellAt(7, 3).columnSpan(), 1);
    // the cell keeps its borders after the merge: it draws those on the table's edge, the cell above draws the
    // one between them
    const QTextTableCellFormat merged = table->cellAt(8, 1).format().toTableCellFormat();
    EXPECT_GT(merged.rightBorder(), 0);
    EXPECT_GT(merged.bottomBorder(), 0);
    EXPECT_GT(table->cellAt(7, 1).format().toTableCellFormat().bottomBorder(), 0);
    EXPECT_GT(table->cellAt(7, 3).format().toTableCellFormat().bottomBorder(), 0);
}

TEST(WordProcessorLayer, SpaceBeforeAParagraphAfterATableOrBoxIsKept)
{
    // the second page of the secondary form: grade table, then "Versäumte Stunden" 120 twips below it;
    // the boxed remarks, then the place and date 360 twips below the box
    WpRichText view;
    ASSERT_TRUE(view.loadFromFile(patternForm(QStringLiteral("Zeugnis SEK 2 Seiten.zoz"))));
    WpTextConverter converter(view.document(), {});
    WpTextConverter::PageSetup setup;
    // The page is 11906 by 16838 twips with 1134-twip margins on every side.
    setup.pageSize = QSizeF(11906, 16838);
    setup.margins = QMarginsF(1134, 1134, 1134, 1134);
    const WpConvertedPart part = converter.convert(-1, view.document().body, 0, view.document().body.size(), setup);
    QAbstractTextDocumentLayout *layout = part.doc->documentLayout();
    struct Case
    {
        const char *after;
        double space;
    };
    const Case cases[] = {{"Versäumte Stunden", 120}, {"Musterstadt, den", 360}};
    const QList<QTextFrame *> frames = part.doc->rootFrame()->childFrames();
    // The body converts to exactly two frames, the grade table first and the boxed remarks second,
    // in the order of the cases.
    ASSERT_EQ(frames.size(), 2);
    for (int k = 0; k < 2; ++k) {
        QTextFrame *frame = frames[k];
        double inside = 0; // the bottom of the lowest paragraph inside the table or box
        for (QTextBlock b = part.doc->findBlock(frame->firstPosition());
             b.isValid() && b.position() <= frame->lastPosition(); b = b.next())
            inside = qMax(inside, layout->blockBoundingRect(b).bottom());
        const QTextBlock next = part.doc->findBlock(frame->lastPosition() + 1);
        ASSERT_TRUE(next.text().startsWith(QString::fromUtf8(cases[k].after))) << next.text().toStdString();
        const double gap = layout->blockBoundingRect(next).top() - inside;
        EXPECT_GE(gap, cases[k].space) << cases[k].after;
        EXPECT_LT(gap, cases[k].space + 200) << cases[k].after;
    }
}

TEST(WordProcessorLayer, DeeplyNestedHtmlIsRejectedOrdinaryHtmlLoads)
{
    QTemporaryDir dir;
    // thousands of elements never closed: rejected (reading them would take minutes)
    const QString nested = dir.path() + QStringLiteral("/kopf.html");
    QFile f(nested);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // 20000 repeats of "<b><i>x" leave 40000 elements open. The helper must return empty bytes and
    // the view must refuse the file.
    f.write("<html><body>" + QByteArray("<b><i>x").repeated(20000) + "</body></html>");
    f.close();
    EXPECT_TRUE(LoadFileAsWPTString(nested).isEmpty());
    WpRichText view;
    EXPECT_FALSE(view.loadFromFile(nested));

    // many paragraphs, cells and line breaks left open as HTML allows are no nesting
    QByteArray html = "<!DOCTYPE html><html><body><!-- <b><b><b> -->";
    for (int i = 0; i < 400; ++i)
        html += "<p>Absatz " + QByteArray::number(i) + "<br><img src=x.png/><table><tr><td>a<td>b</table>";
    html += "<p>Ende</body></html>";
    ASSERT_TRUE(view.loadFromBytes(html, QStringLiteral("AUTO")));
    const QString text = view.plainText();
    // The last numbered paragraph and the closing "Ende" both appear, so the whole input was read
    // and none of it was cut off.
    EXPECT_TRUE(text.contains(QStringLiteral("Absatz 399")));
    EXPECT_TRUE(text.contains(QStringLiteral("Ende")));
}
