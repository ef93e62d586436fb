#include "mainwindow/GradeTablePrint.h"

#include "base/AtomicFile.h"
#include "core/GradeDocument.h"
#include "core/KVProg.h"
#include "platform/grid/GridDelegate.h"
#include "wp/render/WpPageOutput.h"
#if KV_OWN_PDF_WRITER
#include "wp/render/PdfDocument.h"
#include "wp/render/PdfPage.h"
#endif

#include <QBuffer>
#include <QFont>
#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>

namespace kv {

namespace {

// The table's widths and heights are screen pixels (96 per inch); the print works in 0.1 mm.
constexpr double UnitsPerPixel = 254.0 / 96.0;
constexpr double LeftMargin = 100;
constexpr double HeaderSize = 100;
constexpr double TitleSpacing = 50;
constexpr int TitlePixelSize = 42; // 12 pt
constexpr int CellPixelSize = 32;  // 9 pt
constexpr double CellPadding = 10;

constexpr double MarkSize = 16; // 1.6 mm, the screen's six pixels of a cell's mark

// Below this factor a shrunken table gets unreadable; it is then printed in bands of columns instead.
constexpr double MinimumShrink = 0.6;
// A shrunken table fills the width exactly; rounding must not push its last column onto another page.
constexpr double Tolerance = 0.01;

QFont printFont(int pixelSize, bool bold)
{
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    return f;
}

// A text wider than its cell is set smaller first, down to this share of the cell font, and only then cut: the
// bold column titles ("FTGUE", "WPK") are wider than the plain ones of the screen and must stay readable.
constexpr double MinimumTextShrink = 0.65;

// The font in which text fits width, at most base and at least MinimumTextShrink of it.
QFont fittedFont(const QFont &base, const QString &text, double width)
{
    QFont font = base;
    const int smallest = std::max(1, int(base.pixelSize() * MinimumTextShrink + 0.5));
    while (font.pixelSize() > smallest && QFontMetricsF(font).horizontalAdvance(text) > width)
        font.setPixelSize(font.pixelSize() - 1);
    return font;
}

bool leftOut(int col, int kind, const GradeTablePrintOptions &o)
{
    if (col < PupilColumnCount)
        return col == spGeburtstag ? !o.geburtsdatum : col != spKlasse && col != spSchueler;
    switch (kind) {
    case faTextfeld:
        return true;
    case faZensurPF:
    case faKurs:
        return !o.pflichtfaecher;
    case faZensurWPF:
        return !o.wahlpflichtfaecher;
    case faZensurWF:
        return !o.wahlfaecher;
    case faFachname:
        return !o.fachnamen;
    case faInfofeld:
        return !o.infofelder;
    default:
        return kind > faInfofeld && !o.fehlzeiten;
    }
}

} // namespace

GradeTablePrint::GradeTablePrint(const GradeDocument &doc, const GradeTablePrintOptions &options,
                                 const QSizeF &pageSize)
    : m_doc(doc), m_options(options), m_page(pageSize), m_title(title(doc))
{
    layout();
}

QList<int> GradeTablePrint::printedColumns(const GradeDocument &doc, const GradeTablePrintOptions &options)
{
    QList<int> cols;
    for (int col = 0; col < doc.table().colCount(); ++col)
        if (!leftOut(col, doc.FieldKind(col), options))
            cols.append(col);
    return cols;
}

QString GradeTablePrint::title(const GradeDocument &doc)
{
    return QStringLiteral("Zeugnisnoten  ") + QString::number(doc.Halbjahr) + QStringLiteral(". Halbjahr  ") +
           doc.Schuljahr + QStringLiteral("    ") + doc.Lehrer;
}

double GradeTablePrint::colWidth(int col) const
{
    return std::max(1, m_doc.table().colWidth(col)) * UnitsPerPixel * m_scale;
}

double GradeTablePrint::rowHeight(int row) const
{
    const double minimum = CellPixelSize * 1.4;
    return std::max(minimum, m_doc.table().rowHeight(row) * UnitsPerPixel) * m_scale;
}

void GradeTablePrint::layout()
{
    for (int col : printedColumns(m_doc, m_options))
        (col < PupilColumnCount ? m_repeated : m_columns).append(col);
    for (int row = FirstPupilRow; row < m_doc.table().rowCount(); ++row)
        m_rows.append(row);

    const double right = m_options.landscape ? 150 : 100;
    const double footer = m_options.landscape ? 100 : 150;
    const double titleHeight = QFontMetricsF(printFont(TitlePixelSize, true)).height();
    const double top = HeaderSize + titleHeight + TitleSpacing;
    m_tableArea = QRectF(LeftMargin, top, m_page.width() - LeftMargin - right, m_page.height() - top - footer);

    // Shrink to the page width when that keeps the table readable; else print bands of columns.
    double total = 0;
    for (int col : m_repeated + m_columns)
        total += colWidth(col);
    if (total > m_tableArea.width() && m_tableArea.width() / total >= MinimumShrink)
        m_scale = m_tableArea.width() / total;

    double repeatedWidth = 0;
    for (int col : m_repeated)
        repeatedWidth += colWidth(col);
    const double bandWidth = m_tableArea.width() - repeatedWidth;
    for (int i = 0; i < m_columns.size();) {
        Band band{i, 0};
        double used = 0;
        while (i < m_columns.size() && (band.count == 0 || used + colWidth(m_columns[i]) <= bandWidth + Tolerance))
            used += colWidth(m_columns[i++]), ++band.count;
        m_colBands.append(band);
    }
    if (m_colBands.isEmpty())
        m_colBands.append(Band{});

    const double bandHeight = m_tableArea.height() - rowHeight(rowFachkuerzel);
    for (int i = 0; i < m_rows.size();) {
        Band band{i, 0};
        double used = 0;
        while (i < m_rows.size() && (band.count == 0 || used + rowHeight(m_rows[i]) <= bandHeight + Tolerance))
            used += rowHeight(m_rows[i++]), ++band.count;
        m_rowBands.append(band);
    }
    if (m_rowBands.isEmpty())
        m_rowBands.append(Band{});
}

void GradeTablePrint::paintPage(QPainter &painter, int page) const
{
    if (page < 0 || page >= pageCount())
        return;
    const Band rows = m_rowBands[page % m_rowBands.size()];
    const Band cols = m_colBands[page / m_rowBands.size()];
    QList<int> columns = m_repeated;
    columns += m_columns.mid(cols.first, cols.count);
    QList<int> lines{rowFachkuerzel};
    lines += m_rows.mid(rows.first, rows.count);

    painter.save();
    painter.setPen(QPen(Qt::black, 2));
    painter.setFont(printFont(TitlePixelSize, true));
    painter.drawText(QRectF(LeftMargin, HeaderSize, m_tableArea.width(), m_tableArea.top() - HeaderSize),
                     Qt::AlignLeft | Qt::AlignTop, m_title);

    const QFont cellFont = printFont(int(CellPixelSize * m_scale + 0.5), false);
    const QFont headFont = printFont(int(CellPixelSize * m_scale + 0.5), true);
    double y = m_tableArea.top();
    for (int row : lines) {
        const double h = rowHeight(row);
        const bool head = row == rowFachkuerzel;
        double x = m_tableArea.left();
        for (int col : columns) {
            const double w = colWidth(col);
            const QRectF cell(x, y, w, h);
            if (head)
                painter.fillRect(cell, QColor(225, 225, 225));
            painter.drawRect(cell);
            const QRectF inner = cell.adjusted(CellPadding, 0, -CellPadding, 0);
            const QString full = m_doc.table().text(col, row).trimmed();
            painter.setFont(fittedFont(head ? headFont : cellFont, full, inner.width()));
            const QString text = QFontMetricsF(painter.font()).elidedText(full, Qt::ElideRight, inner.width());
            const Qt::Alignment align = col < PupilColumnCount ? Qt::AlignLeft : Qt::AlignHCenter;
            painter.drawText(inner, align | Qt::AlignVCenter, text);
            if (row >= FirstPupilRow)
                GridDelegate::paintMark(&painter, cell, m_doc.table().mark(col, row), MarkSize);
            x += w;
        }
        y += h;
    }

    painter.setFont(printFont(CellPixelSize, false));
    const QRectF footer(LeftMargin, m_tableArea.bottom(), m_tableArea.width(),
                        m_page.height() - m_tableArea.bottom() - 30);
    painter.drawText(footer, Qt::AlignRight | Qt::AlignBottom,
                     QString::number(page + 1) + QLatin1Char('/') + QString::number(pageCount()));
    painter.restore();
}

bool GradeTablePrint::print(QPagedPaintDevice &device) const
{
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    for (int page = 0; page < pageCount(); ++page) {
        if (page > 0 && !device.newPage())
            return false;
        painter.save();
        painter.scale(device.logicalDpiX() / 254.0, device.logicalDpiY() / 254.0);
        paintPage(painter, page);
        painter.restore();
    }
    return painter.end();
}

QSizeF GradeTablePrint::sheetSize(const QPagedPaintDevice &device)
{
    return device.pageLayout().fullRect(QPageLayout::Millimeter).size() * 10.0;
}

QSizeF GradeTablePrint::sheetSize(const QPageSize &paper, const GradeTablePrintOptions &options)
{
    const QSizeF size = paper.size(QPageSize::Millimeter) * 10.0;
    const bool wide = size.width() > size.height();
    return wide == options.landscape ? size : size.transposed();
}

QString GradeTablePrint::jobName()
{
    return Prog().ProductName + QStringLiteral(" - Zensurentabelle");
}

bool GradeTablePrint::writePdf(const GradeDocument &doc, const GradeTablePrintOptions &options, const QPageSize &paper,
                               const QString &fileName, QString *reason)
{
    const QPageLayout layout(paper, options.landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF());
#if KV_OWN_PDF_WRITER
    // the program's own writer, like every PDF of the program: names in any script come back out of the file
    constexpr int resolution = 1200;
    wp::PdfDocument pdf;
    pdf.setTitle(jobName());
    pdf.setCreator(Prog().ProductName);
    pdf.setProducer(Prog().ProductName);
    const GradeTablePrint print(doc, options, layout.fullRect(QPageLayout::Millimeter).size() * 10.0);
    for (int page = 0; page < print.pageCount(); ++page) {
        wp::PdfPage device(pdf, layout.fullRect(QPageLayout::Point).size(), resolution);
        {
            QPainter painter(&device);
            painter.scale(resolution / 254.0, resolution / 254.0);
            print.paintPage(painter, page);
        }
        pdf.addPage(device.take());
    }
    return saveAtomically(fileName, pdf.finish(), reason);
#else
    // Built in memory first, like every file the program writes: a failed write leaves the old file.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    bool painted = false;
    {
        QPdfWriter pdf(&buffer);
        pdf.setTitle(jobName());
        pdf.setCreator(Prog().ProductName);
        pdf.setPageLayout(layout);
        painted = GradeTablePrint(doc, options, sheetSize(pdf)).print(pdf);
    }
    if (!painted) {
        if (reason)
            *reason = QStringLiteral("Die Seiten konnten nicht erzeugt werden.");
        return false;
    }
    return saveAtomically(fileName, buffer.data(), reason);
#endif
}

} // namespace kv
