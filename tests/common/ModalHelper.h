#pragma once
// Acts on the next modal dialog of type T as soon as it runs (the dialogs block in exec()).
#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace kvtest {

template <class T> void onNextModal(std::function<void(T *)> action)
{
    auto *timer = new QTimer(qApp);
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, action] {
        if (auto *dlg = qobject_cast<T *>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            action(dlg);
        }
    });
    timer->start();
}

// Finds a named child or fails the test with its name.
template <class T> T *child(QWidget *parent, const char *name)
{
    T *w = parent->findChild<T *>(QLatin1String(name));
    if (!w)
        qFatal("missing control %s", name);
    return w;
}

} // namespace kvtest
