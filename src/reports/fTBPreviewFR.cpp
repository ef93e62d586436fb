#include "reports/fTBPreviewFR.h"

#include "base/UiService.h"
#include "core/KVProg.h"
#include "core/KVText.h"
#include "report/FrEngine.h"
#include "report/FrPainter.h"
#include "report/FrReader.h"
#include "report/view/FrPreviewView.h"
#include "textmodules/TKVTextbausteine.h"

#include <QAction>
#include <QComboBox>
#include <QDate>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPageSize>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QScrollBar>
#include <QStatusBar>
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

const QString kAlle = QStringLiteral("<alle>");
const QString kTemplate = QStringLiteral(":/dbdata/Textbausteinliste.fr3");

QToolButton *toolButton(QWidget *parent, const char *name, const QString &text, const QString &hint)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setText(text);
    b->setToolTip(hint);
    b->setAutoRaise(true);
    return b;
}

} // namespace

TKVTextbausteine &TfrmTBPreviewFR::Druckliste()
{
    static TKVTextbausteine list;
    return list;
}

void TfrmTBPreviewFR::PrintListe(QWidget *parent)
{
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
    layout->setSpacing(0);

    pnTop = new QWidget(this);
    pnTop->setFixedHeight(32);
    pnTop->setAutoFillBackground(true);
    QPalette pal = pnTop->palette();
    pal.setColor(QPalette::Window, Qt::white);
    pnTop->setPalette(pal);
    btClose = toolButton(pnTop, "btClose", QStringLiteral(" Schließen"), QStringLiteral("Fenster schließen [ESC]"));
    btPrint = toolButton(pnTop, "btPrint", QStringLiteral("Drucken"), QStringLiteral("Formular drucken"));
    btPDF = toolButton(pnTop, "btPDF", QStringLiteral("PDF"), QStringLiteral("Formular als PDF-Datei speichern"));
    lbBereich = new QLabel(QStringLiteral("Fachbereich "), pnTop);
    cbBereich = new QComboBox(pnTop);
    cbBereich->setObjectName(QStringLiteral("cbBereich"));
    cbBereich->setMinimumWidth(140);
    cbBereich->setToolTip(
        QStringLiteral("Filter: Fachbereich\n\nNur Textbausteine des ausgewählten Fachbereichs auflisten."));
    cbTBWertung = new QComboBox(pnTop);
    cbTBWertung->setObjectName(QStringLiteral("cbTBWertung"));
    cbTBWertung->addItem(kAlle);
    for (int i = 1; i <= 9; ++i)
        cbTBWertung->addItem(QString::number(i));
    cbTBWertung->setToolTip(QStringLiteral("Filter: Wertungsstufe\n\nNur Textbausteine der ausgewählten Wertungsstufe "
                                           "auflisten.\n\n0 = alle\n1..9  = gut...schlecht\n\nDirektauswahl der Stufe "
                                           "durch Drücken der Tasten 0 bis 9 möglich."));
    btZoom100 = toolButton(pnTop, "btZoom100", QStringLiteral("100%"), QStringLiteral("Zoom 100%"));
    btZoomWidth = toolButton(pnTop, "btZoomWidth", QStringLiteral("Breite"), QStringLiteral("Zoom Seitenbreite"));
    btZoomPage = toolButton(pnTop, "btZoomPage", QStringLiteral("Seite"), QStringLiteral("Zoom ganze Seite"));
    layout->addWidget(pnTop);

    frxPreview1 = new FrPreviewView(this);
    frxPreview1->setObjectName(QStringLiteral("frxPreview1"));
    frxPreview1->setReport(&m_prepared);
    layout->addWidget(frxPreview1, 1);

    auto *status = new QStatusBar(this);
    status->setObjectName(QStringLiteral("wpStatus"));
    m_statusPages = new QLabel(status);
    m_statusPages->setFixedWidth(110);
    m_statusModules = new QLabel(status);
    m_statusModules->setMinimumWidth(50);
    status->addWidget(m_statusPages);
    status->addWidget(m_statusModules, 1);
    layout->addWidget(status);

    pmnuPreview = new QMenu(this);
    pmnuDeletePage = pmnuPreview->addAction(QStringLiteral("aktuelle Seite löschen"));
    pmnuDeletePage->setObjectName(QStringLiteral("pmnuDeletePage"));
    frxPreview1->viewport()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(frxPreview1->viewport(), &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { pmnuPreview->popup(frxPreview1->viewport()->mapToGlobal(pos)); });

    connect(btClose, &QToolButton::clicked, this, &TfrmTBPreviewFR::btCloseClick);
    connect(btPrint, &QToolButton::clicked, this, &TfrmTBPreviewFR::btPrintClick);
    connect(btPDF, &QToolButton::clicked, this, &TfrmTBPreviewFR::btPDFClick);
    connect(btZoom100, &QToolButton::clicked, this, &TfrmTBPreviewFR::btZoom100Click);
    connect(btZoomWidth, &QToolButton::clicked, this, &TfrmTBPreviewFR::btZoomWidthClick);
    connect(btZoomPage, &QToolButton::clicked, this, &TfrmTBPreviewFR::btZoomPageClick);
    connect(cbBereich, &QComboBox::activated, this, &TfrmTBPreviewFR::cbBereichChange);
    connect(cbTBWertung, &QComboBox::activated, this, &TfrmTBPreviewFR::cbTBWertungClick);
    connect(pmnuDeletePage, &QAction::triggered, this, &TfrmTBPreviewFR::pmnuDeletePageClick);
    connect(frxPreview1, &FrPreviewView::currentPageChanged, this, [this](int) { UpdateStatus(); });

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
    layOutTopPanel();
    UpdateStatus();
}

TfrmTBPreviewFR::~TfrmTBPreviewFR() = default;

void TfrmTBPreviewFR::setUp()
{
    setWindowTitle(QStringLiteral(" Textbausteinliste Druckvorschau"));
    TKVTextbausteine &tb = Textbausteine();
    cbBereich->clear();
    cbBereich->addItems(tb.Bereiche);
    cbBereich->insertItem(0, kAlle);
    TKVTextbausteine &list = Druckliste();
    list.clear();
    list.FileName = tb.FileName;
    list.BereichFilter = tb.BereichFilter;
    list.WertungFilter = tb.WertungFilter;
    const int area = cbBereich->findText(tb.BereichFilter, Qt::MatchFixedString);
    cbBereich->setCurrentIndex(area > 0 ? area : 0);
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
    list.BereichFilter = cbBereich->currentIndex() > 0 ? cbBereich->currentText() : QString();
    list.WertungFilter = cbTBWertung->currentIndex();
    for (int i = 0; i < tb.count(); ++i) {
        const TKVTextbaustein *m = tb.at(i);
        if ((list.BereichFilter.isEmpty() || m->Bereich == list.BereichFilter) &&
            (list.WertungFilter < 1 || m->Wertung == list.WertungFilter))
            list.AddBaustein(m->Kuerzel, m->Text, m->Bereich, m->Wertung);
    }
    m_prepared.clear();
    if (!list.isEmpty() && !m_template.pages.isEmpty()) {
        FrEngine engine(m_template);
        engine.setGetValue([this](const QString &name, bool) { return frxReport1GetValue(name); });
        if (const FrBand *band = m_template.findBand(QStringLiteral("Textbausteine"));
            band && band->kind == FrBand::Kind::MasterData)
            engine.bindDataSet(band->name, list.count(), [this](int record) { m_record = record; });
        m_record = 0;
        engine.prepare(m_prepared);
    }
    frxPreview1->refresh();
    UpdateStatus();
}

void TfrmTBPreviewFR::UpdateStatus()
{
    const int pages = m_prepared.pageCount();
    m_statusPages->setText(QLatin1Char(' ') + CountText(pages, QStringLiteral(" Seite"), QStringLiteral(" Seiten")));
    m_statusModules->setText(QString::number(Druckliste().count()) + QStringLiteral(" Textbausteine"));
    frxPreview1->setActiveFrameColor(pages == 1 ? QColor(0, 0, 128) : QColor(Qt::red));
    pmnuDeletePage->setEnabled(pages > 1);
}

QString TfrmTBPreviewFR::statusPages() const
{
    return m_statusPages->text();
}

QString TfrmTBPreviewFR::statusModules() const
{
    return m_statusModules->text();
}

std::optional<QString> TfrmTBPreviewFR::frxReport1GetValue(const QString &name) const
{
    const QString first = GetField(name, QLatin1Char('.'), 1);
    if (first == QLatin1String("TB")) {
        const QString field = GetField(name, QLatin1Char('.'), 2);
        auto is = [&field](const char *n) { return field.compare(QLatin1String(n), Qt::CaseInsensitive) == 0; };
        const TKVTextbausteine &list = Druckliste();
        if (is("DataFile")) {
            const QString &file = list.FileName;
            qsizetype cut = -1;
            for (QChar c : {QLatin1Char('\\'), QLatin1Char(':'), QLatin1Char('/')})
                cut = std::max(cut, file.lastIndexOf(c));
            return file.mid(cut + 1);
        }
        if (is("ABereich"))
            return Textbausteine().BereichFilter;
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
        return m->Wertung < 1 ? QString() : QString::number(m->Wertung);
    }
    auto is = [&name](const char *n) { return name.compare(QLatin1String(n), Qt::CaseInsensitive) == 0; };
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
    if (!m_prepared.pages.isEmpty()) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setDocName(QStringLiteral("Textbausteine"));
        printer.setFullPage(true);
        printer.setFromTo(1, m_prepared.pageCount());
        const bool chosen = m_printerChooser ? m_printerChooser(printer) : [&] {
            QPrintDialog dialog(&printer, this);
            dialog.setMinMax(1, m_prepared.pageCount());
            return dialog.exec() == QDialog::Accepted;
        }();
        if (chosen) {
            const int from = printer.fromPage() > 0 ? printer.fromPage() - 1 : 0;
            const int to = printer.toPage() > 0 ? std::min(printer.toPage(), m_prepared.pageCount()) - 1
                                                : m_prepared.pageCount() - 1;
            const bool ok = FrPainter::printPages(printer, printer.resolution(), m_prepared, from, to);
            if (!ok)
                ui().messageBox(QStringLiteral("Das Drucken ist fehlgeschlagen."), Prog().ProductName, ButtonOk,
                                DialogIcon::Error);
        }
    }
    accept();
}

void TfrmTBPreviewFR::btPDFClick()
{
    if (!m_prepared.pages.isEmpty()) {
        FileDialogRequest request;
        request.title = QStringLiteral("PDF-Datei speichern");
        request.filter = QStringLiteral("PDF-Datei (*.pdf)|*.pdf");
        request.defaultSuffix = QStringLiteral("pdf");
        request.fileName = QStringLiteral("Textbausteine.pdf");
        request.initialDir = Prog().DataDir();
        const QString file = ui().saveFileName(request);
        if (!file.isEmpty()) {
            QString reason;
            if (FrPainter::writePdfFile(m_prepared, file, QStringLiteral("Textbausteine"),
                                        QStringLiteral("KVX Textbausteine"), &reason)) {
                if (m_autoLaunch)
                    Prog().ShellOpen(file);
            } else {
                ui().messageBox(
                    QStringLiteral("Die PDF-Datei \"%1\" konnte nicht geschrieben werden.\n\n%2").arg(file, reason),
                    Prog().ProductName, ButtonOk, DialogIcon::Error);
            }
        }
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
    if (m_prepared.pageCount() > 1 && m_prepared.deletePage(frxPreview1->currentPage()))
        frxPreview1->refresh();
    UpdateStatus();
}

void TfrmTBPreviewFR::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        accept();
        return;
    }
    if (event->key() >= Qt::Key_0 && event->key() <= Qt::Key_9 && event->modifiers() == Qt::NoModifier) {
        cbTBWertung->setCurrentIndex(event->key() - Qt::Key_0);
        cbTBWertungClick();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TfrmTBPreviewFR::wheelEvent(QWheelEvent *event)
{
    QScrollBar *bar = frxPreview1->verticalScrollBar();
    bar->setValue(bar->value() - event->angleDelta().y());
    event->accept();
}

void TfrmTBPreviewFR::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    layOutTopPanel();
}

void TfrmTBPreviewFR::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    layOutTopPanel();
    frxPreview1->setFocus();
}

void TfrmTBPreviewFR::layOutTopPanel()
{
    const int h = pnTop->height();
    auto size = [](QWidget *w) { return w->sizeHint().expandedTo(w->minimumSize()); };
    auto place = [&](QWidget *w, int x) {
        w->setGeometry(x, (h - size(w).height()) / 2, size(w).width(), size(w).height());
    };
    int x = 4;
    for (QToolButton *b : {btClose, btPrint, btPDF}) {
        place(b, x);
        x += size(b).width() + 2;
    }
    // From the right edge leftwards, each with its gap to the right-hand neighbour.
    int right = pnTop->width();
    const std::pair<QWidget *, int> fromRight[] = {{btZoomPage, 5},   {btZoomWidth, 2}, {btZoom100, 2},
                                                   {cbTBWertung, 20}, {cbBereich, 2},   {lbBereich, 0}};
    for (const auto &[w, gap] : fromRight) {
        right -= gap + size(w).width();
        place(w, right);
    }
}

} // namespace kv
