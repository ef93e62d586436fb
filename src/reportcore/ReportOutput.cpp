#include "reportcore/ReportOutput.h"

#include "base/AtomicFile.h"
#include "core/GradeDocument.h"
#include "core/KVFile.h"
#include "core/KVProg.h"
#include "core/TKVSchueler.h"
#include "core/TKVSchule.h"
#include "report/FrEngine.h"
#include "report/FrPainter.h"
#include "report/FrReader.h"
#include "reportcore/ReportJob.h"
#include "reportcore/ReportMerge.h"
#include "reportcore/ReportValues.h"
#include "reportcore/ZeugnisFormCache.h"
#include "reportcore/ZeugnisPaths.h"
#include "wp/render/WpPageOutput.h"
#include "wp/render/WpRichText.h"
#if KV_OWN_PDF_WRITER
#include "wp/render/PdfDocument.h"
#include "wp/render/PdfPage.h"
#endif

#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPrinter>

#include <memory>
#include <optional>

namespace kv {

using namespace kv::report;

namespace {

constexpr double pxPerCm = 96.0 / 2.54;

void addWarnings(ReportOutcome &outcome, const QStringList &warnings)
{
    for (const QString &w : warnings)
        if (!outcome.warnings.contains(w))
            outcome.warnings.append(w);
}

// Reads a template from its file or, when the file is missing, from the built-in template of that name.
bool loadTemplate(const QString &fileName, const QString &resourceName, FrTemplate &into, ReportOutcome &outcome)
{
    FrReader::Result result;
    if (QFileInfo(fileName).isFile()) {
        result = FrReader::readFile(fileName);
    } else {
        QFile resource(QLatin1String(DataResourcePrefix) + resourceName);
        if (!resource.open(QIODevice::ReadOnly)) {
            outcome.error = QStringLiteral("Die eingebaute Druckvorlage \"%1\" fehlt.").arg(resourceName);
            return false;
        }
        result = FrReader::read(resource.readAll());
        if (!result.ok())
            result.error = QStringLiteral("Die eingebaute Druckvorlage \"%1\" kann nicht gelesen werden. %2")
                               .arg(resourceName, result.error);
    }
    addWarnings(outcome, result.warnings);
    if (!result.ok()) {
        outcome.error = result.error;
        return false;
    }
    into = std::move(result.report);
    // a code memo keeps its width so that the code stays where the form puts it
    if (FrObject *code = into.findObject(QStringLiteral("FCode")); code && code->kind == FrObject::Kind::Memo)
        code->autoWidth = false;
    return true;
}

// The master data band that makes a template a class list: "Schueler", else "Zeugnisse"; empty for a report.
QString masterListBand(const FrTemplate &t)
{
    for (const char *name : {"Schueler", "Zeugnisse"}) {
        const FrBand *band = t.findBand(QLatin1String(name));
        if (band && band->kind == FrBand::Kind::MasterData && band->name == QLatin1String(name))
            return band->name;
    }
    return QString();
}

// The interim-report and copy stamps: a framed memo written from bottom to top at the left edge of the first
// page.
void addStamp(FrTemplate &t, const QString &text, double heightCm)
{
    if (t.pages.isEmpty())
        return;
    FrObject stamp;
    stamp.kind = FrObject::Kind::Memo;
    stamp.name = t.uniqueName(QStringLiteral("Memo"));
    stamp.text = text;
    stamp.rotation = 90;
    stamp.font.setFamily(QStringLiteral("Arial"));
    stamp.fontPixels = 18 * 96.0 / 72.0;
    stamp.hAlign = Qt::AlignHCenter;
    stamp.vAlign = Qt::AlignVCenter;
    stamp.wordWrap = false;
    stamp.rect = QRectF(0.5 * pxPerCm, 1 * pxPerCm, 1 * pxPerCm, heightCm * pxPerCm);
    stamp.frameSides = FrObject::FrameLeft | FrObject::FrameRight | FrObject::FrameTop | FrObject::FrameBottom;
    stamp.frameWidth = 1.5;
    stamp.shadow = true;
    t.pages.first().objects.append(stamp);
}

// Lays `t` out for the pupil in `row` (row < 0: without pupil) and appends its pages; a class list gets one
// record per pupil row.
void prepareTemplate(const GradeDocument &g, const FrTemplate &t, int row, const QString &band, FrPreparedReport &into)
{
    ReportValues values = row >= 0 ? ReportValues(g, row, TKVSchueler(), TKVSchule()) : ReportValues(g);
    FrEngine engine(t);
    engine.setGetValue([&values](const QString &name, bool markup) -> std::optional<QString> {
        const std::optional<QVariant> value = values.variable(name, markup);
        if (!value)
            return std::nullopt;
        return value->toString();
    });
    if (!band.isEmpty())
        engine.bindDataSet(band, g.PupilCount(), [&values](int record) { values.setListRow(FirstPupilRow + record); });
    engine.prepare(into);
}

bool printsIntoPdf(QPagedPaintDevice *device, QString *file)
{
    auto *printer = dynamic_cast<QPrinter *>(device);
    if (!printer || printer->outputFormat() != QPrinter::PdfFormat || printer->outputFileName().isEmpty())
        return false;
    *file = printer->outputFileName();
    return true;
}

// Pages from..to (both included) of prepared report-engine pages into one PDF file, written atomically, by the
// program's own PDF writer (every script's text comes back out of the file, fonts are embedded as subsets, the
// file is PDF/A-1b like every other PDF of the program); the toolkit's writer when the build has no own one.
bool writeEnginePdf(const FrPreparedReport &report, int from, int to, const QString &fileName, const QString &title,
                    const QString &creator, QString *reason, const QString &author = QString())
{
    if (report.pages.isEmpty() || from < 0 || to >= report.pageCount() || from > to) {
        *reason = QStringLiteral("Es gibt keine Seite zu schreiben.");
        return false;
    }
#if KV_OWN_PDF_WRITER
    // the pages are painted as for a printer of this resolution (the toolkit's writer was given the same)
    constexpr int resolution = 1200;
    wp::PdfDocument pdf;
    pdf.setTitle(title);
    pdf.setCreator(creator);
    pdf.setProducer(creator);
    pdf.setAuthor(author);
    for (int i = from; i <= to; ++i) {
        const FrPreparedPage &page = report.pages.at(i);
        wp::PdfPage device(pdf, wp::WpPageOutput::pdfPaper(page.paperMm, QPageSize::Millimeter), resolution);
        {
            QPainter painter(&device);
            FrPainter::paintPage(painter, page, resolution / 96.0);
        }
        pdf.addPage(device.take());
    }
    AtomicFile file(fileName);
    if (file.open() && file.write(pdf.finish()) && file.commit())
        return true;
    *reason = file.errorString().isEmpty() ? QStringLiteral("Die PDF-Datei konnte nicht erstellt werden.")
                                           : file.errorString();
    file.cancel();
    return false;
#else
    if (from == 0 && to == report.pageCount() - 1)
        return FrPainter::writePdfFile(report, fileName, title, creator, reason);
    FrPreparedReport part;
    part.pages = report.pages.mid(from, to - from + 1);
    return FrPainter::writePdfFile(part, fileName, title, creator, reason);
#endif
}

ReportOutcome fromJob(const ReportJob &job, bool ok)
{
    ReportOutcome outcome;
    // a run that left every pupil out made no report: that is no success, whatever the job wrote
    outcome.ok = ok && job.printedCount() > 0;
    outcome.cancelled = job.wasCancelled();
    outcome.reports = ok ? job.printedCount() : 0;
    outcome.error = ok || job.wasCancelled() ? QString() : job.errorString();
    for (const ReportJob::LeftOut &l : job.leftOut())
        outcome.leftOut.append(l.pupil);
    outcome.leftOutMessage = job.leftOutMessage();
    return outcome;
}

} // namespace

ReportOutput::Kind ReportOutput::kindOf(const QString &form)
{
    const QString suffix = QFileInfo(form).suffix().toLower();
    if (suffix == QLatin1String("zoz"))
        return Kind::Native;
    if (suffix == QLatin1String("fr3"))
        return Kind::Engine;
    return Kind::None;
}

ReportOutput::ReportOutput(const GradeDocument &document) : m_doc(document) {}

QString ReportOutput::printFailedMessage()
{
    return QStringLiteral("Das Drucken ist fehlgeschlagen.");
}

QList<int> ReportOutput::runRows() const
{
    if (!m_rows.isEmpty())
        return m_rows;
    QList<int> rows;
    for (int r = FirstPupilRow; r < m_doc.table().rowCount(); ++r)
        rows.append(r);
    return rows;
}

QString ReportOutput::formFor(int row, const QString &classForm) const
{
    const QString folder = m_formsFolder.isEmpty() ? Prog().FormsDir() : m_formsFolder;
    const QString own = ZeugnisPaths::resolveInside(folder, m_doc.table().text(spZ1, row).trimmed());
    return !own.isEmpty() && QFileInfo(own).isFile() ? own : classForm;
}

ReportOutcome ReportOutput::mergeNative(const QString &form, int row, wp::WpRichText &into) const
{
    ReportOutcome outcome;
    into.clear();
    // a missing form gives an empty report; one that is there but cannot be read is named
    QString error;
    const ZeugnisFormCache::Form parsed = QFileInfo(form).isFile() ? ZeugnisFormCache::form(form, &error) : nullptr;
    const ReportValues values = row >= 0 ? ReportValues(m_doc, row) : ReportValues(m_doc);
    if (parsed) {
        ReportMerge merge(m_doc);
        merge.setTrimBookmarkNames(true);
        into.document() = merge.merge(values, *parsed);
        outcome.reports = 1;
    }
    ReportMerge::answerTextFields(into, values, form);
    into.modified = false;
    if (!parsed && !error.isEmpty())
        outcome.error = ZeugnisFormCache::unreadableMessage(form, error);
    outcome.ok = outcome.error.isEmpty();
    return outcome;
}

ReportOutcome ReportOutput::prepareEngine(const QString &form, const QString &resourceName, int row,
                                          FrPreparedReport &pages, QString *listBand) const
{
    ReportOutcome outcome;
    // a missing template without a built-in one shows nothing and names nothing
    if (!QFileInfo(form).isFile() && resourceName.isEmpty())
        return outcome;
    FrTemplate t;
    if (!loadTemplate(form, resourceName, t, outcome))
        return outcome;
    const QString band = masterListBand(t);
    if (listBand)
        *listBand = band;
    if (band.isEmpty()) {
        if (m_doc.Zwischenzeugnis)
            addStamp(t, QStringLiteral("Zwischenzeugnis"), 6);
        if (m_doc.Zeugniskopie)
            addStamp(t, QStringLiteral("Zeugniskopie"), 5);
    }
    pages.clear();
    prepareTemplate(m_doc, t, row, band, pages);
    addWarnings(outcome, pages.warnings);
    outcome.ok = true;
    outcome.reports = 1;
    return outcome;
}

ReportOutcome ReportOutput::prepareEngineAll(const QString &classForm, FrPreparedReport &pages) const
{
    ReportOutcome outcome;
    const GradeTable &t = m_doc.table();
    const QList<int> rows = runRows();
    QStringList unreadable;
    FrPreparedReport made;
    for (int i = 0; i < rows.size(); ++i) {
        const int r = rows.at(i);
        const QString pupil = t.text(spSchueler, r);
        if (m_progress && !m_progress(i, rows.size(), pupil)) {
            outcome.cancelled = true;
            return outcome;
        }
        const QString form = formFor(r, classForm);
        if (!QFileInfo(form).isFile() || kindOf(form) != Kind::Engine) {
            outcome.leftOut.append(pupil);
            continue;
        }
        FrTemplate tpl;
        ReportOutcome read;
        if (!loadTemplate(form, QString(), tpl, read)) {
            if (!unreadable.contains(read.error))
                unreadable.append(read.error);
            outcome.leftOut.append(pupil);
            addWarnings(outcome, read.warnings);
            continue;
        }
        addWarnings(outcome, read.warnings);
        // no stamps and no class list here: every template is one pupil's report
        prepareTemplate(m_doc, tpl, r, QString(), made);
        ++outcome.reports;
    }
    addWarnings(outcome, made.warnings);
    pages.pages.append(std::move(made.pages));
    pages.warnings.append(std::move(made.warnings));
    if (!outcome.leftOut.isEmpty()) {
        outcome.leftOutMessage =
            QStringLiteral("Für diese Schüler wurde kein Zeugnis erstellt, weil ihr Formular keine "
                           "Druckvorlage für Listen und Berichte (.fr3) ist oder nicht gelesen "
                           "werden kann:\n\n") +
            outcome.leftOut.join(QLatin1Char('\n'));
        if (!unreadable.isEmpty())
            outcome.leftOutMessage += QStringLiteral("\n\n") + unreadable.join(QLatin1Char('\n'));
    }
    outcome.ok = outcome.reports > 0;
    return outcome;
}

ReportOutcome ReportOutput::print(const QString &classForm, QPagedPaintDevice *device) const
{
    if (kindOf(classForm) != Kind::Engine) {
        ReportJob job(m_doc, classForm);
        if (!m_formsFolder.isEmpty())
            job.setFormsFolder(m_formsFolder);
        job.setRows(m_rows);
        job.setProgress(m_progress);
        const bool ok = job.print(device);
        return fromJob(job, ok);
    }
    QString pdf;
    if (printsIntoPdf(device, &pdf))
        return writePdf(classForm, pdf);
    FrPreparedReport pages;
    ReportOutcome outcome = prepareEngineAll(classForm, pages);
    if (!outcome.ok || !device)
        return outcome;
    const ReportOutcome printed = printPages(pages, *device, device->logicalDpiX());
    outcome.ok = printed.ok;
    outcome.error = printed.error;
    return outcome;
}

ReportOutcome ReportOutput::writePdf(const QString &classForm, const QString &fileName) const
{
    if (kindOf(classForm) != Kind::Engine) {
        ReportJob job(m_doc, classForm);
        if (!m_formsFolder.isEmpty())
            job.setFormsFolder(m_formsFolder);
        job.setRows(m_rows);
        job.setProgress(m_progress);
        const bool ok = job.writePdf(fileName);
        return fromJob(job, ok);
    }
    FrPreparedReport pages;
    ReportOutcome outcome = prepareEngineAll(classForm, pages);
    if (!outcome.ok)
        return outcome;
    const ReportOutcome written = writePdf(pages, fileName, Prog().ProductName);
    outcome.ok = written.ok;
    outcome.error = written.error;
    return outcome;
}

ReportOutcome ReportOutput::printPages(const FrPreparedReport &pages, QPagedPaintDevice &device, int resolution,
                                       int from, int to)
{
    ReportOutcome outcome;
    const int last = pages.pageCount() - 1;
    from = qMax(0, from);
    to = to < 0 ? last : qMin(to, last);
    // a printer that prints into a PDF file gets the program's own PDF of those pages
    QString pdf;
    if (printsIntoPdf(&device, &pdf)) {
        const auto *printer = static_cast<QPrinter *>(&device);
        QString reason;
        outcome.ok = writeEnginePdf(pages, from, to, pdf, printer->docName(),
                                    printer->creator().isEmpty() ? Prog().ProductName : printer->creator(), &reason);
        if (!outcome.ok)
            outcome.error =
                QStringLiteral("Die PDF-Datei \"%1\" konnte nicht geschrieben werden.\n\n%2").arg(pdf, reason);
        return outcome;
    }
    outcome.ok = FrPainter::printPages(device, resolution, pages, from, to);
    if (!outcome.ok)
        outcome.error = printFailedMessage();
    return outcome;
}

ReportOutcome ReportOutput::writePdf(const FrPreparedReport &pages, const QString &fileName, const QString &title,
                                     const QString &creator, const QString &author)
{
    ReportOutcome outcome;
    QString reason;
    outcome.ok = writeEnginePdf(pages, 0, pages.pageCount() - 1, fileName, title,
                                creator.isEmpty() ? Prog().ProductName : creator, &reason, author);
    if (!outcome.ok)
        outcome.error =
            QStringLiteral("Die PDF-Datei \"%1\" konnte nicht geschrieben werden.\n\n%2").arg(fileName, reason);
    return outcome;
}

ReportOutcome ReportOutput::printPages(wp::WpRichText &report, QPagedPaintDevice &device, int from, int to)
{
    ReportOutcome outcome;
    wp::WpPageOutput job;
    outcome.ok = job.begin(&device) && job.printDocument(report, from, to) && job.end();
    if (!outcome.ok)
        outcome.error = printFailedMessage();
    return outcome;
}

ReportOutcome ReportOutput::writePdf(wp::WpRichText &report, const QString &fileName, int resolution)
{
    ReportOutcome outcome;
    outcome.ok = ReportJob::writePdf(report, fileName, resolution, &outcome.error);
    return outcome;
}

} // namespace kv
