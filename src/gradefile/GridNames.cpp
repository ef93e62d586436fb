#include "gradefile/GridNames.h"

#include <QHash>

namespace kv {

namespace {

struct ColourEntry
{
    const char *name;
    quint32 value;
};

const ColourEntry colourTable[] = {
    {"clBlack", 0x00000000},
    {"clMaroon", 0x00000080},
    {"clGreen", 0x00008000},
    {"clOlive", 0x00008080},
    {"clNavy", 0x00800000},
    {"clPurple", 0x00800080},
    {"clTeal", 0x00808000},
    {"clGray", 0x00808080},
    {"clSilver", 0x00C0C0C0},
    {"clRed", 0x000000FF},
    {"clLime", 0x0000FF00},
    {"clYellow", 0x0000FFFF},
    {"clBlue", 0x00FF0000},
    {"clFuchsia", 0x00FF00FF},
    {"clAqua", 0x00FFFF00},
    {"clWhite", 0x00FFFFFF},
    {"clMoneyGreen", 0x00C0DCC0},
    {"clSkyBlue", 0x00F0CAA6},
    {"clCream", 0x00F0FBFF},
    {"clMedGray", 0x00A4A0A0},
    {"clActiveBorder", 0xFF00000A},
    {"clActiveCaption", 0xFF000002},
    {"clAppWorkSpace", 0xFF00000C},
    {"clBackground", 0xFF000001},
    {"clBtnFace", 0xFF00000F},
    {"clBtnHighlight", 0xFF000014},
    {"clBtnShadow", 0xFF000010},
    {"clBtnText", 0xFF000012},
    {"clCaptionText", 0xFF000009},
    {"clDefault", 0x20000000},
    {"clGradientActiveCaption", 0xFF00001B},
    {"clGradientInactiveCaption", 0xFF00001C},
    {"clGrayText", 0xFF000011},
    {"clHighlight", 0xFF00000D},
    {"clHighlightText", 0xFF00000E},
    {"clHotLight", 0xFF00001A},
    {"clInactiveBorder", 0xFF00000B},
    {"clInactiveCaption", 0xFF000003},
    {"clInactiveCaptionText", 0xFF000013},
    {"clInfoBk", 0xFF000018},
    {"clInfoText", 0xFF000017},
    {"clMenu", 0xFF000004},
    {"clMenuBar", 0xFF00001E},
    {"clMenuHighlight", 0xFF00001D},
    {"clMenuText", 0xFF000007},
    {"clNone", 0x1FFFFFFF},
    {"clScrollBar", 0xFF000000},
    {"cl3DDkShadow", 0xFF000015},
    {"cl3DLight", 0xFF000016},
    {"clWindow", 0xFF000005},
    {"clWindowFrame", 0xFF000006},
    {"clWindowText", 0xFF000008},
};

struct ColourMaps
{
    QHash<QString, qint32> byName;
    QHash<qint32, QString> byValue;
    ColourMaps()
    {
        for (const auto &e : colourTable) {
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
