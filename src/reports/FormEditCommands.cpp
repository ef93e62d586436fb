#include "reports/FormEditCommands.h"

#include "wp/model/WpDocumentExport.h"
#include "wp/model/WpEditor.h"
#include "wp/model/native/TWPTOOLSReader.h"
#include "wp/render/WpRichText.h"

#include <QFileInfo>

#include <vector>

namespace kv {

using namespace kv::wp;

namespace {

QString suffixOf(const QString &fileName)
{
    return QFileInfo(fileName).suffix().toLower();
}

// Inserts the characters at the caret (replacing the selection) and puts the caret `caretOffset` characters
// after the insertion point.
bool insertChars(WpRichText &view, WpEditor &editor, std::vector<WpChar> chars, int caretOffset)
{
    if (!editor.document())
        return false;
    if (editor.hasSelection() && !editor.deleteSelection())
        return false;
    WpDocument &doc = view.document();
    if (editor.paragraph(editor.caret()) == nullptr && doc.body.empty()) {
        doc.body.emplace_back();
        editor.setCaret(editor.startOfPart(-1));
    }
    WpPosition at = editor.normalized(editor.caret());
    if (at.isNull())
        at = editor.startOfPart(-1);
    WpParagraph *p = editor.paragraph(at);
    if (!p || !editor.isEditable(at))
        return false;
    editor.recordUndo();
    const int pos = qBound(0, at.pos, int(p->chars.size()));
    // the new characters take the look of the text before them
    const int cs =
        pos > 0 ? p->chars[size_t(pos - 1)].charAttr : (p->chars.empty() ? p->charAttr : p->chars[0].charAttr);
    for (WpChar &c : chars)
        c.charAttr = cs;
    p->chars.insert(p->chars.begin() + pos, chars.begin(), chars.end());
    WpPosition after = at;
    after.pos = pos + caretOffset;
    editor.setCaret(after);
    view.modified = true;
    view.reformat();
    return true;
}

} // namespace

QString FormEditCommands::saveFormatFor(const QString &fileName)
{
    return WpDocumentExport::formatForFileName(fileName);
}

int FormEditCommands::saveFilterIndexFor(const QString &fileName)
{
    const QString ext = suffixOf(fileName);
    if (ext == QLatin1String("skv"))
        return 2;
    if (ext == QLatin1String("rtf"))
        return 3;
    if (ext == QLatin1String("txt"))
        return 4;
    if (ext == QLatin1String("html") || ext == QLatin1String("htm"))
        return 5;
    if (ext == QLatin1String("zoz"))
        return 6;
    if (ext == QLatin1String("zol"))
        return 7;
    if (ext == QLatin1String("skl"))
        return 8;
    return 1;
}

QString FormEditCommands::defaultExtensionFor(int filterIndex)
{
    switch (filterIndex) {
    case 2:
        return QStringLiteral("skv");
    case 3:
        return QStringLiteral("rtf");
    case 4:
        return QStringLiteral("txt");
    case 5:
        return QStringLiteral("html");
    case 6:
        return QStringLiteral("zoz");
    case 7:
        return QStringLiteral("zol");
    case 8:
        return QStringLiteral("skl");
    default:
        return QStringLiteral("skt");
    }
}

bool FormEditCommands::insertTextObject(WpRichText &view, WpEditor &editor, const QString &name, const QString &source,
                                        const QString &params)
{
    if (name.isEmpty())
        return false;
    QSharedDataPointer<WpTextObject> o(new WpTextObject);
    o->type = wpobjTextObject;
    o->name = name;
    o->source = source;
    o->params = params;
    return insertChars(view, editor, {WpChar{1, false, -1, o}}, 1);
}

bool FormEditCommands::insertCheckbox(WpRichText &view, WpEditor &editor)
{
    return insertTextObject(view, editor, QStringLiteral("FORMCHECKBOX"), QStringLiteral("_Check"),
                            QStringLiteral("true"));
}

bool FormEditCommands::insertField(WpRichText &view, WpEditor &editor, const QString &name, bool editField)
{
    const int tag = view.document().nextPairTag();
    const quint32 flags = editField ? quint32(WpTextObject::EditField) : 0u;
    QSharedDataPointer<WpTextObject> open(new WpTextObject);
    open->type = wpobjMergeField;
    open->mode = WpTextObject::IsPair | WpTextObject::IsOpening | flags;
    open->name = name.isEmpty() ? QStringLiteral("Feld") : name;
    open->tag = tag;
    QSharedDataPointer<WpTextObject> close(new WpTextObject(*open));
    close->mode = WpTextObject::IsPair | WpTextObject::IsClosing | flags;
    return insertChars(view, editor, {WpChar{1, false, -1, open}, WpChar{1, false, -1, close}}, 2);
}

bool FormEditCommands::insertPageBreak(WpRichText &view, WpEditor &editor)
{
    if (!editor.insertParagraphBreak())
        return false;
    // the paragraph the caret now stands in holds the text after the break
    if (WpParagraph *p = editor.paragraph(editor.caret()))
        p->mode |= WpParagraph::PageBreakBefore;
    view.modified = true;
    view.reformat();
    return true;
}

bool FormEditCommands::insertLine(WpRichText &view, WpEditor &editor)
{
    if (editor.hasSelection())
        editor.setCaret(editor.selectionEnd());
    WpDocument &doc = view.document();
    if (doc.body.empty()) {
        doc.body.emplace_back();
        editor.setCaret(editor.startOfPart(-1));
    }
    // a paragraph of its own: break at the end of the caret's paragraph
    WpParagraph *p = editor.paragraph(editor.caret());
    if (!p)
        return false;
    WpPosition end = editor.caret();
    end.pos = int(p->chars.size());
    editor.setCaret(end);
    if (!editor.insertParagraphBreak())
        return false;
    QSharedDataPointer<WpTextObject> o(new WpTextObject);
    o->type = wpobjHorizontalLine;
    o->height = 15; // one pixel at screen resolution
    return insertChars(view, editor, {WpChar{1, false, -1, o}}, 1);
}

QByteArray FormEditCommands::joinAsNewSection(const QByteArray &first, const QByteArray &second)
{
    return first + QByteArrayLiteral("<newsection/>") + second;
}

void FormEditCommands::separateJoinedParts(WpDocument &joined, const QByteArray &first)
{
    WpDocument before;
    TWPTOOLSReader::load(first, &before);
    // the first text's styles are read first, in the same order, and keep their places
    for (size_t i = 0; i < before.styles.size() && i < joined.styles.size(); ++i)
        joined.styles[i] = before.styles[i];
    for (size_t i = 0; i < before.numberStyles.size() && i < joined.numberStyles.size(); ++i)
        joined.numberStyles[i] = before.numberStyles[i];
    const size_t paragraphs = before.body.size();
    if (paragraphs >= joined.body.size() || !joined.body[paragraphs].startsSection)
        return;
    const int section = joined.body[paragraphs].sectionId;
    for (size_t i = before.elements.size(); i < joined.elements.size(); ++i)
        if (joined.elements[i].sectionId == 0)
            joined.elements[i].sectionId = section;
}

} // namespace kv
