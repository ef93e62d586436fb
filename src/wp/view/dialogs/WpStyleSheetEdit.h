#pragma once
// Changes to the paragraph styles of a document, collected on a working copy and written back in one
// step: new, rename, delete (never the default style) and new attributes. Deleting a style moves the
// paragraphs, the styles based on it and the character sets that use it as character style to its
// base style (or to none); renaming also renames the "next style" references.
#include "wp/model/WpDocument.h"

#include <QString>

#include <vector>

namespace kv::wp {

class WpStyleSheetEdit
{
public:
    explicit WpStyleSheetEdit(const WpDocument &doc);

    const std::vector<WpParagraphStyle> &styles() const { return m_styles; }

    // Each returns a German message when the change is refused ("" when done).
    QString add(const QString &name, int base, int *index = nullptr);
    QString rename(int index, const QString &name);
    QString remove(int index);
    void setAttributes(int index, const WpAttributeSet &attrs);

    // Writes the styles back and moves the references of deleted or shifted styles in the paragraphs
    // (body and elements) and the character sets.
    void commit(WpDocument &doc) const;

private:
    QString checkName(const QString &name, int except) const;
    std::vector<WpParagraphStyle> m_styles;
    std::vector<int> m_oldToNew; // original index -> working index (-1: gone)
};

} // namespace kv::wp
