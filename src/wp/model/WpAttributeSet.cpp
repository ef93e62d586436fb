/*
 * Attribute entries kept in a plain vector and searched linearly; find backs value and text, while
 * set and setText replace a matching entry in place or append one, so insertion order is kept.
 */
#include "wp/model/WpAttributeSet.h"

namespace kv::wp {

// Returns the first entry with this number, or nullptr; a linear scan, fine for the few entries a
// set holds.
const WpAttrEntry *WpAttributeSet::find(int attr) const
{
    for (const auto &e : m_entries)
        if (e.attr == attr)
            return &e;
    return nullptr;
}

qint32 WpAttributeSet::value(int attr, qint32 fallback) const
{
    const WpAttrEntry *e = find(attr);
    return e ? e->value : fallback;
}

QString WpAttributeSet::text(int attr) const
{
    const WpAttrEntry *e = find(attr);
    return e ? e->text : QString();
}

void WpAttributeSet::set(int attr, qint32 value)
{
    for (auto &e : m_entries)
        if (e.attr == attr) {
            e.value = value;
            // An entry holds either a number or a text, so setting one clears the other.
            e.text.clear();
            return;
        }
    m_entries.push_back({attr, value, {}});
}

void WpAttributeSet::setText(int attr, const QString &text)
{
    for (auto &e : m_entries)
        if (e.attr == attr) {
            // Likewise a text entry's number goes back to zero.
            e.value = 0;
            e.text = text;
            return;
        }
    m_entries.push_back({attr, 0, text});
}

void WpAttributeSet::remove(int attr)
{
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it)
        if (it->attr == attr) {
            // Erases only the first match, which set and setText keep unique.
            m_entries.erase(it);
            return;
        }
}

} // namespace kv::wp
