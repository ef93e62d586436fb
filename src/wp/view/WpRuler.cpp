/*
 * Draws the caret's page on a widget in widget coordinates and turns mouse drags into margin,
 * indent and tab-stop edits. scale() measures everything afresh from the view each time: the
 * caret's page, its text area, the pixel mapping, and the paragraph attributes at the caret. A
 * press decides what is dragged and freezes that Scale in m_dragScale, moves only update
 * m_dragTwips and repaint a preview, and the release snaps the position and calls one of the
 * setters. The setters can also be called on their own; each returns false when nothing would
 * change, and otherwise passes the change through the view's editor and then calls the view's
 * edited().
 */
#include "wp/view/WpRuler.h"

#include "wp/model/WpAttributes.h"
#include "wp/render/WpRichText.h"
#include "wp/view/WpPagedView.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace kv::wp {

namespace {

// 1440 twips per inch over 2.54 cm gives about 566.9 twips per centimetre, so a quarter
// centimetre, the snapping step, is about 141.7 twips; MinText's 567 is about one centimetre.
constexpr double TwipsPerCm = 1440.0 / 2.54;
constexpr int RulerHeight = 26;
constexpr int Grip = 5;      // pixels either side of a marker that catch the mouse
constexpr int MinText = 567; // the text keeps at least 1 cm

// Base 9 pixels wide centred on x at height y, with the tip 5 pixels below it when down is true
// (the first-line marker hanging from the top edge) and 5 pixels above it otherwise (markers
// standing on the bottom edge).
QPainterPath triangle(double x, double y, bool down)
{
    QPainterPath path;
    const double h = 5, w = 4.5;
    path.moveTo(x, down ? y + h : y - h);
    path.lineTo(x - w, y);
    path.lineTo(x + w, y);
    path.closeSubpath();
    return path;
}

} // namespace

// Reuses a ruler already set as the view's top widget, so repeated calls never stack rulers; a new
// one is parented to the view.
WpRuler *WpRuler::attach(WpPagedView *view)
{
    if (auto *ruler = qobject_cast<WpRuler *>(view->topWidget()))
        return ruler;
    auto *ruler = new WpRuler(view, view);
    view->setTopWidget(ruler);
    return ruler;
}

WpRuler::WpRuler(WpPagedView *view, QWidget *parent) : QWidget(parent), m_view(view)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    setToolTip(QStringLiteral("Lineal: Ränder und Einzüge ziehen, Klick setzt einen Tabstopp"));
    view->viewport()->installEventFilter(this); // repainted with the pages: scrolling, zoom, layout
    connect(view, &WpPagedView::caretMoved, this, qOverload<>(&QWidget::update));
    connect(view, &WpPagedView::documentChanged, this, qOverload<>(&QWidget::update));
}

QSize WpRuler::sizeHint() const
{
    return QSize(200, RulerHeight);
}

// Any paint or resize of the view's viewport schedules a repaint of the ruler, since scrolling,
// zoom and relayout all repaint the pages; the event itself is passed on.
bool WpRuler::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Paint || event->type() == QEvent::Resize)
        update();
    return QWidget::eventFilter(watched, event);
}

// Returns a default Scale with page -1 when there is no view or no page; every caller tests page <
// 0 before using it.
WpRuler::Scale WpRuler::scale() const
{
    Scale s;
    if (!m_view || m_view->pageCount() == 0)
        return s;
    const QRect caret = m_view->caretViewportRect();
    // The page is the one under the centre of the caret, falling back to the view's current page
    // when the caret is not shown or lies outside every page.
    int page = caret.isNull() ? -1 : m_view->pageAt(caret.center(), nullptr);
    if (page < 0)
        page = m_view->currentPage();
    WpRichText *rt = m_view->richText();
    const QRectF area = rt->layout().textArea(page);
    s.page = page;
    s.paperWidth = rt->pageSizeTwips(page).width();
    s.left = area.left();
    s.right = area.right();
    // The pixel scale is measured by mapping two page points 10 inches apart into the widget, so
    // zoom and scroll offsets come out of the view's own mapping; if those 14400 twips span 960
    // pixels, pixelsPerTwip is 0.0667.
    const QPoint zero = mapFromGlobal(m_view->globalPosition(page, QPointF(0, 0)));
    const QPoint far = mapFromGlobal(m_view->globalPosition(page, QPointF(14400, 0)));
    s.origin = zero.x();
    s.pixelsPerTwip = (far.x() - zero.x()) / 14400.0;
    const WpAttributeSet attrs = m_view->editor().paragraphAttributes();
    s.indentLeft = attrs.value(IndentLeft);
    s.indentFirst = attrs.value(IndentFirst);
    s.indentRight = attrs.value(IndentRight);
    s.tabs = attrs.tabs();
    return s;
}

int WpRuler::snap(double twips)
{
    // Rounds to the nearest quarter centimetre: 1000 twips is 7.06 quarters, rounds to 7, and 7 ×
    // 141.73 gives 992.
    return int(std::lround(std::round(twips / (TwipsPerCm / 4)) * (TwipsPerCm / 4)));
}

void WpRuler::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Window));
    // During a drag the Scale frozen at the press is used, so marks do not jump if the caret or
    // the paragraph attributes change meanwhile.
    Scale s = m_drag == Drag::None ? scale() : m_dragScale;
    if (s.page < 0 || s.pixelsPerTwip <= 0)
        return;
    // the marker being dragged shows where it would go
    switch (m_drag) {
    case Drag::LeftMargin:
        s.left = m_dragTwips;
        break;
    case Drag::RightMargin:
        s.right = m_dragTwips;
        break;
    case Drag::FirstIndent:
        // The preview converts the absolute drag position back to the stored form: the first-line
        // indent counts from the left indent, which itself counts from the left margin.
        s.indentFirst = int(m_dragTwips - s.left - s.indentLeft);
        break;
    case Drag::LeftIndent:
        s.indentLeft = int(m_dragTwips - s.left);
        break;
    case Drag::RightIndent:
        s.indentRight = int(s.right - m_dragTwips);
        break;
    case Drag::Tab:
        for (WpTabStop &t : s.tabs)
            if (t.position == m_dragTab)
                t.position = m_dragOff ? -100000 : int(m_dragTwips - s.left);
        break;
    default:
        break;
    }
    p.setRenderHint(QPainter::Antialiasing);
    const double top = 3, bottom = height() - 3;
    const QRectF paper(QPointF(s.x(0), top), QPointF(s.x(s.paperWidth), bottom));
    p.fillRect(paper, QColor(190, 190, 190));
    p.fillRect(QRectF(QPointF(s.x(s.left), top), QPointF(s.x(s.right), bottom)), Qt::white);
    p.setPen(QColor(120, 120, 120));
    p.drawRect(paper);

    // centimetres from the left margin: numbers every centimetre, ticks every quarter
    QFont f = font();
    f.setPixelSize(9);
    p.setFont(f);
    const double quarter = TwipsPerCm / 4;
    // Quarter-centimetre indices counted from the left margin and spanning the whole paper; q is
    // negative left of the margin, for a 1417-twip margin from is floor(-10.0) = -10.
    const int from = int(std::floor(-s.left / quarter)), to = int(std::ceil((s.paperWidth - s.left) / quarter));
    const double middle = (top + bottom) / 2;
    // fewer marks when zoomed out: quarters and labels only where they do not run into each other
    const double quarterPx = quarter * s.pixelsPerTwip;
    // Labels go every centimetre if a centimetre is at least 22 pixels wide, otherwise every 2 cm
    // if that is, otherwise every 5 cm; with quarterPx 4, one cm is 16 pixels and two are 32, so
    // labelStep is 2.
    const int labelStep = quarterPx * 4 >= 22 ? 1 : quarterPx * 8 >= 22 ? 2 : 5;
    for (int q = from; q <= to; ++q) {
        const double x = s.x(s.left + q * quarter);
        if (x < paper.left() || x > paper.right())
            continue;
        p.setPen(QColor(60, 60, 60));
        // A labelled centimetre gets its number instead of a tick, the margin itself (q 0) gets
        // neither, and centimetres left of the margin show their absolute value; unlabelled
        // centimetres fall through to the tick branch.
        if (q % 4 == 0 && (q / 4) % labelStep == 0) {
            if (q != 0) {
                const QString n = QString::number(std::abs(q / 4));
                p.drawText(QRectF(x - 10, top, 20, bottom - top), Qt::AlignCenter, n);
            }
        } else if (q % 4 == 0 || (q % 2 == 0 && quarterPx * 2 >= 6)) {
            p.drawLine(QPointF(x, middle - 3), QPointF(x, middle + 3));
        } else if (q % 2 != 0 && quarterPx >= 9) {
            p.drawLine(QPointF(x, middle - 1.5), QPointF(x, middle + 1.5));
        }
    }

    // indents: first line at the top, left and right indent at the bottom
    p.setPen(QColor(60, 60, 60));
    p.setBrush(QColor(230, 230, 230));
    const double firstX = s.x(s.left + s.indentLeft + s.indentFirst);
    p.drawPath(triangle(firstX, top, true));
    const double leftX = s.x(s.left + s.indentLeft);
    p.drawPath(triangle(leftX, bottom, false));
    p.drawPath(triangle(s.x(s.right - s.indentRight), bottom, false));

    // tab stops: an "L" for left tabs, mirrored for right ones, a "T" for centred and decimal ones
    QPen tabPen(Qt::black);
    tabPen.setWidthF(1.5);
    p.setPen(tabPen);
    for (const WpTabStop &t : s.tabs) {
        const double x = s.x(s.left + t.position);
        if (x < paper.left() || x > paper.right())
            continue;
        const double y = bottom - 2;
        p.drawLine(QPointF(x, y - 6), QPointF(x, y));
        if (t.kind == tkRight)
            p.drawLine(QPointF(x - 5, y), QPointF(x, y));
        else if (t.kind == tkCenter || t.kind == tkDecimal)
            p.drawLine(QPointF(x - 3, y), QPointF(x + 3, y));
        else
            p.drawLine(QPointF(x, y), QPointF(x + 5, y));
    }
    // The dotted guide line is left out for a new tab, which has no marker yet, and for a stop
    // about to be removed.
    if (m_drag != Drag::None && m_drag != Drag::NewTab && !m_dragOff) {
        p.setPen(QPen(QColor(0, 0, 0, 120), 1, Qt::DotLine));
        const double x = s.x(m_dragTwips);
        p.drawLine(QPointF(x, 0), QPointF(x, height()));
    }
}

// Right-hand and other buttons, and read-only views, go to the base handler without starting a
// drag.
void WpRuler::mousePressEvent(QMouseEvent *event)
{
    if (!m_view || m_view->isReadOnly() || event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    const Scale s = scale();
    if (s.page < 0 || s.pixelsPerTwip <= 0)
        return;
    const double x = event->position().x(), y = event->position().y();
    const double h = height();
    auto near = [&](double twips) { return std::abs(s.x(twips) - x) <= Grip; };
    m_drag = Drag::None;
    m_moved = false;
    m_dragOff = false;
    // Hit zones by height: the lower 40% holds tabs and the left and right indents, the upper 35%
    // the first-line indent; margins are tested at any height but only after the markers, so a
    // marker over a margin wins. Of several stops within Grip, the last in the list is taken.
    if (y >= h * 0.6) {
        for (const WpTabStop &t : s.tabs)
            if (near(s.left + t.position)) {
                m_drag = Drag::Tab;
                m_dragTab = t.position;
            }
        if (m_drag == Drag::None && near(s.left + s.indentLeft))
            m_drag = Drag::LeftIndent;
        else if (m_drag == Drag::None && near(s.right - s.indentRight))
            m_drag = Drag::RightIndent;
    } else if (y < h * 0.35 && near(s.left + s.indentLeft + s.indentFirst)) {
        m_drag = Drag::FirstIndent;
    }
    if (m_drag == Drag::None && near(s.left))
        m_drag = Drag::LeftMargin;
    else if (m_drag == Drag::None && near(s.right))
        m_drag = Drag::RightMargin;
    else if (m_drag == Drag::None && x > s.x(s.left) && x < s.x(s.right))
        m_drag = Drag::NewTab;
    // Freezing the Scale keeps the release's arithmetic consistent with what the preview showed.
    m_dragScale = s;
    m_dragTwips = s.twips(x);
    update();
}

void WpRuler::mouseMoveEvent(QMouseEvent *event)
{
    // Mouse tracking is on, so this also runs on plain hover; the cursor is reset to an arrow.
    if (m_drag == Drag::None) {
        setCursor(Qt::ArrowCursor);
        return QWidget::mouseMoveEvent(event);
    }
    const double t = m_dragScale.twips(event->position().x());
    if (m_drag == Drag::Tab) {
        const double y = event->position().y();
        // Dragging a tab stop more than 10 pixels above or below the ruler marks it for removal;
        // moving back onto the ruler undoes that.
        m_dragOff = y < -10 || y > height() + 10;
    }
    // m_moved becomes true once the pointer is at least a pixel from the last recorded position
    // and then stays true, so a plain click changes no margin, indent or existing tab.
    m_moved = m_moved || std::abs(t - m_dragTwips) * m_dragScale.pixelsPerTwip >= 1;
    // The marker is clamped to the paper, 0 to paperWidth twips.
    m_dragTwips = qBound(0.0, t, m_dragScale.paperWidth);
    update();
}

void WpRuler::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_drag == Drag::None)
        return QWidget::mouseReleaseEvent(event);
    // Running the move handler first makes the release position count; m_drag is cleared before
    // the setters so repaints during them use the live scale.
    mouseMoveEvent(event);
    const Scale s = m_dragScale;
    const Drag drag = m_drag;
    m_drag = Drag::None;
    const double at = m_dragTwips;
    switch (drag) {
    case Drag::LeftMargin:
        if (m_moved)
            setMargins(snap(at), int(std::lround(s.paperWidth - s.right)));
        break;
    case Drag::RightMargin:
        if (m_moved)
            setMargins(int(std::lround(s.left)), snap(s.paperWidth - at));
        break;
    case Drag::FirstIndent:
        if (m_moved)
            setIndents(s.indentLeft, snap(at - s.left) - s.indentLeft, s.indentRight);
        break;
    case Drag::LeftIndent:
        if (m_moved)
            setIndents(snap(at - s.left), s.indentFirst, s.indentRight);
        break;
    case Drag::RightIndent:
        if (m_moved)
            setIndents(s.indentLeft, s.indentFirst, snap(s.right - at));
        break;
    case Drag::Tab:
        if (m_dragOff)
            removeTab(m_dragTab);
        else if (m_moved)
            moveTab(m_dragTab, snap(at - s.left));
        break;
    case Drag::NewTab:
        // A new tab is added on click without movement, but only if the release is strictly
        // between the margins.
        if (at > s.left && at < s.right)
            addTab(snap(at - s.left));
        break;
    case Drag::None:
        break;
    }
    m_dragOff = false;
    update();
}

bool WpRuler::setMargins(int left, int right)
{
    if (!m_view || m_view->isReadOnly())
        return false;
    const Scale s = scale();
    if (s.page < 0)
        return false;
    // Negative margins are clamped to 0, and the change is refused when the text would be narrower
    // than MinText; paper 11906 with margins 5000 and 6500 leaves 406 and is refused.
    left = qMax(0, left);
    right = qMax(0, right);
    if (s.paperWidth - left - right < MinText)
        return false;
    WpRichText *rt = m_view->richText();
    WpDocument &doc = rt->document();
    // Section id 0 never matches, which makes the edit fall through to the document's page format.
    const int sectionId = rt->layout().sectionIdOfPage(s.page);
    WpPageFormat *format = &doc.pageFormat;
    WpSection *section = nullptr;
    for (WpSection &sec : doc.sections)
        if (sectionId != 0 && sec.id == sectionId)
            section = &sec;
    // a section that did not define its margins takes the document's before changing them
    const WpPageFormat &own =
        section && section->pageFormat.defines(WpPageFormat::Margins) ? section->pageFormat : doc.pageFormat;
    // Starting from the section's format but copying all six margins from whichever format defines
    // them means a section gaining the Margins flag keeps the effective top, bottom, header and
    // footer values.
    WpPageFormat changed = section ? section->pageFormat : doc.pageFormat;
    changed.marginLeft = own.marginLeft;
    changed.marginRight = own.marginRight;
    changed.marginTop = own.marginTop;
    changed.marginBottom = own.marginBottom;
    changed.marginHeader = own.marginHeader;
    changed.marginFooter = own.marginFooter;
    changed.defined |= WpPageFormat::Margins;
    const bool mirror =
        (section && section->pageFormat.defines(WpPageFormat::Mirror) ? section->pageFormat : doc.pageFormat)
            .marginMirror;
    // Pages are counted from 0, so page + 1 is the printed page number; on even pages of a
    // mirrored layout the inside margin lies on the right.
    if (mirror && (s.page + 1) % 2 == 0)
        std::swap(left, right); // on even pages the inside margin is on the right
    changed.marginLeft = left;
    changed.marginRight = right;
    if (section)
        format = &section->pageFormat;
    // An unchanged format returns false before any undo step is recorded.
    if (*format == changed)
        return false;
    // The undo step is recorded before the format is overwritten so it captures the previous
    // margins.
    m_view->editor().recordUndo();
    *format = changed;
    m_view->edited();
    return true;
}

bool WpRuler::setIndents(int left, int first, int right)
{
    if (!m_view || m_view->isReadOnly())
        return false;
    WpAttributeSet set;
    set.set(IndentLeft, left);
    set.set(IndentFirst, first);
    set.set(IndentRight, right);
    const WpAttributeSet now = m_view->editor().paragraphAttributes();
    // Equal indents return false without calling the editor at all.
    if (now.value(IndentLeft) == left && now.value(IndentFirst) == first && now.value(IndentRight) == right)
        return false;
    const bool changed = m_view->editor().setParagraphAttributes(set);
    m_view->edited(changed);
    return changed;
}

bool WpRuler::setTabs(const std::vector<WpTabStop> &tabs)
{
    if (!m_view || m_view->isReadOnly())
        return false;
    WpAttributeSet set;
    // The attribute set passed on carries only the tab list.
    set.tabs() = tabs;
    const bool changed = m_view->editor().setParagraphAttributes(set, {}, true);
    m_view->edited(changed);
    return changed;
}

bool WpRuler::addTab(int position)
{
    std::vector<WpTabStop> tabs = scale().tabs;
    // Negative positions and positions already taken are rejected, keeping stop positions unique.
    if (position < 0 ||
        std::any_of(tabs.begin(), tabs.end(), [&](const WpTabStop &t) { return t.position == position; }))
        return false;
    WpTabStop tab;
    tab.position = position;
    tab.kind = tkLeft;
    // New stops are always left tabs, inserted at their sorted place so the list stays ordered by
    // position.
    tabs.insert(std::lower_bound(tabs.begin(), tabs.end(), position,
                                 [](const WpTabStop &t, int pos) { return t.position < pos; }),
                tab);
    return setTabs(tabs);
}

bool WpRuler::moveTab(int from, int to)
{
    std::vector<WpTabStop> tabs = scale().tabs;
    auto it = std::find_if(tabs.begin(), tabs.end(), [&](const WpTabStop &t) { return t.position == from; });
    if (it == tabs.end() || from == to || to < 0)
        return false;
    WpTabStop tab = *it;
    tabs.erase(it);
    // Any other stop already at the target is dropped, so the moved stop, keeping its kind,
    // replaces it rather than duplicating the position.
    tabs.erase(std::remove_if(tabs.begin(), tabs.end(), [&](const WpTabStop &t) { return t.position == to; }),
               tabs.end());
    tab.position = to;
    tabs.insert(
        std::lower_bound(tabs.begin(), tabs.end(), to, [](const WpTabStop &t, int pos) { return t.position < pos; }),
        tab);
    return setTabs(tabs);
}

bool WpRuler::removeTab(int position)
{
    std::vector<WpTabStop> tabs = scale().tabs;
    auto it = std::find_if(tabs.begin(), tabs.end(), [&](const WpTabStop &t) { return t.position == position; });
    if (it == tabs.end())
        return false;
    tabs.erase(it);
    return setTabs(tabs);
}

} // namespace kv::wp
