#include "reports/fKVWPFormularEdit.h"

#include "base/UiService.h"
#include "core/GradeDocument.h"
#include "core/KVProg.h"
#include "platform/print/kvprint.h"
#include "reportcore/KVWPT.h"
#include "reportcore/ReportOutput.h"
#include "reportcore/ReportValues.h"
#include "reportcore/ZeugnisPagePainter.h"
#include "reports/FormEditCommands.h"
#include "reports/KVWPT.h"
#include "reports/KVWPTTable.h"
#include "reports/SelectionTextClicks.h"
#include "reports/WpFormatCommands.h"
#include "reports/fWPDatenfeld.h"
#include "reports/fWPFormularfeld.h"
#include "wp/model/WpAttributes.h"
#include "wp/model/WpEditor.h"
#include "wp/view/WpPagedView.h"
#include "wp/view/WpPictureCommands.h"
#include "wp/view/WpRuler.h"
#include "wp/view/WpTableCommands.h"
#include "wp/view/dialogs/WpFindReplaceDialog.h"
#include "wp/view/dialogs/WpHeaderFooterDialog.h"

#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace kv {

using namespace kv::wp;

namespace {

const char *const OpenFilter =
    "Alle Skribola-Dokumente (*.skt, *.skv, *.zoz, *.zol, *.skl)|*.skt;*.skv;*.zoz;*.zol;*.skl|Skribola-Dokument "
    "(*.skt)|*.skt|Skribola-Dokumentvorlage (*.skv)|*.skv|Rich-Text-Format (*.rtf)|*.rtf|Nur Text (*.txt)|*.txt|"
    "Webseite (*.htm, *.html)|*.htm;*.html|Zensoria-Formular (*.zoz, *.zol, *.skl)|*.zoz;*.zol;*.skl|Alle Dateien "
    "(*.*)|*.*";
const char *const SaveFilter =
    "Skribola-Dokument (*.skt)|*.skt|Skribola-Dokumentvorlage (*.skv)|*.skv|Rich-Text-Format (*.rtf)|*.rtf|Nur "
    "Text (*.txt)|*.txt|Webseite (*.html)|*.html|Zensoria-Zeugnisformular (*.zoz)|*.zoz|Zensoria-Zeugnisliste "
    "(*.zol)|*.zol|Zensoria-Klassenliste (*.skl)|*.skl";
const char *const InsertFilter =
    "Skribola-Dokument (*.skt)|*.skt|Skribola-Dokumentvorlage (*.skv)|*.skv|Rich-Text-Format (*.rtf)|*.rtf|Nur "
    "Text (*.txt)|*.txt|Webseite (*.htm, *.html)|*.htm;*.html|Zensoria-Formular (*.zoz, *.zol, *.skl)|"
    "*.zoz;*.zol;*.skl|Alle Dateien (*.*)|*.*";

const char *const SaveInstruction = "Änderungen an der Formulardatei speichern?";
const char *const SaveContent =
    "Sie können das Formular unter dem alten Dateinamen speichern und damit das vorhandene Formular durch die "
    "geänderte Version ersetzen oder das Formular als neues Formular unter einem anderen Dateinamen speichern.";

QToolButton *toolButton(QWidget *parent, const QString &text, const QString &hint)
{
    auto *b = new QToolButton(parent);
    b->setText(text);
    b->setToolTip(hint);
    b->setAutoRaise(true);
    return b;
}

bool fileExists(const QString &file)
{
    return !file.isEmpty() && QFileInfo(file).isFile();
}

TfrmKVWPFormularEdit::PrinterChooser &printerChooser()
{
    static TfrmKVWPFormularEdit::PrinterChooser chooser = [](QPrinter &printer, int pageCount) {
        QPrintDialog dialog(&printer, ui().parentWidget());
        dialog.setMinMax(1, qMax(1, pageCount));
        return dialog.exec() == QDialog::Accepted;
    };
    return chooser;
}

} // namespace

TfrmKVWPFormularEdit::PrinterChooser TfrmKVWPFormularEdit::setPrinterChooser(PrinterChooser chooser)
{
    PrinterChooser previous = printerChooser();
    if (chooser)
        printerChooser() = std::move(chooser);
    return previous;
}

TfrmKVWPFormularEdit::TfrmKVWPFormularEdit(QWidget *parent) : TfrmKVWPFormularEdit(*new GradeDocument, parent)
{
    m_doc->setParent(this);
}

TfrmKVWPFormularEdit::TfrmKVWPFormularEdit(GradeDocument &doc, QWidget *parent) : QDialog(parent), m_doc(&doc)
{
    setObjectName(QStringLiteral("frmKVWPFormularEdit"));
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    setWindowFlag(Qt::WindowMinimizeButtonHint, true);
    setSizeGripEnabled(true);
    setMinimumSize(640, 400);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    mnuMain = new QMenuBar(this);
    mnuMain->setObjectName(QStringLiteral("mnuMain"));
    mnuMain->setNativeMenuBar(false);
    layout->setMenuBar(mnuMain);

    wpt1 = new WpPagedView(&m_rt, this);
    wpt1->setObjectName(QStringLiteral("wpt1"));
    buildToolbar();
    layout->addWidget(pnTop);
    layout->addWidget(wpt1, 1);

    wpStatus = new QStatusBar(this);
    wpStatus->setObjectName(QStringLiteral("wpStatus"));
    for (int i = 0; i < 3; ++i) {
        m_panels[i] = new QLabel(wpStatus);
        m_panels[i]->setMinimumWidth(i == 2 ? 250 : 180);
        wpStatus->addWidget(m_panels[i], i == 2 ? 1 : 0);
    }
    layout->addWidget(wpStatus);

    HyperPopup = new QMenu(this);
    HyperPopup->setObjectName(QStringLiteral("HyperPopup"));
    Timer1 = new QTimer(this);
    Timer1->setSingleShot(true);
    Timer1->setInterval(100);
    m_clicks = new SelectionTextClicks(wpt1, m_rt, Timer1, HyperPopup, this);

    buildMenus();

    connect(wpt1, &WpPagedView::pressed, this, [this](const WpHit &hit, Qt::MouseButton button) {
        if (button == Qt::LeftButton)
            textObjectPressed(hit);
        updateStatus();
    });
    connect(wpt1, &WpPagedView::caretMoved, this, &TfrmKVWPFormularEdit::updateFieldStatus);
    connect(wpt1, &WpPagedView::documentChanged, this, [this]() {
        m_clicks->forget(); // its place in the document is gone
        updateStatus();
    });
    wpt1->installEventFilter(this);
    wpt1->viewport()->installEventFilter(this);
    wpt1->viewport()->setMouseTracking(true);
    // the menu belongs to the view itself (its page area's right clicks are the view's); the position comes in
    // page-area coordinates
    wpt1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(wpt1, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        // a picture under the mouse gets its own menu
        if (WpPictureCommands::popupPictureMenu(*wpt1, pos))
            return;
        m_popupTableItem->setVisible(caretInTable());
        pMenueText->popup(wpt1->viewport()->mapToGlobal(pos));
    });

    // the view: fields shown with red markers once "Formularfeld..." asks for them; the page painting and the
    // text fields hooked in
    m_rt.showFieldMarkers = false;
    m_rt.fieldMarkerColor = Qt::red;
    m_rt.onPaintWatermark = [this](QPainter &canvas, const QRect &pageRect, int xRes, int yRes, int page) {
        const QPaintDevice *device = canvas.device();
        const bool onScreen = !m_printing && device && device->devType() == QInternal::Widget;
        wpt1PaintWatermark(canvas, pageRect, xRes, yRes, page, onScreen);
    };
    m_rt.onTextObjectText = [this](const WpTextObject &object) { return textObjectText(object); };
    WpRuler::attach(wpt1)->setObjectName(QStringLiteral("wpRuler"));
    prepareView();
    updateCaption();
}

TfrmKVWPFormularEdit::~TfrmKVWPFormularEdit()
{
    // the tool windows belong to the application in the original design; here they go with the editor
    delete m_datenfeld;
    delete m_formularfeld;
}

QAction *TfrmKVWPFormularEdit::addItem(QMenu *menu, const char *name, const QString &text,
                                       void (TfrmKVWPFormularEdit::*slot)(), const QKeySequence &shortcut)
{
    QAction *a = menu->addAction(text);
    a->setObjectName(QString::fromLatin1(name));
    if (!shortcut.isEmpty()) {
        a->setShortcut(shortcut);
        a->setShortcutContext(Qt::WindowShortcut);
    }
    if (slot)
        connect(a, &QAction::triggered, this, slot);
    m_actions.insert(a->objectName(), a);
    return a;
}

QAction *TfrmKVWPFormularEdit::action(const QString &name) const
{
    return m_actions.value(name);
}

void TfrmKVWPFormularEdit::buildToolbar()
{
    pnTop = new QWidget(this);
    pnTop->setObjectName(QStringLiteral("pnTop"));
    pnTop->setAutoFillBackground(true);
    QPalette pal = pnTop->palette();
    pal.setColor(QPalette::Window, Qt::white);
    pnTop->setPalette(pal);
    auto *bar = new QHBoxLayout(pnTop);
    bar->setContentsMargins(4, 2, 5, 2);
    bar->setSpacing(2);
    const struct
    {
        const char *name;
        const char *text;
        const char *hint;
        void (TfrmKVWPFormularEdit::*slot)();
    } buttons[] = {
        {"btSave", "Formular speichern", "Formular speichern", &TfrmKVWPFormularEdit::btSaveClick},
        {nullptr, nullptr, nullptr, nullptr},
        {"btDatenfelder", "Datenfelder", "Datenfeld einfügen", &TfrmKVWPFormularEdit::mnuDatenfeldClick},
        {"btFormularfelder", "Formularfelder", "Formularfeld einfügen", &TfrmKVWPFormularEdit::mnuFormularfeldClick},
        {"btSchriftarten", "Schriftarten", "Stilvorlagen bearbeiten", nullptr},
        {nullptr, nullptr, nullptr, nullptr},
        {"btZoom100", "Zoom 100%", "Zoom 100%", &TfrmKVWPFormularEdit::btZoom100Click},
        {"btZoomWidth", "Zoom Seitenbreite", "Zoom Seitenbreite", &TfrmKVWPFormularEdit::btZoomWidthClick},
        {"btZoomPage", "Zoom ganze Seite", "Zoom ganze Seite", &TfrmKVWPFormularEdit::btZoomPageClick},
        {nullptr, nullptr, nullptr, nullptr},
        {"btHelp", " Hilfe", "Kurzanleitung", &TfrmKVWPFormularEdit::btHelpClick},
    };
    int separators = 0;
    for (const auto &b : buttons) {
        if (!b.name) {
            if (++separators == 2)
                bar->addStretch(1);
            else
                bar->addSpacing(12);
            continue;
        }
        QToolButton *button = toolButton(pnTop, QString::fromUtf8(b.text), QString::fromUtf8(b.hint));
        button->setObjectName(QString::fromLatin1(b.name));
        auto *a = new QAction(QString::fromUtf8(b.text), this);
        a->setObjectName(QString::fromLatin1(b.name));
        a->setToolTip(QString::fromUtf8(b.hint));
        button->setDefaultAction(a);
        if (b.slot)
            connect(a, &QAction::triggered, this, b.slot);
        else
            connect(a, &QAction::triggered, this, [this]() { formatClick(WpFormatCommands::Stilvorlagen); });
        m_actions.insert(a->objectName(), a);
        bar->addWidget(button);
    }
}

void TfrmKVWPFormularEdit::buildMenus()
{
    using E = TfrmKVWPFormularEdit;
    QMenu *datei = mnuMain->addMenu(QStringLiteral("&Datei"));
    addItem(datei, "mnuNew", QStringLiteral("&Neues Formular"), &E::mnuNewClick,
            QKeySequence(QStringLiteral("Ctrl+N")));
    addItem(datei, "mnuOpen", QStringLiteral("Formular öf&fnen..."), &E::mnuOpenClick,
            QKeySequence(QStringLiteral("Ctrl+O")));
    addItem(datei, "mnuSave", QStringLiteral("Formular &speichern"), &E::mnuSaveClick,
            QKeySequence(QStringLiteral("Ctrl+S")));
    addItem(datei, "mnuSaveAs", QStringLiteral("Formular speichern &unter..."), &E::mnuSaveAsClick);
    datei->addSeparator();
    addItem(datei, "mnuPrint", QStringLiteral("&Drucken..."), &E::mnuPrintClick,
            QKeySequence(QStringLiteral("Ctrl+P")));
    datei->addSeparator();
    addItem(datei, "mnuClose", QStringLiteral("&Beenden"), nullptr);
    connect(action(QStringLiteral("mnuClose")), &QAction::triggered, this, &QDialog::reject);

    QMenu *bearbeiten = mnuMain->addMenu(QStringLiteral("&Bearbeiten"));
    addItem(bearbeiten, "mnuUndo", QStringLiteral("&Rückgängig"), nullptr, QKeySequence(QStringLiteral("Ctrl+Z")));
    bearbeiten->addSeparator();
    addItem(bearbeiten, "mnuCut", QStringLiteral("&Ausschneiden"), nullptr, QKeySequence(QStringLiteral("Ctrl+X")));
    addItem(bearbeiten, "mnuCopy", QStringLiteral("&Kopieren"), nullptr, QKeySequence(QStringLiteral("Ctrl+C")));
    addItem(bearbeiten, "mnuPaste", QStringLiteral("&Einfügen"), nullptr, QKeySequence(QStringLiteral("Ctrl+V")));
    bearbeiten->addSeparator();
    addItem(bearbeiten, "mnuSelectAll", QStringLiteral("Alles &markieren"), nullptr,
            QKeySequence(QStringLiteral("Ctrl+A")));
    bearbeiten->addSeparator();
    addItem(bearbeiten, "mnuSuchen", QStringLiteral("&Suchen..."), &E::mnuSuchenClick,
            QKeySequence(QStringLiteral("Ctrl+F")));
    addItem(bearbeiten, "mnuErsetzen", QStringLiteral("Ersetzen..."), &E::mnuErsetzenClick,
            QKeySequence(QStringLiteral("Ctrl+H")));
    // the view's own clipboard and undo; the keys reach the view directly, the items go through it too
    connect(action(QStringLiteral("mnuUndo")), &QAction::triggered, wpt1, &WpPagedView::undo);
    connect(action(QStringLiteral("mnuCut")), &QAction::triggered, wpt1, &WpPagedView::cut);
    connect(action(QStringLiteral("mnuCopy")), &QAction::triggered, wpt1, &WpPagedView::copy);
    connect(action(QStringLiteral("mnuPaste")), &QAction::triggered, wpt1, &WpPagedView::paste);
    connect(action(QStringLiteral("mnuSelectAll")), &QAction::triggered, this, [this]() {
        wpt1->editor().selectAll();
        wpt1->edited(false);
    });
    for (const char *name : {"mnuUndo", "mnuCut", "mnuCopy", "mnuPaste", "mnuSelectAll"})
        action(QString::fromLatin1(name))->setShortcutContext(Qt::WidgetShortcut); // the view handles the keys

    QMenu *ansicht = mnuMain->addMenu(QStringLiteral("&Ansicht"));
    addItem(ansicht, "mnuKopfFusszeile", QStringLiteral("Kopfzeile/Fußzeile"), &E::mnuKopfFusszeileClick);
    ansicht->addSeparator();
    addItem(ansicht, "mnuZoomWidth", QStringLiteral("Seitenbreite"), &E::btZoomWidthClick);
    addItem(ansicht, "mnuZoomPage", QStringLiteral("ganze Seite"), &E::btZoomPageClick);
    for (const int percent : {75, 100, 200}) {
        QAction *a = addItem(ansicht,
                             percent == 75    ? "mnuZoom75"
                             : percent == 100 ? "mnuZoom100"
                                              : "mnuZoom200",
                             QStringLiteral("%1 %").arg(percent), nullptr);
        connect(a, &QAction::triggered, this, [this, percent]() { wpt1->setZoom(percent); });
    }

    QMenu *einfuegen = mnuMain->addMenu(QStringLiteral("&Einfügen"));
    addItem(einfuegen, "mnuSeitenwechsel", QStringLiteral("Seitenwechsel"), &E::mnuSeitenwechselClick);
    QMenu *textfeld = einfuegen->addMenu(QStringLiteral("&Textfeld"));
    textfeld->setObjectName(QStringLiteral("mnuTextfeld"));
    const std::pair<const char *, const char *> textFields[] = {
        {"Seitennummer", "PAGE"},   {"Seitenzahl", "NUMPAGES"},   {"Wortzahl", "WORTZAHL"},
        {"Dateiname", "DATEINAME"}, {nullptr, nullptr},           {"Uhrzeit", "ZEIT"},
        {"Datum kurz", "DATUM"},    {"Datum lang", "DATUM_LANG"}, {"Jahr", "JAHR"},
        {"Monat", "MONAT"},         {"Wochentag", "WOCHENTAG"},   {"Schuljahr", "SCHULJAHR"},
        {"Halbjahr", "HALBJAHR"},   {"Halbjahr12", "HALBJAHR12"},
    };
    for (const auto &[text, name] : textFields) {
        if (!text) {
            textfeld->addSeparator();
            continue;
        }
        const QString objectName = QString::fromLatin1(name);
        QAction *a = textfeld->addAction(QString::fromUtf8(text));
        a->setObjectName(QStringLiteral("mnuTextfeld_") + objectName);
        a->setToolTip(objectName); // the hint names the text field inserted
        connect(a, &QAction::triggered, this, [this, objectName]() { mnuTextfeldClick(objectName); });
        m_actions.insert(a->objectName(), a);
    }
    textfeld->addSeparator();
    addItem(textfeld, "mnuFeld", QStringLiteral("Feld..."), &E::mnuFeldClick);
    einfuegen->addSeparator();
    addItem(einfuegen, "mnuDatenfeld", QStringLiteral("Datenfeld..."), &E::mnuDatenfeldClick);
    addItem(einfuegen, "mnuFormularfeld", QStringLiteral("Formularfeld..."), &E::mnuFormularfeldClick);
    addItem(einfuegen, "mnuAuswahltext", QStringLiteral("Auswahltext..."), &E::mnuAuswahltextClick);
    addItem(einfuegen, "mnuDokumentvariable", QStringLiteral("Dokumentvariable..."), &E::mnuDokumentvariableClick);
    einfuegen->addSeparator();
    addItem(einfuegen, "mnuDatei", QStringLiteral("Datei..."), &E::mnuInsertFileClick);
    QMenu *bild = einfuegen->addMenu(QStringLiteral("Bild"));
    bild->setObjectName(QStringLiteral("mnuBild"));
    connect(addItem(bild, "mnuBildText", QStringLiteral("an Cursorposition in Text..."), nullptr), &QAction::triggered,
            this, [this]() { mnuPictureClick(false); });
    connect(addItem(bild, "mnuBildFrei", QStringLiteral("frei verschiebbar auf Seite..."), nullptr),
            &QAction::triggered, this, [this]() { mnuPictureClick(true); });
    bild->addSeparator();
    addItem(bild, "mnuWatermark", QStringLiteral("Hintergundbild (Wasserzeichen)  / Rahmen..."), &E::mnuWatermarkClick);
    connect(addItem(einfuegen, "mnuSymbol", QStringLiteral("Symb&ol..."), nullptr), &QAction::triggered, this,
            [this]() { formatClick(WpFormatCommands::Symbol); });
    addItem(einfuegen, "mnuCheckbox", QStringLiteral("Checkbox"), &E::mnuCheckboxClick);
    addItem(einfuegen, "mnuLinie", QStringLiteral("&Linie"), &E::mnuLinieClick, QKeySequence(QStringLiteral("Ctrl+L")));

    QMenu *format = mnuMain->addMenu(QStringLiteral("F&ormat"));
    const std::tuple<const char *, const char *, int> formats[] = {
        {"mnuZeichen", "&Zeichen", WpFormatCommands::Zeichen},
        {"mnuAbsatz", "&Absatz...", WpFormatCommands::Absatz},
        {"mnuNummerierung", "Nummerierung und Aufzählung...", WpFormatCommands::Nummerierung},
        {"mnuRahmen", "&Rahmen und Schattierung...", WpFormatCommands::Rahmen},
        {"mnuTabulator", "Ta&bulator...", WpFormatCommands::Tabulator},
    };
    for (const auto &[name, text, item] : formats)
        connect(addItem(format, name, QString::fromUtf8(text), nullptr), &QAction::triggered, this,
                [this, item = item]() { formatClick(item); });
    addItem(format, "mnuAbsatzkontrolle", QStringLiteral("Zeilen- und Seitenumbruch..."), &E::mnuAbsatzkontrolleClick);
    format->addSeparator();
    connect(addItem(format, "mnuStilvorlagen", QStringLiteral("Stilvorlagen..."), nullptr), &QAction::triggered, this,
            [this]() { formatClick(WpFormatCommands::Stilvorlagen); });
    format->addSeparator();
    connect(addItem(format, "mnuSeite", QStringLiteral("Seite einrichten..."), nullptr), &QAction::triggered, this,
            [this]() { formatClick(WpFormatCommands::Seite); });

    QMenu *tabelle = mnuMain->addMenu(QStringLiteral("&Tabelle"));
    addItem(tabelle, "mnuTabelleEinfuegen", QStringLiteral("Tabelle einfügen..."), &E::mnuTabelleEinfuegenClick);
    tabelle->addSeparator();
    const std::tuple<const char *, const char *, int> tableItems[] = {
        {"mnuZeilenLoeschen", "Zeilen löschen", WpTableCommands::DeleteRow},
        {"mnuSpaltenLoeschen", "Spalten löschen", WpTableCommands::DeleteColumn},
        {"mnuZellenTeilen", "Zellen teilen", WpTableCommands::SplitCells},
        {"mnuZellenVerbinden", "Zellen verbinden", WpTableCommands::MergeCells},
    };
    for (const auto &[name, text, command] : tableItems)
        connect(addItem(tabelle, name, QString::fromUtf8(text), nullptr), &QAction::triggered, this,
                [this, command = command]() { tableCommand(command); });
    connect(addItem(tabelle, "mnuZellenVertikal", QStringLiteral("Zellen vertikal verbinden"), nullptr),
            &QAction::triggered, this, [this]() { tableCommand(WpTableCommands::MergeCellsDown); });
    tabelle->addSeparator();
    QAction *grid =
        addItem(tabelle, "mnuGitterlinien", QStringLiteral("&Gitterlinien anzeigen"), &E::mnuGridLinesClick);
    grid->setCheckable(true);
    grid->setChecked(ShowGridLines);
    addItem(tabelle, "mnuTabelleneigenschaften", QStringLiteral("Tabelleneigenschaften..."),
            &E::mnuTabelleneigenschaftenClick);

    // the popup of the text: the same clipboard and undo, and the table dialog when the caret is in a table
    pMenueText = new QMenu(this);
    pMenueText->setObjectName(QStringLiteral("pMenueText"));
    pMenueText->addAction(action(QStringLiteral("mnuUndo")));
    pMenueText->addSeparator();
    pMenueText->addAction(action(QStringLiteral("mnuCut")));
    pMenueText->addAction(action(QStringLiteral("mnuCopy")));
    pMenueText->addAction(action(QStringLiteral("mnuPaste")));
    pMenueText->addSeparator();
    pMenueText->addAction(action(QStringLiteral("mnuSelectAll")));
    pMenueText->addSeparator();
    m_popupTableItem = pMenueText->addAction(QStringLiteral("Tabelleneigenschaften..."));
    m_popupTableItem->setObjectName(QStringLiteral("pmnuTabelleneigenschaften"));
    connect(m_popupTableItem, &QAction::triggered, this, &TfrmKVWPFormularEdit::mnuTabelleneigenschaftenClick);
}

// ---- loading and the caption

void TfrmKVWPFormularEdit::prepareView()
{
    m_rt.protectAllExceptEditFields = false;
    // table cells without borders show where they are; "Gitterlinien anzeigen" does not switch this
    wpt1->setShowTableGridLines(true);
    wpt1->setShowFormattingMarks(true);
    wpt1->refresh();
}

bool TfrmKVWPFormularEdit::Execute(const QString &fileName, const QString &dialogDir)
{
    DialogDir = dialogDir;
    LoadFormular(fileName);
    m_openDir = DialogDir;
    m_saveDir = DialogDir;
    updateCaption();
    setWindowState(windowState() | Qt::WindowMaximized);
    return exec() == QDialog::Accepted;
}

void TfrmKVWPFormularEdit::LoadFormular(const QString &fileName)
{
    m_clicks->forget();
    m_rt.clear();
    m_rt.fileName.clear();
    if (!fileExists(fileName)) {
        TaskDialog dlg;
        dlg.title = ui().productName();
        dlg.icon = DialogIcon::Warning;
        dlg.instruction = QStringLiteral("Formular nicht vorhanden");
        dlg.content = QStringLiteral("Das ausgewählte Formular <br><br><b>") + fileName +
                      QStringLiteral("</b> <br><br>wurde in der Vorlagensammlung nicht gefunden.<br><br>") +
                      QStringLiteral("Bitte wählen Sie ein anderes Formular oder installieren Sie das Programm neu.");
        dlg.standardButtons = ButtonOk;
        ui().taskDialog(dlg);
        m_rt.modified = false;
        prepareView();
        updateCaption();
        return;
    }
    QString error;
    const bool read = m_rt.loadFromFile(fileName, QStringLiteral("AUTO"), &error);
    if (!read)
        ui().messageBox(error, ui().productName(), ButtonOk, DialogIcon::Error);
    else if (const QString lost = m_rt.loadWarningText(); !lost.isEmpty())
        ui().messageBox(lost, ui().productName(), ButtonOk, DialogIcon::Warning);
    // a file that could not be read is not the current file: saving asks for a name instead of replacing it
    m_rt.fileName = read ? fileName : QString();
    m_rt.modified = false;
    m_rt.reformat();
    prepareView();
    updateCaption();
}

void TfrmKVWPFormularEdit::updateCaption()
{
    const QString file = m_rt.fileName;
    if (file.isEmpty()) {
        setWindowTitle(QStringLiteral("Formular bearbeiten [Neu]"));
    } else {
        const QFileInfo info(file);
        const QString spelled = info.exists() ? info.canonicalFilePath() : info.absoluteFilePath();
        setWindowTitle(QStringLiteral("Formular bearbeiten  [") + QDir::toNativeSeparators(spelled) +
                       QStringLiteral("]"));
    }
    updateStatus();
    m_panels[2]->clear();
}

void TfrmKVWPFormularEdit::updateStatus()
{
    const int pages = m_rt.pageCount();
    m_panels[0]->setText(QStringLiteral(" Seite ") + QString::number(qMax(0, wpt1->caretPage()) + 1) +
                         QStringLiteral(" von ") + QString::number(pages));
    // lines of the body text: its paragraphs and line breaks
    const QString body = m_rt.layout().bodyText();
    const int lines = body.isEmpty() ? 0 : int(body.count(QLatin1Char('\n'))) + 1;
    m_panels[1]->setText(QStringLiteral(" Wörter: ") + QString::number(m_rt.wordCount()) + QStringLiteral("    ") +
                         QStringLiteral(" Zeilen: ") + QString::number(lines));
}

QString TfrmKVWPFormularEdit::statusText(int panel) const
{
    return panel >= 0 && panel < 3 ? m_panels[panel]->text() : QString();
}

QString TfrmKVWPFormularEdit::editFieldAtCaret() const
{
    const WpEditor &editor = const_cast<WpPagedView *>(wpt1)->editor();
    const WpParagraph *p = editor.paragraph(editor.caret());
    if (!p)
        return QString();
    QString open;
    const int upTo = qMin(int(p->chars.size()), editor.caret().pos);
    for (int i = 0; i < upTo; ++i) {
        const WpTextObject *o = p->chars[size_t(i)].object.data();
        if (!o || !o->isEditField())
            continue;
        if (o->isOpening())
            open = o->name;
        else if (o->isClosing())
            open.clear();
    }
    return open;
}

void TfrmKVWPFormularEdit::updateFieldStatus()
{
    if (!m_mouseField.isEmpty())
        m_panels[2]->setText(QStringLiteral("Maus über Datenfeld  ") + m_mouseField);
    else if (const QString field = editFieldAtCaret(); !field.isEmpty())
        m_panels[2]->setText(QStringLiteral("Cursor in Datenfeld  ") + field);
    else
        m_panels[2]->clear();
}

bool TfrmKVWPFormularEdit::caretInTable() const
{
    WpEditor &editor = const_cast<WpPagedView *>(wpt1)->editor();
    WpDocument *doc = editor.document();
    const WpPosition caret = editor.caret();
    if (!doc || caret.isNull())
        return false;
    for (size_t len = 1; len <= caret.path.size(); ++len) {
        const WpParagraph *p = WpEditor::paragraphAt(
            *doc, WpPosition{caret.part, std::vector<int>(caret.path.begin(), caret.path.begin() + long(len)), 0});
        if (p && p->isCell)
            return true;
    }
    return false;
}

// ---- save question, open, save

bool TfrmKVWPFormularEdit::QuerySave()
{
    if (!m_rt.modified)
        return true;
    TaskDialog dlg;
    dlg.title = ui().productName();
    dlg.icon = DialogIcon::Warning;
    dlg.instruction = QString::fromUtf8(SaveInstruction);
    dlg.content = QString::fromUtf8(SaveContent);
    dlg.commandLinks = true;
    dlg.buttons = {{100, QStringLiteral("Als neues Formular speichern")},
                   {101, QStringLiteral("Vorhandenes Formular ersetzen")},
                   {102, QStringLiteral("Nicht speichern")},
                   {103, QStringLiteral("Abbrechen")}};
    dlg.defaultButton = 103;
    // a cancelled file dialog or a failed save keeps the form: the close, new or open that asked stops
    switch (ui().taskDialog(dlg)) {
    case 100:
        return SaveFormularAs();
    case 101:
        return SaveFormular();
    case 102:
        return true;
    default:
        return false;
    }
}

void TfrmKVWPFormularEdit::mnuNewClick()
{
    if (!QuerySave())
        return;
    m_clicks->forget();
    m_rt.clear();
    m_rt.fileName.clear();
    m_rt.modified = false;
    prepareView();
    updateCaption();
}

void TfrmKVWPFormularEdit::afterOpen()
{
    // the caret at the start, in the first form field when there is one
    WpEditor &editor = wpt1->editor();
    wpt1->refresh();
    WpPosition start = editor.startOfPart(-1);
    for (const WpFieldRef &field : m_rt.document().fields(wpobjMergeField)) {
        const WpTextObject *o = field.begin.object();
        if (!o || !o->isEditField() || field.begin.part != -1)
            continue;
        const WpPosition inside =
            WpEditor::positionOf(m_rt.document(), field.begin.part, field.begin.paragraph, field.begin.pos + 1);
        if (!inside.isNull())
            start = inside;
        break;
    }
    if (!start.isNull())
        wpt1->setCaretPosition(start);
}

void TfrmKVWPFormularEdit::mnuOpenClick()
{
    if (!QuerySave())
        return;
    FileDialogRequest request;
    request.title = QStringLiteral("Öffnen");
    request.filter = QString::fromUtf8(OpenFilter);
    request.filterIndex = 1;
    request.initialDir = fileExists(m_rt.fileName) ? QFileInfo(m_rt.fileName).absolutePath() : m_openDir;
    request.fileMustExist = true;
    const QString file = ui().openFileName(request);
    if (file.isEmpty())
        return;
    LoadFormular(file);
    afterOpen();
    m_openDir = m_saveDir = QFileInfo(file).absolutePath();
}

bool TfrmKVWPFormularEdit::saveTo(const QString &fileName)
{
    // the format follows the extension: RTF, HTML, plain text or the native text format
    QString error;
    if (!m_rt.saveToFile(fileName, &error)) {
        ui().messageBox(error, ui().productName(), ButtonOk, DialogIcon::Error);
        return false;
    }
    const bool renamed = m_rt.fileName != fileName;
    m_rt.fileName = fileName;
    m_rt.modified = false;
    if (renamed) {
        // text fields that show the file's name are laid out again with the new one
        m_rt.reformat();
        wpt1->refresh();
    }
    return true;
}

void TfrmKVWPFormularEdit::mnuSaveClick()
{
    SaveFormular();
}

void TfrmKVWPFormularEdit::mnuSaveAsClick()
{
    SaveFormularAs();
}

bool TfrmKVWPFormularEdit::SaveFormular()
{
    if (!fileExists(m_rt.fileName))
        return SaveFormularAs();
    const bool saved = saveTo(m_rt.fileName);
    updateStatus();
    return saved;
}

bool TfrmKVWPFormularEdit::SaveFormularAs()
{
    FileDialogRequest request;
    request.title = QStringLiteral("Formulardatei speichern unter");
    request.filter = QString::fromUtf8(SaveFilter);
    if (fileExists(m_rt.fileName)) {
        const QFileInfo info(m_rt.fileName);
        request.initialDir = info.absolutePath();
        request.fileName = info.fileName();
        request.filterIndex = FormEditCommands::saveFilterIndexFor(m_rt.fileName);
    } else {
        request.initialDir = QDir(m_saveDir).exists() && !m_saveDir.isEmpty() ? m_saveDir : Prog().FormsDir();
        request.filterIndex = m_saveFilterIndex > 0 ? m_saveFilterIndex : 1;
        request.fileName = QStringLiteral("*.skt");
    }
    // no fixed default extension: a name typed without one gets the extension of the filter entry chosen in the
    // dialog (".zoz" when "Zensoria-Zeugnisformular" is chosen), starting with that of the entry offered
    request.defaultSuffix.clear();
    request.overwritePrompt = true;
    const QString file = ui().saveFileName(request);
    if (file.isEmpty())
        return false;
    m_saveFilterIndex = request.filterIndex;
    if (!saveTo(file))
        return false;
    m_saveDir = QFileInfo(file).absolutePath();
    updateCaption();
    return true;
}

void TfrmKVWPFormularEdit::btSaveClick()
{
    if (!fileExists(m_rt.fileName)) {
        mnuSaveAsClick();
        return;
    }
    TaskDialog dlg;
    dlg.title = ui().productName();
    dlg.icon = DialogIcon::Warning;
    dlg.instruction = QString::fromUtf8(SaveInstruction);
    dlg.content = QString::fromUtf8(SaveContent);
    dlg.commandLinks = true;
    dlg.buttons = {{100, QStringLiteral("Als neues Formular speichern")},
                   {101, QStringLiteral("Vorhandenes Formular ersetzen")},
                   {102, QStringLiteral("Abbrechen")}};
    dlg.defaultButton = 102;
    switch (ui().taskDialog(dlg)) {
    case 100:
        mnuSaveAsClick();
        break;
    case 101:
        mnuSaveClick();
        break;
    default:
        break;
    }
}

void TfrmKVWPFormularEdit::mnuPrintClick()
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(ui().productName());
    if (!printerChooser()(printer, m_rt.pageCount()))
        return;
    int from = 0, to = -1;
    if (printer.printRange() == QPrinter::PageRange) {
        from = qMax(0, printer.fromPage() - 1);
        to = printer.toPage() - 1;
    }
    // the field markers are a screen aid
    const bool markers = m_rt.showFieldMarkers;
    m_rt.showFieldMarkers = false;
    m_rt.reformat();
    m_printing = true;
    const bool ok = ReportOutput::printPages(m_rt, printer, from, to).ok;
    m_printing = false;
    m_rt.showFieldMarkers = markers;
    m_rt.reformat();
    wpt1->refresh();
    if (!ok)
        ui().messageBox(QStringLiteral("Das Drucken ist fehlgeschlagen."), ui().productName(), ButtonOk,
                        DialogIcon::Error);
}

// ---- inserting

void TfrmKVWPFormularEdit::mnuInsertFileClick()
{
    FileDialogRequest request;
    request.title = QStringLiteral("Dokument einfügen");
    request.filter = QString::fromUtf8(InsertFilter);
    request.filterIndex = 1;
    request.initialDir = m_openDir;
    request.fileMustExist = true;
    const QString file = ui().openFileName(request);
    if (!file.isEmpty())
        insertFile(file);
}

bool TfrmKVWPFormularEdit::insertFile(const QString &fileName)
{
    const QByteArray first = m_rt.saveToBytes(QStringLiteral("WPTOOLS"));
    WpRichText loaded;
    QString error;
    if (!loaded.loadFromFile(fileName, QStringLiteral("AUTO"), &error)) {
        ui().messageBox(error, ui().productName(), ButtonOk, DialogIcon::Error);
        return false;
    }
    const QByteArray second = loaded.saveToBytes(QStringLiteral("WPTOOLS"));
    const QString file = m_rt.fileName;
    // the form's text is drawn in its standard font, and its variables (background, frame, fold marks) hold for
    // all its pages; those of the inserted file, read after them, would change the whole form
    const WpAttributeSet standardFont = m_rt.document().standardFont;
    const std::vector<WpVariable> variables = m_rt.document().variables;
    m_clicks->forget();
    m_rt.loadFromBytes(FormEditCommands::joinAsNewSection(first, second), QStringLiteral("WPTOOLS"));
    m_rt.document().standardFont = standardFont;
    for (const WpVariable &v : variables) {
        if (v.binary)
            m_rt.document().setBinaryVariable(v.name, v.data);
        else
            m_rt.document().setVariable(v.name, v.text);
    }
    FormEditCommands::separateJoinedParts(m_rt.document(), first);
    m_rt.fileName = file;
    m_rt.modified = true;
    wpt1->refresh();
    updateCaption();
    return true;
}

void TfrmKVWPFormularEdit::mnuTextfeldClick(const QString &name)
{
    if (FormEditCommands::insertTextObject(m_rt, wpt1->editor(), name))
        wpt1->edited();
}

void TfrmKVWPFormularEdit::mnuFeldClick()
{
    QString name;
    if (!ui().inputText(QStringLiteral("Textfeld einfügen"), QStringLiteral("Feldname"), name) || name.isEmpty())
        return;
    mnuTextfeldClick(name);
}

void TfrmKVWPFormularEdit::mnuCheckboxClick()
{
    if (FormEditCommands::insertCheckbox(m_rt, wpt1->editor()))
        wpt1->edited();
}

void TfrmKVWPFormularEdit::mnuDatenfeldClick()
{
    if (!m_datenfeld)
        m_datenfeld = new TfrmWPDatenfeld(this);
    m_datenfeld->setTargetView(wpt1);
    if (m_datenfeld->isVisible()) {
        m_datenfeld->raise();
        m_datenfeld->activateWindow();
        return;
    }
    m_datenfeld->show();
}

void TfrmKVWPFormularEdit::mnuFormularfeldClick()
{
    m_rt.showFieldMarkers = true;
    m_rt.reformat();
    wpt1->refresh();
    if (!m_formularfeld)
        m_formularfeld = new TfrmWPFormularfeld(this);
    if (m_formularfeld->isVisible()) {
        m_formularfeld->raise();
        m_formularfeld->activateWindow();
        return;
    }
    m_formularfeld->setFieldKeys(FieldKeys);
    m_formularfeld->setTargetView(wpt1);
    m_formularfeld->show();
}

void TfrmKVWPFormularEdit::mnuAuswahltextClick()
{
    if (InsertAuswahltext(m_rt, wpt1->editor(), this))
        wpt1->edited();
}

void TfrmKVWPFormularEdit::mnuDokumentvariableClick()
{
    EditRTFVariable(m_rt, this);
    wpt1->edited(m_rt.modified);
}

void TfrmKVWPFormularEdit::mnuPictureClick(bool floating)
{
    if (m_pictureDir.isEmpty())
        m_pictureDir = m_openDir;
    WpPictureCommands::insertFromDialog(*wpt1, floating, &m_pictureDir);
}

bool TfrmKVWPFormularEdit::insertPicture(const QString &fileName, bool floating)
{
    return WpPictureCommands::insertFile(*wpt1, fileName,
                                         floating ? WpPictures::Placement::OnPage : WpPictures::Placement::InText);
}

void TfrmKVWPFormularEdit::mnuWatermarkClick()
{
    const bool before = m_rt.modified;
    m_rt.modified = false;
    EditWatermark(m_rt, QString(), this);
    const bool changed = m_rt.modified;
    m_rt.modified = before || changed;
    wpt1->edited(changed);
}

void TfrmKVWPFormularEdit::mnuLinieClick()
{
    if (FormEditCommands::insertLine(m_rt, wpt1->editor()))
        wpt1->edited();
}

void TfrmKVWPFormularEdit::mnuSeitenwechselClick()
{
    if (FormEditCommands::insertPageBreak(m_rt, wpt1->editor()))
        wpt1->edited();
}

// ---- format and tables

void TfrmKVWPFormularEdit::formatClick(int item)
{
    const bool changed = WpFormatCommands::run(this, m_rt, wpt1->editor(), WpFormatCommands::Item(item));
    m_rt.reformat();
    wpt1->edited(changed);
}

void TfrmKVWPFormularEdit::mnuAbsatzkontrolleClick()
{
    EditAbsatzkontrolle(m_rt, wpt1->editor(), this);
    wpt1->edited(m_rt.modified);
}

void TfrmKVWPFormularEdit::mnuTabelleEinfuegenClick()
{
    WpTableCommands::insertTableDialog(*wpt1, this);
    wpt1->setFocus();
}

void TfrmKVWPFormularEdit::insertTable(int rows, int columns)
{
    WpTableCommands::insertTable(*wpt1, rows, columns);
    wpt1->setFocus();
}

void TfrmKVWPFormularEdit::tableCommand(int command)
{
    WpTableCommands::apply(*wpt1, WpTableCommands::Command(command));
    wpt1->setFocus();
}

bool TfrmKVWPFormularEdit::resizeWholeColumn() const
{
    return wpt1->resizesWholeColumn();
}

void TfrmKVWPFormularEdit::mnuGridLinesClick()
{
    ShowGridLines = !ShowGridLines;
    action(QStringLiteral("mnuGitterlinien"))->setChecked(ShowGridLines);
}

void TfrmKVWPFormularEdit::mnuTabelleneigenschaftenClick()
{
    EditTabelleneigenschaften(m_rt, wpt1->editor(), this);
    m_rt.reformat();
    wpt1->edited(m_rt.modified);
}

void TfrmKVWPFormularEdit::mnuSuchenClick()
{
    WpFindReplaceDialog::showFind(wpt1, this);
}

void TfrmKVWPFormularEdit::mnuErsetzenClick()
{
    WpFindReplaceDialog::showReplace(wpt1, this);
}

void TfrmKVWPFormularEdit::mnuKopfFusszeileClick()
{
    WpHeaderFooterDialog::edit(wpt1, this);
    updateStatus();
}

// ---- help and zoom

void TfrmKVWPFormularEdit::btHelpClick()
{
    const QString q = QStringLiteral("\"");
    TaskDialog dlg;
    dlg.title = ui().productName();
    dlg.icon = DialogIcon::Information;
    dlg.instruction = QStringLiteral("Kurzanleitung: Formulare bearbeiten");
    dlg.content =
        QStringLiteral("Bei der Neuerstellung und Bearbeitung von Formularen können Sie zunächst die üblichen "
                       "Textverarbeitungsfunktionen nutzen.An allen Stellen, an denen später vom Programm Daten "
                       "eingefügt werden sollen, müssen ") +
        q + QStringLiteral("Datenfelder") + q + QStringLiteral(" und ") + q + QStringLiteral("Formularfelder") + q +
        QStringLiteral(
            " eingefügt werden. Diese sind erkennbar an den roten Klammern [ ].<br><br>Datenfelder werden automatisch "
            "vom Programm ausgefüllt.<br><br>Formularfelder können vom Anwender am Bildschirm ausgefüllt werden, falls "
            "diese Möglichkeit im jeweiligen Programm vorgesehen ist.<br><br>Beim Einfügen der Felder müssen Sie einen "
            "Feldnamen angeben. Dieser im Formular verwendete Name muss exakt mit dem im Programm verwendeten "
            "Feldnamen übereinstimmen, um die richtige Verbindung zwischen Daten und Formular herzustellen.<br><br>"
            "Formularfelder können auch ohne Namen eingegeben werden. Sie lassen sich dann am Bildschirm ausfüllen, "
            "speichern und drucken, die eingegebenen Daten lassen sich aber nicht für andere Zwecke im Programm "
            "auslesen.");
    dlg.standardButtons = ButtonOk;
    ui().taskDialog(dlg);
}

void TfrmKVWPFormularEdit::btZoom100Click()
{
    wpt1->setZoom(100);
}

void TfrmKVWPFormularEdit::btZoomWidthClick()
{
    wpt1->setZoomMode(WpPagedView::ZoomMode::PageWidth);
}

void TfrmKVWPFormularEdit::btZoomPageClick()
{
    wpt1->setZoomMode(WpPagedView::ZoomMode::WholePage);
}

// ---- text objects, check boxes, selection texts

QString TfrmKVWPFormularEdit::textObjectText(const WpTextObject &object)
{
    return ReportValues(*m_doc).textObjectText(object, m_rt, m_rt.fileName).value_or(QString());
}

void TfrmKVWPFormularEdit::textObjectPressed(const WpHit &hit)
{
    m_clicks->pressed(hit);
}

void TfrmKVWPFormularEdit::Timer1Timer()
{
    m_clicks->showPopup();
}

void TfrmKVWPFormularEdit::SelectionItemClick(const QString &caption)
{
    m_clicks->choose(caption);
}

// ---- page painting

void TfrmKVWPFormularEdit::setPrinterForGuides(const PrinterMargins &margins, const QString &name)
{
    m_printerMargins = margins;
    m_printerName = name;
}

FormGuides TfrmKVWPFormularEdit::guides() const
{
    FormGuides g;
    g.flzmk = GetRTFVariable(m_rt, QStringLiteral("FLZMK"));
    g.adf = GetRTFVariable(m_rt, QStringLiteral("ADF"));
    g.vorschrift = GetRTFVariable(m_rt, QStringLiteral("Vorschrift"));
    const WpPageFormat &page = m_rt.document().pageFormat;
    g.footerCm = page.marginFooter / 1440.0 * 2.54;
    g.landscape = page.landscape;
    if (m_printerMargins) {
        g.margins = *m_printerMargins;
        g.printerName = m_printerName;
    } else {
        g.margins = GetPrinterMargins();
        g.printerName = GetDefaultPrinterName();
    }
    return g;
}

void TfrmKVWPFormularEdit::wpt1PaintWatermark(QPainter &canvas, const QRect &pageRect, int xRes, int yRes, int page,
                                              bool onScreen)
{
    // the background picture and the frame as the preview paints them; no second frame, no stamps
    ZeugnisPageDecoration d = ZeugnisPagePainter::decorationOf(m_rt.document(), m_rt.fileName, false, false);
    d.rm4.clear();
    ZeugnisPagePainter::paint(canvas, pageRect, xRes, yRes, d);
    FormGuidePainter::paint(canvas, pageRect, xRes, yRes, page, onScreen, guides());
}

// ---- keys, mouse and closing

bool TfrmKVWPFormularEdit::handleKey(QKeyEvent *event)
{
    const Qt::KeyboardModifiers mods = event->modifiers();
    const bool ctrl = (mods & Qt::ControlModifier) && !(mods & Qt::AltModifier);
    WpEditor &editor = wpt1->editor();
    if (ctrl && (event->key() == Qt::Key_B || event->key() == Qt::Key_I || event->key() == Qt::Key_U)) {
        const int bit = event->key() == Qt::Key_B ? afsBold : event->key() == Qt::Key_I ? afsItalic : afsUnderline;
        const bool on = !(editor.characterAttributes().styleOn() & bit);
        WpAttributeSet set;
        set.set(CharStyleMask, bit);
        set.set(CharStyleON, on ? bit : 0);
        if (editor.setCharacterAttributes(set))
            wpt1->edited();
        return true;
    }
    if (event->key() == Qt::Key_Tab && !(mods & (Qt::ControlModifier | Qt::AltModifier)) && editor.hasSelection()) {
        // the selection is given up (its text stays), then the tab goes in as usual
        editor.setCaret(editor.caret());
        return false;
    }
    return false;
}

bool TfrmKVWPFormularEdit::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == wpt1 && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (handleKey(key))
            return true;
        if (key->key() == Qt::Key_Space || key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
            QTimer::singleShot(0, this, &TfrmKVWPFormularEdit::updateStatus); // a completed word
    }
    if (watched == wpt1->viewport() && event->type() == QEvent::MouseMove) {
        const QPoint pos = static_cast<QMouseEvent *>(event)->position().toPoint();
        QPointF twips;
        const int page = wpt1->pageAt(pos, &twips);
        const QString field = page >= 0 ? m_rt.hitTest(page, twips).field : QString();
        if (field != m_mouseField) {
            m_mouseField = field;
            updateFieldStatus();
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmKVWPFormularEdit::reject()
{
    // the close box and Escape both end here (the close box through QDialog::closeEvent)
    if (!QuerySave())
        return;
    if (m_datenfeld)
        m_datenfeld->hide();
    if (m_formularfeld)
        m_formularfeld->hide();
    m_clicks->forget();
    m_rt.clear();
    m_rt.fileName.clear();
    QDialog::reject();
}

} // namespace kv
