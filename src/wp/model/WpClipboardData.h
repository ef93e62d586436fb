#pragma once
// The clipboard contents of the word processor: a fragment (WpEditor::selectedFragment) goes out in the
// program's own format (the native text format under a private MIME type, so that pasting inside the
// program keeps everything), as HTML and as plain text for other programs. Pasting takes the best the
// data offers: the own format, then HTML, then RTF; plain text is left to the caller.
#include "wp/model/WpDocument.h"

#include <QString>

class QMimeData;

namespace kv::wp {

class WpClipboardData
{
public:
    static QString nativeMimeType();
    // New mime data holding the fragment in the three forms.
    static QMimeData *mimeData(const WpDocument &fragment);
    // A fragment from the own format, HTML or RTF; false when the data holds none of them (or nothing
    // readable), so that plain text is pasted instead.
    static bool richFragment(const QMimeData *mime, WpDocument *fragment);
};

} // namespace kv::wp
