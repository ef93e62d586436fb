#pragma once
// The paged view of a WpRichText: pages one below the other with zoom 100 %, page width or whole page,
// page count and current page, and presses on text objects (check boxes, selection texts, fields)
// reported with their place in the model.
#include "platform/wpview/WpPageLayout.h"

#include <QAbstractScrollArea>

namespace kv::wp {

class WpRichText;

class WpPagedView : public QAbstractScrollArea
{
    Q_OBJECT

public:
    enum class ZoomMode { Percent, PageWidth, WholePage };

    explicit WpPagedView(WpRichText *document, QWidget *parent = nullptr);

    WpRichText *richText() const { return m_doc; }
    void setZoomMode(ZoomMode mode);
    ZoomMode zoomMode() const { return m_mode; }
    // Zoom in percent (switches automatic zoom off).
    void setZoom(int percent);
    double zoomFactor() const;
    int pageCount() const;
    int currentPage() const; // from 0
    // Call after the document changed.
    void refresh();
    // Screen position (global) of a point given in twips on a page.
    QPoint globalPosition(int page, const QPointF &twips) const;
    // Page and twips under a viewport position; page -1 when between pages.
    int pageAt(const QPoint &viewportPos, QPointF *twips) const;

Q_SIGNALS:
    void textObjectPressed(const kv::wp::WpHit &hit, Qt::MouseButton button);
    void pressed(const kv::wp::WpHit &hit, Qt::MouseButton button);
    void currentPageChanged(int page);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    QRectF pageRect(int page) const; // in content coordinates (before scrolling)
    void updateScrollBars();
    double screenDpi() const;

    WpRichText *m_doc;
    ZoomMode m_mode = ZoomMode::PageWidth;
    int m_percent = 100;
    int m_lastPage = -1;
    static constexpr int Gap = 12;
};

} // namespace kv::wp
