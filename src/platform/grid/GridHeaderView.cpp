#include "platform/grid/GridHeaderView.h"

#include <QFontMetrics>
#include <QStyle>
#include <QStyleOptionHeader>

namespace kv {

GridHeaderView::GridHeaderView(QWidget *parent) : QHeaderView(Qt::Horizontal, parent)
{
    setTextElideMode(Qt::ElideNone);
}

QStringList GridHeaderView::wrapTitle(const QString &title, const QFontMetrics &metrics, int width)
{
    QStringList lines;
    for (const QString &paragraph : title.split(QLatin1Char('\n'))) {
        QString line;
        for (QString word : paragraph.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            const QString joined = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
            if (metrics.horizontalAdvance(joined) <= width) {
                line = joined;
                continue;
            }
            if (!line.isEmpty())
                lines << line;
            // A word wider than the column is cut into pieces that fit, at least one character each.
            while (word.size() > 1 && metrics.horizontalAdvance(word) > width) {
                qsizetype n = word.size() - 1;
                while (n > 1 && metrics.horizontalAdvance(word.left(n)) > width)
                    --n;
                lines << word.left(n);
                word.remove(0, n);
            }
            line = word;
        }
        lines << line;
    }
    return lines;
}

int GridHeaderView::titleWidth(int logicalIndex) const
{
    const int margin = style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, this);
    int width = sectionSize(logicalIndex) - 2 * margin;
    if (isSortIndicatorShown() && sortIndicatorSection() == logicalIndex)
        width -= height() / 2 + margin; // the sort arrow's place
    return qMax(1, width);
}

QString GridHeaderView::shownTitle(int logicalIndex) const
{
    if (!model())
        return QString();
    const QString title = model()->headerData(logicalIndex, orientation(), Qt::DisplayRole).toString();
    return wrapTitle(title, fontMetrics(), titleWidth(logicalIndex)).join(QLatin1Char('\n'));
}

int GridHeaderView::titleHeight() const
{
    const int margin = style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, this);
    int lines = 1;
    for (int i = 0; i < count(); ++i) {
        if (!isSectionHidden(i) && sectionSize(i) > 0)
            lines = qMax(lines, int(shownTitle(i).count(QLatin1Char('\n'))) + 1);
    }
    return lines * fontMetrics().lineSpacing() + 2 * margin + 4;
}

void GridHeaderView::initStyleOptionForIndex(QStyleOptionHeader *option, int logicalIndex) const
{
    QHeaderView::initStyleOptionForIndex(option, logicalIndex);
    option->text = shownTitle(logicalIndex);
}

} // namespace kv
