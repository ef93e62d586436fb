#pragma once
// Small documents for the editing tests: paragraphs from strings, paired fields, a table, and the text of
// the body written out with its structure.
#include "wp/model/WpDocument.h"
#include "wp/model/WpEditor.h"

#include <QString>
#include <QStringList>

#include <ostream>

// Readable failures for texts.
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace kv::wp {
inline void PrintTo(const WpPosition &p, std::ostream *os)
{
    *os << "part " << p.part << " path";
    for (int i : p.path)
        *os << ' ' << i;
    *os << " pos " << p.pos;
}
} // namespace kv::wp

namespace edittest {

// One paragraph per string; "{" and "}" in a string become the opening and closing object of a merge
// field (an edit field with editFields), numbered per pair in order.
kv::wp::WpDocument document(const QStringList &paragraphs, bool editFields = false);
// A body of one table with one row of the given cells, between a paragraph before and one after.
kv::wp::WpDocument tableDocument(const QStringList &cells);
// The body written out: paragraphs separated by "|", cells as "[...]" with their child paragraphs,
// fields as "{" and "}", line breaks as "/", tabs as "\t".
QString bodyText(const kv::wp::WpDocument &doc);
// A position in a top-level paragraph of the body.
kv::wp::WpPosition at(int paragraph, int pos);

} // namespace edittest
