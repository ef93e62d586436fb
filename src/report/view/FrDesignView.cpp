#include "report/view/FrDesignView.h"

#include "report/FrPainter.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace kv::report {

namespace {

constexpr double pad = 12;       // grey around the paper
constexpr double handleSize = 6; // the squares of the selection
constexpr double pixelsPerMm = 96 / 25.4;

QString bandCaption(const FrBand &band)
{
    QString kind;
    switch (band.kind) {
    case FrBand::Kind::ReportTitle:
        kind = QStringLiteral("Berichtstitel");
        break;
    case FrBand::Kind::ReportSummary:
        kind = QStringLiteral("Berichtsende");
        break;
    case FrBand::Kind::PageHeader:
        kind = QStringLiteral("Seitenkopf");
        break;
    case FrBand::Kind::PageFooter:
        kind = QStringLiteral("Seitenfuß");
        break;
    case FrBand::Kind::ColumnHeader:
        kind = QStringLiteral("Spaltenkopf");
        break;
    case FrBand::Kind::ColumnFooter:
        kind = QStringLiteral("Spaltenfuß");
        break;
    case FrBand::Kind::MasterData:
        kind = QStringLiteral("Daten");
        break;
    case FrBand::Kind::GroupHeader:
        kind = QStringLiteral("Gruppenkopf");
        break;
    case FrBand::Kind::GroupFooter:
        kind = QStringLiteral("Gruppenfuß");
        break;
    case FrBand::Kind::Child:
        kind = QStringLiteral("Unterbereich");
        break;
    case FrBand::Kind::Overlay:
        kind = QStringLiteral("Überlagerung");
        break;
    }
    return band.name.isEmpty() ? kind : kind + QStringLiteral(": ") + band.name;
}

// An area to hit: a line has no width or height of its own.
QRectF hitArea(const QRectF &rect)
{
    return rect.normalized().adjusted(-3, -3, 3, 3);
}

} // namespace

FrDesignView::FrDesignView(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frDesignView"));
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(160, 160, 160));
    setPalette(pal);
}

void FrDesignView::setDocument(FrDesignDocument *document)
{
    m_doc = document;
    m_page = 0;
    m_selection.clear();
    m_band = -1;
    documentChanged();
}

void FrDesignView::setPage(int page)
{
    if (!m_doc || page < 0 || page >= m_doc->layout().pages.size() || page == m_page)
        return;
    m_page = page;
    m_selection.clear();
    m_band = -1;
    documentChanged();
    emit selectionChanged();
}

void FrDesignView::setSelection(const QList<FrObjectRef> &selection)
{
    m_selection.clear();
    for (const FrObjectRef &ref : selection)
        if (m_doc && m_doc->object(ref) && ref.page == m_page && ref.band >= 0)
            m_selection.append(ref);
    if (!m_selection.isEmpty())
        m_band = m_selection.last().band;
    update();
    emit selectionChanged();
}

void FrDesignView::documentChanged()
{
    const qsizetype before = m_selection.size();
    if (m_doc)
        m_selection.removeIf([this](const FrObjectRef &ref) { return !m_doc->object(ref); });
    layOut();
    update();
    if (m_selection.size() != before)
        emit selectionChanged();
}

void FrDesignView::layOut()
{
    m_order.clear();
    m_bandY.clear();
    m_size = QSizeF(400, 300);
    if (!m_doc || m_page >= m_doc->layout().pages.size())
        return;
    const FrPage &page = m_doc->layout().pages[m_page];
    for (int i = 0; i < page.bands.size(); ++i)
        m_order.append(i);
    // as the template lays them out: by kind in print order is the engine's business, the designer shows
    // them by their design position like the file does
    std::stable_sort(m_order.begin(), m_order.end(),
                     [&](int l, int r) { return page.bands[l].top < page.bands[r].top; });
    m_bandY = QList<double>(page.bands.size(), 0);
    m_left = pad + page.leftMargin * pixelsPerMm;
    double y = pad + page.topMargin * pixelsPerMm;
    for (int b : m_order) {
        m_bandY[b] = y + titleHeight;
        y += titleHeight + page.bands[b].height + bandGap;
    }
    const double paperHeight = std::max(page.paperHeight * pixelsPerMm, y - pad + page.bottomMargin * pixelsPerMm);
    m_size = QSizeF(page.paperWidth * pixelsPerMm + 2 * pad, paperHeight + 2 * pad);
    setMinimumSize(m_size.toSize());
    updateGeometry();
}

QSize FrDesignView::sizeHint() const
{
    return m_size.toSize();
}

QRectF FrDesignView::bandRect(int band) const
{
    const FrBand *b = m_doc ? m_doc->band(m_page, band) : nullptr;
    if (!b || band >= m_bandY.size())
        return QRectF();
    const FrPage &page = m_doc->layout().pages[m_page];
    const double width = (page.paperWidth - page.leftMargin - page.rightMargin) * pixelsPerMm;
    return QRectF(m_left, m_bandY[band], width, b->height);
}

QRectF FrDesignView::objectRect(const FrObjectRef &ref) const
{
    const FrObject *o = m_doc ? m_doc->object(ref) : nullptr;
    if (!o || ref.page != m_page || ref.band < 0)
        return QRectF();
    return o->rect.translated(bandRect(ref.band).topLeft());
}

int FrDesignView::bandAt(const QPointF &pos, QPointF *inBand) const
{
    for (int b : m_order) {
        const QRectF r = bandRect(b);
        // the label strip above a band belongs to it
        if (r.adjusted(0, -titleHeight, 0, bandGap).contains(pos)) {
            if (inBand)
                *inBand = QPointF(std::clamp(pos.x() - r.left(), 0.0, r.width()),
                                  std::clamp(pos.y() - r.top(), 0.0, std::max(0.0, r.height())));
            return b;
        }
    }
    return -1;
}

FrObjectRef FrDesignView::objectAt(const QPointF &pos) const
{
    if (!m_doc || m_page >= m_doc->layout().pages.size())
        return {};
    const FrPage &page = m_doc->layout().pages[m_page];
    for (auto b = m_order.crbegin(); b != m_order.crend(); ++b)
        for (int i = int(page.bands[*b].objects.size()) - 1; i >= 0; --i) {
            const FrObjectRef ref{m_page, *b, i};
            if (hitArea(objectRect(ref)).contains(pos))
                return ref;
        }
    return {};
}

QList<QRectF> FrDesignView::handles(const QRectF &rect) const
{
    const QRectF r = rect.normalized();
    const QPointF points[] = {
        r.topLeft(),     QPointF(r.center().x(), r.top()),    r.topRight(),   QPointF(r.right(), r.center().y()),
        r.bottomRight(), QPointF(r.center().x(), r.bottom()), r.bottomLeft(), QPointF(r.left(), r.center().y())};
    QList<QRectF> list;
    for (const QPointF &p : points)
        list.append(QRectF(p.x() - handleSize / 2, p.y() - handleSize / 2, handleSize, handleSize));
    return list;
}

int FrDesignView::handleAt(const QPointF &pos) const
{
    if (m_selection.size() != 1)
        return -1;
    const QList<QRectF> list = handles(objectRect(m_selection.first()));
    for (int i = 0; i < list.size(); ++i)
        if (list[i].adjusted(-1, -1, 1, 1).contains(pos))
            return i;
    return -1;
}

int FrDesignView::bandEdgeAt(const QPointF &pos) const
{
    for (int b : m_order) {
        const QRectF r = bandRect(b);
        if (pos.x() >= r.left() && pos.x() <= r.right() && std::abs(pos.y() - r.bottom()) <= 3)
            return b;
    }
    return -1;
}

void FrDesignView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    if (!m_doc || m_page >= m_doc->layout().pages.size())
        return;
    const FrPage &page = m_doc->layout().pages[m_page];
    p.fillRect(QRectF(pad, pad, m_size.width() - 2 * pad, m_size.height() - 2 * pad), Qt::white);

    FrPreparedPage shown;
    for (int b : m_order) {
        const FrBand &band = page.bands[b];
        const QRectF area = bandRect(b);
        const QRectF title(area.left(), area.top() - titleHeight, area.width(), titleHeight - 1);
        p.fillRect(title, b == m_band ? QColor(200, 215, 240) : QColor(230, 230, 230));
        p.setPen(QColor(60, 60, 60));
        QFont f = font();
        f.setPixelSize(11);
        p.setFont(f);
        p.drawText(title.adjusted(4, 0, -4, 0), Qt::AlignLeft | Qt::AlignVCenter, bandCaption(band));
        p.setPen(QPen(QColor(150, 150, 150), 1, Qt::DotLine));
        p.drawRect(area);
        for (const FrObject &o : band.objects) {
            FrPreparedObject placed;
            placed.object = o;
            placed.object.rect.translate(area.topLeft());
            if (o.kind == FrObject::Kind::Memo && o.frameSides != 15) {
                p.setPen(QPen(QColor(190, 190, 190), 1, Qt::DotLine));
                p.drawRect(placed.object.rect);
            }
            shown.objects.append(placed);
        }
    }
    FrPainter::paintPage(p, shown, 1.0);

    p.setRenderHint(QPainter::Antialiasing, false);
    for (const FrObjectRef &ref : m_selection) {
        const QRectF r = objectRect(ref).normalized();
        p.setPen(QPen(QColor(0, 90, 200), 1, Qt::DashLine));
        p.setBrush(Qt::NoBrush);
        p.drawRect(r);
        if (m_selection.size() == 1) {
            p.setPen(Qt::black);
            p.setBrush(QColor(0, 90, 200));
            for (const QRectF &h : handles(r))
                p.drawRect(h);
        }
    }
}

void FrDesignView::mousePressEvent(QMouseEvent *event)
{
    setFocus();
    if (!m_doc || event->button() != Qt::LeftButton)
        return;
    const QPointF pos = event->position();
    m_pressAt = pos;
    if (m_tool != Tool::Select) {
        QPointF in;
        const int band = bandAt(pos, &in);
        if (band >= 0) {
            m_band = band;
            emit placeRequested(band, in);
        }
        return;
    }
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    m_handle = handleAt(pos);
    if (m_handle >= 0) {
        m_drag = Drag::Resize;
        m_startRects = {m_doc->object(m_selection.first())->rect};
        m_doc->beginGroup();
        return;
    }
    const int edge = bandEdgeAt(pos);
    const FrObjectRef ref = objectAt(pos);
    if (edge >= 0 && !(ref.index >= 0 && objectRect(ref).bottom() > bandRect(edge).bottom() + 3)) {
        m_drag = Drag::BandHeight;
        m_dragBand = edge;
        m_band = edge;
        m_startHeight = m_doc->band(m_page, edge)->height;
        m_doc->beginGroup();
        update();
        return;
    }
    if (ref.index >= 0) {
        if (shift) {
            if (m_selection.contains(ref))
                m_selection.removeAll(ref);
            else
                m_selection.append(ref);
        } else if (!m_selection.contains(ref)) {
            m_selection = {ref};
        }
        m_band = ref.band;
        if (m_selection.contains(ref)) {
            m_drag = Drag::Move;
            m_startRects.clear();
            for (const FrObjectRef &s : m_selection)
                m_startRects.append(m_doc->object(s)->rect);
            m_doc->beginGroup();
        }
    } else {
        if (!shift)
            m_selection.clear();
        m_band = bandAt(pos);
    }
    update();
    emit selectionChanged();
}

void FrDesignView::mouseMoveEvent(QMouseEvent *event)
{
    const QPointF pos = event->position();
    if (m_drag == Drag::None) {
        const int h = handleAt(pos);
        if (h >= 0)
            setCursor(h % 4 == 0   ? Qt::SizeFDiagCursor
                      : h % 4 == 2 ? Qt::SizeBDiagCursor
                      : h % 4 == 1 ? Qt::SizeVerCursor
                                   : Qt::SizeHorCursor);
        else if (bandEdgeAt(pos) >= 0)
            setCursor(Qt::SizeVerCursor);
        else
            unsetCursor();
        return;
    }
    const double dx = std::round(pos.x() - m_pressAt.x());
    const double dy = std::round(pos.y() - m_pressAt.y());
    switch (m_drag) {
    case Drag::Move:
        for (int i = 0; i < m_selection.size(); ++i)
            m_doc->setGeometry(m_selection[i], m_startRects[i].translated(dx, dy));
        break;
    case Drag::Resize: {
        QRectF r = m_startRects.first();
        if (m_handle == 0 || m_handle == 6 || m_handle == 7)
            r.setLeft(std::min(r.left() + dx, r.right()));
        if (m_handle >= 2 && m_handle <= 4)
            r.setRight(std::max(r.right() + dx, r.left()));
        if (m_handle <= 2)
            r.setTop(std::min(r.top() + dy, r.bottom()));
        if (m_handle >= 4 && m_handle <= 6)
            r.setBottom(std::max(r.bottom() + dy, r.top()));
        m_doc->setGeometry(m_selection.first(), r);
        break;
    }
    case Drag::BandHeight:
        m_doc->setBandHeight(m_page, m_dragBand, std::max(0.0, m_startHeight + dy));
        layOut();
        break;
    case Drag::None:
        break;
    }
    update();
}

void FrDesignView::mouseReleaseEvent(QMouseEvent *)
{
    if (m_drag == Drag::None)
        return;
    m_drag = Drag::None;
    m_doc->endGroup();
    emit edited();
}

void FrDesignView::mouseDoubleClickEvent(QMouseEvent *event)
{
    const FrObjectRef ref = objectAt(event->position());
    const FrObject *o = m_doc ? m_doc->object(ref) : nullptr;
    if (o && o->kind == FrObject::Kind::Memo && m_tool == Tool::Select) {
        m_selection = {ref};
        update();
        emit selectionChanged();
        emit editTextRequested(ref);
    }
}

void FrDesignView::moveSelection(double dx, double dy, bool resize)
{
    if (!m_doc || m_selection.isEmpty())
        return;
    m_doc->beginGroup();
    for (const FrObjectRef &ref : m_selection) {
        QRectF r = m_doc->object(ref)->rect;
        if (resize) {
            r.setWidth(std::max(0.0, r.width() + dx));
            r.setHeight(std::max(0.0, r.height() + dy));
        } else {
            r.translate(dx, dy);
        }
        m_doc->setGeometry(ref, r);
    }
    m_doc->endGroup();
    update();
    emit edited();
}

void FrDesignView::keyPressEvent(QKeyEvent *event)
{
    const double step = event->modifiers() & Qt::ControlModifier ? fineStep : gridStep;
    const bool resize = event->modifiers() & Qt::ShiftModifier;
    switch (event->key()) {
    case Qt::Key_Left:
        moveSelection(-step, 0, resize);
        break;
    case Qt::Key_Right:
        moveSelection(step, 0, resize);
        break;
    case Qt::Key_Up:
        moveSelection(0, -step, resize);
        break;
    case Qt::Key_Down:
        moveSelection(0, step, resize);
        break;
    case Qt::Key_Delete:
        emit deleteRequested();
        break;
    case Qt::Key_Escape:
        // with nothing selected Esc goes on to the window, which closes
        if (m_selection.isEmpty()) {
            QWidget::keyPressEvent(event);
            break;
        }
        m_selection.clear();
        update();
        emit selectionChanged();
        break;
    default:
        QWidget::keyPressEvent(event);
    }
}

} // namespace kv::report
