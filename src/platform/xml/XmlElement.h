#pragma once
// A small XML element tree (name, attributes in order, text, children) with lookups that ignore
// letter case, as the program's XML files are matched.
#include <QList>
#include <QPair>
#include <QString>
#include <QStringView>

#include <vector>

namespace kv {

class XmlElement
{
public:
    XmlElement() = default;
    explicit XmlElement(const QString &name, const QString &text = QString()) : m_name(name), m_text(text) {}

    const QString &name() const { return m_name; }
    void setName(const QString &name) { m_name = name; }
    bool nameIs(QStringView name) const { return m_name.compare(name, Qt::CaseInsensitive) == 0; }

    // The element's own character data (whitespace between child elements is dropped when reading).
    const QString &text() const { return m_text; }
    void setText(const QString &text) { m_text = text; }

    const QList<QPair<QString, QString>> &attributes() const { return m_attributes; }
    bool hasAttribute(QStringView name) const;
    QString attribute(QStringView name, const QString &fallback = QString()) const;
    // Replaces an attribute of that name (any case) or appends it.
    void setAttribute(const QString &name, const QString &value);
    // Appends without looking for an attribute of the same name (readers of well-formed XML).
    void appendAttribute(const QString &name, const QString &value) { m_attributes.append({name, value}); }

    const std::vector<XmlElement> &children() const { return m_children; }
    std::vector<XmlElement> &children() { return m_children; }
    XmlElement &addChild(const QString &name, const QString &text = QString());
    XmlElement &addChild(XmlElement child);
    void reserveChildren(std::size_t n) { m_children.reserve(n); }

    // First child of that name (any case), nullptr when none.
    const XmlElement *child(QStringView name) const;
    XmlElement *child(QStringView name);
    // Text of the first child of that name; empty when there is none.
    QString childText(QStringView name) const;
    // First element of that name at any depth below this one (not this one itself).
    const XmlElement *findDescendant(QStringView name) const;

private:
    QString m_name;
    QString m_text;
    QList<QPair<QString, QString>> m_attributes;
    std::vector<XmlElement> m_children;
};

} // namespace kv
