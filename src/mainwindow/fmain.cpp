#include "mainwindow/fmain.h"

#include "core/CellValue.h"
#include "core/KVFile.h"
#include "core/KVProg.h"
#include "core/KVSettings.h"
#include "core/KVStartup.h"
#include "core/Kvdate.h"
#include "core/TKVSchueler.h"
#include "core/TKVZeugnis.h"
#include "core/kvSchule.h"
#include "mainwindow/fDateiNeu.h"
#include "mainwindow/fDaten.h"
#include "mainwindow/fDatenfeld.h"
#include "mainwindow/fEintragAlleDaten.h"
#include "mainwindow/fEintragAlleText.h"
#include "mainwindow/fTabelleAnpassen.h"
#include "mainwindow/fVersetzung.h"
#include "mainwindow/fZeugnisdaten.h"
#include "mainwindow/GradeTableSource.h"
#include "platform/ui/WindowPlacement.h"
#include "platform/grid/GridSort.h"
#include "platform/grid/GridTableView.h"
#include "platform/grid/GridView.h"
#include "base/UiService.h"
#include "reportcore/ZeugnisPaths.h"
#include "reports/fPreviewZeugnis.h"
#include "textmodules/TKVTextbausteine.h"
#include "textmodules/TextVariables.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPrintDialog>
#include <QPrinter>
#include <QSpinBox>
#include <QStackedWidget>
#include <QStatusBar>
#include <QStyle>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>

using namespace kv;

namespace {

const QString kProduct = QStringLiteral("KVX Zensoria light");

// Two decimals with the decimal comma, whatever the system locale.
QString twoDecimals(double value)
{
    return QLocale(QLocale::German, QLocale::Germany).toString(value, 'f', 2);
}

QString productName()
{
    const QString name = Prog().ProductName;
    return name.isEmpty() || name == QStringLiteral("KVX-Programm") ? kProduct : name;
}

} // namespace

TfrmMain::TfrmMain(QWidget *parent) : TfrmMain(RunStartUp, parent) {}

TfrmMain::TfrmMain(StartMode mode, QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(productName());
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

    createMenus();
    createToolPanel();
    layout->addWidget(findChild<QWidget *>(QStringLiteral("pnTools")));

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
    createContextMenu();

    // The grade table: empty, "1"/"0" are the check-box values, fixed cells warm grey (red F4, green F3, blue F0).
    m_doc.table().clear();
    connect(&m_doc, &GradeDocument::modifiedChanged, this, &QWidget::setWindowModified);
    m_source = std::make_unique<GradeTableSource>(m_doc.table(), sg);
    GridHooks hooks;
    hooks.cellStyle = [this](int col, int row, GridCellStyle &style) {
        const int kind = m_doc.FieldKind(col);
        style.alignment =
            (col == spSchueler || kind == faTextfeld) ? (Qt::AlignLeft | Qt::AlignVCenter) : Qt::AlignCenter;
        if (row < FirstPupilRow)
            return;
        if (col < FirstSubjectCol) {
            style.foreground =
                m_doc.GetCell(spGeschlecht, row) == QStringLiteral("W") ? QColor(Qt::red) : QColor(0x00, 0x00, 0x80);
        } else if (kind >= faZensurPF && kind <= faZensurWF) {
            const int grade = GradeNumber(m_doc.GetCell(col, row));
            if (m_doc.NotenstufenFarbe) {
                if (grade == 1 || grade == 2)
                    style.background = QColor(0x00, 0xFF, 0x00);
                else if (grade == 3 || grade == 4)
                    style.background = QColor(Qt::yellow);
                else if (grade == 5 || grade == 6)
                    style.background = QColor(Qt::red);
                else
                    style.background = QColor(Qt::white);
                style.bold = true;
            } else if (grade == 5 || grade == 6) {
                style.foreground = QColor(Qt::red);
            }
        } else if (kind == faInfofeld) {
            style.background = QToolTip::palette().color(QPalette::ToolTipBase);
        }
    };
    hooks.canEdit = [this](int col, int row) { return sgCanEditCell(row, col); };
    hooks.editorKind = [this](int col, int) {
        return m_doc.FieldKind(col) == faFachname ? GridEditorKind::Combo : GridEditorKind::Text;
    };
    hooks.validate = [this](int col, int row, QString &value, GridNotice &notice) {
        return sgCellValidate(col, row, value, notice.title, notice.text);
    };
    sg->setHooks(hooks);
    connect(sg, &GridView::currentCellChanged, this, [this] { UpdateStatusBar(); });
    connect(sg, &GridView::cellEdited, this, [this] {
        m_doc.setModified(true);
        UpdateStatusBar();
    });
    connect(sg, &GridView::keyTyped, this, [this] {
        EditTextCell();
        m_doc.setModified(true);
    });
    connect(sg, &GridView::cellDoubleClicked, this, &TfrmMain::sgDblClickCell);
    connect(sg, &GridView::columnResized, this, [this] {
        // Hidden rows and pupil columns stay hidden whatever the user drags.
        for (int row = rowFeldname; row <= rowBeschreibung; ++row)
            m_doc.table().setRowHeight(row, 0);
        for (int col : {0, 1, 2, 4, 5, 7, 9, 10, 11})
            m_doc.table().setColWidth(col, 0);
    });
    connect(sg, &GridView::headerSorted, this, [this] {
        m_doc.setModified(true);
        UpdateDisplay();
    });
    connect(sg, &GridView::contextMenuRequested, this, [this](const QPoint &pos) {
        pmnuListePopup();
        pmnuListe->popup(pos);
    });

    setMainWindowHooks(this);
    ui().setParentWidget(this);
    UpdateDisplay();
    if (mode == RunStartUp)
        FormCreate(QCoreApplication::arguments().mid(1));
}

TfrmMain::~TfrmMain()
{
    if (mainWindowHooks() == this)
        setMainWindowHooks(nullptr);
    if (ui().parentWidget() == this)
        ui().setParentWidget(nullptr);
    // The grid outlives the document members while the window base class is torn down.
    sg->setHooks({});
    sg->setSource(nullptr);
    m_source.reset();
}

// ---------------------------------------------------------------------------------------------------------
// Construction of menus, tool panel, status bar and context menu

QAction *TfrmMain::addCommand(QMenu *menu, const QString &text, void (TfrmMain::*handler)())
{
    QAction *a = menu->addAction(text);
    if (handler)
        connect(a, &QAction::triggered, this, handler);
    else {
        m_unconnected.insert(a);
        a->setEnabled(false);
    }
    return a;
}

void TfrmMain::createMenus()
{
    QMenu *datei = menuBar()->addMenu(QStringLiteral("&Datei"));
    mnuNew = addCommand(datei, QStringLiteral("&Neue Notendatei anlegen"), &TfrmMain::mnuNewClick);
    mnuOpen = addCommand(datei, QStringLiteral("Notendatei ö&ffnen..."), &TfrmMain::mnuOpenClick);
    mnuSave = addCommand(datei, QStringLiteral("Notendatei speichern"), &TfrmMain::mnuFileSaveClick);
    mnuSaveAs = addCommand(datei, QStringLiteral("Notendatei speichern unter..."), &TfrmMain::mnuFileSaveAsClick);
    mnuDateiInfo = addCommand(datei, QStringLiteral("Dateiinfo"), &TfrmMain::pmnuDateiInfoClick);
    datei->addSeparator();
    mnuDatenaustausch = datei->addMenu(QStringLiteral("Datenaustausch"));
    addCommand(mnuDatenaustausch, QStringLiteral("Zeugnisnoten zur Weitergabe in neue Notendatei speichern..."));
    addCommand(mnuDatenaustausch, QStringLiteral("Zeugnisnoten aus anderer Notendatei einlesen..."));
    mnuImportExport = datei->addMenu(QStringLiteral("Daten importieren/exportieren"));
    addCommand(mnuImportExport, QStringLiteral("Schnelleingabe Schülerdaten..."));
    addCommand(mnuImportExport, QStringLiteral("Schülerstammdaten aus dBase-Datei einlesen..."));
    addCommand(mnuImportExport, QStringLiteral("Schülerstammdaten aus XML-Datei einlesen..."));
    addCommand(mnuImportExport, QStringLiteral("Schülerstammdaten aus Textdatei einlesen..."));
    addCommand(mnuImportExport, QStringLiteral("Schülerstammdaten in dBase-Datei speichern..."));
    addCommand(datei, QStringLiteral("Daten aus Vorhalbjahr übernehmen..."));
    datei->addSeparator();
    mnuDrucken = datei->addMenu(QStringLiteral("Drucken"));
    addCommand(mnuDrucken, QStringLiteral("Zeugnis..."), &TfrmMain::btPrintClick);
    addCommand(mnuDrucken, QStringLiteral("Zeugnisse für alle Schüler..."), &TfrmMain::mnuPrintZeugnisAlleClick);
    addCommand(mnuDrucken, QStringLiteral("Zensurentabelle..."));
    addCommand(mnuDrucken, QStringLiteral("Zeugnisdaten Einzelfach..."));
    addCommand(mnuDrucken, QStringLiteral("Listen und Formulare..."));
    datei->addSeparator();
    QAction *quit = datei->addAction(QStringLiteral("&Beenden"));
    connect(quit, &QAction::triggered, this, &QWidget::close);

    QMenu *bearbeiten = menuBar()->addMenu(QStringLiteral("Bearbeiten"));
    mnuSchuelerEdit = addCommand(bearbeiten, QStringLiteral("Schülerdaten..."), &TfrmMain::mnuSchuelerEditClick);
    mnuFachEdit = addCommand(bearbeiten, QStringLiteral("Fächerliste..."), &TfrmMain::mnuFachEditClick);
    mnuZeugnisdaten =
        addCommand(bearbeiten, QStringLiteral("Zeugnisdaten und Formularauswahl..."), &TfrmMain::mnuZeugnisdatenClick);
    bearbeiten->addSeparator();
    addCommand(bearbeiten, QStringLiteral("Formulare anpassen..."));
    addCommand(bearbeiten, QStringLiteral("Textbausteinsammlung bearbeiten..."));
    bearbeiten->addSeparator();
    mnuEintragAlle =
        addCommand(bearbeiten, QStringLiteral("Eintrag für alle Schüler..."), &TfrmMain::mnuEintragAlleClick);
    mnuVersetzung = addCommand(bearbeiten, QStringLiteral("Schüler Versetzung..."), &TfrmMain::mnuVersetzungClick);
    mnuSortieren = bearbeiten->addMenu(QStringLiteral("Schüler sortieren nach"));
    const QStringList sorts = {QStringLiteral("Name"), QStringLiteral("Geschlecht, Name"),
                               QStringLiteral("Klasse, Name"), QStringLiteral("Klasse, Geschlecht, Name")};
    for (int i = 0; i < sorts.size(); ++i)
        connect(mnuSortieren->addAction(sorts[i]), &QAction::triggered, this, [this, i] { mnuSortNameClick(i); });

    QMenu *hilfe = menuBar()->addMenu(QStringLiteral("Hilfe"));
    addCommand(hilfe, QStringLiteral("Programmsymbol auf Desktop"), &TfrmMain::mnuDesktopsymbolClick);
    hilfe->addSeparator();
    addCommand(hilfe, QStringLiteral("Anleitung zum Programm herunterladen"));
    addCommand(hilfe, QStringLiteral("Kuvel Software Internetseite"));
    addCommand(hilfe, QStringLiteral("Kuvel Software Hilfeseite"));
    addCommand(hilfe, QStringLiteral("Zusätzliche Zeugnisformulare"));
    hilfe->addSeparator();
    addCommand(hilfe, QStringLiteral("Updates..."));
    addCommand(hilfe, QStringLiteral("&Info..."), &TfrmMain::acHelpInfoExecute);
}

void TfrmMain::createToolPanel()
{
    auto *pnTools = new QWidget(this);
    pnTools->setObjectName(QStringLiteral("pnTools"));
    auto *layout = new QHBoxLayout(pnTools);
    layout->setContentsMargins(4, 2, 10, 2);
    layout->setSpacing(2);
    auto button = [&](const QString &text, QStyle::StandardPixmap icon, void (TfrmMain::*handler)()) {
        auto *b = new QToolButton(pnTools);
        b->setText(text);
        b->setIcon(style()->standardIcon(icon));
        b->setIconSize(QSize(24, 24));
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        b->setAutoRaise(true);
        b->setMinimumWidth(64);
        if (handler)
            connect(b, &QToolButton::clicked, this, handler);
        else {
            m_unconnected.insert(b);
            b->setEnabled(false);
        }
        layout->addWidget(b);
        return b;
    };
    btNew = button(QStringLiteral("Neu"), QStyle::SP_FileIcon, &TfrmMain::mnuNewClick);
    btOpen = button(QStringLiteral("Öffnen"), QStyle::SP_DialogOpenButton, &TfrmMain::mnuOpenClick);
    btSave = button(QStringLiteral("Speichern"), QStyle::SP_DialogSaveButton, &TfrmMain::mnuFileSaveClick);
    btSchueler = button(QStringLiteral("Schüler"), QStyle::SP_FileDialogDetailedView, &TfrmMain::mnuSchuelerEditClick);
    btZeugnisdaten = button(QStringLiteral(" Formular"), QStyle::SP_FileDialogInfoView, &TfrmMain::btZeugnisdatenClick);
    btPrint = button(QStringLiteral("Zeugnis"), QStyle::SP_FileDialogContentsView, &TfrmMain::btPrintClick);
    btPrint->installEventFilter(this);
    btPrint->setToolTip(QStringLiteral("Zeugnis für den aktuellen Schüler drucken\nEs wird das Formular verwendet,\n"
                                       "dass unter \"Zeugnisdaten\" ausgewählt ist."));
    auto *sep = new QFrame(pnTools);
    sep->setFrameShape(QFrame::VLine);
    sep->setFrameShadow(QFrame::Sunken);
    sepListen = sep;
    layout->addWidget(sep);
    btListen = button(QStringLiteral("Listen"), QStyle::SP_FileDialogListView, nullptr);
    btDatenaustausch = button(QStringLiteral("Austausch"), QStyle::SP_BrowserReload, nullptr);
    layout->addStretch(1);
    lbPortable = new QLabel(QStringLiteral("USB-Stick-Version"), pnTools);
    lbPortable->hide();
    layout->addWidget(lbPortable);
}

void TfrmMain::createStatusBar()
{
    const int widths[4] = {80, 200, 250, 200};
    const QString texts[4] = {QStringLiteral("0 Schüler"), QStringLiteral("Klassendurchschnitt"),
                              QStringLiteral("Durchschnittsnoten"), QStringLiteral("Fachbezeichnung")};
    for (int i = 0; i < 4; ++i) {
        m_panels[i] = new QLabel(texts[i], statusBar());
        m_panels[i]->setFrameShape(QFrame::Panel);
        m_panels[i]->setFrameShadow(QFrame::Sunken);
        if (i < 3)
            m_panels[i]->setFixedWidth(widths[i]);
        else // the last panel takes what is left, so a narrow window never lets panels overlap
            m_panels[i]->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        statusBar()->addWidget(m_panels[i], i == 3 ? 1 : 0);
        m_panels[i]->installEventFilter(this);
    }
    statusBar()->installEventFilter(this);
}

void TfrmMain::createContextMenu()
{
    pmnuListe = new QMenu(this);
    addCommand(pmnuListe, QStringLiteral("Eintrag für alle Schüler..."), &TfrmMain::mnuEintragAlleClick);
    addCommand(pmnuListe, QStringLiteral("Inhalte der gesamten Spalte löschen"), &TfrmMain::pmnuSpalteDeleteClick);
    pmnuListe->addSeparator();
    addCommand(pmnuListe, QStringLiteral("Schülerdaten bearbeiten..."), &TfrmMain::mnuSchuelerEditClick);
    addCommand(pmnuListe, QStringLiteral("Fachdaten bearbeiten..."), &TfrmMain::mnuFachEditClick);
    addCommand(pmnuListe, QStringLiteral("Tabellenanzeige anpassen..."), &TfrmMain::pmnuTabelleAnpassenClick);
    pmnuListe->addSeparator();
    const QStringList codes = {QStringLiteral("TG (teilgenommen)"),
                               QStringLiteral("NT (nicht teilgenommen)"),
                               QStringLiteral("NE (nicht erteilt)"),
                               QStringLiteral("BF (befreit)"),
                               QStringLiteral("ME (mit Erfolg teilgenommen)"),
                               QStringLiteral("SB (s. Bemerkungen)")};
    for (const QString &c : codes) {
        QAction *a = pmnuListe->addAction(c);
        connect(a, &QAction::triggered, this, [this, c] { pmnuTGClick(c); });
        pmnuCodes.append(a);
    }
    pmnuListe->addSeparator();
    const QList<QPair<QString, int>> marks = {{QStringLiteral("Anmerkung *1) - Fach im 1. Halbjahr"), 1},
                                              {QStringLiteral("Anmerkung *2) - Fach im 2. Halbjahr"), 2},
                                              {QStringLiteral("Anmerkung *) - s. Bemerkungen"), 99},
                                              {QStringLiteral("Anmerkungen entfernen"), 0}};
    for (const auto &m : marks) {
        QAction *a = pmnuListe->addAction(m.first);
        const int mark = m.second;
        connect(a, &QAction::triggered, this, [this, mark] { pmnuAM1Click(mark); });
        pmnuMarks.append(a);
    }
    pmnuListe->addSeparator();
    addCommand(pmnuListe, QStringLiteral("Zensurentabelle drucken..."));
    addCommand(pmnuListe, QStringLiteral("Zeugniseinträge Einzelfach (aktuelle Tabellenspalte)"));
}

void TfrmMain::setActionEnabled(QAction *action, bool enabled)
{
    action->setEnabled(enabled && !m_unconnected.contains(action));
}

void TfrmMain::setButtonVisible(QToolButton *button, bool visible)
{
    button->setVisible(visible);
}

bool TfrmMain::eventFilter(QObject *object, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonDblClick &&
        (object == statusBar() || std::find(std::begin(m_panels), std::end(m_panels), object) != std::end(m_panels))) {
        pmnuTabelleAnpassenClick();
        return true;
    }
    if (object == btPrint && event->type() == QEvent::MouseButtonRelease) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() != Qt::LeftButton) {
            if (btPrint->rect().contains(mouse->position().toPoint()))
                btPrintMouseUp(mouse->button());
            return true;
        }
    }
    if (object == lbHalbjahr && event->type() == QEvent::MouseButtonRelease) {
        // The half-year label leads to the report data, as the " Formular" button does.
        btZeugnisdatenClick();
        return true;
    }
    return QMainWindow::eventFilter(object, event);
}

// ---------------------------------------------------------------------------------------------------------
// Start and shutdown

void TfrmMain::FormCreate(const QStringList &arguments)
{
    TKVProg &prog = Prog();
    setWindowTitle(productName());
    m_doc.DefaultWidthNote = 35;
    m_doc.DefaultWidthText = 50;
    m_doc.DefaultWidthFach = 120;
    m_doc.DefaultWidthKurs = 50;
    m_doc.Schuljahr = SchoolYearText(today());
    m_doc.Halbjahr = HalfYearOf(today());
    m_doc.table().clear();

    // Marker, window placement, program folder, settings, data and forms folders, report header file.
    RestoreWindowPlacement(this, WindowPlacementReader(PlacementKey()));
    MainFormCreateSettings(m_doc);
    Textbausteine().FileName = prog.DataDir() + QStringLiteral("textbausteine.tbs");
    Textbausteine().LoadFromFile();
    m_files.setOpenDialogFolder(InitialDialogFolder());

    prog.LastFile = StartGradeFile(arguments, prog.LastFile);
    const QString ext = QFileInfo(prog.LastFile).suffix().toLower();
    if (!prog.LastFile.isEmpty() &&
        (ext == QStringLiteral("zon") || ext == QStringLiteral("xml") || ext == QStringLiteral("zonx")))
        OpenGradeFile(prog.LastFile);

    UpdateDisplay();
    if (prog.LastFile.isEmpty())
        pgc->setCurrentWidget(pgHilfe);
    UpdateDisplay();

    // The 15-day update offer (OfferUpdateCheck) is made once the program can search for updates;
    // asking a question whose "Ja" leads nowhere would only mislead the teacher.
}

bool TfrmMain::OpenGradeFile(const QString &fileName)
{
    const bool ok = m_files.OpenGradeFile(fileName, true);
    ApplyTableLayout();
    return ok;
}

void TfrmMain::mnuNewClick()
{
    if (!sg->commitEdit())
        return;
    if (!m_files.ConfirmSaveChanges())
        return;
    QString chosen;
    {
        TfrmDateiNeu dlg(m_doc.Land, this);
        if (!dlg.Execute())
            return;
        chosen = dlg.FileName;
    }
    // The empty table; the class form stays as it was.
    m_doc.ResetGradeTable();
    if (chosen != QLatin1String(TfrmDateiNeu::OwnSubjects) && QFileInfo(chosen).isFile())
        m_files.OpenGridGradeFile(chosen, false); // no backup copy of a subject list
    m_files.EnsureBehaviourTextModules();
    Prog().LastFile.clear(); // the new file has no name yet; its first save asks for one
    m_doc.Halbjahr = HalfYearOf(today());
    m_doc.Schuljahr = SchoolYearText(today());
    m_doc.SyncReportData();
    UpdateDisplay();
    mnuZeugnisdatenClick();
    m_doc.setModified(false);
    UpdateDisplay();
}

void TfrmMain::mnuOpenClick()
{
    if (!sg->commitEdit())
        return;
    m_files.mnuOpenClick();
    UpdateDisplay();
}

void TfrmMain::mnuFileSaveClick()
{
    if (!sg->commitEdit())
        return;
    m_files.mnuFileSaveClick();
    UpdateDisplay();
}

void TfrmMain::mnuFileSaveAsClick()
{
    if (!sg->commitEdit())
        return;
    m_files.mnuFileSaveAsClick();
    UpdateDisplay();
}

bool TfrmMain::FormCloseQuery()
{
    return m_files.ConfirmSaveChanges();
}

void TfrmMain::FormClose()
{
    MainFormCloseSettings(m_doc);
    SaveWindowPlacement(this, WindowPlacementWriter(PlacementKey()));
}

void TfrmMain::closeEvent(QCloseEvent *event)
{
    if (!sg->commitEdit() || !FormCloseQuery()) {
        event->ignore();
        return;
    }
    FormClose();
    event->accept();
}

QString TfrmMain::formsDir() const
{
    return Prog().FormsDir();
}

int TfrmMain::curCol() const
{
    return sg->currentCol();
}

int TfrmMain::curRow() const
{
    return sg->currentRow();
}

// ---------------------------------------------------------------------------------------------------------
// Display

void TfrmMain::ApplyTableLayout()
{
    GradeTable &t = m_doc.table();
    if (m_doc.FontSizeNoten < 6)
        m_doc.FontSizeNoten = 6;
    sg->setFontSize(m_doc.FontSizeNoten);
    if (t.colCount() == 0 || t.rowCount() == 0) {
        sg->refresh();
        return;
    }
    m_doc.ApplyBasicLayout();
    if (t.colCount() > spKlasse) {
        const QString header = t.text(spKlasse, rowFeldname);
        t.setText(spKlasse, rowFeldname, QString());
        sg->autoSizeColumn(spKlasse);
        t.setText(spKlasse, rowFeldname, header);
    }
    if (t.colCount() > spSchueler) {
        sg->autoSizeColumn(spSchueler);
        sg->setColumnWidth(spSchueler, qBound(180, t.colWidth(spSchueler), 250));
    }
    if (t.colCount() > spGeburtstag)
        sg->autoSizeColumn(spGeburtstag);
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
    const bool hasTable = t.rowCount() > FirstPupilRow || t.colCount() >= PupilColumnCount;
    pgc->setCurrentWidget(hasTable ? pgDaten : pgHilfe);
    const bool daten = !helpPageShown();
    if (!daten) {
        setWindowTitle(productName());
    } else {
        const QString name = QFileInfo(Prog().LastFile).fileName();
        setWindowTitle(productName() + QStringLiteral(" - Notendatei  [") +
                       (name.isEmpty() ? QStringLiteral("neu") : name) + QLatin1Char(']'));
    }
    lbHalbjahr->setText(QString::number(m_doc.Halbjahr) + QStringLiteral(". Halbjahr  ") + m_doc.Schuljahr);
    t.applyStandardFixedCounts();
    // The first scrolling column is hidden: a cursor there moves to the first subject cell, so the status bar
    // and the keyboard have a visible cell to work on.
    if ((!sg->bodyView()->currentIndex().isValid() || sg->columnWidth(curCol()) == 0) && t.rowCount() > FirstPupilRow &&
        t.colCount() > FirstSubjectCol)
        sg->setCurrentCell(FirstSubjectCol, qMax(curRow(), FirstPupilRow));
    lbProgName->setText(m_doc.Lehrer.isEmpty() ? QStringLiteral(" Zeugnisse")
                                               : QStringLiteral(" Zeugnisse  ") + m_doc.Lehrer);
    sg->repaintCells();

    const bool pupils = t.rowCount() > FirstPupilRow;
    setActionEnabled(mnuSave, daten);
    setActionEnabled(mnuSaveAs, daten);
    setButtonVisible(btSave, daten);
    setButtonVisible(btSchueler, daten);
    mnuDateiInfo->setVisible(!Prog().LastFile.isEmpty());
    setActionEnabled(mnuSchuelerEdit, pupils);
    setActionEnabled(mnuVersetzung, pupils);
    setActionEnabled(mnuEintragAlle, pupils);
    mnuSortieren->setEnabled(pupils);
    setActionEnabled(mnuFachEdit, t.colCount() >= PupilColumnCount);
    setActionEnabled(mnuZeugnisdaten, daten);
    mnuDatenaustausch->setEnabled(daten);
    mnuImportExport->setEnabled(daten);
    mnuDrucken->menuAction()->setVisible(pupils);
    setButtonVisible(btPrint, pupils);
    setButtonVisible(btListen, pupils);
    setButtonVisible(btDatenaustausch, pupils);
    setButtonVisible(btZeugnisdaten, pupils);
    sepListen->setVisible(pupils);
    lbHalbjahr->setVisible(daten);
    UpdateStatusBar();
    lbPortable->setVisible(Prog().Portable);
}

QString TfrmMain::statusText(int panel) const
{
    return panel >= 0 && panel < 4 ? m_panels[panel]->text() : QString();
}

void TfrmMain::UpdateStatusBar()
{
    const GradeTable &t = m_doc.table();
    const int col = curCol();
    const int row = curRow();
    const int kind = m_doc.FieldKind(col);
    const QString title = m_doc.GetCell(col, rowFachkuerzel);
    QString p0, p1, p2, p3;
    if (t.rowCount() > FirstPupilRow)
        p0 = QStringLiteral(" ") + QString::number(t.rowCount() - FirstPupilRow) + QStringLiteral(" Schüler");
    if (kind >= faZensurPF && kind <= faZensurWF) {
        const double avg = m_doc.ClassAverage(col);
        if (avg > 0)
            p1 = QStringLiteral("Klassendurchschnitt ") + title + QStringLiteral(":  ") + twoDecimals(avg);
        const struct
        {
            const char *label;
            double value;
        } parts[] = {{" D: ", m_doc.Notendurchschnitt(row)},
                     {"   D1: ", m_doc.NotendurchschnittPFWPF(row)},
                     {"   D2: ", m_doc.NotendurchschnittDEMAEN(row)},
                     {"   DGS2: ", m_doc.NotendurchschnittGS2(row)}};
        for (const auto &p : parts) {
            if (p.value > 0)
                p2 += QString::fromLatin1(p.label) + twoDecimals(p.value);
        }
    } else if (kind >= faFehltage && kind <= faVerspaetungenUE) {
        const int sum = m_doc.ColumnSum(col);
        if (sum > 0)
            p1 = QStringLiteral(" Summe  ") + title + QStringLiteral(":  ") + QString::number(sum);
    }
    if (!helpPageShown()) {
        p3 = QStringLiteral(" ") + m_doc.GetCell(col, rowBeschreibung);
        const int mark = m_doc.GetMark(col, row);
        if (mark != 0)
            p2 = p3 + QStringLiteral(" *") + QString::number(mark) + QStringLiteral(")");
    } else {
        p3 = QStringLiteral(" ");
    }
    m_panels[0]->setText(p0);
    m_panels[1]->setText(p1);
    m_panels[2]->setText(p2);
    m_panels[3]->setText(p3);
}

void TfrmMain::sgDblClickCell(int col, int row)
{
    if (col < FirstSubjectCol) {
        if (row >= FirstPupilRow)
            sg->setCurrentCell(qMax(curCol(), m_doc.table().fixedCols()), row);
        mnuSchuelerEditClick();
    } else if (row == rowFachkuerzel) {
        sg->setCurrentCell(col, qMax(curRow(), FirstPupilRow));
        m_doc.table().setCurrentCol(col);
        mnuFachEditClick();
    } else {
        EditTextCell();
    }
}

void TfrmMain::mnuSortNameClick(int item)
{
    static const QList<QList<int>> columns = {
        {spName, spVorname},
        {spGeschlecht, spName, spVorname},
        {spKlasse, spName, spVorname},
        {spKlasse, spGeschlecht, spName, spVorname},
    };
    if (item < 0 || item >= columns.size() || !sg->commitEdit())
        return;
    if (m_doc.table().rowCount() > FirstPupilRow + 1) {
        GridSort::sortRows(*sg->source(), FirstPupilRow, columns[item], true);
        sg->refresh();
        m_doc.setModified(true);
    }
    UpdateDisplay();
}

void TfrmMain::pmnuTabelleAnpassenClick()
{
    TfrmTabelleAnpassen dlg(this);
    dlg.eFontSize->setValue(qMax(6, m_doc.FontSizeNoten));
    dlg.cbNotenstufenFarbig->setChecked(m_doc.NotenstufenFarbe);
    if (dlg.Execute()) {
        m_doc.NotenstufenFarbe = dlg.cbNotenstufenFarbig->isChecked();
        m_doc.FontSizeNoten = dlg.eFontSize->value();
        sg->setFontSize(m_doc.FontSizeNoten);
        ApplyTableLayout();
    }
    UpdateDisplay();
}

// ---------------------------------------------------------------------------------------------------------
// Editing

bool TfrmMain::sgCanEditCell(int row, int col) const
{
    return row >= FirstPupilRow && col >= spPersonaldaten && m_doc.GetCell(col, rowFeldart) != QStringLiteral("4");
}

bool TfrmMain::sgCellValidate(int col, int row, QString &value, QString &title, QString &text)
{
    Q_UNUSED(row);
    bool valid = true;
    const int kind = m_doc.FieldKind(col);
    if (kind >= faZensurPF && kind <= faZensurWF && qAbs(qint64(cellIntValue(value))) > 6) {
        title = QStringLiteral("Stopp!");
        text = QStringLiteral("ungültige Zeugnisnote");
        valid = false;
    }
    UpdateStatusBar();
    return valid;
}

void TfrmMain::EditTextCell()
{
    const int col = curCol();
    const int row = curRow();
    if (row < FirstPupilRow || m_doc.GetCell(col, rowFeldart) != QStringLiteral("4"))
        return;
    m_doc.LoadPupilRecord(row);
    Zeugnis().Clear();
    m_panels[3]->setText(QStringLiteral("Textfelder"));
    // The text-field editor of the text-module part opens here once it is connected.
}

void TfrmMain::pmnuTGClick(const QString &caption)
{
    const int col = curCol();
    const int kind = m_doc.FieldKind(col);
    if (kind < faZensurPF || kind > faZensurWF)
        return;
    sg->cancelEdit();
    m_doc.SetCell(col, curRow(), caption.section(QLatin1Char(' '), 0, 0));
    m_doc.setModified(true);
    UpdateStatusBar();
}

void TfrmMain::pmnuAM1Click(int mark)
{
    sg->cancelEdit();
    m_doc.SetMark(curCol(), curRow(), mark);
    sg->repaintCells();
    m_doc.setModified(true);
    UpdateStatusBar();
}

void TfrmMain::pmnuListePopup()
{
    const QString kind = m_doc.GetCell(curCol(), rowFeldart);
    const bool grade = kind == QStringLiteral("1") || kind == QStringLiteral("2") || kind == QStringLiteral("3");
    for (QAction *a : pmnuCodes + pmnuMarks)
        a->setEnabled(grade);
}

void TfrmMain::mnuEintragAlleClick()
{
    if (!sg->commitEdit())
        return;
    const int col = curCol();
    const int kind = m_doc.FieldKind(col);
    const QString title = m_doc.GetCell(col, rowFachkuerzel);
    if (kind == faTextfeld) {
        FillTextColumn(col, QStringLiteral("Textfeld: ") + title);
    } else if (kind < 1) {
        ui().messageBox(QStringLiteral("Bitte wählen Sie znächst das betreffende Fach, indem Sie mit dem Cursor in "
                                       "die Fächerspalte klicken."));
    } else {
        FillValueColumn(col, m_doc.GetCell(col, curRow()), QStringLiteral("Feld: ") + title);
    }
    UpdateStatusBar();
}

void TfrmMain::FillTextColumn(int col, const QString &heading)
{
    TfrmEintragAlleText dlg(this);
    dlg.lbFach->setText(heading);
    // The module picker of the text-module part is connected here once it exists.
    const QString text = dlg.Execute();
    const bool append = dlg.cbTextAdd->isChecked();
    if (text.isEmpty())
        return;
    GradeTable &t = m_doc.table();
    for (int row = FirstPupilRow; row < t.rowCount(); ++row) {
        const QString replaced = TextVariables::replace(text, m_doc, row, today());
        m_doc.SetCell(col, row, append ? m_doc.GetCell(col, row) + QLatin1Char(' ') + replaced : replaced);
    }
    m_doc.setModified(true);
}

void TfrmMain::FillValueColumn(int col, const QString &value, const QString &heading)
{
    TfrmEintragAlleDaten dlg(this);
    dlg.lbFach->setText(heading);
    dlg.eDaten->setText(value);
    const QString entry = dlg.Execute();
    if (entry.isEmpty())
        return;
    for (int row = FirstPupilRow; row < m_doc.table().rowCount(); ++row)
        m_doc.SetCell(col, row, entry);
    m_doc.setModified(true);
}

void TfrmMain::pmnuSpalteDeleteClick()
{
    const int col = curCol();
    if (m_doc.FieldKind(col) < 1)
        return;
    sg->cancelEdit();
    const QString title = m_doc.GetCell(col, rowFachkuerzel);
    TaskDialog d;
    d.title = productName();
    d.icon = DialogIcon::Warning;
    d.instruction = QStringLiteral("Inhalt er gesamten Fächerspalte löschen [") + title + QLatin1Char(']');
    d.content = QStringLiteral("Mit dieser Funktion können Sie die Eintragungen in der aktuellen Tabllenspalte bei "
                               "allen Schüler löschen.<br><br><B>Achtung:<br>Anschließend sind alle in dieser Spalte "
                               "vorhandenen Einträge wirklich gelöscht. Führen Sie diese Funktion nur nach genauer "
                               "Überlegung aus.</B>");
    d.buttons = {{100, QStringLiteral("Inhalte endgültig löschen")}, {101, QStringLiteral("Abbrechen")}};
    d.defaultButton = 101;
    if (ui().taskDialog(d) != 100)
        return;
    if (ui().messageBox(QStringLiteral("Möchten Sie jetzt bei allen Schülern die Inhalte der Spalte \"") + title +
                            QStringLiteral("\" löschen?"),
                        QStringLiteral("Letzte Nachfrage"), ButtonYes | ButtonNo, DialogIcon::Question) != ResultYes)
        return;
    for (int row = FirstPupilRow; row < m_doc.table().rowCount(); ++row)
        m_doc.SetCell(col, row, QString());
    m_doc.setModified(true);
    UpdateStatusBar();
}

void TfrmMain::mnuVersetzungClick()
{
    if (!sg->commitEdit())
        return;
    PromoteClass(m_doc.GetCell(spKlasse, curRow()));
}

void TfrmMain::PromoteClass(const QString &oldClass)
{
    {
        TfrmVersetzung dlg(this);
        if (dlg.Execute(oldClass) && !dlg.KlasseNeu.isEmpty()) {
            // An empty or non-numeric level leaves the level column as it is.
            bool levelGiven = false;
            dlg.eStufeNeu->currentText().trimmed().toInt(&levelGiven, 10);
            GradeTable &t = m_doc.table();
            for (int row = FirstPupilRow; row < t.rowCount(); ++row) {
                if (t.text(spKlasse, row) != dlg.KlasseAlt)
                    continue;
                t.setText(spKlasse, row, dlg.KlasseNeu);
                if (levelGiven)
                    t.setText(spStufe, row, QString::number(dlg.StufeNeu));
            }
            ApplyTableLayout();
            m_doc.setModified(true);
        }
    }
    UpdateDisplay();
}

// ---------------------------------------------------------------------------------------------------------
// Commands that open the data dialogs and small program services

void TfrmMain::mnuSchuelerEditClick()
{
    if (!sg->commitEdit())
        return;
    {
        TfrmDaten dlg(m_doc, formsDir(), dataDialogHooks(), this);
        if (dlg.Execute()) {
            m_doc.setModified(true);
            ApplyTableLayout();
        }
    }
    UpdateDisplay();
}

void TfrmMain::mnuFachEditClick()
{
    if (!sg->commitEdit())
        return;
    if (curCol() < FirstSubjectCol && m_doc.table().colCount() > 0) {
        sg->setCurrentCell(m_doc.table().colCount() - 1, curRow());
        m_doc.table().setCurrentCol(m_doc.table().colCount() - 1);
    }
    {
        TfrmDatenfeld dlg(m_doc, this);
        dlg.Execute();
    }
    ApplyTableLayout();
    UpdateDisplay();
}

void TfrmMain::mnuZeugnisdatenClick()
{
    if (helpPageShown())
        return;
    EditZeugnisdaten();
    UpdateDisplay();
}

void TfrmMain::btZeugnisdatenClick()
{
    if (!sg->commitEdit())
        return;
    if (EditZeugnisdaten())
        PrintZeugnis();
    UpdateDisplay();
}

bool TfrmMain::EditZeugnisdaten()
{
    TfrmZeugnisdaten dlg(m_doc, formsDir(), dataDialogHooks(), this);
    return dlg.Execute();
}

DataDialogHooks TfrmMain::dataDialogHooks()
{
    DataDialogHooks hooks;
    // Until the form chooser window is connected, a file dialog in the forms folder stands in for it, so a
    // class form can be chosen and the report data can be confirmed at all.
    hooks.chooseForm = [](FormChoiceRequest &request) {
        FileDialogRequest dialog;
        dialog.title = QStringLiteral("Zeugnisformular auswählen");
        dialog.filter = QStringLiteral("Zeugnisformulare (*.") + request.formExt + QLatin1Char(')');
        dialog.initialDir = request.current.isEmpty() ? request.formsDir : QFileInfo(request.current).absolutePath();
        dialog.fileName = request.current;
        const QString chosen = ui().openFileName(dialog);
        if (chosen.isEmpty())
            return false;
        // A form outside the forms folder could not be stored relative to it and would be lost on saving.
        const QString base = QDir::cleanPath(QFileInfo(request.formsDir).absoluteFilePath());
        const QString file = QDir::cleanPath(QFileInfo(chosen).absoluteFilePath());
        if (base.isEmpty() || !file.startsWith(base + QLatin1Char('/'))) {
            ui().messageBox(QStringLiteral("Das Zeugnisformular muss im Formularordner liegen:\n") +
                            QDir::toNativeSeparators(base));
            return false;
        }
        request.fileName = file;
        return true;
    };
    return hooks;
}

// ---------------------------------------------------------------------------------------------------------
// Report printing

namespace {

TfrmMain::PreviewRunner &previewRunner()
{
    static TfrmMain::PreviewRunner runner = [](TfrmPreviewZeugnis &preview, const QString &caption,
                                               const QString &formFile, GradeDocument *grid,
                                               int row) { preview.PreviewZeugnis(caption, formFile, grid, row); };
    return runner;
}

TfrmMain::PrinterChooser &printerChooser()
{
    static TfrmMain::PrinterChooser chooser = [](QPrinter &printer) {
        QPrintDialog dialog(&printer, ui().parentWidget());
        dialog.setWindowTitle(QStringLiteral("Zeugnisse drucken"));
        return dialog.exec() == QDialog::Accepted;
    };
    return chooser;
}

bool isEngineTemplate(const QString &form)
{
    return QFileInfo(form).suffix().toLower() == QLatin1String("fr3");
}

} // namespace

TfrmMain::PreviewRunner TfrmMain::setPreviewRunner(PreviewRunner runner)
{
    PreviewRunner previous = previewRunner();
    if (runner)
        previewRunner() = std::move(runner);
    return previous;
}

TfrmMain::PrinterChooser TfrmMain::setPrinterChooser(PrinterChooser chooser)
{
    PrinterChooser previous = printerChooser();
    if (chooser)
        printerChooser() = std::move(chooser);
    return previous;
}

bool TfrmMain::classFormExists() const
{
    return !m_doc.Zeugnisformular.isEmpty() && QFileInfo(m_doc.Zeugnisformular).isFile();
}

QString TfrmMain::reportFormFor(int row) const
{
    const GradeTable &t = m_doc.table();
    if (row < FirstPupilRow || row >= t.rowCount())
        return QString();
    // The pupil's own form is stored relative to the forms folder; a path that leaves it counts as missing.
    const QString own = ZeugnisPaths::resolveInside(formsDir(), t.text(spZ1, row).trimmed());
    return own.isEmpty() ? m_doc.Zeugnisformular : own;
}

void TfrmMain::showEngineTemplateMessage(const QString &form)
{
    ui().messageBox(QStringLiteral("Das Formular \"") + QFileInfo(form).fileName() +
                        QStringLiteral("\" ist eine Druckvorlage für Listen und Berichte (.fr3).\n\n"
                                       "Solche Vorlagen kann dieses Programm noch nicht drucken. Bitte wählen Sie "
                                       "unter \"Bearbeiten>Zeugnisdaten und Formularauswahl\" ein Zeugnisformular "
                                       "(.zoz) aus."),
                    productName(), ButtonOk, DialogIcon::Information);
}

void TfrmMain::PrintZeugnis(int row)
{
    GradeTable &t = m_doc.table();
    const int pupilRow = row < 0 ? t.currentRow() : row;
    if (pupilRow < FirstPupilRow || pupilRow >= t.rowCount()) {
        ui().messageBox(QStringLiteral("Kein Schüler ausgewählt. Klicken Sie zunächst mit der Maus in die "
                                       "Tabellenzeile eines Schülers."),
                        productName(), ButtonOk, DialogIcon::Information);
        return;
    }
    QString form = reportFormFor(pupilRow);
    if (!classFormExists()) {
        // The class form is chosen in the report data; afterwards it is used whatever the pupil's own form was.
        EditZeugnisdaten();
        form = m_doc.Zeugnisformular;
    }
    if (!classFormExists()) {
        if (!m_doc.Zeugnisformular.isEmpty())
            ui().messageBox(QStringLiteral("Das Zeugnisformular wurde nicht gefunden:\n") +
                                QDir::toNativeSeparators(m_doc.Zeugnisformular) +
                                QStringLiteral("\n\nBitte wählen Sie unter \"Bearbeiten>Zeugnisdaten und "
                                               "Formularauswahl\" ein Zeugnisformular aus."),
                            productName(), ButtonOk, DialogIcon::Warning);
        return;
    }
    if (isEngineTemplate(form)) {
        showEngineTemplateMessage(form);
        return;
    }
    const QString caption = QStringLiteral("Zeugnis ") + t.text(spSchueler, pupilRow);
    TfrmPreviewZeugnis preview(this);
    previewRunner()(preview, caption, form, &m_doc, pupilRow);
}

void TfrmMain::btPrintClick()
{
    if (!sg->commitEdit())
        return;
    PrintZeugnis();
    UpdateDisplay();
}

void TfrmMain::btPrintMouseUp(Qt::MouseButton button)
{
    if (button == Qt::LeftButton)
        return;
    if (!sg->commitEdit())
        return;
    if (EditZeugnisdaten())
        PrintZeugnis();
    UpdateDisplay();
}

void TfrmMain::mnuPrintZeugnisAlleClick()
{
    if (!sg->commitEdit())
        return;
    TaskDialog d;
    d.title = Prog().ProductName;
    d.icon = DialogIcon::Warning;
    d.instruction = QStringLiteral("Zeugnis für alle Schüler drucken?");
    d.content =
        QStringLiteral("Es werden die Zeugnisse für alle Schüler der Datei hintereinander gedruckt.<br><br>Dabei wird "
                       "das unter \"Bearbeiten>Zeugnisdaten\" festgelegte Zeugnisformular verwendet.<br><br>Falls Sie "
                       "unter \"Bearbeiten>Schülerdaten\" für einzelne Schüler die Formulare individuell ausgewählt "
                       "haben, wird dieses berücksichtigt.");
    d.buttons = {{100, QStringLiteral("Zeugnisse für alle drucken")}, {101, QStringLiteral("Abbrechen")}};
    d.standardButtons = ButtonNone;
    d.defaultButton = 101;
    if (ui().taskDialog(d) != 100)
        return;
    if (!classFormExists())
        EditZeugnisdaten();
    if (!classFormExists())
        return;
    const QString form = m_doc.Zeugnisformular;
    if (isEngineTemplate(form)) {
        showEngineTemplateMessage(form);
        return;
    }
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(Prog().ProductName);
    if (!printerChooser()(printer))
        return;
    Prog().ShowWaitInfo(QString());
    struct HideWait
    {
        ~HideWait() { Prog().HideWaitInfo(); }
    } hideWait;
    TfrmPreviewZeugnis preview(this);
    preview.setPrinter(&printer);
    preview.PrintZeugnisAlle(QStringLiteral("Zeugnis für alle Schüler"), form, m_doc);
}

void TfrmMain::pmnuDateiInfoClick()
{
    TaskDialog d;
    d.title = productName();
    d.icon = DialogIcon::Information;
    d.instruction = QStringLiteral("Dateiinfo");
    d.content = QStringLiteral("Geöffnete Notendatei:<br><br><b>") + Prog().LastFile + QStringLiteral("</b><br><br>") +
                QStringLiteral("Textbausteindatei:<br><br>") + QStringLiteral("<b>") + Textbausteine().FileName +
                QStringLiteral("</b>");
    d.standardButtons = ButtonOk;
    ui().taskDialog(d);
}

void TfrmMain::acHelpInfoExecute()
{
    Prog().ShowAbout(QString());
}

void TfrmMain::mnuDesktopsymbolClick()
{
    CreateProgramShortcut();
}
