#pragma once
// The document model of the native word-processor text format: page formats, standard font,
// sections, document variables, numbering and paragraph styles, character sets, the body and the
// header/footer elements. A plain value type (copying is cheap for text objects, which are shared
// until changed): parse a form once and copy it for every pupil. Rendering code (a converter to
// QTextDocument, the page painter) belongs in a subfolder such as src/platform/wp/qt/ and only walks
// this model.
#include "wp/model/WpPageFormat.h"
#include "wp/model/WpParagraph.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace kv::wp {

struct WpSection
{
    int id = 0;
    WpPageFormat pageFormat;
    bool operator==(const WpSection &) const = default;
};

struct WpVariable
{
    QString name;
    bool binary = false; // "binary" variables carry bytes, "ansi" ones text
    QString text;
    QByteArray data;
    bool operator==(const WpVariable &) const = default;
};

struct WpNumberStyle
{
    int number = 0; // its id (> 0); NumberStyle attributes refer to it
    int group = 0;
    int level = 0;
    QString name;
    WpAttributeSet attrs;
    bool isDefault = false;
    bool noClear = false;
    bool noOverride = false;
    bool saveAlways = false; // written even when nothing refers to it
    bool operator==(const WpNumberStyle &) const = default;
};

struct WpParagraphStyle
{
    QString name;
    int base = -1; // index into WpDocument::styles
    QString nextName;
    bool isDefault = false;
    WpAttributeSet attrs;
    bool operator==(const WpParagraphStyle &) const = default;
};

enum class WpElementKind : int { Body = 0, Header, Footer, Unused, LoadedBody, Deleted, OwnerSelected };
enum class WpElementRange : int {
    OnAllPages = 0,
    OnOddPages,
    OnEvenPages,
    OnFirstPage,
    OnLastPage,
    NotOnFirstAndLastPages,
    NotOnLastPage,
    Named,
    Ignored,
    NotOnFirstPage,
};
const char *elementKindName(WpElementKind kind);
const char *elementRangeName(WpElementRange range);

struct WpElement
{
    WpElementKind kind = WpElementKind::Header;
    WpElementRange range = WpElementRange::OnAllPages;
    QString name;
    int sectionId = 0; // 0: belongs to no section
    bool readOnly = false;
    std::vector<WpParagraph> paragraphs;
    bool operator==(const WpElement &) const = default;
};

// Where a text object stands: the text part (-1 body, else the element index), the paragraph and the
// character index. Valid until the paragraph tree changes.
struct WpObjectRef
{
    int part = -1;
    WpParagraph *paragraph = nullptr;
    int pos = 0;
    WpTextObject *object() const { return paragraph->chars[size_t(pos)].object.data(); }
};

// An opening object and its closing object (closing may be missing for an unclosed pair).
struct WpFieldRef
{
    WpObjectRef begin;
    WpObjectRef end; // end.paragraph is null when the pair is not closed
    bool closed() const { return end.paragraph != nullptr; }
};

class WpDocument
{
public:
    int version = 610; // version of the file's declaration (610 or the older 518)
    WpPageFormat pageFormat{WpPageFormat::Paper | WpPageFormat::Margins | WpPageFormat::DefaultTab |
                            WpPageFormat::Mirror};
    WpAttributeSet standardFont; // character attributes 1 to 16
    std::vector<WpSection> sections;
    std::vector<WpVariable> variables;
    std::vector<WpNumberStyle> numberStyles;
    std::vector<WpParagraphStyle> styles;
    std::vector<WpAttributeSet> charAttrs; // character sets referred to by WpChar::charAttr
    std::vector<WpParagraph> body;
    std::vector<WpElement> elements;

    // ---- document variables ("HG", "RM", "RM4", "FLZMK", ...); names compare exactly
    bool hasVariable(const QString &name) const;
    // Text of an "ansi" variable; empty when missing (a binary variable gives its bytes as Windows-1252).
    QString variable(const QString &name) const;
    QByteArray binaryVariable(const QString &name) const;
    // Creates or replaces the variable.
    void setVariable(const QString &name, const QString &text);
    void setBinaryVariable(const QString &name, const QByteArray &data);
    bool removeVariable(const QString &name);
    QStringList variableNames() const;

    // ---- character sets and styles
    // The set behind an index of WpChar::charAttr (an empty set for -1 or an index out of range).
    const WpAttributeSet &charAttr(int index) const;
    // Index of an equal set, or the index of the newly appended one.
    int addCharAttr(const WpAttributeSet &set);
    int findStyle(const QString &name) const;
    const WpNumberStyle *numberStyle(int number) const;
    const WpSection *section(int id) const;

    // ---- walking: the body is part -1, element i is part i
    std::vector<WpParagraph> &paragraphs(int part) { return part < 0 ? body : elements[size_t(part)].paragraphs; }
    int partCount() const { return int(elements.size()); }
    // Calls fn for every paragraph of the body and all elements, depth first, in document order.
    void forEachParagraph(const std::function<void(int part, WpParagraph &)> &fn);
    // Every text object in document order; `type` -1 for all types.
    std::vector<WpObjectRef> textObjects(int type = -1);
    // Paired objects of that type (merge and edit fields: wpobjMergeField; bookmarks: wpobjBookmark),
    // optionally only those with the given name.
    std::vector<WpFieldRef> fields(int type, const QString &name = QString());
    // Text between the opening and the closing object (same-paragraph and multi-paragraph fields).
    QString fieldText(const WpFieldRef &field) const;
    // Replaces the content of a field; "\n" becomes a line break. The new text takes the character set
    // of the field's old first character, else that of the opening object.
    void setFieldText(const WpFieldRef &field, const QString &text);

    // Mail merge: sets every merge field (not edit fields) whose name is a key of `values`, in the body,
    // headers and footers. Returns the number of fields set.
    int setMergeFieldTexts(const QHash<QString, QString> &values);
    bool setMergeFieldText(const QString &name, const QString &text);
    // Replaces the content of the first bookmark of that name. Returns false when there is none.
    bool setBookmarkText(const QString &name, const QString &text);

    // First element of that kind and range, or null; ensureElement creates it when missing.
    WpElement *element(WpElementKind kind, WpElementRange range);
    WpElement &ensureElement(WpElementKind kind, WpElementRange range);
    // A free pair number for new paired objects.
    int nextPairTag();

    bool operator==(const WpDocument &) const = default;
};

} // namespace kv::wp
