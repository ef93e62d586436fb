#include "report/FrXmlDocument.h"

#include <QXmlStreamReader>

#include <algorithm>

namespace kv::report {

namespace {

using Node = FrXmlDocument::Node;

std::unique_ptr<Node> rawNode(const QString &text, Node *parent)
{
    auto node = std::make_unique<Node>();
    node->type = Node::Type::Raw;
    node->raw = text;
    node->parent = parent;
    return node;
}

bool isBlank(const QString &text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.isSpace(); });
}

// The indentation of a line break plus blanks, as it stands before `node` among its siblings.
QString breakBefore(const Node *node)
{
    if (!node || !node->parent)
        return QString();
    const auto &siblings = node->parent->children;
    for (size_t i = 0; i < siblings.size(); ++i) {
        if (siblings[i].get() != node)
            continue;
        if (i > 0 && !siblings[i - 1]->isElement() && isBlank(siblings[i - 1]->raw)) {
            const QString &text = siblings[i - 1]->raw;
            const qsizetype lineBreak = text.lastIndexOf(QLatin1Char('\n'));
            return lineBreak >= 0 ? text.mid(lineBreak) : text;
        }
        break;
    }
    return QString();
}

void write(const Node &node, QString &out)
{
    if (!node.isElement()) {
        out += node.raw;
        return;
    }
    const bool closedInTag = node.selfClosing && node.children.empty();
    if (!node.raw.isEmpty() && (closedInTag || !node.selfClosing)) {
        out += node.raw;
    } else {
        out += QLatin1Char('<') + node.name;
        for (const auto &[key, value] : node.attributes)
            out += QLatin1Char(' ') + key + QStringLiteral("=\"") + FrXmlDocument::escape(value) + QLatin1Char('"');
        out += closedInTag ? QStringLiteral("/>") : QStringLiteral(">");
    }
    if (closedInTag)
        return;
    for (const auto &child : node.children)
        write(*child, out);
    out += node.rawEnd.isEmpty() ? QStringLiteral("</") + node.name + QLatin1Char('>') : node.rawEnd;
}

} // namespace

bool Node::hasAttribute(const QString &key) const
{
    return std::any_of(attributes.begin(), attributes.end(), [&](const auto &a) { return a.first == key; });
}

QString Node::attribute(const QString &key, const QString &fallback) const
{
    for (const auto &[k, v] : attributes)
        if (k == key)
            return v;
    return fallback;
}

void Node::setAttribute(const QString &key, const QString &value)
{
    for (auto &[k, v] : attributes) {
        if (k != key)
            continue;
        if (v == value)
            return;
        v = value;
        raw.clear();
        return;
    }
    attributes.append({key, value});
    raw.clear();
}

void Node::removeAttribute(const QString &key)
{
    const qsizetype before = attributes.size();
    attributes.removeIf([&](const auto &a) { return a.first == key; });
    if (attributes.size() != before)
        raw.clear();
}

QList<Node *> Node::elements() const
{
    QList<Node *> list;
    for (const auto &child : children)
        if (child->isElement())
            list.append(child.get());
    return list;
}

Node *Node::appendElement(const QString &elementName, const QList<std::pair<QString, QString>> &elementAttributes)
{
    auto element = std::make_unique<Node>();
    element->type = Type::Element;
    element->name = elementName;
    element->attributes = elementAttributes;
    element->selfClosing = true;
    element->parent = this;
    Node *added = element.get();

    const QList<Node *> siblings = elements();
    const QString outer = breakBefore(this);
    if (siblings.isEmpty()) {
        // "<a/>" or "<a></a>" gets its first child on a line of its own
        const QString inner = (outer.isEmpty() ? QStringLiteral("\n") : outer) + QStringLiteral("  ");
        children.clear();
        children.push_back(rawNode(inner, this));
        children.push_back(std::move(element));
        children.push_back(rawNode(outer.isEmpty() ? QStringLiteral("\n") : outer, this));
        if (selfClosing) {
            selfClosing = false;
            raw.clear();
            rawEnd.clear();
        }
        return added;
    }
    const QString before = breakBefore(siblings.last());
    auto at = children.end();
    if (!children.back()->isElement() && isBlank(children.back()->raw))
        at = children.end() - 1; // keep the break before the end tag last
    at = children.insert(at, std::move(element));
    if (!before.isEmpty())
        children.insert(at, rawNode(before, this));
    return added;
}

void Node::removeElement(Node *element)
{
    for (size_t i = 0; i < children.size(); ++i) {
        if (children[i].get() != element)
            continue;
        const bool blankBefore = i > 0 && !children[i - 1]->isElement() && isBlank(children[i - 1]->raw);
        children.erase(children.begin() + qsizetype(i));
        if (blankBefore)
            children.erase(children.begin() + qsizetype(i - 1));
        return;
    }
}

QString FrXmlDocument::escape(const QString &value)
{
    QString out;
    out.reserve(value.size());
    for (QChar c : value) {
        switch (c.unicode()) {
        case '&':
            out += QStringLiteral("&amp;");
            break;
        case '<':
            out += QStringLiteral("&lt;");
            break;
        case '>':
            out += QStringLiteral("&gt;");
            break;
        case '"':
            out += QStringLiteral("&quot;");
            break;
        case '\r':
            out += QStringLiteral("&#13;");
            break;
        case '\n':
            out += QStringLiteral("&#10;");
            break;
        case '\t':
            out += QStringLiteral("&#9;");
            break;
        default:
            out += c;
        }
    }
    return out;
}

bool FrXmlDocument::parse(const QByteArray &bytes, QString *error)
{
    m_document.children.clear();
    m_root = nullptr;
    m_bom = bytes.startsWith("\xEF\xBB\xBF");
    const QString text = QString::fromUtf8(m_bom ? bytes.mid(3) : bytes);
    QXmlStreamReader xml(text);
    xml.setNamespaceProcessing(false);
    Node *parent = &m_document;
    qsizetype done = 0; // the text before this is in the tree
    // The reader's offsets stand after a token; a tag starts at the last "<" before that, since neither
    // attribute values nor tag names may hold one.
    auto rawUpTo = [&](qsizetype end) {
        if (end > done)
            parent->children.push_back(rawNode(text.mid(done, end - done), parent));
        done = std::max(done, end);
    };
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        const qsizetype offset = qsizetype(xml.characterOffset());
        if (token == QXmlStreamReader::StartElement) {
            const qsizetype begin = text.lastIndexOf(QLatin1Char('<'), offset - 1);
            rawUpTo(begin);
            auto element = std::make_unique<Node>();
            element->type = Node::Type::Element;
            element->name = xml.qualifiedName().toString();
            for (const QXmlStreamAttribute &a : xml.attributes())
                element->attributes.append({a.qualifiedName().toString(), a.value().toString()});
            element->raw = text.mid(begin, offset - begin);
            element->parent = parent;
            Node *added = element.get();
            parent->children.push_back(std::move(element));
            if (!m_root && parent == &m_document)
                m_root = added;
            parent = added;
            done = offset;
        } else if (token == QXmlStreamReader::EndElement) {
            if (offset == done && parent->raw.endsWith(QLatin1String("/>")) && parent->children.empty()) {
                parent->selfClosing = true;
            } else {
                const qsizetype begin = text.lastIndexOf(QLatin1Char('<'), offset - 1);
                rawUpTo(begin);
                parent->rawEnd = text.mid(begin, offset - begin);
                done = offset;
            }
            parent = parent->parent;
        }
    }
    if (xml.hasError() || !m_root) {
        if (error)
            *error = xml.hasError() ? QStringLiteral("Die Datei ist keine gültige XML-Datei (Zeile %1: %2).")
                                          .arg(xml.lineNumber())
                                          .arg(xml.errorString())
                                    : QStringLiteral("Die Datei enthält kein XML-Element.");
        m_document.children.clear();
        m_root = nullptr;
        return false;
    }
    parent = &m_document;
    rawUpTo(text.size());
    return true;
}

QString FrXmlDocument::serialize(const Node &node)
{
    QString out;
    write(node, out);
    return out;
}

QByteArray FrXmlDocument::save() const
{
    QString out;
    for (const auto &child : m_document.children)
        write(*child, out);
    return (m_bom ? QByteArray("\xEF\xBB\xBF") : QByteArray()) + out.toUtf8();
}

} // namespace kv::report
