#include "report/FrTextLayout.h"

#include <QAbstractTextDocumentLayout>
#include <QImage>
#include <QPainter>
#include <QTextDocument>
#include <QTextLayout>

#include <memory>
#include <vector>

namespace kv::report {

namespace {

QFont layoutFont(const FrObject &memo)
{
    QFont font = memo.font;
    font.setPointSizeF(memo.fontPixels * 72.0 / 96.0);
    return font;
}

QString plainText(const QString &text)
{
    QString t = text;
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return t;
}

struct Lines
{
    std::vector<std::unique_ptr<QTextLayout>> paragraphs;
    QSizeF size;
};

void layOut(Lines &lines, const FrObject &memo, const QString &text, double width)
{
    const QFont font = layoutFont(memo);
    QTextOption option(memo.hAlign);
    option.setWrapMode(memo.wordWrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    double y = 0;
    double widest = 0;
    const QStringList paragraphs = plainText(text).split(QLatin1Char('\n'));
    for (const QString &paragraph : paragraphs) {
        auto layout = std::make_unique<QTextLayout>(paragraph, font, FrTextLayout::device());
        layout->setTextOption(option);
        layout->beginLayout();
        for (;;) {
            QTextLine line = layout->createLine();
            if (!line.isValid())
                break;
            line.setLineWidth(std::max(1.0, width));
            line.setPosition(QPointF(0, y));
            y += line.height();
            widest = std::max(widest, line.naturalTextWidth());
        }
        layout->endLayout();
        lines.paragraphs.push_back(std::move(layout));
    }
    lines.size = QSizeF(widest, y);
}

// A memo that renders markup is laid out as markup when its text holds a tag or a character reference: values
// reach such a memo escaped ("&amp;", "&lt;"), and they must show as the characters they stand for.
bool isHtml(const FrObject &memo, const QString &text)
{
    return memo.html && (text.contains(QLatin1Char('<')) || text.contains(QLatin1Char('&')));
}

void setUpDocument(QTextDocument &doc, const FrObject &memo, const QString &text, double width)
{
    doc.documentLayout()->setPaintDevice(FrTextLayout::device());
    doc.setDocumentMargin(0);
    doc.setDefaultFont(layoutFont(memo));
    QTextOption option(memo.hAlign);
    option.setWrapMode(memo.wordWrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    doc.setDefaultTextOption(option);
    // the report engine's markup is a few tags in the text: blanks stay as they stand, as in a plain memo
    QString html = plainText(text);
    html.replace(QLatin1Char('\n'), QLatin1String("<br>"));
    doc.setHtml(QStringLiteral("<span style=\"white-space: pre-wrap\">") + html + QStringLiteral("</span>"));
    doc.setTextWidth(memo.wordWrap ? std::max(1.0, width) : -1);
}

} // namespace

QPaintDevice *FrTextLayout::device()
{
    static QImage image = [] {
        QImage i(1, 1, QImage::Format_RGB32);
        i.setDotsPerMeterX(3780); // 96 dpi
        i.setDotsPerMeterY(3780);
        return i;
    }();
    return &image;
}

QSizeF FrTextLayout::measure(const FrObject &memo, const QString &text, double width)
{
    if (text.isEmpty())
        return QSizeF(0, 0);
    if (isHtml(memo, text)) {
        QTextDocument doc;
        setUpDocument(doc, memo, text, width);
        return QSizeF(doc.idealWidth(), doc.size().height());
    }
    Lines lines;
    layOut(lines, memo, text, width);
    return lines.size;
}

void FrTextLayout::draw(QPainter &painter, const FrObject &memo, const QRectF &box)
{
    if (memo.text.isEmpty())
        return;
    QRectF area = box;
    QTransform turn;
    if (memo.rotation != 0) {
        turn.translate(box.center().x(), box.center().y());
        turn.rotate(-memo.rotation);
        area = memo.rotation == 180 ? QRectF(-box.width() / 2, -box.height() / 2, box.width(), box.height())
                                    : QRectF(-box.height() / 2, -box.width() / 2, box.height(), box.width());
    }
    auto top = [&](double height) {
        if (memo.vAlign & Qt::AlignBottom)
            return area.bottom() - height;
        if (memo.vAlign & Qt::AlignVCenter)
            return area.top() + (area.height() - height) / 2;
        return area.top();
    };
    // clipping costs every output device time (a PDF path per memo): only text that overflows is clipped
    auto begin = [&](const QSizeF &size) {
        painter.save();
        if (size.height() > area.height() + 0.5 || size.width() > area.width() + 0.5)
            painter.setClipRect(box, Qt::IntersectClip);
        if (memo.rotation != 0)
            painter.setTransform(turn, true);
        painter.setPen(memo.fontColor);
    };
    if (isHtml(memo, memo.text)) {
        QTextDocument doc;
        setUpDocument(doc, memo, memo.text, area.width());
        const QSizeF size(doc.idealWidth(), doc.size().height());
        begin(size);
        painter.translate(area.left(), top(size.height()));
        QAbstractTextDocumentLayout::PaintContext context;
        context.palette.setColor(QPalette::Text, memo.fontColor);
        doc.documentLayout()->draw(&painter, context);
    } else {
        Lines lines;
        layOut(lines, memo, memo.text, area.width());
        begin(lines.size);
        const QPointF at(area.left(), top(lines.size.height()));
        for (const auto &layout : lines.paragraphs)
            layout->draw(&painter, at);
    }
    painter.restore();
}

} // namespace kv::report
