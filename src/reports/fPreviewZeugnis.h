#pragma once
// The report preview: shows the report of one pupil (merged through ReportOutput from the report form, the grade
// table and the report header data) and lets the user correct, print and save it as PDF; the corrections
// never reach the grade table. Printing all reports goes through ReportOutput. The page decoration (background,
// frames, stamps) is painted on every page, on screen, in print and in PDF alike.
#include "wp/render/WpRichText.h"
#include "wp/view/WpPagedView.h"

#include <QDialog>
#include <QString>

#include <memory>
#include <optional>

class QLabel;
class QMenu;
class QPrinter;
class QTimer;
class QToolButton;
class QWidget;

namespace kv {

class GradeDocument;
class SelectionTextClicks;

class TfrmPreviewZeugnis : public QDialog
{
    Q_OBJECT

public:
    // The preview of the open grade file doc: a report without a grid takes the school and report data from it.
    explicit TfrmPreviewZeugnis(GradeDocument &doc, QWidget *parent = nullptr);
    // A preview with an empty grade file of its own.
    explicit TfrmPreviewZeugnis(QWidget *parent = nullptr);
    ~TfrmPreviewZeugnis() override;

    // Merges the current row of the grid into the form and shows the window modally. Without a grid the
    // school and report fields are filled and the pupil fields emptied.
    void PreviewZeugnis(const QString &Caption, const QString &FormFile, GradeDocument *Grid);
    // The same for the pupil in Row (the grid's current cell stays as it is).
    void PreviewZeugnis(const QString &Caption, const QString &FormFile, GradeDocument *Grid, int Row);
    // The same without showing the window (the document is then ready for printing or PDF).
    void PrepareZeugnis(const QString &Caption, const QString &FormFile, GradeDocument *Grid);
    void PrepareZeugnis(const QString &Caption, const QString &FormFile, GradeDocument *Grid, int Row);
    // Prints the filled report of every pupil row into one print job (each pupil with their own form when
    // it exists, else FormFile); the window is never shown. Pupils left out are named in one message.
    // Returns the number of reports printed.
    int PrintZeugnisAlle(const QString &Caption, const QString &FormFile, GradeDocument &Grid);
    // The merge callback: fillers for empty fields when empty fields are to be struck out (ReportValues).
    void wpt1MailMergeGetText(const QString &fieldName, wp::WpMergeContents &contents);
    // Writes the document shown, corrections included, as PDF; false (with a message) when the file cannot be
    // written.
    bool ExportPDF(const QString &FileName);
    void UpdateStatus();
    // Page painting of every page: background picture "HG", frames "RM"/"RM4", stamps.
    void wpt1PaintWatermark(QPainter &canvas, const QRect &pageRect, int xRes, int yRes);

    // Event handlers.
    void btCloseClick();
    void acPrintExecute();
    void btPDFClick();
    void btZoom100Click();
    void btZoomWidthClick();
    void btZoomPageClick();
    void Timer1Timer();
    // The items of the format menu, in menu order.
    enum FormatItem {
        fmtZeichen,
        fmtAbsatz,
        fmtTabulator,
        fmtSymbol,
        fmtRahmen,
        fmtNummerierung,
        fmtStilvorlagen,
        fmtSeite
    };
    // Shared by the items of pmnuFormat: opens the item's dialog for the view and repaints it afterwards.
    void pmnuFontClick(int item);
    QMenu *formatMenu() const { return pmnuFormat; }
    void SelectionItemClick(const QString &caption);

    // Access for the callers and tests.
    wp::WpRichText &document() { return m_rt; }
    wp::WpPagedView *view() const { return wpt1; }
    QString formFile() const { return m_formFile; }
    QString statusPage() const;
    QString statusForm() const;
    // The printer PrintZeugnisAlle prints on (not owned); none: the default printer.
    void setPrinter(QPrinter *printer) { m_printer = printer; }
    // Whether btPDFClick opens the written file.
    void setAutoLaunch(bool on) { m_autoLaunch = on; }
    // Proposed PDF name: "Zeugnis-" + the number of the open grade file's current pupil + ".pdf".
    QString proposedPdfName() const;
    // Handles a press on a text object: check boxes toggle, selection texts open their popup.
    void textObjectPressed(const wp::WpHit &hit);
    // Releasing an arrow key puts the caret at its current position again (and into view).
    void wpt1KeyUp(int key);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void setCaption(const QString &caption);
    static void setHalfYearTexts(GradeDocument &globals);

    wp::WpRichText m_rt;
    wp::WpPagedView *wpt1 = nullptr;
    QWidget *pnTop = nullptr;
    QToolButton *btClose = nullptr;
    QToolButton *btPrint = nullptr;
    QToolButton *btPDF = nullptr;
    QToolButton *btZoom100 = nullptr;
    QToolButton *btZoomWidth = nullptr;
    QToolButton *btZoomPage = nullptr;
    QLabel *lbZoom = nullptr; // the zoom in percent, beside the zoom buttons
    QLabel *m_statusPage = nullptr;
    QLabel *m_statusForm = nullptr;
    QMenu *HyperPopup = nullptr;
    QMenu *pmnuFormat = nullptr;
    QTimer *Timer1 = nullptr;

    // Whether the report differs from the one merged: typing that was undone or deleted again is no change.
    bool changedSinceMerge() const;

    QString m_formFile;
    QByteArray m_merged; // the merged report as native text, before any correction
    SelectionTextClicks *m_clicks = nullptr; // ClickedObject, the popup and the timer behind it
    GradeDocument *m_doc = nullptr;          // the open grade file
    GradeDocument *m_globals = nullptr;      // the grade file of the report shown
    int m_row = -1;                          // the pupil row of the report; -1 without a grid
    QPrinter *m_printer = nullptr;
    bool m_autoLaunch = true;
};

} // namespace kv
