#pragma once
// Draws the text objects "PAGE" and "NUMPAGES" with the number of the page being painted, and
// horizontal lines (WpTextConverter::HorizontalLineObject).
#include <QObject>
#include <QTextObjectInterface>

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
    QSizeF intrinsicSize(QTextDocument *doc, int posInDocument, const QTextFormat &format) override;
    void drawObject(QPainter *painter, const QRectF &rect, QTextDocument *doc, int posInDocument,
                    const QTextFormat &format) override;

private:
    QString text(const QTextFormat &format) const;
    int m_page = 1;
    int m_pageCount = 1;
};

} // namespace kv::wp
