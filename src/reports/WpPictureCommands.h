#pragma once
// Pictures from files (BMP, JPG, PNG, GIF, WMF, EMF) inserted into a view's document: in the text at the caret
// or placed freely on the page; shared by the header editor and the form editor.
#include <QString>

namespace kv::wp {
class WpEditor;
class WpRichText;
} // namespace kv::wp

namespace kv {

class WpPictureCommands
{
public:
    // Inserts the picture at the caret (replacing the selection), scaled down to the text width when wider;
    // the caret stands after it. False with a German message in `error` when the file cannot be read.
    static bool insertPictureFile(wp::WpRichText &view, wp::WpEditor &editor, const QString &fileName, bool floating,
                                  QString *error = nullptr);
};

} // namespace kv
