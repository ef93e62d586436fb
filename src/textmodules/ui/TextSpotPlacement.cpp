#include "textmodules/ui/TextSpotPlacement.h"

#include <QDialog>
#include <QScreen>
#include <QTextCursor>
#include <QTextEdit>

namespace kv {

void keepTextInSight(QDialog *dialog, const QTextEdit *edit, int from, int to)
{
    if (!dialog || !edit || !dialog->isVisible() || from < 0)
        return;
    QTextCursor start(edit->document());
    start.setPosition(from);
    QTextCursor end(edit->document());
    end.setPosition(qMax(from, to));
    const QRect local = edit->cursorRect(start).united(edit->cursorRect(end));
    const QRect spot(edit->viewport()->mapToGlobal(local.topLeft()), local.size());
    const QRect frame = dialog->frameGeometry();
    constexpr int Gap = 12;
    if (!frame.intersects(spot.adjusted(-Gap, -Gap, Gap, Gap)))
        return;
    const QScreen *screen = dialog->screen();
    const QRect avail = screen ? screen->availableGeometry() : QRect(0, 0, 100000, 100000);
    int y = spot.bottom() + Gap;
    if (y + frame.height() > avail.bottom() && spot.top() - Gap - frame.height() >= avail.top())
        y = spot.top() - Gap - frame.height();
    dialog->move(dialog->pos() + QPoint(0, y - frame.top()));
}

} // namespace kv
