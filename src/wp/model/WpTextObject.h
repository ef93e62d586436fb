#pragma once
// A text object standing on one placeholder character: merge fields, edit fields, hyperlinks,
// bookmarks, text fields, pictures ... Paired objects (fields, links, bookmarks) are an opening and a
// closing object with the same pair number (`tag`); the text between them is the field's content.
#include "wp/model/WpAttributeSet.h"
#include "wp/model/WpEmbeddedObject.h"

#include <QSharedData>
#include <QStringList>

#include <optional>

namespace kv::wp {

enum TWPTextObjType : int {
    wpobjCustom = 0,
    wpobjMergeField = 1,
    wpobjHyperlink = 2,
    wpobjBookmark = 3,
    wpobjTextProtection = 4,
    wpobjSPANStyle = 5,
    wpobjCode = 6,
    wpobjTextObject = 7,
    wpobjReference = 8,
    wpobjPageSize = 9,
    wpobjPageProps = 10,
    wpobjFootnote = 11,
    wpobjImage = 12,
    wpobjHorizontalLine = 13,
};

class WpTextObject : public QSharedData
{
public:
    enum ModeBit : quint32 {
        IsPair = 1,
        IsOpening = 2,
        IsClosing = 4,
        EditField = 128,    // a form field that the user fills on screen
        RelativeToPar = 16, // pictures placed relative to their paragraph
    };

    int type = wpobjCustom; // TWPTextObjType
    quint32 mode = 0;
    int frame = 0;
    QString name;
    QString className;
    QString source; // link target, check-box source "_Check", ...
    QString extra;  // comma text
    QString params; // check-box state, ...
    WpAttributeSet style;
    qint32 iParam = 0;
    qint32 cParam = 0;
    qint32 width = 0; // twips
    qint32 height = 0;
    qint32 relX = 0;
    qint32 relY = 0;
    qint32 wrap = 0;
    int tag = 0; // pair number shared by the opening and the closing object
    std::optional<WpEmbeddedObject> embedded;

    bool isPair() const { return (mode & IsPair) != 0; }
    bool isOpening() const { return isPair() && (mode & IsOpening) != 0; }
    bool isClosing() const { return isPair() && !(mode & IsOpening) && (mode & IsClosing) != 0; }
    bool isEditField() const { return type == wpobjMergeField && (mode & EditField) != 0; }
    bool isMergeField() const { return type == wpobjMergeField && !(mode & EditField); }
    QStringList extraList() const;
    // Check boxes ("FORMCHECKBOX"): "on", "yes", "true" in any case count as checked.
    bool isCheckedBox() const;

    bool operator==(const WpTextObject &o) const
    {
        return type == o.type && mode == o.mode && frame == o.frame && name == o.name && className == o.className &&
               source == o.source && extra == o.extra && params == o.params && style == o.style && iParam == o.iParam &&
               cParam == o.cParam && width == o.width && height == o.height && relX == o.relX && relY == o.relY &&
               wrap == o.wrap && tag == o.tag && embedded == o.embedded;
    }
};

} // namespace kv::wp
