#include "mainwindow/ReportCommands.h"

#include "base/UiService.h"
#include "core/GradeDocument.h"
#include "core/KVProg.h"
#include "mainwindow/ClassDataCommands.h"
#include "mainwindow/GradeTablePreview.h"
#include "mainwindow/GradeTablePrint.h"
#include "mainwindow/fPrintTabelle.h"
#include "mainwindow/fmain.h"
#include "platform/grid/GridView.h"
#include "reportcore/ReportOutput.h"
#include "reportcore/ZeugnisPaths.h"
#include "reports/fKVFormularAuswahlFR.h"
#include "reports/fPreviewFR.h"
#include "reports/fPreviewZeugnis.h"

#include <QDir>
#include <QFileInfo>
#include <QPrintDialog>
#include <QPrinter>

namespace kv {

namespace {

ReportCommands::PreviewRunner &previewRunner()
{
    static ReportCommands::PreviewRunner runner = [](TfrmPreviewZeugnis &preview, const QString &caption,
                                                     const QString &formFile, GradeDocument *grid,
                                                     int row) { preview.PreviewZeugnis(caption, formFile, grid, row); };
    return runner;
}

ReportCommands::PrinterChooser &printerChooser()
{
    static ReportCommands::PrinterChooser chooser = [](QPrinter &printer) {
        QPrintDialog dialog(&printer, ui().parentWidget());
        dialog.setWindowTitle(QStringLiteral("Zeugnisse drucken"));
        return dialog.exec() == QDialog::Accepted;
    };
    return chooser;
}

ReportCommands::PrinterChooser &tablePrinterChooser()
{
    static ReportCommands::PrinterChooser chooser = [](QPrinter &printer) {
        QPrintDialog dialog(&printer, ui().parentWidget());
        dialog.setWindowTitle(QStringLiteral("Zensurentabelle drucken"));
        return dialog.exec() == QDialog::Accepted;
    };
    return chooser;
}

ReportCommands::ListChooser &listChooser()
{
    static ReportCommands::ListChooser chooser = [](GradeDocument &doc, const QString &baseDir) {
        TfrmKVFormularAuswahlFR dialog(doc, ui().parentWidget());
        dialog.BaseDir = baseDir;
        dialog.setWindowTitle(QStringLiteral("Listen und Formulare - Auswahl"));
        return dialog.Execute(QString()) ? dialog.FileName : QString();
    };
    return chooser;
}

ReportCommands::ListPreviewRunner &listPreviewRunner()
{
    static ReportCommands::ListPreviewRunner runner =
        [](TfrmPreviewFR &preview, const QString &caption, const QString &fileName, const QString &resourceName,
           GradeDocument *grid) { preview.PreviewFormular(caption, fileName, resourceName, grid, false); };
    return runner;
}

bool isEngineTemplate(const QString &form)
{
    return ReportOutput::kindOf(form) == ReportOutput::Kind::Engine;
}

} // namespace

ReportCommands::PreviewRunner ReportCommands::setPreviewRunner(PreviewRunner runner)
{
    PreviewRunner previous = previewRunner();
    if (runner)
        previewRunner() = std::move(runner);
    return previous;
}

ReportCommands::PrinterChooser ReportCommands::setPrinterChooser(PrinterChooser chooser)
{
    PrinterChooser previous = printerChooser();
    if (chooser)
        printerChooser() = std::move(chooser);
    return previous;
}

ReportCommands::PrinterChooser ReportCommands::setTablePrinterChooser(PrinterChooser chooser)
{
    PrinterChooser previous = tablePrinterChooser();
    if (chooser)
        tablePrinterChooser() = std::move(chooser);
    return previous;
}

ReportCommands::ListChooser ReportCommands::setListChooser(ListChooser chooser)
{
    ListChooser previous = listChooser();
    if (chooser)
        listChooser() = std::move(chooser);
    return previous;
}

ReportCommands::ListPreviewRunner ReportCommands::setListPreviewRunner(ListPreviewRunner runner)
{
    ListPreviewRunner previous = listPreviewRunner();
    if (runner)
        listPreviewRunner() = std::move(runner);
    return previous;
}

bool ReportCommands::classFormExists() const
{
    return !doc().Zeugnisformular.isEmpty() && QFileInfo(doc().Zeugnisformular).isFile();
}

QString ReportCommands::reportFormFor(int row) const
{
    const GradeTable &t = doc().table();
    if (row < FirstPupilRow || row >= t.rowCount())
        return QString();
    // The pupil's own form is stored relative to the forms folder; a path that leaves it counts as missing.
    const QString own = ZeugnisPaths::resolveInside(Prog().FormsDir(), t.text(spZ1, row).trimmed());
    return own.isEmpty() ? doc().Zeugnisformular : own;
}

void ReportCommands::PrintZeugnis(int row)
{
    GradeTable &t = doc().table();
    const int pupilRow = row < 0 ? t.currentRow() : row;
    if (pupilRow < FirstPupilRow || pupilRow >= t.rowCount()) {
        ui().messageBox(QStringLiteral("Kein Schüler ausgewählt. Klicken Sie zunächst mit der Maus in die "
                                       "Tabellenzeile eines Schülers."),
                        TfrmMain::productName(), ButtonOk, DialogIcon::Information);
        return;
    }
    QString form = reportFormFor(pupilRow);
    if (!classFormExists()) {
        // The class form is chosen in the report data; afterwards it is used whatever the pupil's own form was.
        window().classDataCommands().EditZeugnisdaten();
        form = doc().Zeugnisformular;
    }
    if (!classFormExists()) {
        if (!doc().Zeugnisformular.isEmpty())
            ui().messageBox(QStringLiteral("Das Zeugnisformular wurde nicht gefunden:\n") +
                                QDir::toNativeSeparators(doc().Zeugnisformular) +
                                QStringLiteral("\n\nBitte wählen Sie unter \"Bearbeiten>Zeugnisdaten und "
                                               "Formularauswahl\" ein Zeugnisformular aus."),
                            TfrmMain::productName(), ButtonOk, DialogIcon::Warning);
        return;
    }
    const QString caption = QStringLiteral("Zeugnis ") + t.text(spSchueler, pupilRow);
    if (isEngineTemplate(form)) {
        TfrmPreviewFR(doc(), &window()).PreviewFormular(caption, form, QString(), &doc(), false, pupilRow);
        return;
    }
    TfrmPreviewZeugnis preview(doc(), &window());
    previewRunner()(preview, caption, form, &doc(), pupilRow);
}

void ReportCommands::btPrintClick()
{
    if (!grid()->commitEdit())
        return;
    PrintZeugnis();
    window().UpdateDisplay();
}

void ReportCommands::btPrintMouseUp(Qt::MouseButton button)
{
    if (button == Qt::LeftButton)
        return;
    if (!grid()->commitEdit())
        return;
    if (window().classDataCommands().EditZeugnisdaten())
        PrintZeugnis();
    window().UpdateDisplay();
}

void ReportCommands::btZeugnisdatenClick()
{
    if (!grid()->commitEdit())
        return;
    if (window().classDataCommands().EditZeugnisdaten())
        PrintZeugnis();
    window().UpdateDisplay();
}

void ReportCommands::mnuPrintZeugnisAlleClick()
{
    if (!grid()->commitEdit())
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
        window().classDataCommands().EditZeugnisdaten();
    if (!classFormExists())
        return;
    const QString form = doc().Zeugnisformular;
    if (isEngineTemplate(form)) {
        TfrmPreviewFR(doc(), &window())
            .PreviewZeugnisAlle(QStringLiteral("Zeugnisse für alle Schüler"), form, &doc(), false);
        return;
    }
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(Prog().ProductName);
    if (!printerChooser()(printer))
        return;
    ReportOutcome printed;
    {
        // the reports go straight to the printer (or its PDF file): no preview window is built for them
        Prog().ShowWaitInfo(QString());
        struct HideWait
        {
            ~HideWait() { Prog().HideWaitInfo(); }
        } hideWait;
        printed = ReportOutput(doc()).print(form, &printer);
    }
    if (!printed.error.isEmpty())
        ui().messageBox(printed.error, Prog().ProductName, ButtonOk, DialogIcon::Error);
    if (!printed.leftOutMessage.isEmpty())
        ui().messageBox(printed.leftOutMessage, Prog().ProductName, ButtonOk, DialogIcon::Warning);
}

void ReportCommands::acPrintExecute()
{
    // the grade being typed is printed with the table; a refused one keeps its cell and nothing is printed
    if (!grid()->commitEdit())
        return;
    GradeTablePrintOptions options;
    bool preview = false;
    {
        TfrmPrintTabelle dialog(ui().parentWidget());
        if (!dialog.Execute())
            return;
        options = dialog.options();
        preview = dialog.previewChosen();
    }
    if (preview) {
        GradeTablePreview view(doc(), options, &window());
        view.Execute();
        return;
    }
    printTable(doc(), options);
}

bool ReportCommands::printTable(const GradeDocument &doc, const GradeTablePrintOptions &options)
{
    const QPageLayout::Orientation orientation = options.landscape ? QPageLayout::Landscape : QPageLayout::Portrait;
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(GradeTablePrint::jobName());
    printer.setPageOrientation(orientation);
    if (!tablePrinterChooser()(printer))
        return false;

    const QString pdfFile = printer.outputFormat() == QPrinter::PdfFormat ? printer.outputFileName() : QString();
    if (!pdfFile.isEmpty()) {
        QString reason;
        if (GradeTablePrint::writePdf(doc, options, printer.pageLayout().pageSize(), pdfFile, &reason))
            return true;
        ui().messageBox(QStringLiteral("Die Datei \"") + pdfFile +
                            QStringLiteral("\" konnte nicht gespeichert werden.\n\n") + reason,
                        QString(), ButtonOk, DialogIcon::Warning);
        return false;
    }
    printer.setFullPage(true);
    printer.setPageMargins(QMarginsF());
    if (GradeTablePrint(doc, options, GradeTablePrint::sheetSize(printer)).print(printer))
        return true;
    // a printer that cannot take the job must not leave the teacher waiting for pages that never come
    ui().messageBox(ReportOutput::printFailedMessage(), Prog().ProductName, ButtonOk, DialogIcon::Error);
    return false;
}

} // namespace kv

namespace kv {

void ReportCommands::mnuPrintListenClick()
{
    if (!grid()->commitEdit())
        return;
    const QString choice = listChooser()(doc(), Prog().FormsDir() + QStringLiteral("Listen"));
    if (choice == QString::fromUtf8(TfrmKVFormularAuswahlFR::FixedEinzelfach)) {
        mnuPrintZeugnisdatenFachClick();
    } else if (choice == QString::fromUtf8(TfrmKVFormularAuswahlFR::FixedZensurentabelle)) {
        acPrintExecute();
    } else if (isEngineTemplate(choice) && QFileInfo(choice).isFile()) {
        TfrmPreviewFR preview(doc(), &window());
        const QString caption = QStringLiteral("Zeugnis ") + doc().table().text(spSchueler, doc().table().currentRow());
        listPreviewRunner()(preview, caption, choice, QString(), &doc());
    }
}

void ReportCommands::mnuPrintZeugnisdatenFachClick()
{
    if (!grid()->commitEdit())
        return;
    GradeDocument &d = doc();
    const int col = d.table().currentCol();
    d.AuswahlSpalte = col;
    d.AuswahlDatenfeld = d.table().text(col, rowFachkuerzel);
    d.AuswahlSchuljahr = d.Schuljahr;
    d.AuswahlHalbjahr = d.Halbjahr;
    const int kind = d.FieldKind(col);
    if (kind < 1) {
        ui().messageBox(QStringLiteral("Kein Fach ausgewählt. Klicken Sie zunächst mit der Maus in die Tabellenspalte "
                                       "eines Faches."),
                        TfrmMain::productName(), ButtonOk, DialogIcon::None);
        return;
    }
    const QString resource = kind == faTextfeld ? QStringLiteral("FR3_ZensurenlisteEinzelfachText")
                                                : QStringLiteral("FR3_ZensurenlisteEinzelfachNoten");
    TfrmPreviewFR preview(doc(), &window());
    const QString caption = QStringLiteral("Zeugnis ") + d.table().text(spSchueler, d.table().currentRow());
    listPreviewRunner()(preview, caption, QString(), resource, &d);
}

} // namespace kv
