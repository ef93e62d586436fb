#pragma once
// Pages of a native-format document: the body of each section laid out with that section's page format,
// header and footer elements painted in their page ranges, pictures anchored to paragraphs or placed on
// the page, numbers of numbered paragraphs, mirrored margins, and one page painter for every target
// (screen, printer, PDF).
#include "wp/render/WpPageFieldHandler.h"
#include "wp/render/WpTextConverter.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <memory>
#include <vector>

class QPainter;

namespace kv::wp {

struct WpHit
{
    bool valid = false;
    WpObjectAnchor anchor;
    QRectF rect;   // the object's character and line, twips on its page
    QString field; // name of the merge or edit field under the point, if any
};

// A picture as it stands on a page: the object it shows and its rectangle in twips on the page.
struct WpPlacedPicture
{
    WpObjectAnchor anchor;
    QRectF rect;
    bool freelyPlaced = false; // placed relative to its paragraph, the page or the margins (not in a line)
    bool behind = false;       // drawn behind the text
};

// The right edge of a table cell on a page, for resizing columns with the mouse.
struct WpTableEdge
{
    int part = -1;
    WpParagraph *cell = nullptr; // the cell left of the edge
    double x = 0;                // twips on the page
    double cellWidth = 0;        // twips, as laid out
};

class WpPageLayout
{
public:
    WpPageLayout();
    ~WpPageLayout();
    WpPageLayout(const WpPageLayout &) = delete;
    WpPageLayout &operator=(const WpPageLayout &) = delete;

    void build(WpDocument &document, const WpTextConverter::Options &options);
    // German message when a part of the document was too large to be laid out (its pages then show the
    // message instead); empty when everything was laid out.
    QString error() const { return m_error; }
    int pageCount() const { return int(m_pages.size()); }
    // Paper size of a page in twips (A4 for a page out of range).
    QSizeF pageSize(int page) const;
    // Paints headers, footers, anchored pictures and the body of page `page` (from 0) into `target`,
    // a rectangle in the painter's coordinates covering the whole paper at xRes/yRes pixels per inch.
    // tableGridLines: the screen's grid lines along table cell edges without a border (see WpTableGrid);
    // formattingMarks: the screen's marks of paragraph ends, line breaks, blanks and tabs (see WpFormattingMarks).
    void paintPage(int page, QPainter &painter, const QRectF &target, double xRes, double yRes,
                   bool tableGridLines = false, bool formattingMarks = false) const;
    // The text object (or field) under a point given in twips on a page.
    WpHit hitTest(int page, const QPointF &twips) const;
    // Index into the document's elements of the header or footer shown on a page; -1 when it shows none.
    // Where several elements apply, the most particular range wins: first or last page, then the ranges that
    // leave out the first or last page, then odd or even pages, then all pages.
    int elementOnPage(WpElementKind kind, int page) const;
    // The body's text area of a page in twips (margins mirrored on even pages when the format says so; the
    // top and bottom make room for taller headers and footers).
    QRectF textArea(int page) const;
    // Id of the section a page belongs to (0: the document's own page format).
    int sectionIdOfPage(int page) const;
    // The pictures of a page in the order they are painted (behind the text first, in front of it last).
    std::vector<WpPlacedPicture> pictures(int page) const;
    // The right edge of a body table's cell within `tolerance` twips of a point on a page.
    bool tableEdgeAt(int page, const QPointF &twips, double tolerance, WpTableEdge *edge) const;
    // Plain text of the body (for tests and word counts).
    QString bodyText() const;

private:
    friend class WpLayoutCaret; // caret, hit and selection geometry for editing
    struct Section
    {
        WpPageFormat format;
        int sectionId = 0;
        int firstPage = 0;
        int pages = 1;
        double top = 0;
        double bottom = 0;
        WpConvertedPart body;
    };
    struct Element
    {
        int index = 0;
        WpElementKind kind = WpElementKind::Header;
        WpElementRange range = WpElementRange::OnAllPages;
        int sectionId = 0;
        double height = 0;
        WpConvertedPart part;
    };
    // Moves paragraphs that are to stay with the next one onto the next one's page, and (with widow and
    // orphan control) paragraphs that would leave a single line alone at the foot or top of a page.
    static void applyPageRules(QTextDocument &doc, bool widowOrphanControl);
    // Whether the layout of doc stayed within the range of the layout's coordinates (see there).
    static bool withinLayoutRange(QTextDocument &doc);
    // Whether a header or footer element of that kind shows on the pages of a section.
    bool serves(const Element &e, WpElementKind kind, int sectionId) const;
    const Element *elementFor(WpElementKind kind, int page, const Section &section, int local) const;
    static bool inRange(WpElementRange range, int globalPage, int local, int sectionPages);
    void drawPart(QPainter &painter, const WpConvertedPart &part, const QRectF &clip, double yOffset,
                  bool tableGridLines = false, bool formattingMarks = false) const;
    // Pictures placed on the page; onPage -1 draws all of them (headers and footers), else only those whose
    // paragraph stands on that page of the part.
    void drawPagePictures(QPainter &painter, const WpConvertedPart &part, bool behind, int onPage, double pageHeight,
                          const QPointF &marginsOrigin) const;
    // Left edge of the text on a page (mirrored margins swap the sides on even pages).
    static double leftMargin(const Section &section, int page);
    WpHit hitPart(const WpConvertedPart &part, const QPointF &docPoint, double yOffset) const;
    // Lets the body's lines make room for the pictures on its pages that are not behind the text; tables keep
    // their place and the pictures stand over them.
    static void wrapAroundPictures(Section &section);

    std::vector<Section> m_sections;
    std::vector<Element> m_elements;
    std::vector<std::pair<int, int>> m_pages; // section, page within the section
    std::unique_ptr<WpPageFieldHandler> m_fieldHandler;
    QString m_error;
};

} // namespace kv::wp
