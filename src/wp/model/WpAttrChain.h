#pragma once
// The attributes that hold for a paragraph: its own set first, then its paragraph style and the styles that
// style is based on (at most 32 deep, so a loop of base styles ends). The first set that has an attribute
// decides it.
#include "wp/model/WpDocument.h"

#include <vector>

namespace kv::wp {

class WpAttrChain
{
public:
    WpAttrChain(const WpDocument &doc, const WpParagraph &p)
    {
        m_sets.push_back(&p.attrs);
        int s = p.style;
        for (int guard = 0; s >= 0 && size_t(s) < doc.styles.size() && guard < 32; ++guard) {
            m_sets.push_back(&doc.styles[size_t(s)].attrs);
            s = doc.styles[size_t(s)].base;
        }
    }
    // Any sets, the deciding one first.
    explicit WpAttrChain(std::vector<const WpAttributeSet *> sets) : m_sets(std::move(sets)) {}

    bool has(int attr) const
    {
        for (const auto *s : m_sets)
            if (s->has(attr))
                return true;
        return false;
    }
    qint32 value(int attr, qint32 fallback = 0) const
    {
        for (const auto *s : m_sets)
            if (s->has(attr))
                return s->value(attr);
        return fallback;
    }
    QString text(int attr) const
    {
        for (const auto *s : m_sets)
            if (s->has(attr))
                return s->text(attr);
        return {};
    }
    // The tab stops of the first set that has any.
    const std::vector<WpTabStop> *tabs() const
    {
        for (const auto *s : m_sets)
            if (!s->tabs().empty())
                return &s->tabs();
        return nullptr;
    }
    // The sets from the most basic style to the paragraph's own.
    std::vector<const WpAttributeSet *> baseFirst() const { return {m_sets.rbegin(), m_sets.rend()}; }

private:
    std::vector<const WpAttributeSet *> m_sets;
};

} // namespace kv::wp
