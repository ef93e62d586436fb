// The report merge: fixed fields, grade-table columns with grade words, fillers and the text-end mark,
// annotation marks at bookmarks, the own report header and the merge callback's fillers.
#include "ReportTestSupport.h"

#include "core/GradeDocument.h"
#include "reportcore/KVWPT.h"
#include "reports/fPreviewZeugnis.h"
#include "wp/model/native/TWPTOOLSWriter.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace kv;
using namespace kv::wp;
using namespace reporttest;

namespace {

// Returns the text of the index-th merge field with this name, or "<missing>" when there are
// fewer, so an absent field never passes as an empty one.
QString field(WpRichText &view, const QString &name, int index = 0)
{
    auto fields = view.document().fields(wpobjMergeField, name);
    if (int(fields.size()) <= index)
        return QStringLiteral("<missing>");
    return view.document().fieldText(fields[size_t(index)]);
}

// The text of the first bookmark with this name, or "<missing>" when there is none.
QString bookmark(WpRichText &view, const QString &name)
{
    auto fields = view.document().fields(wpobjBookmark, name);
    return fields.empty() ? QStringLiteral("<missing>") : view.document().fieldText(fields[0]);
}

// A form with a few fields given as (name, default text) in one paragraph each, plus bookmarks.
QString writeForm(const QString &folder, const QStringList &fields, const QStringList &bookmarks = {})
{
    WpDocument doc;
    int tag = 0;
    // Each field becomes one paragraph of an opening object, the default text and a closing
    // object; a fresh tag ties each pair together.
    auto add = [&](int type, const QString &name, const QString &text, bool edit = false) {
        WpParagraph p;
        QSharedDataPointer<WpTextObject> open(new WpTextObject);
        open->type = type;
        open->name = name;
        open->tag = ++tag;
        open->mode = WpTextObject::IsPair | WpTextObject::IsOpening | (edit ? quint32(WpTextObject::EditField) : 0u);
        // The closing object is a copy of the opening one, so type, name and tag match and only
        // the mode differs.
        QSharedDataPointer<WpTextObject> close(new WpTextObject(*open));
        close->mode = WpTextObject::IsPair | WpTextObject::IsClosing | (edit ? quint32(WpTextObject::EditField) : 0u);
        p.chars.push_back(WpChar{1, false, -1, open});
        p.appendText(text);
        p.chars.push_back(WpChar{1, false, -1, close});
        doc.body.push_back(std::move(p));
    };
    // The text after the first "=" is the default: "Kurs_MA@zeugnis=alt" gives the name
    // Kurs_MA@zeugnis with the text "alt", and "Feld" gives an empty text. A leading "!" makes an
    // edit field.
    for (const QString &f : fields)
        add(wpobjMergeField, f.section(QLatin1Char('='), 0, 0), f.section(QLatin1Char('='), 1),
            f.startsWith(QLatin1Char('!')));
    for (const QString &b : bookmarks)
        add(wpobjBookmark, b, QString());
    // The "!" is stripped only after every pair is built, because add needs it in the name to
    // choose the edit-field mode; "!Note_SP@zeugnis" ends as an edit field named Note_SP@zeugnis.
    for (auto &p : doc.body)
        for (auto &c : p.chars)
            if (c.object && c.object->name.startsWith(QLatin1Char('!')))
                c.object->name.remove(0, 1);
    const QString path = folder + QStringLiteral("/form.zoz");
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    // The form is written in the native format, so the preview reads it like a real form.
    f.write(TWPTOOLSWriter::save(doc));
    return path;
}

class ReportMerge : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fillClass(doc);
        ASSERT_TRUE(dir.isValid());
    }
    // The document is declared before the preview so it already exists when the preview is
    // constructed with it.
    GradeDocument doc;
    QTemporaryDir dir;
    TfrmPreviewZeugnis preview{doc};
};

} // namespace

TEST_F(ReportMerge, PatternFormGetsFixedFieldsGradeWordsTextsAndMarks)
{
    // The text-end mark is switched on, so texts end with the mark checked below for Text_AV.
    doc.TextEndeZeichen = true;
    doc.table().setText(column(doc, QStringLiteral("Note_MU")), 4, QString());  // empty grade
    doc.table().setText(column(doc, QStringLiteral("Text_BEM")), 4, QString()); // empty text
    doc.table().setText(column(doc, QStringLiteral("Note_DE")), 4, QStringLiteral("2-"));
    // Row 4 is Anna's: a mark of 2 on German gives the bookmark A_DE the text "*2)", the mark on
    // mathematics gives "*)", and a subject without a mark leaves its bookmark empty.
    doc.table().setMark(column(doc, QStringLiteral("Note_DE")), 4, 2);
    doc.table().setMark(column(doc, QStringLiteral("Note_MA")), 4, 99);
    preview.PrepareZeugnis(QStringLiteral("Becker"), patternForm(QStringLiteral("Zeugnis GS Noten.zoz")), &doc);
    WpRichText &v = preview.document();

    EXPECT_EQ(field(v, QStringLiteral("Schulname1@schule")), QStringLiteral("Grundschule am Musterweg"));
    EXPECT_EQ(field(v, QStringLiteral("VornameName@schueler")), QStringLiteral("Anna Becker"));
    EXPECT_EQ(field(v, QStringLiteral("Geburtsdatum@schueler")), QStringLiteral("04.05.2016"));
    EXPECT_EQ(field(v, QStringLiteral("Schulbesuchsjahr@zeugnis")), QStringLiteral("3"));
    EXPECT_EQ(field(v, QStringLiteral("HJ1SJ@zeugnis")), QStringLiteral("1. Halbjahr"));
    EXPECT_EQ(field(v, QStringLiteral("UnterschriftKL@zeugnis")), QStringLiteral("Frau Klein"));
    // an empty signature leaves the form's own text
    EXPECT_EQ(field(v, QStringLiteral("UnterschriftSL@zeugnis")), QStringLiteral("Schulleiterin/Schulleiter"));
    // "2-" is printed as the grade word "gut"; the empty grade and the empty text get the filler
    // "----".
    EXPECT_EQ(field(v, QStringLiteral("Note_DE@zeugnis")), QStringLiteral("gut"));
    EXPECT_EQ(field(v, QStringLiteral("Note_MU@zeugnis")), QStringLiteral("----"));
    EXPECT_EQ(field(v, QStringLiteral("Text_AV@zeugnis")),
              QStringLiteral("Anna arbeitet konzentriert und ausdauernd. \u2022/\u2022"));
    EXPECT_EQ(field(v, QStringLiteral("Text_BEM@zeugnis")), QStringLiteral("----"));
    EXPECT_EQ(field(v, QStringLiteral("FTG@zeugnis")), QStringLiteral("0"));
    EXPECT_EQ(bookmark(v, QStringLiteral("A_DE")), QStringLiteral("*2)"));
    EXPECT_EQ(bookmark(v, QStringLiteral("A_MA")), QStringLiteral("*)"));
    EXPECT_EQ(bookmark(v, QStringLiteral("A_SU")), QString());
    EXPECT_EQ(doc.Halbjahr12, QStringLiteral("1."));
    EXPECT_EQ(preview.statusPage(), QStringLiteral(" 1  Seite"));
    EXPECT_EQ(preview.statusForm(), QStringLiteral("Formular:  Zeugnis GS Noten.zoz"));
    EXPECT_TRUE(preview.document().plainText().contains(QStringLiteral("Anna Becker")));
}

TEST_F(ReportMerge, FieldRulesOfTheMerge)
{
    // With the second half-year the year fields read "2." and "2", and the first-half/school-year
    // field becomes "Schuljahr".
    doc.Halbjahr = 2;
    doc.NotenAlsTextDrucken = false;
    doc.table().setText(column(doc, QStringLiteral("Kurs_MA")), 4, QString());
    doc.table().setText(column(doc, QStringLiteral("Note_EN")), 6, QStringLiteral("3+"));
    // a key that already names its source is used as it stands
    doc.table().setText(column(doc, QStringLiteral("Note_KU")), rowFeldname, QStringLiteral("Note_KU@zeugnis"));
    const QString form = writeForm(
        dir.path(),
        {QStringLiteral("Halbjahr@zeugnis"), QStringLiteral("HJ@zeugnis"), QStringLiteral("Halbjahr12@zeugnis"),
         QStringLiteral("HJ1SJ@zeugnis"), QStringLiteral("Note_XY@zeugnis"), QStringLiteral("Kurs_MA@zeugnis=alt"),
         QStringLiteral("Note_EN@zeugnis"), QStringLiteral("Note_KU@zeugnis"), QStringLiteral("!Note_SP@zeugnis"),
         QStringLiteral("FST@zeugnis=x"), QStringLiteral("Feld"), QStringLiteral("Geburtsdatum@schueler=alt")});
    // Clara's row is merged: her "3+" is printed as "3", and her birth date that stands for "no
    // date" leaves the field empty instead of the form's "alt".
    doc.table().setCurrentRow(6); // Clara: birth date 30.12.1899 stands for "no date"
    doc.table().setText(column(doc, QStringLiteral("FST")), 6, QStringLiteral("abc"));
    preview.PrepareZeugnis(QStringLiteral("x"), form, &doc);
    WpRichText &v = preview.document();
    EXPECT_EQ(field(v, QStringLiteral("Halbjahr@zeugnis")), QStringLiteral("2."));
    EXPECT_EQ(field(v, QStringLiteral("HJ@zeugnis")), QStringLiteral("2"));
    EXPECT_EQ(field(v, QStringLiteral("Halbjahr12@zeugnis")), QStringLiteral("1. und 2."));
    EXPECT_EQ(field(v, QStringLiteral("HJ1SJ@zeugnis")), QStringLiteral("Schuljahr"));
    // no column: the callback's filler stays
    EXPECT_EQ(field(v, QStringLiteral("Note_XY@zeugnis")), QStringLiteral("---"));
    // an empty course column is merged empty: no filler
    EXPECT_EQ(field(v, QStringLiteral("Kurs_MA@zeugnis")), QString());
    EXPECT_EQ(field(v, QStringLiteral("Note_EN@zeugnis")), QStringLiteral("3")); // Clara's grade, "+"/"-" removed
    EXPECT_EQ(field(v, QStringLiteral("Note_KU@zeugnis")),
              doc.table().text(column(doc, QStringLiteral("Note_KU@zeugnis")), 6));
    // edit fields are filled like merge fields
    EXPECT_EQ(field(v, QStringLiteral("Note_SP@zeugnis")), doc.table().text(column(doc, QStringLiteral("Note_SP")), 6));
    EXPECT_EQ(field(v, QStringLiteral("FST@zeugnis")), QStringLiteral("abc")); // the column wins over the filler
    EXPECT_EQ(field(v, QStringLiteral("Geburtsdatum@schueler")), QString());
}

TEST_F(ReportMerge, MergeCallbackFillers)
{
    // Each case gives a field name, the text the callback receives and the text it must return.
    struct Case
    {
        const char *name;
        const char *before;
        const char *after;
    };
    // Blanks are spaces, tabs and control characters; names are matched with case, so "note_DE"
    // and fields outside "@zeugnis" keep their text, and a count field that is no number or is
    // negative gets a filler.
    const Case cases[] = {
        {"Note_DE@zeugnis", " ", "---"},
        {"Text_DE@zeugnis", "", "---------"},
        {"Text_DE@zeugnis", " ", " "},
        {"Fach_X@zeugnis", "  ", "------"},
        {"Fach_X@zeugnis", "\t\x01", "------"},
        {"Note_DE@zeugnis", "\u00a0", "\u00a0"}, // a non-breaking space is no blank
        {"Kurs_X@zeugnis", " \u00a0 ", " \u00a0 "},
        {"Kurs_X@zeugnis", "", "---"},
        {"FTG@zeugnis", "x", "---"},
        {"FSTUE@zeugnis", "-1", "---"},
        {"FTG@zeugnis", "3", "3"},
        {"Feld", "", ""},
        {"note_DE@zeugnis", "", ""},
        {"Name@schueler", "", ""},
    };
    // The preview is prepared with the class document and no form before the callback is called
    // directly for each case.
    preview.PrepareZeugnis(QStringLiteral("x"), QString(), &doc);
    for (const Case &c : cases) {
        WpMergeContents contents;
        contents.text = QString::fromUtf8(c.before);
        preview.wpt1MailMergeGetText(QString::fromUtf8(c.name), contents);
        EXPECT_EQ(contents.text, QString::fromUtf8(c.after)) << c.name << " '" << c.before << "'";
    }
    // With the option that fills empty fields switched off, an empty grade stays empty.
    doc.EntwertungLeerfelder = false;
    WpMergeContents contents;
    preview.wpt1MailMergeGetText(QStringLiteral("Note_DE@zeugnis"), contents);
    EXPECT_EQ(contents.text, QString());
}

TEST_F(ReportMerge, WithoutGridPupilFieldsAreEmptiedAndMissingFormShowsNothing)
{
    doc.Schulname1 = QStringLiteral("Schule ohne Tabelle");
    const QString form =
        writeForm(dir.path(), {QStringLiteral("Name@schueler=Muster"), QStringLiteral("Klasse@zeugnis=1a"),
                               QStringLiteral("Schulname1@schule=x")});
    // Without a document the pupil and report fields are emptied, while the school name is still
    // taken from the document the preview was built with.
    preview.PrepareZeugnis(QStringLiteral("x"), form, nullptr);
    EXPECT_EQ(field(preview.document(), QStringLiteral("Name@schueler")), QString());
    EXPECT_EQ(field(preview.document(), QStringLiteral("Klasse@zeugnis")), QString());
    EXPECT_EQ(field(preview.document(), QStringLiteral("Schulname1@schule")), QStringLiteral("Schule ohne Tabelle"));

    // A form file that does not exist gives an empty body, yet the status still shows one page and
    // the form's file name.
    preview.PrepareZeugnis(QStringLiteral("x"), dir.path() + QStringLiteral("/fehlt.zoz"), &doc);
    EXPECT_TRUE(preview.document().document().body.empty());
    EXPECT_EQ(preview.statusPage(), QStringLiteral(" 1  Seite"));
    EXPECT_EQ(preview.statusForm(), QStringLiteral("Formular:  fehlt.zoz"));
}

TEST_F(ReportMerge, OwnReportHeaderGoesIntoTheFirstPageHeader)
{
    doc.EigenerZeugniskopf = true;
    doc.ZeugniskopfDatei = patternHeader();
    preview.PrepareZeugnis(QStringLiteral("x"), patternForm(QStringLiteral("Zeugnis SEK 2 Seiten.zoz")), &doc);
    WpElement *header = preview.document().document().element(WpElementKind::Header, WpElementRange::OnFirstPage);
    ASSERT_NE(header, nullptr);
    ASSERT_FALSE(header->paragraphs.empty());
    EXPECT_TRUE(header->paragraphs[0].text().contains(QStringLiteral("Grundschule am Musterweg")));
    // in place of the form's own school header, which is no longer anywhere in the report
    doc.Schulname1 = QStringLiteral("Realschule am Deich");
    preview.PrepareZeugnis(QStringLiteral("x"), patternForm(QStringLiteral("Zeugnis SEK 2 Seiten.zoz")), &doc);
    EXPECT_FALSE(preview.document().plainText().contains(QStringLiteral("Realschule am Deich")));
    for (const WpElement &e : preview.document().document().elements)
        for (const WpParagraph &p : e.paragraphs)
            EXPECT_FALSE(p.text().contains(QStringLiteral("Realschule am Deich")));
    // with the standard header the form's own school header is printed
    doc.EigenerZeugniskopf = false;
    preview.PrepareZeugnis(QStringLiteral("x"), patternForm(QStringLiteral("Zeugnis SEK 2 Seiten.zoz")), &doc);
    header = preview.document().document().element(WpElementKind::Header, WpElementRange::OnFirstPage);
    ASSERT_NE(header, nullptr);
    ASSERT_FALSE(header->paragraphs.empty());
    EXPECT_TRUE(header->paragraphs[0].text().contains(QStringLiteral("Realschule am Deich")));
    doc.EigenerZeugniskopf = true;

    // An own header file that does not exist leaves the first-page header empty instead of
    // bringing back the form's header.
    doc.ZeugniskopfDatei = dir.path() + QStringLiteral("/kein_kopf.skv");
    preview.PrepareZeugnis(QStringLiteral("x"), patternForm(QStringLiteral("Zeugnis SEK 2 Seiten.zoz")), &doc);
    header = preview.document().document().element(WpElementKind::Header, WpElementRange::OnFirstPage);
    ASSERT_NE(header, nullptr);
    EXPECT_TRUE(header->paragraphs.empty());
}

TEST_F(ReportMerge, PupilTextIsPrintedAsTextNotMarkup)
{
    // Markup typed into a pupil's name stays literal text in the report, and the saved bytes hold
    // it escaped as entities.
    doc.table().setText(spName, 4, QStringLiteral("<b>Becker & Co</b>"));
    preview.PrepareZeugnis(QStringLiteral("x"), patternForm(QStringLiteral("Zeugnis GS Noten.zoz")), &doc);
    EXPECT_TRUE(preview.document().plainText().contains(QStringLiteral("Anna <b>Becker & Co</b>")));
    const QByteArray saved = preview.document().saveToBytes();
    EXPECT_TRUE(saved.contains("&lt;b&gt;Becker &amp; Co&lt;/b&gt;"));
}
