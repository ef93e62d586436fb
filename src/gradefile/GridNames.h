#pragma once
// The name tables of grid files: colour names with their values, and the member names of the enumerations
// and sets that cell property and cell graphic records carry (each list in ordinal order).
#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace kv {

class GridNames
{
public:
    // Colour value of a colour name (letter case ignored); false when the name is not in the table.
    static bool colourFromName(const QString &name, qint32 *value);
    // Name of a colour value, or an empty text when the value has none.
    static QString colourName(qint32 value);

    static const QStringList &alignments();         // taLeftJustify ...
    static const QStringList &brushStyles();        // bsSolid ...
    static const QStringList &editors();            // edNormal ... edMaskEditBtn (49)
    static const QStringList &gradientDirections(); // GradientVertical, GradientHorizontal
    static const QStringList &verticalAlignments(); // vtaTop ...
    static const QStringList &fontStyles();         // fsBold ...
    static const QStringList &cellTypes();          // ctBitmap ... ctVirtButton (35)
    static const QStringList &graphicVAligns();     // vaTop ...
    static const QStringList &graphicHAligns();     // haLeft ...
    static const QStringList &checkBoxStates();     // cbUnchecked ...
};

} // namespace kv
