// The main window's action table: every entry is complete and placed where it can be built, the window builds
// its menus, context menu and tool panel from it in table order, and the enabled and visible rules follow the
// document state (no table with the help page, a table without pupils, a class with a file name).
#include "mainwindow/MainActionTable.h"
#include "core/GradeDocument.h"
#include "core/KVProg.h"
#include "mainwindow/fmain.h"
#include "platform/ui/RecordingUi.h"

#include <QAction>
#include <QHash>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QSet>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace kv;

namespace {

// Commands whose windows belong to parts of the program that are not connected yet; they stay disabled.
const QSet<QString> kNotConnectedYet = {};

// The access keys marked in a caption ("&&" is a plain "&"), lower-cased.
QString accessKeys(const QString &text)
{
    QString keys;
    for (int i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != QLatin1Char('&'))
            continue;
        if (text[i + 1] != QLatin1Char('&'))
            keys += text[i + 1].toLower();
        ++i;
    }
    return keys;
}

bool isContainer(const QString &id)
{
    return id == QLatin1String(MainAction::MenuBar) || id == QLatin1String(MainAction::ContextMenu) ||
           id == QLatin1String(MainAction::ToolPanel);
}

// The table's entries of one container as "-" for a separator and the text for each entry.
QStringList expectedItems(const QString &parent)
{
    QStringList items;
    for (const MainAction &a : mainActionTable()) {
        if (QLatin1String(a.parent) != parent)
            continue;
        if (a.separatorBefore)
            items << QStringLiteral("-");
        items << a.text;
    }
    return items;
}

QStringList builtItems(const QList<QAction *> &actions)
{
    QStringList items;
    for (QAction *a : actions)
        items << (a->isSeparator() ? QStringLiteral("-") : a->text());
    return items;
}

// A window over a class with the given number of pupils (-1: no table at all).
struct Window
{
    RecordingUi ui;
    TfrmMain w{TfrmMain::NoStartUp};

    void load(int pupils, const QString &fileName = QString())
    {
        GradeDocument &doc = w.document();
        Prog().LastFile = fileName;
        if (pupils < 0) {
            doc.table().clear();
        } else {
            doc.ResetGradeTable();
            GradeTable &t = doc.table();
            t.setColCount(FirstSubjectCol + 1);
            t.setText(FirstSubjectCol, rowFachkuerzel, QStringLiteral("DE"));
            t.setText(FirstSubjectCol, rowFeldart, QStringLiteral("1"));
            const char *const pupilRows[][3] = {{"Meier", "W", "5a"}, {"Albers", "W", "5b"}, {"Busch", "M", "5b"}};
            for (int i = 0; i < pupils; ++i) {
                const int row = t.rowCount();
                t.setRowCount(row + 1);
                t.setText(spName, row, QString::fromLatin1(pupilRows[i % 3][0]));
                t.setText(spGeschlecht, row, QString::fromLatin1(pupilRows[i % 3][1]));
                t.setText(spKlasse, row, QString::fromLatin1(pupilRows[i % 3][2]));
            }
        }
        w.ApplyTableLayout();
        w.UpdateDisplay();
        doc.setModified(false);
    }
    ~Window() { Prog().LastFile.clear(); }
};

} // namespace

TEST(MainActionTable, EntriesAreCompleteUniqueAndPlaced)
{
    QSet<QString> ids;
    QSet<QString> menus;
    for (const MainAction &a : mainActionTable()) {
        const QString id = QString::fromLatin1(a.id);
        SCOPED_TRACE(id.toStdString());
        EXPECT_FALSE(id.isEmpty());
        EXPECT_FALSE(a.text.isEmpty());
        EXPECT_FALSE(ids.contains(id)) << "ids are unique";
        EXPECT_FALSE(isContainer(id));
        ids.insert(id);
        // A parent is a container or a menu of the table that comes before the entry.
        const QString parent = QString::fromLatin1(a.parent);
        EXPECT_TRUE(isContainer(parent) || menus.contains(parent)) << "parent " << a.parent;
        const bool inTools = parent == QLatin1String(MainAction::ToolPanel);
        if (a.kind == MainAction::Menu) {
            menus.insert(id);
            EXPECT_FALSE(a.handler) << "a menu only opens";
            EXPECT_FALSE(inTools);
        } else {
            EXPECT_NE(bool(a.handler), kNotConnectedYet.contains(id)) << "a handler, or listed as not connected";
        }
        EXPECT_EQ(inTools, a.icon != QStyle::SP_CustomBase) << "tool buttons, and only they, have an icon";
    }
    for (const QString &id : kNotConnectedYet)
        EXPECT_TRUE(ids.contains(id)) << id.toStdString();
}

// Every entry of the menu bar and its menus has one access key of its own within its menu; the context menu keeps
// its captions without any. No two entries share a shortcut, and the usual ones sit on their commands.
TEST(MainActionTable, AccessKeysAndShortcutsDoNotCollide)
{
    QHash<QString, QString> placeOf;    // entry -> the container at the root of its parents
    QHash<QString, QString> keysOfMenu; // parent -> access keys of its entries so far
    QHash<QKeySequence, QString> shortcuts;
    for (const MainAction &a : mainActionTable()) {
        const QString id = QString::fromLatin1(a.id);
        const QString parent = QString::fromLatin1(a.parent);
        placeOf.insert(id, placeOf.value(parent, parent));
        SCOPED_TRACE(id.toStdString());
        const QString keys = accessKeys(a.text);
        const QString place = placeOf.value(id);
        if (place == QLatin1String(MainAction::MenuBar)) {
            ASSERT_EQ(keys.size(), 1) << a.text.toStdString();
            EXPECT_FALSE(keysOfMenu.value(parent).contains(keys))
                << "access key " << keys.toStdString() << " twice in " << a.parent;
            keysOfMenu[parent] += keys;
        } else if (place == QLatin1String(MainAction::ContextMenu)) {
            EXPECT_TRUE(keys.isEmpty()) << a.text.toStdString();
        }
        if (!a.shortcut.isEmpty()) {
            EXPECT_FALSE(shortcuts.contains(a.shortcut))
                << a.shortcut.toString().toStdString() << " also on " << shortcuts.value(a.shortcut).toStdString();
            shortcuts.insert(a.shortcut, id);
        }
    }
    const struct
    {
        const char *id;
        QKeySequence shortcut;
    } usual[] = {
        {"mnuNew", QKeySequence(Qt::CTRL | Qt::Key_N)},
        {"mnuOpen", QKeySequence(Qt::CTRL | Qt::Key_O)},
        {"mnuSave", QKeySequence(Qt::CTRL | Qt::Key_S)},
        {"mnuSaveAs", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)},
        {"mnuPrintZeugnis", QKeySequence(Qt::CTRL | Qt::Key_P)},
        {"mnuBeenden", QKeySequence(Qt::CTRL | Qt::Key_Q)},
        {"mnuAnleitung", QKeySequence(Qt::Key_F1)},
    };
    for (const auto &u : usual)
        EXPECT_EQ(shortcuts.value(u.shortcut), QString::fromLatin1(u.id)) << u.shortcut.toString().toStdString();
}

TEST(MainActionTable, WindowIsBuiltInTableOrder)
{
    Window f;
    EXPECT_EQ(builtItems(f.w.menuBar()->actions()), expectedItems(QString::fromLatin1(MainAction::MenuBar)));
    EXPECT_EQ(builtItems(f.w.pmnuListe->actions()), expectedItems(QString::fromLatin1(MainAction::ContextMenu)));
    QStringList tools;
    QLayout *layout = f.w.findChild<QWidget *>(QStringLiteral("pnTools"))->layout();
    for (int i = 0; i < layout->count(); ++i) {
        QWidget *c = layout->itemAt(i)->widget();
        if (!c || c == f.w.lbPortable)
            continue;
        auto *b = qobject_cast<QToolButton *>(c);
        tools << (b ? b->text() : QStringLiteral("-"));
    }
    EXPECT_EQ(tools, expectedItems(QString::fromLatin1(MainAction::ToolPanel)));

    for (const MainAction &a : mainActionTable()) {
        const QString id = QString::fromLatin1(a.id);
        SCOPED_TRACE(id.toStdString());
        if (a.kind == MainAction::Menu) {
            EXPECT_EQ(builtItems(f.w.menu(id)->actions()), expectedItems(id));
        } else if (QLatin1String(a.parent) == QLatin1String(MainAction::ToolPanel)) {
            EXPECT_EQ(f.w.toolButton(id)->toolTip(), a.toolTip);
        } else {
            EXPECT_EQ(f.w.action(id)->text(), a.text);
            EXPECT_EQ(f.w.action(id)->shortcut(), a.shortcut);
        }
    }
}

// The state the rules read: the page shown decides the table rules, the table's shape the pupil rules.
TEST(MainActionTable, StateFollowsDocumentAndPage)
{
    Window f;
    f.load(-1);
    MainActionState s = f.w.actionState();
    EXPECT_FALSE(s.tableShown);
    EXPECT_FALSE(s.hasPupils);
    EXPECT_FALSE(s.hasPupilColumns);
    EXPECT_FALSE(s.hasFile);

    f.load(0);
    s = f.w.actionState();
    EXPECT_TRUE(s.tableShown);
    EXPECT_FALSE(s.hasPupils);
    EXPECT_TRUE(s.hasPupilColumns);

    f.load(2, QStringLiteral("/daten/Klasse 5a.zon"));
    s = f.w.actionState();
    EXPECT_TRUE(s.tableShown && s.hasPupils && s.hasPupilColumns && s.hasFile);
    EXPECT_TRUE(MainActionState::of(f.w.document(), true, QString(), FirstSubjectCol, FirstPupilRow).gradeCell);
    EXPECT_FALSE(MainActionState::of(f.w.document(), true, QString(), spName, FirstPupilRow).gradeCell);
    EXPECT_FALSE(MainActionState::of(f.w.document(), true, QString(), FirstSubjectCol, rowBeschreibung).gradeCell);
    // The help page shown over a class: the commands of the table page go, the pupil rules stay.
    s = MainActionState::of(f.w.document(), false, QString(), FirstSubjectCol, FirstPupilRow);
    EXPECT_FALSE(s.tableShown);
    EXPECT_TRUE(s.hasPupils);
}

TEST(MainActionTable, RulesFollowTheDocumentState)
{
    Window f;
    enum Effect { Enabled, Visible };
    const struct
    {
        const char *id;
        Effect effect;
        bool noTable, noPupils, pupils;
    } rules[] = {
        {"mnuSave", Enabled, false, true, true},         {"mnuSaveAs", Enabled, false, true, true},
        {"btSave", Visible, false, true, true},          {"btSchueler", Visible, false, true, true},
        {"mnuDateiInfo", Visible, false, false, true},   {"mnuSchuelerEdit", Enabled, false, false, true},
        {"mnuVersetzung", Enabled, false, false, true},  {"mnuEintragAlle", Enabled, false, false, true},
        {"mnuSortieren", Enabled, false, false, true},   {"mnuFachEdit", Enabled, false, true, true},
        {"mnuZeugnisdaten", Enabled, false, true, true}, {"mnuDatenaustausch", Enabled, false, true, true},
        {"mnuImportExport", Enabled, false, true, true}, {"mnuDrucken", Visible, false, false, true},
        {"btZeugnisdaten", Visible, false, false, true}, {"btPrint", Visible, false, false, true},
        {"btListen", Visible, false, false, true},       {"btDatenaustausch", Visible, false, false, true},
        {"mnuNew", Enabled, true, true, true},           {"btOpen", Visible, true, true, true},
        {"mnuPrintZeugnis", Enabled, true, true, true},
    };
    auto state = [&](const QString &id, Effect effect) {
        if (f.w.findChild<QToolButton *>(id))
            return effect == Enabled ? f.w.toolButton(id)->isEnabled() : f.w.toolButton(id)->isVisibleTo(&f.w);
        if (f.w.findChild<QMenu *>(id)) // a submenu is enabled as a whole and shown through its menu action
            return effect == Enabled ? f.w.menu(id)->isEnabled() : f.w.menu(id)->menuAction()->isVisible();
        return effect == Enabled ? f.w.action(id)->isEnabled() : f.w.action(id)->isVisible();
    };
    const struct
    {
        int pupils;
        const char *file;
    } states[] = {{-1, ""}, {0, ""}, {3, "/daten/Klasse 5a.zon"}};
    for (int i = 0; i < 3; ++i) {
        f.load(states[i].pupils, QString::fromLatin1(states[i].file));
        SCOPED_TRACE(states[i].pupils);
        for (const auto &r : rules) {
            const bool expected = i == 0 ? r.noTable : i == 1 ? r.noPupils : r.pupils;
            EXPECT_EQ(state(QString::fromLatin1(r.id), r.effect), expected) << r.id;
        }
        for (const QString &id : kNotConnectedYet)
            EXPECT_FALSE(f.w.findChild<QToolButton *>(id) ? f.w.toolButton(id)->isEnabled()
                                                          : f.w.action(id)->isEnabled())
                << id.toStdString();
    }
}

// The handlers reach their commands: each sort item sorts by its own columns.
TEST(MainActionTable, SortItemsRunTheirOwnSort)
{
    Window f;
    f.load(3);
    const struct
    {
        const char *id;
        QStringList names;
    } sorts[] = {
        {"mnuSortName", {"Albers", "Busch", "Meier"}},
        {"mnuSortGeschlechtName", {"Busch", "Albers", "Meier"}},
        {"mnuSortKlasseName", {"Meier", "Albers", "Busch"}},
        {"mnuSortKlasseGeschlechtName", {"Meier", "Busch", "Albers"}},
    };
    for (const auto &sort : sorts) {
        f.w.action(QString::fromLatin1(sort.id))->trigger();
        QStringList names;
        for (int row = FirstPupilRow; row < f.w.document().table().rowCount(); ++row)
            names << f.w.document().GetCell(spName, row);
        EXPECT_EQ(names, sort.names) << sort.id;
    }
    EXPECT_TRUE(f.w.document().GradeFileModified());
}
