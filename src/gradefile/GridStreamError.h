#pragma once
// The error a grid-file reader raises for data that does not fit the format; message is German, for the user.
#include <QString>

namespace kv {

struct GridStreamError
{
    QString message;
};

} // namespace kv
