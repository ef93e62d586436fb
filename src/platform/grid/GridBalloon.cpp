#include "platform/grid/GridBalloon.h"

#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

namespace kv {

GridBalloon::GridBalloon(QWidget *parent) : QFrame(parent, Qt::ToolTip | Qt::FramelessWindowHint)
{
    setFrameShape(QFrame::Box);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0xFF, 0xFF, 0xE1));
    pal.setColor(QPalette::WindowText, Qt::black);
    setPalette(pal);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 6, 8, 6);
    layout->setSpacing(2);
    m_title = new QLabel(this);
    QFont bold = m_title->font();
    bold.setBold(true);
    m_title->setFont(bold);
    m_text = new QLabel(this);
    layout->addWidget(m_title);
    layout->addWidget(m_text);
    m_timer = new QTimer(this);
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, &QWidget::hide);
}

void GridBalloon::showNotice(const QString &title, const QString &text, const QPoint &globalPos)
{
    m_title->setText(title);
    m_title->setVisible(!title.isEmpty());
    m_text->setText(text);
    adjustSize();
    move(globalPos);
    show();
    raise();
    m_timer->start(4000);
}

QString GridBalloon::title() const
{
    return m_title->text();
}

QString GridBalloon::text() const
{
    return m_text->text();
}

} // namespace kv
