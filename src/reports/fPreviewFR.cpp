/*
 * Shows a report-engine template, prepared for a grade document, in a modal dialog. From there the
 * user can print, write a PDF, prepare every pupil's report in one run, or change the prepared
 * pages. PreviewFormular and PreviewZeugnisAlle fill m_prepared through ReportOutput, remember
 * which document (Grid) and row the values come from, and refresh the FrPreviewFrame, which draws
 * m_prepared by address. frxReport1GetValue answers template variables from that same Grid and
 * row, or from the last record of a list. Clicks on the view tick check boxes or open memo
 * editing. An edited memo sets m_textsEdited, so closing by button, Esc or the window frame first
 * asks previewMayClose.
 */
#include "reports/fPreviewFR.h"

#include "reports/PreviewCloseQuestion.h"

#include "base/AtomicFile.h"
#include "base/UiService.h"
#include "core/GradeDocument.h"
#include "core/KVFile.h"
#include "core/KVProg.h"
#include "core/KVText.h"
#include "core/MainWindowHooks.h"
#include "report/view/FrPreviewView.h"
#include "report/view/TfrmDesignFR.h"
#include "reportcore/ReportOutput.h"
#include "reportcore/ReportValues.h"
#include "reports/FrPreviewFrame.h"
#include "reports/fFREditTextfeld.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

namespace kv {

using namespace kv::report;

// Delegates to the main constructor with a freshly allocated, empty grade document.
TfrmPreviewFR::TfrmPreviewFR(QWidget *parent) : TfrmPreviewFR(*new GradeDocument, parent)
{
    // The dialog becomes the document's Qt parent, so the document is deleted together with the
    // dialog; the other constructor only borrows its document.
    m_doc->setParent(this);
}

TfrmPreviewFR::TfrmPreviewFR(GradeDocument &doc, QWidget *parent) : QDialog(parent), m_doc(&doc)
{
    setObjectName(QStringLiteral("frmPreviewFR"));
    setWindowTitle(QStringLiteral("Druckvorschau"));
    setMinimumSize(550, 300);
    setWindowState(Qt::WindowMaximized);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The frame keeps the address of m_prepared. Later preparations must therefore refill this
    // member in place and never swap it for another object.
    m_frame = new FrPreviewFrame(&m_prepared, true, this);
    layout->addWidget(m_frame);
    // The frame's own buttons and view are kept as members so the handlers below can reach them
    // directly.
    btClose = m_frame->closeButton();
    btPrint = m_frame->printButton();
    btPDF = m_frame->pdfButton();
    btZoom100 = m_frame->zoom100Button();
    btZoomWidth = m_frame->zoomWidthButton();
    btZoomPage = m_frame->zoomPageButton();
    frxPreview1 = m_frame->view();
    pmnuDeletePage = m_frame->deletePageAction();

    // These buttons are not part of the frame; they are made here and placed into its tool bar
    // further down.
    btPrintAll = FrPreviewFrame::toolButton(this, "btPrintAll", QStringLiteral("Alle drucken"),
                                            QStringLiteral("Zeugnisse für alle Schüler hintereinander drucken"));
    btZeugnisdaten = FrPreviewFrame::toolButton(
        this, "btZeugnisdaten", QStringLiteral(" Formular"),
        QStringLiteral("Zeugnisdaten ändern (Zeugnisformular, Ausstellungsdatum, Unterschriften ...) und das Zeugnis "
                       "neu erstellen"));
    // Only the text colour of the form button changes, to grey; the rest of its palette stays as
    // it is.
    QPalette grey = btZeugnisdaten->palette();
    grey.setColor(QPalette::ButtonText, Qt::gray);
    btZeugnisdaten->setPalette(grey);
    btTextEdit = FrPreviewFrame::toolButton(this, "btTextEdit", QStringLiteral("Texte bearbeiten"),
                                            QStringLiteral("Formular-Texte bearbeiten: Texte der Druckvorschau durch "
                                                           "Anklicken ändern (gilt nur für den folgenden Druck)"));
    // Checkable, so the toggled signal connected below passes whether edit mode is now on.
    btTextEdit->setCheckable(true);
    m_frame->addLeft(btPrintAll);
    m_frame->addLeft(btZeugnisdaten);
    m_frame->addRight(btTextEdit, 5);

    connect(btClose, &QToolButton::clicked, this, &TfrmPreviewFR::btCloseClick);
    connect(btPrint, &QToolButton::clicked, this, &TfrmPreviewFR::btPrintClick);
    connect(btPDF, &QToolButton::clicked, this, &TfrmPreviewFR::btPDFClick);
    connect(btPrintAll, &QToolButton::clicked, this, &TfrmPreviewFR::btPrintAllClick);
    connect(btZeugnisdaten, &QToolButton::clicked, this, &TfrmPreviewFR::btZeugnisdatenClick);
    connect(btTextEdit, &QToolButton::toggled, this, &TfrmPreviewFR::btTextEditClick);
    connect(pmnuDeletePage, &QAction::triggered, this, &TfrmPreviewFR::pmnuDeletePageClick);
    connect(frxPreview1, &FrPreviewView::objectClicked, this, &TfrmPreviewFR::frxReport1ClickObject);
    connect(frxPreview1, &FrPreviewView::currentPageChanged, this, [this](int) { UpdateStatus(); });
    // FileName is still empty here, so the status bar shows the label with no file name.
    UpdateStatus();
}

TfrmPreviewFR::~TfrmPreviewFR() = default;

GradeDocument *TfrmPreviewFR::mainGrid() const
{
    return m_doc;
}

GradeDocument &TfrmPreviewFR::globals() const
{
    // Grid is the document of the last preparation; before any preparation it is null and the
    // dialog's own document answers.
    return Grid ? *Grid : *mainGrid();
}

// Row keeps the row exactly as given, even a title row; only the three lookups below use -1 in
// that case.
void TfrmPreviewFR::readPupilTexts(int row)
{
    Row = row;
    const GradeDocument &g = globals();
    // the title rows of a class without pupils are no pupil's row
    row = row >= FirstPupilRow ? row : -1;
    Klasse = g.table().text(spKlasse, row);
    Stufe = g.table().text(spStufe, row);
    Schulform = g.table().text(spSchulform, row);
}

std::unique_ptr<ReportValues> TfrmPreviewFR::makeValues() const
{
    const GradeDocument &g = globals();
    // With a Grid the values are tied to Row and built with default pupil and school objects;
    // without one they come from the whole document.
    return Grid ? std::make_unique<ReportValues>(g, Row, TKVSchueler(), TKVSchule())
                : std::make_unique<ReportValues>(g);
}

bool TfrmPreviewFR::PreviewFormular(const QString &Caption, const QString &FileName, const QString &ResourceName,
                                    GradeDocument *Grid, bool NoShow, int PupilRow)
{
    // The caption is ignored on purpose, and the title is reset because a previous call may have
    // added a caption.
    Q_UNUSED(Caption); // the window says "Druckvorschau" whatever the caller names
    setWindowTitle(QStringLiteral("Druckvorschau"));
    this->FileName = FileName;
    // Without a file and without a built-in resource it returns false with no message; a template
    // that exists but fails is reported below.
    if (!QFileInfo(FileName).isFile() && ResourceName.isEmpty())
        return false;
    GradeDocument &g = Grid ? *Grid : *mainGrid();
    // Without a Grid there is no pupil (-1); a PupilRow inside the pupil rows wins; otherwise, for
    // example with the default -1, the grid's current row is used.
    const int row = !Grid                                                              ? -1
                    : PupilRow >= FirstPupilRow && PupilRow < Grid->table().rowCount() ? PupilRow
                                                                                       : Grid->table().currentRow();
    // Preparation goes into a local object. A failure therefore leaves the shown pages, Grid and
    // the mode exactly as they were.
    FrPreparedReport pages;
    QString band;
    const ReportOutcome made = ReportOutput(g).prepareEngine(FileName, ResourceName, row, pages, &band);
    if (!made.ok) {
        ui().messageBox(made.error, Prog().ProductName, ButtonOk, DialogIcon::Error);
        return false;
    }
    this->Grid = Grid;
    if (Grid)
        readPupilTexts(row);
    // Stores the derived half-year texts on the document for later variable lookups.
    g.Halbjahr12 = ReportValues::halbjahr12(g.Halbjahr);
    g.HJ1SJ = ReportValues::hj1sj(g.Halbjahr);

    MasterBand = band;
    // A template that reports a master data band counts as a list.
    ListMode = !MasterBand.isEmpty();
    // a list's pupil values, asked for afterwards, are those of the record it ended on
    m_record = ListMode ? std::max(0, g.PupilCount() - 1) : 0;
    // Printing all reports and changing report data make sense only for a single report, so both
    // buttons are hidden for lists.
    btPrintAll->setVisible(!ListMode);
    btZeugnisdaten->setVisible(!ListMode);
    // Moving into the member keeps its address, which the frame's view depends on.
    m_prepared = std::move(pages);
    m_textsEdited = false; // pages made anew carry no corrections
    frxPreview1->refresh();
    UpdateStatus();
    showWarnings(made.warnings);
    // With NoShow the pages are only prepared, which refreshes a window that is already open.
    if (!NoShow)
        exec();
    return true;
}

void TfrmPreviewFR::showWarnings(const QStringList &warnings)
{
    // what the reader and the engine left out is said once for each preview or print run, never again for
    // the same window
    QStringList fresh;
    // Empty strings, warnings already shown in this window and repeats within this call are all
    // dropped.
    for (const QString &w : warnings)
        if (!w.isEmpty() && !m_shownWarnings.contains(w) && !fresh.contains(w))
            fresh.append(w);
    if (fresh.isEmpty())
        return;
    // Recorded before the message box appears, so a later call in the same window will not show
    // these again.
    for (const QString &w : fresh)
        m_shownWarnings.insert(w);
    // At most 15 are listed. With 20 new warnings, the first 15 are shown, followed by "… und 5
    // weitere Hinweise".
    constexpr int shown = 15;
    QString text = QStringLiteral("Die Druckvorlage \"%1\" enthält Teile, die dieses Programm nicht oder anders "
                                  "druckt:\n\n")
                       .arg(QFileInfo(FileName).fileName()) +
                   fresh.mid(0, shown).join(QLatin1Char('\n'));
    if (fresh.size() > shown)
        text += QStringLiteral("\n… und %1 weitere Hinweise").arg(fresh.size() - shown);
    ui().messageBox(text, Prog().ProductName, ButtonOk, DialogIcon::Warning);
}

bool TfrmPreviewFR::DesignFormular(const QString &FileName)
{
    this->FileName = FileName;
    const bool saved =
        report::TfrmDesignFR::DesignFormular(FileName, parentWidget(), [this](report::TfrmDesignFR &designer) {
            // beside the fixed names, every field of the grade table as "Zeugnis." + its key
            const GradeTable &table = (Grid ? Grid : mainGrid())->table();
            // Column keys sit in row rowFeldname from FirstSubjectCol on. Empty keys and names the
            // designer already lists are skipped, so nothing is listed twice.
            for (int col = FirstSubjectCol; col < table.colCount(); ++col) {
                const QString key = table.text(col, rowFeldname).trimmed();
                const QString name = QStringLiteral("Zeugnis.") + key;
                if (!key.isEmpty() && !designer.variables.contains(name))
                    designer.variables.append(name);
            }
            // The designer calls this with the current bytes and file name of the template being
            // edited.
            designer.preview = [this, &designer](const QByteArray &bytes, const QString &file) {
                // an unsaved state is previewed from a copy; pictures linked beside the template then stay empty
                QTemporaryDir copy;
                QString shown = file;
                // An unmodified template is previewed straight from its own file.
                if (designer.document().isModified()) {
                    shown = copy.filePath(QFileInfo(file).fileName());
                    // If the temporary directory is unusable or the copy cannot be written,
                    // nothing is previewed and no message is shown.
                    if (!copy.isValid() || !saveAtomically(shown, bytes))
                        return;
                }
                // The nested preview is a dialog on the stack with the designer as its parent, and
                // it shares this dialog's document.
                TfrmPreviewFR preview(*m_doc, &designer);
                preview.btZeugnisdaten->setEnabled(false);
                preview.PreviewFormular(QStringLiteral("Formular ") + QFileInfo(file).completeBaseName(), shown,
                                        QString(), Grid ? Grid : mainGrid(), false);
            };
        });
    // The result is Accepted whether or not the designer saved; only the return value tells which.
    setResult(QDialog::Accepted);
    return saved;
}

bool TfrmPreviewFR::PreviewZeugnisAlle(const QString &Caption, const QString &FileName, GradeDocument *Grid,
                                       bool NoShow)
{
    setWindowTitle(QStringLiteral("Druckvorschau: ") + Caption);
    // A missing form file gives false and Accepted, with no message.
    if (!QFileInfo(FileName).isFile()) {
        setResult(QDialog::Accepted);
        return false;
    }
    this->Grid = Grid;
    btPrintAll->setVisible(false);
    btZeugnisdaten->setVisible(false);
    // The view is detached while m_prepared is cleared and refilled, and attached again once
    // preparation has finished.
    frxPreview1->setReport(nullptr); // detached while preparing
    this->FileName = FileName;
    ListMode = false;
    MasterBand.clear();
    GradeDocument &g = globals();
    g.Halbjahr12 = ReportValues::halbjahr12(g.Halbjahr);
    g.HJ1SJ = ReportValues::hj1sj(g.Halbjahr);

    ui().setBusy(true);
    ui().showWait(QStringLiteral("Zeugnisse für alle Schüler werden erstellt."));
    m_prepared.clear();
    m_textsEdited = false;
    const ReportOutcome made = ReportOutput(g).prepareEngineAll(FileName, m_prepared);
    // The texts read are those of the last row, and only when the table has a row at or beyond
    // FirstPupilRow.
    if (g.table().rowCount() > FirstPupilRow)
        readPupilTexts(g.table().rowCount() - 1);
    frxPreview1->setReport(&m_prepared);
    ui().hideWait();
    ui().setBusy(false);
    if (!made.leftOutMessage.isEmpty())
        ui().messageBox(made.leftOutMessage, Prog().ProductName, ButtonOk, DialogIcon::Warning);
    showWarnings(made.warnings);
    UpdateStatus();
    // with every pupil left out (and named above) an empty window would only have to be closed again
    if (!NoShow && m_prepared.pageCount() > 0)
        exec();
    setResult(QDialog::Accepted);
    // True when at least one page was prepared.
    return m_prepared.pageCount() > 0;
}

// Each call builds a fresh ReportValues, so it always reflects the current Grid, Row and m_record.
std::optional<QVariant> TfrmPreviewFR::frxReport1GetValue(const QString &VarName, bool markup)
{
    // the pupil values of a report come from the remembered row, those of a list from its current record
    const std::unique_ptr<ReportValues> values = makeValues();
    // For example, m_record 24 asks for row FirstPupilRow + 24.
    if (ListMode)
        values->setListRow(FirstPupilRow + m_record);
    return values->variable(VarName, markup);
}

void TfrmPreviewFR::UpdateStatus()
{
    m_frame->showPageCount();
    m_frame->setStatusText(QStringLiteral("Formular:  ") + QFileInfo(FileName).fileName());
}

QString TfrmPreviewFR::statusPage() const
{
    return m_frame->statusPageText();
}

QString TfrmPreviewFR::statusForm() const
{
    return m_frame->statusText();
}

void TfrmPreviewFR::UncheckGroup(int page, int checkBox, int Tag)
{
    // Tag 0 or below means the box is not in a group; it then only toggles, in
    // frxReport1ClickObject.
    if (Tag < 1 || page < 0 || page >= m_prepared.pageCount())
        return;
    QList<FrPreparedObject> &objects = m_prepared.pages[page].objects;
    if (checkBox < 0 || checkBox >= objects.size())
        return;
    // A group is every check box with the same parent object and the same tag. The clicked box is
    // unticked as well, and the caller then sets its new state.
    const int parent = objects.at(checkBox).parent;
    for (FrPreparedObject &o : objects)
        if (o.parent == parent && o.object.kind == FrObject::Kind::CheckBox && o.object.tag == Tag)
            o.object.checked = false;
}

namespace {

// A memo that renders markup holds its values escaped: the dialog shows the characters they stand for.
QString markupForEditing(const QString &text)
{
    // "&amp;" is replaced last. That way "&amp;lt;" becomes the text "&lt;" and is not turned
    // further into "<".
    QString t = text;
    t.replace(QLatin1String("&lt;"), QLatin1String("<"));
    t.replace(QLatin1String("&gt;"), QLatin1String(">"));
    t.replace(QLatin1String("&quot;"), QLatin1String("\""));
    t.replace(QLatin1String("&#39;"), QLatin1String("'"));
    t.replace(QLatin1String("&amp;"), QLatin1String("&"));
    return t;
}

// The edited text as markup again: tags and character references stay, every other "&", "<" and ">" is a
// character.
QString markupFromEditing(const QString &text)
{
    // Matches opening or closing tags that start with a letter, and decimal, hexadecimal or named
    // character references.
    static const QRegularExpression markup(
        QStringLiteral("</?[A-Za-z][^<>]*>|&(#[0-9]+|#[xX][0-9A-Fa-f]+|[A-Za-z][A-Za-z0-9]*);"));
    QString out;
    qsizetype at = 0;
    for (QRegularExpressionMatchIterator it = markup.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        // Only the text between matches is escaped by toHtmlEscaped. For example, "a < b <b>x</b>
        // & c" becomes "a &lt; b <b>x</b> &amp; c".
        out += text.mid(at, m.capturedStart() - at).toHtmlEscaped() + m.captured();
        at = m.capturedEnd();
    }
    return out + text.mid(at).toHtmlEscaped();
}

} // namespace

void TfrmPreviewFR::EditMemo(int page, int memo)
{
    // The indices are not checked here; frxReport1ClickObject checks them before calling.
    FrObject &object = m_prepared.pages[page].objects[memo].object;
    TfrmFREditTextfeld dialog(this);
    QString name = object.name;
    // The object's name is copied, so shortening "Memo" to "M" changes only the title and not the
    // object.
    dialog.lbTitle->setText(QStringLiteral("Textfeld:  ") + name.replace(QLatin1String("Memo"), QLatin1String("M")));
    QString text = object.text;
    // Line breaks of the form CR LF are removed for editing. Because the comparison below uses
    // this stripped text, an unchanged dialog leaves the original text untouched.
    text.remove(QLatin1String("\r\n"));
    if (object.html)
        text = markupForEditing(text);
    dialog.eMemo->setPlainText(text);
    // The text is written back only when the dialog is confirmed and the text differs; only then
    // will closing ask first.
    if (dialog.Execute() && dialog.eMemo->toPlainText() != text) {
        object.text = object.html ? markupFromEditing(dialog.eMemo->toPlainText()) : dialog.eMemo->toPlainText();
        m_textsEdited = true;
    }
}

void TfrmPreviewFR::frxReport1ClickObject(int page, int object, Qt::KeyboardModifiers modifiers)
{
    // Indices from the view that lie out of range are ignored.
    if (page < 0 || page >= m_prepared.pageCount() || object < 0 || object >= m_prepared.pages.at(page).objects.size())
        return;
    FrObject &o = m_prepared.pages[page].objects[object].object;
    if (o.kind == FrObject::Kind::CheckBox) {
        // The old state is read before UncheckGroup clears the group. Clicking a ticked box
        // therefore leaves the whole group unticked, and clicking an unticked one ticks it alone.
        const bool was = o.checked;
        UncheckGroup(page, object, o.tag);
        o.checked = !was;
        frxPreview1->viewport()->update();
    }
    // Ctrl must be the only modifier held; Ctrl+Shift does not count. In edit mode a plain click
    // is enough.
    if ((modifiers == Qt::ControlModifier || btTextEdit->isChecked()) && o.kind == FrObject::Kind::Memo) {
        EditMemo(page, object);
        frxPreview1->viewport()->update();
    }
}

void TfrmPreviewFR::btCloseClick()
{
    if (previewMayClose(m_textsEdited))
        accept();
}

void TfrmPreviewFR::btPrintClick()
{
    m_frame->print(Prog().ProductName, m_printerChooser);
}

QString TfrmPreviewFR::proposedPdfName() const
{
    return ListMode ? QStringLiteral("Liste.pdf") : QStringLiteral("Zeugnis.pdf");
}

void TfrmPreviewFR::btPDFClick()
{
    // An empty name means the user cancelled the save. Otherwise the dialog closes after writing,
    // and may first open the file.
    const QString file = m_frame->savePdf(proposedPdfName(), QFileInfo(FileName).completeBaseName(), QString());
    if (file.isEmpty())
        return;
    if (m_autoLaunch)
        Prog().ShellOpen(file);
    accept();
}

void TfrmPreviewFR::btPrintAllClick()
{
    // The view stays hidden while PreviewZeugnisAlle rebuilds m_prepared inside this same window;
    // NoShow keeps it from opening a second modal loop.
    btPrintAll->setVisible(false);
    btZeugnisdaten->setVisible(false);
    frxPreview1->setVisible(false);
    m_prepared.clear();
    GradeDocument *main = mainGrid();
    // Uses the form file of the dialog's own document, not Grid.
    PreviewZeugnisAlle(QStringLiteral("Zeugnisse für alle Schüler"), main->Zeugnisformular, main, true);
    frxPreview1->setVisible(true);
    frxPreview1->refresh();
}

void TfrmPreviewFR::btZeugnisdatenClick()
{
    MainWindowHooks *hooks = mainWindowHooks();
    // Nothing happens when there are no hooks or the data dialog returns false.
    if (!hooks || !hooks->EditZeugnisdaten())
        return;
    GradeDocument &main = *m_doc;
    // Only a report-engine form is prepared again in this window; any other suffix closes the
    // dialog.
    if (QFileInfo(main.Zeugnisformular).suffix().toLower() == QLatin1String("fr3")) {
        // the pupil shown so far stays, whichever row is current
        const int row = Grid == &main && Row >= FirstPupilRow ? Row : main.table().currentRow();
        PreviewFormular(QStringLiteral("Zeugnis ") + main.table().text(spSchueler, row), main.Zeugnisformular,
                        QString(), &main, true, row);
    } else {
        accept(); // the class form is now a word-processor form
    }
}

void TfrmPreviewFR::btTextEditClick(bool down)
{
    // The notice appears only when edit mode is switched on, not when it is switched off.
    if (!down)
        return;
    TaskDialog d;
    d.title = QStringLiteral("Druckvorschau");
    d.instruction = QStringLiteral("Ausdruck anpassen");
    d.content = QStringLiteral(
        "<b>Der Bearbeitungsmodus wurde aktiviert.</b><br><br>Sie können jetzt kleine Änderungen am "
        "Ausdruckergebnis vornehmen, indem Sie direkt in der Druckvorschau Texte anklicken und ändern.<br><br>Diese "
        "Änderung gilt nur für den nachfolgenden Druck und wird nicht gespeichert.");
    d.standardButtons = ButtonOk;
    ui().taskDialog(d);
}

void TfrmPreviewFR::btZoom100Click()
{
    frxPreview1->setZoom(1.0);
}

void TfrmPreviewFR::btZoomWidthClick()
{
    frxPreview1->setZoomMode(FrPreviewView::ZoomMode::PageWidth);
}

void TfrmPreviewFR::btZoomPageClick()
{
    frxPreview1->setZoomMode(FrPreviewView::ZoomMode::WholePage);
}

void TfrmPreviewFR::pmnuDeletePageClick()
{
    // Deleting a page changes the page count, so the status bar is redrawn.
    m_frame->deleteCurrentPage();
    UpdateStatus();
}

void TfrmPreviewFR::keyPressEvent(QKeyEvent *event)
{
    // Esc goes through the same close question as the button, instead of QDialog's default reject.
    if (event->key() == Qt::Key_Escape) {
        btCloseClick();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TfrmPreviewFR::closeEvent(QCloseEvent *event)
{
    // Ignoring the event keeps the window open when the user declines to lose edited texts.
    if (!previewMayClose(m_textsEdited)) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void TfrmPreviewFR::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The view gets focus once the window is visible, so keys reach the page view.
    frxPreview1->setFocus();
}

} // namespace kv
