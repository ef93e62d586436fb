/*
 * Implements the lookups and edits of the element tree. Attributes and children stay in the order
 * they were added, and every name comparison ignores letter case, so each lookup is a linear scan
 * that stops at the first match.
 */
#include "platform/xml/XmlElement.h"

namespace kv {

bool XmlElement::hasAttribute(QStringView name) const
{
    for (const auto &a : m_attributes) {
        if (a.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

QString XmlElement::attribute(QStringView name, const QString &fallback) const
{
    for (const auto &a : m_attributes) {
        if (a.first.compare(name, Qt::CaseInsensitive) == 0)
            return a.second;
    }
    return fallback;
}

// A match in any case keeps its place and its stored spelling; only the value changes. Setting
// "ID" on an element holding "id" leaves one attribute named "id".
void XmlElement::setAttribute(const QString &name, const QString &value)
{
    for (auto &a : m_attributes) {
        if (a.first.compare(name, Qt::CaseInsensitive) == 0) {
            a.second = value;
            return;
        }
    }
    m_attributes.append({name, value});
}

// The returned reference points into m_children, so the next addChild on the same element may move
// the vector's storage and leave it dangling.
XmlElement &XmlElement::addChild(const QString &name, const QString &text)
{
    m_children.emplace_back(name, text);
    return m_children.back();
}

XmlElement &XmlElement::addChild(XmlElement child)
{
    m_children.push_back(std::move(child));
    return m_children.back();
}

const XmlElement *XmlElement::child(QStringView name) const
{
    for (const XmlElement &c : m_children) {
        if (c.nameIs(name))
            return &c;
    }
    return nullptr;
}

XmlElement *XmlElement::child(QStringView name)
{
    for (XmlElement &c : m_children) {
        if (c.nameIs(name))
            return &c;
    }
    return nullptr;
}

QString XmlElement::childText(QStringView name) const
{
    const XmlElement *c = child(name);
    return c ? c->text() : QString();
}

// Searches depth first: a child's whole subtree comes before the next sibling, so a match deep
// under an earlier child wins over a later direct child.
const XmlElement *XmlElement::findDescendant(QStringView name) const
{
    for (const XmlElement &c : m_children) {
        if (c.nameIs(name))
            return &c;
        if (const XmlElement *d = c.findDescendant(name))
            return d;
    }
    return nullptr;
}

} // namespace kv
