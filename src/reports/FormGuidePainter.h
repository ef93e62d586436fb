#pragma once
// The guides the report form editor paints on its pages: fold and punch marks ("FLZMK"), the address window of
// the first page ("ADF"), a note line ("Vorschrift") and the printer's printable area. Only the fold marks go to
// print; the others are screen aids.
#include "platform/print/kvprint.h"

#include <QRect>
#include <QString>

class QPainter;

namespace kv {

struct FormGuides
{
    QString flzmk;       // "FLZMK": first;second fold mark in cm from the top
    QString adf;         // "ADF": left;top of the address window in cm
    QString vorschrift;  // "Vorschrift": the note line
    double footerCm = 0; // the document's footer margin
    bool landscape = false;
    PrinterMargins margins;
    QString printerName;
};

class FormGuidePainter
{
public:
    // Paints the guides of one page (page from 0); pageRect in device pixels at xRes/yRes pixels per inch.
    static void paint(QPainter &painter, const QRect &pageRect, int xRes, int yRes, int page, bool onScreen,
                      const FormGuides &guides);
    // Whether the printable area is shown: the printer's bottom margin reaches into the footer margin.
    static bool showsPrintableArea(double bottomMarginCm, double footerCm);
    // Field `index` (from 0) of a ";"-separated value as a number in the regional format; `fallback` when
    // missing or not a number.
    static double field(const QString &value, int index, double fallback);
};

} // namespace kv
