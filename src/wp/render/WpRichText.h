#pragma once
// The word-processor "view" without a window: a native-format document, its page layout, the events the
// program hooks into (page painting before the body, text-object texts), loading and saving by format
// name, mail merge over the merge and edit fields, and painting of single pages onto any painter.
// Widgets (WpPagedView) and outputs (WpPageOutput) work on it.
#include "wp/render/WpPageLayout.h"

#include <QByteArray>
#include <QColor>
#include <QRect>
#include <QString>

#include <functional>
#include <memory>

class QPainter;

namespace kv::wp {

// What the merge callback sees of one field and may change.
struct WpMergeContents
{
    QString text;
    bool changed = false;                 // set by assigning through setText
    bool takeParagraphAttributes = false; // merged paragraphs take over the field paragraph's attributes
    void setText(const QString &t)
    {
        text = t;
        changed = true;
    }
};

class WpRichText
{
public:
    // Page painting hook: paper rectangle in device pixels of the painter and the target resolution.
    using PaintHook = std::function<void(QPainter &painter, const QRect &pageRect, int xRes, int yRes, int page)>;
    using TextObjectHook = std::function<QString(const WpTextObject &object)>;
    using MergeHook = std::function<void(const QString &fieldName, WpMergeContents &contents)>;

    WpRichText();
    ~WpRichText();
    WpRichText(const WpRichText &) = delete;
    WpRichText &operator=(const WpRichText &) = delete;

    // The document; changing it through document() needs reformat() afterwards.
    WpDocument &document() { return m_doc; }
    const WpDocument &document() const { return m_doc; }
    void setDocument(const WpDocument &document);
    void clear();
    // Grows whenever the document is replaced as a whole (setDocument, clear, loading), so that an editor
    // working on it knows its positions and undo steps no longer apply.
    quint64 documentGeneration() const { return m_generation; }

    // Loading by format name: "WPTOOLS"/"WPT" (with options) or "AUTO" (native text, RTF, HTML or plain text).
    // Bad input gives false with a German message and leaves an empty document.
    bool loadFromBytes(const QByteArray &bytes, const QString &format = QStringLiteral("AUTO"),
                       QString *error = nullptr);
    bool loadFromFile(const QString &path, const QString &format = QStringLiteral("AUTO"), QString *error = nullptr);
    // Saving by format name: "WPTOOLS"/"WPT" (with options), "RTF", "HTML" or "ANSI" (see WpDocumentExport).
    QByteArray saveToBytes(const QString &format = QStringLiteral("WPTOOLS")) const;
    // Atomic save in the format the file's extension asks for (WpDocumentExport::formatForFileName); false
    // with a German message when the file cannot be written.
    bool saveToFile(const QString &path, QString *error = nullptr) const;
    // Warnings of loading, and of the layout once it was made (a document too large for pages).
    const QStringList &loadWarnings() const { return m_warnings; }
    // What loading left out or could not read, one line each, for the user before editing (a save would make
    // the loss final); the silent repairs of table tags are left out. Empty when the file was read whole.
    QString loadWarningText() const;

    // Lays the document out again on next use.
    void reformat() { m_dirty = true; }
    int pageCount();
    QSizeF pageSizeTwips(int page);
    // The page painter used by preview, printer and PDF: the paint hook first, then the page. The screen may
    // add grid lines along table cells without a border and formatting marks; print and PDF never do.
    void paintPage(int page, QPainter &painter, const QRectF &target, double xRes, double yRes,
                   bool tableGridLines = false, bool formattingMarks = false);
    WpHit hitTest(int page, const QPointF &twips);
    // The current page layout (laid out again first when the document changed).
    const WpPageLayout &layout()
    {
        ensureLayout();
        return m_layout;
    }
    // Grows whenever the document is laid out again, so that geometry built on layout() can be kept until then.
    quint64 layoutGeneration() const { return m_layoutGeneration; }
    QString plainText();
    // For the text-object hook: the page count. Asked while the document is being laid out it is the count
    // of the layout before, and the layout is repeated (a few times at most) until the text agrees with it.
    int fieldPageCount();
    // Words of the body text, tables included: runs of characters between blanks, tabs and paragraph or line
    // ends that hold a letter or a digit. Text objects add nothing, so a text that shows the count cannot
    // change it.
    int wordCount() const;

    // Runs the merge callback for every merge and edit field (not "Feld"-filtering: the callback decides);
    // returns the number of fields whose text the callback changed.
    int mailMerge(const MergeHook &hook);

    // Events and options.
    PaintHook onPaintWatermark;
    TextObjectHook onTextObjectText;
    bool showFieldMarkers = false;
    QColor fieldMarkerColor = QColor(0x80, 0x80, 0x80);
    bool modified = false;
    QString fileName; // the file last loaded (loadFromFile), for pictures kept beside the document
    // Layout options of the view, not stored with the document.
    bool widowControl = false;
    bool orphanControl = false;
    bool ignoreKeep = false;                 // keep-together attributes do not count
    bool ignoreKeepN = false;                // keep-with-next attributes do not count
    bool protectAllExceptEditFields = false; // ppAllExceptForEditFields
    QString title;                           // the PDF document title

private:
    void ensureLayout();
    WpDocument m_doc;
    WpPageLayout m_layout;
    bool m_dirty = true;
    bool m_inLayout = false;
    bool m_pageCountAsked = false; // by the text-object hook during the current layout
    int m_fieldPages = 1;          // the page count the text objects are given
    quint64 m_generation = 0;
    quint64 m_layoutGeneration = 0;
    QStringList m_warnings;
};

} // namespace kv::wp
