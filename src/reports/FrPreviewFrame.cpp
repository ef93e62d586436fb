/*
 * Wraps a prepared report's page view in a frame. A white tool bar on top holds close, print, PDF
 * and zoom buttons, and a status bar below shows the page count and a free text. Callers add their
 * own widgets to the bar's left and right groups through addLeft and addRight, and they wire the
 * close button and the context menu's delete action themselves. The frame does not own the
 * prepared pages: printing, PDF output and page deletion all work on the same pointer, and
 * showPageCount should be called again after the page count changes.
 */
#include "reports/FrPreviewFrame.h"

#include "base/UiService.h"
#include "core/KVProg.h"
#include "core/KVText.h"
#include "report/FrPreparedReport.h"
#include "report/view/FrPreviewView.h"
#include "reportcore/ReportOutput.h"
#include "reports/PreviewZoomLabel.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPrintDialog>
#include <QPrinter>
#include <QStatusBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace kv {

using namespace kv::report;

// Builds an auto-raised tool button; the name goes in as a Latin-1 C string.
QToolButton *FrPreviewFrame::toolButton(QWidget *parent, const char *name, const QString &text, const QString &hint)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setText(text);
    b->setToolTip(hint);
    b->setAutoRaise(true);
    return b;
}

FrPreviewFrame::FrPreviewFrame(FrPreparedReport *pages, bool withZoomLabel, QWidget *parent)
    : QWidget(parent), m_pages(pages)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_bar = new QWidget(this);
    m_bar->setObjectName(QStringLiteral("pnTop"));
    m_bar->setFixedHeight(32);
    m_bar->setAutoFillBackground(true);
    QPalette pal = m_bar->palette();
    pal.setColor(QPalette::Window, Qt::white);
    m_bar->setPalette(pal);
    // every gap is set on its own: the buttons stand 2 pixels apart, 4 from the left and 5 from the right edge
    auto *bar = new QHBoxLayout(m_bar);
    bar->setContentsMargins(4, 2, 5, 2);
    bar->setSpacing(0);
    // These inner groups take the caller's widgets: m_left sits after the PDF button and m_right
    // directly before the zoom label or zoom buttons.
    m_left = new QHBoxLayout;
    m_left->setSpacing(0);
    m_right = new QHBoxLayout;
    m_right->setSpacing(0);
    m_close = toolButton(m_bar, "btClose", QStringLiteral(" Schließen"), QStringLiteral("Fenster schließen [ESC]"));
    m_print = toolButton(m_bar, "btPrint", QStringLiteral("Drucken"), QStringLiteral("Formular drucken"));
    m_pdf = toolButton(m_bar, "btPDF", QStringLiteral("PDF"), QStringLiteral("Formular als PDF-Datei speichern"));
    m_zoom100 = toolButton(m_bar, "btZoom100", QStringLiteral("100%"), QStringLiteral("Zoom 100%"));
    m_zoomWidth = toolButton(m_bar, "btZoomWidth", QStringLiteral("Breite"), QStringLiteral("Zoom Seitenbreite"));
    m_zoomPage = toolButton(m_bar, "btZoomPage", QStringLiteral("Seite"), QStringLiteral("Zoom ganze Seite"));
    m_left->addWidget(m_close);
    for (QToolButton *b : {m_print, m_pdf}) {
        m_left->addSpacing(2);
        m_left->addWidget(b);
    }
    // From left to right: the fixed buttons and added left widgets, a stretch, the added right
    // widgets, the optional zoom label, and then the three zoom buttons.
    bar->addLayout(m_left);
    bar->addStretch(1);
    bar->addLayout(m_right);
    QLabel *zoom = nullptr;
    if (withZoomLabel) {
        zoom = zoomLabel(m_bar);
        bar->addWidget(zoom);
        bar->addSpacing(6);
    }
    bar->addWidget(m_zoom100);
    bar->addSpacing(2);
    bar->addWidget(m_zoomWidth);
    bar->addSpacing(2);
    bar->addWidget(m_zoomPage);
    layout->addWidget(m_bar);

    m_view = new FrPreviewView(this);
    m_view->setObjectName(QStringLiteral("frxPreview1"));
    // The view shows the pages through the same pointer the frame keeps.
    m_view->setReport(m_pages);
    layout->addWidget(m_view, 1);

    auto *status = new QStatusBar(this);
    status->setObjectName(QStringLiteral("wpStatus"));
    m_statusPage = new QLabel(status);
    m_statusPage->setFixedWidth(110);
    m_statusText = new QLabel(status);
    m_statusText->setMinimumWidth(50);
    status->addWidget(m_statusPage);
    status->addWidget(m_statusText, 1);
    layout->addWidget(status);

    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("pmnuVorschau"));
    m_deletePage = m_menu->addAction(QStringLiteral("aktuelle Seite löschen"));
    m_deletePage->setObjectName(QStringLiteral("pmnuDeletePage"));
    // the menu belongs to the page view itself (its page area's right clicks are the view's); the position comes
    // in page-area coordinates
    m_view->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_view, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { m_menu->popup(m_view->viewport()->mapToGlobal(pos)); });

    // "100%" sets a fixed factor, while the other two buttons set modes that the view recomputes
    // itself.
    connect(m_zoom100, &QToolButton::clicked, this, [this]() { m_view->setZoom(1.0); });
    connect(m_zoomWidth, &QToolButton::clicked, this,
            [this]() { m_view->setZoomMode(FrPreviewView::ZoomMode::PageWidth); });
    connect(m_zoomPage, &QToolButton::clicked, this,
            [this]() { m_view->setZoomMode(FrPreviewView::ZoomMode::WholePage); });
    if (zoom) {
        connect(m_view, &FrPreviewView::zoomChanged, zoom, [zoom](double factor) { showZoom(zoom, factor); });
        // Shows the starting zoom once, because zoomChanged only reports later changes.
        showZoom(zoom, m_view->zoom());
    }
}

void FrPreviewFrame::addLeft(QWidget *widget)
{
    // The widget is reparented into the bar, so it is destroyed together with the frame.
    widget->setParent(m_bar);
    m_left->addSpacing(2);
    m_left->addWidget(widget);
}

void FrPreviewFrame::addRight(QWidget *widget, int gapAfter)
{
    widget->setParent(m_bar);
    m_right->addWidget(widget);
    m_right->addSpacing(gapAfter);
}

void FrPreviewFrame::showPageCount()
{
    const int pages = m_pages->pageCount();
    m_statusPage->setText(QLatin1Char(' ') + CountText(pages, QStringLiteral(" Seite"), QStringLiteral(" Seiten")));
    // The active frame colour is navy for a single page and red for more than one.
    m_view->setActiveFrameColor(pages == 1 ? QColor(0, 0, 128) : QColor(Qt::red));
    // The last page can never be deleted from the menu.
    m_deletePage->setEnabled(pages > 1);
}

void FrPreviewFrame::setStatusText(const QString &text)
{
    m_statusText->setText(text);
}

QString FrPreviewFrame::statusPageText() const
{
    return m_statusPage->text();
}

QString FrPreviewFrame::statusText() const
{
    return m_statusText->text();
}

bool FrPreviewFrame::deleteCurrentPage()
{
    // The view is refreshed only when a page was actually removed.
    if (m_pages->pageCount() < 2 || !m_pages->deletePage(m_view->currentPage()))
        return false;
    m_view->refresh();
    return true;
}

bool FrPreviewFrame::print(const QString &jobName, const PrinterChooser &chooser)
{
    if (m_pages->pages.isEmpty())
        return false;
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(jobName);
    printer.setFullPage(true);
    // The proposed range covers every page, and the dialog cannot go beyond it.
    printer.setFromTo(1, m_pages->pageCount());
    // A caller-supplied chooser replaces the print dialog; it gets the printer to configure and
    // returns whether to print.
    const bool chosen = chooser ? chooser(printer) : [&] {
        QPrintDialog dialog(&printer, window());
        dialog.setMinMax(1, m_pages->pageCount());
        return dialog.exec() == QDialog::Accepted;
    }();
    if (!chosen)
        return false;
    m_view->setEnabled(false); // locked while printing
    // Turns the 1-based range into 0-based indices and clips the end to the report. A range of 2
    // to 5 on 3 pages gives 1 to 2; without a range, 0 and -1 are passed.
    const int from = printer.fromPage() > 0 ? printer.fromPage() - 1 : 0;
    const int to = printer.toPage() > 0 ? std::min(printer.toPage(), m_pages->pageCount()) - 1 : -1;
    const ReportOutcome printed = ReportOutput::printPages(*m_pages, printer, printer.resolution(), from, to);
    m_view->setEnabled(true);
    // Failures are reported in a message box and also returned as false.
    if (!printed.ok)
        ui().messageBox(printed.error, Prog().ProductName, ButtonOk, DialogIcon::Error);
    return printed.ok;
}

QString FrPreviewFrame::savePdf(const QString &proposedName, const QString &title, const QString &creator,
                                const QString &author)
{
    FileDialogRequest request;
    request.title = QStringLiteral("PDF-Datei speichern");
    request.filter = QStringLiteral("PDF-Datei (*.pdf)|*.pdf");
    request.defaultSuffix = QStringLiteral("pdf");
    request.fileName = proposedName;
    request.initialDir = Prog().DataDir();
    // An empty name means the dialog was cancelled, so nothing is written and an empty string is
    // returned.
    const QString file = ui().saveFileName(request);
    if (file.isEmpty())
        return QString();
    const ReportOutcome written = ReportOutput::writePdf(*m_pages, file, title, creator, author);
    if (!written.ok) {
        ui().messageBox(written.error, Prog().ProductName, ButtonOk, DialogIcon::Error);
        return QString();
    }
    // Returns the chosen path only when the PDF was written.
    return file;
}

} // namespace kv
