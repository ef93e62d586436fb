#pragma once
// The preview of report-engine templates (".fr3"): a class list (a template whose master data band is named
// "Schueler" or "Zeugnisse", one record per pupil row) or the report of one pupil, with the interim-report and
// copy stamps. From it the user prints, writes a PDF, prints the reports of all pupils one after another,
// changes the report data, edits texts of the prepared pages and ticks check boxes; none of it reaches the
// grade table or the template.
#include "report/FrPreparedReport.h"

#include <QDialog>
#include <QSet>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QMenu;
class QAction;
class QPrinter;
class QToolButton;

namespace kv {

class FrPreviewFrame;
class GradeDocument;
class ReportValues;

namespace report {
class FrPreviewView;
}

class TfrmPreviewFR : public QDialog
{
    Q_OBJECT

public:
    // The preview of the open grade file doc, whose data the designer's preview and "all reports" use.
    explicit TfrmPreviewFR(GradeDocument &doc, QWidget *parent = nullptr);
    // A preview with an empty grade file of its own.
    explicit TfrmPreviewFR(QWidget *parent = nullptr);
    ~TfrmPreviewFR() override;

    // Loads the template from FileName (or, when that file is missing, from the built-in template
    // ResourceName), prepares it for Grid and shows the window modally unless NoShow. A report shows the pupil
    // of PupilRow, or of Grid's current row when PupilRow is no pupil row. False when nothing was prepared (no
    // template, or one that cannot be read: then the user was told why).
    bool PreviewFormular(const QString &Caption, const QString &FileName, const QString &ResourceName,
                         GradeDocument *Grid, bool NoShow, int PupilRow = -1);
    // Prepares the reports of all pupil rows into one preview: each pupil's own form when it exists, else
    // FileName; pupils whose form is no ".fr3" template are left out (and named once).
    bool PreviewZeugnisAlle(const QString &Caption, const QString &FileName, GradeDocument *Grid, bool NoShow);
    // Opens the template in the designer (modal); its preview shows the state being edited with the data of
    // the main grade table. True when the designer saved the template.
    bool DesignFormular(const QString &FileName);
    void UpdateStatus();
    // Unticks every check box of the clicked one's band with the same Tag (Tag >= 1).
    void UncheckGroup(int page, int checkBox, int Tag);
    // Lets the user change the text of a memo of the prepared pages.
    void EditMemo(int page, int memo);
    // The report variables: the value of a name a template asks for, or nothing for a name not known.
    std::optional<QVariant> frxReport1GetValue(const QString &VarName, bool markup = false);

    // Event handlers.
    void btCloseClick();
    void btPrintClick();
    void btPDFClick();
    void btPrintAllClick();
    void btZeugnisdatenClick();
    void btTextEditClick(bool down);
    void btZoom100Click();
    void btZoomWidthClick();
    void btZoomPageClick();
    void pmnuDeletePageClick();
    void frxReport1ClickObject(int page, int object, Qt::KeyboardModifiers modifiers);

    // Access for the callers and tests.
    bool listMode() const { return ListMode; }
    QString fileName() const { return FileName; }
    report::FrPreparedReport &prepared() { return m_prepared; }
    report::FrPreviewView *view() const { return frxPreview1; }
    QString statusPage() const;
    QString statusForm() const;
    QString masterBand() const { return MasterBand; }
    // The " Formular" button, which changes the report data; callers without a pupil disable it.
    QToolButton *formButton() const { return btZeugnisdaten; }
    // The print dialog (default: the system's); tests answer it.
    using PrinterChooser = std::function<bool(QPrinter &printer)>;
    void setPrinterChooser(PrinterChooser chooser) { m_printerChooser = std::move(chooser); }
    // Whether btPDFClick opens the written file.
    void setAutoLaunch(bool on) { m_autoLaunch = on; }
    // The file name the PDF export proposes.
    QString proposedPdfName() const;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void readPupilTexts(int row);
    void showWarnings(const QStringList &warnings);
    GradeDocument &globals() const;
    std::unique_ptr<ReportValues> makeValues() const;
    GradeDocument *mainGrid() const;

    FrPreviewFrame *m_frame = nullptr; // tool bar, page view, status bar, printing and PDF
    report::FrPreviewView *frxPreview1 = nullptr;
    QToolButton *btClose = nullptr;
    QToolButton *btPrint = nullptr;
    QToolButton *btPDF = nullptr;
    QToolButton *btPrintAll = nullptr;
    QToolButton *btZeugnisdaten = nullptr;
    QToolButton *btTextEdit = nullptr;
    QToolButton *btZoom100 = nullptr;
    QToolButton *btZoomWidth = nullptr;
    QToolButton *btZoomPage = nullptr;
    QAction *pmnuDeletePage = nullptr;

    QSet<QString> m_shownWarnings;
    bool ListMode = false;
    QString FileName;
    GradeDocument *m_doc = nullptr; // the open grade file
    GradeDocument *Grid = nullptr;
    int Row = -1;
    QString Klasse;
    QString Stufe;
    QString Schulform;
    QString MasterBand;

    report::FrPreparedReport m_prepared;
    int m_record = 0; // a list's record the pupil values are answered for
    PrinterChooser m_printerChooser;
    bool m_autoLaunch = true;
    bool m_textsEdited = false; // a text of the prepared pages was changed; closing asks first
};

} // namespace kv
