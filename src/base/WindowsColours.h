#pragma once
// The named Windows colours and system colours (high byte FF, low byte the system colour index) as the
// program's files write them: the grid file's cell colours and the text format's colour attributes.
#include <QtGlobal>

#include <span>

namespace kv {

struct WindowsColour
{
    const char *name;
    quint32 value;
};

std::span<const WindowsColour> windowsColours();

} // namespace kv
