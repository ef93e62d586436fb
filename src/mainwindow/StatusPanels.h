#pragma once
// The four panels of the main window's status bar: pupil count, class average or column sum, pupil averages,
// column description. Their widths follow the font: each panel is as wide as its text needs, the first three at
// least their design width scaled from the design font to the current one, and the last takes the rest. When the
// window is too narrow for every text, the averages give way first so that the column description stays readable.
#include <QWidget>

class QLabel;

namespace kv {

class StatusPanels : public QWidget
{
    Q_OBJECT
public:
    static constexpr int PanelCount = 4;

    explicit StatusPanels(QWidget *parent = nullptr);

    QLabel *panel(int index) const { return m_panels[index]; }
    QString text(int index) const;
    void setText(int index, const QString &text);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    // Width of the first three panels at the current font (at least their texts), before any giving way.
    int preferredWidth(int index) const;
    void relayout();

    QLabel *m_panels[PanelCount] = {};
};

} // namespace kv
