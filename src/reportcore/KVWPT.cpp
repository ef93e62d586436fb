#include "reportcore/KVWPT.h"

#include "base/KVCodec.h"

#include "wp/model/WpEditor.h"
#include "wp/render/WpTextConverter.h"

#include <QFileInfo>

namespace kv {

using namespace kv::wp;

QString GetRTFVariable(const WpRichText &view, const QString &name)
{
    return view.document().variable(name);
}

void SetRTFVariable(WpRichText &view, const QString &name, const QString &value)
{
    view.document().setVariable(name, value);
    view.modified = true;
}

QString PrepareMergeText(const QString &text)
{
    QString t = text;
    t.replace(QLatin1String("\r\n"), QLatin1String(" \n"));
    t.remove(QLatin1Char('\r'));
    t.replace(QLatin1Char('\t'), QLatin1String("    "));
    return wordProcessorLineBreaks(t);
}

bool SetMergeFieldText(WpRichText &view, const QString &fieldName, const QString &text)
{
    const QString prepared = PrepareMergeText(text);
    WpDocument &doc = view.document();
    auto fields = doc.fields(wpobjMergeField, fieldName);
    bool found = false;
    for (size_t k = fields.size(); k-- > 0;) {
        if (!fields[k].closed())
            continue;
        doc.setFieldText(fields[k], prepared);
        found = true;
    }
    if (found) {
        view.modified = true;
        view.reformat();
    }
    return found;
}

QByteArray LoadFileAsWPTString(const QString &fileName)
{
    if (fileName.isEmpty() || !QFileInfo(fileName).isFile())
        return {};
    WpRichText temp;
    if (!temp.loadFromFile(fileName, QStringLiteral("AUTO")))
        return {};
    return temp.saveToBytes(QStringLiteral("WPTOOLS"));
}

bool InsertTextAtObject(WpRichText &view, const QString &bookmarkName, const QString &text)
{
    const bool wasProtected = view.protectAllExceptEditFields;
    view.protectAllExceptEditFields = false;
    const bool found = view.document().setBookmarkText(bookmarkName, text);
    if (found) {
        view.modified = true;
        view.reformat();
    }
    view.protectAllExceptEditFields = wasProtected;
    return found;
}

void GetCheckboxText(QFont &font, const WpTextObject &object, QString &text)
{
    font.setFamily(QStringLiteral("Wingdings"));
    text = WpTextConverter::checkBoxGlyph(object);
}

QString ToggledCheckboxParam(const QString &param)
{
    WpTextObject probe;
    probe.params = param;
    const bool checked = probe.isCheckedBox();
    const QString lower = param.toLower();
    if (lower == QLatin1String("on") || lower == QLatin1String("off"))
        return checked ? QStringLiteral("off") : QStringLiteral("on");
    if (lower == QLatin1String("yes") || lower == QLatin1String("no"))
        return checked ? QStringLiteral("no") : QStringLiteral("yes");
    return checked ? QStringLiteral("false") : QStringLiteral("true");
}

bool InsertSelectionText(WpRichText &view, WpEditor &editor, const QString &defaultText, const QString &choices)
{
    if (defaultText.isEmpty() || choices.isEmpty() || !editor.document())
        return false;
    if (editor.hasSelection() && !editor.deleteSelection())
        return false;
    WpDocument &doc = view.document();
    if (editor.paragraph(editor.caret()) == nullptr && doc.body.empty()) {
        doc.body.emplace_back();
        editor.setCaret(editor.startOfPart(-1));
    }
    const WpPosition at = editor.caret();
    WpParagraph *p = editor.paragraph(at);
    if (!p || !editor.isEditable(at))
        return false;
    editor.recordUndo();
    const int pos = qBound(0, at.pos, int(p->chars.size()));
    const int cs =
        pos > 0 ? p->chars[size_t(pos - 1)].charAttr : (p->chars.empty() ? p->charAttr : p->chars[0].charAttr);
    const int tag = doc.nextPairTag();
    QSharedDataPointer<WpTextObject> open(new WpTextObject);
    open->type = wpobjHyperlink;
    open->mode = WpTextObject::IsPair | WpTextObject::IsOpening;
    open->source = choices;
    open->tag = tag;
    QSharedDataPointer<WpTextObject> close(new WpTextObject(*open));
    close->mode = WpTextObject::IsPair | WpTextObject::IsClosing;
    std::vector<WpChar> inserted;
    inserted.push_back(WpChar{1, false, cs, open});
    for (const QChar ch : defaultText)
        if (ch.unicode() >= 32)
            inserted.push_back(WpChar{ch.unicode(), false, cs, {}});
    inserted.push_back(WpChar{1, false, cs, close});
    p->chars.insert(p->chars.begin() + pos, inserted.begin(), inserted.end());
    WpPosition after = at;
    after.pos = pos + int(inserted.size());
    editor.setCaret(after);
    view.modified = true;
    view.reformat();
    return true;
}

QStringList SplitCommaText(const QString &text)
{
    QStringList items;
    const qsizetype n = text.size();
    qsizetype i = 0;
    auto isSpace = [](QChar c) { return c.unicode() <= 32; };
    while (i < n && isSpace(text[i]))
        ++i;
    if (i >= n)
        return items;
    while (i < n) {
        QString item;
        if (text[i] == QLatin1Char('"')) {
            ++i;
            while (i < n) {
                if (text[i] == QLatin1Char('"')) {
                    if (i + 1 < n && text[i + 1] == QLatin1Char('"')) {
                        item.append(QLatin1Char('"'));
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                item.append(text[i++]);
            }
            // the closing quote ends the item: what follows it directly starts the next one
        } else {
            while (i < n && !isSpace(text[i]) && text[i] != QLatin1Char(','))
                item.append(text[i++]);
        }
        items << item;
        while (i < n && isSpace(text[i]))
            ++i;
        if (i < n && text[i] == QLatin1Char(',')) {
            ++i;
            if (i >= n) {
                items << QString(); // a comma at the very end adds an empty item
                break;
            }
            // blanks after a comma are skipped; a comma followed by blanks only adds no item
            while (i < n && isSpace(text[i]))
                ++i;
        }
    }
    return items;
}

} // namespace kv
