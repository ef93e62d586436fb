/*
 * Holds one WpDocument together with a lazily built WpPageLayout: changes set m_dirty, and each
 * query (page count, page size, painting, hit test, text) first calls ensureLayout(), which
 * rebuilds only when dirty. Replacing the whole document bumps m_generation, and each rebuilt
 * layout bumps m_layoutGeneration. fieldPageCount() ties text objects that show the page count
 * into the layout loop, and mailMerge() rewrites merge fields through a caller's hook.
 */
#include "wp/render/WpRichText.h"

#include "base/AtomicFile.h"
#include "wp/model/WpDocumentExport.h"
#include "wp/model/WpForeignImport.h"
#include "wp/model/native/TWPTOOLSReader.h"

#include <QFile>
#include <QPainter>

namespace kv::wp {

WpRichText::WpRichText() = default;
WpRichText::~WpRichText() = default;

void WpRichText::setDocument(const WpDocument &document)
{
    m_doc = document;
    m_dirty = true;
    ++m_generation;
}

void WpRichText::clear()
{
    m_doc = WpDocument();
    m_warnings.clear();
    m_dirty = true;
    ++m_generation;
    // Clearing also forgets the unsaved flag and the file name, so a later load starts with
    // neither.
    modified = false;
    fileName.clear();
}

bool WpRichText::loadFromBytes(const QByteArray &bytes, const QString &format, QString *error)
{
    clear();
    const QString fmt = format.trimmed().toUpper();
    bool ok = false;
    QString message;
    if (fmt == QLatin1String("AUTO")) {
        // Detection order: native text first, then RTF, then HTML; anything left over is read as
        // plain text.
        if (isWpToolsText(bytes))
            ok = TWPTOOLSReader::load(bytes, &m_doc, &m_warnings, QStringLiteral("WPTOOLS"), &message);
        else if (WpForeignImport::isRtf(bytes))
            ok = WpForeignImport::readRtf(bytes, &m_doc);
        else if (WpForeignImport::isHtml(bytes))
            ok = WpForeignImport::readHtml(bytes, &m_doc);
        else
            ok = WpForeignImport::readPlainText(bytes, &m_doc);
    } else {
        // A named format goes to the native reader, which gets the format string as given, options
        // included.
        ok = TWPTOOLSReader::load(bytes, &m_doc, &m_warnings, format, &message);
    }
    if (!ok) {
        m_doc = WpDocument();
        if (message.isEmpty())
            message = QStringLiteral("Das Dokument konnte nicht gelesen werden.");
        if (error)
            *error = message;
    }
    // Set again because the readers wrote into m_doc directly.
    m_dirty = true;
    return ok;
}

QString WpRichText::loadWarningText() const
{
    QStringList shown;
    for (const QString &w : m_warnings)
        if (!w.startsWith(QLatin1String("WPTOOLS READER:")))
            shown << w;
    return shown.join(QLatin1Char('\n'));
}

bool WpRichText::loadFromFile(const QString &path, const QString &format, QString *error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        clear();
        if (error)
            *error = QStringLiteral("Die Datei \"%1\" kann nicht geöffnet werden.").arg(path);
        return false;
    }
    constexpr qint64 maxBytes = 256LL * 1024 * 1024;
    if (f.size() > maxBytes) {
        clear();
        if (error)
            *error = QStringLiteral("Die Datei \"%1\" ist zu groß.").arg(path);
        return false;
    }
    const bool ok = loadFromBytes(f.readAll(), format, error);
    // Only a successful load names the file; clear() inside loadFromBytes already emptied
    // fileName.
    if (ok)
        fileName = path;
    return ok;
}

QByteArray WpRichText::saveToBytes(const QString &format) const
{
    return WpDocumentExport::save(m_doc, format);
}

bool WpRichText::saveToFile(const QString &path, QString *error) const
{
    QString reason;
    if (!saveAtomically(path, saveToBytes(WpDocumentExport::formatForFileName(path)), &reason)) {
        if (error)
            *error = QStringLiteral("Die Datei \"%1\" konnte nicht gespeichert werden: %2").arg(path, reason);
        return false;
    }
    return true;
}

void WpRichText::ensureLayout()
{
    if (!m_dirty)
        return;
    WpTextConverter::Options opt;
    opt.showFieldMarkers = showFieldMarkers;
    opt.fieldMarkerColor = fieldMarkerColor;
    opt.textObjectText = onTextObjectText;
    opt.keepTogether = !ignoreKeep;
    opt.keepWithNext = !ignoreKeepN;
    opt.widowOrphanControl = widowControl || orphanControl;
    // A text that shows the page count is laid out with the count of the layout before; when the count
    // comes out different, once more with the new one (a changed text may in turn move a page).
    m_inLayout = true;
    // Example: a three-page document showing the page count starts with m_fieldPages 1; the first
    // pass asks for it and finds 3 pages, so m_fieldPages becomes 3; the second pass lays out with
    // 3, finds 3 pages and stops. A document that never asks stops after one pass, and a count
    // that keeps changing stops after three.
    for (int pass = 0; pass < 3; ++pass) {
        m_pageCountAsked = false;
        m_layout.build(m_doc, opt);
        if (!m_pageCountAsked || m_layout.pageCount() == m_fieldPages)
            break;
        m_fieldPages = m_layout.pageCount();
    }
    m_inLayout = false;
    // A layout error joins the warnings once, however often the document is laid out again.
    if (!m_layout.error().isEmpty() && !m_warnings.contains(m_layout.error()))
        m_warnings << m_layout.error();
    m_dirty = false;
    ++m_layoutGeneration;
}

int WpRichText::pageCount()
{
    ensureLayout();
    return m_layout.pageCount();
}

QSizeF WpRichText::pageSizeTwips(int page)
{
    ensureLayout();
    return m_layout.pageSize(page);
}

void WpRichText::paintPage(int page, QPainter &painter, const QRectF &target, double xRes, double yRes,
                           bool tableGridLines, bool formattingMarks)
{
    ensureLayout();
    if (onPaintWatermark) {
        painter.save();
        // The hook paints before the body, between save() and restore() so its pen, brush or
        // transform changes do not reach the page text; it gets the target rounded to whole
        // pixels.
        onPaintWatermark(painter, target.toRect(), qRound(xRes), qRound(yRes), page);
        painter.restore();
    }
    m_layout.paintPage(page, painter, target, xRes, yRes, tableGridLines, formattingMarks);
}

WpHit WpRichText::hitTest(int page, const QPointF &twips)
{
    ensureLayout();
    return m_layout.hitTest(page, twips);
}

QString WpRichText::plainText()
{
    ensureLayout();
    return m_layout.bodyText();
}

int WpRichText::fieldPageCount()
{
    // During ensureLayout() m_dirty is still true, so calling pageCount() here would start the
    // layout again from inside itself; the count of the previous layout is given instead and the
    // request is noted.
    if (m_inLayout) {
        m_pageCountAsked = true;
        return m_fieldPages;
    }
    return pageCount();
}

namespace {

void countWords(const std::vector<WpParagraph> &paragraphs, int &words)
{
    for (const WpParagraph &p : paragraphs) {
        bool inRun = false;
        bool counted = false;
        for (const WpChar &c : p.chars) {
            if (c.object)
                continue; // a bookmark or field mark inside a word does not split it
            const QChar ch(c.code);
            if (ch.isSpace() || c.code == 9 || c.code == 10 || c.code == 13) {
                inRun = false;
                continue;
            }
            // A run is counted once, at its first letter or digit: "a-b c" gives 2, and "-- x"
            // gives 1 because "--" holds neither.
            if (!inRun) {
                inRun = true;
                counted = false;
            }
            if (!counted && ch.isLetterOrNumber()) {
                ++words;
                counted = true;
            }
        }
        // Nested paragraphs in children are counted the same way.
        countWords(p.children, words);
    }
}

} // namespace

int WpRichText::wordCount() const
{
    int words = 0;
    countWords(m_doc.body, words);
    return words;
}

int WpRichText::mailMerge(const MergeHook &hook)
{
    if (!hook)
        return 0;
    // Only fields of type wpobjMergeField are collected; each hook call sees the field's current
    // text and may replace it.
    auto fields = m_doc.fields(wpobjMergeField);
    int changed = 0;
    // last field first, so that replacing a text never moves a field still to come
    for (size_t k = fields.size(); k-- > 0;) {
        const WpFieldRef &f = fields[k];
        // A field without its end mark has no text range to replace.
        if (!f.closed())
            continue;
        WpMergeContents contents;
        contents.text = m_doc.fieldText(f);
        hook(f.begin.object()->name, contents);
        if (contents.changed) {
            m_doc.setFieldText(f, contents.text);
            ++changed;
        }
    }
    // A merge marks the document unsaved and the layout stale but leaves m_generation alone, since
    // the document is changed in place rather than replaced.
    if (changed) {
        modified = true;
        m_dirty = true;
    }
    return changed;
}

} // namespace kv::wp
