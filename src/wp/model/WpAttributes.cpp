#include "wp/model/WpAttributes.h"

#include "base/WindowsColours.h"

#include <QColor>

#include <array>

namespace kv::wp::vocabulary {
namespace {

struct Names
{
    const char *longName;
    const char *shortName;
};

const std::array<Names, 179> kNames = {{
    {"CharFont", "cF"},                  // 1
    {"CharCharset", "cCS"},              // 2
    {"CharFontSize", "cS"},              // 3
    {"CharWidth", "cW"},                 // 4
    {"CharEffect", "cE"},                // 5
    {"CharStyleMask", "cSM"},            // 6
    {"CharStyleON", "cSO"},              // 7
    {"CharColor", "cC"},                 // 8
    {"CharBGColor", "cBC"},              // 9
    {"CharSpacing", "cSP"},              // 10
    {"CharLevel", "cLVL"},               // 11
    {"CharHighlight", "cHigh"},          // 12
    {"UnderlineMode", "cUL"},            // 13
    {"UnderlineColor", "cUC"},           // 14
    {"TextLanguage", "cB"},              // 15
    {"CharStyleSheet", "cSTY"},          // 16
    {"IndentLeft", "IL"},                // 17
    {"IndentRight", "IR"},               // 18
    {"IndentFirst", "IF"},               // 19
    {"SpaceBefore", "SB"},               // 20
    {"SpaceAfter", "SA"},                // 21
    {"LineHeight", "LH"},                // 22
    {"SpaceBetween", "SL"},              // 23
    {"PaddingLeft", "PL"},               // 24
    {"PaddingRight", "PR"},              // 25
    {"PaddingTop", "PT"},                // 26
    {"PaddingBottom", "PB"},             // 27
    {"WordSpacing", "WS"},               // 28
    {"Alignment", "AL"},                 // 29
    {"VertAlignment", "VAL"},            // 30
    {"NumberStyle", "NSTY"},             // 31
    {"NumberLevel", "NLVL"},             // 32
    {"NumberMode", "NMOD"},              // 33
    {"NumberTEXTB", "NTB"},              // 34
    {"NumberTEXTA", "NTA"},              // 35
    {"NumberTEXT", "NT"},                // 36
    {"Number_STARTAT", "NST"},           // 37
    {"Number_ALIGN", "NA"},              // 38
    {"Number_SPACE", "NSP"},             // 39
    {"NumberFONT", "NF"},                // 40
    {"NumberFONTSIZE", "NFS"},           // 41
    {"NumberFONTColor", "NFC"},          // 42
    {"NumberFONTSTYLES", "NFSty"},       // 43
    {"NumberINDENT", "NIND"},            // 44
    {"NumberFLAGS", "NFLAGS"},           // 45
    {"NumberPICTURE", "NPIC"},           // 46
    {"Number_RES1", "NRes1"},            // 47
    {"Number_RES2", "NRes2"},            // 48
    {"Number_RES3", "NRes3"},            // 49
    {"BGColor", "bgBC"},                 // 50
    {"FGColor", "bgFC"},                 // 51
    {"ShadingValue", "shadV"},           // 52
    {"ShadingType", "shadT"},            // 53
    {"BGBitMap", "bgBit"},               // 54
    {"BGBitMapMode", "bgBitM"},          // 55
    {"AParRes1", "parres1"},             // 56
    {"AParRes2", "parres2"},             // 57
    {"AParRes3", "parres3"},             // 58
    {"AParRes4", "parres4"},             // 59
    {"BorderTypeL", "brTL"},             // 60
    {"BorderTypeT", "brTT"},             // 61
    {"BorderTypeR", "brTR"},             // 62
    {"BorderTypeB", "brTB"},             // 63
    {"BorderTypeDiaTLBR", "brTDa"},      // 64
    {"BorderTypeDiaTRBL", "brTDb"},      // 65
    {"BorderWidthL", "brWL"},            // 66
    {"BorderWidthT", "brWT"},            // 67
    {"BorderWidthR", "brWR"},            // 68
    {"BorderWidthB", "brEB"},            // 69
    {"BorderWidthDiaTLBR", "brWDa"},     // 70
    {"BorderWidthDiaTRBL", "brWDb"},     // 71
    {"BorderColorL", "brCL"},            // 72
    {"BorderColorT", "brCT"},            // 73
    {"BorderColorR", "brCR"},            // 74
    {"BorderColorB", "brCB"},            // 75
    {"BorderColorDiaTLBR", "brCDa"},     // 76
    {"BorderColorDiaTRBL", "brCDb"},     // 77
    {"BorderTypeH", "brTH"},             // 78
    {"BorderWidthH", "brWH"},            // 79
    {"BorderColorH", "brCH"},            // 80
    {"BorderTypeV", "brTV"},             // 81
    {"BorderWidthV", "brWV"},            // 82
    {"BorderColorV", "brCV"},            // 83
    {"BorderTypeBar", "brTBa"},          // 84
    {"BorderWidthBar", "brWBa"},         // 85
    {"BorderColorBar", "brCBa"},         // 86
    {"BorderType", "brT"},               // 87
    {"BorderWidth", "brW"},              // 88
    {"BorderColor", "brC"},              // 89
    {"BorderFlags", "brFL"},             // 90
    {"PaddingAll", "Pall"},              // 91
    {"ParProtected", "ParProtect"},      // 92
    {"ParKeep", ""},                     // 93
    {"ParKeepN", ""},                    // 94
    {"paresD", "resD"},                  // 95
    {"paresE", "resE"},                  // 96
    {"paresF", "resF"},                  // 97
    {"paresG", "resG"},                  // 98
    {"paresH", "resH"},                  // 99
    {"paresI", "resI"},                  // 100
    {"paresJ", "resJ"},                  // 101
    {"Box_HPositionMode", "bxHM"},       // 102
    {"Box_VPositionMode", "bxVM"},       // 103
    {"BoxWidth", "bxW"},                 // 104
    {"BoxHeight", "bxH"},                // 105
    {"BoxMinWidth", "bxMW"},             // 106
    {"BoxMinHeight", "bxMH"},            // 107
    {"BoxMaxWidth", "bxMxW"},            // 108
    {"BoxMaxHeight", "bxMxH"},           // 109
    {"BoxOverflow", "bxOV"},             // 110
    {"Box_XPos", "bxX"},                 // 111
    {"Box_YPos", "bxY"},                 // 112
    {"Boy_ZIndex", "bxZ"},               // 113
    {"Box_TextDistanceX", "bxDistX"},    // 114
    {"Box_TextDistanceY", "bxDistY"},    // 115
    {"Box_NoWrapMode", "bxNWR"},         // 116
    {"Box_TextFlow", "bxFlow"},          // 117
    {"Box_Align", "bxA"},                // 118
    {"BoxWidth_PC", "bxWpc"},            // 119
    {"BoxMarginLeft", "bxMargL"},        // 120
    {"BoxMarginRight", "bxMargR"},       // 121
    {"Display", "dspl"},                 // 122
    {"Visibility", "vis"},               // 123
    {"VisibilityOptions", "visO"},       // 124
    {"NoWrap", "nwrap"},                 // 125
    {"ParID", "ID"},                     // 126
    {"ParFlags", "FL"},                  // 127
    {"HTMLSyntax", "HTMSTX"},            // 128
    {"BANDFLAGS_1", ""},                 // 129
    {"BANDFLAGS_2", ""},                 // 130
    {"BANDPAR_1", ""},                   // 131
    {"BANDPAR_2", ""},                   // 132
    {"BANDPAR_STR", ""},                 // 133
    {"CounterReset", ""},                // 134
    {"CounterID", ""},                   // 135
    {"CounterIncrement", ""},            // 136
    {"ContentBefore", ""},               // 137
    {"ContentAfter", ""},                // 138
    {"ContentDefault", ""},              // 139
    {"LINENUM_INC", ""},                 // 140
    {"LINENUM_X", ""},                   // 141
    {"LINENUM_START ", ""},              // 142
    {"LINENUM_FLAGS", ""},               // 143
    {"COLUMNS", ""},                     // 144
    {"COLUMN_X", ""},                    // 145
    {"COLFLAGS", ""},                    // 146
    {"COLRES1", ""},                     // 147
    {"COLRES2", ""},                     // 148
    {"COLRES3", ""},                     // 149
    {"PAR_NAME", ""},                    // 150
    {"PAR_COMMAND", ""},                 // 151
    {"PAR_FORMAT", ""},                  // 152
    {"paresA", ""},                      // 153
    {"ParProtectStyle", "ProtectStyle"}, // 154
    {"ParOnlyNumbers", "ParOnlyNum"},    // 155
    {"ParOneLine", ""},                  // 156
    {"paresB", ""},                      // 157
    {"paresC", "ParKeepN"},              // 158
    {"NumberStart", ""},                 // 159
    {"ParIsOutline", ""},                // 160
    {"ParOutlineBreak", ""},             // 161
    {"paresK", "resK"},                  // 162
    {"paresL", "resL"},                  // 163
    {"paresM", "resM"},                  // 164
    {"paresN", "resN"},                  // 165
    {"paresO", "resO"},                  // 166
    {"paresP", "resO"},                  // 167
    {"USERPROPA", "usrA"},               // 168
    {"USERPROPB", "usrB"},               // 169
    {"CellSpaceL", "clSL"},              // 170
    {"CellSpaceR", "clSR"},              // 171
    {"CellSpaceT", "clST"},              // 172
    {"CellSpaceB", "clSB"},              // 173
    {"CELLFlags", "clFL"},               // 174
    {"COLWIDTH_PC", "clWpc"},            // 175
    {"COLWIDTH", "clW"},                 // 176
    {"COLRESERVED", "clReserved"},       // 177
    {"CellRes1", "cResA"},               // 178
    {"CellRes2", "cResB"},               // 179
}};



bool isColorByNumber(int attr)
{
    switch (attr) {
    case CharColor:
    case CharBGColor:
    case UnderlineColor:
    case BGColor:
    case FGColor:
    case 72:
    case 73:
    case 74:
    case 75:
    case 76:
    case 77:
    case 80:
    case 83:
    case 86:
    case 89:
        return true;
    default:
        return false;
    }
}

} // namespace

QString longName(int attr)
{
    if (attr < 1 || attr > LastNamedAttr)
        return {};
    return QString::fromLatin1(kNames[attr - 1].longName);
}

QString shortName(int attr)
{
    if (attr < 1 || attr > LastNamedAttr)
        return {};
    const char *s = kNames[attr - 1].shortName;
    if (*s)
        return QString::fromLatin1(s);
    return QString::fromLatin1(kNames[attr - 1].longName).trimmed();
}

WpValueKind valueKind(int attr)
{
    if (attr == CharFont)
        return WpValueKind::FontName;
    if (attr == NumberTEXT)
        return WpValueKind::NumberText;
    if (attr == NumberTEXTB || attr == NumberTEXTA || attr == BANDPAR_STR || attr == PAR_NAME || attr == PAR_COMMAND)
        return WpValueKind::String;
    if (isColorByNumber(attr))
        return WpValueKind::Color;
    return WpValueKind::Integer;
}

bool isColorAttr(int attr)
{
    return attr >= 1 && attr <= LastNamedAttr && longName(attr).contains(QLatin1String("Color"));
}

int lookup(QStringView name, bool shortNames, int highest, int lowest)
{
    if (highest > LastNamedAttr)
        highest = LastNamedAttr;
    if (shortNames) {
        for (int a = highest; a >= lowest; --a)
            if (name == QLatin1String(kNames[a - 1].shortName[0] ? kNames[a - 1].shortName : "\x01"))
                return a;
        // LINENUM_START has no separate short name: its short form is the long name without the blank.
        if (highest >= 142 && lowest <= 142 && name == QLatin1String("LINENUM_START"))
            return 142;
    }
    for (int a = highest; a >= lowest; --a)
        if (name.compare(QLatin1String(kNames[a - 1].longName), Qt::CaseInsensitive) == 0)
            return a;
    if (highest >= 142 && lowest <= 142 && name.compare(QLatin1String("LINENUM_START"), Qt::CaseInsensitive) == 0)
        return 142;
    return 0;
}

QString colorText(quint32 value)
{
    for (const auto &c : windowsColours())
        if (c.value == value)
            return QString::fromLatin1(c.name);
    return QLatin1Char('$') + QStringLiteral("%1").arg(value, 8, 16, QLatin1Char('0')).toUpper();
}

bool parseColor(QStringView text, quint32 *value)
{
    const QStringView t = text.trimmed();
    if (t.isEmpty())
        return false;
    if (t.startsWith(QLatin1Char('$'))) {
        bool ok = false;
        const qulonglong v = t.mid(1).toULongLong(&ok, 16);
        if (!ok || v > 0xFFFFFFFFull)
            return false;
        *value = quint32(v);
        return true;
    }
    if (t[0].isDigit() || t[0] == QLatin1Char('-')) {
        bool ok = false;
        const qlonglong v = t.toLongLong(&ok, 10);
        if (!ok || v < -2147483648LL || v > 0xFFFFFFFFLL)
            return false;
        *value = quint32(v);
        return true;
    }
    for (const auto &c : windowsColours())
        if (t.compare(QLatin1String(c.name), Qt::CaseInsensitive) == 0) {
            *value = c.value;
            return true;
        }
    return false;
}

QColor colorValue(quint32 value)
{
    if (value == 0x1FFFFFFF || value == 0x20000000)
        return {};
    if (value & 0xFF000000) {
        switch (value & 0xFF) {
        case 5:  // window
        case 14: // highlight text
            return QColor(Qt::white);
        case 15: // button face
            return QColor(0xF0, 0xF0, 0xF0);
        default:
            return QColor(Qt::black);
        }
    }
    return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
}

} // namespace kv::wp::vocabulary
