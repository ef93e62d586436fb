#include "reports/fPreviewZeugnis.h"

#include "core/GradeDocument.h"
#include "core/KVProg.h"
#include "core/KVText.h"
#include "core/kvSchule.h"
#include "base/UiService.h"
#include "wp/model/WpAttributes.h"
#include "wp/model/WpEditor.h"
#include "wp/view/dialogs/WpBorderDialog.h"
#include "wp/view/dialogs/WpBulletDialog.h"
#include "wp/view/dialogs/WpFontDialog.h"
#include "wp/view/dialogs/WpPageSetupDialog.h"
#include "wp/view/dialogs/WpParagraphDialog.h"
#include "wp/view/dialogs/WpStyleDialog.h"
#include "wp/view/dialogs/WpSymbolDialog.h"
#include "wp/view/dialogs/WpTabsDialog.h"
#include "wp/model/WpDocumentImport.h"
#include "wp/render/WpPageOutput.h"
#include "reports/KVWPT.h"
#include "reports/ZeugnisFormCache.h"
#include "reports/ZeugnisPagePainter.h"
#include "reports/ZeugnisPaths.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPrintDialog>
#include <QPrinter>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace kv {

using namespace kv::wp;

namespace {

// An unset date prints as empty.
QString dateForPrint(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return text;
    const QDate d = ParseDate(t);
    if (d.isValid() && !isDateSet(d))
        return QString();
    if (t == QLatin1String("00.00.0000") || t == QLatin1String("0"))
        return QString();
    return text;
}

QToolButton *toolButton(QWidget *parent, const QString &text, const QString &hint)
{
    auto *b = new QToolButton(parent);
    b->setText(text);
    b->setToolTip(hint);
    b->setAutoRaise(true);
    return b;
}

} // namespace

TfrmPreviewZeugnis::TfrmPreviewZeugnis(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmPreviewZeugnis"));
    setMinimumSize(550, 300);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    pnTop = new QWidget(this);
    pnTop->setFixedHeight(32);
    pnTop->setAutoFillBackground(true);
    QPalette pal = pnTop->palette();
    pal.setColor(QPalette::Window, Qt::white);
    pnTop->setPalette(pal);
    auto *bar = new QHBoxLayout(pnTop);
    bar->setContentsMargins(4, 2, 5, 2);
    bar->setSpacing(2);
    btClose = toolButton(pnTop, QStringLiteral(" Schließen"), QStringLiteral("Fenster schließen [ESC]"));
    btPrint = toolButton(pnTop, QStringLiteral("Drucken"), QStringLiteral("Formular drucken"));
    btPDF = toolButton(pnTop, QStringLiteral("PDF"), QStringLiteral("Formular als PDF-Datei speichern"));
    btZoom100 = toolButton(pnTop, QStringLiteral("100%"), QStringLiteral("Zoom 100%"));
    btZoomWidth = toolButton(pnTop, QStringLiteral("Breite"), QStringLiteral("Zoom Seitenbreite"));
    btZoomPage = toolButton(pnTop, QStringLiteral("Seite"), QStringLiteral("Zoom ganze Seite"));
    bar->addWidget(btClose);
    bar->addWidget(btPrint);
    bar->addWidget(btPDF);
    bar->addStretch(1);
    bar->addWidget(btZoom100);
    bar->addWidget(btZoomWidth);
    bar->addWidget(btZoomPage);
    layout->addWidget(pnTop);

    wpt1 = new WpPagedView(&m_rt, this);
    wpt1->setObjectName(QStringLiteral("wpt1"));
    layout->addWidget(wpt1, 1);

    auto *status = new QStatusBar(this);
    m_statusPage = new QLabel(status);
    m_statusPage->setFixedWidth(110);
    m_statusForm = new QLabel(status);
    status->addWidget(m_statusPage);
    status->addWidget(m_statusForm, 1);
    layout->addWidget(status);

    HyperPopup = new QMenu(this);
    pmnuFormat = new QMenu(this);
    pmnuFormat->setObjectName(QStringLiteral("pmnuFormat"));
    const std::pair<const char *, int> formatItems[] = {
        {"Zeichen...", fmtZeichen},
        {"Absatz...", fmtAbsatz},
        {"Tabulator...", fmtTabulator},
        {"Symbol einfügen...", fmtSymbol},
        {"Rahmen und Schattierung...", fmtRahmen},
        {"Nummerierung und Aufzählung...", fmtNummerierung},
        {nullptr, -1},
        {"Stilvorlagen bearbeiten...", fmtStilvorlagen},
        {"Seite einrichten...", fmtSeite},
    };
    for (const auto &[text, item] : formatItems) {
        if (!text) {
            pmnuFormat->addSeparator();
            continue;
        }
        QAction *a = pmnuFormat->addAction(QString::fromUtf8(text));
        connect(a, &QAction::triggered, this, [this, item = item]() { pmnuFontClick(item); });
    }
    Timer1 = new QTimer(this);
    Timer1->setSingleShot(true);
    Timer1->setInterval(100);

    connect(btClose, &QToolButton::clicked, this, &TfrmPreviewZeugnis::btCloseClick);
    connect(btPrint, &QToolButton::clicked, this, &TfrmPreviewZeugnis::acPrintExecute);
    connect(btPDF, &QToolButton::clicked, this, &TfrmPreviewZeugnis::btPDFClick);
    connect(btZoom100, &QToolButton::clicked, this, &TfrmPreviewZeugnis::btZoom100Click);
    connect(btZoomWidth, &QToolButton::clicked, this, &TfrmPreviewZeugnis::btZoomWidthClick);
    connect(btZoomPage, &QToolButton::clicked, this, &TfrmPreviewZeugnis::btZoomPageClick);
    connect(Timer1, &QTimer::timeout, this, &TfrmPreviewZeugnis::Timer1Timer);
    connect(wpt1, &WpPagedView::pressed, this, [this](const WpHit &hit, Qt::MouseButton button) {
        if (button == Qt::LeftButton)
            textObjectPressed(hit);
    });
    connect(wpt1, &WpPagedView::currentPageChanged, this, [this](int) { UpdateStatus(); });
    // typed text, deletions and formatting change only the document in the view (never the grade table);
    // the page count may change with them
    connect(wpt1, &WpPagedView::documentChanged, this, [this]() {
        m_clicked.reset(); // its place in the document is gone
        UpdateStatus();
    });
    wpt1->installEventFilter(this);
    wpt1->viewport()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(wpt1->viewport(), &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { pmnuFormat->popup(wpt1->viewport()->mapToGlobal(pos)); });

    // the view's document: native text, markers hidden, the page painting hooked in
    m_rt.showFieldMarkers = false;
    m_rt.onPaintWatermark = [this](QPainter &canvas, const QRect &pageRect, int xRes, int yRes, int) {
        wpt1PaintWatermark(canvas, pageRect, xRes, yRes);
    };
    m_rt.clear();
}

TfrmPreviewZeugnis::~TfrmPreviewZeugnis()
{
    m_rt.clear();
}

void TfrmPreviewZeugnis::setCaption(const QString &caption)
{
    setWindowTitle(QStringLiteral("Druckvorschau: ") + caption);
}

TfrmPreviewZeugnis::Pupil TfrmPreviewZeugnis::readPupil(const GradeDocument *grid, int row)
{
    Pupil p;
    if (!grid || !grid->table().isValid(0, row))
        return p;
    const GradeTable &t = grid->table();
    p.snr = t.text(spSNR, row);
    p.schulform = t.text(spSchulform, row);
    p.stufe = t.text(spStufe, row);
    p.klasse = t.text(spKlasse, row);
    p.name = t.text(spName, row);
    p.vorname = t.text(spVorname, row);
    p.geburtstag = t.text(spGeburtstag, row);
    p.geburtsort = t.text(spGeburtsort, row);
    return p;
}

void TfrmPreviewZeugnis::setHalfYearTexts(GradeDocument &g)
{
    g.Halbjahr12 = g.Halbjahr == 1 ? QStringLiteral("1.") : QStringLiteral("1. und 2.");
    g.HJ1SJ = g.Halbjahr == 1 ? QStringLiteral("1. Halbjahr") : QStringLiteral("Schuljahr");
}

void TfrmPreviewZeugnis::readOwnHeader(GradeDocument &g)
{
    m_ownHeader.reset();
    if (!g.EigenerZeugniskopf)
        return;
    WpRichText header;
    const QByteArray bytes = LoadFileAsWPTString(g.ZeugniskopfDatei);
    if (!bytes.isEmpty())
        header.loadFromBytes(bytes, QStringLiteral("WPTOOLS"));
    m_ownHeader = header.document();
}

bool TfrmPreviewZeugnis::loadForm(const QString &file)
{
    WpDocument doc;
    if (!ZeugnisFormCache::load(file, &doc)) {
        m_rt.clear();
        return false;
    }
    m_rt.clear();
    m_rt.setDocument(doc);
    m_rt.reformat();
    return true;
}

void TfrmPreviewZeugnis::setOwnHeader(GradeDocument &g)
{
    if (!g.EigenerZeugniskopf || !m_ownHeader)
        return;
    WpDocument &doc = m_rt.document();
    std::vector<WpParagraph> paragraphs = WpDocumentImport::bodyFor(doc, *m_ownHeader);
    WpElement &header = doc.ensureElement(WpElementKind::Header, WpElementRange::OnFirstPage);
    header.paragraphs = std::move(paragraphs);
    m_rt.reformat();
}

void TfrmPreviewZeugnis::mergePupil(GradeDocument &g, const GradeDocument *grid, int row, bool trimBookmarks)
{
    // the pack's mail merge with the fillers of the callback
    if (grid)
        m_rt.mailMerge([this](const QString &name, WpMergeContents &c) { wpt1MailMergeGetText(name, c); });

    const Pupil p = readPupil(grid, row);
    const QString vornameName = p.vorname + QLatin1Char(' ') + p.name;
    const QString halbjahr = QString::number(g.Halbjahr);
    const std::pair<const char *, QString> fixed[] = {
        {"Schulname1@schule", g.Schulname1},
        {"Schulname2@schule", g.Schulname2},
        {"Schulname3@schule", g.Schulname3},
        {"Schuljahr@zeugnis", g.Schuljahr},
        {"Halbjahr@zeugnis", halbjahr + QLatin1Char('.')},
        {"HJ@zeugnis", halbjahr},
        {"Halbjahr12@zeugnis", g.Halbjahr12},
        {"HJ1SJ@zeugnis", g.HJ1SJ},
        {"SNR@schueler", p.snr},
        {"Name@schueler", p.name},
        {"Vorname@schueler", p.vorname},
        {"VornameName@schueler", grid ? vornameName : QString()},
        {"Geburtsdatum@schueler", dateForPrint(p.geburtstag)},
        {"Geburtsort@schueler", p.geburtsort},
        {"Schulform@zeugnis", p.schulform},
        {"Stufe@zeugnis", p.stufe},
        {"Schulbesuchsjahr@zeugnis", p.stufe},
        {"Klasse@zeugnis", p.klasse},
        {"Ausstellungsdatum@zeugnis", dateForPrint(g.Ausstellungsdatum)},
        {"Ausstellungsort@zeugnis", g.Ausstellungsort},
    };
    for (const auto &[name, value] : fixed)
        SetMergeFieldText(m_rt, QLatin1String(name), value);
    const std::pair<const char *, QString> optional[] = {
        {"UnterschriftKL@zeugnis", g.UnterschriftKL},
        {"UnterschriftSL@zeugnis", g.UnterschriftSL},
        {"Unterrichtsbeginn@zeugnis", dateForPrint(g.Unterrichtsbeginn)},
        {"Konferenzdatum@zeugnis", dateForPrint(g.Konferenzdatum)},
    };
    for (const auto &[name, value] : optional)
        if (!value.isEmpty())
            SetMergeFieldText(m_rt, QLatin1String(name), value);

    if (!grid || !grid->table().isValid(0, row))
        return;
    const GradeTable &t = grid->table();
    for (int c = t.fixedCols(); c < t.colCount(); ++c) {
        QString key = t.text(c, rowFeldname);
        if (!key.contains(QLatin1String("@zeugnis")))
            key += QLatin1String("@zeugnis");
        QString value = t.text(c, row);
        if (key.contains(QLatin1String("Note_"))) {
            value = GradeText(value, g.NotenAlsTextDrucken, true);
            if (g.EntwertungLeerfelder && value.isEmpty())
                value = QStringLiteral("----");
        } else if (key.contains(QLatin1String("Text_"))) {
            if (g.EntwertungLeerfelder && value.isEmpty())
                value = QStringLiteral("----");
            if (g.TextEndeZeichen && !value.isEmpty() && value != QLatin1String("----"))
                value += QStringLiteral(" \u2022/\u2022");
        }
        SetMergeFieldText(m_rt, key, value);
        const int mark = t.mark(c, row);
        if (mark != 0) {
            const QString text = mark == 99 ? QStringLiteral("*)") : QStringLiteral("*%1)").arg(mark);
            QString name = QStringLiteral("A_") + t.text(c, rowFachkuerzel);
            if (trimBookmarks)
                name = trimControl(name);
            InsertTextAtObject(m_rt, name, text);
        }
    }
}

void TfrmPreviewZeugnis::PrepareZeugnis(const QString &Caption, const QString &FormFile, GradeDocument *Grid)
{
    GradeDocument &g = Grid ? *Grid : activeDocument();
    m_globals = &g;
    setCaption(Caption);
    m_formFile = FormFile;
    const int row = Grid ? Grid->table().currentRow() : -1;
    setHalfYearTexts(g);
    readOwnHeader(g);
    m_rt.clear();
    if (QFileInfo(FormFile).isFile() && loadForm(FormFile)) {
        mergePupil(g, Grid, row, true);
        setOwnHeader(g);
        m_rt.reformat();
    }
    m_rt.modified = false;
    wpt1->refresh();
    wpt1->setFocus();
    UpdateStatus();
}

void TfrmPreviewZeugnis::PreviewZeugnis(const QString &Caption, const QString &FormFile, GradeDocument *Grid)
{
    PrepareZeugnis(Caption, FormFile, Grid);
    setWindowState(windowState() | Qt::WindowMaximized);
    exec();
}

int TfrmPreviewZeugnis::PrintZeugnisAlle(const QString &Caption, const QString &FormFile, GradeDocument &Grid)
{
    setCaption(Caption);
    if (!QFileInfo(FormFile).isFile())
        return 0;
    m_formFile = FormFile;
    m_globals = &Grid;
    readOwnHeader(Grid);
    setHalfYearTexts(Grid);

    std::unique_ptr<QPrinter> ownPrinter;
    QPrinter *printer = m_printer;
    if (!printer) {
        ownPrinter = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer = ownPrinter.get();
    }
    printer->setDocName(Prog().ProductName);
    WpPageOutput job;
    if (!job.begin(printer))
        return 0;
    int printed = 0;
    const GradeTable &t = Grid.table();
    for (int r = t.fixedRows(); r < t.rowCount(); ++r) {
        QString form = FormFile;
        const QString own = ZeugnisPaths::resolveInside(Prog().FormsDir(), t.text(spZ1, r));
        if (!own.isEmpty())
            form = own;
        if (QFileInfo(form).suffix().toLower() != QLatin1String("zoz"))
            continue;
        m_formFile = form;
        if (!loadForm(form))
            continue;
        mergePupil(Grid, &Grid, r, false);
        setOwnHeader(Grid);
        m_rt.reformat();
        if (!job.printDocument(m_rt))
            break;
        ++printed;
    }
    m_formFile = FormFile;
    if (!job.end()) {
        ui().messageBox(job.errorString(), Prog().ProductName, ButtonOk, DialogIcon::Error);
        return 0;
    }
    return printed;
}

void TfrmPreviewZeugnis::wpt1MailMergeGetText(const QString &fieldName, WpMergeContents &contents)
{
    if (fieldName == QLatin1String("Feld"))
        return;
    contents.takeParagraphAttributes = true;
    const GradeDocument &g = m_globals ? *m_globals : activeDocument();
    if (!g.EntwertungLeerfelder)
        return;
    const QString part = GetField(fieldName, QLatin1Char('@'), 1);
    const QString text = contents.text;
    if (part.startsWith(QLatin1String("Note_"))) {
        if (text.trimmed().isEmpty())
            contents.setText(g.LeerfelderNotenZ);
    } else if (part.startsWith(QLatin1String("Text_"))) {
        if (text.isEmpty())
            contents.setText(g.LeerfelderTextZ);
    } else if (part.startsWith(QLatin1String("Fach_"))) {
        if (text.trimmed().isEmpty())
            contents.setText(g.LeerfelderFachZ);
    } else if (part.startsWith(QLatin1String("Kurs_"))) {
        if (text.trimmed().isEmpty())
            contents.setText(g.LeerfelderNotenZ);
    } else if (part.left(3) == QLatin1String("FTG") || part.left(3) == QLatin1String("FST")) {
        bool ok = false;
        const int n = text.toInt(&ok);
        if (!ok || n < 0)
            contents.setText(g.LeerfelderNotenZ);
    }
}

void TfrmPreviewZeugnis::wpt1PaintWatermark(QPainter &canvas, const QRect &pageRect, int xRes, int yRes)
{
    const GradeDocument &g = m_globals ? *m_globals : activeDocument();
    ZeugnisPageDecoration d;
    d.hg = GetRTFVariable(m_rt, QStringLiteral("HG"));
    d.rm = GetRTFVariable(m_rt, QStringLiteral("RM"));
    d.rm4 = GetRTFVariable(m_rt, QStringLiteral("RM4"));
    d.formFolder = m_formFile.isEmpty() ? QString() : QFileInfo(m_formFile).absolutePath();
    d.zwischenzeugnis = g.Zwischenzeugnis;
    d.zeugniskopie = g.Zeugniskopie;
    ZeugnisPagePainter::paint(canvas, pageRect, xRes, yRes, d);
}

QString TfrmPreviewZeugnis::statusPage() const
{
    return m_statusPage->text();
}

QString TfrmPreviewZeugnis::statusForm() const
{
    return m_statusForm->text();
}

void TfrmPreviewZeugnis::UpdateStatus()
{
    m_statusPage->setText(QLatin1Char(' ') +
                          CountText(m_rt.pageCount(), QStringLiteral(" Seite"), QStringLiteral(" Seiten")));
    m_statusForm->setText(QStringLiteral("Formular:  ") + QFileInfo(m_formFile).fileName());
}

QString TfrmPreviewZeugnis::proposedPdfName()
{
    return QStringLiteral("Zeugnis-") + QString::number(activeDocument().table().currentRow() - 3) +
           QStringLiteral(".pdf");
}

bool TfrmPreviewZeugnis::ExportPDF(const QString &FileName)
{
    if (FileName.isEmpty())
        return false;
    const QScreen *screen = QGuiApplication::primaryScreen();
    const int dpi = screen ? qRound(screen->logicalDotsPerInchX()) : 96;
    WpPageOutput pdf;
    bool ok = pdf.beginPdf(FileName, QStringLiteral("Zeugnis"), Prog().ProductName, dpi > 0 ? dpi : 96);
    ok = ok && pdf.printDocument(m_rt);
    ok = pdf.end() && ok;
    if (!ok)
        ui().messageBox(pdf.errorString().isEmpty() ? QStringLiteral("Die PDF-Datei konnte nicht geschrieben werden.")
                                                    : pdf.errorString(),
                        Prog().ProductName, ButtonOk, DialogIcon::Error);
    return ok;
}

void TfrmPreviewZeugnis::btCloseClick()
{
    accept();
}

void TfrmPreviewZeugnis::acPrintExecute()
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(Prog().ProductName);
    QPrintDialog dialog(&printer, this);
    dialog.setMinMax(1, qMax(1, m_rt.pageCount()));
    if (dialog.exec() != QDialog::Accepted)
        return;
    int from = 0, to = -1;
    if (printer.printRange() == QPrinter::PageRange) {
        from = qMax(0, printer.fromPage() - 1);
        to = printer.toPage() - 1;
    }
    WpPageOutput job;
    if (!job.begin(&printer) || !job.printDocument(m_rt, from, to) || !job.end())
        ui().messageBox(QStringLiteral("Das Drucken ist fehlgeschlagen."), Prog().ProductName, ButtonOk,
                        DialogIcon::Error);
}

void TfrmPreviewZeugnis::btPDFClick()
{
    FileDialogRequest request;
    request.title = QStringLiteral("Dokument speichern unter...");
    request.filter = QStringLiteral("PDF-Datei (*.pdf)|*.pdf");
    request.filterIndex = 1;
    request.defaultSuffix = QStringLiteral("pdf");
    request.fileName = proposedPdfName();
    request.initialDir = Prog().DataDir();
    const QString file = ui().saveFileName(request);
    if (file.isEmpty())
        return;
    if (ExportPDF(file) && m_autoLaunch)
        Prog().ShellOpen(file);
}

void TfrmPreviewZeugnis::btZoom100Click()
{
    wpt1->setZoom(100);
}

void TfrmPreviewZeugnis::btZoomWidthClick()
{
    wpt1->setZoomMode(WpPagedView::ZoomMode::PageWidth);
}

void TfrmPreviewZeugnis::btZoomPageClick()
{
    wpt1->setZoomMode(WpPagedView::ZoomMode::WholePage);
}

void TfrmPreviewZeugnis::textObjectPressed(const WpHit &hit)
{
    m_clicked.reset();
    if (!hit.valid)
        return;
    WpTextObject *o = hit.anchor.object();
    if (!o)
        return;
    if (o->name == QLatin1String("FORMCHECKBOX")) {
        wpt1->editor().recordUndo(); // the toggle can be undone like an edit
        WpChar &c = hit.anchor.paragraph->chars[size_t(hit.anchor.pos)];
        c.object->params = ToggledCheckboxParam(c.object->params);
        wpt1->edited();
        return;
    }
    if (o->type == wpobjHyperlink && o->isOpening()) {
        m_clicked = hit;
        Timer1->start();
    }
}

void TfrmPreviewZeugnis::Timer1Timer()
{
    Timer1->stop();
    if (!m_clicked)
        return;
    const WpHit hit = *m_clicked;
    QPointF twips;
    int page = wpt1->currentPage();
    for (int i = 0; i < m_rt.pageCount(); ++i) {
        // the page of the object: the one whose hit test finds it again
        const WpHit again = m_rt.hitTest(i, hit.rect.center());
        if (again.valid && again.anchor.paragraph == hit.anchor.paragraph && again.anchor.pos == hit.anchor.pos) {
            page = i;
            break;
        }
    }
    twips = hit.rect.bottomLeft();
    const QPoint pos = wpt1->globalPosition(page, twips);
    HyperPopup->clear();
    const QStringList items = SplitCommaText(hit.anchor.object()->source);
    for (const QString &item : items) {
        QAction *a = HyperPopup->addAction(QString(item).replace(QLatin1Char('&'), QLatin1String("&&")));
        connect(a, &QAction::triggered, this, [this, item]() { SelectionItemClick(item); });
    }
    if (!HyperPopup->isEmpty())
        HyperPopup->popup(pos);
}

void TfrmPreviewZeugnis::SelectionItemClick(const QString &caption)
{
    if (!m_clicked)
        return;
    const WpObjectAnchor anchor = m_clicked->anchor;
    m_clicked.reset();
    WpEditor &editor = wpt1->editor();
    const WpPosition object = WpEditor::positionOf(m_rt.document(), anchor.part, anchor.paragraph, anchor.pos);
    wpt1->edited(!object.isNull() && editor.replaceObjectText(object, caption));
}

void TfrmPreviewZeugnis::wpt1KeyUp(int key)
{
    if (key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down)
        wpt1->setCaretPosition(wpt1->editor().caret(), true);
}

bool TfrmPreviewZeugnis::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == wpt1 && event->type() == QEvent::KeyRelease)
        wpt1KeyUp(static_cast<QKeyEvent *>(event)->key());
    return QDialog::eventFilter(watched, event);
}

void TfrmPreviewZeugnis::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TfrmPreviewZeugnis::closeEvent(QCloseEvent *event)
{
    m_rt.clear();
    QDialog::closeEvent(event);
}

void TfrmPreviewZeugnis::pmnuFontClick(int item)
{
    WpEditor &editor = wpt1->editor();
    WpDocument &doc = m_rt.document();
    bool changed = false;
    switch (item) {
    case fmtZeichen: {
        WpAttributeSet changes;
        if (WpFontDialog::edit(this, editor.characterAttributes(), &changes) && !changes.isEmpty())
            changed = editor.setCharacterAttributes(changes);
        break;
    }
    case fmtAbsatz: {
        WpAttributeSet changes;
        if (WpParagraphDialog::edit(this, editor.paragraphAttributes(), &changes) && !changes.isEmpty())
            changed = editor.setParagraphAttributes(changes);
        break;
    }
    case fmtTabulator: {
        std::vector<WpTabStop> tabs = editor.paragraphAttributes().tabs();
        if (WpTabsDialog::edit(this, &tabs)) {
            WpAttributeSet set;
            set.tabs() = tabs;
            changed = editor.setParagraphAttributes(set, {}, true);
        }
        break;
    }
    case fmtSymbol: {
        WpSymbolChoice choice;
        if (WpSymbolDialog::edit(this, editor.characterAttributes().fontName(), &choice))
            changed = editor.insertSymbol(choice.character.unicode(), choice.fontName);
        break;
    }
    case fmtRahmen: {
        WpAttributeSet changes;
        if (WpBorderDialog::edit(this, editor.paragraphAttributes(), &changes) && !changes.isEmpty())
            changed = editor.setParagraphAttributes(changes);
        break;
    }
    case fmtNummerierung: {
        // the dialog may add a numbering style: it works on a copy that is taken over as one step
        WpDocument work = doc;
        WpAttributeSet changes;
        if (!WpBulletDialog::edit(this, &work, editor.paragraphAttributes(), &changes))
            break;
        if (!(work.numberStyles == doc.numberStyles)) {
            editor.recordUndo();
            doc.numberStyles = work.numberStyles;
            changed = true;
        }
        if (changes.has(NumberStyle))
            changed = editor.setNumbering(changes.value(NumberStyle), changes.value(NumberLevel, 1)) || changed;
        break;
    }
    case fmtStilvorlagen: {
        WpDocument work = doc;
        if (WpStyleDialog::edit(this, &work) && !(work == doc)) {
            editor.recordUndo();
            doc = std::move(work);
            changed = true;
        }
        break;
    }
    case fmtSeite: {
        // the page as the first section shows it: its own paper and margins over the document's
        WpPageFormat format = doc.pageFormat;
        if (!doc.sections.empty()) {
            const WpPageFormat &own = doc.sections.front().pageFormat;
            if (own.defines(WpPageFormat::Paper)) {
                format.landscape = own.landscape;
                format.paperWidth = own.paperWidth;
                format.paperHeight = own.paperHeight;
            }
            if (own.defines(WpPageFormat::Margins)) {
                format.marginLeft = own.marginLeft;
                format.marginRight = own.marginRight;
                format.marginTop = own.marginTop;
                format.marginBottom = own.marginBottom;
                format.marginHeader = own.marginHeader;
                format.marginFooter = own.marginFooter;
            }
        }
        const WpPageFormat before = format;
        if (WpPageSetupDialog::edit(this, &format) && !(format == before)) {
            editor.recordUndo();
            doc.pageFormat = format;
            // sections with their own paper or margins take the new page too
            for (WpSection &section : doc.sections)
                if (section.pageFormat.defines(WpPageFormat::Paper) || section.pageFormat.defines(WpPageFormat::Margins))
                    section.pageFormat = format;
            changed = true;
        }
        break;
    }
    default:
        break;
    }
    wpt1->edited(changed);
    wpt1->viewport()->update();
}

} // namespace kv
