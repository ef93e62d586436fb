#pragma once
// The one way from a grade document to its reports, for both kinds of form: native report forms (".zoz", merged
// by ReportMerge, many pupils printed by ReportJob) and report-engine templates (".fr3", laid out by the report
// engine). Document, pupil rows and form in; pages for a preview, a print job or a PDF file out, with progress,
// cancel and the German texts of what went wrong, who was left out and what the template reader warned about.
// It builds no window and asks the user nothing: the windows and commands show what it returns.
#include "report/FrPreparedReport.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class QPagedPaintDevice;

namespace kv {

class GradeDocument;

namespace wp {
class WpRichText;
} // namespace wp

// What a run gave: whether it went through, how many reports it made, and the German texts to show.
struct ReportOutcome
{
    bool ok = false;
    bool cancelled = false; // the progress callback stopped the run; nothing was printed or written
    int reports = 0;        // the reports made (pupils; a class list counts as one)
    QString error;          // why the run failed; empty after a run that went through or was cancelled
    QStringList leftOut;    // the pupils left out ("Name, Vorname"), in table order
    QString leftOutMessage; // the message naming them with the reason; empty when nobody was left out
    QStringList warnings;   // what the template reader noticed, each text once per run
};

class ReportOutput
{
public:
    enum class Kind { None, Native, Engine };
    // The kind of a form by its extension (".zoz" native, ".fr3" report engine, in any case).
    static Kind kindOf(const QString &form);

    // The reports of `document`; nothing in it is changed.
    explicit ReportOutput(const GradeDocument &document);

    // Folder the pupils' own forms are stored relative to (default: the program's forms folder).
    void setFormsFolder(const QString &folder) { m_formsFolder = folder; }
    // The pupils of a run for many, in print order (default: every pupil row).
    void setRows(const QList<int> &rows) { m_rows = rows; }
    // Called before each pupil of a run for many with the number done, the number in the run and the pupil's
    // name; returning false cancels the run: no page is printed, no file written, no page kept.
    using Progress = std::function<bool(int done, int total, const QString &pupil)>;
    void setProgress(Progress progress) { m_progress = std::move(progress); }

    // The report of the pupil in `row` for a preview (row < 0: school and report values only, the pupil values
    // empty). A native form is merged into `into` (a missing form leaves it empty without a message). A
    // report-engine template (or, when `form` is missing, the built-in template `resourceName`) is laid out into
    // `pages`, replacing what they held; a template with a master data band "Schueler" or "Zeugnisse" is a class
    // list with one record per pupil row (`*listBand` then names the band), a report gets the interim and copy
    // stamps the document asks for.
    ReportOutcome mergeNative(const QString &form, int row, wp::WpRichText &into) const;
    ReportOutcome prepareEngine(const QString &form, const QString &resourceName, int row,
                                report::FrPreparedReport &pages, QString *listBand = nullptr) const;
    // The reports of every pupil of the run, each with the pupil's own report-engine template when it exists
    // inside the forms folder, else `classForm`, appended to `pages`. Pupils whose form is no template or
    // cannot be read are left out and named.
    ReportOutcome prepareEngineAll(const QString &classForm, report::FrPreparedReport &pages) const;

    // The reports of every pupil of the run in one print job on `device` (a printer that prints into a PDF
    // file gets the file of writePdf), or as one PDF file; `classForm` of either kind.
    ReportOutcome print(const QString &classForm, QPagedPaintDevice *device) const;
    ReportOutcome writePdf(const QString &classForm, const QString &fileName) const;

    // Pages a preview shows, corrections included, to a printer (pages from..to, counted from 0, to < 0: the
    // last) or into a PDF file written atomically.
    static ReportOutcome printPages(const report::FrPreparedReport &pages, QPagedPaintDevice &device, int resolution,
                                    int from = 0, int to = -1);
    // `creator` empty: the program's name. The author goes into the file with the program's own PDF writer (the
    // toolkit's writer has no author).
    static ReportOutcome writePdf(const report::FrPreparedReport &pages, const QString &fileName, const QString &title,
                                  const QString &creator = QString(), const QString &author = QString());
    static ReportOutcome printPages(wp::WpRichText &report, QPagedPaintDevice &device, int from = 0, int to = -1);
    static ReportOutcome writePdf(wp::WpRichText &report, const QString &fileName, int resolution);

    // The text of a failed print.
    static QString printFailedMessage();

private:
    QList<int> runRows() const;
    QString formFor(int row, const QString &classForm) const;

    const GradeDocument &m_doc;
    QString m_formsFolder;
    QList<int> m_rows;
    Progress m_progress;
};

} // namespace kv
