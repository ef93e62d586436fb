#include "report/view/FrPreviewView.h"

#include "report/FrPainter.h"

#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>

namespace kv::report {

namespace {
constexpr double gap = 12; // between pages and around them, in screen pixels
}

FrPreviewView::FrPreviewView(QWidget *parent) : QAbstractScrollArea(parent)
{
    viewport()->setBackgroundRole(QPalette::Dark);
    viewport()->setAutoFillBackground(true);
    setFocusPolicy(Qt::StrongFocus);
}

void FrPreviewView::setReport(FrPreparedReport *report)
{
    m_report = report;
    m_current = 0;
    refresh();
}

void FrPreviewView::refresh()
{
    if (m_report)
        m_current = std::clamp(m_current, 0, std::max(0, m_report->pageCount() - 1));
    updateZoom();
    updateScrollBars();
    viewport()->update();
    if (!qFuzzyCompare(m_zoom, m_lastZoom)) {
        m_lastZoom = m_zoom;
        emit zoomChanged(m_zoom);
    }
}

void FrPreviewView::setZoomMode(ZoomMode mode)
{
    m_mode = mode;
    refresh();
    setCurrentPage(m_current);
}

void FrPreviewView::setZoom(double zoom)
{
    m_mode = ZoomMode::Fixed;
    m_zoom = std::clamp(zoom, 0.1, 8.0);
    refresh();
    setCurrentPage(m_current);
}

void FrPreviewView::updateZoom()
{
    if (!m_report || m_report->pages.isEmpty() || m_mode == ZoomMode::Fixed)
        return;
    const QSizeF page = m_report->pages.at(m_current).size;
    const double width = (viewport()->width() - 2 * gap) / page.width();
    if (m_mode == ZoomMode::PageWidth)
        m_zoom = std::max(0.1, width);
    else
        m_zoom = std::max(0.1, std::min(width, (viewport()->height() - 2 * gap) / page.height()));
}

double FrPreviewView::pageTop(int page) const
{
    double y = gap;
    for (int i = 0; i < page && i < m_report->pageCount(); ++i)
        y += m_report->pages.at(i).size.height() * m_zoom + gap;
    return y;
}

double FrPreviewView::contentWidth() const
{
    double width = 0;
    if (m_report)
        for (const FrPreparedPage &p : m_report->pages)
            width = std::max(width, p.size.width() * m_zoom);
    return width + 2 * gap;
}

QRectF FrPreviewView::pageRect(int page) const
{
    if (!m_report || page < 0 || page >= m_report->pageCount())
        return QRectF();
    const QSizeF size = m_report->pages.at(page).size * m_zoom;
    const double content = contentWidth();
    const double x = std::max(content, double(viewport()->width())) / 2 - size.width() / 2;
    return QRectF(x - horizontalScrollBar()->value(), pageTop(page) - verticalScrollBar()->value(), size.width(),
                  size.height());
}

void FrPreviewView::updateScrollBars()
{
    const double height = m_report ? pageTop(m_report->pageCount()) : 0;
    verticalScrollBar()->setRange(0, std::max(0, int(height) - viewport()->height()));
    verticalScrollBar()->setPageStep(viewport()->height());
    verticalScrollBar()->setSingleStep(40);
    horizontalScrollBar()->setRange(0, std::max(0, int(contentWidth()) - viewport()->width()));
    horizontalScrollBar()->setPageStep(viewport()->width());
}

void FrPreviewView::setCurrentPage(int page)
{
    if (!m_report || m_report->pages.isEmpty())
        return;
    page = std::clamp(page, 0, m_report->pageCount() - 1);
    const bool changed = page != m_current;
    m_current = page;
    m_scrolling = true;
    verticalScrollBar()->setValue(int(pageTop(page) - gap));
    m_scrolling = false;
    viewport()->update();
    if (changed)
        emit currentPageChanged(page);
}

void FrPreviewView::setActiveFrameColor(const QColor &colour)
{
    m_activeFrame = colour;
    viewport()->update();
}

void FrPreviewView::updateCurrentFromScroll()
{
    if (!m_report || m_scrolling)
        return;
    const double middle = verticalScrollBar()->value() + viewport()->height() / 3.0;
    int page = 0;
    while (page + 1 < m_report->pageCount() && pageTop(page + 1) <= middle)
        ++page;
    if (page != m_current) {
        m_current = page;
        emit currentPageChanged(page);
    }
}

void FrPreviewView::scrollContentsBy(int, int)
{
    updateCurrentFromScroll();
    viewport()->update();
}

void FrPreviewView::paintEvent(QPaintEvent *)
{
    if (!m_report)
        return;
    QPainter painter(viewport());
    const QRectF visible = viewport()->rect();
    for (int i = 0; i < m_report->pageCount(); ++i) {
        const QRectF r = pageRect(i);
        if (!r.intersects(visible))
            continue;
        painter.fillRect(r.translated(3, 3), QColor(0, 0, 0, 90));
        painter.fillRect(r, Qt::white);
        painter.save();
        painter.translate(r.topLeft());
        painter.setClipRect(QRectF(QPointF(0, 0), r.size()));
        FrPainter::paintPage(painter, m_report->pages.at(i), m_zoom);
        painter.restore();
        painter.setPen(QPen(i == m_current ? m_activeFrame : QColor(Qt::gray), i == m_current ? 2 : 1));
        painter.drawRect(r.adjusted(-1, -1, 0, 0));
    }
}

void FrPreviewView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    refresh();
}

void FrPreviewView::wheelEvent(QWheelEvent *event)
{
    if (event->modifiers() & Qt::ControlModifier) {
        setZoom(m_zoom * (event->angleDelta().y() > 0 ? 1.1 : 1 / 1.1));
        event->accept();
        return;
    }
    QAbstractScrollArea::wheelEvent(event);
}

void FrPreviewView::mousePressEvent(QMouseEvent *event)
{
    if (!m_report || (event->button() != Qt::LeftButton && event->button() != Qt::RightButton)) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    for (int i = 0; i < m_report->pageCount(); ++i) {
        const QRectF r = pageRect(i);
        if (!r.contains(event->position()))
            continue;
        // the page clicked is the current one, also for the right button: the page menu acts on it
        if (i != m_current) {
            m_current = i;
            emit currentPageChanged(i);
            viewport()->update();
        }
        if (event->button() != Qt::LeftButton) {
            QAbstractScrollArea::mousePressEvent(event);
            return;
        }
        const QPointF at = (event->position() - r.topLeft()) / m_zoom;
        const int object = m_report->objectAt(i, at);
        if (object >= 0)
            emit objectClicked(i, object, event->modifiers());
        return;
    }
}

void FrPreviewView::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_PageDown:
        setCurrentPage(m_current + 1);
        break;
    case Qt::Key_PageUp:
        setCurrentPage(m_current - 1);
        break;
    case Qt::Key_Home:
        setCurrentPage(0);
        break;
    case Qt::Key_End:
        setCurrentPage(m_report ? m_report->pageCount() - 1 : 0);
        break;
    default:
        QAbstractScrollArea::keyPressEvent(event);
    }
}

} // namespace kv::report
