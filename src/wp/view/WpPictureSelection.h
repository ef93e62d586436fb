#pragma once
// The picture selected in a paged view: a click selects a picture and shows its handles, dragging moves a
// freely placed picture, the handles resize it (Shift keeps its proportions), Delete removes it. Every
// change is one undo step of the view's editor; while the mouse moves the picture follows at once.
#include "wp/model/WpEditor.h"

#include <QPointF>
#include <QRect>
#include <QRectF>

class QContextMenuEvent;
class QKeyEvent;
class QMenu;
class QMouseEvent;
class QPainter;

namespace kv::wp {

class WpPagedView;

class WpPictureSelection
{
public:
    explicit WpPictureSelection(WpPagedView &view);

    bool hasPicture();
    // Model position of the selected picture (null when none is selected).
    WpPosition position();
    bool select(const WpPosition &pos);
    void clear();
    // The selected picture's rectangle in viewport coordinates (empty when it is not shown).
    QRect viewportRect();

    // Event hooks of the view; true when the event was about a picture and is done.
    bool mousePress(QMouseEvent *event);
    bool mouseMove(QMouseEvent *event);
    bool mouseRelease(QMouseEvent *event);
    bool keyPress(QKeyEvent *event);
    bool contextMenu(QContextMenuEvent *event);
    // Handles of the selected picture, painted over the pages (viewport coordinates).
    void paint(QPainter &painter);

    // Menu items for the selected picture: "Hinter dem Text" or "Vor dem Text", and "Bild löschen".
    void addActions(QMenu *menu);
    // Selects the picture under a viewport point and opens a menu of these items at the screen point;
    // false when no picture is there.
    bool popupMenu(const QPoint &viewportPos, const QPoint &globalPos);
    bool toggleBehindText();
    bool removePicture();

    // When set, the handles always keep the picture's proportions (as Shift does otherwise).
    void setAlwaysKeepRatio(bool on) { m_alwaysKeepRatio = on; }
    bool alwaysKeepRatio() const { return m_alwaysKeepRatio; }

private:
    enum Handle { None = -1, Move = 8 }; // 0..7: the handles clockwise from the top-left corner
    struct Found
    {
        int page = -1;
        QRectF rect; // twips on the page
        bool freelyPlaced = false;
    };
    Found find(const WpPosition &pos);
    bool pictureUnder(const QPoint &viewportPos, WpPosition *pos, Found *found);
    QRect toViewport(int page, const QRectF &twips) const;
    int handleAt(const QPoint &viewportPos);
    // The picture's rectangle (offset and size in the model's terms) after dragging by `delta` twips.
    QRectF dragged(const QPointF &delta, bool keepRatio) const;
    void applyLive(const QRectF &geometry);

    WpPagedView &m_view;
    WpPosition m_pos;
    int m_page = -1;
    // dragging
    int m_handle = None;
    QPoint m_pressAt;
    QRectF m_start; // relX, relY, width, height when the drag began
    bool m_moved = false;
    bool m_alwaysKeepRatio = false;
};

} // namespace kv::wp
