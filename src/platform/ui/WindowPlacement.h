#pragma once
// Saving and restoring where a window stands: its saveGeometry() bytes under its object name (the class
// name when it has none), kept by whatever store the caller passes, and pulled back onto the screen.
#include <QByteArray>
#include <QRect>
#include <QString>

#include <functional>

class QWidget;

namespace kv {

QString WindowPlacementName(const QWidget *form);
void SaveWindowPlacement(QWidget *form, const std::function<void(const QString &, const QByteArray &)> &write);
void RestoreWindowPlacement(QWidget *form, const std::function<QByteArray(const QString &)> &read);
// Pulls a window rectangle back onto the screen area (left/top outside -> 0, too wide -> full width at 0,0).
QRect PullOntoScreen(const QRect &window, const QRect &screen);

} // namespace kv
