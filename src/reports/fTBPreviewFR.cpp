/*
 * Builds the filtered list of text modules, shows it, prints it and writes it to PDF. setUp (or
 * Execute, which also shows the window) copies the file name and filters of Textbausteine() into
 * the shared Druckliste() and fills the area list. Refilter then copies the matching modules into
 * Druckliste() and runs the template through an FrEngine into m_prepared, which the preview frame
 * shows. While the engine walks the records, its data-set callback stores the current index in
 * m_record, and frxReport1GetValue reads the module at that index. Changing either filter list, or
 * typing a digit, runs Refilter again.
 */
#include "reports/fTBPreviewFR.h"

#include "base/UiService.h"
#include "core/KVProg.h"
#include "core/KVText.h"
#include "report/FrEngine.h"
#include "report/FrReader.h"
#include "report/view/FrPreviewView.h"
#include "reports/FrPreviewFrame.h"
#include "textmodules/TKVTextbausteine.h"

#include <QAction>
#include <QComboBox>
#include <QDate>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QPrinter>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

// The template lives in a resource of this static library; it has to be registered by hand.
static void initListTemplate()
{
    Q_INIT_RESOURCE(Textbausteinliste);
}

namespace kv {

using namespace kv::report;

namespace {

// The first entry of both filter lists. Index 0 of either list means no filter, which Refilter and
// cbBereichChange test with currentIndex() > 0 rather than by this text.
const QString kAlle = QStringLiteral("<alle>");
const QString kTemplate = QStringLiteral(":/dbdata/Textbausteinliste.fr3");

} // namespace

TKVTextbausteine &TfrmTBPreviewFR::Druckliste()
{
    // One list for the whole program, shared by every window of this class. setUp and Refilter
    // clear it before filling it, so it holds only the result of the last filtering.
    static TKVTextbausteine list;
    return list;
}

void TfrmTBPreviewFR::PrintListe(QWidget *parent)
{
    // The window lives only for this call; Execute returns when the modal dialog closes.
    TfrmTBPreviewFR window(parent);
    window.Execute();
}

TfrmTBPreviewFR::TfrmTBPreviewFR(QWidget *parent) : QDialog(parent)
{
    initListTemplate();
    setObjectName(QStringLiteral("frmTBPreviewFR"));
    setMinimumSize(660, 300);
    setWindowState(Qt::WindowMaximized);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_frame = new FrPreviewFrame(&m_prepared, false, this);
    layout->addWidget(m_frame);
    frxPreview1 = m_frame->view();
    pmnuDeletePage = m_frame->deletePageAction();

    lbBereich = new QLabel(QStringLiteral("Fachbereich "), this);
    cbBereich = new QComboBox(this);
    cbBereich->setObjectName(QStringLiteral("cbBereich"));
    cbBereich->setMinimumWidth(140);
    cbBereich->setToolTip(
        QStringLiteral("Filter: Fachbereich\n\nNur Textbausteine des ausgewählten Fachbereichs auflisten."));
    cbTBWertung = new QComboBox(this);
    cbTBWertung->setObjectName(QStringLiteral("cbTBWertung"));
    cbTBWertung->addItem(kAlle);
    // Ratings 1 to 9 sit at indexes 1 to 9, so a combo index is the rating itself; Refilter and
    // windowKey rely on this.
    for (int i = 1; i <= 9; ++i)
        cbTBWertung->addItem(QString::number(i));
    cbTBWertung->setToolTip(QStringLiteral("Filter: Wertungsstufe\n\nNur Textbausteine der ausgewählten Wertungsstufe "
                                           "auflisten.\n\n0 = alle\n1..9  = gut...schlecht\n\nDirektauswahl der Stufe "
                                           "durch Drücken der Tasten 0 bis 9 möglich."));
    m_frame->addRight(lbBereich, 0);
    m_frame->addRight(cbBereich, 2);
    m_frame->addRight(cbTBWertung, 20);
    cbBereich->installEventFilter(this);
    cbTBWertung->installEventFilter(this);

    connect(m_frame->closeButton(), &QToolButton::clicked, this, &TfrmTBPreviewFR::btCloseClick);
    connect(m_frame->printButton(), &QToolButton::clicked, this, &TfrmTBPreviewFR::btPrintClick);
    connect(m_frame->pdfButton(), &QToolButton::clicked, this, &TfrmTBPreviewFR::btPDFClick);
    connect(cbBereich, &QComboBox::activated, this, &TfrmTBPreviewFR::cbBereichChange);
    connect(cbTBWertung, &QComboBox::activated, this, &TfrmTBPreviewFR::cbTBWertungClick);
    connect(pmnuDeletePage, &QAction::triggered, this, &TfrmTBPreviewFR::pmnuDeletePageClick);
    connect(frxPreview1, &FrPreviewView::currentPageChanged, this, [this](int) { UpdateStatus(); });

    // The template is read once per window. A read or parse failure is kept in m_templateError and
    // reported only by Execute, so setUp on its own shows no message.
    QFile resource(kTemplate);
    if (resource.open(QIODevice::ReadOnly)) {
        FrReader::Result result = FrReader::read(resource.readAll());
        if (result.ok())
            m_template = std::move(result.report);
        else
            m_templateError = result.error;
    } else {
        m_templateError = QStringLiteral("Die eingebaute Druckvorlage der Textbausteinliste fehlt.");
    }
    UpdateStatus();
}

TfrmTBPreviewFR::~TfrmTBPreviewFR() = default;

void TfrmTBPreviewFR::setUp()
{
    setWindowTitle(QStringLiteral(" Textbausteinliste Druckvorschau"));
    TKVTextbausteine &tb = Textbausteine();
    cbBereich->clear();
    // The area list is rebuilt from the collection on every set-up, with "<alle>" put in front at
    // index 0.
    cbBereich->addItems(tb.Bereiche);
    cbBereich->insertItem(0, kAlle);
    TKVTextbausteine &list = Druckliste();
    list.clear();
    list.FileName = tb.FileName;
    list.BereichFilter = tb.BereichFilter;
    list.WertungFilter = tb.WertungFilter;
    // The match ignores case. A stored filter not in the list (findText gives -1) selects index 0,
    // "<alle>".
    const int area = cbBereich->findText(tb.BereichFilter, Qt::MatchFixedString);
    cbBereich->setCurrentIndex(area > 0 ? area : 0);
    // The stored rating is clamped to 0..9: 12 selects 9 and -1 selects "<alle>".
    cbTBWertung->setCurrentIndex(qBound(0, tb.WertungFilter, 9));
    Refilter();
}

void TfrmTBPreviewFR::Execute()
{
    setUp();
    if (!m_templateError.isEmpty())
        ui().messageBox(m_templateError, Prog().ProductName, ButtonOk, DialogIcon::Error);
    exec();
}

void TfrmTBPreviewFR::Refilter()
{
    TKVTextbausteine &tb = Textbausteine();
    TKVTextbausteine &list = Druckliste();
    list.clear();
    // Both filters are read from the lists, not from the collection. Rating index 3 keeps only
    // modules with Wertung 3; index 0 gives WertungFilter 0, which the test below treats as no
    // rating filter.
    list.BereichFilter = cbBereich->currentIndex() > 0 ? cbBereich->currentText() : QString();
    list.WertungFilter = cbTBWertung->currentIndex();
    for (int i = 0; i < tb.count(); ++i) {
        const TKVTextbaustein *m = tb.at(i);
        if ((list.BereichFilter.isEmpty() || m->Bereich == list.BereichFilter) &&
            (list.WertungFilter < 1 || m->Wertung == list.WertungFilter))
            list.AddBaustein(m->Kuerzel, m->Text, m->Bereich, m->Wertung);
    }
    // The old pages go first, so an empty selection or a template without pages leaves an empty
    // preview rather than the previous list.
    m_prepared.clear();
    if (!list.isEmpty() && !m_template.pages.isEmpty()) {
        FrEngine engine(m_template);
        engine.setGetValue([this](const QString &name, bool) { return frxReport1GetValue(name); });
        // The module records are bound only when the template has a band named "Textbausteine" of
        // master-data kind. The engine then reports each record index through the callback, and
        // frxReport1GetValue reads that index from m_record.
        if (const FrBand *band = m_template.findBand(QStringLiteral("Textbausteine"));
            band && band->kind == FrBand::Kind::MasterData)
            engine.bindDataSet(band->name, list.count(), [this](int record) { m_record = record; });
        // Reset before preparing, so values asked for before the first record callback refer to
        // the first module.
        m_record = 0;
        engine.prepare(m_prepared);
    }
    frxPreview1->refresh();
    UpdateStatus();
}

void TfrmTBPreviewFR::UpdateStatus()
{
    m_frame->showPageCount();
    m_frame->setStatusText(QString::number(Druckliste().count()) + QStringLiteral(" Textbausteine"));
}

QString TfrmTBPreviewFR::statusPages() const
{
    return m_frame->statusPageText();
}

QString TfrmTBPreviewFR::statusModules() const
{
    return m_frame->statusText();
}

std::optional<QString> TfrmTBPreviewFR::frxReport1GetValue(const QString &name) const
{
    // Names whose first '.'-separated part is "TB" are answered from Druckliste(). All other names
    // are compared whole, ignoring case, against the date and program variables.
    const QString first = GetField(name, QLatin1Char('.'), 1);
    if (first == QLatin1String("TB")) {
        const QString field = GetField(name, QLatin1Char('.'), 2);
        auto is = [&field](const char *n) { return field.compare(QLatin1String(n), Qt::CaseInsensitive) == 0; };
        const TKVTextbausteine &list = Druckliste();
        if (is("DataFile")) {
            const QString &file = list.FileName;
            qsizetype cut = -1;
            // The file name is cut after the last '\', ':' or '/'; "C:\Daten\tb.txt" gives
            // "tb.txt". If none of these occurs, cut stays -1 and the whole name is returned.
            for (QChar c : {QLatin1Char('\\'), QLatin1Char(':'), QLatin1Char('/')})
                cut = std::max(cut, file.lastIndexOf(c));
            return file.mid(cut + 1);
        }
        // Comes from the collection's shared filter, which cbBereichChange keeps in step; it is
        // empty when "<alle>" is chosen.
        if (is("ABereich"))
            return Textbausteine().BereichFilter;
        // Unknown TB fields give nullopt. The four record fields give an empty text when m_record
        // lies outside the list.
        if (!is("KZ") && !is("Text") && !is("Bereich") && !is("Wertung"))
            return std::nullopt;
        if (m_record < 0 || m_record >= list.count())
            return QString();
        const TKVTextbaustein *m = list.at(m_record);
        if (is("KZ"))
            return m->Kuerzel;
        if (is("Text"))
            return m->Text;
        if (is("Bereich"))
            return m->Bereich;
        // A rating below 1 prints as an empty text: 0 gives "" and 4 gives "4".
        return m->Wertung < 1 ? QString() : QString::number(m->Wertung);
    }
    auto is = [&name](const char *n) { return name.compare(QLatin1String(n), Qt::CaseInsensitive) == 0; };
    // Date variables use the date at the moment of each call; Monat gives a two-digit month such
    // as "03".
    const QDate today = QDate::currentDate();
    if (is("Datum"))
        return today.toString(QStringLiteral("dd.MM.yyyy"));
    if (is("Jahr"))
        return today.toString(QStringLiteral("yyyy"));
    if (is("Monat"))
        return today.toString(QStringLiteral("MM"));
    if (is("PName"))
        return Prog().ProductName;
    if (is("PVersion"))
        return Prog().ProductVersion;
    return std::nullopt;
}

void TfrmTBPreviewFR::cbBereichChange()
{
    // Only the area filter is written back to the collection; the rating chosen here stays with
    // this window's list.
    Textbausteine().BereichFilter = cbBereich->currentIndex() > 0 ? cbBereich->currentText() : QString();
    Refilter();
}

void TfrmTBPreviewFR::cbTBWertungClick()
{
    Refilter();
}

void TfrmTBPreviewFR::btCloseClick()
{
    accept();
}

void TfrmTBPreviewFR::btPrintClick()
{
    // accept follows the print call in every case, so the window closes after the print attempt.
    m_frame->print(QStringLiteral("Textbausteine"), m_printerChooser);
    accept();
}

void TfrmTBPreviewFR::btPDFClick()
{
    // With no pages nothing is written, and the window closes in either case. The file is opened
    // only when savePdf returns a name and m_autoLaunch is set.
    if (!m_prepared.pages.isEmpty()) {
        const QString file = m_frame->savePdf(QStringLiteral("Textbausteine.pdf"), QStringLiteral("Textbausteine"),
                                              QStringLiteral("KVX Textbausteine"), QStringLiteral("KVX"));
        if (!file.isEmpty() && m_autoLaunch)
            Prog().ShellOpen(file);
    }
    accept();
}

void TfrmTBPreviewFR::btZoom100Click()
{
    frxPreview1->setZoom(1.0);
}

void TfrmTBPreviewFR::btZoomWidthClick()
{
    frxPreview1->setZoomMode(FrPreviewView::ZoomMode::PageWidth);
}

void TfrmTBPreviewFR::btZoomPageClick()
{
    frxPreview1->setZoomMode(FrPreviewView::ZoomMode::WholePage);
}

void TfrmTBPreviewFR::pmnuDeletePageClick()
{
    // Removes the page only from the prepared report shown; the next Refilter clears m_prepared
    // and lays the whole list out again.
    m_frame->deleteCurrentPage();
    UpdateStatus();
}

bool TfrmTBPreviewFR::windowKey(QKeyEvent *event)
{
    // Escape closes with accept, like the close button.
    if (event->key() == Qt::Key_Escape) {
        accept();
        return true;
    }
    // the digits of the main keyboard and of the number pad
    if (event->key() >= Qt::Key_0 && event->key() <= Qt::Key_9 &&
        (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        cbTBWertung->setCurrentIndex(event->key() - Qt::Key_0);
        cbTBWertungClick();
        return true;
    }
    return false;
}

// The filter lists take the keyboard focus when they are used; the window still sees the keys first, or a digit
// typed after choosing an area would only search the area list for it. The mouse wheel scrolls the preview also
// over the lists, which would otherwise step to another area or rating under the resting pointer.
bool TfrmTBPreviewFR::eventFilter(QObject *object, QEvent *event)
{
    if (object == cbBereich || object == cbTBWertung) {
        if (event->type() == QEvent::KeyPress && windowKey(static_cast<QKeyEvent *>(event)))
            return true;
        if (event->type() == QEvent::Wheel) {
            wheelEvent(static_cast<QWheelEvent *>(event));
            return true;
        }
    }
    return QDialog::eventFilter(object, event);
}

void TfrmTBPreviewFR::keyPressEvent(QKeyEvent *event)
{
    if (!windowKey(event))
        QDialog::keyPressEvent(event);
}

void TfrmTBPreviewFR::wheelEvent(QWheelEvent *event)
{
    QScrollBar *bar = frxPreview1->verticalScrollBar();
    // angleDelta is in eighths of a degree, 120 per step on a common wheel. A value of 500 and one
    // step up (+120) gives 380, moving the view up.
    bar->setValue(bar->value() - event->angleDelta().y());
    event->accept();
}

void TfrmTBPreviewFR::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The page view takes the focus on every showing, so no filter list holds the keyboard focus
    // at the start.
    frxPreview1->setFocus();
}

} // namespace kv
