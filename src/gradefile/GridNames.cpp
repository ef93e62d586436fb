#include "gradefile/GridNames.h"

#include "base/WindowsColours.h"

#include <QHash>

namespace kv {

namespace {

struct ColourMaps
{
    QHash<QString, qint32> byName;
    QHash<qint32, QString> byValue;
    ColourMaps()
    {
        for (const auto &e : windowsColours()) {
            byName.insert(QString::fromLatin1(e.name).toLower(), qint32(e.value));
            if (!byValue.contains(qint32(e.value)))
                byValue.insert(qint32(e.value), QLatin1String(e.name));
        }
        // Garbled spellings of the two "Light" system colours seen in old notes are read, never written:
        // the grid streaming reader only knows the real identifiers.
        byName.insert(QStringLiteral("clhotduzod"), qint32(0xFF00001A));
        byName.insert(QStringLiteral("cl3dduzod"), qint32(0xFF000016));
    }
};

const ColourMaps &maps()
{
    static const ColourMaps m;
    return m;
}

QStringList split(const char *names)
{
    return QString::fromLatin1(names).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

} // namespace

bool GridNames::colourFromName(const QString &name, qint32 *value)
{
    const auto it = maps().byName.constFind(name.toLower());
    if (it == maps().byName.constEnd())
        return false;
    *value = it.value();
    return true;
}

QString GridNames::colourName(qint32 value)
{
    return maps().byValue.value(value);
}

const QStringList &GridNames::alignments()
{
    static const QStringList l = split("taLeftJustify taRightJustify taCenter");
    return l;
}

const QStringList &GridNames::brushStyles()
{
    static const QStringList l = split("bsSolid bsClear bsHorizontal bsVertical bsFDiagonal bsBDiagonal bsCross "
                                       "bsDiagCross");
    return l;
}

const QStringList &GridNames::editors()
{
    static const QStringList l =
        split("edNormal edSpinEdit edComboEdit edComboList edEditBtn edCheckBox edDateEdit edDateEditUpDown edTimeEdit "
              "edButton edDataCheckBox edNumeric edPositiveNumeric edFloat edCapital edMixedCase edPassword "
              "edUnitEditBtn edLowerCase edUpperCase edFloatSpinEdit edTimeSpinEdit edDateSpinEdit edNumericEditBtn "
              "edFloatEditBtn edCustom edRichEdit edNone edUniEdit edUniComboEdit edUniComboList edUniEditBtn "
              "edUniMemo edDateTimeEdit edValidChars edTrackbarDropDown edMemoDropDown edCalculatorDropDown "
              "edTimePickerDropDown edDetailDropDown edGridDropDown edColorPickerDropDown edImagePickerDropDown "
              "edAdvGridDropDown edControlDropDown edPositiveFloat edNumericUnitEditBtn edFloatUnitEditBtn "
              "edMaskEditBtn");
    return l;
}

const QStringList &GridNames::gradientDirections()
{
    static const QStringList l = split("GradientVertical GradientHorizontal");
    return l;
}

const QStringList &GridNames::verticalAlignments()
{
    static const QStringList l = split("vtaTop vtaCenter vtaBottom");
    return l;
}

const QStringList &GridNames::fontStyles()
{
    static const QStringList l = split("fsBold fsItalic fsUnderline fsStrikeOut");
    return l;
}

const QStringList &GridNames::cellTypes()
{
    static const QStringList l = split(
        "ctBitmap ctIcon ctNone ctImageList ctCheckBox ctDataCheckBox ctRotated ctDataImage ctNode ctRadio ctEmpty "
        "ctImages ctPicture ctFilePicture ctValue ctProgress ctComment ctButton ctBitButton ctVirtCheckBox "
        "ctRowCheckBox ctProgressPie ctSummary ctRangeIndicator ctXPProgress ctInterface ctScrollbar "
        "ctRadioButton ctBalloon ctShape ctRating ctTriStateCheckBox ctExpand ctDataPicture ctVirtButton");
    return l;
}

const QStringList &GridNames::graphicVAligns()
{
    static const QStringList l = split("vaTop vaBottom vaCenter vaUnderText vaAboveText vaFull");
    return l;
}

const QStringList &GridNames::graphicHAligns()
{
    static const QStringList l = split("haLeft haRight haCenter haBeforeText haAfterText haFull");
    return l;
}

const QStringList &GridNames::checkBoxStates()
{
    static const QStringList l = split("cbUnchecked cbChecked cbGrayed");
    return l;
}

} // namespace kv
