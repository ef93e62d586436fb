#include "mainwindow/MainActionTable.h"

#include "mainwindow/ClassDataCommands.h"
#include "mainwindow/DocumentCommands.h"
#include "mainwindow/ExchangeCommands.h"
#include "mainwindow/ExtraCommands.h"
#include "mainwindow/PupilImportCommands.h"
#include "mainwindow/ReportCommands.h"
#include "mainwindow/TableCommands.h"
#include "mainwindow/fKVRTFMessageWPT.h"
#include "mainwindow/fmain.h"
#include "reports/fTBPreviewFR.h"
#include "textmodules/ui/TfrmTBTabelle.h"

namespace kv {

namespace {

using Handler = MainAction::Handler;

bool tableShown(const MainActionState &s)
{
    return s.tableShown;
}

bool hasPupils(const MainActionState &s)
{
    return s.hasPupils;
}

bool hasPupilColumns(const MainActionState &s)
{
    return s.hasPupilColumns;
}

bool hasFile(const MainActionState &s)
{
    return s.hasFile;
}

bool gradeCell(const MainActionState &s)
{
    return s.gradeCell;
}

// The command object of an area in the window the handler runs for.
template <class Area> Area &area(TfrmMain &w);
template <> DocumentCommands &area(TfrmMain &w)
{
    return w.documentCommands();
}
template <> TableCommands &area(TfrmMain &w)
{
    return w.tableCommands();
}
template <> ClassDataCommands &area(TfrmMain &w)
{
    return w.classDataCommands();
}
template <> ReportCommands &area(TfrmMain &w)
{
    return w.reportCommands();
}
template <> ExtraCommands &area(TfrmMain &w)
{
    return w.extraCommands();
}
template <> ExchangeCommands &area(TfrmMain &w)
{
    return w.exchangeCommands();
}
template <> PupilImportCommands &area(TfrmMain &w)
{
    return w.pupilImportCommands();
}

template <class Area> Handler run(void (Area::*command)())
{
    return [command](TfrmMain &w) { (area<Area>(w).*command)(); };
}

Handler makerPage(ExtraCommands::MakerPage page)
{
    return [page](TfrmMain &w) { w.extraCommands().mnuKVXInternetseiteClick(page); };
}

Handler sortBy(int item)
{
    return [item](TfrmMain &w) { w.tableCommands().mnuSortNameClick(item); };
}

// The context menu's remark codes write the first word of their caption.
MainAction remarkCode(const char *id, const QString &caption, bool separatorBefore = false)
{
    return {.id = id,
            .parent = MainAction::ContextMenu,
            .text = caption,
            .enabled = gradeCell,
            .handler = [caption](TfrmMain &w) { w.tableCommands().pmnuTGClick(caption); },
            .separatorBefore = separatorBefore};
}

MainAction mark(const char *id, const QString &caption, int value, bool separatorBefore = false)
{
    return {.id = id,
            .parent = MainAction::ContextMenu,
            .text = caption,
            .enabled = gradeCell,
            .handler = [value](TfrmMain &w) { w.tableCommands().pmnuAM1Click(value); },
            .separatorBefore = separatorBefore};
}

QList<MainAction> buildTable()
{
    constexpr auto Menu = MainAction::Menu;
    const char *const bar = MainAction::MenuBar;
    const char *const context = MainAction::ContextMenu;
    const char *const tools = MainAction::ToolPanel;
    return {
        // ---- Datei ----
        {.kind = Menu, .id = "mnuDatei", .parent = bar, .text = QStringLiteral("&Datei")},
        {.id = "mnuNew",
         .parent = "mnuDatei",
         .text = QStringLiteral("&Neue Notendatei anlegen"),
         .shortcut = QKeySequence(Qt::CTRL | Qt::Key_N),
         .handler = run(&DocumentCommands::mnuNewClick)},
        {.id = "mnuOpen",
         .parent = "mnuDatei",
         .text = QStringLiteral("Notendatei ö&ffnen..."),
         .shortcut = QKeySequence(Qt::CTRL | Qt::Key_O),
         .handler = run(&DocumentCommands::mnuOpenClick)},
        {.id = "mnuSave",
         .parent = "mnuDatei",
         .text = QStringLiteral("Notendatei &speichern"),
         .shortcut = QKeySequence(Qt::CTRL | Qt::Key_S),
         .enabled = tableShown,
         .handler = run(&DocumentCommands::mnuFileSaveClick)},
        {.id = "mnuSaveAs",
         .parent = "mnuDatei",
         .text = QStringLiteral("Notendatei speichern &unter..."),
         .shortcut = QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S),
         .enabled = tableShown,
         .handler = run(&DocumentCommands::mnuFileSaveAsClick)},
        {.id = "mnuDateiInfo",
         .parent = "mnuDatei",
         .text = QStringLiteral("Dateiinf&o"),
         .visible = hasFile,
         .handler = run(&DocumentCommands::pmnuDateiInfoClick)},
        {.kind = Menu,
         .id = "mnuDatenaustausch",
         .parent = "mnuDatei",
         .text = QStringLiteral("Daten&austausch"),
         .enabled = tableShown,
         .separatorBefore = true},
        {.id = "mnuExportXML",
         .parent = "mnuDatenaustausch",
         .text = QStringLiteral("Zeugnisnoten zur &Weitergabe in neue Notendatei speichern..."),
         .handler = run(&ExchangeCommands::mnuExportXMLClick)},
        {.id = "mnuImportNotendatei",
         .parent = "mnuDatenaustausch",
         .text = QStringLiteral("Zeugnisnoten aus anderer Notendatei &einlesen..."),
         .handler = run(&ExchangeCommands::mnuImportNotendateiClick)},
        {.kind = Menu,
         .id = "mnuImportExport",
         .parent = "mnuDatei",
         .text = QStringLiteral("Daten &importieren/exportieren"),
         .enabled = tableShown},
        {.id = "mnuSchnelleingabeSchueler",
         .parent = "mnuImportExport",
         .text = QStringLiteral("&Schnelleingabe Schülerdaten..."),
         .handler = run(&PupilImportCommands::mnuSchnelleingabeSchuelerClick)},
        {.id = "mnuImportDBase",
         .parent = "mnuImportExport",
         .text = QStringLiteral("Schülerstammdaten aus &dBase-Datei einlesen..."),
         .handler = run(&PupilImportCommands::mnuImportDBaseClick)},
        {.id = "mnuImportXML",
         .parent = "mnuImportExport",
         .text = QStringLiteral("Schülerstammdaten aus &XML-Datei einlesen..."),
         .handler = run(&PupilImportCommands::mnuImportXMLClick)},
        {.id = "mnuImportText",
         .parent = "mnuImportExport",
         .text = QStringLiteral("Schülerstammdaten aus &Textdatei einlesen..."),
         .handler = run(&PupilImportCommands::mnuImportTextClick)},
        {.id = "mnuExportDBase",
         .parent = "mnuImportExport",
         .text = QStringLiteral("Schülerstammdaten in dBase-Datei s&peichern..."),
         .handler = run(&PupilImportCommands::mnuExportDBFClick)},
        {.id = "DatenausVorhalbjahrbernehmen1",
         .parent = "mnuDatei",
         .text = QStringLiteral("Daten aus &Vorhalbjahr übernehmen..."),
         .handler =
             [](TfrmMain &) { ShowRTFInfo(QStringLiteral("RTF_InfoDatenAusVorjahr"), QStringLiteral(" Hilfe")); }},
        {.kind = Menu,
         .id = "mnuDrucken",
         .parent = "mnuDatei",
         .text = QStringLiteral("&Drucken"),
         .visible = hasPupils,
         .separatorBefore = true},
        {.id = "mnuPrintZeugnis",
         .parent = "mnuDrucken",
         .text = QStringLiteral("&Zeugnis..."),
         .shortcut = QKeySequence(Qt::CTRL | Qt::Key_P),
         .handler = run(&ReportCommands::btPrintClick)},
        {.id = "mnuPrintZeugnisAlle",
         .parent = "mnuDrucken",
         .text = QStringLiteral("Zeugnisse für &alle Schüler..."),
         .handler = run(&ReportCommands::mnuPrintZeugnisAlleClick)},
        {.id = "acPrint",
         .parent = "mnuDrucken",
         .text = QStringLiteral("Zensuren&tabelle..."),
         .handler = run(&ReportCommands::acPrintExecute)},
        {.id = "mnuPrintZeugnisdatenFach",
         .parent = "mnuDrucken",
         .text = QStringLiteral("Zeugnisdaten &Einzelfach..."),
         .handler = run(&ReportCommands::mnuPrintZeugnisdatenFachClick)},
        {.id = "mnuPrintListen",
         .parent = "mnuDrucken",
         .text = QStringLiteral("&Listen und Formulare..."),
         .handler = run(&ReportCommands::mnuPrintListenClick)},
        {.id = "mnuBeenden",
         .parent = "mnuDatei",
         .text = QStringLiteral("&Beenden"),
         .shortcut = QKeySequence(Qt::CTRL | Qt::Key_Q),
         .handler = [](TfrmMain &w) { w.close(); },
         .separatorBefore = true},

        // ---- Bearbeiten ----
        {.kind = Menu, .id = "mnuBearbeiten", .parent = bar, .text = QStringLiteral("&Bearbeiten")},
        {.id = "mnuSchuelerEdit",
         .parent = "mnuBearbeiten",
         .text = QStringLiteral("&Schülerdaten..."),
         .enabled = hasPupils,
         .handler = run(&ClassDataCommands::mnuSchuelerEditClick)},
        {.id = "mnuFachEdit",
         .parent = "mnuBearbeiten",
         .text = QStringLiteral("&Fächerliste..."),
         .enabled = hasPupilColumns,
         .handler = run(&ClassDataCommands::mnuFachEditClick)},
        {.id = "mnuZeugnisdaten",
         .parent = "mnuBearbeiten",
         .text = QStringLiteral("&Zeugnisdaten und Formularauswahl..."),
         .enabled = tableShown,
         .handler = run(&ClassDataCommands::mnuZeugnisdatenClick)},
        {.id = "mnuFormularEdit",
         .parent = "mnuBearbeiten",
         .text = QStringLiteral("Formulare &anpassen..."),
         .handler = run(&ClassDataCommands::mnuFormularEditClick),
         .separatorBefore = true},
        {.id = "mnuTextbausteine",
         .parent = "mnuBearbeiten",
         .text = QStringLiteral("&Textbausteinsammlung bearbeiten..."),
         .handler =
             [](TfrmMain &w) {
                 TfrmTBTabelle::setHelpHandler(&ShowRTFInfo);
                 TfrmTBTabelle::setPrintHandler(&kv::TfrmTBPreviewFR::PrintListe);
                 TfrmTBTabelle::EditSammlung(&w, w.normalGeometry());
             }},
        {.id = "mnuEintragAlle",
         .parent = "mnuBearbeiten",
         .text = QStringLiteral("&Eintrag für alle Schüler..."),
         .enabled = hasPupils,
         .handler = run(&TableCommands::mnuEintragAlleClick),
         .separatorBefore = true},
        {.id = "mnuVersetzung",
         .parent = "mnuBearbeiten",
         .text = QStringLiteral("Schüler &Versetzung..."),
         .enabled = hasPupils,
         .handler = run(&TableCommands::mnuVersetzungClick)},
        {.kind = Menu,
         .id = "mnuSortieren",
         .parent = "mnuBearbeiten",
         .text = QStringLiteral("Schüler so&rtieren nach"),
         .enabled = hasPupils},
        {.id = "mnuSortName", .parent = "mnuSortieren", .text = QStringLiteral("&Name"), .handler = sortBy(0)},
        {.id = "mnuSortGeschlechtName",
         .parent = "mnuSortieren",
         .text = QStringLiteral("&Geschlecht, Name"),
         .handler = sortBy(1)},
        {.id = "mnuSortKlasseName",
         .parent = "mnuSortieren",
         .text = QStringLiteral("&Klasse, Name"),
         .handler = sortBy(2)},
        {.id = "mnuSortKlasseGeschlechtName",
         .parent = "mnuSortieren",
         .text = QStringLiteral("Klasse, G&eschlecht, Name"),
         .handler = sortBy(3)},

        // ---- Hilfe ----
        {.kind = Menu, .id = "mnuHilfe", .parent = bar, .text = QStringLiteral("&Hilfe")},
        {.id = "mnuDesktopsymbol",
         .parent = "mnuHilfe",
         .text = QStringLiteral("Programm&symbol auf Desktop"),
         .handler = run(&ExtraCommands::mnuDesktopsymbolClick)},
        {.id = "mnuAnleitung",
         .parent = "mnuHilfe",
         .text = QStringLiteral("&Anleitung"),
         .shortcut = QKeySequence(Qt::Key_F1),
         .handler = run(&ExtraCommands::mnuAnleitungClick),
         .separatorBefore = true},
        {.id = "mnuKVXInternetseite",
         .parent = "mnuHilfe",
         .text = QStringLiteral("&Kuvel Software Internetseite"),
         .handler = makerPage(ExtraCommands::Internetseite)},
        {.id = "mnuKVXHilfeseite",
         .parent = "mnuHilfe",
         .text = QStringLiteral("Kuvel Software &Hilfeseite"),
         .handler = makerPage(ExtraCommands::Hilfeseite)},
        {.id = "mnuZusatzformulare",
         .parent = "mnuHilfe",
         .text = QStringLiteral("&Zusätzliche Zeugnisformulare"),
         .handler = makerPage(ExtraCommands::Zusatzformulare)},
        {.id = "mnuUpdates",
         .parent = "mnuHilfe",
         .text = QStringLiteral("&Updates..."),
         .handler = run(&ExtraCommands::mnuUpdatesClick),
         .separatorBefore = true},
        {.id = "acHelpInfo",
         .parent = "mnuHilfe",
         .text = QStringLiteral("&Info..."),
         .handler = run(&ExtraCommands::acHelpInfoExecute)},

        // ---- Context menu of the grade table ----
        {.id = "pmnuEintragAlle",
         .parent = context,
         .text = QStringLiteral("Eintrag für alle Schüler..."),
         .handler = run(&TableCommands::mnuEintragAlleClick)},
        {.id = "pmnuSpalteDelete",
         .parent = context,
         .text = QStringLiteral("Inhalte der gesamten Spalte löschen"),
         .handler = run(&TableCommands::pmnuSpalteDeleteClick)},
        {.id = "pmnuSchuelerEdit",
         .parent = context,
         .text = QStringLiteral("Schülerdaten bearbeiten..."),
         .handler = run(&ClassDataCommands::mnuSchuelerEditClick),
         .separatorBefore = true},
        {.id = "pmnuFachEdit",
         .parent = context,
         .text = QStringLiteral("Fachdaten bearbeiten..."),
         .handler = run(&ClassDataCommands::mnuFachEditClick)},
        {.id = "pmnuTabelleAnpassen",
         .parent = context,
         .text = QStringLiteral("Tabellenanzeige anpassen..."),
         .handler = run(&TableCommands::pmnuTabelleAnpassenClick)},
        remarkCode("pmnuTG", QStringLiteral("TG (teilgenommen)"), true),
        remarkCode("pmnuNT", QStringLiteral("NT (nicht teilgenommen)")),
        remarkCode("pmnuNE", QStringLiteral("NE (nicht erteilt)")),
        remarkCode("pmnuBF", QStringLiteral("BF (befreit)")),
        remarkCode("pmnuME", QStringLiteral("ME (mit Erfolg teilgenommen)")),
        remarkCode("pmnuSB", QStringLiteral("SB (s. Bemerkungen)")),
        mark("pmnuAM1", QStringLiteral("Anmerkung *1) - Fach im 1. Halbjahr"), 1, true),
        mark("pmnuAM2", QStringLiteral("Anmerkung *2) - Fach im 2. Halbjahr"), 2),
        mark("pmnuAM99", QStringLiteral("Anmerkung *) - s. Bemerkungen"), 99),
        mark("pmnuAM0", QStringLiteral("Anmerkungen entfernen"), 0),
        {.id = "pmnuPrintTabelle",
         .parent = context,
         .text = QStringLiteral("Zensurentabelle drucken..."),
         .handler = run(&ReportCommands::acPrintExecute),
         .separatorBefore = true},
        {.id = "pmnuPrintZeugnisdatenFach",
         .parent = context,
         .text = QStringLiteral("Zeugniseinträge Einzelfach (aktuelle Tabellenspalte)"),
         .handler = run(&ReportCommands::mnuPrintZeugnisdatenFachClick)},

        // ---- Tool panel ----
        {.id = "btNew",
         .parent = tools,
         .text = QStringLiteral("Neu"),
         .handler = run(&DocumentCommands::mnuNewClick),
         .icon = QStyle::SP_FileIcon},
        {.id = "btOpen",
         .parent = tools,
         .text = QStringLiteral("Öffnen"),
         .handler = run(&DocumentCommands::mnuOpenClick),
         .icon = QStyle::SP_DialogOpenButton},
        {.id = "btSave",
         .parent = tools,
         .text = QStringLiteral("Speichern"),
         .visible = tableShown,
         .handler = run(&DocumentCommands::mnuFileSaveClick),
         .icon = QStyle::SP_DialogSaveButton},
        {.id = "btSchueler",
         .parent = tools,
         .text = QStringLiteral("Schüler"),
         .visible = tableShown,
         .handler = run(&ClassDataCommands::mnuSchuelerEditClick),
         .icon = QStyle::SP_FileDialogDetailedView},
        {.id = "btZeugnisdaten",
         .parent = tools,
         .text = QStringLiteral(" Formular"),
         .visible = hasPupils,
         .handler = run(&ReportCommands::btZeugnisdatenClick),
         .icon = QStyle::SP_FileDialogInfoView},
        {.id = "btPrint",
         .parent = tools,
         .text = QStringLiteral("Zeugnis"),
         .visible = hasPupils,
         .handler = run(&ReportCommands::btPrintClick),
         .icon = QStyle::SP_FileDialogContentsView,
         .toolTip = QStringLiteral("Zeugnis für den aktuellen Schüler drucken\nEs wird das Formular verwendet,\n"
                                   "dass unter \"Zeugnisdaten\" ausgewählt ist.")},
        {.id = "btListen",
         .parent = tools,
         .text = QStringLiteral("Listen"),
         .visible = hasPupils,
         .handler = run(&ReportCommands::mnuPrintListenClick),
         .separatorBefore = true,
         .icon = QStyle::SP_FileDialogListView},
        {.id = "btDatenaustausch",
         .parent = tools,
         .text = QStringLiteral("Austausch"),
         // with the other pupil buttons; an empty grade file reads a colleague's pupils through the menu
         .visible = hasPupils,
         .handler = run(&ExchangeCommands::btDatenaustauschClick),
         .icon = QStyle::SP_BrowserReload},
    };
}

} // namespace

const QList<MainAction> &mainActionTable()
{
    static const QList<MainAction> table = buildTable();
    return table;
}

} // namespace kv
