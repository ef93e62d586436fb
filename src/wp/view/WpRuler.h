#pragma once
// The horizontal ruler above a paged view, in centimetres: the page's left and right margins and the indents
// and tab stops of the paragraph at the caret. Dragging a margin changes the page margins of the caret's
// section, dragging an indent marker the paragraph's indents; a click sets a left tab stop and dragging a tab
// stop off the ruler removes it. Each change is one undo step. The ruler follows the caret, the scrolling and
// the zoom of its view.
#include "wp/model/WpAttributeSet.h"

#include <QPointer>
#include <QWidget>

#include <vector>

namespace kv::wp {

class WpPagedView;

class WpRuler : public QWidget
{
    Q_OBJECT
public:
    // The ruler of the view, put above its pages on first use.
    static WpRuler *attach(WpPagedView *view);

    explicit WpRuler(WpPagedView *view, QWidget *parent = nullptr);
    QSize sizeHint() const override;

    // What the ruler shows: lengths in twips; margins and the page edges from the page's left edge, indents
    // and tab stops from the left margin (IndentFirst from the left indent, as stored).
    struct Scale
    {
        int page = -1;
        double paperWidth = 0;
        double left = 0;  // left edge of the text
        double right = 0; // right edge of the text
        int indentLeft = 0, indentFirst = 0, indentRight = 0;
        std::vector<WpTabStop> tabs;
        double origin = 0; // widget x of the page's left edge
        double pixelsPerTwip = 0;
        double x(double twips) const { return origin + twips * pixelsPerTwip; }
        double twips(double x) const { return pixelsPerTwip > 0 ? (x - origin) / pixelsPerTwip : 0; }
    };
    Scale scale() const;

    // The changes the mouse makes, each one undo step; false when nothing changed.
    // Margins in twips from the paper's left and right edge as seen on the caret's page.
    bool setMargins(int left, int right);
    bool setIndents(int left, int first, int right);
    bool addTab(int position);
    bool moveTab(int from, int to);
    bool removeTab(int position);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    enum class Drag { None, LeftMargin, RightMargin, FirstIndent, LeftIndent, RightIndent, Tab, NewTab };
    // Snaps a length in twips to a quarter centimetre.
    static int snap(double twips);
    bool setTabs(const std::vector<WpTabStop> &tabs);

    QPointer<WpPagedView> m_view;
    Drag m_drag = Drag::None;
    int m_dragTab = 0;      // position of the dragged tab stop
    double m_dragTwips = 0; // where the dragged marker is now (page twips)
    bool m_dragOff = false; // a tab stop dragged off the ruler
    bool m_moved = false;
    Scale m_dragScale;
};

} // namespace kv::wp
