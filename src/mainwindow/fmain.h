#pragma once
// The main window frame: owns the open grade file, shows it with title panel and status bar, builds menus and
// tool buttons from the action table, runs start and close, and owns one command object per area.
#include "core/GradeDocument.h"
#include "core/MainWindowHooks.h"
#include "mainwindow/ClassDataCommands.h"
#include "mainwindow/DocumentCommands.h"
#include "mainwindow/ExchangeCommands.h"
#include "mainwindow/ExtraCommands.h"
#include "mainwindow/GradeTableRules.h"
#include "mainwindow/MainActionState.h"
#include "mainwindow/PupilImportCommands.h"
#include "mainwindow/ReportCommands.h"
#include "mainwindow/TableCommands.h"

#include <QHash>
#include <QMainWindow>

#include <memory>

class QAction;
class QLabel;
class QMenu;
class QStackedWidget;
class QToolButton;

namespace kv {
class GradeTableSource;
class GridView;
class StatusPanels;
struct MainAction;

class TfrmMain : public QMainWindow, public kv::MainWindowHooks
{
    Q_OBJECT
public:
    enum StartMode { RunStartUp, NoStartUp };
    // Creates the window; with RunStartUp it then runs FormCreate with the program's parameters.
    explicit TfrmMain(QWidget *parent = nullptr);
    explicit TfrmMain(StartMode mode, QWidget *parent = nullptr);
    ~TfrmMain() override;

    // The start-up of the document side: settings, text modules, the grade file of the command line or the
    // last one, the update-check offer. arguments are the program's parameters without the program name.
    void FormCreate(const QStringList &arguments);
    // After an installed update: closes the window the usual way (save question, settings) and, once it is
    // closed, starts the new program and ends this one, also while the window is still being created (the
    // start-up update offer). When the teacher keeps the window open, the update waits for the next start.
    void EndForRestart();
    // The window was closed for a restart: the program must not run on (the caller skips the message loop).
    bool endedForRestart() const { return m_endedForRestart; }

    // ---- MainWindowHooks ----
    kv::GradeDocument &document() override { return m_doc; }
    void ApplyTableLayout() override;
    void UpdateDisplay() override;
    void PrintZeugnis(int row = -1) override;
    bool EditZeugnisdaten() override;
    void FillTextColumn(int col, const QString &heading) override;

    // ---- display ----
    void UpdateStatusBar();
    QString statusText(int panel) const;
    void setStatusText(int panel, const QString &text);
    kv::StatusPanels *statusPanels() const { return m_statusPanels; }
    bool helpPageShown() const;
    // The product name for captions, also where the program environment has none of its own.
    static QString productName();

    // ---- actions (ids as in the action table) ----
    QAction *action(const QString &id) const;
    QMenu *menu(const QString &id) const;
    QToolButton *toolButton(const QString &id) const;
    kv::MainActionState actionState() const;
    // Enables and shows every action, menu and tool button by its rules for the current state.
    void updateActionStates();
    void updateActionStates(const kv::MainActionState &state);
    // Prepares the context menu for the current cell, or for the cell it was opened on.
    void pmnuListePopup();
    void pmnuListePopup(int col, int row);

    // ---- the commands, one object per area ----
    kv::DocumentCommands &documentCommands() { return m_documentCommands; }
    kv::TableCommands &tableCommands() { return m_tableCommands; }
    kv::ClassDataCommands &classDataCommands() { return m_classDataCommands; }
    kv::ReportCommands &reportCommands() { return m_reportCommands; }
    kv::ExtraCommands &extraCommands() { return m_extraCommands; }
    kv::ExchangeCommands &exchangeCommands() { return m_exchangeCommands; }
    kv::PupilImportCommands &pupilImportCommands() { return m_pupilImportCommands; }
    kv::GradeFileCommands &fileCommands() { return m_documentCommands.gradeFiles(); }
    const kv::GradeTableRules &rules() const { return m_rules; }

    // Components named as in the window's design.
    kv::GridView *sg = nullptr;
    QStackedWidget *pgc = nullptr;
    QWidget *pgDaten = nullptr;
    QWidget *pgHilfe = nullptr;
    QLabel *lbProgName = nullptr;
    QLabel *lbHalbjahr = nullptr;
    QLabel *lbPortable = nullptr;
    QMenu *pmnuListe = nullptr;

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *object, QEvent *event) override;

private:
    // One built entry of the action table and what was made of it.
    struct BuiltAction
    {
        const kv::MainAction *entry = nullptr;
        QAction *action = nullptr;     // menu item, or the action of a submenu
        QMenu *menu = nullptr;         // a submenu
        QToolButton *button = nullptr; // a tool button
        QWidget *separator = nullptr;  // the tool panel's separator before the button
    };

    QWidget *createToolPanel();
    void createStatusBar();
    // Builds the entries of the action table placed in the menu bar, the tool panel or the context menu.
    void buildActions(const char *place);
    // Runs the command of a menu item, tool button or context-menu item once the value being typed in the grade
    // table is stored; a refused value keeps its cell and the command does not run.
    void runAction(const MainAction &entry);
    void connectGrid();
    bool FormCloseQuery();
    void FormClose();

    kv::GradeDocument m_doc;
    kv::GradeTableRules m_rules{m_doc};
    kv::DocumentCommands m_documentCommands{*this};
    kv::TableCommands m_tableCommands{*this};
    kv::ClassDataCommands m_classDataCommands{*this};
    kv::ReportCommands m_reportCommands{*this};
    kv::ExtraCommands m_extraCommands{*this};
    kv::ExchangeCommands m_exchangeCommands{*this};
    kv::PupilImportCommands m_pupilImportCommands{*this};
    std::unique_ptr<kv::GradeTableSource> m_source;
    QWidget *m_toolPanel = nullptr;
    QToolButton *m_btPrint = nullptr;
    QList<BuiltAction> m_built;
    QHash<QString, int> m_builtById;
    kv::StatusPanels *m_statusPanels = nullptr;
    bool m_endedForRestart = false;
};

} // namespace kv
