#pragma once
// Moves paragraphs of one document into another: character sets and paragraph styles of the source
// are added to the target (equal sets are shared), so the text keeps its look.
#include "wp/model/WpDocument.h"

namespace kv::wp {

class WpDocumentImport
{
public:
    // The body of `source` as paragraphs that refer to the target's sets and styles.
    static std::vector<WpParagraph> bodyFor(WpDocument &target, const WpDocument &source);
};

} // namespace kv::wp
