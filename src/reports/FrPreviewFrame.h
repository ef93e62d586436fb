#pragma once
// The frame the report-engine previews share: the white tool bar with "Schließen", "Drucken" and "PDF" at the
// left, room for a preview's own controls, the zoom buttons at the right; the page view of the prepared pages;
// the status bar (the page count and a text of the preview's own); the context menu that deletes the current
// page; and printing and PDF of the pages, both through ReportOutput. A preview fills the pages and adds its
// own controls and commands.
#include <QString>
#include <QWidget>

#include <functional>

class QAction;
class QHBoxLayout;
class QLabel;
class QMenu;
class QPrinter;
class QToolButton;

namespace kv {

namespace report {
class FrPreparedReport;
class FrPreviewView;
} // namespace report

class FrPreviewFrame : public QWidget
{
    Q_OBJECT

public:
    // The frame shows `pages` (owned by the preview); `withZoomLabel` adds the zoom in percent beside the zoom
    // buttons.
    FrPreviewFrame(report::FrPreparedReport *pages, bool withZoomLabel, QWidget *parent);

    // A control of the preview's own: after the left-hand buttons, or before the zoom section with
    // `gapAfter` pixels to what follows.
    void addLeft(QWidget *widget);
    void addRight(QWidget *widget, int gapAfter);

    // The page count in the status bar, the frame colour of the active page (navy for one page, else red) and
    // whether the current page may be deleted (only with more than one page).
    void showPageCount();
    void setStatusText(const QString &text);
    QString statusPageText() const;
    QString statusText() const;

    // Deletes the current page unless it is the only one; true when one went.
    bool deleteCurrentPage();

    // The printer choice of `print` (default: the print dialog, pages limited to those prepared).
    using PrinterChooser = std::function<bool(QPrinter &printer)>;
    // Asks for the printer and prints the chosen pages, the page view locked meanwhile; a failure is shown.
    // False when there was nothing to print, the choice was cancelled or printing failed.
    bool print(const QString &jobName, const PrinterChooser &chooser);
    // Asks for the PDF file (proposing `proposedName` in the data folder) and writes the pages into it with
    // the document title `title`, the creator `creator` and the author `author` (when given); a failure is shown.
    // The file written; empty when cancelled or when it could not be written.
    QString savePdf(const QString &proposedName, const QString &title, const QString &creator,
                    const QString &author = QString());

    report::FrPreviewView *view() const { return m_view; }
    QToolButton *closeButton() const { return m_close; }
    QToolButton *printButton() const { return m_print; }
    QToolButton *pdfButton() const { return m_pdf; }
    QToolButton *zoom100Button() const { return m_zoom100; }
    QToolButton *zoomWidthButton() const { return m_zoomWidth; }
    QToolButton *zoomPageButton() const { return m_zoomPage; }
    QAction *deletePageAction() const { return m_deletePage; }
    QMenu *contextMenu() const { return m_menu; }

    static QToolButton *toolButton(QWidget *parent, const char *name, const QString &text, const QString &hint);

private:
    report::FrPreparedReport *m_pages;
    report::FrPreviewView *m_view = nullptr;
    QWidget *m_bar = nullptr;
    QHBoxLayout *m_left = nullptr;
    QHBoxLayout *m_right = nullptr;
    QToolButton *m_close = nullptr;
    QToolButton *m_print = nullptr;
    QToolButton *m_pdf = nullptr;
    QToolButton *m_zoom100 = nullptr;
    QToolButton *m_zoomWidth = nullptr;
    QToolButton *m_zoomPage = nullptr;
    QLabel *m_statusPage = nullptr;
    QLabel *m_statusText = nullptr;
    QMenu *m_menu = nullptr;
    QAction *m_deletePage = nullptr;
};

} // namespace kv
