// Generated documents: write, read, write again gives the same bytes.
#include "WpTestHelpers.h"

#include "wp/model/WpAttributes.h"

#include <QRandomGenerator>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace wptest;

namespace {

class Generator
{
public:
    explicit Generator(quint32 seed) : m_rng(seed) {}

    WpDocument document()
    {
        WpDocument d;
        d.pageFormat.landscape = pick(2);
        d.pageFormat.marginLeft = pick(3000);
        if (pick(2))
            d.standardFont.setText(CharFont, "Times New Roman");
        if (pick(2))
            d.standardFont.set(CharFontSize, 900 + pick(600));
        for (int i = pick(3); i > 0; --i) {
            WpSection s;
            s.id = i;
            s.pageFormat.defined = pick(256);
            s.pageFormat.paperWidth = pick(20000);
            d.sections.push_back(s);
        }
        for (int i = pick(4); i > 0; --i) {
            if (pick(2))
                d.setVariable(QString("V%1").arg(i), text(20));
            else
                d.setBinaryVariable(QString("B%1").arg(i), bytes(pick(300)));
        }
        for (int i = 0; i < pick(4); ++i) {
            WpNumberStyle n;
            n.number = i + 1;
            n.level = pick(3);
            n.name = text(5);
            n.attrs.setText(NumberTEXTB, text(3));
            n.attrs.set(32, pick(5));
            n.saveAlways = pick(2);
            n.isDefault = pick(2);
            d.numberStyles.push_back(n);
        }
        const int styles = pick(4);
        for (int i = 0; i < styles; ++i) {
            WpParagraphStyle s;
            s.name = QString("Stil %1%").arg(i);
            s.base = pick(styles + 1) - 1;
            s.attrs = attrs(false);
            d.styles.push_back(s);
        }
        for (int i = pick(5); i > 0; --i)
            d.charAttrs.push_back(attrs(true));
        for (int i = 1 + pick(6); i > 0; --i)
            d.body.push_back(paragraph(d, 0));
        for (int i = pick(3); i > 0; --i) {
            WpElement e;
            e.kind = WpElementKind(pick(7));
            e.range = WpElementRange(pick(10));
            e.name = pick(2) ? text(4) : QString();
            e.readOnly = pick(2);
            e.sectionId = pick(2) && !d.sections.empty() ? d.sections[0].id : 0;
            for (int k = 1 + pick(2); k > 0; --k)
                e.paragraphs.push_back(paragraph(d, 0));
            d.elements.push_back(e);
        }
        return d;
    }

private:
    int pick(int n) { return n <= 0 ? 0 : int(m_rng.bounded(quint32(n))); }

    QString text(int max)
    {
        static const char16_t pool[] = {u'a', u'Z', u' ',   u'<',   u'>', u'&', u'"', u'\'', u'%', u'\t', u'\n',
                                        0xE4, 0xDF, 0x20AC, 0x201E, 0xA0, 0xA3, 0x80, 0x3B1, u';', u'[',  u'$'};
        QString s;
        for (int i = pick(max); i > 0; --i)
            s.append(QChar(pool[pick(int(std::size(pool)))]));
        return s;
    }

    QByteArray bytes(int n)
    {
        QByteArray b;
        for (int i = 0; i < n; ++i)
            b.append(char(pick(256)));
        return b;
    }

    WpAttributeSet attrs(bool charOnly)
    {
        WpAttributeSet s;
        if (pick(2))
            s.setText(CharFont, pick(2) ? "Arial" : "Courier New");
        if (pick(2))
            s.set(CharFontSize, 800 + pick(1000));
        if (pick(2)) {
            s.set(CharStyleMask, 1 + pick(8000));
            s.set(CharStyleON, 1 + pick(8000));
        }
        if (pick(2))
            s.set(CharColor, qint32(m_rng.generate()));
        if (charOnly)
            return s;
        if (pick(2))
            s.set(IndentLeft, pick(2000) - 1000);
        if (pick(2))
            s.set(SpaceBefore, 0);
        if (pick(2))
            s.set(200 + pick(50), pick(100));
        if (pick(2))
            s.setText(PAR_NAME, "Absatz");
        for (int i = pick(3); i > 0; --i)
            s.tabs().push_back({pick(9000), pick(5), pick(3), quint32(pick(3)) * 0xFF});
        return s;
    }

    WpParagraph paragraph(WpDocument &d, int depth)
    {
        WpParagraph p;
        const int charSets = int(d.charAttrs.size());
        if (depth < 2 && pick(5) == 0) {
            p.kind = WpParKind::Table;
            for (int r = 1 + pick(2); r > 0; --r) {
                WpParagraph row;
                row.kind = WpParKind::Tr;
                for (int c = 1 + pick(3); c > 0; --c) {
                    WpParagraph cell = paragraph(d, depth + 1);
                    cell.isCell = true;
                    cell.kind = WpParKind::Div;
                    if (pick(2))
                        cell.mode |= WpParagraph::HeaderCell;
                    if (cell.isTable())
                        cell.kind = WpParKind::Div, cell.children.clear();
                    row.children.push_back(cell);
                }
                p.children.push_back(row);
            }
            return p;
        }
        p.kind = WpParKind(pick(2) ? 0 : pick(WpParKindCount));
        if (p.kind == WpParKind::Table || p.kind == WpParKind::Tr)
            p.kind = WpParKind::Div;
        p.mode = quint32(pick(4096)) & ~quint32(WpParagraph::HeaderCell);
        if (pick(3) == 0 && !d.styles.empty())
            p.style = pick(int(d.styles.size()));
        if (pick(3) == 0 && charSets)
            p.charAttr = pick(charSets);
        if (pick(3) == 0)
            p.name = text(5);
        if (pick(2))
            p.attrs = attrs(false);
        if (pick(4) == 0 && !d.numberStyles.empty())
            p.attrs.set(NumberStyle, d.numberStyles[0].number);
        if (pick(4) == 0 && !d.sections.empty()) {
            p.startsSection = true;
            p.sectionId = d.sections[size_t(pick(int(d.sections.size())))].id;
        }
        for (int run = pick(5); run > 0; --run) {
            const int cs = charSets ? pick(charSets + 1) - 1 : -1;
            switch (pick(6)) {
            case 0:
                appendPair(p, 1 + pick(3), text(6), 1 + pick(50), text(5),
                           pick(2) ? quint32(WpTextObject::EditField) : 0u, cs);
                break;
            case 1: {
                QSharedDataPointer<WpTextObject> o(new WpTextObject);
                o->type = pick(2) ? wpobjTextObject : wpobjCustom;
                o->name = pick(2) ? "FORMCHECKBOX" : "DATUM";
                o->source = "_Check";
                o->params = pick(2) ? "true" : "off";
                o->width = pick(500);
                o->extra = text(4).remove(QLatin1Char('\n'));
                o->className = pick(2) ? "TWPOCheck" : QString();
                if (pick(2))
                    o->style.setName("Feld");
                p.chars.push_back(WpChar{1, false, cs, o});
                break;
            }
            default: {
                const QString t = text(12);
                p.appendText(t, cs);
                if (!p.chars.empty() && pick(3) == 0)
                    p.chars.back().hyphen = !p.chars.back().object;
            }
            }
        }
        if (depth < 2 && pick(6) == 0)
            p.children.push_back(paragraph(d, depth + 1));
        return p;
    }

    QRandomGenerator m_rng;
};

} // namespace

TEST(WpRoundTrip, GeneratedDocumentsReadBackToTheSameBytes)
{
    for (quint32 seed = 1; seed <= 300; ++seed) {
        const WpDocument doc = Generator(seed).document();
        for (const char *format : {"WPTOOLS", "WPTOOLS-abbreviated"}) {
            const QByteArray first = TWPTOOLSWriter::save(doc, format);
            QStringList warnings;
            const WpDocument back = readDoc(first, &warnings);
            const QByteArray second = TWPTOOLSWriter::save(back, format);
            // a standard font without a name gets the default name after its size; read back, it has the
            // name, which then stands in its place before the size
            const QByteArray expected =
                QString::fromLatin1(first)
                    .replace(QRegularExpression(QStringLiteral("(CharFontSize:\\d+;)(CharFont:'Arial';)(\"/>)")),
                             QStringLiteral("\\2\\1\\3"))
                    .toLatin1();
            ASSERT_EQ(second.toStdString(), expected.toStdString()) << "seed " << seed << " " << format;
            EXPECT_TRUE(warnings.isEmpty()) << "seed " << seed << ": " << warnings.join('|').toStdString();
        }
    }
}
