#pragma once
// The report being printed (one instance: kv::Zeugnis()); holds the school year and half-year of today.
#include <QString>

namespace kv {

class TKVZeugnis
{
public:
    TKVZeugnis();
    // School year and half-year of today.
    void Clear();

    QString Schuljahr;
    int Halbjahr = 0;
};

} // namespace kv
