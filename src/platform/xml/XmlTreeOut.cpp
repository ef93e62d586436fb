/*
 * Builds an XmlElement tree from the writer calls: a stack of pointers to the open elements takes
 * attributes, text and children. Calls made while no element is open are ignored.
 */
#include "platform/xml/XmlTreeOut.h"

namespace kv {

void XmlTreeOut::startElement(const QString &name)
{
    if (m_open.empty()) {
        // A start with an empty stack begins a new root, replacing any tree built before.
        m_root = XmlElement(name);
        m_open.push_back(&m_root);
    } else {
        m_open.push_back(&m_open.back()->addChild(name));
    }
}

void XmlTreeOut::attribute(const QString &name, const QString &value)
{
    if (!m_open.empty())
        m_open.back()->setAttribute(name, value);
}

void XmlTreeOut::text(const QString &text)
{
    if (m_open.empty() || text.isEmpty())
        return;
    XmlElement *e = m_open.back();
    // Repeated text calls are joined into one text.
    e->setText(e->text().isEmpty() ? text : e->text() + text);
}

void XmlTreeOut::endElement()
{
    if (!m_open.empty())
        m_open.pop_back();
}

XmlElement XmlTreeOut::finish()
{
    m_open.clear();
    XmlElement root = std::move(m_root);
    m_root = XmlElement();
    return root;
}

} // namespace kv
