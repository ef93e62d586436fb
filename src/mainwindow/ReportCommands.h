#pragma once
// The report commands of the main window: the current pupil's report (the form it uses, the report data asked
// first when the class form is missing), the report data before the report, and all reports in one print job.
#include "mainwindow/CommandArea.h"

#include <QString>

#include <functional>

class QPrinter;

namespace kv {

class TfrmPreviewFR;
class TfrmPreviewZeugnis;
struct GradeTablePrintOptions;

class ReportCommands : public CommandArea
{
public:
    using CommandArea::CommandArea;

    // Preview of the report of the pupil in this row (row < 0: the current row).
    void PrintZeugnis(int row = -1);
    // The current pupil's report (stores the value being typed first).
    void btPrintClick();
    // Another mouse button than the left one on "Zeugnis": the report data first, then the report.
    void btPrintMouseUp(Qt::MouseButton button);
    // " Formular" and the half-year label: the report data first, then the report when it was confirmed.
    void btZeugnisdatenClick();
    // The reports of all pupils in one print job, after a question and the printer choice.
    void mnuPrintZeugnisAlleClick();
    // The grade table: the print options, then the printer (or a PDF file) and the pages of the chosen columns,
    // or the print preview of those pages.
    void acPrintExecute();
    // "Listen und Formulare...": the list-template chooser; a template is previewed with the class, the two
    // built-in printouts run their commands.
    void mnuPrintListenClick();
    // The single-subject list of the current column (a text column gets the text list).
    void mnuPrintZeugnisdatenFachClick();
    // Asks for the printer of the grade-table print and prints the pages; a printer set to PDF output gets them
    // as that file. False when cancelled or when nothing could be printed; a failed print or PDF is named.
    static bool printTable(const GradeDocument &doc, const GradeTablePrintOptions &options);
    // The form for the pupil in this row: the pupil's own form (column 10, inside the forms folder) when it
    // exists, else the class form. Empty for a row that is no pupil row.
    QString reportFormFor(int row) const;

    // How a prepared report preview is shown (default: modally) and how the printer of the all-reports print is
    // chosen (default: the print dialog). Tests and embedders replace them; each setter returns the previous.
    using PreviewRunner = std::function<void(TfrmPreviewZeugnis &preview, const QString &caption,
                                             const QString &formFile, GradeDocument *grid, int row)>;
    using PrinterChooser = std::function<bool(QPrinter &printer)>;
    static PreviewRunner setPreviewRunner(PreviewRunner runner);
    static PrinterChooser setPrinterChooser(PrinterChooser chooser);
    // The printer choice of the grade-table print and its preview (default: the print dialog). A printer set to
    // PDF output with a file name gets the pages as that PDF file.
    static PrinterChooser setTablePrinterChooser(PrinterChooser chooser);
    // How the list chooser is asked (default: the chooser dialog; returns the choice, empty when cancelled) and
    // how a list is previewed (default: the modal preview window). Each setter returns the previous.
    using ListChooser = std::function<QString(GradeDocument &doc, const QString &baseDir)>;
    using ListPreviewRunner =
        std::function<void(TfrmPreviewFR &preview, const QString &caption, const QString &fileName,
                           const QString &resourceName, GradeDocument *grid)>;
    static ListChooser setListChooser(ListChooser chooser);
    static ListPreviewRunner setListPreviewRunner(ListPreviewRunner runner);

private:
    bool classFormExists() const;
};

} // namespace kv
