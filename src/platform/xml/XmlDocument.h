#pragma once
// Reading and writing XML element trees. Reading refuses any DTD (so no entity of any kind but the
// five predefined ones is ever expanded and nothing external is loaded) and caps depth and size.
// Writing gives UTF-8 without byte-order mark, one element per line, one TAB per level.
#include "platform/xml/XmlElement.h"

#include <QByteArray>
#include <QString>

namespace kv {

class XmlDocument
{
public:
    struct Limits
    {
        int maxDepth;
        qint64 maxElements;
        Limits() : maxDepth(64), maxElements(4000000) {}
    };

    // Parses bytes into root. False with a German error text on any fault; root is then empty.
    static bool parse(const QByteArray &bytes, XmlElement &root, QString *error = nullptr,
                      const Limits &limits = Limits());
    // The document with the declaration <?xml version="1.0" encoding="utf-8"?>. Characters that XML 1.0
    // cannot hold (control characters, unpaired surrogates) are written as "?".
    static QByteArray serialize(const XmlElement &root);
    // Replaces every character XML 1.0 cannot hold by "?".
    static QString xmlSafe(const QString &text);
};

} // namespace kv
