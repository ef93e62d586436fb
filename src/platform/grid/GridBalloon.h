#pragma once
// Small tooltip-like notice with a bold title, shown beside a cell when a typed value is refused.
#include <QFrame>

class QLabel;
class QTimer;

namespace kv {

class GridBalloon : public QFrame
{
    Q_OBJECT
public:
    explicit GridBalloon(QWidget *parent = nullptr);

    // Shows title and text with the balloon's top left corner at globalPos; hides itself after a while.
    void showNotice(const QString &title, const QString &text, const QPoint &globalPos);
    QString title() const;
    QString text() const;

private:
    QLabel *m_title = nullptr;
    QLabel *m_text = nullptr;
    QTimer *m_timer = nullptr;
};

} // namespace kv
