/*
 * Builds and runs the main window: the title panel, a stacked pair of pages (grade table or help
 * text), the status bar and the menus, with the grid view wired to the grade document and the
 * table rules. Menu items, tool buttons and context-menu entries come from the action table in
 * three passes (menu bar, tool panel, context menu). Each built entry is indexed by id, and its
 * enabled and visible states are recomputed from a MainActionState snapshot. Every command passes
 * through runAction, which first stores the cell being edited. UpdateDisplay is the central
 * refresh of page, title, labels, current cell, action states and status texts; the event filter
 * routes mouse and key events on the status bar, print button, table body and half-year label to
 * the command objects.
 */
#include "mainwindow/fmain.h"

#include "base/UiService.h"
#include "core/KVProg.h"
#include "core/KVSettings.h"
#include "core/KVStartup.h"
#include "core/Kvdate.h"
#include "core/ProgramRestart.h"
#include "mainwindow/GradeTableSource.h"
#include "mainwindow/MainActionTable.h"
#include "mainwindow/StatusPanels.h"
#include "platform/grid/GridTableView.h"
#include "platform/grid/GridView.h"
#include "platform/ui/WindowPlacement.h"
#include "textmodules/TKVTextbausteine.h"
#include "textmodules/TextModuleMessages.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QMouseEvent>
#include <QStackedWidget>
#include <QStatusBar>
#include <QStyle>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>

namespace kv {

using namespace kv;

QString TfrmMain::productName()
{
    // The name comes from the program environment and is read on each call, so captions follow it.
    const QString name = Prog().ProductName;
    // An empty name or the generic default name falls back to the fixed caption.
    return name.isEmpty() || name == QStringLiteral("KVX-Programm") ? QStringLiteral("KVX Zensoria light") : name;
}

// The plain constructor always runs the start-up.
TfrmMain::TfrmMain(QWidget *parent) : TfrmMain(RunStartUp, parent) {}

TfrmMain::TfrmMain(StartMode mode, QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("frmMain"));
    // "[*]" marks where the toolkit shows "*" while setWindowModified(true) is in effect.
    setWindowTitle(productName() + QStringLiteral("[*]"));
    setMinimumSize(640, 350);
    resize(664, 463 + 60);
    QFont f(QStringLiteral("Arial"), 9);
    setFont(f);

    auto *central = new QWidget(this);
    central->setAutoFillBackground(true);
    QPalette pal = central->palette();
    pal.setColor(QPalette::Window, Qt::white);
    central->setPalette(pal);
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    setCentralWidget(central);

    // The menu bar is built first; tool-panel entries are built inside createToolPanel, because
    // they need m_toolPanel and its layout to exist.
    buildActions(MainAction::MenuBar);
    layout->addWidget(createToolPanel());

    auto *pnTop = new QWidget(central);
    pnTop->setObjectName(QStringLiteral("pnTop"));
    pnTop->setAutoFillBackground(true);
    QPalette tp = pnTop->palette();
    tp.setColor(QPalette::Window, QColor(0x2B, 0x57, 0x97));
    tp.setColor(QPalette::WindowText, Qt::white);
    pnTop->setPalette(tp);
    auto *topLayout = new QHBoxLayout(pnTop);
    topLayout->setContentsMargins(4, 4, 20, 4);
    lbProgName = new QLabel(QStringLiteral(" Zeugnisse"), pnTop);
    QFont title(QStringLiteral("Arial"), 14, QFont::Bold);
    lbProgName->setFont(title);
    lbHalbjahr = new QLabel(pnTop);
    QFont hj(QStringLiteral("Arial"), 11, QFont::Bold);
    lbHalbjahr->setFont(hj);
    lbHalbjahr->setCursor(Qt::PointingHandCursor);
    lbHalbjahr->installEventFilter(this);
    topLayout->addWidget(lbProgName);
    topLayout->addStretch(1);
    topLayout->addWidget(lbHalbjahr);
    layout->addWidget(pnTop);

    pgc = new QStackedWidget(central);
    pgDaten = new QWidget(pgc);
    auto *dl = new QVBoxLayout(pgDaten);
    dl->setContentsMargins(0, 0, 0, 0);
    sg = new GridView(pgDaten);
    sg->setObjectName(QStringLiteral("sg"));
    sg->setFixedColor(QColor(0xF4, 0xF3, 0xF0));
    dl->addWidget(sg);
    pgHilfe = new QWidget(pgc);
    auto *hl = new QVBoxLayout(pgHilfe);
    auto *help = new QLabel(pgHilfe);
    help->setAlignment(Qt::AlignCenter);
    help->setWordWrap(true);
    help->setText(QStringLiteral("<p style='font-size:20pt;color:#2B5797'><b>%1</b></p>"
                                 "<p style='font-size:11pt'>Legen Sie über <b>Neu</b> eine neue Notendatei an "
                                 "oder öffnen Sie über <b>Öffnen</b> eine vorhandene Notendatei.</p>")
                      .arg(productName().toHtmlEscaped()));
    hl->addWidget(help);
    pgc->addWidget(pgDaten);
    pgc->addWidget(pgHilfe);
    layout->addWidget(pgc, 1);
    createStatusBar();
    // The context menu must exist before its pass of buildActions, which adds the context-menu
    // root's entries to pmnuListe.
    pmnuListe = new QMenu(this);
    pmnuListe->setObjectName(QString::fromLatin1(MainAction::ContextMenu));
    buildActions(MainAction::ContextMenu);

    // The grade table: empty, "1"/"0" are the check-box values, fixed cells warm grey (red F4, green F3, blue F0).
    m_doc.table().clear();
    // The document's modified flag drives the "*" in the title through the "[*]" placeholder.
    connect(&m_doc, &GradeDocument::modifiedChanged, this, &QWidget::setWindowModified);
    // The source binds the document's table to the grid; the destructor detaches and frees it
    // explicitly.
    m_source = std::make_unique<GradeTableSource>(m_doc.table(), sg);
    connectGrid();

    // Registers this window as the global main-window hooks; the destructor clears them only while
    // they still point here.
    setMainWindowHooks(this);
    // Whenever the document replaces its table, column widths, fonts and title row are laid out
    // again.
    connect(&m_doc, &GradeDocument::tableReset, this, &TfrmMain::ApplyTableLayout);
    ui().setParentWidget(this);
    // Shows the empty state (help page, default title) before any file is opened.
    UpdateDisplay();
    // arguments().mid(1) drops the program path, so FormCreate sees only the parameters; NoStartUp
    // leaves the window empty.
    if (mode == RunStartUp)
        FormCreate(QCoreApplication::arguments().mid(1));
}

TfrmMain::~TfrmMain()
{
    // Checking for this first keeps a registration made by another window.
    if (mainWindowHooks() == this)
        setMainWindowHooks(nullptr);
    if (ui().parentWidget() == this)
        ui().setParentWidget(nullptr);
    // The grid outlives the document members while the window base class is torn down.
    sg->setHooks({});
    // The grid is detached before the source is freed, so it cannot read a destroyed source.
    sg->setSource(nullptr);
    m_source.reset();
}

// ---------------------------------------------------------------------------------------------------------
// Construction of the tool panel, status bar, menus and grid connections

QWidget *TfrmMain::createToolPanel()
{
    // Must be set before buildActions(ToolPanel), which adds its buttons and separators to this
    // panel's layout.
    m_toolPanel = new QWidget(this);
    m_toolPanel->setObjectName(QString::fromLatin1(MainAction::ToolPanel));
    auto *layout = new QHBoxLayout(m_toolPanel);
    layout->setContentsMargins(4, 2, 10, 2);
    layout->setSpacing(2);
    buildActions(MainAction::ToolPanel);
    // The stretch after the buttons pushes the portable label to the right edge.
    layout->addStretch(1);
    lbPortable = new QLabel(QStringLiteral("USB-Stick-Version"), m_toolPanel);
    lbPortable->hide();
    layout->addWidget(lbPortable);
    // Other mouse buttons than the left one on "Zeugnis" ask for the report data first.
    m_btPrint = toolButton(QStringLiteral("btPrint"));
    // The filter lets eventFilter handle other mouse buttons than the left one on this button.
    m_btPrint->installEventFilter(this);
    return m_toolPanel;
}

void TfrmMain::createStatusBar()
{
    m_statusPanels = new StatusPanels(statusBar());
    statusBar()->addWidget(m_statusPanels, 1);
    // Each panel gets the filter, so a double click anywhere on the status bar reaches
    // eventFilter.
    for (int i = 0; i < StatusPanels::PanelCount; ++i)
        m_statusPanels->panel(i)->installEventFilter(this);
    statusBar()->installEventFilter(this);
}

// Each call scans the whole table, but only creates widgets for entries whose root container is
// `place`.
void TfrmMain::buildActions(const char *place)
{
    // Each entry's place is the container at the root of its parents; parents come before their entries.
    QHash<QString, QString> placeOf;
    for (const MainAction &entry : mainActionTable()) {
        const QString id = QString::fromLatin1(entry.id);
        const QString parent = QString::fromLatin1(entry.parent);
        // Roots map to themselves through the default value: for a menu A under the menu bar, then
        // an item B under A, placeOf[A] = MenuBar and placeOf[B] = placeOf[A] = MenuBar. A parent
        // listed after its child is unknown yet, so the child's place becomes the parent's id and
        // it matches no pass.
        placeOf.insert(id, placeOf.value(parent, parent));
        if (placeOf.value(id) != QLatin1String(place))
            continue;
        BuiltAction built;
        built.entry = &entry;
        // Direct children of the tool panel become tool buttons, optionally preceded by a sunken
        // vertical line.
        if (parent == QLatin1String(MainAction::ToolPanel)) {
            if (entry.separatorBefore) {
                auto *sep = new QFrame(m_toolPanel);
                sep->setFrameShape(QFrame::VLine);
                sep->setFrameShadow(QFrame::Sunken);
                m_toolPanel->layout()->addWidget(sep);
                built.separator = sep;
            }
            auto *b = new QToolButton(m_toolPanel);
            b->setObjectName(id);
            b->setText(entry.text);
            b->setIcon(style()->standardIcon(entry.icon));
            b->setIconSize(QSize(24, 24));
            b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
            b->setAutoRaise(true);
            b->setMinimumWidth(64);
            if (!entry.toolTip.isEmpty())
                b->setToolTip(entry.toolTip);
            if (entry.handler)
                connect(b, &QToolButton::clicked, this, [this, &entry] { runAction(entry); });
            else
                b->setEnabled(false);
            m_toolPanel->layout()->addWidget(b);
            built.button = b;
        } else {
            QMenu *container = nullptr;
            // The context-menu root adds into pmnuListe, the menu-bar root adds straight to the
            // menu bar, and any other parent is a submenu looked up by id, which must already be
            // built in this pass.
            if (parent == QLatin1String(MainAction::ContextMenu))
                container = pmnuListe;
            else if (parent != QLatin1String(MainAction::MenuBar))
                container = menu(parent);
            if (container && entry.separatorBefore)
                container->addSeparator();
            if (entry.kind == MainAction::Menu) {
                built.menu = container ? container->addMenu(entry.text) : menuBar()->addMenu(entry.text);
                built.menu->setObjectName(id);
                // A submenu also records its menu action, so action(id) and the visibility rules
                // work for submenus too.
                built.action = built.menu->menuAction();
            } else {
                built.action = container ? container->addAction(entry.text) : menuBar()->addAction(entry.text);
                built.action->setObjectName(id);
                if (!entry.shortcut.isEmpty())
                    built.action->setShortcut(entry.shortcut);
                if (entry.handler)
                    connect(built.action, &QAction::triggered, this, [this, &entry] { runAction(entry); });
                else
                    built.action->setEnabled(false);
            }
        }
        // Maps the id to its index in m_built; a repeated id would point to the later entry.
        m_builtById.insert(id, int(m_built.size()));
        m_built.append(built);
    }
}

void TfrmMain::runAction(const MainAction &entry)
{
    // Commands read, print, export or lay out the table: a grade still in its editor would be missed, or dropped
    // when the table is shown anew.
    if (sg->commitEdit())
        entry.handler(*this);
}

void TfrmMain::connectGrid()
{
    // Info cells are painted in the tooltip background colour of the current palette.
    m_rules.setInfoBackground(QToolTip::palette().color(QPalette::ToolTipBase));
    GridHooks hooks;
    hooks.cellStyle = [this](int col, int row, GridCellStyle &style) { m_rules.cellStyle(col, row, style); };
    // The grid hands column first, the rules take the row first.
    hooks.canEdit = [this](int col, int row) { return m_rules.canEditCell(row, col); };
    hooks.editorKind = [this](int col, int) { return m_rules.editorKind(col); };
    hooks.validate = [this](int col, int, QString &value, GridNotice &notice) {
        const bool valid = m_rules.validateCell(col, value, notice);
        // The status bar is refreshed after each check so its texts match the value just
        // validated.
        UpdateStatusBar();
        return valid;
    };
    sg->setHooks(hooks);
    connect(sg, &GridView::currentCellChanged, this, [this] { UpdateStatusBar(); });
    // Every stored cell edit marks the file as changed.
    connect(sg, &GridView::cellEdited, this, [this] {
        m_doc.setModified(true);
        UpdateStatusBar();
    });
    connect(sg, &GridView::keyTyped, this, [this](const QString &text) {
        // Keys that reach the table while the text-field editor opens belong to that editor.
        if (m_tableCommands.typeIntoTextEditor(text))
            return;
        m_tableCommands.EditTextCell(text);
        m_doc.setModified(true);
    });
    sg->bodyView()->installEventFilter(this); // Enter and F2 open a text cell's editor
    // A double click goes to the table commands, which decide per cell what it opens.
    connect(sg, &GridView::cellDoubleClicked, this,
            [this](int col, int row) { m_tableCommands.sgDblClickCell(col, row); });
    connect(sg, &GridView::columnResized, this, [this] {
        // Hidden rows and pupil columns stay hidden whatever the user drags.
        for (int row : GradeTableRules::hiddenRows())
            m_doc.table().setRowHeight(row, 0);
        for (int col : GradeTableRules::hiddenColumns())
            m_doc.table().setColWidth(col, 0);
        // A narrower or wider column wraps its title onto more or fewer lines.
        sg->autoSizeTitleRow();
        // The widths are saved with the grade file: a column dragged wider or narrower is a change to keep.
        m_doc.setModified(true);
    });
    // Rows may be dragged taller or lower; rowResized below restores the hidden rows and the title
    // row.
    sg->setRowsResizable(true);
    connect(sg, &GridView::rowResized, this, [this] {
        // The header rows stay hidden and the title row fits its titles again; the heights are saved with the file.
        for (int row : GradeTableRules::hiddenRows())
            m_doc.table().setRowHeight(row, 0);
        sg->autoSizeTitleRow();
        m_doc.setModified(true);
    });
    // Sorting by a header reorders the pupils, a change to save, and the display is refreshed.
    connect(sg, &GridView::headerSorted, this, [this] {
        m_doc.setModified(true);
        UpdateDisplay();
    });
    // The subject order follows the titles dragged with the mouse; grades, marks and widths go with their column.
    sg->setColumnsMovableFrom(FirstSubjectCol);
    connect(sg, &GridView::columnMoved, this, [this](int from, int to) {
        // The row is read before the move, so the cursor can follow the moved column to its new
        // index `to` in the same row.
        const int row = m_doc.table().currentRow();
        m_doc.table().moveCol(from, to);
        m_doc.setModified(true);
        // The layout is applied again after the columns change places.
        ApplyTableLayout();
        UpdateDisplay();
        sg->setCurrentCell(to, row);
    });
    // A pupil dragged by the name to another place in the class: grades, marks and personal data go with the row.
    sg->setRowsMovableFrom(FirstPupilRow);
    connect(sg, &GridView::rowMoved, this, [this](int from, int to) {
        // The column is read before the move; the cursor then stays in that column on the row's
        // new place `to`.
        const int col = sg->currentCol();
        m_doc.table().moveRow(from, to);
        m_doc.setModified(true);
        UpdateDisplay();
        sg->setCurrentCell(col, to);
    });
    connect(sg, &GridView::contextMenuRequested, this, [this](int col, int row, const QPoint &pos) {
        // Action states are computed for the clicked cell, not the current one, before the menu
        // opens at the given position.
        pmnuListePopup(col, row);
        pmnuListe->popup(pos);
    });
}

// ---------------------------------------------------------------------------------------------------------
// Actions

QAction *TfrmMain::action(const QString &id) const
{
    // An unknown id, or an id that was built as a tool button only, ends the program with qFatal.
    const int i = m_builtById.value(id, -1);
    if (i < 0 || !m_built[i].action)
        qFatal("TfrmMain: no menu action \"%s\"", qPrintable(id));
    return m_built[i].action;
}

QMenu *TfrmMain::menu(const QString &id) const
{
    const int i = m_builtById.value(id, -1);
    if (i < 0 || !m_built[i].menu)
        qFatal("TfrmMain: no menu \"%s\"", qPrintable(id));
    return m_built[i].menu;
}

QToolButton *TfrmMain::toolButton(const QString &id) const
{
    const int i = m_builtById.value(id, -1);
    if (i < 0 || !m_built[i].button)
        qFatal("TfrmMain: no tool button \"%s\"", qPrintable(id));
    return m_built[i].button;
}

MainActionState TfrmMain::actionState() const
{
    // The snapshot holds the document, whether the table page is shown, the last file name and the
    // current cell.
    return MainActionState::of(m_doc, !helpPageShown(), Prog().LastFile, sg->currentCol(), sg->currentRow());
}

void TfrmMain::updateActionStates()
{
    updateActionStates(actionState());
}

void TfrmMain::updateActionStates(const MainActionState &state)
{
    for (const BuiltAction &built : std::as_const(m_built)) {
        const MainAction &entry = *built.entry;
        // Entries without an enabled rule keep the state buildActions gave them.
        if (entry.enabled) {
            // A rule alone cannot enable an item: it also needs a handler, except for submenus,
            // which only open their items.
            const bool enabled = entry.enabled(state) && (entry.handler || entry.kind == MainAction::Menu);
            if (built.menu) // the whole submenu, its own items keep their state
                built.menu->setEnabled(enabled);
            else if (built.button)
                built.button->setEnabled(enabled);
            else
                built.action->setEnabled(enabled);
        }
        if (entry.visible) {
            const bool visible = entry.visible(state);
            if (built.button) {
                built.button->setVisible(visible);
                // The separator before a tool button hides and shows with it.
                if (built.separator)
                    built.separator->setVisible(visible);
            } else {
                // For a submenu this is its menu action, so the whole submenu hides.
                built.action->setVisible(visible);
            }
        }
    }
}

void TfrmMain::pmnuListePopup()
{
    pmnuListePopup(sg->currentCol(), sg->currentRow());
}

void TfrmMain::pmnuListePopup(int col, int row)
{
    updateActionStates(MainActionState::of(m_doc, !helpPageShown(), Prog().LastFile, col, row));
}

// ---------------------------------------------------------------------------------------------------------
// Hooks into the command areas

void TfrmMain::PrintZeugnis(int row)
{
    m_reportCommands.PrintZeugnis(row);
}

bool TfrmMain::EditZeugnisdaten()
{
    return m_classDataCommands.EditZeugnisdaten();
}

void TfrmMain::FillTextColumn(int col, const QString &heading)
{
    m_tableCommands.FillTextColumn(col, heading);
}

bool TfrmMain::eventFilter(QObject *object, QEvent *event)
{
    // A double click on the status bar or on any of its panels opens the table adjustment, and the
    // event is consumed.
    if (event->type() == QEvent::MouseButtonDblClick &&
        (object == statusBar() || (object->parent() == m_statusPanels && object->isWidgetType()))) {
        m_tableCommands.pmnuTabelleAnpassenClick();
        return true;
    }
    if (object == m_btPrint && event->type() == QEvent::MouseButtonRelease) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        // Left-button releases fall through, so the button's normal click still runs; other
        // buttons are consumed here.
        if (mouse->button() != Qt::LeftButton) {
            // Only a release over the button counts; a release dragged off the button does
            // nothing.
            if (m_btPrint->rect().contains(mouse->position().toPoint()))
                m_reportCommands.btPrintMouseUp(mouse->button());
            return true;
        }
    }
    // Only while no editor is open: Enter in an open editor stores its value as usual.
    if (event->type() == QEvent::KeyPress && sg && object == sg->bodyView() && !sg->isEditing()) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Only pupil rows of text-field columns open the text editor; other cells keep the normal
        // key handling.
        if ((key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_F2) && sg->currentRow() >= FirstPupilRow &&
            m_doc.FieldKind(sg->currentCol()) == faTextfeld) {
            m_tableCommands.EditTextCell();
            return true;
        }
    }
    if (object == lbHalbjahr && event->type() == QEvent::MouseButtonRelease) {
        // A click on the half-year label leads to the report data, as the " Formular" button does: the left
        // button, released over the label.
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton && lbHalbjahr->rect().contains(mouse->position().toPoint()))
            m_reportCommands.btZeugnisdatenClick();
        // Every mouse release on the label is consumed, also those of other buttons.
        return true;
    }
    return QMainWindow::eventFilter(object, event);
}

// ---------------------------------------------------------------------------------------------------------
// Start and shutdown

void TfrmMain::FormCreate(const QStringList &arguments)
{
    TKVProg &prog = Prog();
    // The caption is set again because the program environment, and so productName, may differ now
    // from when the constructor ran.
    setWindowTitle(productName() + QStringLiteral("[*]"));
    // Default column widths are set before MainFormCreateSettings runs.
    m_doc.DefaultWidthNote = 35;
    m_doc.DefaultWidthText = 50;
    m_doc.DefaultWidthFach = 120;
    m_doc.DefaultWidthKurs = 50;
    // Today's school year and half-year are the values of a new file until a grade file is opened.
    m_doc.Schuljahr = SchoolYearText(today());
    m_doc.Halbjahr = HalfYearOf(today());
    m_doc.table().clear();

    // Marker, window placement, program folder, settings, data and forms folders, report header file.
    RestoreWindowPlacement(this, WindowPlacementReader(PlacementKey()));
    MainFormCreateSettings(m_doc);
    Textbausteine().FileName = prog.DataDir() + QStringLiteral("textbausteine.tbs");
    TextModuleMessages::show(Textbausteine().LoadFromFile());
    fileCommands().setOpenDialogFolder(InitialDialogFolder());

    // The chosen file name is stored as the last file whether or not it is opened below.
    prog.LastFile = StartGradeFile(arguments, prog.LastFile);
    const QString ext = QFileInfo(prog.LastFile).suffix().toLower();
    // Only these suffixes are opened, compared in lower case: "Klasse.ZON" gives "zon" and opens;
    // any other suffix leaves the window on its empty state.
    if (!prog.LastFile.isEmpty() &&
        (ext == QStringLiteral("zon") || ext == QStringLiteral("xml") || ext == QStringLiteral("zonx")))
        m_documentCommands.OpenGradeFile(prog.LastFile);

    // UpdateDisplay chooses the page again from the table size, so the second call keeps the help
    // page only when the table is still too small for data.
    UpdateDisplay();
    if (prog.LastFile.isEmpty())
        pgc->setCurrentWidget(pgHilfe);
    UpdateDisplay();

    // When the update check is offered and accepted, the updates command runs during start-up.
    if (OfferUpdateCheck(m_doc))
        m_extraCommands.mnuUpdatesClick();
}

void TfrmMain::EndForRestart()
{
    // close() goes through closeEvent: the open edit is stored and the save question is asked; a
    // refusal keeps the window and postpones the update.
    if (!close()) {
        ProgramRestart::cancel();
        ui().messageBox(QStringLiteral("Das Update ist installiert. Die neue Version wird beim nächsten "
                                       "Programmstart verwendet."),
                        productName(), ButtonOk, DialogIcon::Information);
        return;
    }
    // Set before exit so the caller can skip the message loop when this runs during start-up.
    m_endedForRestart = true;
    if (!ProgramRestart::startRequested())
        ui().messageBox(QStringLiteral("Das Programm konnte nicht neu gestartet werden. Bitte starten Sie es "
                                       "selbst neu."),
                        productName(), ButtonOk, DialogIcon::Warning);
    // Ends the message loop when it runs; before it runs, the caller sees endedForRestart() and skips it.
    QCoreApplication::exit(0);
}

bool TfrmMain::FormCloseQuery()
{
    return fileCommands().ConfirmSaveChanges();
}

void TfrmMain::FormClose()
{
    MainFormCloseSettings(m_doc);
    SaveWindowPlacement(this, WindowPlacementWriter(PlacementKey()));
}

void TfrmMain::closeEvent(QCloseEvent *event)
{
    // The edit is stored first, so a value still being typed counts in the save question; a
    // refused value or a cancelled question keeps the window open.
    if (!sg->commitEdit() || !FormCloseQuery()) {
        event->ignore();
        return;
    }
    // Settings and window placement are saved only when the close is accepted.
    FormClose();
    event->accept();
}

// ---------------------------------------------------------------------------------------------------------
// Display

void TfrmMain::ApplyTableLayout()
{
    GradeTable &t = m_doc.table();
    // A font size below 6 is raised to 6 and kept in the document: 4 becomes 6.
    if (m_doc.FontSizeNoten < 6)
        m_doc.FontSizeNoten = 6;
    sg->setFontSize(m_doc.FontSizeNoten);
    // An empty table gets only a refresh; the layout steps below need its columns.
    if (t.colCount() == 0 || t.rowCount() == 0) {
        sg->refresh();
        return;
    }
    m_doc.ApplyBasicLayout();
    if (t.colCount() > spKlasse) {
        // The class column is sized without its header text, so the title cannot widen it, then
        // the text is put back.
        const QString header = t.text(spKlasse, rowFeldname);
        t.setText(spKlasse, rowFeldname, QString());
        sg->autoSizeColumn(spKlasse);
        t.setText(spKlasse, rowFeldname, header);
    }
    if (t.colCount() > spSchueler) {
        sg->autoSizeColumn(spSchueler);
        // After the auto size, the pupil column is held between 180 and 250: a width of 300
        // becomes 250, one of 120 becomes 180.
        sg->setColumnWidth(spSchueler, qBound(180, t.colWidth(spSchueler), 250));
    }
    if (t.colCount() > spGeburtstag)
        sg->autoSizeColumn(spGeburtstag);
    // The title row is sized last, after all column widths are final, since its wrapping depends
    // on them.
    sg->autoSizeTitleRow();
    sg->refresh();
}

bool TfrmMain::helpPageShown() const
{
    return pgc->currentWidget() == pgHilfe;
}

void TfrmMain::UpdateDisplay()
{
    GradeTable &t = m_doc.table();
    // A table counts as present with any pupil row or with at least the pupil columns.
    const bool hasTable = t.rowCount() > FirstPupilRow || t.colCount() >= PupilColumnCount;
    pgc->setCurrentWidget(hasTable ? pgDaten : pgHilfe);
    const bool daten = !helpPageShown();
    // "[*]" is where the toolkit shows the unsaved state ("*") that the document's modified signal sets; a "[*]"
    // in a file name is doubled so it stays text.
    if (!daten) {
        setWindowTitle(productName() + QStringLiteral("[*]"));
    } else {
        QString name = QFileInfo(Prog().LastFile).fileName();
        name.replace(QStringLiteral("[*]"), QStringLiteral("[*][*]"));
        setWindowTitle(productName() + QStringLiteral(" - Notendatei  [") +
                       (name.isEmpty() ? QStringLiteral("neu") : name) + QStringLiteral("[*]]"));
    }
    // Halbjahr 1 gives "1. Halbjahr  " followed by the school-year text.
    lbHalbjahr->setText(QString::number(m_doc.Halbjahr) + QStringLiteral(". Halbjahr  ") + m_doc.Schuljahr);
    // The fixed rows and columns are set to their standard counts before the current cell is
    // checked.
    t.applyStandardFixedCounts();
    // The first scrolling column is hidden: a cursor there moves to the first subject cell, so the status bar
    // and the keyboard have a visible cell to work on.
    if ((!sg->bodyView()->currentIndex().isValid() || sg->columnWidth(sg->currentCol()) == 0) &&
        t.rowCount() > FirstPupilRow && t.colCount() > FirstSubjectCol)
        sg->setCurrentCell(FirstSubjectCol, qMax(sg->currentRow(), FirstPupilRow));
    // With a teacher name, the title label shows it after " Zeugnisse".
    lbProgName->setText(m_doc.Lehrer.isEmpty() ? QStringLiteral(" Zeugnisse")
                                               : QStringLiteral(" Zeugnisse  ") + m_doc.Lehrer);
    sg->repaintCells();

    // Action states are recomputed after the page is chosen, since they depend on whether the
    // table is shown.
    updateActionStates();
    lbHalbjahr->setVisible(daten);
    UpdateStatusBar();
    // The portable label shows only when the program runs in portable mode.
    lbPortable->setVisible(Prog().Portable);
}

QString TfrmMain::statusText(int panel) const
{
    return m_statusPanels->text(panel);
}

void TfrmMain::setStatusText(int panel, const QString &text)
{
    m_statusPanels->setText(panel, text);
}

void TfrmMain::UpdateStatusBar()
{
    // The rules return one text per panel; the list must hold at least PanelCount entries, as each
    // is indexed.
    const QStringList texts = m_rules.statusTexts(sg->currentCol(), sg->currentRow(), !helpPageShown());
    for (int i = 0; i < StatusPanels::PanelCount; ++i)
        m_statusPanels->setText(i, texts[i]);
}

} // namespace kv
