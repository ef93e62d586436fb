#pragma once
// One paragraph of the paragraph tree: kind, cell flags, style, attributes, its characters (each with
// a character set, an optional hyphenation mark and an optional text object) and its children.
// Tables: a "table" paragraph holds "tr" rows, a row holds cells (isCell); a cell holds the text of
// its first paragraph directly and further paragraphs as children.
#include "wp/model/WpAttributeSet.h"
#include "wp/model/WpTextObject.h"

#include <QSharedDataPointer>

#include <vector>

namespace kv::wp {

enum class WpParKind : int {
    Div = 0, // the ordinary paragraph
    P,
    Li,
    Code,
    Tag,
    Com,
    Table,
    Tr,
    ALevel,
    BLevel,
    CLevel,
    Group,
    Header,
    Data,
    Footer,
    Ol,
    ParBox,
};
constexpr int WpParKindCount = 17;
// Deepest nesting of tables that is read and shown as tables: laying out nested tables costs twice as much
// with every level, and no real form comes close. Readers and the converter flatten deeper tables into
// plain paragraphs.
constexpr int WpMaxTableNesting = 8;
// Tag name of a kind ("div", "p", ... "parbox").
const char *parKindName(WpParKind kind);

struct WpChar
{
    char16_t code = 0;   // 9 tab, 10 line break within the paragraph; the placeholder's code for objects
    bool hyphen = false; // permitted hyphenation point before this character
    int charAttr = -1;   // index into WpDocument::charAttrs; -1 is the empty set
    QSharedDataPointer<WpTextObject> object; // null for ordinary characters

    bool operator==(const WpChar &o) const
    {
        return code == o.code && hyphen == o.hyphen && charAttr == o.charAttr &&
               (object == o.object || (object && o.object && *object == *o.object));
    }
};

class WpParagraph
{
public:
    enum ModeBit : quint32 { HeaderCell = 8, PageBreakBefore = 64 };

    WpParKind kind = WpParKind::Div;
    bool isCell = false;
    quint32 mode = 0; // state flags; bit 8 is the header-cell flag, bit 64 the page break before
    QString name;
    int style = -1;       // index into WpDocument::styles, -1 none
    WpAttributeSet attrs; // paragraph attributes, tabs and character attributes of the whole paragraph
    int charAttr = -1;    // own character set: index into WpDocument::charAttrs, -1 none
    bool startsSection = false;
    int sectionId = 0;
    std::vector<WpChar> chars;
    std::vector<WpParagraph> children;

    bool isHeaderCell() const { return (mode & HeaderCell) != 0; }
    bool isTable() const { return kind == WpParKind::Table; }
    bool isRow() const { return kind == WpParKind::Tr && !isCell; }
    // The characters as text (objects give their placeholder code).
    QString text() const;
    // Appends text in one character set; "\n" becomes a line break within the paragraph.
    void appendText(const QString &text, int charAttr = -1);

    bool operator==(const WpParagraph &) const = default;
};

} // namespace kv::wp
