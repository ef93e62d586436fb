#include "platform/ui/WindowPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace kv {

QString WindowPlacementName(const QWidget *form)
{
    const QString n = form->objectName();
    return n.isEmpty() ? QString::fromLatin1(form->metaObject()->className()) : n;
}

void SaveWindowPlacement(QWidget *form, const std::function<void(const QString &, const QByteArray &)> &write)
{
    if (form && write)
        write(WindowPlacementName(form), form->saveGeometry());
}

QRect PullOntoScreen(const QRect &window, const QRect &screen)
{
    QRect r = window;
    const int relLeft = r.left() - screen.left();
    const int relTop = r.top() - screen.top();
    if (relLeft < 0 || relLeft > screen.width())
        r.moveLeft(screen.left());
    if (relTop < 0 || relTop > screen.height())
        r.moveTop(screen.top());
    if (r.width() < 0 || r.width() > screen.width()) {
        r.moveTopLeft(screen.topLeft());
        r.setWidth(screen.width());
    }
    return r;
}

void RestoreWindowPlacement(QWidget *form, const std::function<QByteArray(const QString &)> &read)
{
    if (!form || !read)
        return;
    const QByteArray geometry = read(WindowPlacementName(form));
    if (!geometry.isEmpty())
        form->restoreGeometry(geometry);
    QScreen *screen = form->screen() ? form->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect fixed = PullOntoScreen(form->geometry(), screen->availableGeometry());
    if (fixed != form->geometry())
        form->setGeometry(fixed);
}

} // namespace kv
