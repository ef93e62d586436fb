#include "wp/model/WpDocumentImport.h"

#include <QHash>

namespace kv::wp {

namespace {
struct Mapper
{
    WpDocument &target;
    const WpDocument &source;
    QHash<int, int> sets;
    QHash<int, int> styles;

    int set(int index)
    {
        if (index < 0)
            return -1;
        auto it = sets.constFind(index);
        if (it != sets.constEnd())
            return it.value();
        const int mapped = target.addCharAttr(source.charAttr(index));
        sets.insert(index, mapped);
        return mapped;
    }
    int style(int index, int depth = 0)
    {
        if (index < 0 || size_t(index) >= source.styles.size() || depth > 32)
            return -1;
        auto it = styles.constFind(index);
        if (it != styles.constEnd())
            return it.value();
        const WpParagraphStyle &s = source.styles[size_t(index)];
        int found = target.findStyle(s.name);
        if (found < 0 || s.name.isEmpty()) {
            WpParagraphStyle copy = s;
            copy.base = -1;
            copy.isDefault = false;
            target.styles.push_back(copy);
            found = int(target.styles.size()) - 1;
            styles.insert(index, found);
            const int base = style(s.base, depth + 1);
            target.styles[size_t(found)].base = base;
            return found;
        }
        styles.insert(index, found);
        return found;
    }
    void paragraph(WpParagraph &p)
    {
        p.charAttr = set(p.charAttr);
        p.style = style(p.style);
        p.startsSection = false;
        p.sectionId = 0;
        for (auto &c : p.chars)
            c.charAttr = set(c.charAttr);
        for (auto &child : p.children)
            paragraph(child);
    }
};
} // namespace

std::vector<WpParagraph> WpDocumentImport::bodyFor(WpDocument &target, const WpDocument &source)
{
    Mapper m{target, source, {}, {}};
    std::vector<WpParagraph> out = source.body;
    for (auto &p : out)
        m.paragraph(p);
    return out;
}

} // namespace kv::wp
