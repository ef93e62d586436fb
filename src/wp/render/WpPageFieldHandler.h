#pragma once
// Draws the text objects "PAGE" and "NUMPAGES" with the number of the page being painted, and
// horizontal lines (WpTextConverter::HorizontalLineObject).
#include <QObject>
#include <QTextObjectInterface>

#include <unordered_map>
#include <utility>

namespace kv::wp {

class WpPageFieldHandler : public QObject, public QTextObjectInterface
{
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)

public:
    explicit WpPageFieldHandler(QObject *parent = nullptr) : QObject(parent) {}
    void setPage(int page, int pageCount)
    {
        m_page = page;
        m_pageCount = pageCount;
    }
    // Lays the lines with page numbers of `doc` (a header or footer shared by many pages) out again when they
    // were laid out for another page, so that a number of more digits gets its room ("Seite 10 von 12").
    void refresh(QTextDocument *doc);
    // Forgets the documents laid out before (they are rebuilt); the new layout is made for the first page,
    // whichever page was painted last.
    void forgetLayouts()
    {
        m_laidOutFor.clear();
        m_page = 1;
    }
    QSizeF intrinsicSize(QTextDocument *doc, int posInDocument, const QTextFormat &format) override;
    void drawObject(QPainter *painter, const QRectF &rect, QTextDocument *doc, int posInDocument,
                    const QTextFormat &format) override;

private:
    QString text(const QTextFormat &format) const;
    int m_page = 1;
    int m_pageCount = 1;
    // the page and page count each document with page numbers was last laid out for
    std::unordered_map<const QTextDocument *, std::pair<int, int>> m_laidOutFor;
};

} // namespace kv::wp
