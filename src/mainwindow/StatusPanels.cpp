#include "mainwindow/StatusPanels.h"

#include <QEvent>
#include <QFontMetrics>
#include <QLabel>

namespace kv {

namespace {

constexpr int Gap = 2;
// Widths of the first three panels in the window's design font (Arial 9 pt); the last panel takes the rest.
constexpr int DesignWidths[StatusPanels::PanelCount - 1] = {80, 200, 250};

} // namespace

StatusPanels::StatusPanels(QWidget *parent) : QWidget(parent)
{
    const QString texts[PanelCount] = {QStringLiteral("0 Schüler"), QStringLiteral("Klassendurchschnitt"),
                                       QStringLiteral("Durchschnittsnoten"), QStringLiteral("Fachbezeichnung")};
    for (int i = 0; i < PanelCount; ++i) {
        m_panels[i] = new QLabel(texts[i], this);
        m_panels[i]->setFrameShape(QFrame::Panel);
        m_panels[i]->setFrameShadow(QFrame::Sunken);
    }
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QString StatusPanels::text(int index) const
{
    return index >= 0 && index < PanelCount ? m_panels[index]->text() : QString();
}

void StatusPanels::setText(int index, const QString &text)
{
    if (index < 0 || index >= PanelCount || m_panels[index]->text() == text)
        return;
    m_panels[index]->setText(text);
    relayout();
}

int StatusPanels::preferredWidth(int index) const
{
    static const int designHeight = QFontMetrics(QFont(QStringLiteral("Arial"), 9)).height();
    const int scaled = DesignWidths[index] * fontMetrics().height() / qMax(1, designHeight);
    return qMax(scaled, m_panels[index]->sizeHint().width());
}

QSize StatusPanels::sizeHint() const
{
    int width = m_panels[PanelCount - 1]->sizeHint().width() + (PanelCount - 1) * Gap;
    for (int i = 0; i < PanelCount - 1; ++i)
        width += preferredWidth(i);
    return {width, m_panels[0]->sizeHint().height()};
}

QSize StatusPanels::minimumSizeHint() const
{
    // The window may be narrower than all texts; the panels then give way instead of widening it.
    return {0, m_panels[0]->sizeHint().height()};
}

void StatusPanels::relayout()
{
    int widths[PanelCount - 1];
    int used = (PanelCount - 1) * Gap;
    for (int i = 0; i < PanelCount - 1; ++i) {
        widths[i] = preferredWidth(i);
        used += widths[i];
    }
    // What the description lacks is taken from the averages first, but never below what their own texts need.
    int missing = m_panels[PanelCount - 1]->sizeHint().width() - (width() - used);
    for (int i = PanelCount - 2; i >= 0 && missing > 0; --i) {
        const int give = qMin(missing, widths[i] - m_panels[i]->sizeHint().width());
        if (give > 0) {
            widths[i] -= give;
            missing -= give;
        }
    }
    int x = 0;
    for (int i = 0; i < PanelCount - 1; ++i) {
        m_panels[i]->setGeometry(x, 0, widths[i], height());
        x += widths[i] + Gap;
    }
    m_panels[PanelCount - 1]->setGeometry(x, 0, qMax(0, width() - x), height());
}

bool StatusPanels::event(QEvent *event)
{
    // A panel whose font or text changed behind our back asks for a new layout.
    if (event->type() == QEvent::LayoutRequest)
        relayout();
    return QWidget::event(event);
}

void StatusPanels::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    relayout();
}

void StatusPanels::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        updateGeometry();
        relayout();
    }
}

} // namespace kv
