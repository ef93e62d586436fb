#pragma once
// An ordered set of formatting attributes (character, paragraph, numbering, border, box, table and
// cell attributes) with tab stops; used for character sets, paragraph and numbering styles,
// paragraphs and the styles of text objects.
#include <QString>

#include <vector>

namespace kv::wp {

struct WpAttrEntry
{
    int attr = 0;     // attribute number (see WpAttr); numbers above 179 have no name
    qint32 value = 0; // integer value; colours hold their 32-bit colour value
    QString text;     // font name (CharFont), string attributes and NumberTEXT
    bool operator==(const WpAttrEntry &) const = default;
};

struct WpTabStop
{
    int position = 0; // twips
    int kind = 0;     // TTabKind
    int fill = 0;     // 0 none
    quint32 fillColor = 0;
    bool operator==(const WpTabStop &) const = default;
};

class WpAttributeSet
{
public:
    bool isEmpty() const { return m_entries.empty() && m_tabs.empty() && m_name.isEmpty() && m_baseName.isEmpty(); }
    bool has(int attr) const { return find(attr) != nullptr; }
    // The integer value, or `fallback` when the attribute is not set.
    qint32 value(int attr, qint32 fallback = 0) const;
    QString text(int attr) const;
    // Sets or replaces an entry; a new entry goes to the end (entries keep the order in which they were set).
    void set(int attr, qint32 value);
    void setText(int attr, const QString &text);
    void remove(int attr);
    void clear() { *this = WpAttributeSet(); }

    const std::vector<WpAttrEntry> &entries() const { return m_entries; }
    std::vector<WpTabStop> &tabs() { return m_tabs; }
    const std::vector<WpTabStop> &tabs() const { return m_tabs; }

    // Font name (CharFont) and size in points (CharFontSize / 100) for convenience.
    QString fontName() const { return text(CharFontAttr); }
    double fontSizePt() const { return value(CharFontSizeAttr) / 100.0; }
    // Character style bits that are decided (mask) and switched on.
    int styleMask() const { return value(CharStyleMaskAttr); }
    int styleOn() const { return value(CharStyleONAttr); }

    // Only used by the styles of text objects ("Name:", "Style:" and "Next:" entries).
    QString name() const { return m_name; }
    void setName(const QString &n) { m_name = n; }
    QString baseName() const { return m_baseName; }
    void setBaseName(const QString &n) { m_baseName = n; }
    QString nextName() const { return m_nextName; }
    void setNextName(const QString &n) { m_nextName = n; }

    bool operator==(const WpAttributeSet &) const = default;

private:
    static constexpr int CharFontAttr = 1;
    static constexpr int CharFontSizeAttr = 3;
    static constexpr int CharStyleMaskAttr = 6;
    static constexpr int CharStyleONAttr = 7;
    const WpAttrEntry *find(int attr) const;

    std::vector<WpAttrEntry> m_entries;
    std::vector<WpTabStop> m_tabs;
    QString m_name;
    QString m_baseName;
    QString m_nextName;
};

} // namespace kv::wp
