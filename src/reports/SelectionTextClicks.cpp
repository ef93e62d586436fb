#include "reports/SelectionTextClicks.h"

#include "reportcore/KVWPT.h"
#include "wp/model/WpEditor.h"

#include <QMenu>
#include <QScrollBar>
#include <QTimer>

namespace kv {

using namespace kv::wp;

SelectionTextClicks::SelectionTextClicks(WpPagedView *view, WpRichText &rt, QTimer *timer, QMenu *popup,
                                         QObject *parent)
    : QObject(parent), m_view(view), m_rt(rt), m_timer(timer), m_popup(popup)
{
    connect(m_timer, &QTimer::timeout, this, &SelectionTextClicks::showPopup);
}

void SelectionTextClicks::pressed(const WpHit &hit)
{
    m_clicked.reset();
    if (!hit.valid)
        return;
    WpTextObject *o = hit.anchor.object();
    if (!o)
        return;
    if (o->name == QLatin1String("FORMCHECKBOX")) {
        m_view->editor().recordUndo(); // the toggle can be undone like an edit
        WpChar &c = hit.anchor.paragraph->chars[size_t(hit.anchor.pos)];
        c.object->params = ToggledCheckboxParam(c.object->params);
        // the page stays where it is: the box is under the mouse, and the caret follows the press onto it; showing
        // the caret where it stood before scrolled the box away from the mouse
        const int x = m_view->horizontalScrollBar()->value(), y = m_view->verticalScrollBar()->value();
        m_view->edited();
        m_view->horizontalScrollBar()->setValue(x);
        m_view->verticalScrollBar()->setValue(y);
        return;
    }
    if (o->type == wpobjHyperlink && o->isOpening()) {
        m_clicked = hit;
        m_timer->start();
    }
}

void SelectionTextClicks::showPopup()
{
    m_timer->stop();
    if (!m_clicked)
        return;
    const WpHit hit = *m_clicked;
    int page = m_view->currentPage();
    for (int i = 0; i < m_rt.pageCount(); ++i) {
        // the page of the object: the one whose hit test finds it again
        const WpHit again = m_rt.hitTest(i, hit.rect.center());
        if (again.valid && again.anchor.paragraph == hit.anchor.paragraph && again.anchor.pos == hit.anchor.pos) {
            page = i;
            break;
        }
    }
    const QPoint pos = m_view->globalPosition(page, hit.rect.bottomLeft());
    m_popup->clear();
    for (const QString &item : SplitCommaText(hit.anchor.object()->source)) {
        // manual hot keys: an ampersand is shown as it is
        QAction *a = m_popup->addAction(QString(item).replace(QLatin1Char('&'), QLatin1String("&&")));
        connect(a, &QAction::triggered, this, [this, item]() { choose(item); });
    }
    if (!m_popup->isEmpty())
        m_popup->popup(pos);
}

void SelectionTextClicks::choose(const QString &caption)
{
    if (!m_clicked)
        return;
    const WpObjectAnchor anchor = m_clicked->anchor;
    m_clicked.reset();
    WpEditor &editor = m_view->editor();
    const WpPosition object = WpEditor::positionOf(m_rt.document(), anchor.part, anchor.paragraph, anchor.pos);
    m_view->edited(!object.isNull() && editor.replaceObjectText(object, caption));
}

} // namespace kv
