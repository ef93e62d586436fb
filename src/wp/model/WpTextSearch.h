#pragma once
// Find and replace in a native-format document without a window: the body first, then the header and
// footer elements, each paragraph of the paragraph tree (table cells included) on its own. A match never
// spans paragraphs or text objects; it may span runs of different character formats.
#include "wp/model/WpEditor.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace kv::wp {

struct WpSearchOptions
{
    bool matchCase = false;
    bool wholeWord = false; // no letter or digit directly before and after the match
};

// A found text: both ends in the same paragraph.
struct WpTextRange
{
    WpPosition from, to;
    bool operator==(const WpTextRange &) const = default;
};

class WpTextSearch
{
public:
    // Whether a match may be used (replaced, or shown at all); for example outside protected text.
    using Filter = std::function<bool(const WpTextRange &)>;

    // Every match in document order (body, then the elements in their order). Matches do not overlap.
    static std::vector<WpTextRange> findAll(WpDocument &doc, const QString &pattern, const WpSearchOptions &options,
                                            const Filter &filter = {});
    // The first match starting at or after `from`; else, when wrap is set, the first match of the document
    // (*wrapped set then). Nothing when the pattern occurs nowhere.
    static std::optional<WpTextRange> findNext(WpDocument &doc, const QString &pattern, const WpSearchOptions &options,
                                               const WpPosition &from, bool wrap = true, bool *wrapped = nullptr,
                                               const Filter &filter = {});
    // Whether the range holds exactly the pattern (a selection the user may replace).
    static bool matches(WpDocument &doc, const WpTextRange &range, const QString &pattern,
                        const WpSearchOptions &options);
    // Replaces the text of a range. The new text takes the character format of the first replaced character
    // ("\n" becomes a line break, other control characters are dropped). Returns the range of the new text.
    static WpTextRange replace(WpDocument &doc, const WpTextRange &range, const QString &text);
    // Replaces every match; returns how many were replaced.
    static int replaceAll(WpDocument &doc, const QString &pattern, const QString &replacement,
                          const WpSearchOptions &options, const Filter &filter = {});
};

} // namespace kv::wp
