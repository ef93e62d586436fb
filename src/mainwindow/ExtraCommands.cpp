#include "mainwindow/ExtraCommands.h"

#include "core/KVProg.h"

namespace kv {

void ExtraCommands::mnuDesktopsymbolClick()
{
    CreateProgramShortcut();
}

void ExtraCommands::acHelpInfoExecute()
{
    Prog().ShowAbout(QString());
}

} // namespace kv
