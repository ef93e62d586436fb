#pragma once
// The designer's page: the bands of one report page as labelled strips, their objects painted by the engine's
// painter, the selection with its handles. Mouse and keys select, move and resize objects and change band
// heights; what the user does reaches the FrDesignDocument at once.
#include "report/FrDesignDocument.h"

#include <QList>
#include <QWidget>

namespace kv::report {

class FrDesignView : public QWidget
{
    Q_OBJECT

public:
    // What a click into a band does: select, or place a new object of a kind.
    enum class Tool { Select, Memo, Line, Picture, CheckBox };

    static constexpr double gridStep = 4;     // arrow keys
    static constexpr double fineStep = 1;     // Ctrl + arrow keys
    static constexpr double titleHeight = 18; // the label strip above each band
    static constexpr double bandGap = 6;

    explicit FrDesignView(QWidget *parent = nullptr);

    void setDocument(FrDesignDocument *document);
    void setPage(int page);
    int page() const { return m_page; }
    void setTool(Tool tool) { m_tool = tool; }
    Tool tool() const { return m_tool; }

    const QList<FrObjectRef> &selection() const { return m_selection; }
    void setSelection(const QList<FrObjectRef> &selection);
    // The band last clicked into (-1: none).
    int currentBand() const { return m_band; }
    // Rebuilds the layout after the document changed (undo, edits of the inspector).
    void documentChanged();

    // Where things are drawn, in widget pixels.
    QRectF bandRect(int band) const;
    QRectF objectRect(const FrObjectRef &ref) const;
    // The band at a point and the point in that band's coordinates.
    int bandAt(const QPointF &pos, QPointF *inBand = nullptr) const;
    FrObjectRef objectAt(const QPointF &pos) const;
    QSize sizeHint() const override;

signals:
    void selectionChanged();
    void edited();
    // A double click on a memo.
    void editTextRequested(const FrObjectRef &ref);
    // A click with a placing tool: the band and the point in its coordinates.
    void placeRequested(int band, const QPointF &at);
    void deleteRequested();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    enum class Drag { None, Move, Resize, BandHeight };
    void layOut();
    int handleAt(const QPointF &pos) const;
    QList<QRectF> handles(const QRectF &rect) const;
    int bandEdgeAt(const QPointF &pos) const;
    void moveSelection(double dx, double dy, bool resize);

    FrDesignDocument *m_doc = nullptr;
    int m_page = 0;
    Tool m_tool = Tool::Select;
    QList<FrObjectRef> m_selection;
    int m_band = -1;
    QList<int> m_order;    // bands as laid out, by their design position
    QList<double> m_bandY; // top of each band's area (index: band of the document)
    double m_left = 0;     // the printable area's left edge
    QSizeF m_size;

    Drag m_drag = Drag::None;
    QPointF m_pressAt;
    QList<QRectF> m_startRects;
    int m_handle = -1;
    int m_dragBand = -1;
    double m_startHeight = 0;
};

} // namespace kv::report
