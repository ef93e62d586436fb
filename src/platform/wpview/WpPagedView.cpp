#include "platform/wpview/WpPagedView.h"

#include "platform/wpview/WpRichText.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

namespace kv::wp {

WpPagedView::WpPagedView(WpRichText *document, QWidget *parent) : QAbstractScrollArea(parent), m_doc(document)
{
    viewport()->setBackgroundRole(QPalette::Dark);
    viewport()->setAutoFillBackground(true);
    setFocusPolicy(Qt::StrongFocus);
}

double WpPagedView::screenDpi() const
{
    return logicalDpiX() > 0 ? logicalDpiX() : 96.0;
}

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

void WpPagedView::setZoomMode(ZoomMode mode)
{
    m_mode = mode;
    refresh();
}

void WpPagedView::setZoom(int percent)
{
    m_mode = ZoomMode::Percent;
    m_percent = qBound(10, percent, 500);
    refresh();
}

int WpPagedView::pageCount() const
{
    return m_doc->pageCount();
}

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
    const QRectF last = pageRect(qMax(0, n - 1));
    const double f = zoomFactor() * screenDpi() / 1440.0;
    double maxW = 0;
    for (int i = 0; i < n; ++i)
        maxW = qMax(maxW, m_doc->pageSizeTwips(i).width() * f);
    verticalScrollBar()->setRange(0, qMax(0, int(last.bottom() + Gap) - viewport()->height()));
    verticalScrollBar()->setPageStep(viewport()->height());
    verticalScrollBar()->setSingleStep(20);
    horizontalScrollBar()->setRange(0, qMax(0, int(maxW + 2 * Gap) - viewport()->width()));
    horizontalScrollBar()->setPageStep(viewport()->width());
}

void WpPagedView::refresh()
{
    updateScrollBars();
    viewport()->update();
    const int page = currentPage();
    if (page != m_lastPage) {
        m_lastPage = page;
        Q_EMIT currentPageChanged(page);
    }
}

int WpPagedView::currentPage() const
{
    const int n = pageCount();
    const double centre = verticalScrollBar()->value() + viewport()->height() / 2.0;
    for (int i = 0; i < n; ++i)
        if (pageRect(i).bottom() + Gap >= centre)
            return i;
    return qMax(0, n - 1);
}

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

QPoint WpPagedView::globalPosition(int page, const QPointF &twips) const
{
    const double f = zoomFactor() * screenDpi() / 1440.0;
    const QRectF r = pageRect(page);
    const QPointF p = r.topLeft() + twips * f - QPointF(horizontalScrollBar()->value(), verticalScrollBar()->value());
    return viewport()->mapToGlobal(p.toPoint());
}

void WpPagedView::paintEvent(QPaintEvent *)
{
    QPainter painter(viewport());
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF visible(horizontalScrollBar()->value(), verticalScrollBar()->value(), viewport()->width(),
                         viewport()->height());
    const double dpi = zoomFactor() * screenDpi();
    painter.translate(-visible.topLeft());
    for (int i = 0; i < pageCount(); ++i) {
        const QRectF r = pageRect(i);
        if (!r.intersects(visible))
            continue;
        painter.fillRect(r.translated(3, 3), QColor(0, 0, 0, 60));
        painter.fillRect(r, Qt::white);
        painter.save();
        painter.setClipRect(r);
        m_doc->paintPage(i, painter, r, dpi, dpi);
        painter.restore();
    }
}

void WpPagedView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    refresh();
}

void WpPagedView::scrollContentsBy(int, int)
{
    viewport()->update();
    const int page = currentPage();
    if (page != m_lastPage) {
        m_lastPage = page;
        Q_EMIT currentPageChanged(page);
    }
}

void WpPagedView::mousePressEvent(QMouseEvent *event)
{
    QPointF twips;
    const int page = pageAt(event->position().toPoint(), &twips);
    WpHit hit;
    if (page >= 0)
        hit = m_doc->hitTest(page, twips);
    if (hit.valid) {
        Q_EMIT textObjectPressed(hit, event->button());
    }
    Q_EMIT pressed(hit, event->button());
    QAbstractScrollArea::mousePressEvent(event);
}

} // namespace kv::wp
