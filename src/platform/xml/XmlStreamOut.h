#pragma once
// Writes an XML document element by element straight into UTF-8 bytes, without an element tree: the
// declaration <?xml version="1.0" encoding="utf-8"?>, one element per line, one TAB per level, "<a/>" for an
// element without text and children. Characters XML 1.0 cannot hold (control characters, unpaired surrogates,
// U+FFFE, U+FFFF) become "?". XmlDocument::serialize writes through it, so a tree and a stream of the same
// elements give the same bytes.
//
// Calls per element: startElement, then its attributes, then its text (if any), then its children, then
// endElement.
#include <QByteArray>
#include <QString>
#include <QStringView>

#include <vector>

namespace kv {

class XmlStreamOut
{
public:
    // expectedSize: what the document will roughly take, so that the bytes are seldom moved while growing.
    explicit XmlStreamOut(qsizetype expectedSize = 0);

    void startElement(QStringView name);
    // Only between startElement and the element's text or first child.
    void attribute(QStringView name, QStringView value);
    void attribute(QStringView name, qint64 number);
    // The element's character data; an empty text writes nothing.
    void text(QStringView text);
    void endElement();
    // An element with a text and nothing else.
    void textElement(QStringView name, QStringView value)
    {
        startElement(name);
        text(value);
        endElement();
    }

    // The document; elements still open are closed. The writer is empty afterwards.
    QByteArray finish();

private:
    struct Open
    {
        qsizetype nameAt; // where the element's name stands in the bytes (for the end tag)
        qsizetype nameSize;
        bool tagOpen; // "<name ..." written, neither ">" nor "/>" yet
        bool hasChildren;
    };

    // At least n bytes of room behind the written ones; the pointer stays valid until the next call.
    char *room(qsizetype n)
    {
        if (m_size - m_used < n)
            grow(n);
        return m_data + m_used;
    }
    void grow(qsizetype n);
    void writeName(QStringView name);
    void writeEscaped(QStringView text, bool inAttribute);
    void closeStartTag(Open &e);

    QByteArray m_bytes;
    char *m_data = nullptr;
    qsizetype m_size = 0; // bytes allocated in m_bytes
    qsizetype m_used = 0; // bytes written
    std::vector<Open> m_open;
};

} // namespace kv
