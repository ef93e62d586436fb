#pragma once
// Paints prepared pages: one function for the screen, the printer and PDF, so that they cannot disagree.
#include "report/FrPreparedReport.h"

class QIODevice;
class QPagedPaintDevice;
class QPainter;

namespace kv::report {

class FrPainter
{
public:
    // Paints page `page` with its top left corner at the painter's origin; `scale` is the number of device
    // pixels per pixel at 96 dpi (the device's resolution / 96, times the zoom on screen).
    static void paintPage(QPainter &painter, const FrPreparedPage &page, double scale);
    // Paints pages `from` to `to` (from 0, both included) onto a printer or other paged device of `resolution`
    // dots per inch, each page in its own paper size. False when the device refused a page or the end.
    static bool printPages(QPagedPaintDevice &device, int resolution, const FrPreparedReport &report, int from, int to);
    // Writes every page as PDF to `device` (fonts embedded, every picture once). False when nothing could be
    // written.
    static bool writePdf(const FrPreparedReport &report, QIODevice *device, const QString &title,
                         const QString &creator);
    // The same into a file, written atomically; `reason` gets the German reason of a failure.
    static bool writePdfFile(const FrPreparedReport &report, const QString &fileName, const QString &title,
                             const QString &creator, QString *reason = nullptr);
};

} // namespace kv::report
