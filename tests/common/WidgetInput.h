#pragma once
// Mouse and key input sent straight to a widget, for the windows that are worked with the mouse.
#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

namespace kvtest {

inline void mouseEvent(QWidget *w, QEvent::Type type, Qt::MouseButton button, Qt::KeyboardModifiers modifiers,
                       const QPoint &at)
{
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton
                                     : type == QEvent::MouseMove        ? Qt::MouseButtons(Qt::LeftButton)
                                                                        : Qt::MouseButtons(button);
    QMouseEvent event(type, QPointF(at), w->mapToGlobal(QPointF(at)), type == QEvent::MouseMove ? Qt::NoButton : button,
                      buttons, modifiers);
    QApplication::sendEvent(w, &event);
}

inline void mousePress(QWidget *w, Qt::MouseButton b, Qt::KeyboardModifiers m, const QPoint &at)
{
    mouseEvent(w, QEvent::MouseButtonPress, b, m, at);
}

inline void mouseMove(QWidget *w, const QPoint &at)
{
    mouseEvent(w, QEvent::MouseMove, Qt::NoButton, {}, at);
}

inline void mouseRelease(QWidget *w, Qt::MouseButton b, Qt::KeyboardModifiers m, const QPoint &at)
{
    mouseEvent(w, QEvent::MouseButtonRelease, b, m, at);
}

inline void mouseClick(QWidget *w, Qt::MouseButton b, Qt::KeyboardModifiers m, const QPoint &at)
{
    mousePress(w, b, m, at);
    mouseRelease(w, b, m, at);
}

inline void mouseDClick(QWidget *w, Qt::MouseButton b, Qt::KeyboardModifiers m, const QPoint &at)
{
    mouseClick(w, b, m, at);
    mouseEvent(w, QEvent::MouseButtonDblClick, b, m, at);
    mouseRelease(w, b, m, at);
}

inline void keyClick(QWidget *w, int key, Qt::KeyboardModifiers m = {})
{
    QKeyEvent press(QEvent::KeyPress, key, m);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, key, m);
    QApplication::sendEvent(w, &release);
}

// A right click as the mouse gives it: press, release, then the context-menu event to the widget under it.
inline void rightClick(QWidget *w, const QPoint &at)
{
    mouseClick(w, Qt::RightButton, {}, at);
    QContextMenuEvent menu(QContextMenuEvent::Mouse, at, w->mapToGlobal(at));
    QApplication::sendEvent(w, &menu);
}

} // namespace kvtest
