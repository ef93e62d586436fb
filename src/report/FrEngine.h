#pragma once
// The band engine: prepares the pages of a report template. Title, page header and footer on every page,
// one master-data record per record of a bound data set (or the band's row count), group headers and footers
// by their condition, child bands, overflow onto new pages, stretching memos and bands to their text, "keep
// together", page numbers. Every "[Name]" of a memo that is not the engine's own is asked from the get-value
// callback.
#include "report/FrPreparedReport.h"
#include "report/FrTemplate.h"

#include <QDate>

#include <functional>
#include <optional>

namespace kv::report {

class FrEngine
{
public:
    // The value of a name in a memo, for a memo that renders markup (`markup`) or not; nothing for a name
    // the caller does not know (it prints empty).
    using GetValue = std::function<std::optional<QString>(const QString &name, bool markup)>;
    // Called before a record of the bound data set is printed (record 0 is the first).
    using RecordChanged = std::function<void(int record)>;

    explicit FrEngine(const FrTemplate &report);

    void setGetValue(GetValue getValue) { m_getValue = std::move(getValue); }
    // Binds the master data band `bandName` to a data set of `recordCount` records.
    void bindDataSet(const QString &bandName, int recordCount, RecordChanged recordChanged);
    void setDate(const QDate &date) { m_date = date; }

    // Appends the pages of the template to `into` (pages prepared before stay).
    void prepare(FrPreparedReport &into);

    // The value of one expression, e.g. "Zeugnis.Klasse" or "<Page#>" (public for the check-box state).
    QString evaluate(const QString &expression, bool markup);
    // The text with every delimited expression replaced by its value.
    QString expand(const QString &text, const QString &open, const QString &close, bool markup);

private:
    struct Placed;
    struct Run;
    Placed layOutBand(Run &run, const FrBand &band);
    void placeBand(Run &run, const FrBand &band, int depth = 0);
    void commit(Run &run, Placed &placed, double y);
    double chainHeight(Run &run, const FrBand &band, int depth = 0);
    void startPage(Run &run, bool first);
    // The column footer under the data of the open page, once per page.
    void placeColumnFooter(Run &run);
    // `last`: the last page of the template page (a page footer may leave it out).
    void finishPage(Run &run, bool last = false);
    void preparePage(FrPreparedReport &into, const FrPage &page);
    const FrBand *band(const FrPage &page, FrBand::Kind kind) const;

    const FrTemplate &m_template;
    GetValue m_getValue;
    QString m_boundBand;
    int m_recordCount = 0;
    RecordChanged m_recordChanged;
    QDate m_date = QDate::currentDate();
    int m_pageNumber = 0;
    int m_record = 0;
    int m_nextParent = 1;
    QStringList *m_warnings = nullptr;
};

} // namespace kv::report
