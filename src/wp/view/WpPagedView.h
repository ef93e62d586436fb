#pragma once
// The paged view of a WpRichText: pages one below the other with zoom 100 %, page width or whole page,
// page count and current page, and presses on text objects (check boxes, selection texts, fields)
// reported with their place in the model. Links (the selection texts of forms) look clickable on screen
// only: underlined, with the pointing hand over them; pages painted for print and PDF stay as they are.
// Unless read-only the view edits its document: a blinking caret, selections with mouse and keys, typing,
// deleting, paragraphs, clipboard (formatted inside the program, HTML and plain text for others), undo
// and redo. Every edit changes the model (through WpEditor); the pages are laid out again afterwards.
#include "wp/model/WpEditor.h"
#include "wp/render/WpPageLayout.h"

#include <QAbstractScrollArea>
#include <QBasicTimer>

#include <memory>

namespace kv::wp {

class WpLayoutCaret;
class WpPictureSelection;
class WpRichText;
struct WpPageRect;

class WpPagedView : public QAbstractScrollArea
{
    Q_OBJECT
    Q_PROPERTY(bool readOnly READ isReadOnly WRITE setReadOnly)

public:
    enum class ZoomMode { Percent, PageWidth, WholePage };

    explicit WpPagedView(WpRichText *document, QWidget *parent = nullptr);
    ~WpPagedView() override;

    WpRichText *richText() const { return m_doc; }
    void setZoomMode(ZoomMode mode);
    ZoomMode zoomMode() const { return m_mode; }
    // Zoom in percent (switches automatic zoom off).
    void setZoom(int percent);
    double zoomFactor() const;
    int pageCount() const;
    int currentPage() const; // from 0: the page in the middle of the window
    // The page the caret is on (from 0); the page in the middle of the window when the caret is not laid out.
    int caretPage();
    // Call after the document changed.
    void refresh();
    // Dotted grid lines along table cell edges without a border, on screen only.
    void setShowTableGridLines(bool on);
    bool showTableGridLines() const { return m_tableGridLines; }
    // Grey marks of paragraph ends, line breaks, blanks and tabs, on screen only.
    void setShowFormattingMarks(bool on);
    bool showFormattingMarks() const { return m_formattingMarks; }
    // Dragging the right edge of a table cell resizes the whole column, or with this off the cell only; F6
    // switches between the two.
    void setResizeWholeColumn(bool on) { m_resizeWholeColumn = on; }
    bool resizesWholeColumn() const { return m_resizeWholeColumn; }
    // Screen position (global) of a point given in twips on a page.
    QPoint globalPosition(int page, const QPointF &twips) const;
    // Page and twips under a viewport position; page -1 when between pages.
    int pageAt(const QPoint &viewportPos, QPointF *twips) const;

    // ---- editing
    bool isReadOnly() const { return m_readOnly; }
    void setReadOnly(bool on);
    // The editor of the document: caret, selection, edits and attributes. After changing the document
    // through it call edited() (or use the view's own commands).
    WpEditor &editor();
    // Lays the document out again after an edit through editor(): marks it modified, repaints, keeps the
    // caret visible and emits documentChanged() (only when `changed`).
    void edited(bool changed = true);
    // Moves the caret (extending the selection with keepAnchor) and scrolls it into view.
    void setCaretPosition(const WpPosition &pos, bool keepAnchor = false);
    // The caret's rectangle in viewport coordinates (empty when it is not laid out).
    QRect caretViewportRect();
    // Headers and footers: puts the caret at the start of element `element` (shown on `page` when it shows
    // there), or back into the body where it was before (also Esc, or a double click into the body).
    void editElement(int element, int page = -1);
    void leaveElement();
    // A widget shown above the pages across the viewport's width (a ruler); null removes it.
    void setTopWidget(QWidget *widget);
    QWidget *topWidget() const { return m_topWidget; }
    // A widget shown left of the pages along the viewport's height (a vertical ruler); null removes it.
    void setLeftWidget(QWidget *widget);
    QWidget *leftWidget() const { return m_leftWidget; }
    // Clipboard commands and undo, also reachable by keys.
    void copy();
    void cut();
    void paste();
    void undo();
    void redo();
    // The picture selected by a click (handles, moving, resizing, deleting, behind or in front of the text).
    WpPictureSelection &pictureSelection() { return *m_pictures; }

Q_SIGNALS:
    void textObjectPressed(const kv::wp::WpHit &hit, Qt::MouseButton button);
    void pressed(const kv::wp::WpHit &hit, Qt::MouseButton button);
    void currentPageChanged(int page);
    // The zoom factor (1.0 = 100 %) after a change of zoom mode or percentage, or after a resize changed a fitted
    // zoom; windows show it beside their zoom buttons.
    void zoomChanged(double factor);
    void caretMoved();
    void selectionChanged();
    void documentChanged();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    // The wheel scrolls; with Ctrl it zooms in or out around the point under the mouse.
    void wheelEvent(QWheelEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void timerEvent(QTimerEvent *event) override;
    bool focusNextPrevChild(bool next) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    QRectF pageRect(int page) const; // in content coordinates (before scrolling)
    void updateScrollBars();
    double screenDpi() const;
    void syncEditor();
    // Caret geometry of the current layout, built again only after the document was laid out again.
    const WpLayoutCaret &layoutCaret();
    bool positionAt(const QPoint &viewportPos, WpPosition *pos, int *page);
    QRectF toContent(int page, const QRectF &twips) const;
    void ensureCaretVisible();
    void caretChanged(const WpPosition &oldAnchor, const WpPosition &oldCaret);
    void restartBlink();
    bool handleEditKey(QKeyEvent *event);
    // Where the links stand in the current layout (rectangles in twips, line by line).
    const std::vector<WpPageRect> &linkRects();
    void paintLinkMarks(QPainter &painter, int page, const QRectF &pageRect);
    void updateCursor(const QPoint &viewportPos);
    void placeSideWidgets();

    WpRichText *m_doc;
    ZoomMode m_mode = ZoomMode::PageWidth;
    int m_percent = 100;
    double m_lastZoom = 0.0; // the factor zoomChanged() reported last
    int m_lastPage = -1;
    static constexpr int Gap = 12;

    WpEditor m_editor;
    quint64 m_generation = ~quint64(0);
    bool m_readOnly = false;
    bool m_caretOn = true;
    bool m_selecting = false;
    int m_caretPage = -1;    // page of the last click (headers and footers show on several pages)
    double m_verticalX = -1; // kept by up/down moves
    QBasicTimer m_blink;
    std::unique_ptr<WpLayoutCaret> m_layoutCaret;
    quint64 m_layoutCaretGeneration = 0;
    std::vector<WpPageRect> m_linkRects;
    quint64 m_linkRectsGeneration = ~quint64(0);
    bool m_overLink = false;
    WpPosition m_beforePress; // the caret before the last press (a double click starts with a press)
    WpPosition m_bodyReturn;  // where the caret was in the body before it went into a header or footer
    QWidget *m_topWidget = nullptr;
    QWidget *m_leftWidget = nullptr;
    std::unique_ptr<WpPictureSelection> m_pictures;
    bool m_tableGridLines = false;
    bool m_formattingMarks = false;
    bool m_resizeWholeColumn = true;
    bool m_overEdge = false;
    struct ColumnDrag
    {
        bool active = false;
        int page = -1;
        WpTableEdge edge;
        double x = 0; // twips on the page
    } m_columnDrag;
    bool tableEdgeAt(const QPoint &viewportPos, int *page, WpTableEdge *edge, QPointF *twips);
};

} // namespace kv::wp
