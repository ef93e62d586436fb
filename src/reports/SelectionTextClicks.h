#pragma once
// Clicks on the text objects of a report page, shared by the form editor and the report preview: a check box
// toggles, a selection text pops up its comma-separated choices and a choice replaces the text.
#include "wp/view/WpPagedView.h"

#include <QObject>
#include <optional>

class QMenu;
class QTimer;

namespace kv {

class SelectionTextClicks : public QObject
{
    Q_OBJECT
public:
    // Borrows the window's view, document, timer and popup menu; the timer's timeout shows the popup.
    SelectionTextClicks(wp::WpPagedView *view, wp::WpRichText &rt, QTimer *timer, QMenu *popup, QObject *parent);

    // A left press on the view: toggles a check box (one undo step) or remembers a selection text and starts
    // the timer, so that the popup opens after the mouse button is up.
    void pressed(const wp::WpHit &hit);
    // Opens the popup of the remembered selection text under it, on the page that shows it.
    void showPopup();
    // Replaces the remembered selection text's text by the chosen item.
    void choose(const QString &caption);
    // Drops the remembered selection text (its place in the document is gone).
    void forget() { m_clicked.reset(); }

private:
    wp::WpPagedView *m_view;
    wp::WpRichText &m_rt;
    QTimer *m_timer;
    QMenu *m_popup;
    std::optional<wp::WpHit> m_clicked; // ClickedObject
};

} // namespace kv
