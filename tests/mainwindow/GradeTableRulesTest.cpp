// The grade-table rules without a window: cell colours and alignment by column kind and grade band, which cells
// the in-place editor may open and with which editor, the grade check, the remark codes' columns, and the
// status-panel texts on the table page and the help page.
#include "mainwindow/GradeTableRules.h"
#include "core/GradeDocument.h"

#include <gtest/gtest.h>

using namespace kv;

namespace {

// Kinds of the subject columns 12.. in order; the pupils' cells of each column are set per test.
const char *const kKinds[] = {"1", "2", "3", "4", "5", "6", "7", "13", ""};
// Each enumerator is the column holding the kind at the same position in kKinds, counting from 12.
// So PF is kind "1" in column 12, VERSP is kind "13" in column 19, and NOKIND is column 20, whose
// kind is empty.
enum { PF = 12, WPF, WF, TEXT, NAME, KURS, INFO, VERSP, NOKIND };

// doc is declared before rules, so it is built before rules takes it in its initializer.
struct Rules
{
    GradeDocument doc;
    GradeTableRules rules{doc};

    // One subject column per kKinds entry, with code S0, S1, …, its kind and description "Fach 0",
    // "Fach 1", …. Below the header are two pupil rows: a girl ("W") and a boy ("M").
    Rules()
    {
        doc.ResetGradeTable();
        GradeTable &t = doc.table();
        // FirstSubjectCol plus nine kinds, so the last subject column is NOKIND.
        t.setColCount(FirstSubjectCol + int(std::size(kKinds)));
        for (int i = 0; i < int(std::size(kKinds)); ++i) {
            t.setText(FirstSubjectCol + i, rowFachkuerzel, QStringLiteral("S%1").arg(i));
            t.setText(FirstSubjectCol + i, rowFeldart, QString::fromLatin1(kKinds[i]));
            t.setText(FirstSubjectCol + i, rowBeschreibung, QStringLiteral("Fach %1").arg(i));
        }
        t.setRowCount(FirstPupilRow + 2);
        t.setText(spGeschlecht, FirstPupilRow, QStringLiteral("W"));
        t.setText(spGeschlecht, FirstPupilRow + 1, QStringLiteral("M"));
    }
};

// An invalid colour, one the rules left unset, becomes an empty string, so a case can write "" for
// "no colour".
QString name(const QColor &colour)
{
    return colour.isValid() ? colour.name() : QString();
}

} // namespace

// Each case writes one cell, turns grade-band colouring on or off through NotenstufenFarbe, then
// checks the colours, boldness and horizontal alignment. With bands off, a 6 in WF gets red text.
// With bands on, a 6+ in WF gets a red background and bold text instead. An empty PF cell gets a
// white background, and a WPF 4 gets yellow.
TEST(GradeTableRules, CellStyleByKindAndGradeBand)
{
    Rules f;
    // A colour found nowhere else, so the INFO case shows that the background comes from this
    // setter.
    f.rules.setInfoBackground(QColor(0x12, 0x34, 0x56));
    const int girl = FirstPupilRow, boy = FirstPupilRow + 1;
    const struct
    {
        int col, row;
        const char *text;
        bool bands;
        const char *foreground, *background;
        bool bold;
        Qt::Alignment horizontal;
    } cases[] = {
        {PF, rowFachkuerzel, "5", false, "", "", false, Qt::AlignHCenter}, // header rows are never coloured
        {spKlasse, girl, "5a", false, "#ff0000", "", false, Qt::AlignHCenter},
        {spSchueler, boy, "Albers, Tom", false, "#000080", "", false, Qt::AlignLeft},
        {WF, boy, "6", false, "#ff0000", "", false, Qt::AlignHCenter},
        {WPF, boy, "4", false, "", "", false, Qt::AlignHCenter},
        {WPF, boy, "4", true, "", "#ffff00", true, Qt::AlignHCenter},
        {WF, boy, "6+", true, "", "#ff0000", true, Qt::AlignHCenter},
        {PF, boy, "", true, "", "#ffffff", true, Qt::AlignHCenter},
        {KURS, boy, "5", true, "", "", false, Qt::AlignHCenter}, // courses are no grade columns
        {INFO, boy, "x", true, "", "#123456", false, Qt::AlignHCenter},
        {TEXT, boy, "Text", false, "", "", false, Qt::AlignLeft},
        {NAME, boy, "Latein", false, "", "", false, Qt::AlignHCenter},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.col << "/" << c.row << " " << c.text << (c.bands ? " bands" : ""));
        f.doc.table().setText(c.col, c.row, QString::fromLatin1(c.text));
        // Set on every pass, because the cases switch it both ways.
        f.doc.NotenstufenFarbe = c.bands;
        // A fresh style per case, so nothing set for the previous cell carries over.
        GridCellStyle style;
        f.rules.cellStyle(c.col, c.row, style);
        EXPECT_EQ(name(style.foreground), QString::fromLatin1(c.foreground));
        EXPECT_EQ(name(style.background), QString::fromLatin1(c.background));
        EXPECT_EQ(style.bold, c.bold);
        // Only the horizontal bits are compared; the vertical alignment is masked out.
        EXPECT_EQ(style.alignment & Qt::AlignHorizontal_Mask, c.horizontal);
    }
}

// Column by column, the test checks three things: whether a pupil's cell may be edited in place,
// which editor opens, and whether remark codes are offered. Header rows are refused for every
// column. Then comes the grade check: "7", "+7" and "-12" are refused with the title "Stopp!",
// while "6", "7-" and any text in KURS or TEXT pass.
TEST(GradeTableRules, EditorsRemarksAndGradeCheckByKind)
{
    Rules f;
    const int row = FirstPupilRow;
    const struct
    {
        int col;
        bool editable;
        GridEditorKind editor;
        bool remarks;
    } columns[] = {
        {spZ1, false, GridEditorKind::Text, false},  {spPersonaldaten, true, GridEditorKind::Text, false},
        {PF, true, GridEditorKind::Text, true},      {WPF, true, GridEditorKind::Text, true},
        {WF, true, GridEditorKind::Text, true},      {TEXT, false, GridEditorKind::Text, false},
        {NAME, true, GridEditorKind::Combo, false},  {KURS, true, GridEditorKind::Text, false},
        {NOKIND, true, GridEditorKind::Text, false},
    };
    for (const auto &c : columns) {
        SCOPED_TRACE(c.col);
        // Only spZ1 and TEXT are refused in a pupil row; spPersonaldaten and even the kindless
        // column may be edited.
        EXPECT_EQ(f.rules.canEditCell(row, c.col), c.editable);
        EXPECT_FALSE(f.rules.canEditCell(rowBeschreibung, c.col)) << "header rows are never edited in place";
        // The editor depends on the column alone; NAME is the only column here that gets a combo
        // box.
        EXPECT_EQ(f.rules.editorKind(c.col), c.editor);
        EXPECT_EQ(f.rules.offersRemarks(c.col), c.remarks);
    }

    const struct
    {
        int col;
        const char *value;
        bool valid;
    } values[] = {{WF, "7", false}, {WF, "+7", false}, {WPF, "-12", false}, {WF, "6", true},
                  {WF, "7-", true}, {KURS, "9", true}, {TEXT, "99", true}};
    for (const auto &v : values) {
        GridNotice notice;
        // A fresh notice for each value, so the empty title expected for accepted values cannot be
        // left over from an earlier refusal.
        EXPECT_EQ(f.rules.validateCell(v.col, QString::fromLatin1(v.value), notice), v.valid) << v.value;
        EXPECT_EQ(notice.title, v.valid ? QString() : QStringLiteral("Stopp!")) << v.value;
    }

    // The code is taken from the front of an entry with a bracketed explanation; a bare code comes
    // back as it is.
    EXPECT_EQ(GradeTableRules::remarkCode(QStringLiteral("ME (mit Erfolg teilgenommen)")), QStringLiteral("ME"));
    EXPECT_EQ(GradeTableRules::remarkCode(QStringLiteral("SB")), QStringLiteral("SB"));
}

// The four status lines are: the pupil count, a column figure, the pupil's averages, and the
// column description. The grades 2 and 3 in PF give the class average (2+3)/2 = 2,50, written with
// a decimal comma. The counts 2 and 3 in VERSP give the sum 5.
TEST(GradeTableRules, StatusTextsOnTableAndHelpPage)
{
    Rules f;
    const int row = FirstPupilRow;
    f.doc.SetCell(PF, row, QStringLiteral("2"));
    f.doc.SetCell(PF, row + 1, QStringLiteral("3"));
    f.doc.SetCell(VERSP, row, QStringLiteral("2"));
    f.doc.SetCell(VERSP, row + 1, QStringLiteral("3"));

    EXPECT_EQ(f.rules.statusTexts(PF, row, true),
              QStringList({" 2 Schüler", "Klassendurchschnitt S0:  2,50", " D: 2,00   D1: 2,00", " Fach 0"}));
    // A mark replaces the pupil's averages by the description and the mark.
    f.doc.SetMark(PF, row, 99);
    // Only the third line changes; the count, the average and the description stay as before.
    EXPECT_EQ(f.rules.statusTexts(PF, row, true)[2], QStringLiteral(" Fach 0 *99)"));
    // Late arrivals are summed like absences; text columns show no figures.
    EXPECT_EQ(f.rules.statusTexts(VERSP, row, true),
              QStringList({" 2 Schüler", " Summe  S7:  5", QString(), " Fach 7"}));
    EXPECT_EQ(f.rules.statusTexts(TEXT, row, true), QStringList({" 2 Schüler", QString(), QString(), " Fach 3"}));
    // On the help page the description and the mark are left out.
    EXPECT_EQ(f.rules.statusTexts(PF, row, false)[2], QStringLiteral(" D: 2,00   D1: 2,00"));
    // With the help-page flag false, the description line shrinks to a single blank.
    EXPECT_EQ(f.rules.statusTexts(PF, row, false)[3], QStringLiteral(" "));

    // With no pupil rows left, the count and figure lines are empty. A header row still shows the
    // column description.
    f.doc.table().setRowCount(FirstPupilRow);
    EXPECT_EQ(f.rules.statusTexts(PF, rowFachkuerzel, true), QStringList({QString(), QString(), QString(), " Fach 0"}));
}
