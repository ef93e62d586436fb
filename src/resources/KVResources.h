#pragma once
// Registers the program's built-in resources (icons, templates, list archives, help texts).
// Built-in data files are found below ":/dbdata/", the program icon is ":/icons/kvx-zensoria.png".
namespace kv {

void InitResources();

} // namespace kv
