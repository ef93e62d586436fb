#pragma once
// An XML document kept as written: every element, attribute (in its order), text, comment and declaration of
// the file stays as it was, and an element whose attributes were not changed is written back with the very
// characters it was read with. The designer edits templates through it so that a template keeps everything
// this program does not understand.
#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>
#include <utility>
#include <vector>

namespace kv::report {

class FrXmlDocument
{
public:
    struct Node
    {
        enum class Type { Element, Raw };
        Type type = Type::Raw;
        QString name;                                  // element name
        QList<std::pair<QString, QString>> attributes; // in the order of the file
        std::vector<std::unique_ptr<Node>> children;   // elements and the raw text between them
        Node *parent = nullptr;
        QString raw;    // raw node: its text as read; element: its start tag as read (empty once changed)
        QString rawEnd; // element: its end tag as read (empty for "<a/>")
        bool selfClosing = false;

        bool isElement() const { return type == Type::Element; }
        bool hasAttribute(const QString &key) const;
        QString attribute(const QString &key, const QString &fallback = QString()) const;
        // Changes or appends an attribute; an unchanged value leaves the element as it was read.
        void setAttribute(const QString &key, const QString &value);
        void removeAttribute(const QString &key);
        // The child elements in their order.
        QList<Node *> elements() const;
        // Appends an element at the end, indented like its siblings; returns it.
        Node *appendElement(const QString &name, const QList<std::pair<QString, QString>> &attributes);
        // Removes a child element with the line break and indentation before it.
        void removeElement(Node *element);
    };

    // Reads the text; false with a German reason when it is no well-formed XML.
    bool parse(const QByteArray &bytes, QString *error = nullptr);
    // The document as bytes: unchanged parts exactly as read.
    QByteArray save() const;
    // One element with all it holds, as text.
    static QString serialize(const Node &node);
    static QString escape(const QString &value);

    Node *root() const { return m_root; }

private:
    Node m_document; // the children are the prolog, the root element and what follows it
    Node *m_root = nullptr;
    bool m_bom = false;
};

} // namespace kv::report
