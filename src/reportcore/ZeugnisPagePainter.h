#pragma once
// What the report preview paints on every page before the text: the background picture of the document
// variable "HG", the page frames "RM" and "RM4" and the stamps for interim reports and report copies.
// Positions in tenths of a millimetre from the page edges, converted like the word processor does.
#include "wp/render/WpMetafile.h"

#include <QImage>
#include <QRect>
#include <QString>

class QPainter;

namespace kv {

namespace wp {
class WpDocument;
}

// Length in centimetres to device pixels: twips rounded, then scaled by the resolution (rounded).
int CmToDeviceX(double cm, int xRes);
int CmToDeviceY(double cm, int yRes);
// a * b / c rounded to the nearest integer (halves away from zero), 0 for c = 0.
int MulDiv(int a, int b, int c);

struct ZeugnisPageDecoration
{
    QString hg;         // "HG": file;X;Y;B;H
    QString rm;         // "RM": margin
    QString rm4;        // "RM4": left;top;right;bottom
    QString formFolder; // folder of the report form (the background picture's folder)
    bool zwischenzeugnis = false;
    bool zeugniskopie = false;
    // The background picture as read by ZeugnisPagePainter::readBackground, for a run of many pages; until
    // then every page looks the file up afresh (an editor may change it between two pages).
    bool backgroundRead = false;
    wp::WpMetafile backgroundMetafile;
    QImage backgroundImage;
};

class ZeugnisPagePainter
{
public:
    // The decoration of a report: "HG", "RM" and "RM4" of its document, the background picture beside the
    // form file, and the stamps asked for.
    static ZeugnisPageDecoration decorationOf(const wp::WpDocument &report, const QString &formFile,
                                              bool zwischenzeugnis, bool zeugniskopie);
    // Reads the background picture into the decoration once, so that painting its pages touches no file.
    // `asStored`: a bitmap keeps the format of its file (a PDF embeds a bitmap of few colours as it is) and
    // is not kept in the picture cache.
    static void readBackground(ZeugnisPageDecoration &d, bool asStored = false);
    // Paints the decoration of one page; pageRect in device pixels at xRes/yRes pixels per inch.
    static void paint(QPainter &painter, const QRect &pageRect, int xRes, int yRes, const ZeugnisPageDecoration &d);
    // The background picture file named by "HG", looked up in the form's folder without regard to case;
    // empty when missing or when the name leaves the folder.
    static QString backgroundFile(const QString &hg, const QString &formFolder);
    // The stamp pictures: black on white, a rounded frame with the word written from bottom to top.
    static const QImage &zwischenzeugnisStamp();
    static const QImage &zeugniskopieStamp();
};

} // namespace kv
