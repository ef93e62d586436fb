#pragma once
// The main window's extras and help commands: the desktop symbol and the program information.
#include "mainwindow/CommandArea.h"

namespace kv {

class ExtraCommands : public CommandArea
{
public:
    using CommandArea::CommandArea;

    void mnuDesktopsymbolClick();
    void acHelpInfoExecute();
};

} // namespace kv
