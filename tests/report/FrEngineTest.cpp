// The band engine: records, page overflow with repeated header and footer, groups, stretch, keep together,
// child bands, page numbers and the values asked from the caller.
#include <gtest/gtest.h>

#include "ReportEngineSupport.h"
#include "TestSupport.h"

using namespace kv::report;
using namespace reporttest;

namespace {

// The memo texts of one page, top to bottom and left to right.
QStringList texts(const FrPreparedPage &page)
{
    // Only memos are collected; lines, pictures and check boxes are left out.
    QList<const FrObject *> memos;
    for (const FrPreparedObject &o : page.objects)
        if (o.object.kind == FrObject::Kind::Memo)
            memos.append(&o.object);
    // Rows come first: tops within 0.1 of each other count as one row, which is then ordered by
    // left edge. For example, tops 37.8 and 37.85 with lefts 200 and 0 put the left one first. The
    // stable sort keeps page order for exact ties.
    std::stable_sort(memos.begin(), memos.end(), [](const FrObject *l, const FrObject *r) {
        return l->rect.top() < r->rect.top() - 0.1 ||
               (std::abs(l->rect.top() - r->rect.top()) <= 0.1 && l->rect.left() < r->rect.left());
    });
    QStringList out;
    for (const FrObject *m : memos)
        out.append(m->text);
    return out;
}

// Returns the first placed object of any kind whose text matches exactly, or nullptr when none
// does.
const FrObject *find(const FrPreparedPage &page, const QString &text)
{
    for (const FrPreparedObject &o : page.objects)
        if (o.object.text == text)
            return &o.object;
    return nullptr;
}

} // namespace

TEST(FrEngine, ClassListOverflowsWithHeaderFooterAndGroups)
{
    // The shipped class list template, read from the test data folder.
    const FrTemplate t = read(kvtest::readFile(kvtest::dataPath(QStringLiteral("report/Klassenliste.fr3"))));
    // Forty pupils in two classes; the flow check below shows pupils 0 to 19 in 7a and 20 to 39 in
    // 7b.
    Pupils pupils(40);
    FrEngine engine(t);
    // A set date makes the printed date 29.01.2027 known in advance.
    engine.setDate(QDate(2027, 1, 29));
    pupils.bind(engine);
    FrPreparedReport report;
    engine.prepare(report);
    ASSERT_GE(report.pageCount(), 2);

    QStringList names;
    // The lowest point data may reach is the page height less 10 mm, which is about 37.8 px at 96
    // px per inch, and a further 22 px. Every Name memo must end above it, within 0.01.
    const double footerTop = report.pages.first().size.height() - 10 * 96 / 25.4 - 22;
    for (int i = 0; i < report.pageCount(); ++i) {
        const FrPreparedPage &page = report.pages.at(i);
        const QStringList all = texts(page);
        // The column header is repeated once on every page.
        EXPECT_EQ(all.count(QStringLiteral("Name, Vorname")), 1) << "page " << i + 1;
        // The page footer is the last text of each page and already knows the total page count.
        EXPECT_EQ(all.last(), QStringLiteral("Seite %1 von %2").arg(i + 1).arg(report.pageCount()));
        EXPECT_TRUE(all.contains(QStringLiteral("29.01.2027")));
        // Only the first page starts with the title.
        EXPECT_EQ(all.first().startsWith(QStringLiteral("Klassenliste 7a")), i == 0);
        for (const FrPreparedObject &o : page.objects) {
            if (o.object.name == QLatin1String("Name")) {
                names.append(o.object.text);
                EXPECT_LE(o.object.rect.bottom(), footerTop + 0.01) << o.object.text.toStdString();
            }
        }
    }
    EXPECT_EQ(names, pupils.names); // every pupil once, in table order

    // each class opens with its group header and ends with its footer, after its last pupil
    QStringList flow;
    for (const FrPreparedPage &page : report.pages)
        for (const QString &text : texts(page))
            if (text.startsWith(QLatin1String("Klasse ")) || text.startsWith(QLatin1String("Ende ")) ||
                text == pupils.names.first() || text == pupils.names.at(19) || text == pupils.names.at(20) ||
                text == pupils.names.last())
                flow.append(text);
    EXPECT_EQ(flow, (QStringList{QStringLiteral("Klasse 7a"), pupils.names.first(), pupils.names.at(19),
                                 QStringLiteral("Ende der Klasse 7a"), QStringLiteral("Klasse 7b"), pupils.names.at(20),
                                 pupils.names.last(), QStringLiteral("Ende der Klasse 7b")}));
}

// A column footer closes the data of every page, above the page footer, and comes before the summary on the last.
TEST(FrEngine, ColumnFooterUnderTheDataOfEveryPage)
{
    // A master band of 40 per pupil, a column footer, a summary and a page footer, each holding
    // one memo.
    const QByteArray bytes =
        fr3(band(QStringLiteral("TfrxMasterData"), QStringLiteral("Schueler"), 40,
                 memo(QStringLiteral("Name"), 0, 0, 300, 40, QStringLiteral("[Schueler.NameVorname]")),
                 QStringLiteral("DataSetName=\"Schueler\""), 10) +
            band(QStringLiteral("TfrxColumnFooter"), QStringLiteral("Strich"), 10,
                 memo(QStringLiteral("Linie"), 0, 0, 300, 10, QStringLiteral("Strich")), QString(), 20) +
            band(QStringLiteral("TfrxReportSummary"), QStringLiteral("Ende"), 20,
                 memo(QStringLiteral("Schluss"), 0, 0, 300, 20, QStringLiteral("Ende der Liste")), QString(), 30) +
            band(QStringLiteral("TfrxPageFooter"), QStringLiteral("Fuss"), 20,
                 memo(QStringLiteral("Seite"), 0, 0, 300, 20, QStringLiteral("Seite [Page]")), QString(), 40));
    const FrTemplate t = read(bytes);
    // Sixty pupils at 40 px each need more than one page.
    Pupils pupils(60);
    FrEngine engine(t);
    pupils.bind(engine);
    FrPreparedReport report;
    engine.prepare(report);
    ASSERT_GE(report.pageCount(), 2);
    for (int i = 0; i < report.pageCount(); ++i) {
        const QStringList all = texts(report.pages.at(i));
        // Exactly one column footer per page.
        ASSERT_EQ(all.count(QStringLiteral("Strich")), 1) << "page " << i + 1;
        const qsizetype line = all.indexOf(QStringLiteral("Strich"));
        // right under the page's last pupil, before the summary and the page footer
        EXPECT_TRUE(all.at(line - 1).startsWith(QStringLiteral("Schüler"))) << all.join(QLatin1Char('|')).toStdString();
        // After it comes the summary on the last page and the page footer on every other page.
        EXPECT_EQ(all.at(line + 1), i + 1 == report.pageCount() ? QStringLiteral("Ende der Liste")
                                                                : QStringLiteral("Seite %1").arg(i + 1));
    }
}

TEST(FrEngine, StretchedMemoGrowsItsBandAndMovesWhatIsBelow)
{
    // Lang stretches to its text. Unten sits 2 below it, and Daneben is at Unten's height but
    // outside Lang's column. Seitlich shifts only when overlapped, and Fest is set not to shift.
    const QString objects = memo(QStringLiteral("Lang"), 0, 0, 120, 18, QStringLiteral("[Text]"),
                                 QStringLiteral("StretchMode=\"smActualHeight\"")) +
                            memo(QStringLiteral("Unten"), 0, 20, 120, 18, QStringLiteral("unten")) +
                            memo(QStringLiteral("Daneben"), 200, 20, 120, 18, QStringLiteral("daneben")) +
                            memo(QStringLiteral("Seitlich"), 330, 20, 120, 18, QStringLiteral("seitlich"),
                                 QStringLiteral("ShiftMode=\"smWhenOverlapped\"")) +
                            memo(QStringLiteral("Fest"), 0, 40, 120, 18, QStringLiteral("fest"),
                                 QStringLiteral("ShiftMode=\"smDontShift\""));
    // One band of height 60 printed twice with no data set, followed by a summary.
    const FrTemplate t = read(fr3(band(QStringLiteral("TfrxMasterData"), QStringLiteral("Daten"), 60, objects,
                                       QStringLiteral("Stretched=\"True\" RowCount=\"2\"")) +
                                  band(QStringLiteral("TfrxReportSummary"), QStringLiteral("Ende"), 20,
                                       memo(QStringLiteral("S"), 0, 0, 100, 20, QStringLiteral("Summe")), {}, 200)));
    FrEngine engine(t);
    int call = 0;
    // Only Text gets an answer: the first row gets the short text, and later rows get the long one
    // that wraps in the 120 wide memo.
    engine.setGetValue([&](const QString &name, bool) -> std::optional<QString> {
        if (name != QLatin1String("Text"))
            return std::nullopt;
        return ++call == 1 ? QStringLiteral("kurz")
                           : QStringLiteral("ein langer Text, der in der schmalen Spalte "
                                            "über viele Zeilen läuft und sie streckt");
    });
    FrPreparedReport report;
    engine.prepare(report);
    ASSERT_EQ(report.pageCount(), 1);
    const FrPreparedPage &page = report.pages.first();
    QList<const FrObject *> lang, unten, fest, daneben, seitlich;
    for (const FrPreparedObject &o : page.objects) {
        if (o.object.name == QLatin1String("Daneben"))
            daneben.append(&o.object);
        if (o.object.name == QLatin1String("Seitlich"))
            seitlich.append(&o.object);
        if (o.object.name == QLatin1String("Lang"))
            lang.append(&o.object);
        if (o.object.name == QLatin1String("Unten"))
            unten.append(&o.object);
        if (o.object.name == QLatin1String("Fest"))
            fest.append(&o.object);
    }
    ASSERT_EQ(lang.size(), 2);
    // Bands start 10 mm down the page, 10 * 96 / 25.4, which is about 37.8 px.
    const double top = 10 * 96 / 25.4;
    EXPECT_DOUBLE_EQ(lang.at(0)->rect.top(), top);
    EXPECT_DOUBLE_EQ(lang.at(0)->rect.height(), 18); // short text: the design height
    // The short first row kept its design height of 60, so the second row starts at top + 60.
    EXPECT_DOUBLE_EQ(lang.at(1)->rect.top(), top + 60);
    EXPECT_GT(lang.at(1)->rect.height(), 50); // several lines
    // the memos below move by the growth, also one off to the side; one that shifts only when overlapped and
    // the fixed one stay
    EXPECT_DOUBLE_EQ(unten.at(1)->rect.top(), lang.at(1)->rect.bottom() + 2);
    // find returns the first row's Daneben, which had no growth to follow.
    EXPECT_DOUBLE_EQ(find(page, QStringLiteral("daneben"))->rect.top(), top + 20);
    ASSERT_EQ(daneben.size(), 2);
    // In the grown row, Daneben moves like Unten even though it is not under Lang's column.
    EXPECT_DOUBLE_EQ(daneben.at(1)->rect.top(), lang.at(1)->rect.bottom() + 2);
    ASSERT_EQ(seitlich.size(), 2);
    // Seitlich is not overlapped by the grown memo, so it keeps its design offset of 20 in the
    // second row.
    EXPECT_DOUBLE_EQ(seitlich.at(1)->rect.top(), top + 60 + 20);
    EXPECT_DOUBLE_EQ(fest.at(1)->rect.top(), top + 60 + 40);
    // the summary follows the stretched band
    EXPECT_DOUBLE_EQ(find(page, QStringLiteral("Summe"))->rect.top(),
                     std::max(unten.at(1)->rect.bottom(), top + 60 + 60));
}

TEST(FrEngine, KeepTogetherChildBandsAndPageNumbers)
{
    // a page of 100 mm holds about 300 px of bands below the margins
    const QString page = QStringLiteral("PaperHeight=\"100\" TopMargin=\"0\" BottomMargin=\"0\"");
    // A page header left off page 1, and a kept-together master band of 150 with the 60 high child
    // Zusatz, so each pupil needs 210.
    const QString bands =
        band(QStringLiteral("TfrxPageHeader"), QStringLiteral("Kopf"), 20,
             memo(QStringLiteral("K"), 0, 0, 200, 20, QStringLiteral("Seite [Page#]/[TotalPages#]")),
             QStringLiteral("PrintOnFirstPage=\"False\"")) +
        band(QStringLiteral("TfrxMasterData"), QStringLiteral("Schueler"), 150,
             memo(QStringLiteral("N"), 0, 0, 200, 20, QStringLiteral("[Line#]: [Schueler.NameVorname]")),
             QStringLiteral("KeepTogether=\"True\" Child=\"Zusatz\""), 50) +
        band(QStringLiteral("TfrxChild"), QStringLiteral("Zusatz"), 60,
             memo(QStringLiteral("Z"), 0, 0, 200, 20, QStringLiteral("Zusatz [Schueler.NameVorname]")), {}, 200);
    const FrTemplate t = read(fr3(bands, page));
    Pupils pupils(3);
    FrEngine engine(t);
    pupils.bind(engine);
    FrPreparedReport report;
    engine.prepare(report);
    // 210 px per pupil on pages of 378 px: the second pupil would fit without its child band, but moves whole
    ASSERT_EQ(report.pageCount(), 3);
    // Page 1 has no header, only the first pupil's line number with name and its child band.
    EXPECT_EQ(texts(report.pages.at(0)), (QStringList{QStringLiteral("1: ") + pupils.names.at(0),
                                                      QStringLiteral("Zusatz ") + pupils.names.at(0)}));
    EXPECT_EQ(texts(report.pages.at(1)),
              (QStringList{QStringLiteral("Seite 2/3"), QStringLiteral("2: ") + pupils.names.at(1),
                           QStringLiteral("Zusatz ") + pupils.names.at(1)}));

    // prepared again into the same report: the pages are appended and counted on their own
    engine.prepare(report);
    ASSERT_EQ(report.pageCount(), 6);
    // Index 4 is the second page of the second run, and it reads 2/3, not 5/6.
    EXPECT_EQ(texts(report.pages.at(4)).first(), QStringLiteral("Seite 2/3"));
}

TEST(FrEngine, ValuesAskedFromTheCaller)
{
    // Html allows tags and asks for the markup form of the value. Plain writes the variable with
    // inner spaces and with angle brackets inside the square ones. Unknown names a variable with
    // no answer and leaves a bracket open. Own uses <% and %> as delimiters, escaped in the
    // attribute.
    const QString objects =
        memo(QStringLiteral("Html"), 0, 0, 300, 20, QStringLiteral("<b>[Zeugnis.Note_DE]</b>"),
             QStringLiteral("AllowHTMLTags=\"True\"")) +
        memo(QStringLiteral("Plain"), 0, 20, 300, 20, QStringLiteral("[ Zeugnis.Note_DE ] [<Zeugnis.Note_DE>]")) +
        memo(QStringLiteral("Unknown"), 0, 40, 300, 20, QStringLiteral("a[Gibt.Es.Nicht]b [offen")) +
        memo(QStringLiteral("Own"), 0, 60, 300, 20, QStringLiteral("<%Zeugnis.Note_DE%>"),
             QStringLiteral("ExpressionDelimiters=\"&lt;%,%&gt;\"")) +
        QStringLiteral("<TfrxCheckBoxView Name=\"Ja\" Left=\"0\" Top=\"80\" Width=\"10\" Height=\"10\" "
                       "Expression=\"[Zeugnis.Versetzt]\"/>"
                       "<TfrxCheckBoxView Name=\"Nein\" Left=\"20\" Top=\"80\" Width=\"10\" Height=\"10\" "
                       "Expression=\"&lt;Zeugnis.Wiederholt&gt;\"/>");
    const FrTemplate t = read(fr3(band(QStringLiteral("TfrxMasterData"), QStringLiteral("M"), 100, objects)));
    FrEngine engine(t);
    QStringList asked;
    // Records every request and marks the markup ones; unknown names get std::nullopt, and
    // Zeugnis.Wiederholt gets an empty string.
    engine.setGetValue([&](const QString &name, bool markup) -> std::optional<QString> {
        asked.append(name + (markup ? QStringLiteral(" (markup)") : QString()));
        if (name == QLatin1String("Zeugnis.Note_DE"))
            return markup ? QStringLiteral("gut &amp; mehr") : QStringLiteral("gut & mehr");
        if (name == QLatin1String("Zeugnis.Versetzt"))
            return QStringLiteral("True");
        if (name == QLatin1String("Zeugnis.Wiederholt"))
            return QString();
        return std::nullopt;
    });
    FrPreparedReport report;
    engine.prepare(report);
    const QStringList all = texts(report.pages.first());
    // Both Plain forms give the plain value, the unknown variable prints as nothing between a and
    // b, and the unclosed [offen stays as written.
    EXPECT_EQ(all, (QStringList{QStringLiteral("<b>gut &amp; mehr</b>"), QStringLiteral("gut & mehr gut & mehr"),
                                QStringLiteral("ab [offen"), QStringLiteral("gut & mehr")}));
    EXPECT_TRUE(asked.contains(QStringLiteral("Zeugnis.Note_DE (markup)")));
    // A variable with no answer leaves a warning that names it.
    EXPECT_TRUE(report.warnings.join(QString()).contains(QStringLiteral("Gibt.Es.Nicht")));
    QList<bool> checks;
    for (const FrPreparedObject &o : report.pages.first().objects)
        if (o.object.kind == FrObject::Kind::CheckBox)
            checks.append(o.object.checked);
    // The check box fed True is ticked, and the one fed an empty string is not.
    EXPECT_EQ(checks, (QList<bool>{true, false}));
}

TEST(FrEngine, CheckBoxGroupsAndDeletedPages)
{
    QString boxes;
    // Three boxes sharing tag 2 at x 0, 20 and 40, of which only the first is ticked.
    for (int i = 0; i < 3; ++i)
        boxes += QStringLiteral("<TfrxCheckBoxView Name=\"G%1\" Left=\"%2\" Top=\"0\" Width=\"10\" Height=\"10\" "
                                "Checked=\"%3\" Tag=\"2\"/>")
                     .arg(i)
                     .arg(i * 20)
                     .arg(i == 0 ? QStringLiteral("True") : QStringLiteral("False"));
    // Frei has tag 0 and starts ticked.
    boxes += QStringLiteral("<TfrxCheckBoxView Name=\"Frei\" Left=\"100\" Top=\"0\" Width=\"10\" Height=\"10\" "
                            "Checked=\"True\" Tag=\"0\"/>");
    const FrTemplate t = read(
        fr3(band(QStringLiteral("TfrxMasterData"), QStringLiteral("M"), 20, boxes, QStringLiteral("RowCount=\"2\""))));
    FrEngine engine(t);
    FrPreparedReport report;
    engine.prepare(report);
    ASSERT_EQ(report.pageCount(), 1);
    auto states = [&] {
        QString s;
        for (const FrPreparedObject &o : report.pages.first().objects)
            s += o.object.checked ? QLatin1Char('x') : QLatin1Char('-');
        return s;
    };
    EXPECT_EQ(states(), QStringLiteral("x--xx--x"));
    // Ticking G1 unticks G0 of the same row only, and row two keeps its state.
    report.toggleCheckBox(0, 1); // tick the second of the group in the first row
    EXPECT_EQ(states(), QStringLiteral("-x-xx--x"));
    report.toggleCheckBox(0, 1); // the ticked one again: none of the group stays ticked
    EXPECT_EQ(states(), QStringLiteral("---xx--x"));
    report.toggleCheckBox(0, 3); // tag 0 toggles alone
    EXPECT_EQ(states(), QStringLiteral("----x--x"));
    // clicks find the object under the point
    EXPECT_EQ(report.objectAt(0, report.pages.first().objects.at(2).object.rect.center()), 2);
    // A point beyond every object gives -1.
    EXPECT_EQ(report.objectAt(0, QPointF(700, 1000)), -1);

    EXPECT_FALSE(report.deletePage(0)); // the last page stays
    // A second prepare appends its page, so one of the two pages may now be deleted.
    engine.prepare(report);
    EXPECT_TRUE(report.deletePage(0));
    EXPECT_EQ(report.pageCount(), 1);
}

// A click reaches the memo or check box under a line or a frame laid over it: nothing else in the preview answers
// a click.
TEST(FrEngine, ClicksReachTextAndCheckBoxesUnderLinesAndShapes)
{
    // The line Mitte crosses Text, Box lies inside the frame Rahmen, and the empty memo Leer is
    // covered by the shape Deckel.
    const QString objects =
        memo(QStringLiteral("Text"), 0, 0, 300, 40, QStringLiteral("zwei Zeilen")) +
        QStringLiteral("<TfrxCheckBoxView Name=\"Box\" Left=\"400\" Top=\"10\" Width=\"12\" Height=\"12\"/>"
                       "<TfrxLineView Name=\"Mitte\" Left=\"0\" Top=\"20\" Width=\"300\" Height=\"0\"/>"
                       "<TfrxShapeView Name=\"Rahmen\" Left=\"390\" Top=\"0\" Width=\"40\" Height=\"40\"/>"
                       "<TfrxMemoView Name=\"Leer\" Left=\"500\" Top=\"0\" Width=\"40\" Height=\"40\"/>"
                       "<TfrxShapeView Name=\"Deckel\" Left=\"500\" Top=\"0\" Width=\"40\" Height=\"40\"/>");
    const FrTemplate t = read(fr3(band(QStringLiteral("TfrxReportTitle"), QStringLiteral("T"), 60, objects)));
    FrEngine engine(t);
    FrPreparedReport report;
    engine.prepare(report);
    ASSERT_EQ(report.pageCount(), 1);
    const QList<FrPreparedObject> &placed = report.pages.first().objects;
    // Returns the index of the placed object with that name, or -1.
    auto named = [&](const char *name) {
        for (int i = 0; i < placed.size(); ++i)
            if (placed.at(i).object.name == QLatin1String(name))
                return i;
        return -1;
    };
    ASSERT_GE(named("Mitte"), 0);
    const QPointF onTheLine = placed.at(named("Mitte")).object.rect.center();
    // The line's centre lies inside Text, and the click reaches Text instead of the line.
    EXPECT_EQ(report.objectAt(0, onTheLine), named("Text"));
    // Box is found even though Rahmen comes after it and covers the same spot.
    EXPECT_EQ(report.objectAt(0, placed.at(named("Box")).object.rect.center()), named("Box"));
    // An empty memo under a shape is still found.
    EXPECT_EQ(report.objectAt(0, placed.at(named("Leer")).object.rect.center()), named("Leer"));
    // inside the frame but beside the check box: nothing to click
    EXPECT_EQ(report.objectAt(0, placed.at(named("Rahmen")).object.rect.topLeft() + QPointF(4, 4)), -1);
}

// A group header marked for it is printed again at the top of every page its group continues on; a page footer
// leaves out the first or the last page when told so.
TEST(FrEngine, GroupHeaderReprintedAndPageFooterLeavesOutFirstOrLastPage)
{
    // Builds the same template each time, with extra attributes for the page footer: a group
    // header on Schueler.Klasse that is printed again on new pages, 40 px master rows, and the
    // footer.
    const auto make = [](const QString &footerExtra) {
        return read(fr3(
            band(QStringLiteral("TfrxGroupHeader"), QStringLiteral("Gruppe"), 20,
                 memo(QStringLiteral("Kopf"), 0, 0, 300, 20, QStringLiteral("Klasse [Schueler.Klasse]")),
                 QStringLiteral("Condition=\"Schueler.Klasse\" ReprintOnNewPage=\"True\""), 10) +
            band(QStringLiteral("TfrxMasterData"), QStringLiteral("Schueler"), 40,
                 memo(QStringLiteral("Name"), 0, 0, 300, 40, QStringLiteral("[Schueler.NameVorname]")),
                 QStringLiteral("DataSetName=\"Schueler\""), 20) +
            band(QStringLiteral("TfrxPageFooter"), QStringLiteral("Fuss"), 20,
                 memo(QStringLiteral("Seite"), 0, 0, 300, 20, QStringLiteral("Seite [Page]")), footerExtra, 40)));
    };
    {
        const FrTemplate t = make(QString());
        Pupils pupils(80); // 7a and 7b, each longer than a page
        FrEngine engine(t);
        pupils.bind(engine);
        FrPreparedReport report;
        engine.prepare(report);
        ASSERT_GE(report.pageCount(), 3);
        for (int i = 0; i < report.pageCount(); ++i) {
            const QStringList all = texts(report.pages.at(i));
            // the first text of every page is the header of the class whose pupils follow
            ASSERT_TRUE(all.first().startsWith(QLatin1String("Klasse 7"))) << "page " << i + 1;
            // mid(7) drops the seven characters of Klasse and the space, leaving the class, which
            // must be the class of the pupil named next.
            EXPECT_EQ(all.first().mid(7), pupils.classes.at(pupils.names.indexOf(all.at(1)))) << "page " << i + 1;
        }
    }
    // Each case gives the footer attributes and whether Seite appears on the first page and on the
    // last page.
    const struct
    {
        const char *extra;
        bool onFirst, onLast;
    } cases[] = {
        {"", true, true},
        {"PrintOnFirstPage=\"False\"", false, true},
        {"PrintOnLastPage=\"False\"", true, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.extra);
        const FrTemplate t = make(QString::fromLatin1(c.extra));
        Pupils pupils(80);
        FrEngine engine(t);
        pupils.bind(engine);
        FrPreparedReport report;
        engine.prepare(report);
        ASSERT_GE(report.pageCount(), 3);
        const int last = report.pageCount() - 1;
        EXPECT_EQ(texts(report.pages.first()).contains(QStringLiteral("Seite 1")), c.onFirst);
        // Page 2 is neither the first nor the last page, so it has its footer in every case.
        EXPECT_TRUE(texts(report.pages.at(1)).contains(QStringLiteral("Seite 2")));
        EXPECT_EQ(texts(report.pages.at(last)).contains(QStringLiteral("Seite %1").arg(last + 1)), c.onLast);
    }
}

// A group header kept together moves its whole group to the next page when the group does not fit under what
// the page holds already but fits on a page of its own.
TEST(FrEngine, GroupKeptTogetherStartsOnANewPage)
{
    // Runs the same template without and then with KeepTogether on the group header.
    for (const bool keep : {false, true}) {
        SCOPED_TRACE(keep);
        const FrTemplate t = read(fr3(
            band(QStringLiteral("TfrxGroupHeader"), QStringLiteral("Gruppe"), 20,
                 memo(QStringLiteral("Kopf"), 0, 0, 300, 20, QStringLiteral("Klasse [Schueler.Klasse]")),
                 QStringLiteral("Condition=\"Schueler.Klasse\" KeepTogether=\"%1\"").arg(keep ? "True" : "False"),
                 10) +
            band(QStringLiteral("TfrxMasterData"), QStringLiteral("Schueler"), 20,
                 memo(QStringLiteral("Name"), 0, 0, 300, 20, QStringLiteral("[Schueler.NameVorname]")),
                 QStringLiteral("DataSetName=\"Schueler\""), 20) +
            band(QStringLiteral("TfrxGroupFooter"), QStringLiteral("Ende"), 20,
                 memo(QStringLiteral("Schluss"), 0, 0, 300, 20, QStringLiteral("Ende [Schueler.Klasse]")), QString(),
                 30)));
        Pupils pupils(60); // two classes of 30: one fits on a page, two do not
        FrEngine engine(t);
        pupils.bind(engine);
        FrPreparedReport report;
        engine.prepare(report);
        ASSERT_EQ(report.pageCount(), 2);
        const QStringList first = texts(report.pages.at(0));
        const QStringList second = texts(report.pages.at(1));
        EXPECT_TRUE(first.contains(QStringLiteral("Ende 7a")));
        if (keep) {
            // 7b is held back whole, so page 1 holds only 7a.
            EXPECT_EQ(first.size(), 32); // header, 30 pupils, footer
            EXPECT_EQ(second.first(), QStringLiteral("Klasse 7b"));
            EXPECT_EQ(second.size(), 32);
        } else {
            // Without keeping, 7b starts under 7a on page 1 and continues on page 2.
            EXPECT_TRUE(first.contains(QStringLiteral("Klasse 7b")));
        }
    }
}

// Objects and bands the template hides are not printed, and a hidden memo does not stretch its band.
TEST(FrEngine, HiddenObjectsAndBandsAreNotPrinted)
{
    // Hilfe is hidden and would stretch with its text, and the page footer band is hidden as a
    // whole.
    const FrTemplate t = read(fr3(
        band(QStringLiteral("TfrxMasterData"), QStringLiteral("Schueler"), 20,
             memo(QStringLiteral("Name"), 0, 0, 300, 20, QStringLiteral("[Schueler.NameVorname]")) +
                 memo(QStringLiteral("Hilfe"), 300, 0, 30, 20, QStringLiteral("[Zeugnis.Text_Bemerkung]"),
                      QStringLiteral("Visible=\"False\" StretchMode=\"smActualHeight\"")),
             QStringLiteral("DataSetName=\"Schueler\" Stretched=\"True\""), 20) +
        band(QStringLiteral("TfrxPageFooter"), QStringLiteral("Fuss"), 20,
             memo(QStringLiteral("Seite"), 0, 0, 300, 20, QStringLiteral("Seite [Page]")),
             QStringLiteral("Visible=\"False\""), 40)));
    Pupils pupils(5); // the third pupil has a long remark
    FrEngine engine(t);
    pupils.bind(engine);
    FrPreparedReport report;
    engine.prepare(report);
    ASSERT_EQ(report.pageCount(), 1);
    // Only the names are printed: neither Hilfe nor the footer's page number appears.
    EXPECT_EQ(texts(report.pages.first()), pupils.names);
    QList<double> tops;
    for (const FrPreparedObject &o : report.pages.first().objects)
        tops.append(o.object.rect.top());
    // Hidden objects are not placed at all, so only the five Name memos remain.
    ASSERT_EQ(tops.size(), 5);
    // Rows stay 20 apart, also after the third pupil, so the hidden memo did not stretch its band.
    for (int i = 1; i < tops.size(); ++i)
        EXPECT_NEAR(tops.at(i) - tops.at(i - 1), 20, 0.01) << i;
}
