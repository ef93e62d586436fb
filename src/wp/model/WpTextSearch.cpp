/*
 * Finds and replaces plain text in the document's body and in its header and footer parts.
 * Matching works one paragraph at a time on character codes, with optional case folding and
 * whole-word checks, so a match never crosses a paragraph or a text object. findAll collects every
 * match in document order, and findNext and replaceAll build on that list. replace rewrites one
 * range in place and returns the range of the new text.
 */
#include "wp/model/WpTextSearch.h"

namespace kv::wp {

namespace {

// Object placeholders never count as word characters, so a field or picture next to a match ends
// the word.
bool isWordChar(const WpChar &c)
{
    return !c.object && QChar(c.code).isLetterOrNumber();
}

// Folds one UTF-16 unit at a time, so a folded needle keeps the pattern's length.
char16_t fold(char16_t code, bool matchCase)
{
    return matchCase ? code : QChar(code).toCaseFolded().unicode();
}

QString folded(const QString &pattern, bool matchCase)
{
    QString needle = pattern;
    for (QChar &ch : needle)
        ch = QChar(fold(ch.unicode(), matchCase));
    return needle;
}

// Whether the (folded) needle stands at index i of the paragraph.
bool matchAt(const WpParagraph &p, int i, const QString &needle, const WpSearchOptions &options)
{
    const int n = int(p.chars.size());
    const int m = int(needle.size());
    if (m == 0 || i < 0 || i + m > n)
        return false;
    for (int k = 0; k < m; ++k) {
        const WpChar &c = p.chars[size_t(i + k)];
        // A placeholder fails the match even when its code equals the needle's character.
        if (c.object || fold(c.code, options.matchCase) != needle.at(k).unicode())
            return false;
    }
    // For a whole-word search, "cat" at index 3 of "concat." is rejected because the 'n' before it
    // is a word character.
    return !options.wholeWord ||
           ((i == 0 || !isWordChar(p.chars[size_t(i - 1)])) && (i + m == n || !isWordChar(p.chars[size_t(i + m)])));
}

// Start indexes of the non-overlapping matches in one paragraph's characters.
std::vector<int> matchesIn(const WpParagraph &p, const QString &needle, const WpSearchOptions &options)
{
    std::vector<int> found;
    const int n = int(p.chars.size());
    const int m = int(needle.size());
    // After a match the scan skips the match's length, so "aa" in "aaaa" gives starts 0 and 2, not
    // 1 and 3.
    for (int i = 0; m > 0 && i + m <= n;) {
        if (matchAt(p, i, needle, options)) {
            found.push_back(i);
            i += m;
        } else {
            ++i;
        }
    }
    return found;
}

// Goes through the paragraphs depth first, a paragraph before its children; path holds the indices
// from the top list down to the current paragraph.
void walk(std::vector<WpParagraph> &list, std::vector<int> &path,
          const std::function<void(WpParagraph &, const std::vector<int> &)> &fn)
{
    for (size_t i = 0; i < list.size(); ++i) {
        path.push_back(int(i));
        fn(list[i], path);
        walk(list[i].children, path, fn);
        path.pop_back();
    }
}

// Calls fn for every paragraph that is searched, in document order.
void forEachSearched(WpDocument &doc, const std::function<void(int, WpParagraph &, const std::vector<int> &)> &fn)
{
    std::vector<int> path;
    // Body paragraphs are reported with part -1; after them only the Header and Footer parts are
    // searched.
    walk(doc.body, path, [&](WpParagraph &p, const std::vector<int> &at) { fn(-1, p, at); });
    for (int part = 0; part < doc.partCount(); ++part) {
        const WpElementKind kind = doc.elements[size_t(part)].kind;
        if (kind != WpElementKind::Header && kind != WpElementKind::Footer)
            continue;
        walk(doc.paragraphs(part), path, [&](WpParagraph &p, const std::vector<int> &at) { fn(part, p, at); });
    }
}

} // namespace

std::vector<WpTextRange> WpTextSearch::findAll(WpDocument &doc, const QString &pattern, const WpSearchOptions &options,
                                               const Filter &filter)
{
    std::vector<WpTextRange> result;
    if (pattern.isEmpty())
        return result;
    const QString needle = folded(pattern, options.matchCase);
    forEachSearched(doc, [&](int part, WpParagraph &p, const std::vector<int> &path) {
        for (int start : matchesIn(p, needle, options)) {
            // The end uses the pattern's length, which equals the needle's because folding maps
            // unit to unit.
            WpTextRange r{{part, path, start}, {part, path, start + int(pattern.size())}};
            if (!filter || filter(r))
                result.push_back(std::move(r));
        }
    });
    return result;
}

std::optional<WpTextRange> WpTextSearch::findNext(WpDocument &doc, const QString &pattern,
                                                  const WpSearchOptions &options, const WpPosition &from, bool wrap,
                                                  bool *wrapped, const Filter &filter)
{
    if (wrapped)
        *wrapped = false;
    // Every call searches the whole document again. A match starting exactly at `from` is
    // returned, so the caller must move `from` past the last hit to advance.
    const std::vector<WpTextRange> all = findAll(doc, pattern, options, filter);
    for (const WpTextRange &r : all)
        if (from <= r.from)
            return r;
    if (!wrap || all.empty())
        return std::nullopt;
    if (wrapped)
        *wrapped = true;
    return all.front();
}

bool WpTextSearch::matches(WpDocument &doc, const WpTextRange &range, const QString &pattern,
                           const WpSearchOptions &options)
{
    // The range must lie in one paragraph and be exactly as long as the pattern; matchAt then
    // checks it again under the same options.
    if (pattern.isEmpty() || range.from.part != range.to.part || range.from.path != range.to.path ||
        range.to.pos - range.from.pos != pattern.size())
        return false;
    const WpParagraph *p = WpEditor::paragraphAt(doc, range.from);
    return p && matchAt(*p, range.from.pos, folded(pattern, options.matchCase), options);
}

WpTextRange WpTextSearch::replace(WpDocument &doc, const WpTextRange &range, const QString &text)
{
    WpParagraph *p = WpEditor::paragraphAt(doc, range.from);
    if (!p || range.from.path != range.to.path)
        return range;
    const int n = int(p->chars.size());
    const int from = qBound(0, range.from.pos, n), to = qBound(from, range.to.pos, n);
    // The new characters take the attribute of the first replaced character. For an empty range
    // they take the attribute of the character before it, or -1 at the paragraph's start.
    int charAttr = -1;
    if (from < to)
        charAttr = p->chars[size_t(from)].charAttr;
    else if (from > 0)
        charAttr = p->chars[size_t(from - 1)].charAttr;
    std::vector<WpChar> inserted;
    for (QChar ch : text) {
        char16_t code = ch.unicode();
        // Text "a\r\nb" becomes a, 10, b: CR is dropped, LF and U+2028 become 10, and other
        // control characters except tab are dropped.
        if (code == u'\r')
            continue;
        if (code == u'\n' || code == 0x2028)
            code = 10;
        else if (code < 32 && code != 9)
            continue;
        WpChar c;
        c.code = code;
        c.charAttr = charAttr;
        inserted.push_back(c);
    }
    p->chars.erase(p->chars.begin() + from, p->chars.begin() + to);
    p->chars.insert(p->chars.begin() + from, inserted.begin(), inserted.end());
    // The result keeps the part and path of range.from and covers the inserted characters, which
    // can be fewer than the text's characters.
    WpTextRange result{range.from, range.from};
    result.from.pos = from;
    result.to.pos = from + int(inserted.size());
    return result;
}

int WpTextSearch::replaceAll(WpDocument &doc, const QString &pattern, const QString &replacement,
                             const WpSearchOptions &options, const Filter &filter)
{
    const std::vector<WpTextRange> all = findAll(doc, pattern, options, filter);
    // from the back, so that the positions of the matches still to come stay valid
    for (auto it = all.rbegin(); it != all.rend(); ++it)
        replace(doc, *it, replacement);
    // The count is of the matches the filter kept, each of which was replaced.
    return int(all.size());
}

} // namespace kv::wp
