#pragma once
// Builds an element tree from the same calls XmlStreamOut takes, so that one piece of code can write a
// document either as a tree (to work on) or straight as bytes (to save).
#include "platform/xml/XmlElement.h"

#include <QString>

#include <vector>

namespace kv {

class XmlTreeOut
{
public:
    XmlTreeOut() { m_open.reserve(16); }

    void startElement(const QString &name);
    void attribute(const QString &name, const QString &value);
    void attribute(const QString &name, qint64 number) { attribute(name, QString::number(number)); }
    void text(const QString &text);
    void text(QStringView text)
    {
        if (!text.isEmpty())
            this->text(text.toString());
    }
    void endElement();
    template <class Text> void textElement(const QString &name, const Text &value)
    {
        startElement(name);
        text(value);
        endElement();
    }

    // The root element built so far; the builder is empty afterwards.
    XmlElement finish();

private:
    XmlElement m_root;
    // The open elements, root first. A pointer stays valid: only the last one gets children, and they are not
    // on the stack while it grows.
    std::vector<XmlElement *> m_open;
};

} // namespace kv
