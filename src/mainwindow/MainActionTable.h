#pragma once
// The main window's action table: every menu, context-menu item and tool button in the order shown; a new
// command is a new entry here, not new code in the window.
#include "mainwindow/MainAction.h"

#include <QList>

namespace kv {

const QList<MainAction> &mainActionTable();

} // namespace kv
