#include "wp/render/WpPageLayout.h"

#include "wp/render/WpFormattingMarks.h"
#include "wp/render/WpTabLeaders.h"
#include "wp/render/WpTableGrid.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextFragment>
#include <QTextLayout>
#include <QTextTable>
#include <QUrl>

#include <algorithm>
#include <cmath>

namespace kv::wp {

namespace {

WpPageFormat effectiveFormat(const WpPageFormat &global, const WpPageFormat *section)
{
    WpPageFormat f = global;
    if (!section)
        return f;
    if (section->defines(WpPageFormat::Paper)) {
        f.landscape = section->landscape;
        f.paperWidth = section->paperWidth;
        f.paperHeight = section->paperHeight;
    }
    if (section->defines(WpPageFormat::Mirror))
        f.marginMirror = section->marginMirror;
    if (section->defines(WpPageFormat::Margins)) {
        f.marginLeft = section->marginLeft;
        f.marginRight = section->marginRight;
        f.marginTop = section->marginTop;
        f.marginBottom = section->marginBottom;
        f.marginHeader = section->marginHeader;
        f.marginFooter = section->marginFooter;
    }
    return f;
}

QSizeF paperOf(const WpPageFormat &f)
{
    double w = f.paperWidth > 1000 ? f.paperWidth : 11906;
    double h = f.paperHeight > 1000 ? f.paperHeight : 16838;
    if (f.landscape && w < h)
        std::swap(w, h);
    return {w, h};
}

constexpr double MinTextHeight = 1440.0; // twips

double textWidthOf(const WpPageFormat &f)
{
    return qMax(1440.0, paperOf(f).width() - qMax(0, f.marginLeft) - qMax(0, f.marginRight));
}

// The text layout keeps positions as 26.6 fixed-point numbers: 2^31 / 64 twips, some 2,000 pages of A4.
constexpr double LayoutRange = 33554432.0;

QString tooLargeMessage()
{
    return QStringLiteral("Das Dokument ist zu groß, um in Seiten aufgeteilt zu werden (mehr als etwa 2000 Seiten). "
                          "Es kann nicht angezeigt oder gedruckt werden.");
}

// A part that could not be laid out shows the message instead (and no paragraph of the model).
void showMessage(WpConvertedPart &part, WpTextConverter &converter, const WpTextConverter::PageSetup &setup)
{
    std::vector<WpParagraph> none;
    part = converter.convert(-1, none, 0, 0, setup);
    QTextCursor(part.doc.get()).insertText(tooLargeMessage());
}

} // namespace

// Room kept between a picture and the text flowing around it, and the narrowest room beside a picture in
// which text still stands (lines narrower than that are left empty).
constexpr double WrapDistance = 113;   // 2 mm
constexpr double NarrowestLine = 1134; // 2 cm
// Lengths of image formats are given in pixels at 96 dpi; the layout scales them to twips.
constexpr double ImageUnit = 96.0 / 1440.0;

WpPageLayout::WpPageLayout() : m_fieldHandler(std::make_unique<WpPageFieldHandler>()) {}
WpPageLayout::~WpPageLayout() = default;

bool WpPageLayout::inRange(WpElementRange range, int globalPage, int local, int sectionPages)
{
    switch (range) {
    case WpElementRange::OnAllPages:
        return true;
    case WpElementRange::OnOddPages:
        return (globalPage + 1) % 2 == 1;
    case WpElementRange::OnEvenPages:
        return (globalPage + 1) % 2 == 0;
    case WpElementRange::OnFirstPage:
        return local == 0;
    case WpElementRange::OnLastPage:
        return local == sectionPages - 1;
    case WpElementRange::NotOnFirstAndLastPages:
        return local != 0 && local != sectionPages - 1;
    case WpElementRange::NotOnLastPage:
        return local != sectionPages - 1;
    case WpElementRange::NotOnFirstPage:
        return local != 0;
    default:
        return false;
    }
}

namespace {

// How particular a range is: on a page several elements may apply, and the most particular one is shown
// (a first-page header before the odd-pages header, that one before the general one).
int specificity(WpElementRange range)
{
    switch (range) {
    case WpElementRange::OnFirstPage:
    case WpElementRange::OnLastPage:
        return 3;
    case WpElementRange::NotOnFirstAndLastPages:
    case WpElementRange::NotOnFirstPage:
    case WpElementRange::NotOnLastPage:
        return 2;
    case WpElementRange::OnOddPages:
    case WpElementRange::OnEvenPages:
        return 1;
    default:
        return 0;
    }
}

} // namespace

bool WpPageLayout::serves(const Element &e, WpElementKind kind, int sectionId) const
{
    if (e.kind != kind)
        return false;
    if (e.sectionId != 0)
        return e.sectionId == sectionId;
    // a section with headers (or footers) of its own shows only those; the others serve every other section
    return sectionId == 0 || std::none_of(m_elements.begin(), m_elements.end(), [&](const Element &own) {
               return own.kind == kind && own.sectionId == sectionId;
           });
}

const WpPageLayout::Element *WpPageLayout::elementFor(WpElementKind kind, int page, const Section &section,
                                                      int local) const
{
    const Element *best = nullptr;
    for (const auto &e : m_elements) {
        if (!serves(e, kind, section.sectionId))
            continue;
        if (!inRange(e.range, page, local, section.pages))
            continue;
        if (!best || specificity(e.range) > specificity(best->range))
            best = &e;
    }
    return best;
}

int WpPageLayout::elementOnPage(WpElementKind kind, int page) const
{
    if (page < 0 || page >= pageCount())
        return -1;
    const auto &[section, local] = m_pages[size_t(page)];
    const Element *e = elementFor(kind, page, m_sections[size_t(section)], local);
    return e ? e->index : -1;
}

QRectF WpPageLayout::textArea(int page) const
{
    if (page < 0 || page >= pageCount())
        return {};
    const Section &s = m_sections[size_t(m_pages[size_t(page)].first)];
    const QSizeF paper = paperOf(s.format);
    const double left = leftMargin(s, page);
    const int right = s.format.marginMirror && (page + 1) % 2 == 0 ? s.format.marginLeft : s.format.marginRight;
    return QRectF(left, s.top, qMax(0.0, paper.width() - left - qMax(0, right)),
                  qMax(0.0, paper.height() - s.top - s.bottom));
}

int WpPageLayout::sectionIdOfPage(int page) const
{
    if (page < 0 || page >= pageCount())
        return 0;
    return m_sections[size_t(m_pages[size_t(page)].first)].sectionId;
}

void WpPageLayout::build(WpDocument &document, const WpTextConverter::Options &options)
{
    m_sections.clear();
    m_elements.clear();
    m_pages.clear();
    m_error.clear();
    m_fieldHandler->forgetLayouts();
    WpTextConverter::Options opt = options;
    opt.pageFieldHandler = m_fieldHandler.get();
    WpTextConverter converter(document, opt);

    // sections: the body is split at top-level paragraphs that start a section
    struct Range
    {
        size_t from, to;
        int sectionId;
    };
    std::vector<Range> ranges;
    size_t start = 0;
    int currentId = 0;
    for (size_t i = 0; i < document.body.size(); ++i) {
        const WpParagraph &p = document.body[i];
        if (p.startsSection && i > 0) {
            ranges.push_back({start, i, currentId});
            start = i;
        }
        if (p.startsSection)
            currentId = p.sectionId;
    }
    ranges.push_back({start, document.body.size(), currentId});

    // header and footer elements, laid out at the text width of the first section they belong to
    for (size_t i = 0; i < document.elements.size(); ++i) {
        WpElement &el = document.elements[i];
        if (el.kind != WpElementKind::Header && el.kind != WpElementKind::Footer)
            continue;
        Element e;
        e.index = int(i);
        e.kind = el.kind;
        e.range = el.range;
        e.sectionId = el.sectionId;
        const WpSection *sec = el.sectionId ? document.section(el.sectionId) : nullptr;
        const WpPageFormat f = effectiveFormat(document.pageFormat, sec ? &sec->pageFormat : nullptr);
        WpTextConverter::PageSetup setup;
        setup.textWidth = textWidthOf(f);
        e.part = converter.convert(int(i), el.paragraphs, 0, el.paragraphs.size(), setup);
        if (!withinLayoutRange(*e.part.doc)) {
            m_error = tooLargeMessage();
            showMessage(e.part, converter, setup);
        }
        e.height = el.paragraphs.empty() ? 0 : e.part.doc->size().height();
        m_elements.push_back(std::move(e));
    }

    int page = 0;
    for (const auto &r : ranges) {
        Section s;
        s.sectionId = r.sectionId;
        const WpSection *sec = r.sectionId ? document.section(r.sectionId) : nullptr;
        s.format = effectiveFormat(document.pageFormat, sec ? &sec->pageFormat : nullptr);
        const QSizeF paper = paperOf(s.format);
        // room for headers: the first page may carry its own (taller) header
        s.pages = 2;
        double topOther = qMax(0, s.format.marginTop);
        double topFirst = topOther;
        double bottom = qMax(0, s.format.marginBottom);
        for (const auto &e : m_elements) {
            if (!serves(e, e.kind, s.sectionId))
                continue;
            if (e.kind == WpElementKind::Header) {
                const double need = s.format.marginHeader + e.height;
                if (e.range != WpElementRange::OnFirstPage)
                    topOther = qMax(topOther, need);
            } else {
                bottom = qMax(bottom, s.format.marginFooter + e.height);
            }
        }
        if (const Element *first = elementFor(WpElementKind::Header, page, s, 0))
            topFirst = qMax<double>(s.format.marginTop, s.format.marginHeader + first->height);
        else
            topFirst = topOther;
        // A page keeps an inch of text height, as it keeps an inch of text width: margins and headers that leave
        // less are shrunk in proportion. On pages without room every line and every cell of nested tables breaks
        // onto a page of its own, and the layout's work grows without bound.
        const double room = qMax(0.0, paper.height() - MinTextHeight);
        if (topOther + bottom > room) {
            const double shrink = room / (topOther + bottom);
            topOther *= shrink;
            bottom *= shrink;
        }
        topFirst = qMin(topFirst, qMax(topOther, room - bottom));
        s.top = topOther;
        s.bottom = bottom;
        WpTextConverter::PageSetup setup;
        setup.pageSize = paper;
        setup.margins = QMarginsF(qMax(0, s.format.marginLeft), s.top, qMax(0, s.format.marginRight), s.bottom);
        setup.topSpacer = qMax(0.0, topFirst - topOther);
        s.body = converter.convert(-1, document.body, r.from, r.to, setup);
        applyPageRules(*s.body.doc, opt.widowOrphanControl);
        if (!withinLayoutRange(*s.body.doc)) {
            m_error = tooLargeMessage();
            setup.topSpacer = 0;
            showMessage(s.body, converter, setup);
        }
        s.firstPage = page;
        if (m_error.isEmpty())
            wrapAroundPictures(s);
        s.pages = qMax(1, s.body.doc->pageCount());
        for (int k = 0; k < s.pages; ++k)
            m_pages.push_back({int(m_sections.size()), k});
        page += s.pages;
        m_sections.push_back(std::move(s));
    }
}

void WpPageLayout::applyPageRules(QTextDocument &doc, bool widowOrphanControl)
{
    const double pageHeight = doc.pageSize().height();
    if (pageHeight <= 0)
        return;
    QAbstractTextDocumentLayout *layout = doc.documentLayout();
    auto inTable = [](const QTextBlock &b) { return QTextCursor(b).currentTable() != nullptr; };
    auto keeps = [&](const QTextBlock &b) {
        return b.blockFormat().boolProperty(WpTextConverter::KeepWithNextProperty) && !inTable(b);
    };
    // page of one line of a block (-1: the last)
    auto pageOf = [&](const QTextBlock &b, int line) {
        const QRectF r = layout->blockBoundingRect(b);
        const QTextLayout *tl = b.layout();
        double y = r.top();
        if (tl && tl->lineCount() > 0)
            y += tl->lineAt(line < 0 || line >= tl->lineCount() ? tl->lineCount() - 1 : line).y();
        return int(y / pageHeight);
    };
    // Moves `first` to the next page unless it already starts its page; true when it moved.
    auto moveToNextPage = [&](const QTextBlock &first, int page) {
        if (!first.previous().isValid() || pageOf(first.previous(), -1) < page ||
            (first.blockFormat().pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore))
            return false;
        QTextBlockFormat f = first.blockFormat();
        f.setPageBreakPolicy(f.pageBreakPolicy() | QTextFormat::PageBreak_AlwaysBefore);
        QTextCursor(first).setBlockFormat(f);
        return true;
    };
    // Each move pushes what follows down and may part another paragraph: a few passes at most.
    for (int pass = 0; pass < 16; ++pass) {
        (void)doc.pageCount(); // the whole document laid out, not only its start
        bool moved = false;
        for (QTextBlock b = doc.begin(); b.isValid() && !moved; b = b.next()) {
            // a single line of a paragraph alone at the foot or at the top of a page: the paragraph moves on
            if (widowOrphanControl && !inTable(b) && b.layout() && b.layout()->lineCount() >= 2) {
                const int lines = b.layout()->lineCount();
                const int firstPage = pageOf(b, 0), lastPage = pageOf(b, -1);
                if (firstPage < lastPage && (pageOf(b, 1) > firstPage || pageOf(b, lines - 2) < lastPage) &&
                    moveToNextPage(b, firstPage)) {
                    moved = true;
                    continue;
                }
            }
            // a paragraph that is to stay with the next one, with the run of such paragraphs before it on its
            // page, moves to the next one's page
            const QTextBlock next = b.next();
            if (!keeps(b) || !next.isValid())
                continue;
            const int page = pageOf(b, -1);
            if (pageOf(next, 0) <= page)
                continue;
            QTextBlock first = b;
            while (first.previous().isValid() && keeps(first.previous()) && pageOf(first.previous(), 0) == page)
                first = first.previous();
            moved = moveToNextPage(first, page);
        }
        if (!moved)
            break;
    }
}

bool WpPageLayout::withinLayoutRange(QTextDocument &doc)
{
    // Beyond the range positions wrap around to large negative values (and the page count comes out as
    // one). Every block and line is looked at, so that a layout that wrapped more than once is caught too:
    // the steps from one to the next are far smaller than the range. Nothing laid out properly stands
    // more than a little above the top.
    constexpr double wrapped = -100000;
    QAbstractTextDocumentLayout *layout = doc.documentLayout();
    const double height = layout->documentSize().height();
    if (!(height >= 0 && height < LayoutRange))
        return false;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        if (layout->blockBoundingRect(b).top() < wrapped)
            return false;
        if (const QTextLayout *tl = b.layout())
            for (int i = 0; i < tl->lineCount(); ++i)
                if (tl->lineAt(i).y() < wrapped)
                    return false;
    }
    return true;
}

QSizeF WpPageLayout::pageSize(int page) const
{
    if (page < 0 || page >= pageCount())
        return {11906, 16838};
    return paperOf(m_sections[size_t(m_pages[size_t(page)].first)].format);
}

void WpPageLayout::drawPart(QPainter &painter, const WpConvertedPart &part, const QRectF &clip, double yOffset,
                            bool tableGridLines, bool formattingMarks) const
{
    QAbstractTextDocumentLayout *layout = part.doc->documentLayout();
    auto drawFloats = [&](bool behind) {
        for (const auto &f : part.floats) {
            if (f.behind != behind)
                continue;
            const QTextBlock b = part.doc->findBlock(f.blockPosition);
            const QRectF br = layout->blockBoundingRect(b);
            if (br.top() < clip.top() || br.top() >= clip.bottom())
                continue; // the paragraph stands on another page
            painter.drawImage(f.rect.translated(br.topLeft() + QPointF(0, -yOffset)), f.image);
        }
    };
    drawFloats(true);
    painter.save();
    painter.translate(0, -yOffset);
    QAbstractTextDocumentLayout::PaintContext ctx;
    ctx.clip = clip;
    ctx.palette.setColor(QPalette::Text, Qt::black);
    layout->draw(&painter, ctx);
    WpTabLeaders::draw(painter, *part.doc, clip);
    if (tableGridLines)
        WpTableGrid::draw(painter, *part.doc, clip);
    if (formattingMarks)
        WpFormattingMarks::draw(painter, *part.doc, clip);
    for (const auto &n : part.numbers) {
        const QTextBlock b = part.doc->findBlock(n.blockPosition);
        QTextLayout *tl = b.layout();
        if (!tl || tl->lineCount() == 0)
            continue;
        const QRectF br = layout->blockBoundingRect(b);
        if (br.top() >= clip.bottom() || br.bottom() < clip.top())
            continue;
        const QTextLine line = tl->lineAt(0);
        // the block's rectangle starts at its layout's origin; lines are placed relative to it
        const QPointF origin = br.topLeft();
        const double x = origin.x() + line.naturalTextRect().left() - n.offset;
        const double baseline = origin.y() + line.y() + line.ascent();
        if (baseline < clip.top() || baseline > clip.bottom())
            continue;
        painter.setFont(n.font);
        painter.setPen(n.color);
        painter.drawText(QPointF(x, baseline), n.text);
    }
    painter.restore();
    drawFloats(false);
}

double WpPageLayout::leftMargin(const Section &section, int page)
{
    // mirrored margins: on even pages the inside margin (the left one of odd pages) is on the right
    const WpPageFormat &f = section.format;
    return qMax(0, f.marginMirror && (page + 1) % 2 == 0 ? f.marginRight : f.marginLeft);
}

void WpPageLayout::drawPagePictures(QPainter &painter, const WpConvertedPart &part, bool behind, int onPage,
                                    double pageHeight, const QPointF &marginsOrigin) const
{
    QAbstractTextDocumentLayout *layout = nullptr;
    for (const auto &pic : part.pagePictures) {
        if (pic.behind != behind)
            continue;
        if (onPage >= 0) {
            if (!layout)
                layout = part.doc->documentLayout();
            const QRectF br = layout->blockBoundingRect(part.doc->findBlock(pic.blockPosition));
            if (int(br.top() / pageHeight) != onPage)
                continue; // its paragraph stands on another page
        }
        painter.drawImage(pic.rect.translated(pic.toMargins ? marginsOrigin : QPointF()), pic.image);
    }
}

void WpPageLayout::paintPage(int page, QPainter &painter, const QRectF &target, double xRes, double yRes,
                             bool tableGridLines, bool formattingMarks) const
{
    if (page < 0 || page >= pageCount())
        return;
    const Section &s = m_sections[size_t(m_pages[size_t(page)].first)];
    const int local = m_pages[size_t(page)].second;
    const QSizeF paper = paperOf(s.format);
    m_fieldHandler->setPage(page + 1, pageCount());

    painter.save();
    painter.translate(target.topLeft());
    painter.scale(xRes / 1440.0, yRes / 1440.0);
    painter.setClipRect(QRectF(QPointF(0, 0), paper), Qt::IntersectClip);
    const double left = leftMargin(s, page);
    const double shift = left - qMax(0, s.format.marginLeft); // the body was laid out at the left margin
    const Element *header = elementFor(WpElementKind::Header, page, s, local);
    const Element *footer = elementFor(WpElementKind::Footer, page, s, local);
    for (const Element *e : {header, footer})
        if (e)
            m_fieldHandler->refresh(e->part.doc.get());
    const QPointF marginsOrigin(left, s.top);
    for (bool behind : {true, false}) {
        if (!behind) {
            if (header) {
                painter.save();
                painter.translate(left, s.format.marginHeader);
                drawPart(painter, header->part, QRectF(0, 0, paper.width(), header->height + 1), 0, tableGridLines,
                         formattingMarks);
                painter.restore();
            }
            if (footer) {
                painter.save();
                painter.translate(left, paper.height() - s.format.marginFooter - footer->height);
                drawPart(painter, footer->part, QRectF(0, 0, paper.width(), footer->height + 1), 0, tableGridLines,
                         formattingMarks);
                painter.restore();
            }
            const double yOffset = local * paper.height();
            painter.save();
            painter.setClipRect(QRectF(0, s.top - 1, paper.width(), paper.height() - s.top - s.bottom + 2),
                                Qt::IntersectClip);
            painter.translate(shift, 0);
            drawPart(painter, s.body, QRectF(0, yOffset, paper.width(), paper.height()), yOffset, tableGridLines,
                     formattingMarks);
            painter.restore();
        }
        for (const Element *e : {header, footer})
            if (e)
                drawPagePictures(painter, e->part, behind, -1, paper.height(), marginsOrigin);
        drawPagePictures(painter, s.body, behind, local, paper.height(), marginsOrigin);
    }
    painter.restore();
}

WpHit WpPageLayout::hitPart(const WpConvertedPart &part, const QPointF &docPoint, double yOffset) const
{
    WpHit hit;
    QAbstractTextDocumentLayout *layout = part.doc->documentLayout();
    const int pos = layout->hitTest(docPoint, Qt::ExactHit);
    if (pos < 0)
        return hit;
    for (int candidate : {pos, pos - 1}) {
        if (candidate < 0)
            continue;
        QTextCursor c(part.doc.get());
        c.setPosition(candidate);
        if (!c.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor))
            continue;
        const QTextCharFormat f = c.charFormat();
        if (!f.hasProperty(WpTextConverter::ObjectIndexProperty))
            continue;
        const int index = f.intProperty(WpTextConverter::ObjectIndexProperty);
        if (index < 0 || size_t(index) >= part.anchors.size())
            continue;
        hit.valid = true;
        hit.anchor = part.anchors[size_t(index)];
        hit.field = f.stringProperty(WpTextConverter::FieldNameProperty);
        const QTextBlock b = part.doc->findBlock(candidate);
        const QRectF br = layout->blockBoundingRect(b);
        if (QTextLayout *tl = b.layout()) {
            const QTextLine line = tl->lineForTextPosition(candidate - b.position());
            if (line.isValid()) {
                // an object that spans text (a selection text) starts where its first character on this line stands,
                // wherever in it the point lies
                int start = candidate;
                while (start > b.position() && start - 1 - b.position() >= line.textStart()) {
                    QTextCursor before(part.doc.get());
                    before.setPosition(start - 1);
                    before.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
                    const QTextCharFormat bf = before.charFormat();
                    if (!bf.hasProperty(WpTextConverter::ObjectIndexProperty) ||
                        bf.intProperty(WpTextConverter::ObjectIndexProperty) != index)
                        break;
                    --start;
                }
                const double x = line.cursorToX(start - b.position());
                hit.rect = QRectF(br.left() + x, br.top() + line.y() - yOffset, 1, line.height());
            }
        }
        return hit;
    }
    return hit;
}

WpHit WpPageLayout::hitTest(int page, const QPointF &twips) const
{
    if (page < 0 || page >= pageCount())
        return {};
    const Section &s = m_sections[size_t(m_pages[size_t(page)].first)];
    const int local = m_pages[size_t(page)].second;
    const QSizeF paper = paperOf(s.format);
    const double left = leftMargin(s, page);
    if (const Element *h = elementFor(WpElementKind::Header, page, s, local)) {
        const QPointF p = twips - QPointF(left, s.format.marginHeader);
        if (p.y() >= 0 && p.y() <= h->height) {
            WpHit hit = hitPart(h->part, p, 0);
            if (hit.valid) {
                hit.rect.translate(left, s.format.marginHeader);
                return hit;
            }
        }
    }
    if (const Element *f = elementFor(WpElementKind::Footer, page, s, local)) {
        const double top = paper.height() - s.format.marginFooter - f->height;
        const QPointF p = twips - QPointF(left, top);
        if (p.y() >= 0 && p.y() <= f->height) {
            WpHit hit = hitPart(f->part, p, 0);
            if (hit.valid) {
                hit.rect.translate(left, top);
                return hit;
            }
        }
    }
    const double yOffset = local * paper.height();
    const double shift = left - qMax(0, s.format.marginLeft);
    WpHit hit = hitPart(s.body, twips + QPointF(-shift, yOffset), yOffset);
    if (hit.valid)
        hit.rect.translate(shift, 0);
    return hit;
}

void WpPageLayout::wrapAroundPictures(Section &s)
{
    WpConvertedPart &body = s.body;
    QTextDocument &doc = *body.doc;
    const QSizeF paper = paperOf(s.format);
    const double textLeft = qMax(0, s.format.marginLeft);
    const double textRight = qMax(textLeft + 1, paper.width() - qMax(0, s.format.marginRight));
    std::vector<size_t> order;
    for (size_t i = 0; i < body.pagePictures.size(); ++i)
        if (!body.pagePictures[i].behind)
            order.push_back(i);
    if (order.empty())
        return;
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        return body.pagePictures[a].blockPosition < body.pagePictures[b].blockPosition;
    });
    // A line that does not fit beside a picture is moved below it. The layout tries that first with breaks
    // anywhere and keeps them when words may also break anywhere, which would cut the words of the line after
    // the picture; here words break only between them.
    QTextOption option = doc.defaultTextOption();
    option.setWrapMode(QTextOption::WordWrap);
    doc.setDefaultTextOption(option);
    const QUrl spacer(QStringLiteral("wpwrap:"));
    QImage clear(1, 1, QImage::Format_ARGB32);
    clear.fill(Qt::transparent);
    doc.addResource(QTextDocument::ImageResource, spacer, clear);

    for (size_t index : order) {
        QAbstractTextDocumentLayout *layout = doc.documentLayout();
        const WpPagePicture &pic = body.pagePictures[index];
        const int local = int(layout->blockBoundingRect(doc.findBlock(pic.blockPosition)).top() / paper.height());
        const double left = leftMargin(s, s.firstPage + local);
        // the picture in the body's coordinates, with the distance the text keeps
        QRectF r = pic.rect.translated(pic.toMargins ? QPointF(left, s.top) : QPointF());
        r.translate(textLeft - left, local * paper.height());
        r.adjust(-WrapDistance, -WrapDistance, WrapDistance, WrapDistance);
        const double pageTop = local * paper.height() + s.top;
        const double pageBottom = (local + 1) * paper.height() - s.bottom;
        r.setTop(qMax(r.top(), pageTop));
        r.setBottom(qMin(r.bottom(), pageBottom));
        if (r.height() <= 0 || r.right() <= textLeft || r.left() >= textRight)
            continue;
        // The text beside the picture flows around it; a table keeps its place and lets the picture stand over
        // it, so each stretch of text between tables gets its own spacer that ends where the next table starts.
        double stretchTop = r.top();
        while (stretchTop < r.bottom()) {
            layout = doc.documentLayout();
            // the first line of the body's own text in the stretch that reaches into the picture's rectangle
            QTextBlock found;
            QTextLine foundLine;
            for (QTextBlock b = doc.begin(); b.isValid() && !found.isValid(); b = b.next()) {
                const QRectF br = layout->blockBoundingRect(b);
                if (br.bottom() <= stretchTop)
                    continue;
                if (br.top() >= r.bottom())
                    break;
                if (QTextCursor(b).currentTable() || !b.layout())
                    continue;
                for (int i = 0; i < b.layout()->lineCount(); ++i) {
                    const QTextLine line = b.layout()->lineAt(i);
                    const double top = br.top() + line.y();
                    if (top + line.height() > stretchTop && top < r.bottom()) {
                        found = b;
                        foundLine = line;
                        break;
                    }
                }
            }
            if (!found.isValid())
                break;
            const double lineTop = layout->blockBoundingRect(found).top() + foundLine.y();
            QTextFrame *table = nullptr;
            for (QTextBlock b = found.next(); b.isValid() && !table; b = b.next()) {
                if (layout->blockBoundingRect(b).top() >= r.bottom())
                    break;
                if (QTextFrame *frame = QTextCursor(b).currentTable()) {
                    while (frame->parentFrame() && frame->parentFrame() != doc.rootFrame())
                        frame = frame->parentFrame();
                    table = frame;
                }
            }
            // A float reaching down into a table would push the table beside or below it; this one ends above
            // it, its height in whole image units as the layout rounds it.
            double height = qMax(1.0, r.bottom() - lineTop) * ImageUnit;
            if (table)
                height = qMin(height, std::floor((layout->frameBoundingRect(table).top() - lineTop) * ImageUnit));
            if (!table || height >= 1) {
                // An invisible floating object from that line down to the stretch's bottom on the side where the
                // picture stands; the lines beside it become shorter, or empty where too little room is left.
                const bool onLeft = r.left() - textLeft <= textRight - r.right();
                double width = onLeft ? r.right() - textLeft : textRight - r.left();
                if (textRight - textLeft - width < NarrowestLine)
                    width = textRight - textLeft;
                QTextImageFormat f;
                f.setName(spacer.toString());
                f.setWidth(width * ImageUnit);
                f.setHeight(height);
                const int offset = foundLine.textStart();
                const int at = found.position() + offset;
                QTextCursor c(&doc);
                c.setPosition(at);
                c.insertImage(f, onLeft ? QTextFrameFormat::FloatLeft : QTextFrameFormat::FloatRight);
                // the new character stands for no character of the model; what comes after it moves one on
                if (auto *data = dynamic_cast<WpBlockData *>(found.userData())) {
                    const size_t k = qMin(size_t(offset), data->modelPos.size());
                    const int model =
                        k < data->modelPos.size() ? data->modelPos[k] : int(data->paragraph->chars.size());
                    data->modelPos.insert(data->modelPos.begin() + qsizetype(k), model);
                }
                for (auto &x : body.floats)
                    x.blockPosition += x.blockPosition > at ? 1 : 0;
                for (auto &x : body.pagePictures)
                    x.blockPosition += x.blockPosition > at ? 1 : 0;
                for (auto &x : body.numbers)
                    x.blockPosition += x.blockPosition > at ? 1 : 0;
            }
            if (!table)
                break;
            stretchTop = doc.documentLayout()->frameBoundingRect(table).bottom();
        }
    }
}

std::vector<WpPlacedPicture> WpPageLayout::pictures(int page) const
{
    std::vector<WpPlacedPicture> behindText, inText, inFront;
    if (page < 0 || page >= pageCount())
        return {};
    const Section &s = m_sections[size_t(m_pages[size_t(page)].first)];
    const int local = m_pages[size_t(page)].second;
    const QSizeF paper = paperOf(s.format);
    const double left = leftMargin(s, page);
    const QPointF marginsOrigin(left, s.top);
    // origin: where the part's document starts on the page; firstY..lastY: the part's stretch shown there
    auto collect = [&](const WpConvertedPart &part, const QPointF &origin, double firstY, double lastY, bool body) {
        QAbstractTextDocumentLayout *layout = part.doc->documentLayout();
        auto anchorOf = [&](int index) {
            return index >= 0 && size_t(index) < part.anchors.size() ? part.anchors[size_t(index)] : WpObjectAnchor();
        };
        for (QTextBlock b = part.doc->begin(); b.isValid(); b = b.next()) {
            const QRectF br = layout->blockBoundingRect(b);
            if (br.bottom() < firstY || br.top() >= lastY || !b.layout())
                continue;
            for (auto it = b.begin(); !it.atEnd(); ++it) {
                const QTextCharFormat f = it.fragment().charFormat();
                if (!f.isImageFormat() || !f.hasProperty(WpTextConverter::ObjectIndexProperty))
                    continue;
                const QSizeF size(f.toImageFormat().width() / ImageUnit, f.toImageFormat().height() / ImageUnit);
                for (int k = 0; k < it.fragment().length(); ++k) {
                    const int pos = it.fragment().position() - b.position() + k;
                    const QTextLine line = b.layout()->lineForTextPosition(pos);
                    if (!line.isValid())
                        continue;
                    const double baseline = br.top() + line.y() + line.ascent();
                    if (baseline < firstY || baseline >= lastY)
                        continue;
                    const QRectF rect(QPointF(br.left() + line.cursorToX(pos), baseline - size.height()), size);
                    inText.push_back({anchorOf(f.intProperty(WpTextConverter::ObjectIndexProperty)),
                                      rect.translated(origin - QPointF(0, firstY)), false, false});
                }
            }
        }
        for (const auto &fl : part.floats) {
            const QRectF br = layout->blockBoundingRect(part.doc->findBlock(fl.blockPosition));
            if (br.top() < firstY || br.top() >= lastY)
                continue;
            (fl.behind ? behindText : inFront)
                .push_back({anchorOf(fl.anchor), fl.rect.translated(br.topLeft() + origin - QPointF(0, firstY)), true,
                            fl.behind});
        }
        for (const auto &pic : part.pagePictures) {
            if (body) {
                const QRectF br = layout->blockBoundingRect(part.doc->findBlock(pic.blockPosition));
                if (int(br.top() / paper.height()) != local)
                    continue;
            }
            (pic.behind ? behindText : inFront)
                .push_back({anchorOf(pic.anchor), pic.rect.translated(pic.toMargins ? marginsOrigin : QPointF()), true,
                            pic.behind});
        }
    };
    if (const Element *h = elementFor(WpElementKind::Header, page, s, local))
        collect(h->part, QPointF(left, s.format.marginHeader), 0, h->height + 1, false);
    if (const Element *f = elementFor(WpElementKind::Footer, page, s, local))
        collect(f->part, QPointF(left, paper.height() - s.format.marginFooter - f->height), 0, f->height + 1, false);
    const double shift = left - qMax(0, s.format.marginLeft);
    collect(s.body, QPointF(shift, 0), local * paper.height(), (local + 1) * paper.height(), true);
    std::vector<WpPlacedPicture> all = std::move(behindText);
    all.insert(all.end(), inText.begin(), inText.end());
    all.insert(all.end(), inFront.begin(), inFront.end());
    return all;
}

bool WpPageLayout::tableEdgeAt(int page, const QPointF &twips, double tolerance, WpTableEdge *edge) const
{
    if (page < 0 || page >= pageCount())
        return false;
    const Section &s = m_sections[size_t(m_pages[size_t(page)].first)];
    const double yOffset = m_pages[size_t(page)].second * paperOf(s.format).height();
    const double shift = leftMargin(s, page) - qMax(0, s.format.marginLeft);
    int block = -1;
    double x = 0, width = 0;
    if (!WpTableGrid::cellEdgeAt(*s.body.doc, twips + QPointF(-shift, yOffset), tolerance, &block, &x, &width))
        return false;
    const auto *data = dynamic_cast<const WpBlockData *>(s.body.doc->findBlock(block).userData());
    if (!data || !data->paragraph || !data->paragraph->isCell)
        return false;
    edge->part = data->part;
    edge->cell = data->paragraph;
    edge->x = x + shift;
    edge->cellWidth = width;
    return true;
}

QString WpPageLayout::bodyText() const
{
    QString text;
    for (const auto &s : m_sections)
        text += s.body.doc->toPlainText();
    return text;
}

} // namespace kv::wp
