/*
 * Works on a copy of the document's styles plus m_oldToNew, which maps each original style index
 * to its current place, so that commit can renumber references. add appends and rename changes
 * names in place, so neither moves an index. remove is the one step that shifts indices; it
 * updates the copy's base references and the map together. commit copies the styles into the
 * document and renumbers paragraph styles and character-style references through the map.
 */
#include "wp/view/dialogs/WpStyleSheetEdit.h"

#include "wp/model/WpAttributes.h"

namespace kv::wp {

WpStyleSheetEdit::WpStyleSheetEdit(const WpDocument &doc) : m_styles(doc.styles)
{
    // Starts as the identity: before any removal, original index i is still at i.
    m_oldToNew.resize(m_styles.size());
    for (size_t i = 0; i < m_styles.size(); ++i)
        m_oldToNew[i] = int(i);
}

QString WpStyleSheetEdit::checkName(const QString &name, int except) const
{
    const QString n = name.trimmed();
    if (n.isEmpty())
        return QStringLiteral("Bitte geben Sie einen Namen für die Stilvorlage ein.");
    // Names are compared trimmed and case-insensitively, so "titel" clashes with "Titel"; except
    // lets a renamed style keep its own name.
    for (size_t i = 0; i < m_styles.size(); ++i)
        if (int(i) != except && m_styles[i].name.compare(n, Qt::CaseInsensitive) == 0)
            return QStringLiteral("Eine Stilvorlage mit dem Namen \"%1\" gibt es schon.").arg(n);
    return {};
}

QString WpStyleSheetEdit::add(const QString &name, int base, int *index)
{
    const QString problem = checkName(name, -1);
    if (!problem.isEmpty())
        return problem;
    WpParagraphStyle s;
    s.name = name.trimmed();
    // An out-of-range base becomes -1, meaning no base.
    s.base = base >= 0 && size_t(base) < m_styles.size() ? base : -1;
    m_styles.push_back(s);
    if (index)
        *index = int(m_styles.size()) - 1;
    return {};
}

QString WpStyleSheetEdit::rename(int index, const QString &name)
{
    if (index < 0 || size_t(index) >= m_styles.size())
        return QStringLiteral("Bitte wählen Sie eine Stilvorlage aus.");
    const QString problem = checkName(name, index);
    if (!problem.isEmpty())
        return problem;
    const QString old = m_styles[size_t(index)].name;
    const QString now = name.trimmed();
    // Styles whose next style is the renamed one follow the new name; an empty old name is skipped
    // so styles without a next style don't gain one.
    for (auto &s : m_styles)
        if (!old.isEmpty() && s.nextName == old)
            s.nextName = now;
    m_styles[size_t(index)].name = now;
    return {};
}

QString WpStyleSheetEdit::remove(int index)
{
    if (index < 0 || size_t(index) >= m_styles.size())
        return QStringLiteral("Bitte wählen Sie eine Stilvorlage aus.");
    if (m_styles[size_t(index)].isDefault)
        return QStringLiteral("Die Standardvorlage kann nicht gelöscht werden.");
    int base = m_styles[size_t(index)].base;
    // A base pointing at itself or outside the list counts as none.
    if (base == index || base < 0 || size_t(base) >= m_styles.size())
        base = -1;
    // the index a reference to the deleted style or to a later one gets
    auto moved = [&](int ref) {
        // Example: deleting index 2 with base 0 maps 2 to 0 and 3 to 2, and leaves 0 and 1 alone.
        if (ref == index)
            ref = base;
        return ref > index ? ref - 1 : ref;
    };
    const QString name = m_styles[size_t(index)].name;
    m_styles.erase(m_styles.begin() + index);
    for (auto &s : m_styles) {
        s.base = moved(s.base);
        if (s.nextName == name)
            s.nextName.clear();
    }
    for (int &ref : m_oldToNew)
        ref = ref < 0 ? -1 : moved(ref);
    return {};
}

void WpStyleSheetEdit::setAttributes(int index, const WpAttributeSet &attrs)
{
    if (index < 0 || size_t(index) >= m_styles.size())
        return;
    WpAttributeSet a = attrs;
    // name, base and next are kept by the style itself
    a.setName(m_styles[size_t(index)].attrs.name());
    a.setBaseName(m_styles[size_t(index)].attrs.baseName());
    a.setNextName(m_styles[size_t(index)].attrs.nextName());
    m_styles[size_t(index)].attrs = a;
}

void WpStyleSheetEdit::commit(WpDocument &doc) const
{
    const int oldCount = int(m_oldToNew.size());
    // Negative references and those beyond the original count pass through unchanged.
    auto map = [&](int ref) { return ref >= 0 && ref < oldCount ? m_oldToNew[size_t(ref)] : ref; };
    doc.styles = m_styles;
    doc.forEachParagraph([&](int, WpParagraph &p) { p.style = map(p.style); });
    for (WpAttributeSet &set : doc.charAttrs) {
        // CharStyleSheet holds the style index plus one, with 0 for none: value 3 is style 2,
        // which after deleting style 0 (no base) becomes 1 and is stored as 2.
        if (!set.has(CharStyleSheet) || set.value(CharStyleSheet) <= 0)
            continue;
        const int now = map(set.value(CharStyleSheet) - 1);
        if (now >= 0)
            set.set(CharStyleSheet, now + 1);
        else
            set.remove(CharStyleSheet);
    }
}

} // namespace kv::wp
