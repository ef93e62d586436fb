#pragma once
// What the report form editor does to a document without a window: inserting text fields, check boxes, data
// and form fields, page breaks and lines at the caret; the save format and the save dialog's proposals by
// file extension; a document appended as a section of its own.
#include <QByteArray>
#include <QString>

namespace kv::wp {
class WpDocument;
class WpEditor;
class WpRichText;
} // namespace kv::wp

namespace kv {

class FormEditCommands
{
public:
    // Save format by the file's extension (letter case ignored): "RTF", "HTML", "ANSI" or "WPTOOLS".
    static QString saveFormatFor(const QString &fileName);
    // Filter entry (from 1) of the save dialog that matches the file's extension; 1 for any other.
    static int saveFilterIndexFor(const QString &fileName);
    // Default extension of a filter entry of the save dialog.
    static QString defaultExtensionFor(int filterIndex);

    // A text object of that name at the caret (replacing the selection); the caret stands after it.
    static bool insertTextObject(wp::WpRichText &view, wp::WpEditor &editor, const QString &name,
                                 const QString &source = QString(), const QString &params = QString());
    // A check box, checked.
    static bool insertCheckbox(wp::WpRichText &view, wp::WpEditor &editor);
    // A data field (merge field) or a form field (edit field) named `name` at the caret; the caret stands
    // after the field, so that typing goes on outside it.
    static bool insertField(wp::WpRichText &view, wp::WpEditor &editor, const QString &name, bool editField);
    // A page break at the caret: the text after it starts a new page.
    static bool insertPageBreak(wp::WpRichText &view, wp::WpEditor &editor);
    // A horizontal line across the text width in a paragraph of its own after the caret's paragraph.
    static bool insertLine(wp::WpRichText &view, wp::WpEditor &editor);

    // Two native texts as one: the second begins a new section that keeps its own page format.
    static QByteArray joinAsNewSection(const QByteArray &first, const QByteArray &second);
    // After joining: the first text's paragraph and numbering styles are as they were (the second's styles of the
    // same name or level were read into them), and the headers and footers that came with the second text, as far
    // as they belong to no section, belong to the section it begins, so that they show on its pages only.
    static void separateJoinedParts(wp::WpDocument &joined, const QByteArray &first);
};

} // namespace kv
