/*
 * Keeps the picture selected in a WpPagedView as a model position (m_pos) plus the page where it
 * was last found (m_page), and handles mouse, key and context-menu input for that picture. Queries
 * go through hasPicture, which checks that a picture still stands at m_pos and clears the
 * selection when none does. On-screen geometry comes from the current page layout, by matching
 * each placed picture's anchor against m_pos. A drag runs in three steps. mousePress records the
 * handle and the starting geometry, mouseMove writes the live geometry straight into the text
 * object, and mouseRelease restores the start and applies the final geometry through WpPictures as
 * one edit.
 */
#include "wp/view/WpPictureSelection.h"

#include "wp/model/WpPictures.h"
#include "wp/render/WpRichText.h"
#include "wp/view/WpPagedView.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

namespace kv::wp {

namespace {

constexpr int HandleSize = 7;   // pixels
constexpr double Smallest = 60; // twips: a picture never gets smaller than this

} // namespace

WpPictureSelection::WpPictureSelection(WpPagedView &view) : m_view(view) {}

// Returns a default-constructed Found when pos is null or no laid-out picture is anchored at pos.
WpPictureSelection::Found WpPictureSelection::find(const WpPosition &pos)
{
    Found found;
    if (pos.isNull())
        return found;
    WpRichText &rt = *m_view.richText();
    const WpPageLayout &layout = rt.layout();
    auto search = [&](int page) {
        for (const WpPlacedPicture &p : layout.pictures(page)) {
            // Pictures without an anchor paragraph are skipped. The others match only when their
            // anchor converts to a position equal to pos.
            if (!p.anchor.paragraph ||
                !(WpEditor::positionOf(rt.document(), p.anchor.part, p.anchor.paragraph, p.anchor.pos) == pos))
                continue;
            found = {page, p.rect, p.freelyPlaced};
            return true;
        }
        return false;
    };
    // m_page is searched first, so when pictures on several pages share the anchor, the one on the
    // page where the picture was picked is used.
    if (m_page >= 0 && m_page < layout.pageCount() && search(m_page))
        return found;
    for (int page = 0; page < layout.pageCount(); ++page)
        if (page != m_page && search(page))
            return found;
    return found;
}

bool WpPictureSelection::hasPicture()
{
    if (m_pos.isNull())
        return false;
    if (!WpPictures::pictureAt(m_view.editor(), m_pos)) {
        // This side effect means any query can drop a stale selection and repaint the viewport.
        clear(); // the document changed under the selection
        return false;
    }
    return true;
}

WpPosition WpPictureSelection::position()
{
    return hasPicture() ? m_pos : WpPosition();
}

bool WpPictureSelection::select(const WpPosition &pos)
{
    if (!WpPictures::pictureAt(m_view.editor(), pos))
        return false;
    m_pos = pos;
    m_page = find(pos).page;
    m_view.viewport()->update();
    return true;
}

void WpPictureSelection::clear()
{
    if (m_pos.isNull())
        return;
    m_pos = {};
    m_page = -1;
    m_handle = None;
    m_view.viewport()->update();
}

QRect WpPictureSelection::toViewport(int page, const QRectF &twips) const
{
    const QWidget *vp = m_view.viewport();
    // Both corners are mapped through global screen positions, so the result follows the view's
    // zoom and scrolling.
    return QRect(vp->mapFromGlobal(m_view.globalPosition(page, twips.topLeft())),
                 vp->mapFromGlobal(m_view.globalPosition(page, twips.bottomRight())));
}

QRect WpPictureSelection::viewportRect()
{
    if (!hasPicture())
        return {};
    const Found f = find(m_pos);
    return f.page < 0 ? QRect() : toViewport(f.page, f.rect);
}

bool WpPictureSelection::pictureUnder(const QPoint &viewportPos, WpPosition *pos, Found *found)
{
    QPointF twips;
    const int page = m_view.pageAt(viewportPos, &twips);
    if (page < 0)
        return false;
    WpRichText &rt = *m_view.richText();
    const std::vector<WpPlacedPicture> pictures = rt.layout().pictures(page);
    // Walking the list in reverse takes the last laid-out picture first, which is the one drawn on
    // top.
    for (auto it = pictures.rbegin(); it != pictures.rend(); ++it) { // the topmost first
        if (!it->anchor.paragraph || !it->rect.contains(twips))
            continue;
        // a picture behind the text is not taken where a field or another text object stands over it
        if (it->behind && rt.hitTest(page, twips).valid)
            continue;
        *pos = WpEditor::positionOf(rt.document(), it->anchor.part, it->anchor.paragraph, it->anchor.pos);
        *found = {page, it->rect, it->freelyPlaced};
        // A matching picture whose anchor maps to a null position ends the search with false.
        // Pictures below it are not tried.
        return !pos->isNull();
    }
    return false;
}

int WpPictureSelection::handleAt(const QPoint &viewportPos)
{
    const QRect r = viewportRect();
    if (r.isEmpty())
        return None;
    // The handles are numbered 0 to 7 clockwise from the top-left corner: 0, 2, 4 and 6 are
    // corners, and 1, 3, 5 and 7 are edge midpoints. dragged() depends on this numbering.
    const QPoint points[8] = {
        r.topLeft(),     QPoint(r.center().x(), r.top()),    r.topRight(),   QPoint(r.right(), r.center().y()),
        r.bottomRight(), QPoint(r.center().x(), r.bottom()), r.bottomLeft(), QPoint(r.left(), r.center().y())};
    // Each handle reacts within HandleSize pixels in both directions, a 15×15 square. On a small
    // frame where the zones overlap, the lower index wins.
    for (int i = 0; i < 8; ++i)
        if (qAbs(viewportPos.x() - points[i].x()) <= HandleSize && qAbs(viewportPos.y() - points[i].y()) <= HandleSize)
            return i;
    return r.contains(viewportPos) ? int(Move) : int(None);
}

QRectF WpPictureSelection::dragged(const QPointF &d, bool keepRatio) const
{
    if (m_handle == Move)
        return m_start.translated(d);
    double l = m_start.left(), t = m_start.top(), r = m_start.right(), b = m_start.bottom();
    // Example: handle 4 (bottom-right) moves the right and bottom edges. Handle 3 moves only the
    // right edge, and handle 1 only the top edge.
    const bool left = m_handle == 0 || m_handle == 6 || m_handle == 7;
    const bool right = m_handle >= 2 && m_handle <= 4;
    const bool top = m_handle <= 2;
    const bool bottom = m_handle >= 4 && m_handle <= 6;
    // Smallest keeps at least 60 twips between opposite edges. A left handle dragged past the
    // right edge stops 60 twips short of it.
    if (left)
        l = qMin(l + d.x(), r - Smallest);
    if (right)
        r = qMax(r + d.x(), l + Smallest);
    if (top)
        t = qMin(t + d.y(), b - Smallest);
    if (bottom)
        b = qMax(b + d.y(), t + Smallest);
    if (keepRatio && m_start.width() > 0 && m_start.height() > 0) {
        const bool horizontal = left || right, vertical = top || bottom;
        double scale = 1;
        // A corner keeps the ratio by the larger stretch. Example: a start of 1000×500 at (0, 0),
        // dragged with handle 4 by (200, 300), gives ratios 1.2 and 1.6. With scale 1.6 the result
        // is (0, 0) to (1600, 800).
        if (horizontal && vertical)
            scale = qMax((r - l) / m_start.width(), (b - t) / m_start.height());
        else
            scale = horizontal ? (r - l) / m_start.width() : (b - t) / m_start.height();
        const double w = m_start.width() * scale, h = m_start.height() * scale;
        // the corner or edge opposite the handle stays where it is
        if (left)
            l = r - w;
        else
            r = l + w;
        if (top)
            t = b - h;
        else
            b = t + h;
    }
    return QRectF(QPointF(l, t), QPointF(r, b));
}

void WpPictureSelection::applyLive(const QRectF &g)
{
    WpTextObject *o = WpPictures::pictureAt(m_view.editor(), m_pos);
    if (!o)
        return;
    // The text object is changed in place without undo. mouseRelease relies on this and puts the
    // start back before the real edit.
    o->relX = qRound(g.x());
    o->relY = qRound(g.y());
    // Width and height never drop below 1 twip after rounding.
    o->width = qMax(1, qRound(g.width()));
    o->height = qMax(1, qRound(g.height()));
    m_view.richText()->reformat();
    m_view.viewport()->update();
}

bool WpPictureSelection::mousePress(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return false;
    const QPoint at = event->position().toPoint();
    // A press outside the current frame and its handles falls through to picking whichever picture
    // lies under the point.
    int handle = hasPicture() ? handleAt(at) : int(None);
    if (handle == None) {
        WpPosition pos;
        Found found;
        if (!pictureUnder(at, &pos, &found)) {
            clear();
            return false;
        }
        m_pos = pos;
        m_page = found.page;
        handle = Move;
        m_view.viewport()->update();
    }
    const WpTextObject *o = WpPictures::pictureAt(m_view.editor(), m_pos);
    if (!o)
        return false;
    // pictures in the text move with the text: only their handles do something
    m_handle = handle == Move && !WpPictures::isFreelyPlaced(*o) ? int(None) : handle;
    m_pressAt = at;
    m_start = QRectF(o->relX, o->relY, o->width, o->height);
    m_moved = false;
    return true;
}

bool WpPictureSelection::mouseMove(QMouseEvent *event)
{
    if (m_handle == None || !(event->buttons() & Qt::LeftButton) || !hasPicture())
        return false;
    // pixels to twips at the view's zoom
    const QPoint origin = m_view.globalPosition(qMax(0, m_page), QPointF(0, 0));
    const QPoint inch = m_view.globalPosition(qMax(0, m_page), QPointF(1440, 1440)) - origin;
    if (inch.x() <= 0 || inch.y() <= 0)
        return true;
    const QPoint px = event->position().toPoint() - m_pressAt;
    // Example: if 1440 twips span 96 pixels, a 48-pixel move becomes 720 twips.
    const QPointF delta(px.x() * 1440.0 / inch.x(), px.y() * 1440.0 / inch.y());
    // Shift keeps the ratio only for this move. m_alwaysKeepRatio keeps it for every move.
    applyLive(dragged(delta, m_alwaysKeepRatio || (event->modifiers() & Qt::ShiftModifier)));
    m_moved = true;
    return true;
}

bool WpPictureSelection::mouseRelease(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || m_pos.isNull())
        return false;
    // Only a drag that actually moved writes a change. A plain click just ends the drag state.
    if (m_handle != None && m_moved && hasPicture()) {
        const WpTextObject *o = WpPictures::pictureAt(m_view.editor(), m_pos);
        const QRectF final(o->relX, o->relY, o->width, o->height);
        applyLive(m_start); // back to where it was, so that the change is one undo step
        // setGeometry's result decides whether edited() reports a document change.
        m_view.edited(WpPictures::setGeometry(m_view.editor(), m_pos, final));
    }
    m_handle = None;
    m_moved = false;
    return true;
}

bool WpPictureSelection::keyPress(QKeyEvent *event)
{
    if (!hasPicture())
        return false;
    if (event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace) {
        removePicture();
        return true;
    }
    if (event->key() == Qt::Key_Escape) {
        clear();
        return true;
    }
    // Any other non-modifier key drops the selection and returns false, so the view still handles
    // the key (for example, typing at the caret).
    if (event->key() != Qt::Key_Shift && event->key() != Qt::Key_Control && event->key() != Qt::Key_Alt)
        clear();
    return false;
}

void WpPictureSelection::addActions(QMenu *menu)
{
    if (!hasPicture())
        return;
    const WpTextObject *o = WpPictures::pictureAt(m_view.editor(), m_pos);
    // Only freely placed pictures get the behind/in-front entry. Every selected picture gets the
    // delete entry.
    if (WpPictures::isFreelyPlaced(*o)) {
        const QString text =
            WpPictures::isBehindText(*o) ? QStringLiteral("Vor dem Text") : QStringLiteral("Hinter dem Text");
        // The lambdas capture this, so the selection must outlive the menu. Using the menu as
        // context disconnects them when the menu is deleted.
        QObject::connect(menu->addAction(text), &QAction::triggered, menu, [this] { toggleBehindText(); });
    }
    QObject::connect(menu->addAction(QStringLiteral("Bild löschen")), &QAction::triggered, menu,
                     [this] { removePicture(); });
}

bool WpPictureSelection::popupMenu(const QPoint &viewportPos, const QPoint &globalPos)
{
    WpPosition pos;
    Found found;
    if (!pictureUnder(viewportPos, &pos, &found))
        return false;
    m_pos = pos;
    m_page = found.page;
    m_view.viewport()->update();
    // The menu is parented to the view and deletes itself on close, so nothing else owns it.
    auto *menu = new QMenu(&m_view);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    addActions(menu);
    menu->popup(globalPos);
    return true;
}

bool WpPictureSelection::contextMenu(QContextMenuEvent *event)
{
    return popupMenu(event->pos(), event->globalPos());
}

bool WpPictureSelection::toggleBehindText()
{
    if (!hasPicture())
        return false;
    const WpTextObject *o = WpPictures::pictureAt(m_view.editor(), m_pos);
    // The new state is the opposite of the current one. Whether anything changed comes from
    // setBehindText.
    const bool changed = WpPictures::setBehindText(m_view.editor(), m_pos, !WpPictures::isBehindText(*o));
    m_view.edited(changed);
    return changed;
}

bool WpPictureSelection::removePicture()
{
    if (!hasPicture())
        return false;
    const bool changed = WpPictures::remove(m_view.editor(), m_pos);
    // The selection is cleared before edited(), so the repaint after the edit no longer tries to
    // frame the removed picture.
    clear();
    m_view.edited(changed);
    return changed;
}

void WpPictureSelection::paint(QPainter &painter)
{
    const QRect r = viewportRect();
    if (r.isEmpty())
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(0, 90, 200), 1, Qt::DashLine));
    painter.drawRect(r);
    painter.setPen(QColor(0, 90, 200));
    painter.setBrush(Qt::white);
    const QPoint points[8] = {
        r.topLeft(),     QPoint(r.center().x(), r.top()),    r.topRight(),   QPoint(r.right(), r.center().y()),
        r.bottomRight(), QPoint(r.center().x(), r.bottom()), r.bottomLeft(), QPoint(r.left(), r.center().y())};
    // The handles are drawn as HandleSize squares centred on the same eight points handleAt tests.
    // Their hit zone is about twice as wide as the drawn square.
    for (const QPoint &p : points)
        painter.drawRect(QRect(p.x() - HandleSize / 2, p.y() - HandleSize / 2, HandleSize, HandleSize));
    painter.restore();
}

} // namespace kv::wp
