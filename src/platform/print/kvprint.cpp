#include "platform/print/kvprint.h"

#include <QPageLayout>
#include <QPrinter>
#include <QPrinterInfo>

namespace kv {

QString GetDefaultPrinterName()
{
    return QPrinterInfo::defaultPrinterName();
}

void GetPrinterMargins(double &left, double &right, double &top, double &bottom)
{
    left = right = top = bottom = 0;
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull())
        return;
    QPrinter printer(info, QPrinter::HighResolution);
    // the paper and the part of it the device can reach, both in device pixels
    const QRect paper = printer.paperRect(QPrinter::DevicePixel).toRect();
    const QRect printable = printer.pageRect(QPrinter::DevicePixel).toRect();
    const double dpiX = printer.logicalDpiX() > 0 ? printer.logicalDpiX() : 600;
    const double dpiY = printer.logicalDpiY() > 0 ? printer.logicalDpiY() : 600;
    left = (printable.left() - paper.left()) / dpiX * 2.54;
    top = (printable.top() - paper.top()) / dpiY * 2.54;
    right = paper.width() / dpiX * 2.54 - printable.width() / dpiX * 2.54 - left;
    bottom = paper.height() / dpiY * 2.54 - printable.height() / dpiY * 2.54 - top;
}

PrinterMargins GetPrinterMargins()
{
    PrinterMargins m;
    GetPrinterMargins(m.left, m.right, m.top, m.bottom);
    return m;
}

} // namespace kv
