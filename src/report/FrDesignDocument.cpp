#include "report/FrDesignDocument.h"

#include "base/AtomicFile.h"
#include "report/FrReader.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QSet>

#include <cmath>

namespace kv::report {

namespace {

using Node = FrXmlDocument::Node;

bool isObjectElement(const QString &name)
{
    static const QSet<QString> names = {QStringLiteral("TfrxMemoView"),    QStringLiteral("TfrxSysMemoView"),
                                        QStringLiteral("TfrxPictureView"), QStringLiteral("TfrxLineView"),
                                        QStringLiteral("TfrxShapeView"),   QStringLiteral("TfrxCheckBoxView")};
    return names.contains(name);
}

bool isBandElement(const QString &name)
{
    static const QSet<QString> names = {
        QStringLiteral("TfrxReportTitle"), QStringLiteral("TfrxReportSummary"), QStringLiteral("TfrxPageHeader"),
        QStringLiteral("TfrxPageFooter"),  QStringLiteral("TfrxColumnHeader"),  QStringLiteral("TfrxColumnFooter"),
        QStringLiteral("TfrxMasterData"),  QStringLiteral("TfrxGroupHeader"),   QStringLiteral("TfrxGroupFooter"),
        QStringLiteral("TfrxChild"),       QStringLiteral("TfrxOverlay")};
    return names.contains(name);
}

// The start tag of an element without what it holds.
QString openTag(const Node &node)
{
    QString out = QLatin1Char('<') + node.name;
    for (const auto &[key, value] : node.attributes)
        out += QLatin1Char(' ') + key + QStringLiteral("=\"") + FrXmlDocument::escape(value) + QLatin1Char('"');
    return out + QLatin1Char('>');
}

QString closeTag(const Node &node)
{
    return QStringLiteral("</") + node.name + QLatin1Char('>');
}

void collectNames(const Node &node, QSet<QString> &names)
{
    if (node.isElement() && node.hasAttribute(QStringLiteral("Name")))
        names.insert(node.attribute(QStringLiteral("Name")));
    for (const auto &child : node.children)
        collectNames(*child, names);
}

// The attribute a memo keeps its text in: the first the file uses, "Text" for a new one.
QString textAttribute(const Node &node)
{
    for (const char *name : {"Text", "Memo.UTF8W", "Memo.UTF8", "Memo.Text"})
        if (node.hasAttribute(QLatin1String(name)))
            return QLatin1String(name);
    return QStringLiteral("Text");
}

} // namespace

QString FrDesignDocument::number(double value)
{
    if (!std::isfinite(value))
        value = 0;
    const double rounded = std::round(value * 100000) / 100000;
    if (rounded == std::trunc(rounded) && std::abs(rounded) < 1e15)
        return QString::number(qint64(rounded));
    QString text = QString::number(rounded, 'f', 5);
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text;
}

QString FrDesignDocument::colourNumber(const QColor &color)
{
    if (!color.isValid())
        return QStringLiteral("536870911"); // clNone
    return QString::number(color.red() | (color.green() << 8) | (color.blue() << 16));
}

bool FrDesignDocument::load(const QString &fileName, QString *error)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("Die Druckvorlage \"%1\" kann nicht geöffnet werden: %2")
                         .arg(QDir::toNativeSeparators(fileName), file.errorString());
        return false;
    }
    if (file.size() > FrReader::maxBytes) {
        if (error)
            *error = QStringLiteral("Die Druckvorlage \"%1\" ist zu groß.").arg(QDir::toNativeSeparators(fileName));
        return false;
    }
    QString reason;
    if (!loadBytes(file.readAll(), QFileInfo(fileName).absolutePath(), &reason)) {
        if (error)
            *error = QStringLiteral("Die Druckvorlage \"%1\" kann nicht gelesen werden. %2")
                         .arg(QFileInfo(fileName).fileName(), reason);
        return false;
    }
    m_fileName = fileName;
    return true;
}

bool FrDesignDocument::loadBytes(const QByteArray &bytes, const QString &baseDir, QString *error)
{
    if (bytes.size() > FrReader::maxBytes) {
        if (error)
            *error = QStringLiteral("Die Druckvorlage ist zu groß.");
        return false;
    }
    // the engine's own reader decides what is a template, so that the designer opens what the preview prints
    const FrReader::Result check = FrReader::read(bytes);
    if (!check.ok()) {
        if (error)
            *error = check.error;
        return false;
    }
    m_baseDir = baseDir;
    if (!m_xml.parse(bytes, error) || !rebuild(error))
        return false;
    m_saved = m_xml.save();
    m_undo.clear();
    m_redo.clear();
    m_group = 0;
    return true;
}

bool FrDesignDocument::save(QString *error)
{
    return saveAs(m_fileName, error);
}

bool FrDesignDocument::saveAs(const QString &fileName, QString *error)
{
    const QByteArray data = m_xml.save();
    QString reason;
    if (fileName.isEmpty() || !saveAtomically(fileName, data, &reason)) {
        if (error)
            *error = QStringLiteral("Die Druckvorlage \"%1\" kann nicht gespeichert werden. %2")
                         .arg(QDir::toNativeSeparators(fileName), reason);
        return false;
    }
    m_fileName = fileName;
    m_baseDir = QFileInfo(fileName).absolutePath();
    m_saved = data;
    return true;
}

bool FrDesignDocument::isModified() const
{
    return m_xml.save() != m_saved;
}

QList<FrObject> FrDesignDocument::readObjects(const Node *page, const QList<Node *> &objects,
                                              const Node *bandElement) const
{
    // Each object is read by the engine's reader inside a copy of its page and band, so that the designer
    // shows exactly what the engine would print.
    QString text = QStringLiteral("<TfrxReport>") + openTag(*page);
    text += bandElement ? openTag(*bandElement) : QStringLiteral("<TfrxMasterData Name=\"B\" Height=\"0\">");
    for (const Node *object : objects)
        text += FrXmlDocument::serialize(*object);
    text += bandElement ? closeTag(*bandElement) : QStringLiteral("</TfrxMasterData>");
    text += QStringLiteral("</TfrxReportPage></TfrxReport>");
    FrReader::Options options;
    options.baseDir = m_baseDir;
    const FrReader::Result result = FrReader::read(text.toUtf8(), options);
    if (!result.ok() || result.report.pages.isEmpty() || result.report.pages[0].bands.isEmpty())
        return {};
    return result.report.pages[0].bands[0].objects;
}

bool FrDesignDocument::rebuild(QString *error)
{
    m_layout = FrTemplate();
    m_nodes.clear();
    const Node *root = m_xml.root();
    if (!root || root->name != QLatin1String("TfrxReport")) {
        if (error)
            *error = QStringLiteral("Die Datei ist keine Druckvorlage für Listen und Berichte.");
        return false;
    }
    for (Node *pageElement : root->elements()) {
        if (pageElement->name != QLatin1String("TfrxReportPage"))
            continue;
        PageNodes nodes;
        nodes.element = pageElement;
        const QString pageText =
            QStringLiteral("<TfrxReport>") + openTag(*pageElement) + QStringLiteral("</TfrxReportPage></TfrxReport>");
        FrReader::Result pageRead = FrReader::read(pageText.toUtf8());
        FrPage page = pageRead.ok() && !pageRead.report.pages.isEmpty() ? pageRead.report.pages[0] : FrPage();
        page.bands.clear();
        page.objects.clear();
        QList<Node *> pageObjects;
        for (Node *child : pageElement->elements()) {
            if (isBandElement(child->name)) {
                BandNodes band;
                band.element = child;
                for (Node *object : child->elements())
                    if (isObjectElement(object->name))
                        band.objects.append(object);
                nodes.bands.append(band);
            } else if (isObjectElement(child->name)) {
                pageObjects.append(child);
            }
        }
        nodes.objects = pageObjects;
        m_nodes.append(nodes);
        m_layout.pages.append(page);
        const int pageIndex = int(m_layout.pages.size()) - 1;
        for (int b = 0; b < nodes.bands.size(); ++b) {
            m_layout.pages[pageIndex].bands.append(FrBand());
            refresh(FrObjectRef{pageIndex, b, -1});
        }
        refresh(FrObjectRef{pageIndex, -1, -1});
    }
    return true;
}

// Reads a band (with its objects) or the page's own objects again from the elements.
void FrDesignDocument::refresh(const FrObjectRef &ref)
{
    PageNodes &nodes = m_nodes[ref.page];
    FrPage &page = m_layout.pages[ref.page];
    if (ref.band < 0) {
        page.objects = readObjects(nodes.element, nodes.objects, nullptr);
        while (nodes.objects.size() > page.objects.size())
            nodes.objects.removeLast(); // the reader's caps: what it drops cannot be edited
        return;
    }
    BandNodes &bandNodes = nodes.bands[ref.band];
    const QString text = QStringLiteral("<TfrxReport>") + openTag(*nodes.element) +
                         FrXmlDocument::serialize(*bandNodes.element) +
                         QStringLiteral("</TfrxReportPage></TfrxReport>");
    FrReader::Options options;
    options.baseDir = m_baseDir;
    const FrReader::Result result = FrReader::read(text.toUtf8(), options);
    FrBand band;
    if (result.ok() && !result.report.pages.isEmpty() && !result.report.pages[0].bands.isEmpty())
        band = result.report.pages[0].bands[0];
    while (bandNodes.objects.size() > band.objects.size())
        bandNodes.objects.removeLast();
    page.bands[ref.band] = band;
}

const FrBand *FrDesignDocument::band(int page, int band) const
{
    if (page < 0 || page >= m_layout.pages.size() || band < 0 || band >= m_layout.pages[page].bands.size())
        return nullptr;
    return &m_layout.pages[page].bands[band];
}

const FrObject *FrDesignDocument::object(const FrObjectRef &ref) const
{
    if (ref.page < 0 || ref.page >= m_layout.pages.size() || ref.index < 0)
        return nullptr;
    const FrPage &page = m_layout.pages[ref.page];
    if (ref.band < 0)
        return ref.index < page.objects.size() ? &page.objects[ref.index] : nullptr;
    if (ref.band >= page.bands.size() || ref.index >= page.bands[ref.band].objects.size())
        return nullptr;
    return &page.bands[ref.band].objects[ref.index];
}

Node *FrDesignDocument::node(const FrObjectRef &ref) const
{
    if (!object(ref))
        return nullptr;
    const PageNodes &nodes = m_nodes[ref.page];
    return ref.band < 0 ? nodes.objects.value(ref.index) : nodes.bands[ref.band].objects.value(ref.index);
}

const Node *FrDesignDocument::element(const FrObjectRef &ref) const
{
    return node(ref);
}

void FrDesignDocument::beginGroup()
{
    if (m_group++ == 0) {
        m_groupStart = m_xml.save();
        m_groupChanged = false;
    }
}

void FrDesignDocument::endGroup()
{
    if (m_group == 0 || --m_group > 0)
        return;
    if (m_groupChanged && m_xml.save() != m_groupStart) {
        m_undo.append(m_groupStart);
        if (m_undo.size() > maxUndoSteps)
            m_undo.removeFirst();
        m_redo.clear();
    }
    m_groupStart.clear();
}

bool FrDesignDocument::restore(const QByteArray &bytes)
{
    return m_xml.parse(bytes) && rebuild(nullptr);
}

bool FrDesignDocument::undo()
{
    if (m_undo.isEmpty() || m_group > 0)
        return false;
    m_redo.append(m_xml.save());
    return restore(m_undo.takeLast());
}

bool FrDesignDocument::redo()
{
    if (m_redo.isEmpty() || m_group > 0)
        return false;
    m_undo.append(m_xml.save());
    return restore(m_redo.takeLast());
}

namespace {

// Runs an edit as one undo step (or as part of the open group); no step when nothing changed.
template <typename Edit>
void asStep(FrXmlDocument &xml, int group, bool &groupChanged, QList<QByteArray> &undo, QList<QByteArray> &redo,
            Edit edit)
{
    if (group > 0) {
        edit();
        groupChanged = true;
        return;
    }
    const QByteArray before = xml.save();
    edit();
    if (xml.save() == before)
        return;
    undo.append(before);
    if (undo.size() > FrDesignDocument::maxUndoSteps)
        undo.removeFirst();
    redo.clear();
}

} // namespace

bool FrDesignDocument::setGeometry(const FrObjectRef &ref, const QRectF &rect)
{
    Node *element = node(ref);
    if (!element)
        return false;
    asStep(m_xml, m_group, m_groupChanged, m_undo, m_redo, [&] {
        element->setAttribute(QStringLiteral("Left"), number(rect.left()));
        element->setAttribute(QStringLiteral("Top"), number(rect.top()));
        element->setAttribute(QStringLiteral("Width"), number(rect.width()));
        element->setAttribute(QStringLiteral("Height"), number(rect.height()));
    });
    refresh(ref);
    return true;
}

bool FrDesignDocument::setText(const FrObjectRef &ref, const QString &text)
{
    Node *element = node(ref);
    if (!element || object(ref)->kind != FrObject::Kind::Memo)
        return false;
    asStep(m_xml, m_group, m_groupChanged, m_undo, m_redo,
           [&] { element->setAttribute(textAttribute(*element), text); });
    refresh(ref);
    return true;
}

bool FrDesignDocument::setFont(const FrObjectRef &ref, const QString &family, double pixels, bool bold, bool italic,
                               bool underline, const QColor &color)
{
    Node *element = node(ref);
    const FrObject *o = object(ref);
    if (!element || o->kind != FrObject::Kind::Memo)
        return false;
    const int style = (bold ? 1 : 0) | (italic ? 2 : 0) | (underline ? 4 : 0) | (o->font.strikeOut() ? 8 : 0);
    const double px = std::clamp(pixels, 1.0, 500.0);
    asStep(m_xml, m_group, m_groupChanged, m_undo, m_redo, [&] {
        element->setAttribute(QStringLiteral("Font.Name"), family);
        if (element->hasAttribute(QStringLiteral("Font.Size")))
            element->setAttribute(QStringLiteral("Font.Size"), number(std::round(px * 72.0 / 96.0 * 2) / 2));
        else
            element->setAttribute(QStringLiteral("Font.Height"), number(-std::round(px)));
        element->setAttribute(QStringLiteral("Font.Style"), QString::number(style));
        element->setAttribute(QStringLiteral("Font.Color"), colourNumber(color.isValid() ? color : Qt::black));
        if (element->hasAttribute(QStringLiteral("ParentFont")))
            element->setAttribute(QStringLiteral("ParentFont"), QStringLiteral("False"));
    });
    refresh(ref);
    return true;
}

bool FrDesignDocument::setAlignment(const FrObjectRef &ref, Qt::Alignment horizontal, Qt::Alignment vertical)
{
    Node *element = node(ref);
    if (!element || object(ref)->kind != FrObject::Kind::Memo)
        return false;
    const QString h = horizontal & Qt::AlignRight     ? QStringLiteral("haRight")
                      : horizontal & Qt::AlignHCenter ? QStringLiteral("haCenter")
                      : horizontal & Qt::AlignJustify ? QStringLiteral("haBlock")
                                                      : QStringLiteral("haLeft");
    const QString v = vertical & Qt::AlignBottom    ? QStringLiteral("vaBottom")
                      : vertical & Qt::AlignVCenter ? QStringLiteral("vaCenter")
                                                    : QStringLiteral("vaTop");
    asStep(m_xml, m_group, m_groupChanged, m_undo, m_redo, [&] {
        element->setAttribute(QStringLiteral("HAlign"), h);
        element->setAttribute(QStringLiteral("VAlign"), v);
    });
    refresh(ref);
    return true;
}

bool FrDesignDocument::setFrame(const FrObjectRef &ref, int sides, double width, const QColor &color)
{
    Node *element = node(ref);
    if (!element)
        return false;
    asStep(m_xml, m_group, m_groupChanged, m_undo, m_redo, [&] {
        if (object(ref)->kind != FrObject::Kind::Line)
            element->setAttribute(QStringLiteral("Frame.Typ"), QString::number(sides & 15));
        element->setAttribute(QStringLiteral("Frame.Width"), number(std::clamp(width, 0.0, 100.0)));
        element->setAttribute(QStringLiteral("Frame.Color"), colourNumber(color.isValid() ? color : Qt::black));
    });
    refresh(ref);
    return true;
}

bool FrDesignDocument::setRotation(const FrObjectRef &ref, int degrees)
{
    Node *element = node(ref);
    if (!element || object(ref)->kind != FrObject::Kind::Memo)
        return false;
    const int rotation = ((degrees % 360) + 360) % 360 / 90 * 90;
    asStep(m_xml, m_group, m_groupChanged, m_undo, m_redo, [&] {
        if (rotation == 0 && !element->hasAttribute(QStringLiteral("Rotation")))
            return;
        element->setAttribute(QStringLiteral("Rotation"), QString::number(rotation));
    });
    refresh(ref);
    return true;
}

bool FrDesignDocument::setBandHeight(int page, int bandIndex, double height)
{
    if (!band(page, bandIndex))
        return false;
    Node *element = m_nodes[page].bands[bandIndex].element;
    asStep(m_xml, m_group, m_groupChanged, m_undo, m_redo,
           [&] { element->setAttribute(QStringLiteral("Height"), number(std::max(0.0, height))); });
    refresh(FrObjectRef{page, bandIndex, -1});
    return true;
}

FrObjectRef FrDesignDocument::add(int page, int bandIndex, const QString &elementName,
                                  const QList<std::pair<QString, QString>> &attributes)
{
    if (!band(page, bandIndex))
        return {};
    QSet<QString> names;
    collectNames(*m_xml.root(), names);
    QString base = elementName.mid(4);
    base.chop(4); // "TfrxMemoView" -> "Memo"
    int n = 1;
    while (names.contains(base + QString::number(n)))
        ++n;
    QList<std::pair<QString, QString>> all = {{QStringLiteral("Name"), base + QString::number(n)}};
    all += attributes;
    BandNodes &nodes = m_nodes[page].bands[bandIndex];
    asStep(m_xml, m_group, m_groupChanged, m_undo, m_redo,
           [&] { nodes.objects.append(nodes.element->appendElement(elementName, all)); });
    refresh(FrObjectRef{page, bandIndex, -1});
    const int index = int(nodes.objects.size()) - 1;
    return index >= 0 && nodes.objects[index]->attribute(QStringLiteral("Name")) == all[0].second
               ? FrObjectRef{page, bandIndex, index}
               : FrObjectRef{};
}

namespace {

QList<std::pair<QString, QString>> geometry(const QRectF &rect)
{
    return {{QStringLiteral("Left"), FrDesignDocument::number(rect.left())},
            {QStringLiteral("Top"), FrDesignDocument::number(rect.top())},
            {QStringLiteral("Width"), FrDesignDocument::number(rect.width())},
            {QStringLiteral("Height"), FrDesignDocument::number(rect.height())}};
}

} // namespace

FrObjectRef FrDesignDocument::addMemo(int page, int bandIndex, const QRectF &rect, const QString &text)
{
    auto attributes = geometry(rect);
    attributes += {
        {QStringLiteral("Font.Charset"), QStringLiteral("1")},   {QStringLiteral("Font.Color"), QStringLiteral("0")},
        {QStringLiteral("Font.Height"), QStringLiteral("-13")},  {QStringLiteral("Font.Name"), QStringLiteral("Arial")},
        {QStringLiteral("Font.Style"), QStringLiteral("0")},     {QStringLiteral("Frame.Typ"), QStringLiteral("0")},
        {QStringLiteral("GapX"), QStringLiteral("2")},           {QStringLiteral("GapY"), QStringLiteral("1")},
        {QStringLiteral("ParentFont"), QStringLiteral("False")}, {QStringLiteral("Text"), text}};
    return add(page, bandIndex, QStringLiteral("TfrxMemoView"), attributes);
}

FrObjectRef FrDesignDocument::addLine(int page, int bandIndex, const QRectF &rect)
{
    auto attributes = geometry(rect);
    attributes += {{QStringLiteral("Color"), QStringLiteral("0")},
                   {QStringLiteral("Frame.Color"), QStringLiteral("0")},
                   {QStringLiteral("Frame.Typ"), QStringLiteral("4")},
                   {QStringLiteral("Frame.Width"), QStringLiteral("1")}};
    if (rect.width() != 0 && rect.height() != 0)
        attributes.append({QStringLiteral("Diagonal"), QStringLiteral("True")});
    return add(page, bandIndex, QStringLiteral("TfrxLineView"), attributes);
}

FrObjectRef FrDesignDocument::addPicture(int page, int bandIndex, const QRectF &rect, const QByteArray &imageFile)
{
    QImage image = QImage::fromData(imageFile);
    if (image.isNull() || image.width() > FrReader::maxPictureSide || image.height() > FrReader::maxPictureSide)
        return {};
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG"))
        return {};
    // embedded as the format stores a picture: the graphic class's name, then the graphic's own bytes
    const QByteArray data = QByteArray("\x09TPngImage") + png;
    auto attributes = geometry(rect);
    attributes += {{QStringLiteral("Center"), QStringLiteral("False")},
                   {QStringLiteral("KeepAspectRatio"), QStringLiteral("True")},
                   {QStringLiteral("Stretched"), QStringLiteral("True")},
                   {QStringLiteral("Frame.Typ"), QStringLiteral("0")},
                   {QStringLiteral("Picture.PropData"), QString::fromLatin1(data.toHex().toUpper())}};
    return add(page, bandIndex, QStringLiteral("TfrxPictureView"), attributes);
}

FrObjectRef FrDesignDocument::addCheckBox(int page, int bandIndex, const QRectF &rect)
{
    auto attributes = geometry(rect);
    attributes += {{QStringLiteral("CheckColor"), QStringLiteral("0")},
                   {QStringLiteral("Checked"), QStringLiteral("False")},
                   {QStringLiteral("CheckStyle"), QStringLiteral("csCross")},
                   {QStringLiteral("Frame.Typ"), QStringLiteral("15")}};
    return add(page, bandIndex, QStringLiteral("TfrxCheckBoxView"), attributes);
}

bool FrDesignDocument::remove(const FrObjectRef &ref)
{
    Node *element = node(ref);
    if (!element)
        return false;
    PageNodes &nodes = m_nodes[ref.page];
    asStep(m_xml, m_group, m_groupChanged, m_undo, m_redo, [&] {
        if (ref.band < 0)
            nodes.objects.removeAt(ref.index);
        else
            nodes.bands[ref.band].objects.removeAt(ref.index);
        element->parent->removeElement(element);
    });
    refresh(FrObjectRef{ref.page, ref.band, -1});
    return true;
}

} // namespace kv::report
