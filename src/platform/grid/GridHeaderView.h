#pragma once
// The column titles of a GridView: a title wider than its column is broken into lines (at blanks where it can,
// inside a word only where the word alone is too wide), so that narrow columns show their whole title at any font,
// and the header tells the height those lines need.
#include <QHeaderView>
#include <QStringList>

class QFontMetrics;

namespace kv {

class GridHeaderView : public QHeaderView
{
    Q_OBJECT
public:
    explicit GridHeaderView(QWidget *parent = nullptr);

    // The lines of title within width pixels; line breaks already in the title stay.
    static QStringList wrapTitle(const QString &title, const QFontMetrics &metrics, int width);

    // The title of a section as it is shown, its lines joined by "\n".
    QString shownTitle(int logicalIndex) const;
    // Pixels a section has for its title text.
    int titleWidth(int logicalIndex) const;
    // Height that shows every visible section's title completely.
    int titleHeight() const;

protected:
    void initStyleOptionForIndex(QStyleOptionHeader *option, int logicalIndex) const override;
};

} // namespace kv
