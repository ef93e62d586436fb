#pragma once
// Small documents built in code for the writer and exchange tests: runs in character sets, paragraphs,
// numbered and bulleted items and a table with merged cells.
#include "wp/model/WpAttributes.h"
#include "wp/model/WpDocument.h"
#include "wp/model/WpForeignImport.h"

#include <functional>
#include <utility>
#include <vector>

struct ExportDoc
{
    kv::wp::WpDocument doc;

    ExportDoc()
    {
        doc.standardFont.setText(kv::wp::CharFont, QStringLiteral("Arial"));
        doc.standardFont.set(kv::wp::CharFontSize, 1100);
    }

    // A character set with style bits and optionally font, size (hundredths of a point) and colour.
    int set(int bits, const QString &font = QString(), int size = 0, qint64 color = -1)
    {
        kv::wp::WpAttributeSet s;
        if (!font.isEmpty())
            s.setText(kv::wp::CharFont, font);
        if (size > 0)
            s.set(kv::wp::CharFontSize, size);
        if (bits) {
            s.set(kv::wp::CharStyleMask, bits);
            s.set(kv::wp::CharStyleON, bits);
        }
        if (color >= 0)
            s.set(kv::wp::CharColor, qint32(color));
        return doc.addCharAttr(s);
    }

    static kv::wp::WpParagraph paragraph(const std::vector<std::pair<QString, int>> &runs)
    {
        kv::wp::WpParagraph p;
        for (const auto &[text, cs] : runs)
            p.appendText(text, cs);
        return p;
    }

    kv::wp::WpParagraph &para(const std::vector<std::pair<QString, int>> &runs,
                              const std::function<void(kv::wp::WpAttributeSet &)> &attrs = {})
    {
        doc.body.push_back(paragraph(runs));
        if (attrs)
            attrs(doc.body.back().attrs);
        return doc.body.back();
    }

    // An item of a list of that look; a numbering style per look.
    void listItem(const QString &text, int mode, bool restart)
    {
        int number = 0;
        for (const kv::wp::WpNumberStyle &n : doc.numberStyles)
            if (n.attrs.value(kv::wp::NumberMode) == mode)
                number = n.number;
        if (!number) {
            kv::wp::WpNumberStyle ns;
            ns.number = int(doc.numberStyles.size()) + 1;
            ns.attrs.set(kv::wp::NumberMode, mode);
            if (mode == kv::wp::NumBullet)
                ns.attrs.setText(kv::wp::NumberTEXT, QString(QChar(0x2022)));
            else
                ns.attrs.setText(kv::wp::NumberTEXTA, QStringLiteral("."));
            doc.numberStyles.push_back(ns);
            number = ns.number;
        }
        kv::wp::WpParagraph &p = para({{text, -1}});
        p.attrs.set(kv::wp::NumberStyle, number);
        p.attrs.set(kv::wp::NumberLevel, 1);
        if (restart)
            p.attrs.set(kv::wp::NumberStart, 1);
    }

    // A table of `cols` x `rows` cells "A1", "A2", ... "B1", ...; with `merged` the last cell of the first
    // row continues the one on its left and the first cell of the second row the one above, every cell has
    // a border and cell B2 a yellow background.
    void table(int cols, int rows, bool merged)
    {
        kv::wp::WpParagraph t;
        t.kind = kv::wp::WpParKind::Table;
        for (int r = 0; r < rows; ++r) {
            kv::wp::WpParagraph row;
            row.kind = kv::wp::WpParKind::Tr;
            for (int c = 0; c < cols; ++c) {
                kv::wp::WpParagraph cell;
                cell.isCell = true;
                const bool gone = merged && ((r == 0 && c == cols - 1) || (r == 1 && c == 0));
                if (gone)
                    cell.mode = r == 0 ? 256 : 512;
                else
                    cell.appendText(QString(QChar(u'A' + r)) + QString::number(c + 1));
                if (merged) {
                    cell.attrs.set(kv::wp::BorderType, 1);
                    cell.attrs.set(kv::wp::BorderWidth, 20);
                    if (r == 1 && c == 1)
                        cell.attrs.set(kv::wp::BGColor, 0x00FFFF);
                }
                row.children.push_back(cell);
            }
            t.children.push_back(row);
        }
        doc.body.push_back(t);
    }

    static QSharedDataPointer<kv::wp::WpTextObject> picture(const QByteArray &format, const QByteArray &data, int w,
                                                            int h)
    {
        return kv::wp::WpForeignImport::pictureObject(format, data, w, h);
    }
};
