#include "wp/model/WpDocument.h"

#include "base/KVCodec.h"

#include <algorithm>

namespace kv::wp {

const char *parKindName(WpParKind kind)
{
    static const char *const names[WpParKindCount] = {"div",    "p",    "li",     "code",   "tag",    "com",
                                                      "table",  "tr",   "alevel", "blevel", "clevel", "group",
                                                      "header", "data", "footer", "ol",     "parbox"};
    const int i = int(kind);
    return i >= 0 && i < WpParKindCount ? names[i] : "div";
}

const char *elementKindName(WpElementKind kind)
{
    static const char *const names[] = {"Body", "Header", "Footer", "Unused", "LoadedBody", "Deleted", "OwnerSelected"};
    const int i = int(kind);
    return i >= 0 && i < 7 ? names[i] : "OwnerSelected";
}

const char *elementRangeName(WpElementRange range)
{
    static const char *const names[] = {
        "OnAllPages",    "OnOddPages", "OnEvenPages", "OnFirstPage",   "OnLastPage", "NotOnFirstAndLastPages",
        "NotOnLastPage", "Named",      "Ignored",     "NotOnFirstPage"};
    const int i = int(range);
    return i >= 0 && i < 10 ? names[i] : "Ignored";
}

// ---------------------------------------------------------------- small model helpers

QStringList WpTextObject::extraList() const
{
    if (extra.isEmpty())
        return {};
    return extra.split(QLatin1Char(','));
}

bool WpTextObject::isCheckedBox() const
{
    return params.compare(QLatin1String("on"), Qt::CaseInsensitive) == 0 ||
           params.compare(QLatin1String("yes"), Qt::CaseInsensitive) == 0 ||
           params.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
}

std::optional<qint64> WpEmbeddedObject::intProperty(const QString &name) const
{
    for (const auto &p : properties) {
        if (p.name.compare(name, Qt::CaseInsensitive) != 0)
            continue;
        const auto *d = reinterpret_cast<const uchar *>(p.value.constData());
        const qsizetype n = p.value.size();
        qint64 v = 0;
        switch (p.valueType) {
        case 2: // int8
            if (n < 1)
                return std::nullopt;
            return qint64(qint8(d[0]));
        case 3: // int16
            if (n < 2)
                return std::nullopt;
            return qint64(qint16(quint16(d[0] | (d[1] << 8))));
        case 4: // int32
            if (n < 4)
                return std::nullopt;
            return qint64(qint32(quint32(d[0]) | (quint32(d[1]) << 8) | (quint32(d[2]) << 16) | (quint32(d[3]) << 24)));
        case 19: // int64
            if (n < 8)
                return std::nullopt;
            for (int i = 7; i >= 0; --i)
                v = (v << 8) | d[i];
            return v;
        default:
            return std::nullopt;
        }
    }
    return std::nullopt;
}

QString WpEmbeddedObject::identProperty(const QString &name) const
{
    for (const auto &p : properties)
        if (p.name.compare(name, Qt::CaseInsensitive) == 0 && p.valueType == 7 && !p.value.isEmpty())
            return QString::fromLatin1(p.value.mid(1, quint8(p.value[0])));
    return {};
}

namespace {
void putProperty(std::vector<WpStreamedProperty> &props, const QString &name, quint8 type, const QByteArray &value)
{
    for (auto &p : props)
        if (p.name.compare(name, Qt::CaseInsensitive) == 0) {
            p.valueType = type;
            p.value = value;
            return;
        }
    props.push_back({name, type, value});
}
} // namespace

void WpEmbeddedObject::setIntProperty(const QString &name, qint64 value)
{
    QByteArray b;
    quint8 type;
    int bytes;
    if (value >= -128 && value <= 127) {
        type = 2;
        bytes = 1;
    } else if (value >= -32768 && value <= 32767) {
        type = 3;
        bytes = 2;
    } else if (value >= -2147483648LL && value <= 2147483647LL) {
        type = 4;
        bytes = 4;
    } else {
        type = 19;
        bytes = 8;
    }
    for (int i = 0; i < bytes; ++i)
        b.append(char((quint64(value) >> (8 * i)) & 0xFF));
    putProperty(properties, name, type, b);
}

void WpEmbeddedObject::setIdentProperty(const QString &name, const QString &ident)
{
    QByteArray v = ident.toLatin1().left(255);
    v.prepend(char(v.size()));
    putProperty(properties, name, 7, v);
}

QString WpParagraph::text() const
{
    QString s;
    s.reserve(qsizetype(chars.size()));
    for (const auto &c : chars)
        s.append(QChar(c.code));
    return s;
}

void WpParagraph::appendText(const QString &t, int cs)
{
    chars.reserve(chars.size() + size_t(t.size()));
    for (QChar ch : t)
        chars.push_back(WpChar{ch.unicode(), false, cs, {}});
}

// ---------------------------------------------------------------- variables

bool WpDocument::hasVariable(const QString &name) const
{
    return std::any_of(variables.begin(), variables.end(), [&](const WpVariable &v) { return v.name == name; });
}

QString WpDocument::variable(const QString &name) const
{
    for (const auto &v : variables)
        if (v.name == name)
            return v.binary ? kv::fromWindows1252(v.data) : v.text;
    return {};
}

QByteArray WpDocument::binaryVariable(const QString &name) const
{
    for (const auto &v : variables)
        if (v.name == name)
            return v.binary ? v.data : kv::toWindows1252(v.text);
    return {};
}

void WpDocument::setVariable(const QString &name, const QString &text)
{
    for (auto &v : variables)
        if (v.name == name) {
            v.binary = false;
            v.text = text;
            v.data.clear();
            return;
        }
    variables.push_back({name, false, text, {}});
}

void WpDocument::setBinaryVariable(const QString &name, const QByteArray &data)
{
    for (auto &v : variables)
        if (v.name == name) {
            v.binary = true;
            v.text.clear();
            v.data = data;
            return;
        }
    variables.push_back({name, true, {}, data});
}

bool WpDocument::removeVariable(const QString &name)
{
    const auto it =
        std::find_if(variables.begin(), variables.end(), [&](const WpVariable &v) { return v.name == name; });
    if (it == variables.end())
        return false;
    variables.erase(it);
    return true;
}

QStringList WpDocument::variableNames() const
{
    QStringList names;
    for (const auto &v : variables)
        names << v.name;
    return names;
}

// ---------------------------------------------------------------- sets and styles

const WpAttributeSet &WpDocument::charAttr(int index) const
{
    static const WpAttributeSet empty;
    if (index < 0 || size_t(index) >= charAttrs.size())
        return empty;
    return charAttrs[size_t(index)];
}

int WpDocument::addCharAttr(const WpAttributeSet &set)
{
    for (size_t i = 0; i < charAttrs.size(); ++i)
        if (charAttrs[i] == set)
            return int(i);
    charAttrs.push_back(set);
    return int(charAttrs.size()) - 1;
}

int WpDocument::findStyle(const QString &name) const
{
    for (size_t i = 0; i < styles.size(); ++i)
        if (styles[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

const WpNumberStyle *WpDocument::numberStyle(int number) const
{
    for (const auto &n : numberStyles)
        if (n.number == number)
            return &n;
    return nullptr;
}

const WpSection *WpDocument::section(int id) const
{
    for (const auto &s : sections)
        if (s.id == id)
            return &s;
    return nullptr;
}

// ---------------------------------------------------------------- walking

namespace {
void walk(std::vector<WpParagraph> &pars, int part, const std::function<void(int, WpParagraph &)> &fn)
{
    for (auto &p : pars) {
        fn(part, p);
        walk(p.children, part, fn);
    }
}

// Container and index of a paragraph inside a paragraph list (searched recursively).
bool locate(std::vector<WpParagraph> &pars, const WpParagraph *target, std::vector<WpParagraph> **container,
            size_t *index)
{
    for (size_t i = 0; i < pars.size(); ++i) {
        if (&pars[i] == target) {
            *container = &pars;
            *index = i;
            return true;
        }
        if (locate(pars[i].children, target, container, index))
            return true;
    }
    return false;
}

std::vector<WpChar> makeChars(const QString &text, int cs)
{
    std::vector<WpChar> out;
    out.reserve(size_t(text.size()));
    for (QChar ch : text) {
        if (ch == QLatin1Char('\r'))
            continue;
        out.push_back(WpChar{ch.unicode(), false, cs, {}});
    }
    return out;
}
} // namespace

void WpDocument::forEachParagraph(const std::function<void(int, WpParagraph &)> &fn)
{
    walk(body, -1, fn);
    for (size_t i = 0; i < elements.size(); ++i)
        walk(elements[i].paragraphs, int(i), fn);
}

std::vector<WpObjectRef> WpDocument::textObjects(int type)
{
    std::vector<WpObjectRef> out;
    forEachParagraph([&](int part, WpParagraph &p) {
        for (size_t i = 0; i < p.chars.size(); ++i) {
            const auto &o = p.chars[i].object;
            if (o && (type < 0 || o->type == type))
                out.push_back({part, &p, int(i)});
        }
    });
    return out;
}

std::vector<WpFieldRef> WpDocument::fields(int type, const QString &name)
{
    std::vector<WpFieldRef> out;
    for (int part = -1; part < partCount(); ++part) {
        std::vector<std::pair<int, size_t>> open; // tag, index in out
        walk(paragraphs(part), part, [&](int pt, WpParagraph &p) {
            for (size_t i = 0; i < p.chars.size(); ++i) {
                const WpTextObject *o = p.chars[i].object.constData();
                if (!o || o->type != type)
                    continue;
                if (o->isOpening()) {
                    if (!name.isNull() && o->name != name) {
                        open.push_back({o->tag, size_t(-1)});
                        continue;
                    }
                    out.push_back({{pt, &p, int(i)}, {}});
                    open.push_back({o->tag, out.size() - 1});
                } else if (o->isClosing()) {
                    for (size_t k = open.size(); k-- > 0;)
                        if (open[k].first == o->tag) {
                            if (open[k].second != size_t(-1))
                                out[open[k].second].end = {pt, &p, int(i)};
                            open.erase(open.begin() + qsizetype(k));
                            break;
                        }
                }
            }
        });
    }
    return out;
}

QString WpDocument::fieldText(const WpFieldRef &f) const
{
    if (!f.closed())
        return {};
    const WpParagraph *b = f.begin.paragraph;
    const WpParagraph *e = f.end.paragraph;
    QString s;
    if (b == e) {
        for (int i = f.begin.pos + 1; i < f.end.pos; ++i)
            s.append(QChar(b->chars[size_t(i)].code));
        return s;
    }
    for (size_t i = size_t(f.begin.pos) + 1; i < b->chars.size(); ++i)
        s.append(QChar(b->chars[i].code));
    // paragraphs in between (same container only) are joined by line feeds
    auto *self = const_cast<WpDocument *>(this);
    std::vector<WpParagraph> *cb = nullptr, *ce = nullptr;
    size_t ib = 0, ie = 0;
    if (locate(self->paragraphs(f.begin.part), b, &cb, &ib) && locate(self->paragraphs(f.end.part), e, &ce, &ie) &&
        cb == ce) {
        for (size_t k = ib + 1; k < ie; ++k)
            s.append(QLatin1Char('\n') + (*cb)[k].text());
    }
    s.append(QLatin1Char('\n'));
    for (int i = 0; i < f.end.pos; ++i)
        s.append(QChar(e->chars[size_t(i)].code));
    return s;
}

void WpDocument::setFieldText(const WpFieldRef &f, const QString &text)
{
    if (!f.closed())
        return;
    WpParagraph *b = f.begin.paragraph;
    WpParagraph *e = f.end.paragraph;
    const size_t bp = size_t(f.begin.pos);
    const size_t ep = size_t(f.end.pos);
    if (b == e) {
        if (ep <= bp)
            return;
        const int cs = ep > bp + 1 ? b->chars[bp + 1].charAttr : b->chars[bp].charAttr;
        auto nc = makeChars(text, cs);
        b->chars.erase(b->chars.begin() + qsizetype(bp) + 1, b->chars.begin() + qsizetype(ep));
        b->chars.insert(b->chars.begin() + qsizetype(bp) + 1, nc.begin(), nc.end());
        return;
    }
    const int cs = bp + 1 < b->chars.size() ? b->chars[bp + 1].charAttr : b->chars[bp].charAttr;
    auto nc = makeChars(text, cs);
    std::vector<WpParagraph> *cb = nullptr, *ce = nullptr;
    size_t ib = 0, ie = 0;
    const bool found = locate(paragraphs(f.begin.part), b, &cb, &ib) && locate(paragraphs(f.end.part), e, &ce, &ie);
    b->chars.erase(b->chars.begin() + qsizetype(bp) + 1, b->chars.end());
    b->chars.insert(b->chars.end(), nc.begin(), nc.end());
    if (found && cb == ce && ie > ib) {
        // join: the rest of the closing paragraph follows the new text; the paragraphs between go
        b->chars.insert(b->chars.end(), e->chars.begin() + qsizetype(ep), e->chars.end());
        std::vector<WpParagraph> moved = std::move(e->children);
        for (auto &m : moved)
            b->children.push_back(std::move(m));
        cb->erase(cb->begin() + qsizetype(ib) + 1, cb->begin() + qsizetype(ie) + 1);
    } else {
        e->chars.erase(e->chars.begin(), e->chars.begin() + qsizetype(ep));
    }
}

int WpDocument::setMergeFieldTexts(const QHash<QString, QString> &values)
{
    int count = 0;
    bool crossParagraph = false;
    forEachParagraph([&](int, WpParagraph &p) {
        for (size_t i = 0; i < p.chars.size(); ++i) {
            const WpTextObject *o = p.chars[i].object.constData();
            if (!o || !o->isOpening() || !o->isMergeField())
                continue;
            const auto it = values.constFind(o->name);
            if (it == values.constEnd())
                continue;
            size_t j = i + 1;
            while (j < p.chars.size()) {
                const WpTextObject *c = p.chars[j].object.constData();
                if (c && c->isClosing() && c->tag == o->tag)
                    break;
                ++j;
            }
            if (j >= p.chars.size()) {
                crossParagraph = true;
                continue;
            }
            setFieldText({{-1, &p, int(i)}, {-1, &p, int(j)}}, it.value());
            ++count;
            i += size_t(makeChars(it.value(), 0).size()) + 1;
        }
    });
    if (crossParagraph) {
        auto all = fields(wpobjMergeField);
        for (size_t k = all.size(); k-- > 0;) {
            const auto &f = all[k];
            if (!f.closed() || f.begin.paragraph == f.end.paragraph || !f.begin.object()->isMergeField())
                continue;
            const auto it = values.constFind(f.begin.object()->name);
            if (it == values.constEnd())
                continue;
            setFieldText(f, it.value());
            ++count;
        }
    }
    return count;
}

bool WpDocument::setMergeFieldText(const QString &name, const QString &text)
{
    QHash<QString, QString> v;
    v.insert(name, text);
    return setMergeFieldTexts(v) > 0;
}

bool WpDocument::setBookmarkText(const QString &name, const QString &text)
{
    const auto list = fields(wpobjBookmark, name);
    for (const auto &f : list)
        if (f.closed()) {
            setFieldText(f, text);
            return true;
        }
    return false;
}

WpElement *WpDocument::element(WpElementKind kind, WpElementRange range)
{
    for (auto &e : elements)
        if (e.kind == kind && e.range == range)
            return &e;
    return nullptr;
}

WpElement &WpDocument::ensureElement(WpElementKind kind, WpElementRange range)
{
    if (WpElement *e = element(kind, range))
        return *e;
    WpElement e;
    e.kind = kind;
    e.range = range;
    elements.push_back(std::move(e));
    return elements.back();
}

int WpDocument::nextPairTag()
{
    int maxTag = 0;
    forEachParagraph([&](int, WpParagraph &p) {
        for (const auto &c : p.chars)
            if (c.object && c.object->tag > maxTag)
                maxTag = c.object->tag;
    });
    return maxTag + 1;
}

} // namespace kv::wp
