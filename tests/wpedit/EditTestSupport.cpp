#include "EditTestSupport.h"

using namespace kv::wp;

namespace edittest {

namespace {

void appendMarked(WpParagraph &p, const QString &text, bool editFields, int &nextTag, std::vector<int> &open)
{
    for (QChar ch : text) {
        if (ch == QLatin1Char('{') || ch == QLatin1Char('}')) {
            WpChar c;
            c.code = 1;
            const bool opening = ch == QLatin1Char('{');
            auto *o = new WpTextObject;
            o->type = wpobjMergeField;
            o->name = QStringLiteral("Feld%1").arg(opening ? nextTag : open.back());
            o->mode = WpTextObject::IsPair | (opening ? WpTextObject::IsOpening : WpTextObject::IsClosing) |
                      (editFields ? quint32(WpTextObject::EditField) : 0u);
            if (opening) {
                o->tag = nextTag;
                open.push_back(nextTag++);
            } else {
                o->tag = open.back();
                open.pop_back();
            }
            c.object = QSharedDataPointer<WpTextObject>(o);
            p.chars.push_back(c);
        } else {
            p.appendText(QString(ch));
        }
    }
}

void write(const std::vector<WpParagraph> &list, QStringList &out)
{
    for (const WpParagraph &p : list) {
        if (p.isTable() || p.isRow()) {
            write(p.children, out);
            continue;
        }
        QString t;
        for (const WpChar &c : p.chars) {
            if (const WpTextObject *o = c.object.constData())
                t += o->isOpening() ? QLatin1Char('{') : o->isClosing() ? QLatin1Char('}') : QLatin1Char('#');
            else if (c.code == 10)
                t += QLatin1Char('/');
            else
                t += QChar(c.code);
        }
        if (p.isCell) {
            QStringList inner;
            write(p.children, inner);
            out << QLatin1Char('[') + QStringList(QStringList{t} + inner).join(QLatin1Char('|')) + QLatin1Char(']');
        } else {
            out << t;
            write(p.children, out);
        }
    }
}

} // namespace

WpDocument document(const QStringList &paragraphs, bool editFields)
{
    WpDocument doc;
    int tag = 1;
    std::vector<int> open;
    for (const QString &text : paragraphs) {
        WpParagraph p;
        appendMarked(p, text, editFields, tag, open);
        doc.body.push_back(std::move(p));
    }
    return doc;
}

WpDocument tableDocument(const QStringList &cells)
{
    WpDocument doc;
    WpParagraph before;
    before.appendText(QStringLiteral("Vor"));
    doc.body.push_back(before);
    WpParagraph table;
    table.kind = WpParKind::Table;
    WpParagraph row;
    row.kind = WpParKind::Tr;
    for (const QString &text : cells) {
        WpParagraph cell;
        cell.kind = WpParKind::Tr;
        cell.isCell = true;
        cell.attrs.set(176, 2000); // COLWIDTH
        cell.appendText(text);
        row.children.push_back(cell);
    }
    table.children.push_back(row);
    doc.body.push_back(table);
    WpParagraph after;
    after.appendText(QStringLiteral("Nach"));
    doc.body.push_back(after);
    return doc;
}

QString bodyText(const WpDocument &doc)
{
    QStringList out;
    write(doc.body, out);
    return out.join(QLatin1Char('|'));
}

WpPosition at(int paragraph, int pos)
{
    return WpPosition{-1, {paragraph}, pos};
}

} // namespace edittest
