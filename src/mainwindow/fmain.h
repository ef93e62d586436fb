#pragma once
// The main window: owns the one open grade file (GradeDocument), shows it in the grade table, carries the
// menus, tool buttons, title panel and status bar, and implements the hooks through which the other parts of
// the program reach it (table layout, display refresh, report-data dialog, filling a text column).
#include "core/GradeDocument.h"
#include "core/MainWindowHooks.h"
#include "mainwindow/GradeFileCommands.h"
#include "mainwindow/DataDialogHooks.h"

#include <QMainWindow>
#include <QSet>

#include <functional>
#include <memory>

class QAction;
class QLabel;
class QMenu;
class QPrinter;
class QStackedWidget;
class QToolButton;

namespace kv {
class GradeTableSource;
class GridView;
class TfrmPreviewZeugnis;
} // namespace kv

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
    bool helpPageShown() const;

    // ---- commands ----
    void mnuSortNameClick(int item); // 0 Name, 1 Geschlecht/Name, 2 Klasse/Name, 3 Klasse/Geschlecht/Name
    void pmnuTabelleAnpassenClick();
    void sgDblClickCell(int col, int row);
    void EditTextCell();
    void pmnuTGClick(const QString &caption);
    void pmnuAM1Click(int mark);
    void pmnuListePopup();
    void mnuEintragAlleClick();
    void FillValueColumn(int col, const QString &value, const QString &heading);
    void pmnuSpalteDeleteClick();
    void mnuVersetzungClick();
    void PromoteClass(const QString &oldClass);
    void mnuSchuelerEditClick();
    void mnuFachEditClick();
    void mnuZeugnisdatenClick();
    void btZeugnisdatenClick();
    // The connections of the data dialogs to other windows (form choice, mail).
    kv::DataDialogHooks dataDialogHooks();
    void pmnuDateiInfoClick();
    void acHelpInfoExecute();
    void mnuDesktopsymbolClick();

    // ---- report printing ----
    // The current pupil's report (stores the value being typed first).
    void btPrintClick();
    // Another mouse button than the left one on "Zeugnis": the report data first, then the report.
    void btPrintMouseUp(Qt::MouseButton button);
    // The reports of all pupils in one print job, after a question and the printer choice.
    void mnuPrintZeugnisAlleClick();
    // The form for the pupil in this row: the pupil's own form (column 10, inside the forms folder) when it
    // exists, else the class form. Empty for a row that is no pupil row.
    QString reportFormFor(int row) const;

    // How a prepared report preview is shown (default: modally) and how the printer of the all-reports print is
    // chosen (default: the print dialog). Tests and embedders replace them; each setter returns the previous.
    using PreviewRunner = std::function<void(kv::TfrmPreviewZeugnis &preview, const QString &caption,
                                             const QString &formFile, kv::GradeDocument *grid, int row)>;
    using PrinterChooser = std::function<bool(QPrinter &printer)>;
    static PreviewRunner setPreviewRunner(PreviewRunner runner);
    static PrinterChooser setPrinterChooser(PrinterChooser chooser);
    // The new command: the save question, the subject-list choice, the empty table or the chosen list without
    // becoming the current file, today's school year and half-year, then the report data.
    void mnuNewClick();
    void mnuOpenClick();
    void mnuFileSaveClick();
    void mnuFileSaveAsClick();
    // Opens a grade file by its extension with a backup copy, then lays the table out.
    bool OpenGradeFile(const QString &fileName);
    kv::GradeFileCommands &fileCommands() { return m_files; }

    // ---- editing rules of the grade table ----
    bool sgCanEditCell(int row, int col) const;
    bool sgCellValidate(int col, int row, QString &value, QString &title, QString &text);

    // Components named as in the window's design.
    kv::GridView *sg = nullptr;
    QStackedWidget *pgc = nullptr;
    QWidget *pgDaten = nullptr;
    QWidget *pgHilfe = nullptr;
    QLabel *lbProgName = nullptr;
    QLabel *lbHalbjahr = nullptr;
    QLabel *lbPortable = nullptr;
    QMenu *pmnuListe = nullptr;

    QAction *mnuNew = nullptr;
    QAction *mnuOpen = nullptr;
    QAction *mnuSave = nullptr;
    QAction *mnuSaveAs = nullptr;
    QAction *mnuDateiInfo = nullptr;
    QMenu *mnuDatenaustausch = nullptr;
    QMenu *mnuImportExport = nullptr;
    QMenu *mnuDrucken = nullptr;
    QAction *mnuSchuelerEdit = nullptr;
    QAction *mnuFachEdit = nullptr;
    QAction *mnuZeugnisdaten = nullptr;
    QAction *mnuEintragAlle = nullptr;
    QAction *mnuVersetzung = nullptr;
    QMenu *mnuSortieren = nullptr;
    QList<QAction *> pmnuCodes; // the six remark codes
    QList<QAction *> pmnuMarks; // the four mark items

    QToolButton *btNew = nullptr;
    QToolButton *btOpen = nullptr;
    QToolButton *btSave = nullptr;
    QToolButton *btSchueler = nullptr;
    QToolButton *btZeugnisdaten = nullptr;
    QToolButton *btPrint = nullptr;
    QToolButton *btListen = nullptr;
    QToolButton *btDatenaustausch = nullptr;
    QWidget *sepListen = nullptr;

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *object, QEvent *event) override;

private:
    void createMenus();
    void createToolPanel();
    void createStatusBar();
    void createContextMenu();
    QAction *addCommand(QMenu *menu, const QString &text, void (TfrmMain::*handler)() = nullptr);
    void setActionEnabled(QAction *action, bool enabled);
    void setButtonVisible(QToolButton *button, bool visible);
    bool classFormExists() const;
    void showEngineTemplateMessage(const QString &form);
    bool FormCloseQuery();
    void FormClose();
    QString formsDir() const;
    int curCol() const;
    int curRow() const;

    kv::GradeDocument m_doc;
    kv::GradeFileCommands m_files{&m_doc};
    std::unique_ptr<kv::GradeTableSource> m_source;
    QLabel *m_panels[4] = {};
    QSet<QObject *> m_unconnected; // commands whose window belongs to a part not connected yet
    bool m_closing = false;
};
