#pragma once
// Report forms parsed once per run: a form is read when first asked for (or when its file changed) and
// every later use shares the parsed document. A file that opens but holds nothing, or data of no document
// format, is no form either.
#include "wp/model/WpDocument.h"

#include <QString>

#include <memory>

namespace kv {

class ZeugnisFormCache
{
public:
    using Form = std::shared_ptr<const wp::WpDocument>;
    // The parsed form; null when the file is missing or cannot be read, with the German reason in `error`.
    static Form form(const QString &fileName, QString *error = nullptr);
    // A copy of the parsed form; false (document untouched) when the file cannot be read.
    static bool load(const QString &fileName, wp::WpDocument *document);
    // The German message naming a form that cannot be read, with the reason `form` gave.
    static QString unreadableMessage(const QString &fileName, const QString &reason);
    static void clear();
};

} // namespace kv
