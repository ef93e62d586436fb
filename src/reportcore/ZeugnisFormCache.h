#pragma once
// Report forms parsed once per run: a form is read when first asked for (or when its file changed) and
// every later use copies the parsed document.
#include "wp/model/WpDocument.h"

#include <QString>

namespace kv {

class ZeugnisFormCache
{
public:
    // The parsed form; false (document untouched) when the file cannot be read.
    static bool load(const QString &fileName, wp::WpDocument *document);
    static void clear();
};

} // namespace kv
