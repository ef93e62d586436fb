#pragma once
// The attribute vocabulary of the native word-processor text format: attribute numbers with their
// long and short names, value kinds, character style bits, tab kinds and colour texts.
#include <QString>
#include <QStringView>

#include <cstdint>

class QColor;

namespace kv::wp {

// Attribute numbers (1 to 179 carry names; higher numbers are written as "P<n>").
enum WpAttr : int {
    CharFont = 1,
    CharCharset = 2,
    CharFontSize = 3,
    CharWidth = 4,
    CharEffect = 5,
    CharStyleMask = 6,
    CharStyleON = 7,
    CharColor = 8,
    CharBGColor = 9,
    CharSpacing = 10,
    CharLevel = 11,
    CharHighlight = 12,
    UnderlineMode = 13,
    UnderlineColor = 14,
    TextLanguage = 15,
    CharStyleSheet = 16,
    IndentLeft = 17,
    IndentRight = 18,
    IndentFirst = 19,
    SpaceBefore = 20,
    SpaceAfter = 21,
    LineHeight = 22,
    SpaceBetween = 23,
    PaddingLeft = 24,
    PaddingRight = 25,
    PaddingTop = 26,
    PaddingBottom = 27,
    Alignment = 29,
    VertAlignment = 30,
    NumberStyle = 31,
    NumberLevel = 32,
    NumberMode = 33, // values: WpNumberMode
    NumberTEXTB = 34,
    NumberTEXTA = 35,
    NumberTEXT = 36,
    Number_STARTAT = 37,
    Number_SPACE = 39,
    NumberFONT = 40,
    NumberFONTSIZE = 41,
    NumberFONTColor = 42,
    NumberFONTSTYLES = 43,
    NumberINDENT = 44,
    BGColor = 50,
    FGColor = 51,
    ShadingValue = 52,
    BorderTypeL = 60, // then T, R, B
    BorderTypeT = 61,
    BorderTypeR = 62,
    BorderTypeB = 63,
    BorderWidthL = 66, // then T, R, B
    BorderWidthT = 67,
    BorderWidthR = 68,
    BorderWidthB = 69,
    BorderColorL = 72, // then T, R, B
    BorderColorT = 73,
    BorderColorR = 74,
    BorderColorB = 75,
    BorderType = 87,
    BorderWidth = 88,
    BorderColor = 89,
    BorderFlags = 90,
    ParKeep = 93,
    ParKeepN = 94,
    BoxWidth = 104,
    BoxHeight = 105,
    BoxMinHeight = 107,
    BoxMaxHeight = 109,
    Box_XPos = 111,
    Box_YPos = 112,
    Box_Align = 118,
    ParFlags = 127,
    BANDPAR_STR = 133,
    PAR_NAME = 150,
    PAR_COMMAND = 151,
    NumberStart = 159,
    COLWIDTH_PC = 175,
    COLWIDTH = 176,
    LastNamedAttr = 179,
    NextStyleName = 181, // kept inside a style, never written as an entry
    UnresolvedBaseStyle = 182,
};

// Values of NumberMode. The format leaves them to the program; these are the program's own.
enum WpNumberMode : int {
    NumDecimal = 1,
    NumUpperRoman,
    NumLowerRoman,
    NumUpperLetter,
    NumLowerLetter,
    NumOutline,
    NumBullet,
    NumCircle,
    NumSquare,
    NumNone,
};

// Bits of CharStyleMask / CharStyleON (the ordinals of the character styles).
enum TOneWrtStyle : int {
    afsBold = 1,
    afsItalic = 2,
    afsUnderline = 4,
    afsStrikeOut = 8,
    afsSuper = 16,
    afsSub = 32,
    afsHidden = 64,
    afsUppercaseStyle = 128,
    afsSmallCaps = 256,
    afsLowercaseStyle = 512,
    afsNoProof = 1024,
    afsDoubleStrikeOut = 2048,
    afsButton = 4096,
    afsProtected = 8192,
    afsUserdefined = 16384,
};

enum TTabKind : int { tkLeft = 0, tkRight = 1, tkCenter = 2, tkDecimal = 3, tkBarTab = 4 };

// How an attribute's value is written and read.
enum class WpValueKind { Integer, FontName, Color, String, NumberText };

namespace vocabulary {

// Long name of a named attribute (1..179), empty otherwise. LINENUM_START carries its trailing blank.
QString longName(int attr);
// Short name used by "-abbreviated" and "wsty" strings (the long name where none differs).
QString shortName(int attr);
WpValueKind valueKind(int attr);
// Finds an attribute by name, scanning 179 down to `lowest`: short names with exact case first when
// `shortNames` is set, then long names without regard to case. Returns 0 when nothing matches.
int lookup(QStringView name, bool shortNames, int highest = LastNamedAttr, int lowest = 1);
// True for attributes whose long name contains "Color" (colour texts in character sets).
bool isColorAttr(int attr);

// Colour text: a named colour identifier or "$" and eight hex digits (00 blue green red).
QString colorText(quint32 value);
// Reads an identifier, "$" hex digits or a decimal number. Returns false when the text is none of these.
bool parseColor(QStringView text, quint32 *value);
// The colour a value stands for; system colours as the window colours they name, "automatic" as invalid.
QColor colorValue(quint32 value);

} // namespace vocabulary
} // namespace kv::wp
