/*
 * Shows a word-processor report form, merged with one pupil's data, in an editable paged view; the
 * user may change its text and formatting before printing or writing a PDF. PrintZeugnisAlle
 * instead prints every pupil's report directly, with no view. PrepareZeugnis merges the form into
 * m_rt through ReportOutput and keeps a byte snapshot, m_merged. It also sets m_globals and m_row,
 * which page painting and empty-field filling read. Presses in the view go to SelectionTextClicks,
 * helped by the single-shot Timer1. The right-click menu runs the formatting dialogs through
 * WpFormatCommands. Closing asks previewMayClose only when the document differs from the snapshot.
 */
#include "reports/fPreviewZeugnis.h"

#include "reports/PreviewCloseQuestion.h"

#include "base/UiService.h"
#include "core/GradeDocument.h"
#include "core/KVProg.h"
#include "core/KVText.h"
#include "reportcore/KVWPT.h"
#include "reportcore/ReportOutput.h"
#include "reportcore/ReportValues.h"
#include "reportcore/ZeugnisPagePainter.h"
#include "reports/PreviewZoomLabel.h"
#include "reports/SelectionTextClicks.h"
#include "reports/WpFormatCommands.h"
#include "wp/model/WpAttributes.h"
#include "wp/model/WpEditor.h"
#include "wp/view/WpPictureCommands.h"
#include "wp/view/dialogs/WpBorderDialog.h"
#include "wp/view/dialogs/WpBulletDialog.h"
#include "wp/view/dialogs/WpFontDialog.h"
#include "wp/view/dialogs/WpPageSetupDialog.h"
#include "wp/view/dialogs/WpParagraphDialog.h"
#include "wp/view/dialogs/WpStyleDialog.h"
#include "wp/view/dialogs/WpSymbolDialog.h"
#include "wp/view/dialogs/WpTabsDialog.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPrintDialog>
#include <QPrinter>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace kv {

using namespace kv::wp;

namespace {

// Builds a flat (auto-raised) tool button with a text and a tooltip.
QToolButton *toolButton(QWidget *parent, const QString &text, const QString &hint)
{
    auto *b = new QToolButton(parent);
    b->setText(text);
    b->setToolTip(hint);
    b->setAutoRaise(true);
    return b;
}

} // namespace

// Delegates with a new empty document and makes the dialog its Qt parent, so the document is
// deleted along with the dialog.
TfrmPreviewZeugnis::TfrmPreviewZeugnis(QWidget *parent) : TfrmPreviewZeugnis(*new GradeDocument, parent)
{
    m_doc->setParent(this);
}

TfrmPreviewZeugnis::TfrmPreviewZeugnis(GradeDocument &doc, QWidget *parent) : QDialog(parent), m_doc(&doc)
{
    setObjectName(QStringLiteral("frmPreviewZeugnis"));
    setMinimumSize(550, 300);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    pnTop = new QWidget(this);
    // A tool bar 32 pixels high with a white background.
    pnTop->setFixedHeight(32);
    pnTop->setAutoFillBackground(true);
    QPalette pal = pnTop->palette();
    pal.setColor(QPalette::Window, Qt::white);
    pnTop->setPalette(pal);
    auto *bar = new QHBoxLayout(pnTop);
    bar->setContentsMargins(4, 2, 5, 2);
    bar->setSpacing(2);
    btClose = toolButton(pnTop, QStringLiteral(" Schließen"), QStringLiteral("Fenster schließen [ESC]"));
    btPrint = toolButton(pnTop, QStringLiteral("Drucken"), QStringLiteral("Formular drucken"));
    btPDF = toolButton(pnTop, QStringLiteral("PDF"), QStringLiteral("Formular als PDF-Datei speichern"));
    btZoom100 = toolButton(pnTop, QStringLiteral("100%"), QStringLiteral("Zoom 100%"));
    btZoomWidth = toolButton(pnTop, QStringLiteral("Breite"), QStringLiteral("Zoom Seitenbreite"));
    btZoomPage = toolButton(pnTop, QStringLiteral("Seite"), QStringLiteral("Zoom ganze Seite"));
    bar->addWidget(btClose);
    bar->addWidget(btPrint);
    bar->addWidget(btPDF);
    bar->addStretch(1);
    lbZoom = zoomLabel(pnTop);
    bar->addWidget(lbZoom);
    bar->addSpacing(6);
    bar->addWidget(btZoom100);
    bar->addWidget(btZoomWidth);
    bar->addWidget(btZoomPage);
    layout->addWidget(pnTop);

    wpt1 = new WpPagedView(&m_rt, this);
    wpt1->setObjectName(QStringLiteral("wpt1"));
    layout->addWidget(wpt1, 1);

    auto *status = new QStatusBar(this);
    m_statusPage = new QLabel(status);
    m_statusPage->setFixedWidth(110);
    m_statusForm = new QLabel(status);
    status->addWidget(m_statusPage);
    status->addWidget(m_statusForm, 1);
    layout->addWidget(status);

    HyperPopup = new QMenu(this);
    pmnuFormat = new QMenu(this);
    pmnuFormat->setObjectName(QStringLiteral("pmnuFormat"));
    // A null text marks a separator; each other item's number is passed to pmnuFontClick.
    const std::pair<const char *, int> formatItems[] = {
        {"Zeichen...", fmtZeichen},
        {"Absatz...", fmtAbsatz},
        {"Tabulator...", fmtTabulator},
        {"Symbol einfügen...", fmtSymbol},
        {"Rahmen und Schattierung...", fmtRahmen},
        {"Nummerierung und Aufzählung...", fmtNummerierung},
        {nullptr, -1},
        {"Stilvorlagen bearbeiten...", fmtStilvorlagen},
        {"Seite einrichten...", fmtSeite},
    };
    for (const auto &[text, item] : formatItems) {
        if (!text) {
            pmnuFormat->addSeparator();
            continue;
        }
        QAction *a = pmnuFormat->addAction(QString::fromUtf8(text));
        // Structured bindings cannot be captured directly before C++20, hence the init-capture of
        // item.
        connect(a, &QAction::triggered, this, [this, item = item]() { pmnuFontClick(item); });
    }
    // A single-shot 100 ms timer, handed to SelectionTextClicks together with the popup menu.
    Timer1 = new QTimer(this);
    Timer1->setSingleShot(true);
    Timer1->setInterval(100);
    m_clicks = new SelectionTextClicks(wpt1, m_rt, Timer1, HyperPopup, this);

    connect(btClose, &QToolButton::clicked, this, &TfrmPreviewZeugnis::btCloseClick);
    connect(btPrint, &QToolButton::clicked, this, &TfrmPreviewZeugnis::acPrintExecute);
    connect(btPDF, &QToolButton::clicked, this, &TfrmPreviewZeugnis::btPDFClick);
    connect(btZoom100, &QToolButton::clicked, this, &TfrmPreviewZeugnis::btZoom100Click);
    connect(btZoomWidth, &QToolButton::clicked, this, &TfrmPreviewZeugnis::btZoomWidthClick);
    connect(btZoomPage, &QToolButton::clicked, this, &TfrmPreviewZeugnis::btZoomPageClick);
    // Only left-button presses are passed on to the click handling.
    connect(wpt1, &WpPagedView::pressed, this, [this](const WpHit &hit, Qt::MouseButton button) {
        if (button == Qt::LeftButton)
            textObjectPressed(hit);
    });
    connect(wpt1, &WpPagedView::currentPageChanged, this, [this](int) { UpdateStatus(); });
    connect(wpt1, &WpPagedView::zoomChanged, this, [this](double zoom) { showZoom(lbZoom, zoom); });
    // Sets the zoom label once for the starting zoom; later changes arrive through zoomChanged.
    showZoom(lbZoom, wpt1->zoomFactor());
    // typed text, deletions and formatting change only the document in the view (never the grade table);
    // the page count may change with them
    connect(wpt1, &WpPagedView::documentChanged, this, [this]() {
        m_clicks->forget(); // its place in the document is gone
        UpdateStatus();
    });
    // The filter lets eventFilter see key presses and releases before the view handles them.
    wpt1->installEventFilter(this);
    // the menu belongs to the view itself: the view takes its page area's right clicks as its own, so a menu of
    // the page area alone never opened; the position comes in page-area coordinates
    wpt1->setContextMenuPolicy(Qt::CustomContextMenu);
    // Receives the position in page-area coordinates and maps it to global coordinates through the
    // viewport.
    connect(wpt1, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        // a picture under the mouse keeps its own menu
        if (WpPictureCommands::popupPictureMenu(*wpt1, pos))
            return;
        pmnuFormat->popup(wpt1->viewport()->mapToGlobal(pos));
    });

    // the view's document: native text, markers hidden, the page painting hooked in
    m_rt.showFieldMarkers = false;
    // The page index, the last argument, is not used; each page gets the same decoration.
    m_rt.onPaintWatermark = [this](QPainter &canvas, const QRect &pageRect, int xRes, int yRes, int) {
        wpt1PaintWatermark(canvas, pageRect, xRes, yRes);
    };
    m_rt.clear();
}

TfrmPreviewZeugnis::~TfrmPreviewZeugnis()
{
    // The document is cleared before the members and child widgets are destroyed.
    m_rt.clear();
}

void TfrmPreviewZeugnis::setCaption(const QString &caption)
{
    setWindowTitle(QStringLiteral("Druckvorschau: ") + caption);
}

void TfrmPreviewZeugnis::setHalfYearTexts(GradeDocument &g)
{
    // the derived texts of the report data, which the report variables read as well
    g.Halbjahr12 = ReportValues::halbjahr12(g.Halbjahr);
    g.HJ1SJ = ReportValues::hj1sj(g.Halbjahr);
}

void TfrmPreviewZeugnis::PrepareZeugnis(const QString &Caption, const QString &FormFile, GradeDocument *Grid)
{
    // Without a Grid the row is -1; otherwise it is the grid's current row.
    PrepareZeugnis(Caption, FormFile, Grid, Grid ? Grid->table().currentRow() : -1);
}

void TfrmPreviewZeugnis::PrepareZeugnis(const QString &Caption, const QString &FormFile, GradeDocument *Grid, int Row)
{
    // Without a Grid the dialog's own document supplies the values, and no pupil row is used.
    GradeDocument &g = Grid ? *Grid : *m_doc;
    m_globals = &g;
    m_row = Grid ? Row : -1;
    setCaption(Caption);
    m_formFile = FormFile;
    setHalfYearTexts(g);
    // a missing form shows an empty document; one that is there but cannot be read is named
    const ReportOutcome merged = ReportOutput(g).mergeNative(FormFile, m_row, m_rt);
    // The snapshot is taken right after merging, so changedSinceMerge counts only the user's later
    // edits.
    m_merged = m_rt.saveToBytes();
    wpt1->refresh();
    wpt1->setFocus();
    UpdateStatus();
    // The error is shown after the view has been refreshed, so the window already shows what was
    // merged.
    if (!merged.error.isEmpty())
        ui().messageBox(merged.error, Prog().ProductName, ButtonOk, DialogIcon::Error);
}

void TfrmPreviewZeugnis::PreviewZeugnis(const QString &Caption, const QString &FormFile, GradeDocument *Grid)
{
    PreviewZeugnis(Caption, FormFile, Grid, Grid ? Grid->table().currentRow() : -1);
}

void TfrmPreviewZeugnis::PreviewZeugnis(const QString &Caption, const QString &FormFile, GradeDocument *Grid, int Row)
{
    PrepareZeugnis(Caption, FormFile, Grid, Row);
    // Maximised is added to the window's current state flags, which are otherwise kept.
    setWindowState(windowState() | Qt::WindowMaximized);
    exec();
}

int TfrmPreviewZeugnis::PrintZeugnisAlle(const QString &Caption, const QString &FormFile, GradeDocument &Grid)
{
    setCaption(Caption);
    // A missing form returns 0 without any message.
    if (!QFileInfo(FormFile).isFile())
        return 0;
    m_formFile = FormFile;
    m_globals = &Grid;
    setHalfYearTexts(Grid);

    // A printer set on the dialog is used if there is one; otherwise a high-resolution printer is
    // made that lasts only for this call.
    std::unique_ptr<QPrinter> ownPrinter;
    QPrinter *printer = m_printer;
    if (!printer) {
        ownPrinter = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer = ownPrinter.get();
    }
    printer->setDocName(Prog().ProductName);
    const ReportOutcome printed = ReportOutput(Grid).print(FormFile, printer);
    if (!printed.error.isEmpty())
        ui().messageBox(printed.error, Prog().ProductName, ButtonOk, DialogIcon::Error);
    if (!printed.leftOutMessage.isEmpty())
        ui().messageBox(printed.leftOutMessage, Prog().ProductName, ButtonOk, DialogIcon::Warning);
    // Any failure gives 0, even when the outcome carries no error text.
    return printed.ok ? printed.reports : 0;
}

void TfrmPreviewZeugnis::wpt1MailMergeGetText(const QString &fieldName, WpMergeContents &contents)
{
    // A field named "Feld" keeps its merged contents untouched.
    if (fieldName == QLatin1String("Feld"))
        return;
    contents.takeParagraphAttributes = true;
    const GradeDocument &g = m_globals ? *m_globals : *m_doc;
    // The text is replaced only when ReportValues offers a filler for this field and its current
    // text.
    if (const std::optional<QString> filler = ReportValues(g).emptyFieldFiller(fieldName, contents.text))
        contents.setText(*filler);
}

void TfrmPreviewZeugnis::wpt1PaintWatermark(QPainter &canvas, const QRect &pageRect, int xRes, int yRes)
{
    // The interim-report and copy flags come from the merged document, or from the dialog's own
    // one before any merge.
    const GradeDocument &g = m_globals ? *m_globals : *m_doc;
    ZeugnisPagePainter::paint(
        canvas, pageRect, xRes, yRes,
        ZeugnisPagePainter::decorationOf(m_rt.document(), m_formFile, g.Zwischenzeugnis, g.Zeugniskopie));
}

QString TfrmPreviewZeugnis::statusPage() const
{
    return m_statusPage->text();
}

QString TfrmPreviewZeugnis::statusForm() const
{
    return m_statusForm->text();
}

void TfrmPreviewZeugnis::UpdateStatus()
{
    // CountText picks the singular or plural word for the page count.
    m_statusPage->setText(QLatin1Char(' ') +
                          CountText(m_rt.pageCount(), QStringLiteral(" Seite"), QStringLiteral(" Seiten")));
    m_statusForm->setText(QStringLiteral("Formular:  ") + QFileInfo(m_formFile).fileName());
}

QString TfrmPreviewZeugnis::proposedPdfName() const
{
    // Uses the current row of the dialog's own document, not m_row; for example, row 7 gives
    // "Zeugnis-4.pdf".
    return QStringLiteral("Zeugnis-") + QString::number(m_doc->table().currentRow() - 3) + QStringLiteral(".pdf");
}

bool TfrmPreviewZeugnis::ExportPDF(const QString &FileName)
{
    if (FileName.isEmpty())
        return false;
    const QScreen *screen = QGuiApplication::primaryScreen();
    // Falls back to 96 when there is no primary screen, and also when the reported value rounds to
    // 0 or below.
    const int dpi = screen ? qRound(screen->logicalDotsPerInchX()) : 96;
    const ReportOutcome written = ReportOutput::writePdf(m_rt, FileName, dpi > 0 ? dpi : 96);
    if (!written.ok)
        ui().messageBox(written.error, Prog().ProductName, ButtonOk, DialogIcon::Error);
    return written.ok;
}

bool TfrmPreviewZeugnis::changedSinceMerge() const
{
    // The modified flag alone is not enough: an edit undone back to the merged bytes does not
    // trigger the question.
    return m_rt.modified && m_rt.saveToBytes() != m_merged;
}

void TfrmPreviewZeugnis::btCloseClick()
{
    if (previewMayClose(changedSinceMerge()))
        accept();
}

void TfrmPreviewZeugnis::acPrintExecute()
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(Prog().ProductName);
    QPrintDialog dialog(&printer, this);
    // The range always allows at least page 1, even for an empty document.
    dialog.setMinMax(1, qMax(1, m_rt.pageCount()));
    if (dialog.exec() != QDialog::Accepted)
        return;
    // from 0 and to -1 are passed when the user chose no page range.
    int from = 0, to = -1;
    if (printer.printRange() == QPrinter::PageRange) {
        // The dialog's pages start at 1 and printPages' at 0; pages 2 to 3 become 1 to 2.
        from = qMax(0, printer.fromPage() - 1);
        to = printer.toPage() - 1;
    }
    const ReportOutcome printed = ReportOutput::printPages(m_rt, printer, from, to);
    if (!printed.ok)
        ui().messageBox(printed.error, Prog().ProductName, ButtonOk, DialogIcon::Error);
}

void TfrmPreviewZeugnis::btPDFClick()
{
    FileDialogRequest request;
    request.title = QStringLiteral("Dokument speichern unter...");
    request.filter = QStringLiteral("PDF-Datei (*.pdf)|*.pdf");
    request.filterIndex = 1;
    request.defaultSuffix = QStringLiteral("pdf");
    // the report's own pupil: the row the main window shows it for
    request.fileName = m_row >= 0 ? QStringLiteral("Zeugnis-%1.pdf").arg(m_row - 3) : proposedPdfName();
    request.initialDir = Prog().DataDir();
    const QString file = ui().saveFileName(request);
    if (file.isEmpty())
        return;
    // The file is opened only when writing succeeded; unlike the report-engine preview, this
    // window stays open.
    if (ExportPDF(file) && m_autoLaunch)
        Prog().ShellOpen(file);
}

void TfrmPreviewZeugnis::btZoom100Click()
{
    wpt1->setZoom(100);
}

void TfrmPreviewZeugnis::btZoomWidthClick()
{
    wpt1->setZoomMode(WpPagedView::ZoomMode::PageWidth);
}

void TfrmPreviewZeugnis::btZoomPageClick()
{
    wpt1->setZoomMode(WpPagedView::ZoomMode::WholePage);
}

void TfrmPreviewZeugnis::textObjectPressed(const WpHit &hit)
{
    m_clicks->pressed(hit);
}

void TfrmPreviewZeugnis::Timer1Timer()
{
    m_clicks->showPopup();
}

void TfrmPreviewZeugnis::SelectionItemClick(const QString &caption)
{
    m_clicks->choose(caption);
}

void TfrmPreviewZeugnis::wpt1KeyUp(int key)
{
    // After arrow keys the editor's caret is applied to the view again.
    if (key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down)
        wpt1->setCaretPosition(wpt1->editor().caret(), true);
}

bool TfrmPreviewZeugnis::eventFilter(QObject *watched, QEvent *event)
{
    // Key releases are observed only, never consumed.
    if (watched == wpt1 && event->type() == QEvent::KeyRelease)
        wpt1KeyUp(static_cast<QKeyEvent *>(event)->key());
    // Esc closes the window before the view sees it: the view would take it to leave a header or to let go of
    // a picture
    if (watched == wpt1 && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
        btCloseClick();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// Esc pressed while the view lacks focus reaches here and asks the same close question.
void TfrmPreviewZeugnis::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        btCloseClick();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TfrmPreviewZeugnis::closeEvent(QCloseEvent *event)
{
    if (!previewMayClose(changedSinceMerge())) {
        event->ignore();
        return;
    }
    // The document is emptied only once closing has been allowed.
    m_rt.clear();
    QDialog::closeEvent(event);
}

void TfrmPreviewZeugnis::pmnuFontClick(int item)
{
    // The command reports whether it changed the document; the view is told so and repainted.
    const bool changed = WpFormatCommands::run(this, m_rt, wpt1->editor(), WpFormatCommands::Item(item));
    wpt1->edited(changed);
    wpt1->viewport()->update();
}
} // namespace kv
