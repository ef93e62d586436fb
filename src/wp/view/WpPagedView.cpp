/*
 * Shows a laid-out word-processing document as pages stacked top to bottom and centred across,
 * with a gap around them, and edits it with mouse, keyboard and input method. Every conversion
 * between twips and pixels uses the factor zoom × screen dpi / 1440 together with pageRect and the
 * scroll bar values: pageAt, positionAt, toContent and globalPosition all work this way. Edits go
 * through a WpEditor that syncEditor keeps bound to the current document, and caret and selection
 * geometry come from a WpLayoutCaret that layoutCaret rebuilds whenever the layout generation
 * changes. Each successful edit passes through edited, which reformats, refreshes and emits the
 * change signals. Caret moves pass through caretChanged, which emits caretMoved and
 * selectionChanged only when they actually changed.
 */
#include "wp/view/WpPagedView.h"

#include "wp/model/WpClipboardData.h"
#include "wp/model/WpTableEditor.h"
#include "wp/render/WpRichText.h"
#include "wp/view/WpLayoutCaret.h"
#include "wp/view/WpPictureSelection.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

namespace kv::wp {

// The picture selection gets a reference to this view. syncEditor at the end binds the editor to
// the document before the first event arrives.
WpPagedView::WpPagedView(WpRichText *document, QWidget *parent)
    : QAbstractScrollArea(parent), m_doc(document), m_pictures(std::make_unique<WpPictureSelection>(*this))
{
    viewport()->setBackgroundRole(QPalette::Dark);
    viewport()->setAutoFillBackground(true);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled);
    viewport()->setCursor(Qt::IBeamCursor);
    // Mouse tracking makes moves without a button reach mouseMoveEvent, which also sets the table
    // edge cursor.
    viewport()->setMouseTracking(true); // the pointing hand over links
    syncEditor();
}

WpPagedView::~WpPagedView() = default;

// Logical horizontal dpi, or 96 when the widget reports none, so the twip-to-pixel factor never
// becomes zero.
double WpPagedView::screenDpi() const
{
    return logicalDpiX() > 0 ? logicalDpiX() : 96.0;
}

// Zoom as a factor (1.0 is 100%). Both fit modes measure page 0 only. At 100% a page 12240 twips
// wide is 12240 × 96 / 1440 = 816 px at 96 dpi. PageWidth with 1224 px left after the two gaps
// gives 1224 / 816 = 1.5. The floors of 0.1 and 0.05 keep a tiny viewport from giving a zero or
// negative zoom.
double WpPagedView::zoomFactor() const
{
    const QSizeF tw = m_doc->pageSizeTwips(0);
    const double pageW = tw.width() * screenDpi() / 1440.0;
    const double pageH = tw.height() * screenDpi() / 1440.0;
    switch (m_mode) {
    case ZoomMode::PageWidth:
        return qMax(0.1, (viewport()->width() - 2 * Gap) / pageW);
    case ZoomMode::WholePage:
        return qMax(0.05, qMin((viewport()->width() - 2 * Gap) / pageW, (viewport()->height() - 2 * Gap) / pageH));
    case ZoomMode::Percent:
        break;
    }
    return m_percent / 100.0;
}

// refresh emits zoomChanged only when the resulting factor differs from the last one emitted.
void WpPagedView::setZoomMode(ZoomMode mode)
{
    m_mode = mode;
    refresh();
}

// Any explicit percentage switches to Percent mode, so the zoom no longer follows the viewport
// size. Values outside 10..500 are clamped; for example, 600 becomes 500.
void WpPagedView::setZoom(int percent)
{
    m_mode = ZoomMode::Percent;
    m_percent = qBound(10, percent, 500);
    refresh();
}

void WpPagedView::wheelEvent(QWheelEvent *event)
{
    if (!(event->modifiers() & Qt::ControlModifier)) {
        QAbstractScrollArea::wheelEvent(event);
        return;
    }
    // Ctrl with the wheel zooms, like the program's other previews; the scroll bars would take it as a jump by
    // a whole screen
    event->accept();
    // A wheel that only scrolls sideways gives y 0 and does not zoom.
    const int delta = event->angleDelta().y();
    if (delta == 0)
        return;
    const QPoint mouse = event->position().toPoint();
    QPointF twips;
    // The page and twips under the mouse are read before setZoom, while pageAt still uses the old
    // factor.
    const int page = pageAt(mouse, &twips);
    const int old = qRound(zoomFactor() * 100);
    // Each notch changes the zoom by about 10%: 100 goes to 110, and 110 goes back to
    // qRound(100.0) = 100.
    int percent = delta > 0 ? qRound(old * 1.1) : qRound(old / 1.1);
    // Where rounding would leave the value unchanged, a step of one makes the notch still count.
    // setZoom then clamps the result.
    if (percent == old)
        percent += delta > 0 ? 1 : -1;
    setZoom(percent);
    if (page < 0)
        return;
    // the point of the page under the mouse stays under it
    const double f = zoomFactor() * screenDpi() / 1440.0;
    const QPointF now = pageRect(page).topLeft() + twips * f;
    horizontalScrollBar()->setValue(qRound(now.x()) - mouse.x());
    verticalScrollBar()->setValue(qRound(now.y()) - mouse.y());
    // A second refresh, because the scroll moved the viewport centre that currentPage reads.
    refresh();
}

int WpPagedView::pageCount() const
{
    return m_doc->pageCount();
}

// Content coordinates, before scrolling. Pages stack from a Gap at the top with a Gap between each
// pair. The content width is the viewport width or the widest page plus two gaps, whichever is
// larger, and each page is centred in it. Example: pages 800 px tall put page 1 at y = Gap + 800 +
// Gap. Every call walks all earlier pages.
QRectF WpPagedView::pageRect(int page) const
{
    const double f = zoomFactor() * screenDpi() / 1440.0;
    double y = Gap;
    double maxW = 0;
    const int n = pageCount();
    for (int i = 0; i < n; ++i)
        maxW = qMax(maxW, m_doc->pageSizeTwips(i).width() * f);
    for (int i = 0; i < page; ++i)
        y += m_doc->pageSizeTwips(i).height() * f + Gap;
    const QSizeF s = m_doc->pageSizeTwips(page) * f;
    const double contentW = qMax<double>(viewport()->width(), maxW + 2 * Gap);
    return QRectF((contentW - s.width()) / 2, y, s.width(), s.height());
}

void WpPagedView::updateScrollBars()
{
    const int n = pageCount();
    // The last page's rect gives the content height; with no pages, page 0 is asked for.
    const QRectF last = pageRect(qMax(0, n - 1));
    const double f = zoomFactor() * screenDpi() / 1440.0;
    double maxW = 0;
    for (int i = 0; i < n; ++i)
        maxW = qMax(maxW, m_doc->pageSizeTwips(i).width() * f);
    // The vertical range ends one Gap below the last page; the horizontal width matches the
    // content width used in pageRect.
    verticalScrollBar()->setRange(0, qMax(0, int(last.bottom() + Gap) - viewport()->height()));
    verticalScrollBar()->setPageStep(viewport()->height());
    verticalScrollBar()->setSingleStep(20);
    horizontalScrollBar()->setRange(0, qMax(0, int(maxW + 2 * Gap) - viewport()->width()));
    horizontalScrollBar()->setPageStep(viewport()->width());
}

// m_lastPage and m_lastZoom hold the values last emitted, so the signals fire only on a change.
void WpPagedView::refresh()
{
    updateScrollBars();
    viewport()->update();
    const int page = currentPage();
    if (page != m_lastPage) {
        m_lastPage = page;
        Q_EMIT currentPageChanged(page);
    }
    const double zoom = zoomFactor();
    if (!qFuzzyCompare(zoom, m_lastZoom)) {
        m_lastZoom = zoom;
        Q_EMIT zoomChanged(zoom);
    }
}

void WpPagedView::setShowTableGridLines(bool on)
{
    m_tableGridLines = on;
    viewport()->update();
}

void WpPagedView::setShowFormattingMarks(bool on)
{
    m_formattingMarks = on;
    viewport()->update();
}

// Returns the first page whose bottom plus the gap reaches the vertical centre of the viewport in
// content coordinates. Past all pages it returns the last page, and 0 when there are no pages.
int WpPagedView::currentPage() const
{
    const int n = pageCount();
    const double centre = verticalScrollBar()->value() + viewport()->height() / 2.0;
    for (int i = 0; i < n; ++i)
        if (pageRect(i).bottom() + Gap >= centre)
            return i;
    return qMax(0, n - 1);
}

int WpPagedView::caretPage()
{
    syncEditor();
    // m_caretPage picks the page for header and footer positions, which show on several pages.
    const WpPageRect r = layoutCaret().caretRect(m_editor.caret(), m_caretPage);
    // Falls back to the scrolled-to page when the layout gives the caret no rectangle.
    return r.isValid() ? r.page : currentPage();
}

// Returns -1 for points in the gaps. Viewport points are turned into content points by adding the
// scroll values. For example, at factor 0.1 px per twip, a point 50 px right of the page edge
// gives x = 500 twips.
int WpPagedView::pageAt(const QPoint &viewportPos, QPointF *twips) const
{
    const QPointF p(viewportPos.x() + horizontalScrollBar()->value(), viewportPos.y() + verticalScrollBar()->value());
    const double f = zoomFactor() * screenDpi() / 1440.0;
    for (int i = 0; i < pageCount(); ++i) {
        const QRectF r = pageRect(i);
        if (r.contains(p)) {
            if (twips)
                *twips = (p - r.topLeft()) / f;
            return i;
        }
    }
    return -1;
}

// The inverse of pageAt: twips on a page to a screen position.
QPoint WpPagedView::globalPosition(int page, const QPointF &twips) const
{
    const double f = zoomFactor() * screenDpi() / 1440.0;
    const QRectF r = pageRect(page);
    const QPointF p = r.topLeft() + twips * f - QPointF(horizontalScrollBar()->value(), verticalScrollBar()->value());
    return viewport()->mapToGlobal(p.toPoint());
}

void WpPagedView::paintEvent(QPaintEvent *event)
{
    QPainter painter(viewport());
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QPointF scroll(horizontalScrollBar()->value(), verticalScrollBar()->value());
    // The dirty rect moved into content coordinates, so pages can be compared with it directly.
    const QRectF visible = QRectF(event->rect()).translated(scroll);
    // Passing zoom × screen dpi as the paint resolution makes the document draw at the view's
    // scale.
    const double dpi = zoomFactor() * screenDpi();
    painter.translate(-scroll);
    for (int i = 0; i < pageCount(); ++i) {
        const QRectF r = pageRect(i);
        // Widened by 3 px so that a page whose shadow alone is exposed still repaints it.
        if (!r.adjusted(0, 0, 3, 3).intersects(visible))
            continue;
        painter.fillRect(r.translated(3, 3), QColor(0, 0, 0, 60));
        painter.fillRect(r, Qt::white);
        painter.save();
        // The clip keeps page content and link marks out of the gaps and the shadow.
        painter.setClipRect(r);
        m_doc->paintPage(i, painter, r, dpi, dpi, m_tableGridLines, m_formattingMarks);
        paintLinkMarks(painter, i, r);
        painter.restore();
    }
    // While a table column edge is dragged, a dashed guide runs over the whole height of the page
    // at the dragged x.
    if (m_columnDrag.active) {
        const QRectF r = toContent(m_columnDrag.page, QRectF(m_columnDrag.x, 0, 0, 0));
        const QRectF page = pageRect(m_columnDrag.page);
        painter.setPen(QPen(Qt::darkGray, 1, Qt::DashLine));
        painter.drawLine(QPointF(r.left(), page.top()), QPointF(r.left(), page.bottom()));
    }
    // Read-only views show no selection, pictures or caret.
    if (m_readOnly)
        return;
    syncEditor();
    const WpLayoutCaret &caret = layoutCaret();
    if (m_editor.hasSelection()) {
        const QColor highlight(51, 136, 255, 80);
        // The selection only spans positions of one text part, and m_caretPage picks the header or
        // footer copy that is painted.
        for (const WpPageRect &r : caret.selectionRects(m_editor.anchor(), m_editor.caret(), m_caretPage))
            painter.fillRect(toContent(r.page, r.rect), highlight);
    }
    painter.save();
    // The picture selection paints in viewport coordinates, not in scrolled content coordinates.
    painter.resetTransform();
    m_pictures->paint(painter);
    painter.restore();
    // No caret while a picture is selected. Its width grows with the zoom but is never below 1.5
    // px.
    if (hasFocus() && m_caretOn && !m_pictures->hasPicture()) {
        const WpPageRect r = caret.caretRect(m_editor.caret(), m_caretPage);
        if (r.isValid()) {
            const QRectF c = toContent(r.page, r.rect);
            painter.fillRect(QRectF(c.left() - 0.5, c.top(), qMax(1.5, zoomFactor() * 1.5), c.height()), Qt::black);
        }
    }
}

// The rectangles are cached per layout generation. layoutCaret runs before the generation check
// because it lays the document out when it changed, so the generation read afterwards is current.
const std::vector<WpPageRect> &WpPagedView::linkRects()
{
    syncEditor();
    const WpLayoutCaret &caret = layoutCaret();
    if (m_linkRectsGeneration == m_doc->layoutGeneration())
        return m_linkRects;
    m_linkRects.clear();
    WpDocument &doc = m_doc->document();
    for (const WpFieldRef &link : doc.fields(wpobjHyperlink)) {
        // Only closed hyperlinks whose begin and end lie in the same part are underlined, because
        // selectionRects covers one text part only.
        if (!link.closed() || link.begin.part != link.end.part)
            continue;
        // The range starts one position after link.begin.pos and ends at link.end.pos.
        const WpPosition from = WpEditor::positionOf(doc, link.begin.part, link.begin.paragraph, link.begin.pos + 1);
        const WpPosition to = WpEditor::positionOf(doc, link.end.part, link.end.paragraph, link.end.pos);
        if (from.isNull() || to.isNull())
            continue;
        for (const WpPageRect &r : caret.selectionRects(from, to))
            m_linkRects.push_back(r);
    }
    m_linkRectsGeneration = m_doc->layoutGeneration();
    return m_linkRects;
}

// Takes pixels per twip from the painted page rect itself. The qMax guards against a page of zero
// width.
void WpPagedView::paintLinkMarks(QPainter &painter, int page, const QRectF &pageRect)
{
    const double f = pageRect.width() / qMax(1.0, m_doc->pageSizeTwips(page).width());
    QPen pen(palette().color(QPalette::Link));
    // A cosmetic pen keeps its width in device pixels, thick at least 1 px and thicker as the zoom
    // grows.
    pen.setCosmetic(true);
    pen.setWidthF(qMax(1.0, zoomFactor()));
    painter.setPen(pen);
    for (const WpPageRect &r : linkRects()) {
        // Zero-width rectangles (lines that carry none of the link's text) get no underline.
        if (r.page != page || r.rect.width() <= 0)
            continue;
        // the line's box reaches below the descenders; the underline sits just under the baseline
        const double y = r.rect.bottom() - r.rect.height() * 0.1;
        painter.drawLine(QPointF(pageRect.left() + r.rect.left() * f, pageRect.top() + y * f),
                         QPointF(pageRect.left() + r.rect.right() * f, pageRect.top() + y * f));
    }
}

// Hit-tests the point and switches to the pointing hand over a hyperlink. The cursor is set only
// when the over-link state flips.
void WpPagedView::updateCursor(const QPoint &viewportPos)
{
    QPointF twips;
    const int page = pageAt(viewportPos, &twips);
    bool overLink = false;
    if (page >= 0) {
        const WpHit hit = m_doc->hitTest(page, twips);
        const WpTextObject *o = hit.valid ? hit.anchor.object() : nullptr;
        overLink = o && o->type == wpobjHyperlink;
    }
    if (overLink == m_overLink)
        return;
    m_overLink = overLink;
    viewport()->setCursor(overLink ? Qt::PointingHandCursor : m_readOnly ? Qt::ArrowCursor : Qt::IBeamCursor);
}

void WpPagedView::resizeEvent(QResizeEvent *event)
{
    // Side widgets are placed first, because the viewport margins they set change the viewport
    // size that refresh uses for zoom and scroll ranges.
    QAbstractScrollArea::resizeEvent(event);
    placeSideWidgets();
    refresh();
}

// Viewport margins reserve room on the left and top, and the widgets are laid over that room,
// lined up with the viewport edges.
void WpPagedView::placeSideWidgets()
{
    setViewportMargins(m_leftWidget ? m_leftWidget->sizeHint().width() : 0,
                       m_topWidget ? m_topWidget->sizeHint().height() : 0, 0, 0);
    if (m_topWidget)
        m_topWidget->setGeometry(viewport()->x(), frameWidth(), viewport()->width(), m_topWidget->sizeHint().height());
    if (m_leftWidget)
        m_leftWidget->setGeometry(frameWidth(), viewport()->y(), m_leftWidget->sizeHint().width(),
                                  viewport()->height());
}

// A replaced widget is only hidden. The new one becomes a child of this view and is placed and
// shown at once.
void WpPagedView::setTopWidget(QWidget *widget)
{
    if (m_topWidget && m_topWidget != widget)
        m_topWidget->hide();
    m_topWidget = widget;
    if (widget) {
        widget->setParent(this);
        widget->show();
    }
    placeSideWidgets();
    refresh();
}

void WpPagedView::setLeftWidget(QWidget *widget)
{
    if (m_leftWidget && m_leftWidget != widget)
        m_leftWidget->hide();
    m_leftWidget = widget;
    if (widget) {
        widget->setParent(this);
        widget->show();
    }
    placeSideWidgets();
    refresh();
}

// The deltas are ignored because paintEvent reads the scroll bar values directly; the whole
// viewport is repainted.
void WpPagedView::scrollContentsBy(int, int)
{
    viewport()->update();
    const int page = currentPage();
    if (page != m_lastPage) {
        m_lastPage = page;
        Q_EMIT currentPageChanged(page);
    }
}

// ---------------------------------------------------------------- editing

void WpPagedView::syncEditor()
{
    // A new document generation means the editor's document was replaced. It is rebound, and the
    // caret page and the remembered Up/Down column are reset. The protection flag is copied on
    // every call.
    if (m_doc->documentGeneration() != m_generation) {
        m_generation = m_doc->documentGeneration();
        m_editor.setDocument(&m_doc->document());
        m_caretPage = -1;
        m_verticalX = -1;
    }
    m_editor.protectAllExceptEditFields = m_doc->protectAllExceptEditFields;
}

// A WpLayoutCaret holds for one layout only, so it is rebuilt when the layout generation changes.
// The returned reference lasts only until the next rebuild.
const WpLayoutCaret &WpPagedView::layoutCaret()
{
    const WpPageLayout &layout = m_doc->layout(); // lays the document out first when it changed
    if (!m_layoutCaret || m_layoutCaretGeneration != m_doc->layoutGeneration()) {
        m_layoutCaret = std::make_unique<WpLayoutCaret>(layout, m_doc->document());
        m_layoutCaretGeneration = m_doc->layoutGeneration();
    }
    return *m_layoutCaret;
}

// Syncs first, so outside callers get an editor bound to the current document.
WpEditor &WpPagedView::editor()
{
    syncEditor();
    return m_editor;
}

// Clears m_overLink, so the next mouse move re-evaluates the link cursor against the new mode.
void WpPagedView::setReadOnly(bool on)
{
    m_readOnly = on;
    m_overLink = false;
    viewport()->setCursor(on ? Qt::ArrowCursor : Qt::IBeamCursor);
    setAttribute(Qt::WA_InputMethodEnabled, !on);
    if (on)
        m_blink.stop();
    else if (hasFocus())
        restartBlink();
    viewport()->update();
}

// A twips rectangle on a page, converted to content pixels (not yet scrolled).
QRectF WpPagedView::toContent(int page, const QRectF &twips) const
{
    const double f = zoomFactor() * screenDpi() / 1440.0;
    const QRectF r = pageRect(page);
    return QRectF(r.topLeft() + twips.topLeft() * f, twips.size() * f);
}

// Returns false when there are no pages or the chosen page shows no text; *page is written only on
// success.
bool WpPagedView::positionAt(const QPoint &viewportPos, WpPosition *pos, int *page)
{
    // the nearest page: points between or beside pages go to the page at that height
    const QPointF p(viewportPos.x() + horizontalScrollBar()->value(), viewportPos.y() + verticalScrollBar()->value());
    const int n = pageCount();
    if (n == 0)
        return false;
    int best = n - 1;
    // A point in the upper half of a gap goes to the page above it, and one in the lower half to
    // the page below. Points below every page go to the last page.
    for (int i = 0; i < n; ++i)
        if (p.y() <= pageRect(i).bottom() + Gap / 2.0) {
            best = i;
            break;
        }
    const QRectF r = pageRect(best);
    // Clamped into the page, so points beside a page still hit its nearest edge.
    const QPointF inside(qBound(r.left(), p.x(), r.right()), qBound(r.top(), p.y(), r.bottom()));
    const double f = zoomFactor() * screenDpi() / 1440.0;
    const WpLayoutCaret &caret = layoutCaret();
    if (!caret.positionAt(best, (inside - r.topLeft()) / f, pos))
        return false;
    *page = best;
    return true;
}

// The caret in viewport coordinates, 2 px wide, or a null rect when the layout gives it no
// rectangle.
QRect WpPagedView::caretViewportRect()
{
    syncEditor();
    const WpLayoutCaret &caret = layoutCaret();
    const WpPageRect r = caret.caretRect(m_editor.caret(), m_caretPage);
    if (!r.isValid())
        return {};
    const QRectF c =
        toContent(r.page, r.rect).translated(-horizontalScrollBar()->value(), -verticalScrollBar()->value());
    return QRectF(c.left(), c.top(), 2, c.height()).toAlignedRect();
}

// Scrolls by the least amount that keeps the caret 24 px inside each viewport edge. For example, a
// caret top at y 10 scrolls up by 14. The scroll bars clamp to their ranges.
void WpPagedView::ensureCaretVisible()
{
    const QRect r = caretViewportRect();
    if (r.isNull())
        return;
    const int margin = 24;
    QScrollBar *v = verticalScrollBar();
    QScrollBar *h = horizontalScrollBar();
    if (r.top() < margin)
        v->setValue(v->value() + r.top() - margin);
    else if (r.bottom() > viewport()->height() - margin)
        v->setValue(v->value() + r.bottom() - viewport()->height() + margin);
    if (r.left() < margin)
        h->setValue(h->value() + r.left() - margin);
    else if (r.right() > viewport()->width() - margin)
        h->setValue(h->value() + r.right() - viewport()->width() + margin);
}

// The caret shows at once. The timer toggles it every half flash time, so on and off together take
// one period (1000 ms gives a toggle every 500 ms). A flash time of 0 or less keeps the caret
// steady.
void WpPagedView::restartBlink()
{
    m_caretOn = true;
    if (!m_readOnly && hasFocus()) {
        const int flash = QApplication::cursorFlashTime();
        if (flash > 0)
            m_blink.start(flash / 2, this);
        else
            m_blink.stop();
    }
}

// Takes the anchor and caret from before the change. caretMoved fires only when the caret moved.
// selectionChanged fires when a selection existed before or after and the anchor or caret differs;
// a plain caret move without any selection emits only caretMoved.
void WpPagedView::caretChanged(const WpPosition &oldAnchor, const WpPosition &oldCaret)
{
    m_verticalX = -1; // Up and Down put their column back after their own move
    restartBlink();
    viewport()->update();
    const bool hadSelection = !(oldAnchor == oldCaret);
    if (!(m_editor.caret() == oldCaret))
        Q_EMIT caretMoved();
    if ((hadSelection || m_editor.hasSelection()) && !(oldAnchor == m_editor.anchor() && oldCaret == m_editor.caret()))
        Q_EMIT selectionChanged();
}

void WpPagedView::setCaretPosition(const WpPosition &pos, bool keepAnchor)
{
    syncEditor();
    const WpPosition a = m_editor.anchor(), c = m_editor.caret();
    m_editor.setCaret(pos, keepAnchor);
    caretChanged(a, c);
    ensureCaretVisible();
}

// Does nothing for a refused edit. The document is reformatted before refresh and
// ensureCaretVisible, so that scroll ranges and caret geometry come from the new layout.
void WpPagedView::edited(bool changed)
{
    if (!changed)
        return;
    m_doc->reformat();
    m_doc->modified = true;
    m_verticalX = -1;
    refresh();
    ensureCaretVisible();
    restartBlink();
    Q_EMIT documentChanged();
    Q_EMIT caretMoved();
    Q_EMIT selectionChanged();
}

void WpPagedView::copy()
{
    syncEditor();
    if (m_editor.hasSelection())
        QGuiApplication::clipboard()->setMimeData(WpClipboardData::mimeData(m_editor.selectedFragment()));
}

// A read-only view copies instead.
void WpPagedView::cut()
{
    if (m_readOnly)
        return copy();
    syncEditor();
    if (!m_editor.hasSelection())
        return;
    // The clipboard data is built before the selection is deleted, because afterwards the fragment
    // is gone. If the deletion is refused, the data is freed here, since the clipboard takes
    // ownership only through setMimeData.
    QMimeData *data = WpClipboardData::mimeData(m_editor.selectedFragment());
    if (!m_editor.deleteSelection()) {
        delete data;
        return;
    }
    QGuiApplication::clipboard()->setMimeData(data);
    edited();
}

// Falls back to the clipboard's plain text when rich contents cannot be read or protection is on.
void WpPagedView::paste()
{
    if (m_readOnly)
        return;
    syncEditor();
    // formatted contents only where formatting may change; under protection plain text into edit fields
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    WpDocument fragment;
    if (!m_editor.protectAllExceptEditFields && WpClipboardData::richFragment(data, &fragment))
        edited(m_editor.insertFragment(fragment));
    else
        edited(m_editor.paste(QGuiApplication::clipboard()->text()));
}

void WpPagedView::undo()
{
    if (m_readOnly)
        return;
    syncEditor();
    edited(m_editor.undo());
}

void WpPagedView::redo()
{
    if (m_readOnly)
        return;
    syncEditor();
    edited(m_editor.redo());
}

// Read-only views never report an edge. *page and *twips are written even when no edge is found.
bool WpPagedView::tableEdgeAt(const QPoint &viewportPos, int *page, WpTableEdge *edge, QPointF *twips)
{
    if (m_readOnly)
        return false;
    *page = pageAt(viewportPos, twips);
    if (*page < 0)
        return false;
    // a few pixels either side of the edge, whatever the zoom
    const double tolerance = 3 * 1440.0 / (zoomFactor() * screenDpi());
    return m_doc->layout().tableEdgeAt(*page, *twips, tolerance, edge);
}

// The picture selection gets the press first, then a table edge starts a column drag. Only after
// that is the press placed in the text.
void WpPagedView::mousePressEvent(QMouseEvent *event)
{
    if (!m_readOnly && m_pictures->mousePress(event))
        return;
    if (event->button() == Qt::LeftButton) {
        int page = -1;
        WpTableEdge edge;
        QPointF twips;
        if (tableEdgeAt(event->position().toPoint(), &page, &edge, &twips)) {
            // The drag starts at the edge's own x, so a press without movement changes no width.
            m_columnDrag = {true, page, edge, edge.x};
            viewport()->update();
            return;
        }
    }
    QPointF twips;
    const int page = pageAt(event->position().toPoint(), &twips);
    WpHit hit;
    if (page >= 0)
        hit = m_doc->hitTest(page, twips);
    // the caret's place is taken before the press handlers may change the document
    WpPosition pos;
    int caretPage = -1;
    const bool left = event->button() == Qt::LeftButton, right = event->button() == Qt::RightButton;
    // Only left and right presses move the caret, and only in editable views.
    const bool place = !m_readOnly && (left || right) && positionAt(event->position().toPoint(), &pos, &caretPage);
    if (hit.valid) {
        Q_EMIT textObjectPressed(hit, event->button());
    }
    Q_EMIT pressed(hit, event->button());
    // A right press outside the selection puts the caret there without extending the selection. A
    // press inside it keeps the selection.
    if (place && right) {
        // the right button puts the caret where it was pressed, so that the menu it opens acts there (the table
        // properties on the table clicked); a press into the selection keeps it for cut and copy
        syncEditor();
        const WpPosition at = m_editor.normalized(pos);
        const bool inSelection =
            m_editor.hasSelection() && m_editor.selectionStart() <= at && at <= m_editor.selectionEnd();
        if (!inSelection && !at.isNull()) {
            const WpPosition a = m_editor.anchor(), c = m_editor.caret();
            m_caretPage = caretPage;
            m_editor.setCaret(at);
            caretChanged(a, c);
        }
    } else if (place) {
        syncEditor();
        // m_beforePress lets a following double click tell where the caret was before this press
        // moved it.
        m_beforePress = m_editor.caret();
        m_caretPage = caretPage;
        const WpPosition a = m_editor.anchor(), c = m_editor.caret();
        // Shift extends the selection from the current anchor. m_selecting lets mouse moves drag
        // the selection until release.
        m_editor.setCaret(pos, event->modifiers() & Qt::ShiftModifier);
        m_selecting = true;
        caretChanged(a, c);
    }
    QAbstractScrollArea::mousePressEvent(event);
}

void WpPagedView::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_readOnly && m_pictures->mouseMove(event))
        return;
    // The guide follows the mouse only while it stays on the page where the drag began.
    if (m_columnDrag.active) {
        QPointF twips;
        if (pageAt(event->position().toPoint(), &twips) == m_columnDrag.page) {
            m_columnDrag.x = twips.x();
            viewport()->update();
        }
        return;
    }
    // With no button held, the split cursor shows over table edges. m_overLink is cleared so that
    // leaving an edge lets updateCursor set the cursor again.
    if (!event->buttons()) {
        int page = -1;
        WpTableEdge edge;
        QPointF twips;
        const bool overEdge = tableEdgeAt(event->position().toPoint(), &page, &edge, &twips);
        if (overEdge != m_overEdge) {
            m_overEdge = overEdge;
            m_overLink = false;
            viewport()->setCursor(overEdge ? Qt::SplitHCursor : m_readOnly ? Qt::ArrowCursor : Qt::IBeamCursor);
        }
        if (overEdge)
            return;
    }
    updateCursor(event->position().toPoint());
    if (m_selecting && (event->buttons() & Qt::LeftButton)) {
        WpPosition pos;
        int page = -1;
        // Drag selection only reaches positions in the anchor's text part.
        if (positionAt(event->position().toPoint(), &pos, &page) && pos.part == m_editor.anchor().part) {
            m_caretPage = page;
            setCaretPosition(pos, true);
        }
    }
    QAbstractScrollArea::mouseMoveEvent(event);
}

void WpPagedView::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_readOnly && m_pictures->mouseRelease(event))
        return;
    // The new width is the cell width plus the drag distance, at least 200 twips. For example, a
    // cell 2000 wide dragged from x 5000 to 5600 becomes 2600. Moves under one twip are ignored.
    // F6 toggles whether the whole column or one cell changes.
    if (m_columnDrag.active) {
        m_columnDrag.active = false;
        syncEditor();
        const WpTableEdge &edge = m_columnDrag.edge;
        const int width = qMax(200, qRound(edge.cellWidth + m_columnDrag.x - edge.x));
        const WpPosition cell = WpEditor::positionOf(m_doc->document(), edge.part, edge.cell, 0);
        viewport()->update();
        if (!cell.isNull() && qAbs(m_columnDrag.x - edge.x) >= 1)
            edited(WpTableEditor::setColumnWidth(m_editor, cell, width, m_resizeWholeColumn, qRound(edge.cellWidth)));
        return;
    }
    m_selecting = false;
    QAbstractScrollArea::mouseReleaseEvent(event);
}

// The body caret is saved as the return point only when the caret is in the body (part < 0), so
// moving between headers keeps the first body position.
void WpPagedView::editElement(int element, int page)
{
    syncEditor();
    if (element < 0 || element >= m_doc->document().partCount())
        return;
    if (m_editor.caret().part < 0)
        m_bodyReturn = m_editor.caret();
    m_caretPage = page;
    setCaretPosition(m_editor.startOfPart(element));
}

// Does nothing in the body. Otherwise returns to the saved body position, re-normalized against
// the edited document, or to the start of the body when that position is no longer in the body.
void WpPagedView::leaveElement()
{
    syncEditor();
    if (m_editor.caret().part < 0)
        return;
    const WpPosition back = m_editor.normalized(m_bodyReturn);
    setCaretPosition(back.part < 0 ? back : m_editor.startOfPart(-1));
}

void WpPagedView::mouseDoubleClickEvent(QMouseEvent *event)
{
    WpPosition pos;
    int page = -1;
    QPointF twips;
    const int onPage = pageAt(event->position().toPoint(), &twips);
    const bool editing = !m_readOnly && event->button() == Qt::LeftButton && onPage >= 0;
    if (editing) {
        // the second press of a double click is a press too (a check box toggles again); the paths below do not
        // go on to the press handling
        const WpHit hit = m_doc->hitTest(onPage, twips);
        if (hit.valid)
            Q_EMIT textObjectPressed(hit, event->button());
        Q_EMIT pressed(hit, event->button());
        // the header and footer areas: into the element this page shows; the body: out of the element
        syncEditor();
        const QRectF area = m_doc->layout().textArea(onPage);
        // Above the text area is the header and below it the footer; elementOnPage finds which
        // element this page shows there.
        const bool header = twips.y()<area.top(), footer = twips.y()> area.bottom();
        const int element =
            header || footer
                ? m_doc->layout().elementOnPage(header ? WpElementKind::Header : WpElementKind::Footer, onPage)
                : -1;
        const bool onText = positionAt(event->position().toPoint(), &pos, &page);
        // Enters the element unless the caret was already in it before the press. The clicked
        // position is used only when it falls in that element.
        if ((header || footer) && element >= 0 && m_beforePress.part != element) {
            // the press before the double click moved the caret already
            if (m_beforePress.part < 0)
                m_bodyReturn = m_beforePress;
            m_caretPage = onPage;
            setCaretPosition(onText && pos.part == element ? pos : m_editor.startOfPart(element));
            return;
        }
        // A double click on the body while editing a header or footer returns to the body at the
        // click, or to the saved return point when the click gives no body position.
        if (!header && !footer && m_beforePress.part >= 0) {
            if (onText && pos.part < 0) {
                m_caretPage = page;
                setCaretPosition(pos);
            } else {
                leaveElement();
            }
            return;
        }
    }
    // Every other editable double click selects the word under the point.
    if (!m_readOnly && event->button() == Qt::LeftButton && positionAt(event->position().toPoint(), &pos, &page)) {
        syncEditor();
        const WpLayoutCaret &caret = layoutCaret();
        const auto [from, to] = caret.wordAt(pos);
        const WpPosition a = m_editor.anchor(), c = m_editor.caret();
        m_caretPage = page;
        m_editor.setSelection(from, to);
        caretChanged(a, c);
        return;
    }
    if (!editing) // the default handling takes the double click as a press
        QAbstractScrollArea::mouseDoubleClickEvent(event);
}

// Returning false keeps Tab from moving focus, so keyPressEvent receives it while editing.
bool WpPagedView::focusNextPrevChild(bool next)
{
    if (!m_readOnly)
        return false; // Tab is typed into the text
    return QAbstractScrollArea::focusNextPrevChild(next);
}

void WpPagedView::focusInEvent(QFocusEvent *event)
{
    restartBlink();
    viewport()->update();
    QAbstractScrollArea::focusInEvent(event);
}

void WpPagedView::focusOutEvent(QFocusEvent *event)
{
    m_blink.stop();
    m_selecting = false;
    viewport()->update();
    QAbstractScrollArea::focusOutEvent(event);
}

// Repaints only around the caret. The margins cover the caret drawn wider than 2 px at high zoom;
// without a caret rectangle the whole viewport is repainted.
void WpPagedView::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_blink.timerId())
        return QAbstractScrollArea::timerEvent(event);
    m_caretOn = !m_caretOn;
    const QRect r = caretViewportRect();
    viewport()->update(r.isNull() ? viewport()->rect() : r.adjusted(-4, -2, 4, 2));
}

// The picture selection gets keys first, then editing keys. Anything left (scrolling keys in
// read-only mode) goes to the scroll area.
void WpPagedView::keyPressEvent(QKeyEvent *event)
{
    if (!m_readOnly && m_pictures->keyPress(event)) {
        event->accept();
        return;
    }
    if (!m_readOnly && handleEditKey(event)) {
        event->accept();
        return;
    }
    QAbstractScrollArea::keyPressEvent(event);
}

void WpPagedView::contextMenuEvent(QContextMenuEvent *event)
{
    if (!m_readOnly && m_pictures->contextMenu(event))
        return;
    QAbstractScrollArea::contextMenuEvent(event);
}

// Returns true when the key was consumed. Ctrl+Y also redoes, besides the platform's redo
// sequence.
bool WpPagedView::handleEditKey(QKeyEvent *event)
{
    syncEditor();
    if (event == QKeySequence::Copy) {
        copy();
        return true;
    }
    if (event == QKeySequence::Cut) {
        cut();
        return true;
    }
    if (event == QKeySequence::Paste) {
        paste();
        return true;
    }
    if (event == QKeySequence::Undo) {
        undo();
        return true;
    }
    if (event == QKeySequence::Redo || (event->key() == Qt::Key_Y && (event->modifiers() & Qt::ControlModifier))) {
        redo();
        return true;
    }
    if (event == QKeySequence::SelectAll) {
        const WpPosition a = m_editor.anchor(), c = m_editor.caret();
        m_editor.selectAll();
        caretChanged(a, c);
        return true;
    }
    const Qt::KeyboardModifiers mods = event->modifiers();
    const bool shift = mods & Qt::ShiftModifier;
    const bool ctrl = mods & Qt::ControlModifier;
    using Move = WpLayoutCaret::Move;
    auto go = [&](Move move) {
        const WpLayoutCaret &caret = layoutCaret();
        WpPosition from = m_editor.caret();
        // With a selection, a plain Left or Right lands on the selection's start or end without
        // moving further.
        if (!shift && m_editor.hasSelection() && (move == Move::Left || move == Move::Right)) {
            // an arrow collapses the selection to its side
            setCaretPosition(move == Move::Left ? m_editor.selectionStart() : m_editor.selectionEnd());
            return;
        }
        // m_verticalX is -1 after any other caret change, so move then takes the column from the
        // caret. It is stored back after setCaretPosition, because caretChanged clears it. Down
        // from a long line through a short one onto a long one thus returns to the first column.
        double x = m_verticalX;
        setCaretPosition(caret.move(from, move, &x), shift);
        m_verticalX = x;
    };
    switch (event->key()) {
    case Qt::Key_F6:
        m_resizeWholeColumn = !m_resizeWholeColumn;
        return true;
    case Qt::Key_Left:
        go(ctrl ? Move::WordLeft : Move::Left);
        return true;
    case Qt::Key_Right:
        go(ctrl ? Move::WordRight : Move::Right);
        return true;
    case Qt::Key_Up:
        go(Move::Up);
        return true;
    case Qt::Key_Down:
        go(Move::Down);
        return true;
    case Qt::Key_Home:
        go(ctrl ? Move::DocumentStart : Move::LineStart);
        return true;
    case Qt::Key_End:
        go(ctrl ? Move::DocumentEnd : Move::LineEnd);
        return true;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown: {
        const QRect before = caretViewportRect();
        // Scrolls by one viewport height, then puts the caret at the same screen point. When the
        // scroll is clamped at either end, the target moves by the rest instead; for example,
        // PageDown with 600 px asked for and 200 px scrolled moves it 400 px down.
        const int delta = event->key() == Qt::Key_PageUp ? -viewport()->height() : viewport()->height();
        QScrollBar *v = verticalScrollBar();
        const int old = v->value();
        v->setValue(old + delta);
        if (before.isNull())
            return true;
        // the caret keeps its place on the screen; at either end of the document it moves by a page
        const int moved = v->value() - old;
        const QPoint target(before.center().x(), before.center().y() + (moved == delta ? 0 : delta - moved));
        WpPosition pos;
        int page = -1;
        // The caret only moves when the target lies in its current text part.
        if (positionAt(target, &pos, &page) && pos.part == m_editor.caret().part) {
            m_caretPage = page;
            setCaretPosition(pos, shift);
        }
        return true;
    }
    case Qt::Key_Backspace:
    case Qt::Key_Delete: {
        const bool back = event->key() == Qt::Key_Backspace;
        // Ctrl selects from the caret to the word boundary and deletes that. A refused deletion
        // leaves the caret in place, and edited(false) changes nothing.
        if (ctrl && !m_editor.hasSelection()) {
            // Ctrl deletes up to the start of the word (or of the next word)
            const WpLayoutCaret &caret = layoutCaret();
            const WpPosition from = m_editor.caret();
            const WpPosition to = caret.move(from, back ? Move::WordLeft : Move::WordRight);
            if (!(to == from) && to.part == from.part) {
                m_editor.setSelection(from, to);
                const bool deleted = m_editor.deleteSelection();
                if (!deleted)
                    m_editor.setCaret(from); // refused: the caret stays where it was
                edited(deleted);
                return true;
            }
        }
        edited(back ? m_editor.backspace() : m_editor.deleteForward());
        return true;
    }
    case Qt::Key_Return:
    case Qt::Key_Enter:
        edited(shift ? m_editor.insertLineBreak() : m_editor.insertParagraphBreak());
        return true;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: {
        // in a table Tab and Shift+Tab go from cell to cell (Ctrl+Tab types a tab there); elsewhere Tab types a tab
        const bool back = event->key() == Qt::Key_Backtab || shift;
        if (!ctrl && !m_editor.protectAllExceptEditFields) {
            const WpPosition a = m_editor.anchor(), c = m_editor.caret();
            switch (WpTableEditor::stepCell(m_editor, !back)) {
            case WpTableEditor::CellStep::RowAdded:
                edited();
                return true;
            case WpTableEditor::CellStep::Moved:
                caretChanged(a, c);
                ensureCaretVisible();
                return true;
            case WpTableEditor::CellStep::NoTable:
                break;
            }
        }
        if (event->key() == Qt::Key_Tab)
            edited(m_editor.insertText(QStringLiteral("\t")));
        return true;
    }
    case Qt::Key_Escape:
        // In the body, Escape is left unhandled for the scroll area.
        if (m_editor.caret().part < 0)
            return false;
        leaveElement();
        return true;
    default:
        break;
    }
    const QString text = event->text();
    // Ctrl blocks typing unless Alt is held too, the combination that AltGr produces on Windows.
    const bool altGr = (mods & Qt::ControlModifier) && (mods & Qt::AltModifier);
    if (!text.isEmpty() && text.at(0).isPrint() && (!ctrl || altGr)) {
        edited(m_editor.insertText(text));
        return true;
    }
    return false;
}

void WpPagedView::inputMethodEvent(QInputMethodEvent *event)
{
    if (m_readOnly) {
        event->ignore();
        return;
    }
    syncEditor();
    // Only committed text is inserted; the preedit string is neither shown nor stored.
    if (!event->commitString().isEmpty())
        edited(m_editor.insertText(event->commitString()));
    event->accept();
}

QVariant WpPagedView::inputMethodQuery(Qt::InputMethodQuery query) const
{
    switch (query) {
    case Qt::ImEnabled:
        return !m_readOnly;
    case Qt::ImCursorRectangle:
        // const_cast because caretViewportRect syncs the editor and may rebuild the layout caret.
        // The rect moves by the viewport's offset into widget coordinates, which the input method
        // expects.
        return const_cast<WpPagedView *>(this)->caretViewportRect().translated(viewport()->pos());
    default:
        return QAbstractScrollArea::inputMethodQuery(query);
    }
}

} // namespace kv::wp
