// The main window over a small class: caption, status panels, layout, editing rules, remark codes and
// marks, filling and clearing columns, sorting and promotion.
#include "KeyInput.h"
#include "ModalHelper.h"
#include "TestSupport.h"
#include "WidgetInput.h"
#include "core/GradeDocument.h"
#include "core/KVProg.h"
#include "mainwindow/MainAction.h"
#include "mainwindow/MainActionTable.h"
#include "mainwindow/fDaten.h"
#include "mainwindow/fEintragAlleDaten.h"
#include "mainwindow/fEintragAlleText.h"
#include "mainwindow/fTabelleAnpassen.h"
#include "mainwindow/fVersetzung.h"
#include "mainwindow/fZeugnisdaten.h"
#include "mainwindow/fmain.h"
#include "platform/grid/GridHeaderView.h"
#include "platform/grid/GridModel.h"
#include "platform/grid/GridTableView.h"
#include "platform/grid/GridView.h"
#include "platform/ui/RecordingUi.h"
#include "reports/fFormularauswahl.h"
#include "textmodules/TKVTextbausteine.h"
#include "textmodules/ui/TextFieldMemo.h"
#include "textmodules/ui/TfrmTextfeldEdit.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QStatusBar>
#include <QStyle>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>
#include <QWindow>

#include <gtest/gtest.h>

using namespace kv;

namespace {

// The next form chooser is confirmed with `file` as the chosen form.
void chooseInChooser(const QString &file)
{
    kvtest::onNextModal<kv::TfrmFormularauswahl>([file](kv::TfrmFormularauswahl *c) {
        c->FileName = file;
        c->accept();
    });
}

struct Column
{
    const char *title;
    const char *key;
    const char *kind;
    const char *description;
};

const Column kColumns[] = {
    {"DE", "Note_DE", "1", "Deutsch"},
    {"MA", "Note_MA", "1", "Mathematik"},
    {"EN", "Note_EN", "2", "Englisch"},
    {"T-AV", "Text_AV", "4", "Arbeitsverhalten"},
    {"F-WP", "Fach_WP", "5", "Wahlpflichtfach"},
    {"FTG", "FTG", "8", "Fehltage"},
    {"Info", "Info", "7", "Hinweis"},
};
enum { DE = 12, MA, EN, TAV, FWP, FTG, INFO };

struct Pupil
{
    const char *klasse, *name, *vorname, *g, *geburtstag, *de, *ma, *en, *ftg;
};
const Pupil kPupils[] = {
    {"5a", "Meier", "Anna", "W", "01.02.2010", "2", "3", "2", "3"},
    {"5a", "Albers", "Tom", "M", "15.06.2009", "1", "5-", "TG", ""},
    {"5b", "Albers", "Lea", "W", "03.03.2010", "3", "", "", "4"},
};

struct Window
{
    RecordingUi ui;
    TfrmMain w{TfrmMain::NoStartUp};
    GradeDocument &doc = w.document();

    Window()
    {
        Prog().LastFile.clear();
        doc.ResetGradeTable();
        GradeTable &t = doc.table();
        t.setColCount(FirstSubjectCol + int(std::size(kColumns)));
        for (int i = 0; i < int(std::size(kColumns)); ++i) {
            const Column &c = kColumns[i];
            t.setText(FirstSubjectCol + i, 0, QString::fromLatin1(c.title));
            t.setText(FirstSubjectCol + i, 1, QString::fromLatin1(c.key));
            t.setText(FirstSubjectCol + i, 2, QString::fromLatin1(c.kind));
            t.setText(FirstSubjectCol + i, 3, QString::fromLatin1(c.description));
        }
        for (const Pupil &p : kPupils) {
            const int row = t.rowCount();
            t.setRowCount(row + 1);
            t.setText(spKlasse, row, QString::fromLatin1(p.klasse));
            t.setText(spName, row, QString::fromLatin1(p.name));
            t.setText(spVorname, row, QString::fromLatin1(p.vorname));
            t.setText(spSchueler, row,
                      QString::fromLatin1(p.name) + QStringLiteral(", ") + QString::fromLatin1(p.vorname));
            t.setText(spGeschlecht, row, QString::fromLatin1(p.g));
            t.setText(spGeburtstag, row, QString::fromLatin1(p.geburtstag));
            t.setText(spStufe, row, QStringLiteral("5"));
            t.setText(DE, row, QString::fromLatin1(p.de));
            t.setText(MA, row, QString::fromLatin1(p.ma));
            t.setText(EN, row, QString::fromLatin1(p.en));
            t.setText(FTG, row, QString::fromLatin1(p.ftg));
        }
        w.ApplyTableLayout();
        w.UpdateDisplay();
        doc.setModified(false);
        w.resize(900, 500);
        w.show();
    }
    void select(int col, int row)
    {
        w.sg->setCurrentCell(col, row);
        w.UpdateStatusBar();
    }
    QString cell(int col, int row) const { return doc.GetCell(col, row); }
    QStringList column(int col) const
    {
        QStringList l;
        for (int r = FirstPupilRow; r < doc.table().rowCount(); ++r)
            l << doc.GetCell(col, r);
        return l;
    }
};

QString styleOf(Window &f, int col, int row, int role)
{
    const QVariant v = f.w.sg->model()->data(f.w.sg->model()->index(row - FirstPupilRow, col), role);
    if (role == Qt::FontRole)
        return v.isValid() && v.value<QFont>().bold() ? QStringLiteral("bold") : QString();
    return v.isValid() ? v.value<QColor>().name() : QString();
}

// The context menu's six remark codes and its four mark items.
QList<QAction *> contextActions(Window &f, std::initializer_list<const char *> ids)
{
    QList<QAction *> actions;
    for (const char *id : ids)
        actions << f.w.action(QString::fromLatin1(id));
    return actions;
}
QList<QAction *> codeActions(Window &f)
{
    return contextActions(f, {"pmnuTG", "pmnuNT", "pmnuNE", "pmnuBF", "pmnuME", "pmnuSB"});
}
QList<QAction *> markActions(Window &f)
{
    return contextActions(f, {"pmnuAM1", "pmnuAM2", "pmnuAM99", "pmnuAM0"});
}

// A right click with the mouse on a pupil's cell, in the fixed pane or in the scrolling part of the grid.
void rightClick(GridView *grid, GridTableView *view, int col, int row)
{
    const QModelIndex index = grid->model()->index(grid->model()->toModelRow(row), col);
    const QPoint pos = view->visualRect(index).center();
    QWidget *viewport = view->viewport();
    QMouseEvent press(QEvent::MouseButtonPress, pos, viewport->mapToGlobal(pos), Qt::RightButton, Qt::RightButton,
                      Qt::NoModifier);
    QApplication::sendEvent(viewport, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, pos, viewport->mapToGlobal(pos), Qt::RightButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(viewport, &release);
    QContextMenuEvent menu(QContextMenuEvent::Mouse, pos, viewport->mapToGlobal(pos));
    QApplication::sendEvent(viewport, &menu);
}

QLineEdit *typeIntoEditor(Window &f, int col, int row, const QString &text)
{
    f.select(col, row);
    f.w.sg->editCurrent();
    auto *editor = qobject_cast<QLineEdit *>(f.w.sg->editor());
    if (editor)
        editor->setText(text);
    return editor;
}

// The caption as the title bar shows it ("*" for unsaved changes).
QString shownCaption(const TfrmMain &w)
{
    return w.windowHandle() ? w.windowHandle()->title() : w.windowTitle();
}

// What the window shows of its state: caption, title band, page, status bar and every menu item and tool button.
QStringList shownState(TfrmMain &w)
{
    QStringList state = {shownCaption(w), w.lbProgName->text(), QString::number(w.lbHalbjahr->isVisibleTo(&w)),
                         QString::number(w.helpPageShown()), QString::number(w.isWindowModified())};
    for (int i = 0; i < 4; ++i)
        state << w.statusText(i);
    for (const MainAction &entry : mainActionTable()) {
        const QString id = QString::fromLatin1(entry.id);
        if (auto *b = w.findChild<QToolButton *>(id))
            state << id + QString::number(b->isEnabled()) + QString::number(b->isVisibleTo(&w));
        else if (auto *a = w.findChild<QAction *>(id))
            state << id + QString::number(a->isEnabled()) + QString::number(a->isVisible());
        else if (auto *m = w.findChild<QMenu *>(id))
            state << id + QString::number(m->isEnabled()) + QString::number(m->menuAction()->isVisible());
    }
    return state;
}

} // namespace

TEST(MainWindow, CaptionPagesAndMenuStates)
{
    Window f;
    EXPECT_EQ(shownCaption(f.w), QStringLiteral("KVX Zensoria light - Notendatei  [neu]"));
    Prog().LastFile = QStringLiteral("/home/lehrer/Daten/Klasse 5a.zon");
    f.doc.Lehrer = QStringLiteral("Frau Kurz");
    f.w.UpdateDisplay();
    EXPECT_EQ(shownCaption(f.w), QStringLiteral("KVX Zensoria light - Notendatei  [Klasse 5a.zon]"));
    EXPECT_EQ(f.w.lbProgName->text(), QStringLiteral(" Zeugnisse  Frau Kurz"));
    EXPECT_EQ(f.w.lbHalbjahr->text(),
              QString::number(f.doc.Halbjahr) + QStringLiteral(". Halbjahr  ") + f.doc.Schuljahr);
    EXPECT_TRUE(f.w.action(QStringLiteral("mnuEintragAlle"))->isEnabled());
    EXPECT_TRUE(f.w.menu(QStringLiteral("mnuDrucken"))->menuAction()->isVisible());
    EXPECT_TRUE(f.w.action(QStringLiteral("mnuDateiInfo"))->isVisible());

    // Header rows only: the table page with 12 columns, no pupils.
    f.doc.ResetGradeTable();
    f.w.UpdateDisplay();
    EXPECT_EQ(f.w.pgc->currentWidget(), f.w.pgDaten);
    EXPECT_EQ(f.w.statusText(0), QString());
    EXPECT_FALSE(f.w.menu(QStringLiteral("mnuDrucken"))->menuAction()->isVisible());
    EXPECT_FALSE(f.w.action(QStringLiteral("mnuEintragAlle"))->isEnabled());
    EXPECT_FALSE(f.w.action(QStringLiteral("mnuVersetzung"))->isEnabled());
    EXPECT_FALSE(f.w.menu(QStringLiteral("mnuSortieren"))->isEnabled());

    // No table at all: the help page and the bare product name.
    f.doc.table().clear();
    f.w.UpdateDisplay();
    EXPECT_EQ(f.w.pgc->currentWidget(), f.w.pgHilfe);
    EXPECT_EQ(shownCaption(f.w), QStringLiteral("KVX Zensoria light"));
    Prog().LastFile.clear();
}

// "Dateiinfo" names the open grade file and the text-module file, also while no grade file has a name yet.
TEST(MainWindow, FileInfoNamesGradeAndModuleFiles)
{
    Window f;
    const QString savedModules = Textbausteine().FileName;
    Textbausteine().FileName = QStringLiteral("/home/lehrer/Daten/Textbausteine.tbs");
    for (const QString &file : {QStringLiteral("/home/lehrer/Daten/Klasse 5a.zonx"), QString()}) {
        f.ui.clear();
        Prog().LastFile = file;
        f.w.action(QStringLiteral("mnuDateiInfo"))->trigger();
        ASSERT_EQ(f.ui.asked().size(), 1);
        const RecordingUi::Asked &a = f.ui.asked()[0];
        EXPECT_EQ(a.kind, RecordingUi::Kind::Task);
        EXPECT_EQ(a.title, f.ui.productName());
        EXPECT_EQ(a.icon, DialogIcon::Information);
        EXPECT_EQ(a.instruction, QStringLiteral("Dateiinfo"));
        EXPECT_EQ(a.content, QStringLiteral("Geöffnete Notendatei:<br><br><b>") + file +
                                 QStringLiteral("</b><br><br>Textbausteindatei:<br><br><b>/home/lehrer/Daten/"
                                                "Textbausteine.tbs</b>"));
    }
    Textbausteine().FileName = savedModules;
    Prog().LastFile.clear();
    EXPECT_FALSE(f.doc.GradeFileModified());
}

TEST(MainWindow, TableLayout)
{
    Window f;
    const GradeTable &t = f.doc.table();
    EXPECT_EQ(f.doc.FindColumnByLabel(QStringLiteral("Kl.")), spKlasse);
    EXPECT_EQ(f.doc.FindColumnByLabel(QStringLiteral("Klasse")), -1);
    for (int row : {1, 2, 3})
        EXPECT_EQ(t.rowHeight(row), 0);
    for (int col : {0, 1, 2, 4, 5, 7, 9, 10, 11}) {
        EXPECT_EQ(t.colWidth(col), 0) << col;
        EXPECT_TRUE(f.w.sg->fixedView()->isColumnHidden(col));
    }
    for (int col : {3, 6, 8})
        EXPECT_FALSE(f.w.sg->fixedView()->isColumnHidden(col)) << col;
    EXPECT_GE(t.colWidth(spSchueler), 180);
    EXPECT_LE(t.colWidth(spSchueler), 250);
    EXPECT_EQ(t.fixedRows(), 4);
    EXPECT_EQ(t.fixedCols(), 11);
    EXPECT_EQ(f.w.sg->fixedRows(), 4);

    // A long name is cut to 250 pixels.
    f.doc.SetCell(spSchueler, 4, QString(120, QLatin1Char('W')));
    f.w.ApplyTableLayout();
    EXPECT_EQ(t.colWidth(spSchueler), 250);
    // A font below 6 points is raised to 6.
    f.doc.FontSizeNoten = 4;
    f.w.ApplyTableLayout();
    EXPECT_EQ(f.doc.FontSizeNoten, 6);
    EXPECT_EQ(f.w.sg->fontSize(), 6);
}

TEST(MainWindow, StatusBarPanels)
{
    Window f;
    f.select(DE, 4);
    EXPECT_EQ(f.w.statusText(0), QStringLiteral(" 3 Schüler"));
    EXPECT_EQ(f.w.statusText(1), QStringLiteral("Klassendurchschnitt DE:  2,00"));
    EXPECT_EQ(f.w.statusText(2), QStringLiteral(" D: 2,33   D1: 2,33   D2: 2,33   DGS2: 2,33"));
    EXPECT_EQ(f.w.statusText(3), QStringLiteral(" Deutsch"));

    f.doc.SetMark(DE, 4, 1);
    f.select(DE, 4);
    EXPECT_EQ(f.w.statusText(2), QStringLiteral(" Deutsch *1)"));

    f.select(FTG, 5);
    EXPECT_EQ(f.w.statusText(1), QStringLiteral(" Summe  FTG:  7"));
    EXPECT_EQ(f.w.statusText(2), QString());
    EXPECT_EQ(f.w.statusText(3), QStringLiteral(" Fehltage"));

    f.doc.SetCell(FTG, 4, QStringLiteral("-3"));
    f.doc.SetCell(FTG, 6, QStringLiteral("3"));
    f.select(FTG, 5);
    EXPECT_EQ(f.w.statusText(1), QString()) << "a sum of 0 shows nothing";

    f.select(INFO, 4);
    EXPECT_EQ(f.w.statusText(1), QString());
    EXPECT_EQ(f.w.statusText(3), QStringLiteral(" Hinweis"));
}

// Column titles and status panels show their whole text: a title wider than its column is wrapped onto lines that
// fit and the title row is high enough for them, at the table's design font and at 12 points; every status panel is
// as wide as its text at the window's font, in a window of the design width (and a wider one for a larger font),
// the column description getting room before the averages.
TEST(MainWindow, TitlesAndStatusPanelsShowTheirWholeText)
{
    Window f;
    f.doc.SetCell(TAV, rowFachkuerzel, QStringLiteral("Bemerkungen"));
    f.doc.SetCell(FTG, rowFachkuerzel, QStringLiteral("Fehlstd. gesamt"));
    f.doc.SetCell(FTG, rowBeschreibung, QStringLiteral("Fehlstunden (unentschuldigt)"));
    f.doc.table().setColWidth(TAV, 50);
    f.doc.table().setColWidth(FTG, 35);
    const struct
    {
        int tableFont, windowFont, width;
    } cases[] = {{9, 9, 664}, {12, 9, 664}, {12, 12, 900}};
    for (const auto &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1/%2/%3").arg(c.tableFont).arg(c.windowFont).arg(c.width).toStdString());
        f.w.resize(c.width, 523);
        f.w.setFont(QFont(QStringLiteral("Arial"), c.windowFont));
        f.doc.FontSizeNoten = c.tableFont;
        f.w.ApplyTableLayout();
        f.w.UpdateDisplay();
        QApplication::processEvents();

        auto *header = static_cast<GridHeaderView *>(f.w.sg->bodyView()->horizontalHeader());
        const QFontMetrics titleMetrics = header->fontMetrics();
        EXPECT_EQ(header->font().pointSize(), c.tableFont);
        const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
        for (int col = FirstSubjectCol; col < f.doc.table().colCount(); ++col) {
            const QStringList lines = header->shownTitle(col).split(QLatin1Char('\n'));
            EXPECT_EQ(lines.join(QString()).remove(QLatin1Char(' ')), f.doc.GetCell(col, 0).remove(QLatin1Char(' ')));
            for (const QString &line : lines)
                EXPECT_LE(titleMetrics.horizontalAdvance(line), header->sectionSize(col) - 2 * margin)
                    << qPrintable(line);
            EXPECT_LE(int(lines.size()) * titleMetrics.lineSpacing() + 2 * margin, header->height()) << col;
        }
        EXPECT_GT(header->shownTitle(FTG).count(QLatin1Char('\n')), 0);

        for (const auto &[col, row] : {std::pair{DE, 4}, std::pair{TAV, 4}, std::pair{FTG, 5}}) {
            f.select(col, row);
            QApplication::processEvents();
            const QList<QLabel *> panels = f.w.statusBar()->findChildren<QLabel *>();
            ASSERT_EQ(panels.size(), 4);
            for (const QLabel *panel : panels) {
                const QFontMetrics metrics(panel->font());
                EXPECT_EQ(panel->font().pointSize(), c.windowFont);
                EXPECT_GE(panel->contentsRect().width(),
                          metrics.horizontalAdvance(panel->text()) + metrics.horizontalAdvance(QLatin1Char('x')) / 2)
                    << qPrintable(panel->text());
                EXPECT_LE(panel->mapTo(f.w.statusBar(), QPoint(panel->width(), 0)).x(), f.w.statusBar()->width());
                EXPECT_GE(panel->height(), metrics.height());
            }
        }
        EXPECT_EQ(f.w.statusText(3), QStringLiteral(" Fehlstunden (unentschuldigt)"));
    }
}

TEST(MainWindow, CellColoursAndAlignment)
{
    Window f;
    // Pupil columns: red for girls, navy for boys.
    EXPECT_EQ(styleOf(f, spSchueler, 4, Qt::ForegroundRole), QStringLiteral("#ff0000"));
    EXPECT_EQ(styleOf(f, spSchueler, 5, Qt::ForegroundRole), QStringLiteral("#000080"));
    // Fixed cells: red F4, green F3, blue F0.
    EXPECT_EQ(styleOf(f, spSchueler, 4, Qt::BackgroundRole), QStringLiteral("#f4f3f0"));
    // Grade bands off: only 5 and 6 (also "5-") in red.
    EXPECT_EQ(styleOf(f, MA, 5, Qt::ForegroundRole), QStringLiteral("#ff0000"));
    EXPECT_EQ(styleOf(f, EN, 5, Qt::ForegroundRole), QString()); // "TG"
    EXPECT_EQ(styleOf(f, DE, 4, Qt::BackgroundRole), QString());
    // Grade bands on: background by band, bold.
    f.doc.NotenstufenFarbe = true;
    EXPECT_EQ(styleOf(f, DE, 5, Qt::BackgroundRole), QStringLiteral("#00ff00")); // 1
    EXPECT_EQ(styleOf(f, MA, 4, Qt::BackgroundRole), QStringLiteral("#ffff00")); // 3
    EXPECT_EQ(styleOf(f, MA, 5, Qt::BackgroundRole), QStringLiteral("#ff0000")); // 5-
    EXPECT_EQ(styleOf(f, EN, 5, Qt::BackgroundRole), QStringLiteral("#ffffff")); // TG
    EXPECT_EQ(styleOf(f, DE, 4, Qt::FontRole), QStringLiteral("bold"));
    // Information columns on the tooltip colour.
    EXPECT_EQ(styleOf(f, INFO, 4, Qt::BackgroundRole), QToolTip::palette().color(QPalette::ToolTipBase).name());

    auto align = [&](int col) {
        return f.w.sg->model()->data(f.w.sg->model()->index(0, col), Qt::TextAlignmentRole).toInt() &
               Qt::AlignHorizontal_Mask;
    };
    EXPECT_EQ(align(spSchueler), int(Qt::AlignLeft));
    EXPECT_EQ(align(TAV), int(Qt::AlignLeft));
    EXPECT_EQ(align(DE), int(Qt::AlignHCenter));
    EXPECT_EQ(align(spKlasse), int(Qt::AlignHCenter));
}

TEST(MainWindow, InPlaceEditingRulesAndGradeValidation)
{
    Window f;
    const struct
    {
        int row, col;
        bool editable;
    } cells[] = {{4, DE, true},  {4, FWP, true}, {4, spPersonaldaten, true}, {4, TAV, false}, {4, spSchueler, false},
                 {0, DE, false}, {3, DE, false}};
    for (const auto &c : cells)
        EXPECT_EQ(f.w.rules().canEditCell(c.row, c.col), c.editable) << c.row << "/" << c.col;

    const struct
    {
        int col;
        const char *value;
        bool valid;
    } values[] = {{DE, "7", false}, {DE, "-7", false}, {EN, "12", false}, {DE, " 7", false}, {DE, "7 ", false},
                  {DE, "6", true},  {DE, "-6", true},  {DE, "2-", true},  {DE, "TG", true},  {DE, "", true},
                  {DE, "0", true},  {DE, " 6 ", true}, {FTG, "17", true}};
    for (const auto &v : values) {
        GridNotice notice;
        EXPECT_EQ(f.w.rules().validateCell(v.col, QString::fromLatin1(v.value), notice), v.valid) << v.value;
        if (!v.valid) {
            EXPECT_EQ(notice.title, QStringLiteral("Stopp!"));
            EXPECT_EQ(notice.text, QStringLiteral("ungültige Zeugnisnote"));
        }
    }

    // Through the grid: the refused entry keeps the editor open and the old value.
    f.select(DE, 4);
    f.w.sg->editCurrent();
    QWidget *editor = f.w.sg->editor();
    ASSERT_NE(editor, nullptr);
    qobject_cast<QLineEdit *>(editor)->setText(QStringLiteral("7"));
    EXPECT_FALSE(f.w.sg->commitEdit());
    EXPECT_EQ(f.w.sg->lastNotice().title, QStringLiteral("Stopp!"));
    EXPECT_EQ(f.cell(DE, 4), QStringLiteral("2"));
    qobject_cast<QLineEdit *>(f.w.sg->editor())->setText(QStringLiteral("4"));
    EXPECT_TRUE(f.w.sg->commitEdit());
    EXPECT_EQ(f.cell(DE, 4), QStringLiteral("4"));
    EXPECT_TRUE(f.doc.GradeFileModified());

    // Subject-name columns get the combo editor.
    f.select(FWP, 4);
    f.w.sg->editCurrent();
    EXPECT_NE(qobject_cast<QComboBox *>(f.w.sg->editor()), nullptr);
}

TEST(MainWindow, TypingOnTextCellLoadsPupilAndSetsModified)
{
    Window f;
    f.select(TAV, 5);
    bool inPlaceEditor = true;
    kvtest::onNextModal<TfrmTextfeldEdit>([&](TfrmTextfeldEdit *editor) {
        inPlaceEditor = f.w.sg->isEditing();
        editor->close();
    });
    Q_EMIT f.w.sg->keyTyped(QStringLiteral("x"));
    EXPECT_TRUE(f.doc.GradeFileModified());
    EXPECT_EQ(f.w.statusText(3), QStringLiteral("Textfelder"));
    EXPECT_FALSE(inPlaceEditor) << "the table itself is not edited";
    EXPECT_EQ(f.cell(TAV, 5), QStringLiteral("x")) << "the key went into the text-field editor";
}

// Keys typed quickly on a text cell all reach the text-field editor, the first one included, at the caret after
// the cell's text, even when they arrive before the editor shows.
TEST(MainWindow, EveryKeyTypedOnTextCellReachesTheEditor)
{
    const struct
    {
        const char *before, *typed, *after;
    } cases[] = {{"", "Sehr", "Sehr"}, {"Er liest", " gern.", "Er liest gern."}};
    for (const auto &c : cases) {
        Window f;
        f.doc.SetCell(TAV, 5, QString::fromUtf8(c.before));
        f.select(TAV, 5);
        QString shown;
        kvtest::onNextModal<TfrmTextfeldEdit>([&](TfrmTextfeldEdit *editor) {
            shown = editor->eMemo->toPlainText();
            editor->close();
        });
        // All keys are queued before the first is handled, as when typing faster than the editor opens.
        for (const QChar ch : QString::fromUtf8(c.typed)) {
            const int key = ch.isLetter() ? int(Qt::Key_A) + (ch.toUpper().unicode() - 'A') : int(ch.unicode());
            QApplication::postEvent(f.w.sg->bodyView(),
                                    new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier, QString(ch)));
            QApplication::postEvent(f.w.sg->bodyView(),
                                    new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier, QString(ch)));
        }
        QApplication::processEvents();
        EXPECT_EQ(shown, QString::fromUtf8(c.after));
        EXPECT_EQ(f.cell(TAV, 5), QString::fromUtf8(c.after));
    }
}

TEST(MainWindow, RemarkCodesAndMarks)
{
    Window f;
    f.select(DE, 4);
    f.w.pmnuListePopup();
    for (QAction *a : codeActions(f) + markActions(f))
        EXPECT_TRUE(a->isEnabled());
    f.w.tableCommands().pmnuAM1Click(2);
    EXPECT_EQ(f.doc.GetMark(DE, 4), 2);
    EXPECT_EQ(f.cell(DE, 4), QStringLiteral("2")) << "a mark keeps the text";
    EXPECT_TRUE(f.doc.GradeFileModified());

    const QStringList codes = {"TG", "NT", "NE", "BF", "ME", "SB"};
    for (int i = 0; i < codes.size(); ++i) {
        codeActions(f)[i]->trigger();
        EXPECT_EQ(f.cell(DE, 4), codes[i]);
    }
    EXPECT_EQ(f.doc.GetMark(DE, 4), 2) << "a code keeps the mark";
    markActions(f)[2]->trigger();
    EXPECT_EQ(f.doc.GetMark(DE, 4), 99);
    markActions(f)[3]->trigger();
    EXPECT_EQ(f.doc.GetMark(DE, 4), 0);

    // Not offered outside grade columns; a code never lands there.
    f.select(FTG, 4);
    f.w.pmnuListePopup();
    for (QAction *a : codeActions(f) + markActions(f))
        EXPECT_FALSE(a->isEnabled());
    f.w.tableCommands().pmnuTGClick(QStringLiteral("TG (teilgenommen)"));
    EXPECT_EQ(f.cell(FTG, 4), QStringLiteral("3"));
}

// A right click moves the current cell to the clicked cell before the context menu opens, and the codes and marks
// are offered only on a pupil's grade: a code chosen after a click on another pupil's name never lands on the grade
// the cursor was on before.
TEST(MainWindow, ContextMenuActsOnTheClickedCell)
{
    Window f;
    f.select(DE, 4);
    rightClick(f.w.sg, f.w.sg->fixedView(), spSchueler, 5);
    EXPECT_EQ(f.w.sg->currentRow(), 5) << "the row of the clicked name becomes current";
    EXPECT_TRUE(f.w.pmnuListe->isVisible());
    for (QAction *a : codeActions(f) + markActions(f))
        EXPECT_FALSE(a->isEnabled());
    EXPECT_TRUE(f.w.action(QStringLiteral("pmnuSchuelerEdit"))->isEnabled());
    codeActions(f)[0]->trigger();
    markActions(f)[0]->trigger();
    f.w.pmnuListe->close();
    EXPECT_EQ(f.column(DE), QStringList({"2", "1", "3"}));
    EXPECT_EQ(f.doc.GetMark(DE, 4), 0);

    rightClick(f.w.sg, f.w.sg->bodyView(), EN, 6);
    EXPECT_EQ(f.w.sg->currentCol(), EN);
    EXPECT_EQ(f.w.sg->currentRow(), 6);
    EXPECT_EQ(f.w.statusText(3), QStringLiteral(" Englisch"));
    for (QAction *a : codeActions(f) + markActions(f))
        EXPECT_TRUE(a->isEnabled());
    codeActions(f)[3]->trigger();
    f.w.pmnuListe->close();
    EXPECT_EQ(f.column(EN), QStringList({"2", "TG", "BF"}));
    EXPECT_EQ(f.column(DE), QStringList({"2", "1", "3"}));

    // A grade refused in its editor keeps its cell: no menu, the cursor stays.
    typeIntoEditor(f, DE, 4, QStringLiteral("7"));
    rightClick(f.w.sg, f.w.sg->bodyView(), MA, 5);
    EXPECT_FALSE(f.w.pmnuListe->isVisible());
    EXPECT_EQ(f.w.sg->currentCol(), DE);
    EXPECT_EQ(f.w.sg->currentRow(), 4);
    f.w.sg->cancelEdit();
}

// Setting a code or a mark while a grade is being typed in the cell stores the typed grade first, with its check,
// as a click elsewhere does; a refused grade stays in its editor and nothing is set.
TEST(MainWindow, CodesAndMarksCommitTheGradeBeingTyped)
{
    Window f;
    ASSERT_NE(typeIntoEditor(f, DE, 4, QStringLiteral("4")), nullptr);
    f.w.tableCommands().pmnuAM1Click(1);
    EXPECT_FALSE(f.w.sg->isEditing());
    EXPECT_EQ(f.cell(DE, 4), QStringLiteral("4"));
    EXPECT_EQ(f.doc.GetMark(DE, 4), 1);

    ASSERT_NE(typeIntoEditor(f, MA, 5, QStringLiteral("7")), nullptr);
    f.w.tableCommands().pmnuTGClick(QStringLiteral("TG (teilgenommen)"));
    f.w.tableCommands().pmnuAM1Click(2);
    EXPECT_TRUE(f.w.sg->isEditing());
    EXPECT_EQ(f.w.sg->lastNotice().text, QStringLiteral("ungültige Zeugnisnote"));
    EXPECT_EQ(f.cell(MA, 5), QStringLiteral("5-"));
    EXPECT_EQ(f.doc.GetMark(MA, 5), 0);
    qobject_cast<QLineEdit *>(f.w.sg->editor())->setText(QStringLiteral("6"));
    f.w.tableCommands().pmnuAM1Click(2);
    EXPECT_EQ(f.cell(MA, 5), QStringLiteral("6"));
    EXPECT_EQ(f.doc.GetMark(MA, 5), 2);
}

TEST(MainWindow, FillValueColumn)
{
    Window f;
    f.select(DE, 5);
    f.ui.answer(100);
    kvtest::onNextModal<TfrmEintragAlleDaten>([](TfrmEintragAlleDaten *d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral(" Eintrag für alle Schüler"));
        EXPECT_EQ(d->lbFach->text(), QStringLiteral("Feld: DE"));
        EXPECT_EQ(d->eDaten->text(), QStringLiteral("1")) << "the current cell is proposed";
        d->btnOK->click();
    });
    f.w.tableCommands().mnuEintragAlleClick();
    EXPECT_EQ(f.column(DE), QStringList({"1", "1", "1"}));
    EXPECT_EQ(f.cell(DE, 0), QStringLiteral("DE"));
    EXPECT_TRUE(f.doc.GradeFileModified());
    ASSERT_EQ(f.ui.asked().size(), 1);
    EXPECT_EQ(f.ui.asked()[0].instruction,
              QStringLiteral("Möchten Sie den Inhalt wirklich in alle Zeugnisse eintragen?"));
    EXPECT_EQ(f.ui.asked()[0].buttons, QStringList({"Ausführen", "Abbrechen"}));

    // "Abbrechen" in the question changes nothing.
    f.ui.clear();
    f.ui.answer(101);
    kvtest::onNextModal<TfrmEintragAlleDaten>([](TfrmEintragAlleDaten *d) {
        d->eDaten->setText(QStringLiteral("5"));
        d->btnOK->click();
    });
    f.w.tableCommands().mnuEintragAlleClick();
    EXPECT_EQ(f.column(DE), QStringList({"1", "1", "1"}));

    // An empty entry still asks, then does nothing.
    f.ui.clear();
    f.ui.answer(100);
    kvtest::onNextModal<TfrmEintragAlleDaten>([](TfrmEintragAlleDaten *d) {
        d->eDaten->setText(QStringLiteral("  "));
        d->btnOK->click();
    });
    f.w.tableCommands().mnuEintragAlleClick();
    EXPECT_EQ(f.ui.asked().size(), 1);
    EXPECT_EQ(f.column(DE), QStringList({"1", "1", "1"}));

    // A pupil column is refused with a message.
    f.ui.clear();
    f.select(spPersonaldaten, 4);
    f.w.tableCommands().mnuEintragAlleClick();
    ASSERT_EQ(f.ui.asked().size(), 1);
    EXPECT_EQ(f.ui.asked()[0].content, QStringLiteral("Bitte wählen Sie znächst das betreffende Fach, indem Sie mit "
                                                      "dem Cursor in die Fächerspalte klicken."));
}

// The value for every pupil must pass the check a grade typed into one cell passes: "7" in a grade column is refused
// with the grade notice and the dialog stays open for a better entry; other columns take it.
TEST(MainWindow, FillValueColumnRefusesWhatTheCellRefuses)
{
    const struct
    {
        int col;
        const char *typed;
        bool refused;
    } cases[] = {{DE, "7", true}, {EN, "-12", true}, {DE, "2-", false}, {DE, "TG", false}, {INFO, "7", false}};
    for (const auto &c : cases) {
        Window f;
        f.select(c.col, 4);
        if (c.refused)
            f.ui.answer(ResultOk);
        f.ui.answer(100);
        bool stayedOpen = false;
        kvtest::onNextModal<TfrmEintragAlleDaten>([&](TfrmEintragAlleDaten *d) {
            d->eDaten->selectAll();
            textedittest::typeText(d->eDaten, QString::fromLatin1(c.typed));
            textedittest::pressKey(d->eDaten, Qt::Key_Return, QStringLiteral("\r"));
            stayedOpen = d->isVisible();
            if (stayedOpen) {
                EXPECT_EQ(d->eDaten->selectedText(), QString::fromLatin1(c.typed)) << "the refused entry is marked";
                textedittest::typeText(d->eDaten, QStringLiteral("3"));
                textedittest::pressKey(d->eDaten, Qt::Key_Return, QStringLiteral("\r"));
            }
        });
        f.w.tableCommands().mnuEintragAlleClick();
        EXPECT_EQ(stayedOpen, c.refused) << c.typed;
        const QString written = QString::fromLatin1(c.refused ? "3" : c.typed);
        EXPECT_EQ(f.column(c.col), QStringList({written, written, written})) << c.typed;
        if (c.refused) {
            ASSERT_EQ(f.ui.asked().size(), 2) << c.typed;
            EXPECT_EQ(f.ui.asked()[0].title, QStringLiteral("Stopp!"));
            EXPECT_EQ(f.ui.asked()[0].content, QStringLiteral("ungültige Zeugnisnote"));
            EXPECT_EQ(f.ui.asked()[1].instruction,
                      QStringLiteral("Möchten Sie den Inhalt wirklich in alle Zeugnisse eintragen?"));
        }
    }
}

TEST(MainWindow, FillTextColumnReplacesVariablesAndAppends)
{
    Window f;
    f.doc.SetCell(TAV, 4, QStringLiteral("Alt."));
    f.select(TAV, 4);
    f.ui.answer(100);
    kvtest::onNextModal<TfrmEintragAlleText>([](TfrmEintragAlleText *d) {
        EXPECT_EQ(d->lbFach->text(), QStringLiteral("Textfeld: T-AV"));
        EXPECT_FALSE(d->btnOK->isEnabled());
        d->eMemo->setPlainText(QStringLiteral("  <Schülervorname> arbeitet.\r\n"));
        EXPECT_TRUE(d->btnOK->isEnabled());
        d->cbTextAdd->setChecked(true);
        d->btnOK->click();
    });
    f.w.tableCommands().mnuEintragAlleClick();
    EXPECT_EQ(f.column(TAV), QStringList({"Alt. Anna arbeitet.", " Tom arbeitet.", " Lea arbeitet."}));
    EXPECT_TRUE(f.doc.GradeFileModified());
    EXPECT_EQ(f.ui.asked()[0].instruction,
              QStringLiteral("Möchten Sie den Text wirklich in alle Zeugnisse eintragen?"));

    // Cancelled question: nothing changes.
    f.ui.clear();
    f.ui.answer(101);
    kvtest::onNextModal<TfrmEintragAlleText>([](TfrmEintragAlleText *d) {
        d->eMemo->setPlainText(QStringLiteral("Neu"));
        d->btnOK->click();
    });
    f.w.FillTextColumn(TAV, QStringLiteral("Textfeld: T-AV"));
    EXPECT_EQ(f.cell(TAV, 5), QStringLiteral(" Tom arbeitet."));
}

TEST(MainWindow, ClearColumnAsksTwiceAndKeepsMarks)
{
    Window f;
    f.doc.SetMark(DE, 5, 1);
    f.select(DE, 4);
    // Abbrechen, then Yes/No "No": nothing happens.
    f.ui.answer(101);
    f.w.tableCommands().pmnuSpalteDeleteClick();
    f.ui.answer(100);
    f.ui.answer(ResultNo);
    f.w.tableCommands().pmnuSpalteDeleteClick();
    EXPECT_EQ(f.column(DE), QStringList({"2", "1", "3"}));
    EXPECT_FALSE(f.doc.GradeFileModified());

    f.ui.clear();
    f.ui.answer(100);
    f.ui.answer(ResultYes);
    f.w.tableCommands().pmnuSpalteDeleteClick();
    EXPECT_EQ(f.column(DE), QStringList({"", "", ""}));
    EXPECT_EQ(f.cell(DE, 0), QStringLiteral("DE"));
    EXPECT_EQ(f.doc.GetMark(DE, 5), 1);
    EXPECT_TRUE(f.doc.GradeFileModified());
    ASSERT_EQ(f.ui.asked().size(), 2);
    EXPECT_EQ(f.ui.asked()[0].instruction, QStringLiteral("Inhalt er gesamten Fächerspalte löschen [DE]"));
    EXPECT_EQ(f.ui.asked()[0].buttons, QStringList({"Inhalte endgültig löschen", "Abbrechen"}));
    EXPECT_EQ(f.ui.asked()[1].title, QStringLiteral("Letzte Nachfrage"));
    EXPECT_EQ(f.ui.asked()[1].content,
              QStringLiteral("Möchten Sie jetzt bei allen Schülern die Inhalte der Spalte \"DE\" löschen?"));

    // A pupil column is left alone without a question.
    f.ui.clear();
    f.select(spPersonaldaten, 4);
    f.w.tableCommands().pmnuSpalteDeleteClick();
    EXPECT_TRUE(f.ui.asked().isEmpty());
}

TEST(MainWindow, SortCommandsSortPupilRowsOnly)
{
    Window f;
    const QStringList header = f.doc.table().rowTexts(0);
    f.w.tableCommands().mnuSortNameClick(0);
    EXPECT_EQ(f.column(spSchueler), QStringList({"Albers, Lea", "Albers, Tom", "Meier, Anna"}));
    f.w.tableCommands().mnuSortNameClick(1);
    EXPECT_EQ(f.column(spSchueler), QStringList({"Albers, Tom", "Albers, Lea", "Meier, Anna"}));
    f.w.tableCommands().mnuSortNameClick(2);
    EXPECT_EQ(f.column(spSchueler), QStringList({"Albers, Tom", "Meier, Anna", "Albers, Lea"}));
    f.w.tableCommands().mnuSortNameClick(3);
    EXPECT_EQ(f.column(spSchueler), QStringList({"Albers, Tom", "Meier, Anna", "Albers, Lea"}));
    EXPECT_EQ(f.doc.table().rowTexts(0), header);
    EXPECT_EQ(f.cell(DE, 1), QStringLiteral("Note_DE"));
    EXPECT_EQ(f.column(DE), QStringList({"1", "2", "3"})) << "grades travel with their pupil";

    // The header sort: by birth date as dates, header rows untouched.
    f.w.sg->sortByHeader(spGeburtstag);
    EXPECT_EQ(f.column(spGeburtstag), QStringList({"15.06.2009", "01.02.2010", "03.03.2010"}));
    f.w.sg->sortByHeader(spGeburtstag);
    EXPECT_EQ(f.column(spGeburtstag), QStringList({"03.03.2010", "01.02.2010", "15.06.2009"}));
    EXPECT_EQ(f.doc.table().rowTexts(0), header);

    // A menu sort forgets the title sort: the next click on the same title sorts ascending again.
    f.w.sg->sortByHeader(spGeburtstag);
    f.w.tableCommands().mnuSortNameClick(0);
    EXPECT_FALSE(f.w.sg->bodyView()->horizontalHeader()->isSortIndicatorShown());
    f.w.sg->sortByHeader(spGeburtstag);
    EXPECT_EQ(f.column(spGeburtstag), QStringList({"15.06.2009", "01.02.2010", "03.03.2010"}));
}

// A subject's title dragged to another place moves the whole column, grades and marks with it; pupil columns
// neither move nor take a subject.
TEST(MainWindow, SubjectColumnsMoveByTheirTitles)
{
    Window f;
    f.doc.table().setMark(DE, FirstPupilRow, 1);
    const QStringList de = f.column(DE);
    const QStringList ma = f.column(MA);
    QHeaderView *header = f.w.sg->bodyView()->horizontalHeader();
    header->moveSection(DE, EN); // Deutsch dragged behind Englisch
    EXPECT_EQ(f.cell(EN, 0), QStringLiteral("DE"));
    EXPECT_EQ(f.cell(DE, 0), QStringLiteral("MA"));
    EXPECT_EQ(f.column(EN), de);
    EXPECT_EQ(f.column(DE), ma);
    EXPECT_EQ(f.doc.table().mark(EN, FirstPupilRow), 1);
    EXPECT_EQ(header->visualIndex(DE), DE) << "the view shows the table's order";
    EXPECT_TRUE(f.doc.GradeFileModified());

    f.doc.setModified(false);
    const QStringList before = f.doc.table().rowTexts(0);
    header->moveSection(EN, spName); // onto the pupil columns: nothing moves
    header->moveSection(spKlasse, MA);
    EXPECT_EQ(f.doc.table().rowTexts(0), before);
    EXPECT_FALSE(f.doc.GradeFileModified());
}

// A click on a column title or a dragged title while a grade is being typed: a valid grade is stored in its own
// pupil's cell first; a refused one keeps its cell and its editor, and the rows and columns stay where they are, so
// the corrected grade still lands on the pupil it was typed for.
TEST(MainWindow, TitleClicksAndDragsStoreTheGradeBeingTypedFirst)
{
    Window f;
    QHeaderView *header = f.w.sg->bodyView()->horizontalHeader();
    const QStringList names = f.column(spSchueler);
    ASSERT_NE(typeIntoEditor(f, MA, 4, QStringLiteral("7")), nullptr);
    f.w.sg->sortByHeader(spSchueler);
    header->moveSection(MA, EN);
    EXPECT_TRUE(f.w.sg->isEditing());
    EXPECT_EQ(f.column(spSchueler), names);
    EXPECT_EQ(f.cell(MA, 0), QStringLiteral("MA"));
    qobject_cast<QLineEdit *>(f.w.sg->editor())->setText(QStringLiteral("6"));
    ASSERT_TRUE(f.w.sg->commitEdit());
    EXPECT_EQ(f.column(MA), QStringList({"6", "5-", ""})) << "the grade of Meier, Anna";

    ASSERT_NE(typeIntoEditor(f, DE, 5, QStringLiteral("4")), nullptr);
    header->moveSection(EN, DE); // Englisch dragged in front of Deutsch
    EXPECT_EQ(f.cell(MA, 0), QStringLiteral("DE"));
    EXPECT_EQ(f.column(MA), QStringList({"2", "4", "3"})) << "the grade of Albers, Tom";
    ASSERT_NE(typeIntoEditor(f, MA, 6, QStringLiteral("5")), nullptr);
    f.w.sg->sortByHeader(spSchueler);
    EXPECT_EQ(f.column(spSchueler), QStringList({"Albers, Lea", "Albers, Tom", "Meier, Anna"}));
    EXPECT_EQ(f.column(MA), QStringList({"5", "4", "2"}));
}

// A double click on a column title stores the grade being typed before the subject or pupil dialog opens; a refused
// grade keeps its cell and its editor, and no dialog opens.
TEST(MainWindow, TitleDoubleClicksStoreTheGradeBeingTypedFirst)
{
    Window f;
    QStringList opened;
    QTimer closer; // closes, and names, any dialog that opens
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
            opened << QString::fromLatin1(d->metaObject()->className());
            d->reject();
        }
    });
    closer.start(5);
    QHeaderView *titles = f.w.sg->bodyView()->horizontalHeader();
    QHeaderView *pupilTitles = f.w.sg->fixedView()->horizontalHeader();

    ASSERT_NE(typeIntoEditor(f, DE, 4, QStringLiteral("7")), nullptr);
    Q_EMIT titles->sectionDoubleClicked(MA);
    Q_EMIT pupilTitles->sectionDoubleClicked(spSchueler);
    EXPECT_TRUE(opened.isEmpty()) << qPrintable(opened.join(QLatin1Char(',')));
    ASSERT_TRUE(f.w.sg->isEditing());
    EXPECT_EQ(f.w.sg->currentCol(), DE);
    EXPECT_EQ(qobject_cast<QLineEdit *>(f.w.sg->editor())->text(), QStringLiteral("7"));

    qobject_cast<QLineEdit *>(f.w.sg->editor())->setText(QStringLiteral("4"));
    Q_EMIT titles->sectionDoubleClicked(MA);
    EXPECT_EQ(f.cell(DE, 4), QStringLiteral("4"));
    EXPECT_EQ(opened, QStringList{QStringLiteral("TfrmDatenfeld")});
    closer.stop();
}

// A grade still in its editor when a command starts is stored first: the report-data dialog and the table-view
// dialog (from the menu and from a double click on the status bar) lay the table out anew afterwards, and the grade
// typed is still there. A refused grade keeps its cell, and the command waits.
TEST(MainWindow, CommandsStoreTheGradeBeingTypedFirst)
{
    Window f;
    ASSERT_NE(typeIntoEditor(f, DE, 4, QStringLiteral("4")), nullptr);
    kvtest::onNextModal<TfrmZeugnisdaten>(
        [](TfrmZeugnisdaten *d) { d->findChild<QPushButton *>(QStringLiteral("btnCancel"))->click(); });
    f.w.action(QStringLiteral("mnuZeugnisdaten"))->trigger();
    ASSERT_NE(typeIntoEditor(f, DE, 5, QStringLiteral("5")), nullptr);
    kvtest::onNextModal<TfrmTabelleAnpassen>([](TfrmTabelleAnpassen *d) { d->btnOK->click(); });
    f.w.action(QStringLiteral("pmnuTabelleAnpassen"))->trigger();
    ASSERT_NE(typeIntoEditor(f, DE, 6, QStringLiteral("6")), nullptr);
    kvtest::onNextModal<TfrmTabelleAnpassen>([](TfrmTabelleAnpassen *d) { d->btnOK->click(); });
    QWidget *panel = f.w.statusBar()->findChildren<QLabel *>().value(0);
    ASSERT_NE(panel, nullptr);
    QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(2, 2), panel->mapToGlobal(QPointF(2, 2)), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(panel, &dbl);
    EXPECT_EQ(f.column(DE), QStringList({"4", "5", "6"}));

    ASSERT_NE(typeIntoEditor(f, MA, 4, QStringLiteral("7")), nullptr);
    Prog().LastFile = QStringLiteral("/home/lehrer/Daten/Klasse 5a.zon");
    f.ui.clear();
    f.w.action(QStringLiteral("mnuDateiInfo"))->trigger();
    EXPECT_TRUE(f.ui.asked().isEmpty());
    EXPECT_TRUE(f.w.sg->isEditing());
    EXPECT_EQ(f.w.sg->lastNotice().text, QStringLiteral("ungültige Zeugnisnote"));
    f.w.sg->cancelEdit();
    Prog().LastFile.clear();
}

// Dragging a column's border while a grade is being typed lays the table out anew: the typed grade stays in its
// editor and is stored; a cell changed meanwhile by the program shows its new value instead.
TEST(MainWindow, ResizingAColumnKeepsTheGradeBeingTyped)
{
    Window f;
    QHeaderView *header = f.w.sg->bodyView()->horizontalHeader();
    QLineEdit *editor = typeIntoEditor(f, DE, 4, QStringLiteral("4"));
    ASSERT_NE(editor, nullptr);
    header->resizeSection(MA, 80);
    EXPECT_EQ(f.doc.table().colWidth(MA), 80);
    ASSERT_TRUE(f.w.sg->isEditing());
    EXPECT_EQ(qobject_cast<QLineEdit *>(f.w.sg->editor())->text(), QStringLiteral("4"));
    ASSERT_TRUE(f.w.sg->commitEdit());
    EXPECT_EQ(f.column(DE), QStringList({"4", "1", "3"}));

    ASSERT_NE(typeIntoEditor(f, DE, 5, QStringLiteral("5")), nullptr);
    f.doc.SetCell(DE, 5, QStringLiteral("2"));
    header->resizeSection(MA, 60);
    ASSERT_TRUE(f.w.sg->commitEdit());
    EXPECT_EQ(f.column(DE), QStringList({"4", "2", "3"}));
}

// The widths are saved with the grade file: a column dragged to another width marks the file changed (so closing
// asks to save it), the hidden rows and pupil columns stay hidden; the table's own layout changes nothing.
TEST(MainWindow, ResizedColumnIsAChangeToSave)
{
    Window f;
    f.w.ApplyTableLayout();
    f.w.UpdateDisplay();
    f.w.sg->setFontSize(12);
    f.doc.table().setRowCount(FirstPupilRow);
    f.w.UpdateDisplay();
    f.doc.table().setRowCount(FirstPupilRow + 2);
    f.w.ApplyTableLayout();
    f.w.UpdateDisplay();
    EXPECT_FALSE(f.doc.GradeFileModified());

    f.w.sg->bodyView()->horizontalHeader()->resizeSection(MA, 80);
    EXPECT_EQ(f.doc.table().colWidth(MA), 80);
    EXPECT_TRUE(f.doc.GradeFileModified());
    for (int col : {0, 1, 2, 4, 5, 7, 9, 10, 11})
        EXPECT_EQ(f.doc.table().colWidth(col), 0) << col;
    for (int row : {1, 2, 3})
        EXPECT_EQ(f.doc.table().rowHeight(row), 0) << row;
}

// A row's lower border dragged in the names' columns gives the row another height, saved with the file; the pupils
// stay in their order and the header rows stay hidden. Shrinking stops at the height of one line of text.
TEST(MainWindow, RowsGetTheirHeightByDraggingTheirLowerBorder)
{
    Window f;
    GridTableView *names = f.w.sg->fixedView();
    QWidget *viewport = names->viewport();
    auto send = [&](QEvent::Type type, QPoint p, Qt::MouseButton button, Qt::MouseButtons buttons) {
        QMouseEvent e(type, p, viewport->mapToGlobal(p), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(viewport, &e);
    };
    auto border = [&](int row) {
        const QRect r = names->visualRect(f.w.sg->model()->index(f.w.sg->model()->toModelRow(row), spSchueler));
        return QPoint(r.center().x(), r.bottom() + 1);
    };
    auto dragBorder = [&](int row, int dy) {
        const QPoint from = border(row);
        send(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
        send(QEvent::MouseMove, from + QPoint(0, dy / 2), Qt::NoButton, Qt::LeftButton);
        send(QEvent::MouseMove, from + QPoint(0, dy), Qt::NoButton, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, from + QPoint(0, dy), Qt::LeftButton, Qt::NoButton);
    };
    const QStringList order = f.column(spSchueler);
    const int before = f.doc.table().rowHeight(5);
    ASSERT_GT(before, 0);

    send(QEvent::MouseMove, border(5), Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(viewport->cursor().shape(), Qt::SplitVCursor);
    dragBorder(5, 20);
    EXPECT_EQ(f.doc.table().rowHeight(5), before + 20);
    EXPECT_EQ(names->rowHeight(f.w.sg->model()->toModelRow(5)), before + 20);
    EXPECT_EQ(f.doc.table().rowHeight(4), before);
    EXPECT_EQ(f.column(spSchueler), order);
    EXPECT_TRUE(f.doc.GradeFileModified());
    for (int row : {1, 2, 3})
        EXPECT_EQ(f.doc.table().rowHeight(row), 0) << row;

    dragBorder(5, -200);
    EXPECT_GT(f.doc.table().rowHeight(5), 0);
    EXPECT_LT(f.doc.table().rowHeight(5), before + 20);
    EXPECT_EQ(f.column(spSchueler), order);
}

// A pupil's name dragged to another row moves the pupil there with grades and marks; a plain click moves nothing,
// and the header rows stay where they are.
TEST(MainWindow, PupilsMoveByDraggingTheirNames)
{
    Window f;
    GridTableView *names = f.w.sg->fixedView();
    QWidget *viewport = names->viewport();
    auto at = [&](int row) {
        return names->visualRect(f.w.sg->model()->index(f.w.sg->model()->toModelRow(row), spSchueler)).center();
    };
    auto drag = [&](QPoint from, QPoint to) {
        QMouseEvent press(QEvent::MouseButtonPress, from, viewport->mapToGlobal(from), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(viewport, &press);
        for (const QPoint p : {from + (to - from) / 2, to}) {
            QMouseEvent move(QEvent::MouseMove, p, viewport->mapToGlobal(p), Qt::NoButton, Qt::LeftButton,
                             Qt::NoModifier);
            QApplication::sendEvent(viewport, &move);
        }
        QMouseEvent release(QEvent::MouseButtonRelease, to, viewport->mapToGlobal(to), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(viewport, &release);
    };
    f.doc.SetMark(DE, 4, 1);
    f.select(DE, 5);
    drag(at(4), at(4));
    EXPECT_EQ(f.column(spSchueler), QStringList({"Meier, Anna", "Albers, Tom", "Albers, Lea"}));
    EXPECT_FALSE(f.doc.GradeFileModified());

    drag(at(4), at(6));
    EXPECT_EQ(f.column(spSchueler), QStringList({"Albers, Tom", "Albers, Lea", "Meier, Anna"}));
    EXPECT_EQ(f.column(DE), QStringList({"1", "3", "2"}));
    EXPECT_EQ(f.doc.GetMark(DE, 6), 1);
    EXPECT_EQ(f.w.sg->currentRow(), 6) << "the moved pupil stays current";
    EXPECT_TRUE(f.doc.GradeFileModified());

    drag(at(5), QPoint(at(5).x(), -5)); // above the first pupil: the pupil becomes the first
    EXPECT_EQ(f.column(spSchueler), QStringList({"Albers, Lea", "Albers, Tom", "Meier, Anna"}));
    EXPECT_EQ(f.cell(spSchueler, 0), QStringLiteral(" Schüler"));
    EXPECT_EQ(f.cell(DE, 1), QStringLiteral("Note_DE"));
}

TEST(MainWindow, PromotionChangesExactClassOnly)
{
    Window f;
    f.doc.SetCell(spKlasse, 6, QStringLiteral("5A"));
    f.select(DE, 4);
    auto promote = [&](const char *newClass, const char *level, bool ok) {
        kvtest::onNextModal<TfrmVersetzung>([=](TfrmVersetzung *d) {
            EXPECT_EQ(d->windowTitle(), QStringLiteral(" Versetzung"));
            EXPECT_EQ(d->eKlasseAlt->text(), QStringLiteral("5a"));
            d->eKlasseNeu->setText(QString::fromLatin1(newClass));
            d->eStufeNeu->setEditText(QString::fromLatin1(level));
            (ok ? d->btnOK : d->btnCancel)->click();
        });
        f.w.tableCommands().mnuVersetzungClick();
    };
    promote("6a", "6", false);
    EXPECT_EQ(f.column(spKlasse), QStringList({"5a", "5a", "5A"}));
    EXPECT_FALSE(f.doc.GradeFileModified());

    promote("6a", "6", true);
    EXPECT_EQ(f.column(spKlasse), QStringList({"6a", "6a", "5A"}));
    EXPECT_EQ(f.column(spStufe), QStringList({"6", "6", "5"}));
    EXPECT_TRUE(f.doc.GradeFileModified());

    // An empty or non-numeric level leaves the level column as it is.
    f.doc.SetCell(spKlasse, 4, QStringLiteral("5a"));
    f.doc.SetCell(spKlasse, 5, QStringLiteral("5a"));
    promote("6b", "", true);
    EXPECT_EQ(f.column(spKlasse), QStringList({"6b", "6b", "5A"}));
    EXPECT_EQ(f.column(spStufe), QStringList({"6", "6", "5"}));
}

TEST(MainWindow, TableViewDialog)
{
    Window f;
    kvtest::onNextModal<TfrmTabelleAnpassen>([](TfrmTabelleAnpassen *d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral(" Tabelle anpassen"));
        EXPECT_EQ(d->eFontSize->value(), 9);
        d->eFontSize->setValue(12);
        d->cbNotenstufenFarbig->setChecked(true);
        d->reject(); // the close box
    });
    f.w.tableCommands().pmnuTabelleAnpassenClick();
    EXPECT_EQ(f.doc.FontSizeNoten, 9);
    EXPECT_FALSE(f.doc.NotenstufenFarbe);

    kvtest::onNextModal<TfrmTabelleAnpassen>([](TfrmTabelleAnpassen *d) {
        d->eFontSize->setValue(12);
        d->cbNotenstufenFarbig->setChecked(true);
        d->btnOK->click();
    });
    f.w.tableCommands().pmnuTabelleAnpassenClick();
    EXPECT_EQ(f.doc.FontSizeNoten, 12);
    EXPECT_TRUE(f.doc.NotenstufenFarbe);
    EXPECT_EQ(f.w.sg->fontSize(), 12);
}

// A file that cannot be opened leaves the window as a fresh start shows it: nothing of the former class (teacher in
// the title band, its table, its name) and no half-read table. A ".zonx" that is no archive is refused without
// talk of a password that was never asked.
TEST(MainWindow, FailedOpenShowsTheEmptyState)
{
    QStringList fresh;
    {
        RecordingUi ui;
        TfrmMain w(TfrmMain::NoStartUp);
        w.resize(900, 500);
        w.show();
        fresh = shownState(w);
    }
    QTemporaryDir dir;
    const struct
    {
        const char *name;
        QByteArray bytes;
        const char *message;
    } files[] = {
        {"kaputt.zon", QByteArray("kein Notenraster"), "Datei enthält keine gültigen Daten"},
        {"kaputt.xml", QByteArray("<Zeugnisdaten><PGC>KVXZGD</PGC><Zeugnisse><Zeugnis>"), "kaputt.xml"},
        {"fremd.xml", QByteArray("<Zeugnisdaten><PGC>ANDERS</PGC></Zeugnisdaten>"),
         "Datei enthält keine gültigen Daten"},
        {"text.zonx", QByteArray("Das ist kein Archiv."),
         "Die ausgewählte Notendatei enthält keine gültigen Daten, oder das eingegebene Kennwort ist ungültig."},
    };
    for (const auto &file : files) {
        SCOPED_TRACE(file.name);
        const QString path = dir.filePath(QString::fromLatin1(file.name));
        ASSERT_TRUE(kvtest::writeFile(path, file.bytes));
        Window f;
        f.doc.Lehrer = QStringLiteral("Frau Kurz");
        f.doc.GradeFilePassword = QStringLiteral("alt");
        Prog().LastFile = dir.filePath(QStringLiteral("vorher.zonx"));
        f.w.UpdateDisplay();
        f.ui.answerFile(path);
        f.w.fileCommands().mnuOpenClick();
        EXPECT_EQ(shownState(f.w), fresh);
        EXPECT_TRUE(Prog().LastFile.isEmpty());
        EXPECT_TRUE(f.doc.GradeFilePassword.isEmpty());
        EXPECT_EQ(f.doc.table().colCount(), 0);
        EXPECT_TRUE(f.ui.wasAsked(QString::fromUtf8(file.message))) << qPrintable(f.ui.texts().join(QLatin1Char('|')));
        for (const RecordingUi::Asked &asked : f.ui.asked())
            EXPECT_NE(asked.kind, RecordingUi::Kind::InputPassword);
    }
}

TEST(MainWindow, CloseAsksToSaveAndCancelKeepsWindow)
{
    Window f;
    f.doc.setModified(true);
    f.ui.answer(ResultCancel);
    EXPECT_FALSE(f.w.close());
    EXPECT_TRUE(f.w.isVisible());
    EXPECT_TRUE(f.ui.wasAsked(QStringLiteral("Möchten Sie die geänderte Notendatei speichern?")));
    f.ui.answer(ResultNo);
    EXPECT_TRUE(f.w.close());
}

TEST(MainWindow, CloseWithYesSavesTheOpenFileFirst)
{
    Window f;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("Klasse 5a.zon"));
    ASSERT_TRUE(QFile(file).open(QIODevice::WriteOnly)); // the open file, about to be replaced
    Prog().LastFile = file;
    f.doc.setModified(true);
    f.ui.answer(ResultYes);
    EXPECT_TRUE(f.w.close());
    EXPECT_GT(QFileInfo(file).size(), 0);
    EXPECT_FALSE(f.doc.GradeFileModified());
    Prog().LastFile.clear();
}

// A file without a class form must not be a dead end: the " Formular" button opens the report data, a form is
// chosen inside the forms folder, and OK is then accepted; a form outside the forms folder is refused.
TEST(MainWindow, FormularButtonChoosesClassFormInFormsFolder)
{
    Window f;
    QTemporaryDir forms;
    ASSERT_TRUE(forms.isValid());
    const QString savedForms = Prog().FormsPath;
    Prog().FormsPath = forms.path();
    const QString form = forms.filePath(QStringLiteral("Zeugnis GS.zoz"));
    QFile(form).open(QIODevice::WriteOnly);
    QTemporaryDir elsewhere;
    const QString outside = elsewhere.filePath(QStringLiteral("fremd.zoz"));
    QFile(outside).open(QIODevice::WriteOnly);

    ASSERT_TRUE(f.w.toolButton(QStringLiteral("btZeugnisdaten"))->isVisible());
    ASSERT_TRUE(f.w.toolButton(QStringLiteral("btZeugnisdaten"))->isEnabled());
    f.ui.answer(ResultOk); // the notice about the forms folder
    bool outsideRefused = false;
    kvtest::onNextModal<TfrmZeugnisdaten>([&](TfrmZeugnisdaten *d) {
        auto *choose = d->findChild<QPushButton *>(QStringLiteral("btFormular"));
        ASSERT_TRUE(choose->isEnabled());
        chooseInChooser(outside);
        choose->click();
        outsideRefused = f.doc.Zeugnisformular.isEmpty();
        chooseInChooser(form);
        choose->click();
        d->findChild<QPushButton *>(QStringLiteral("btnOK"))->click();
    });
    f.w.toolButton(QStringLiteral("btZeugnisdaten"))->click();
    Prog().FormsPath = savedForms;

    EXPECT_TRUE(outsideRefused);
    EXPECT_TRUE(f.ui.texts().join(QLatin1Char('|')).contains(QStringLiteral("Formularordner")));
    EXPECT_EQ(QFileInfo(f.doc.Zeugnisformular).canonicalFilePath(), QFileInfo(form).canonicalFilePath());
    EXPECT_TRUE(f.doc.GradeFileModified());
    EXPECT_FALSE(f.ui.wasAsked(QStringLiteral("Bitte wählen Sie zunächst ein Zeugnisformular aus.")));
}

// Stepping through the pupils in the pupil dialog with Page Down and Page Up moves the table along; after the
// dialog the table's cell is on the pupil the dialog showed last, and a grade typed goes to that pupil. The table
// stood one pupil further down, and the grade went to the next pupil.
TEST(MainWindow, PupilDialogPagingLeavesTheTableOnThePupilShown)
{
    Window f;
    f.select(DE, 4);
    kvtest::onNextModal<TfrmDaten>([](TfrmDaten *d) {
        QLineEdit *klasse = d->findChild<QLineEdit *>(QStringLiteral("eKlasse"));
        for (int key : {Qt::Key_PageDown, Qt::Key_PageDown, Qt::Key_PageUp}) {
            kvtest::keyClick(klasse, key);
            QApplication::processEvents();
        }
        EXPECT_EQ(d->windowTitle(), QStringLiteral(" Schüler  [2]"));
        d->findChild<QPushButton *>(QStringLiteral("btnOK"))->click();
    });
    f.w.action(QStringLiteral("mnuSchuelerEdit"))->trigger();
    EXPECT_EQ(f.w.sg->currentRow(), 5);
    EXPECT_EQ(f.doc.table().currentRow(), 5);
    ASSERT_NE(f.w.sg->editor(), nullptr);
    qobject_cast<QLineEdit *>(f.w.sg->editor())->setText(QStringLiteral("4"));
    kvtest::keyClick(f.w.sg->editor(), Qt::Key_Return);
    EXPECT_EQ(f.column(DE), QStringList({"2", "4", "3"}));
}
