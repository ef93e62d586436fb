/*
 * Builds a prepared report from a template by running each template page through a run of output
 * pages. startPage opens a page with its title, header and column header, and preparePage walks
 * the master data bands record by record, closing and opening groups as their values change.
 * placeBand lays out one band and its child chain through layOutBand, starting a new page when the
 * band does not fit. finishPage adds the column footer, the page footer, the overlay and the
 * page's own objects. Text fields are filled through expand and evaluate, and prepare replaces the
 * page-count mark once the number of pages is known.
 */
#include "report/FrEngine.h"

#include "report/FrTextLayout.h"

#include <QTime>

#include <algorithm>

namespace kv::report {

namespace {

// There are 96 pixels per inch and 25.4 mm per inch, so 210 mm of paper is about 793.7 px.
constexpr double pxPerMm = 96.0 / 25.4;
// stands for the page count until the last page is known
const QChar totalPagesMark(0xE000);
// Caps how deep child bands are followed, so child names that lead back to an earlier band stop
// after 8 levels instead of recursing without end.
constexpr int maxChildDepth = 8;

// The value is trimmed first. Empty, "0", "False" and "nein" (case-insensitive) are false, and
// anything else, such as "1" or "ja", is true.
bool truthy(const QString &value)
{
    const QString v = value.trimmed();
    if (v.isEmpty() || v == QLatin1String("0") || v.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0 ||
        v.compare(QLatin1String("nein"), Qt::CaseInsensitive) == 0)
        return false;
    return true;
}

} // namespace

// A band's objects laid out relative to the band's top-left corner, with the band's final height
// and the left offset that commit adds.
struct FrEngine::Placed
{
    QList<FrObject> objects; // relative to the band
    double height = 0;
    double left = 0;
};

// State shared by all output pages of one template page. y is the next free vertical position in
// pixels, and contentTop and bottom bound the area that data bands may fill.
struct FrEngine::Run
{
    FrPreparedReport *out = nullptr;
    const FrPage *page = nullptr;
    int firstPage = 0;
    // Set by startPage and cleared by finishPage. placeBand opens a page on demand when none is
    // open.
    bool open = false;
    double y = 0;
    double contentTop = 0; // below the page header
    double bottom = 0;     // above the page footer
    double left = 0;
    double pageHeight = 0;
    double pageWidth = 0;
    double topMargin = 0;
    bool columnFooterPlaced = false; // on the open page
    bool onFirstPage = false;        // the open page is the first of the template page
    QList<const FrBand *> openGroups; // the group headers of the groups being printed, outermost first
    bool dataDone = false;           // the pages after the data (a summary's) get no column footer
};

FrEngine::FrEngine(const FrTemplate &report) : m_template(report) {}

// A negative record count becomes zero. Only the master band whose name matches bandName
// (case-insensitively) uses this count and callback.
void FrEngine::bindDataSet(const QString &bandName, int recordCount, RecordChanged recordChanged)
{
    m_boundBand = bandName;
    m_recordCount = std::max(0, recordCount);
    m_recordChanged = std::move(recordChanged);
}

// One pair of angle brackets is stripped, so "<Page#>" is looked up as "Page#". Built-in names
// come first, then quoted literals, then m_getValue. Anything still unknown yields an empty string
// and a warning.
QString FrEngine::evaluate(const QString &expression, bool markup)
{
    QString name = expression.trimmed();
    if (name.startsWith(QLatin1Char('<')) && name.endsWith(QLatin1Char('>')) && name.size() >= 2)
        name = name.mid(1, name.size() - 2).trimmed();
    if (name.compare(QLatin1String("Page#"), Qt::CaseInsensitive) == 0 ||
        name.compare(QLatin1String("Page"), Qt::CaseInsensitive) == 0)
        return QString::number(m_pageNumber);
    if (name.compare(QLatin1String("TotalPages#"), Qt::CaseInsensitive) == 0 ||
        name.compare(QLatin1String("TotalPages"), Qt::CaseInsensitive) == 0)
        return QString(totalPagesMark);
    if (name.compare(QLatin1String("Line#"), Qt::CaseInsensitive) == 0)
        return QString::number(m_record + 1);
    if (name.compare(QLatin1String("Date"), Qt::CaseInsensitive) == 0)
        return m_date.toString(QStringLiteral("dd.MM.yyyy"));
    if (name.compare(QLatin1String("Time"), Qt::CaseInsensitive) == 0)
        return QTime::currentTime().toString(QStringLiteral("hh:mm:ss"));
    // A quoted literal such as 'abc' evaluates to abc without the quotes.
    if (name.size() >= 2 && (name.startsWith(QLatin1Char('\'')) && name.endsWith(QLatin1Char('\''))))
        return name.mid(1, name.size() - 2);
    if (m_getValue)
        if (const std::optional<QString> value = m_getValue(name, markup))
            return *value;
    // Warnings are deduplicated and stop at 100 notes, so a bad field repeated on every record
    // does not flood the list.
    if (m_warnings && m_warnings->size() < 100) {
        const QString note = QStringLiteral("Der Wert \"%1\" ist unbekannt.").arg(name.left(80));
        if (!m_warnings->contains(note))
            m_warnings->append(note);
    }
    return QString();
}

// Each span from open to the next close is replaced by its evaluated content. Spans do not nest:
// in "[a[b]c]" the text "a[b" is evaluated and "c]" stays as it is.
QString FrEngine::expand(const QString &text, const QString &open, const QString &close, bool markup)
{
    if (open.isEmpty() || close.isEmpty() || !text.contains(open))
        return text;
    QString out;
    out.reserve(text.size());
    qsizetype at = 0;
    while (at < text.size()) {
        const qsizetype start = text.indexOf(open, at);
        if (start < 0)
            break;
        const qsizetype end = text.indexOf(close, start + open.size());
        // An opening delimiter without a closing one ends the scan, and the rest of the text is
        // copied unchanged.
        if (end < 0)
            break;
        out += QStringView(text).mid(at, start - at);
        out += evaluate(text.mid(start + open.size(), end - start - open.size()), markup);
        at = end + close.size();
    }
    out += QStringView(text).mid(at);
    return out;
}

// Returns the first visible band of that kind in file order, or null when there is none.
const FrBand *FrEngine::band(const FrPage &page, FrBand::Kind kind) const
{
    for (const FrBand &b : page.bands)
        if (b.kind == kind && b.visible)
            return &b;
    return nullptr;
}

// Works on a copy of the band's objects. It evaluates check boxes, expands memo text, and applies
// auto width and stretching. grow[i] records how much taller object i became, and the shifting
// pass below uses it.
FrEngine::Placed FrEngine::layOutBand(Run &run, const FrBand &band)
{
    Placed placed;
    placed.left = run.left + band.left;
    placed.objects = band.objects;
    QList<double> grow(placed.objects.size(), 0.0);
    for (qsizetype i = 0; i < placed.objects.size(); ++i) {
        FrObject &o = placed.objects[i];
        if (!o.visible)
            continue;
        if (o.kind == FrObject::Kind::CheckBox && !o.expression.isEmpty()) {
            // One pair of square brackets is stripped, so "[Paid]" is evaluated as "Paid".
            QString e = o.expression.trimmed();
            if (e.startsWith(QLatin1Char('[')) && e.endsWith(QLatin1Char(']')))
                e = e.mid(1, e.size() - 2);
            o.checked = truthy(evaluate(e, false));
        }
        if (o.kind != FrObject::Kind::Memo)
            continue;
        o.text = expand(o.text, o.openDelimiter, o.closeDelimiter, o.html);
        // A memo turned by 90 or 270 degrees runs its text vertically, so the horizontal
        // measurements below do not apply to it.
        const bool sideways = o.rotation == 90 || o.rotation == 270;
        if (o.autoWidth && !sideways) {
            // A width of 1e6 leaves the text effectively unwrapped. For a centred rect 50 wide,
            // text 60 wide with gapX 2 needs 65, so each side moves out by 7.5.
            const QSizeF need = FrTextLayout::measure(o, o.text, 1e6);
            const double width = need.width() + 2 * o.gapX + 1;
            if (o.hAlign & Qt::AlignRight)
                o.rect.setLeft(o.rect.right() - width);
            else if (o.hAlign & Qt::AlignHCenter)
                o.rect.adjust(-(width - o.rect.width()) / 2, 0, (width - o.rect.width()) / 2, 0);
            else
                o.rect.setWidth(width);
        }
        // The memo is only ever made taller, never shorter than its designed height.
        if (band.stretched && o.stretch == FrObject::Stretch::ActualHeight && !sideways) {
            const QSizeF need = FrTextLayout::measure(o, o.text, o.rect.width() - 2 * o.gapX);
            const double height = need.height() + 2 * o.gapY;
            if (height > o.rect.height()) {
                grow[i] = height - o.rect.height();
                o.rect.setHeight(height);
            }
        }
    }
    // objects below a stretched object move down with it (those that shift only when overlapped: when their
    // columns overlap)
    QList<qsizetype> order(placed.objects.size());
    for (qsizetype i = 0; i < order.size(); ++i)
        order[i] = i;
    // Objects are sorted by their designed top, and the stable sort keeps file order for equal
    // tops. Shifts are then computed in this order, so each object sees the final shifts of the
    // objects above it.
    std::stable_sort(order.begin(), order.end(), [&](qsizetype l, qsizetype r) {
        return band.objects.at(l).rect.top() < band.objects.at(r).rect.top();
    });
    QList<double> shift(placed.objects.size(), 0.0);
    for (qsizetype oi = 0; oi < order.size(); ++oi) {
        const qsizetype i = order.at(oi);
        const QRectF design = band.objects.at(i).rect;
        if (!placed.objects.at(i).shiftDown)
            continue;
        double by = 0;
        // For each earlier object that ends at or above this one's top (with 0.5 px tolerance),
        // its total movement is its shift plus its growth, and the largest movement wins. If a
        // memo at top 0 grows by 15, the objects at tops 20 and 40 below it both move 15.
        for (qsizetype gi = 0; gi < oi; ++gi) {
            const qsizetype g = order.at(gi);
            const QRectF above = band.objects.at(g).rect;
            const double moved = shift.at(g) + grow.at(g);
            // Two objects overlap when their horizontal spans intersect.
            const bool overlapped = above.left() < design.right() && design.left() < above.right();
            if (moved > 0 && above.bottom() <= design.top() + 0.5 &&
                (overlapped || !placed.objects.at(i).shiftWhenOverlapped))
                by = std::max(by, moved);
        }
        shift[i] = by;
        placed.objects[i].rect.translate(0, by);
    }
    // Invisible objects are dropped only now, so that grow, shift and order keep the same indices
    // throughout the passes above.
    placed.objects.removeIf([](const FrObject &o) { return !o.visible; });
    // A stretched band grows to the lowest object bottom, but never shrinks below its designed
    // height.
    placed.height = band.height;
    if (band.stretched)
        for (const FrObject &o : placed.objects)
            placed.height = std::max(placed.height, o.rect.bottom());
    // MaxHeight memos reach down to the band's final height, so their frames line up at the band's
    // bottom.
    for (FrObject &o : placed.objects)
        if (o.kind == FrObject::Kind::Memo && o.stretch == FrObject::Stretch::MaxHeight && band.stretched)
            o.rect.setBottom(std::max(o.rect.bottom(), placed.height));
    return placed;
}

// Objects are moved out of placed, so placed must not be used afterwards. All objects of one call
// share one parent number, and the counter only counts up.
void FrEngine::commit(Run &run, Placed &placed, double y)
{
    FrPreparedPage &page = run.out->pages.last();
    const int parent = m_nextParent++;
    for (FrObject &o : placed.objects) {
        o.rect.translate(placed.left, y);
        page.objects.append(FrPreparedObject{std::move(o), parent});
    }
}

// Lays out the band and its child chain at the current record to measure their combined height,
// which keep-together checks use. An invisible band adds nothing, and its child counts only when
// printChildIfInvisible is set.
double FrEngine::chainHeight(Run &run, const FrBand &b, int depth)
{
    double height = b.visible ? layOutBand(run, b).height : 0;
    if (!b.child.isEmpty() && depth < maxChildDepth && (b.visible || b.printChildIfInvisible))
        if (const FrBand *child = m_template.findBand(b.child); child && child->kind == FrBand::Kind::Child)
            height += chainHeight(run, *child, depth + 1);
    return height;
}

// Each page break below happens only when the page already holds data below contentTop. A band
// taller than a whole page is therefore placed on a fresh page instead of breaking again and
// again.
void FrEngine::placeBand(Run &run, const FrBand &b, int depth)
{
    if (!b.visible) {
        if (b.printChildIfInvisible && !b.child.isEmpty() && depth < maxChildDepth)
            if (const FrBand *child = m_template.findBand(b.child); child && child->kind == FrBand::Kind::Child)
                placeBand(run, *child, depth + 1);
        return;
    }
    if (!run.open)
        startPage(run, false);
    if (b.startNewPage && run.y > run.contentTop + 0.5) {
        finishPage(run);
        startPage(run, false);
    }
    if (b.keepTogether && run.y > run.contentTop + 0.5 && run.y + chainHeight(run, b) > run.bottom + 0.01) {
        finishPage(run);
        startPage(run, false);
    }
    Placed placed = layOutBand(run, b);
    if (run.y + placed.height > run.bottom + 0.01 && run.y > run.contentTop + 0.5) {
        finishPage(run);
        startPage(run, false);
        // startPage has increased m_pageNumber, so the band is laid out again to show the new
        // page's number.
        placed = layOutBand(run, b); // page numbers of the new page
    }
    const double y = run.y;
    run.y += placed.height;
    commit(run, placed, y);
    if (!b.child.isEmpty() && depth < maxChildDepth)
        if (const FrBand *child = m_template.findBand(b.child); child && child->kind == FrBand::Kind::Child)
            placeBand(run, *child, depth + 1);
}

// Page size and margins are converted from millimetres to pixels. first marks the first page of
// the template page, where the report title appears and the page header needs printOnFirstPage.
void FrEngine::startPage(Run &run, bool first)
{
    const FrPage &p = *run.page;
    FrPreparedPage page;
    page.paperMm = QSizeF(p.paperWidth, p.paperHeight);
    page.size = QSizeF(p.paperWidth * pxPerMm, p.paperHeight * pxPerMm);
    run.out->pages.append(page);
    run.open = true;
    ++m_pageNumber;
    run.pageWidth = page.size.width();
    run.pageHeight = page.size.height();
    run.left = p.leftMargin * pxPerMm;
    run.topMargin = p.topMargin * pxPerMm;
    run.y = run.topMargin;
    const FrBand *footer = band(p, FrBand::Kind::PageFooter);
    const FrBand *columnFooter = band(p, FrBand::Kind::ColumnFooter);
    // the column footer always finds room under the data of the page
    run.bottom = run.pageHeight - p.bottomMargin * pxPerMm - (footer ? footer->height : 0) -
                 (columnFooter ? columnFooter->height : 0);
    run.columnFooterPlaced = false;
    run.onFirstPage = first;
    run.contentTop = run.y;
    const FrBand *title = band(p, FrBand::Kind::ReportTitle);
    const FrBand *header = band(p, FrBand::Kind::PageHeader);
    auto place = [&](const FrBand *b) {
        if (!b || !b->visible)
            return;
        Placed placed = layOutBand(run, *b);
        commit(run, placed, run.y);
        run.y += placed.height;
    };
    if (first && title && p.titleBeforeHeader)
        place(title);
    if (header && (!first || header->printOnFirstPage))
        place(header);
    place(band(p, FrBand::Kind::ColumnHeader));
    if (first && title && !p.titleBeforeHeader)
        place(title);
    // contentTop is set after the title and headers but before the reprinted group headers below.
    run.contentTop = run.y;
    // a group that goes on over the page break shows its header again
    if (!first)
        for (const FrBand *group : run.openGroups)
            if (group->reprintOnNewPage)
                place(group);
}

// Places the column footer at most once per page, directly under the data, and never on pages
// after the data.
void FrEngine::placeColumnFooter(Run &run)
{
    if (run.columnFooterPlaced || run.dataDone || !run.open)
        return;
    run.columnFooterPlaced = true;
    if (const FrBand *columnFooter = band(*run.page, FrBand::Kind::ColumnFooter)) {
        Placed placed = layOutBand(run, *columnFooter);
        commit(run, placed, run.y);
        run.y += placed.height;
    }
}

// When last is set, the page footer is placed only if it has printOnLastPage. The page objects are
// laid out through a temporary band and placed at the top margin.
void FrEngine::finishPage(Run &run, bool last)
{
    if (!run.open)
        return;
    placeColumnFooter(run);
    const FrPage &p = *run.page;
    if (const FrBand *footer = band(p, FrBand::Kind::PageFooter);
        footer && (!run.onFirstPage || footer->printOnFirstPage) && (!last || footer->printOnLastPage)) {
        Placed placed = layOutBand(run, *footer);
        // The footer is anchored to the bottom margin, so a stretched footer grows upward.
        commit(run, placed, run.pageHeight - p.bottomMargin * pxPerMm - placed.height);
    }
    if (const FrBand *overlay = band(p, FrBand::Kind::Overlay)) {
        // an overlay lies under everything else of the page
        Placed placed = layOutBand(run, *overlay);
        QList<FrPreparedObject> &objects = run.out->pages.last().objects;
        const int parent = m_nextParent++;
        // Inserting at index i keeps the overlay's own order at the front of the list, so it is
        // drawn first. It is placed at the top margin, whatever headers the page has.
        for (qsizetype i = 0; i < placed.objects.size(); ++i) {
            FrObject o = placed.objects.at(i);
            o.rect.translate(placed.left, run.topMargin);
            objects.insert(i, FrPreparedObject{o, parent});
        }
    }
    if (!p.objects.isEmpty()) {
        Placed placed;
        placed.left = run.left;
        FrBand pageBand;
        pageBand.objects = p.objects;
        placed = layOutBand(run, pageBand);
        commit(run, placed, run.topMargin);
    }
    run.open = false;
}

// Only the first master band is grouped. For each record the first changed group level is found,
// footers of that level and deeper are closed, a keep-together check may start a new page, the
// headers from that level are opened and the master band is placed.
void FrEngine::preparePage(FrPreparedReport &into, const FrPage &p)
{
    Run run;
    run.out = &into;
    run.page = &p;
    startPage(run, true);

    QList<const FrBand *> masters, headers, footers;
    for (const FrBand &b : p.bands) {
        if (b.kind == FrBand::Kind::MasterData)
            masters.append(&b);
        else if (b.kind == FrBand::Kind::GroupHeader)
            headers.append(&b);
        else if (b.kind == FrBand::Kind::GroupFooter)
            footers.append(&b);
    }
    // the outermost group header goes with the outermost (lowest) footer
    std::reverse(footers.begin(), footers.end());

    for (qsizetype m = 0; m < masters.size(); ++m) {
        const FrBand &master = *masters.at(m);
        const bool bound = !m_boundBand.isEmpty() && master.name.compare(m_boundBand, Qt::CaseInsensitive) == 0;
        // a data set the program does not fill has one record, as the report engine's user data sets do by default
        const int count = bound ? m_recordCount : (master.dataSet.isEmpty() ? master.rowCount : 1);
        const bool grouped = m == 0 && !headers.isEmpty();
        QStringList groupValues;
        // A condition without a leading bracket is wrapped, so "Kunde" becomes "[Kunde]" and
        // evaluates Kunde.
        auto groupValue = [&](const FrBand &h) {
            return expand(h.condition.startsWith(QLatin1Char('[')) ? h.condition
                                                                   : QLatin1Char('[') + h.condition + QLatin1Char(']'),
                          QStringLiteral("["), QStringLiteral("]"), false);
        };
        auto setRecord = [&](int record) {
            m_record = record;
            if (bound && m_recordChanged)
                m_recordChanged(record);
        };
        for (int r = 0; r < count; ++r) {
            setRecord(r);
            if (grouped) {
                QStringList values;
                for (const FrBand *h : headers)
                    values.append(groupValue(*h));
                qsizetype level = 0;
                // level is the index of the first group whose value changed. With values [A, X]
                // after [A, Y], level is 1, so only the inner group closes and reopens.
                while (r > 0 && level < values.size() && values.at(level) == groupValues.at(level))
                    ++level;
                if (r > 0 && level < values.size()) {
                    // Footers are placed while the previous record is current, so their fields
                    // show the data of the group that is closing.
                    setRecord(r - 1);
                    // Descending order closes the innermost group first. The bound check skips
                    // headers that have no matching footer.
                    for (qsizetype f = footers.size() - 1; f >= level; --f)
                        if (f < footers.size())
                            placeBand(run, *footers.at(f));
                    setRecord(r);
                }
                run.openGroups = run.openGroups.mid(0, level);
                // a group kept together that does not fit under what the page holds begins a new page, when
                // it fits on a page of its own
                for (qsizetype h = level; h < headers.size() && run.open && run.y > run.contentTop + 0.5; ++h) {
                    if (!headers.at(h)->keepTogether)
                        continue;
                    double height = 0;
                    for (qsizetype i = h; i < headers.size(); ++i)
                        height += chainHeight(run, *headers.at(i));
                    int end = r;
                    // The scan stops once the estimate passes the usable height of an empty page,
                    // which bounds how many records are read ahead.
                    while (end < count && height <= run.bottom - run.contentTop + 0.01) {
                        if (end > r) {
                            setRecord(end);
                            bool same = true;
                            for (qsizetype i = 0; i <= h && same; ++i)
                                same = groupValue(*headers.at(i)) == values.at(i);
                            if (!same)
                                break;
                        }
                        height += chainHeight(run, master);
                        ++end;
                    }
                    for (qsizetype f = footers.size() - 1; f >= h; --f)
                        if (f < footers.size())
                            height += chainHeight(run, *footers.at(f));
                    // The look-ahead changed the current record, so it is set back before anything
                    // is placed.
                    setRecord(r);
                    if (run.y + height > run.bottom + 0.01 && height <= run.bottom - run.contentTop + 0.01) {
                        finishPage(run);
                        startPage(run, false);
                    }
                    break;
                }
                for (qsizetype h = level; h < headers.size(); ++h) {
                    placeBand(run, *headers.at(h));
                    run.openGroups.append(headers.at(h));
                }
                groupValues = values;
            }
            placeBand(run, master);
        }
        // After the last record, with that record still current, every open group closes,
        // innermost first.
        if (grouped && count > 0)
            for (qsizetype f = footers.size() - 1; f >= 0; --f)
                placeBand(run, *footers.at(f));
        // Cleared so the next master band's page breaks do not reprint these headers.
        run.openGroups.clear();
    }
    placeColumnFooter(run); // under the last data, before the summary
    // Pages started from here on, such as those of a long summary, get no column footer.
    run.dataDone = true;
    if (const FrBand *summary = band(p, FrBand::Kind::ReportSummary))
        placeBand(run, *summary);
    finishPage(run, true);
}

// Pages are appended after any already in into, and page numbers restart at 1. If into held 3
// pages and this adds 5, firstPage is 3 and the total printed is 5.
void FrEngine::prepare(FrPreparedReport &into)
{
    const int firstPage = into.pageCount();
    m_pageNumber = 0;
    // The warnings list is reachable only during preparation. At other times evaluate finds null
    // and records nothing.
    m_warnings = &into.warnings;
    for (const FrPage &p : m_template.pages)
        preparePage(into, p);
    m_warnings = nullptr;
    const QString total = QString::number(into.pageCount() - firstPage);
    for (int i = firstPage; i < into.pageCount(); ++i)
        for (FrPreparedObject &o : into.pages[i].objects)
            if (o.object.kind == FrObject::Kind::Memo && o.object.text.contains(totalPagesMark))
                o.object.text.replace(totalPagesMark, total);
}

} // namespace kv::report
