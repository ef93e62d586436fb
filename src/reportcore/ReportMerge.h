#pragma once
// The report merge: a report form filled for one pupil from ReportValues. Merge fields get the fixed and
// column values (the fillers of the merge callback where the grade table has nothing), "A_" bookmarks the
// annotation marks, and the school's own report header goes onto the first page. It fills a copy of the form;
// the grade document and its current cell stay as they are.
#include "wp/model/WpDocument.h"

#include <optional>

namespace kv {

class GradeDocument;
class ReportValues;

namespace wp {
class WpRichText;
} // namespace wp

class ReportMerge
{
public:
    // Reports of this document; its own report header is read once, when the document prints one.
    explicit ReportMerge(const GradeDocument &document);

    // Bookmark names of the marks without leading and trailing blanks and control characters (the preview
    // trims them, the print of all reports does not).
    void setTrimBookmarkNames(bool trim) { m_trimBookmarks = trim; }

    // The filled report of the pupil in `row`.
    wp::WpDocument merge(int row, const wp::WpDocument &form) const;
    // The form with the school and report fields filled and the pupil fields emptied.
    wp::WpDocument mergeWithoutPupil(const wp::WpDocument &form) const;
    // The filled report for values of this document.
    wp::WpDocument merge(const ReportValues &values, const wp::WpDocument &form) const;

    // The own report header as read: nothing when the document prints none, an empty document when its file
    // is missing or cannot be read.
    const std::optional<wp::WpDocument> &ownHeader() const { return m_ownHeader; }
    static std::optional<wp::WpDocument> readOwnHeader(const GradeDocument &document);

    // One report: (grade document, pupil row, form) -> the filled report.
    static wp::WpDocument mergeReport(const GradeDocument &document, int row, const wp::WpDocument &form);

    // The text fields of a report (dates, school year, file name, page and word count, check boxes) are
    // answered from `values` whenever `report` is laid out, so screen, print and PDF show the same.
    // `formFile` is the form the report was made from.
    static void answerTextFields(wp::WpRichText &report, const ReportValues &values, const QString &formFile);

private:
    const GradeDocument &m_doc;
    std::optional<wp::WpDocument> m_ownHeader;
    bool m_trimBookmarks = false;
};

} // namespace kv
