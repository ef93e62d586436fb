#pragma once
// A choice box or number box that the mouse wheel changes only once it has the keyboard, as on the desktop the
// program comes from: turning the wheel over a dialog no longer changes a choice the user never touched.
class QWidget;

namespace kv {

void wheelOnlyWithFocus(QWidget *box);

} // namespace kv
