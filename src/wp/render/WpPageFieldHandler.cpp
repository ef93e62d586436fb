#include "wp/render/WpPageFieldHandler.h"

#include "wp/render/WpLayoutDevice.h"
#include "wp/render/WpTextConverter.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextDocument>

namespace kv::wp {

namespace {
constexpr double LineAir = 60; // twips above and below a horizontal line

// A font sized in layout units, so that it draws the same on every painter transform.
QFont layoutFont(const QTextFormat &format)
{
    QFont f = format.toCharFormat().font();
    const double pt = f.pointSizeF() > 0 ? f.pointSizeF() : 11.0;
    f.setPixelSize(qMax(1, qRound(pt * WpLayoutDevice::Dpi / 72.0)));
    return f;
}
} // namespace

QString WpPageFieldHandler::text(const QTextFormat &format) const
{
    const QString name = format.property(WpTextConverter::ObjectNameProperty).toString();
    return QString::number(name == QLatin1String("NUMPAGES") ? m_pageCount : m_page);
}

QSizeF WpPageFieldHandler::intrinsicSize(QTextDocument *doc, int, const QTextFormat &format)
{
    if (format.objectType() == WpTextConverter::HorizontalLineObject) {
        // the stroke with some air above and below
        const double thickness = format.doubleProperty(WpTextConverter::LineThicknessProperty);
        return QSizeF(format.doubleProperty(WpTextConverter::LineWidthProperty), thickness + 2 * LineAir);
    }
    // as wide as the number of the page being laid out, so that more digits do not run into the next word
    if (doc)
        m_laidOutFor[doc] = {m_page, m_pageCount};
    const QFontMetricsF fm(layoutFont(format));
    return QSizeF(fm.horizontalAdvance(text(format)), fm.ascent());
}

void WpPageFieldHandler::refresh(QTextDocument *doc)
{
    const auto found = m_laidOutFor.find(doc);
    if (found == m_laidOutFor.end() || found->second == std::make_pair(m_page, m_pageCount))
        return;
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            if (it.fragment().charFormat().objectType() == WpTextConverter::PageFieldObject) {
                doc->markContentsDirty(b.position(), b.length());
                break;
            }
        }
    }
    m_laidOutFor[doc] = {m_page, m_pageCount};
}

void WpPageFieldHandler::drawObject(QPainter *painter, const QRectF &rect, QTextDocument *, int,
                                    const QTextFormat &format)
{
    if (format.objectType() == WpTextConverter::HorizontalLineObject) {
        const double thickness = format.doubleProperty(WpTextConverter::LineThicknessProperty);
        painter->fillRect(QRectF(rect.left(), rect.top() + LineAir, rect.width(), qMax(1.0, thickness)),
                          format.colorProperty(WpTextConverter::LineColorProperty));
        return;
    }
    painter->save();
    painter->setFont(layoutFont(format));
    const QBrush fg = format.toCharFormat().foreground();
    painter->setPen(fg.style() == Qt::NoBrush ? QColor(Qt::black) : fg.color());
    painter->drawText(QPointF(rect.left(), rect.bottom()), text(format));
    painter->restore();
}

} // namespace kv::wp
