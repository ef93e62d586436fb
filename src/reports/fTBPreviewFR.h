#pragma once
// The printout of the text-module list: the modules of the collection, filtered by area and rating, laid out
// by the built-in report template "Textbausteinliste.fr3" in an embedded preview, from which the user prints
// the list or writes it to "Textbausteine.pdf". It works on copies: the collection itself stays unchanged,
// only the shared area filter follows the area chosen here.
#include "report/FrPreparedReport.h"
#include "report/FrTemplate.h"

#include <QDialog>
#include <QString>

#include <functional>
#include <optional>

class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QPrinter;
class QToolButton;
namespace kv {

class FrPreviewFrame;
class TKVTextbausteine;
namespace report {
class FrPreviewView;
}

class TfrmTBPreviewFR : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmTBPreviewFR(QWidget *parent = nullptr);
    ~TfrmTBPreviewFR() override;

    // Shows the printout of Textbausteine() for one use; the collection editor's print command.
    static void PrintListe(QWidget *parent);
    // The modules the printout shows: copies of those the filters select, refilled on every opening.
    static TKVTextbausteine &Druckliste();

    // Sets the window up from the collection and its shared filters, renders the list and shows it modally.
    void Execute();
    // The set-up of Execute without showing the window.
    void setUp();
    void Refilter();
    void UpdateStatus();
    // The value of a variable the template names; nothing for a name the printout does not know.
    std::optional<QString> frxReport1GetValue(const QString &name) const;

    // Commands of the window.
    void cbBereichChange();
    void cbTBWertungClick();
    void btCloseClick();
    void btPrintClick();
    void btPDFClick();
    void btZoom100Click();
    void btZoomWidthClick();
    void btZoomPageClick();
    void pmnuDeletePageClick();

    // Access for the callers and tests.
    report::FrPreparedReport &prepared() { return m_prepared; }
    report::FrPreviewView *view() const { return frxPreview1; }
    QString statusPages() const;
    QString statusModules() const;
    // The print dialog (default: the system's); tests answer it.
    using PrinterChooser = std::function<bool(QPrinter &printer)>;
    void setPrinterChooser(PrinterChooser chooser) { m_printerChooser = std::move(chooser); }
    // Whether btPDFClick opens the written file.
    void setAutoLaunch(bool on) { m_autoLaunch = on; }

    QComboBox *cbBereich = nullptr;
    QComboBox *cbTBWertung = nullptr;
    QAction *pmnuDeletePage = nullptr;

protected:
    bool eventFilter(QObject *object, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    bool windowKey(QKeyEvent *event);

    FrPreviewFrame *m_frame = nullptr; // tool bar, page view, status bar, printing and PDF
    report::FrPreviewView *frxPreview1 = nullptr;
    QLabel *lbBereich = nullptr;

    report::FrTemplate m_template;
    QString m_templateError;
    report::FrPreparedReport m_prepared;
    int m_record = 0;
    PrinterChooser m_printerChooser;
    bool m_autoLaunch = true;
};

} // namespace kv
