#pragma once
// The current printer as the form editor's printable-area guide needs it: its name and the margins of the
// paper it cannot print on, in centimetres.
#include <QString>

namespace kv {

struct PrinterMargins
{
    double left = 0;
    double right = 0;
    double top = 0;
    double bottom = 0;
};

// The name of the current (default) printer; empty when no printer is installed.
QString GetDefaultPrinterName();
// The non-printable margins of the current printer in cm (left, right, top, bottom); all 0 without a printer.
void GetPrinterMargins(double &left, double &right, double &top, double &bottom);
PrinterMargins GetPrinterMargins();

} // namespace kv
