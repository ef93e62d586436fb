#pragma once
// Whether the program runs with administrator rights: the effective user is root.
namespace kv {

class Privileges
{
public:
    static bool isAdministrator();
};

} // namespace kv
