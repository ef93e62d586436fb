#pragma once
// Every value a report asks for, from one grade document, one pupil row and the pupil and school records:
// the fields of the report merge (fixed fields, grade-table columns, the fillers of the merge callback, the
// annotation marks of the "A_" bookmarks), the report variables that report-engine templates ask for by name,
// the text variables of report texts and the texts of a form's text fields. It only reads the document.
#include "core/TKVSchueler.h"
#include "core/TKVSchule.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>

#include <optional>

namespace kv {

class GradeDocument;

namespace wp {
class WpRichText;
class WpTextObject;
} // namespace wp

class ReportValues
{
public:
    // A form shown without pupil data: the school and report values; the pupil values are empty.
    explicit ReportValues(const GradeDocument &document);
    // The pupil in `row` (a title row or a row outside the table gives empty pupil values), with the pupil and school
    // records built from the document (GradeDocument::PupilRecord, SchoolRecord).
    ReportValues(const GradeDocument &document, int row);
    // The same with records the caller built.
    ReportValues(const GradeDocument &document, int row, const TKVSchueler &pupil, const TKVSchule &school);

    const GradeDocument &document() const { return *m_doc; }
    // False for a form without pupil data.
    bool hasPupil() const { return m_hasPupil; }
    int row() const { return m_row; }
    const TKVSchueler &pupil() const { return m_pupil; }
    const TKVSchule &school() const { return m_school; }
    // The day that dates of the day are printed for (today unless set).
    QDate day() const { return m_today; }
    void setDay(const QDate &day) { m_today = day; }

    // ---- The report merge of word-processor forms ("Name@schueler", "Note_DE@zeugnis", ...)
    struct Field
    {
        QString name; // merge field or bookmark
        QString value;
    };
    // "1." for the first half-year, else "1. und 2."; "1. Halbjahr", else "Schuljahr".
    static QString halbjahr12(int halbjahr);
    static QString hj1sj(int halbjahr);
    // The fixed fields in the order they are set. The signatures, the start of lessons and the conference date
    // come only when not empty (the form keeps its own text otherwise); an unset date is empty.
    QList<Field> fixedFields() const;
    // One field per grade-table column from the first scrolling column on, named by its key with "@zeugnis":
    // grades as printed ("----" when empty and empty fields are struck out), report texts with "----" or the
    // text-end mark, every other column as it stands. Empty for a form without pupil data or a row outside
    // the table.
    QList<Field> columnFields() const;
    // The annotation marks of the row: bookmark "A_" + column title ("trimmed": without leading and trailing
    // blanks and control characters) with "*1)", "*2)" or "*)" for 99.
    QList<Field> annotationMarks(bool trimmed) const;
    // The merge callback's answer for a field that the merge does not fill: when empty fields are struck out,
    // the filler for an empty "Note_", "Kurs_", "Text_" or "Fach_" field or an "FTG"/"FST" field without a
    // whole number of at least 0; nothing when the field keeps its text (always for "Feld").
    std::optional<QString> emptyFieldFiller(const QString &fieldName, const QString &text) const;

    // ---- Report variables of report-engine templates ("Zeugnis.Note_DE", "Schueler.Name", "Datum", ...)
    // A list reads the pupil values of its current record's row; a report those of its own row.
    void setListRow(int row) { m_listRow = row; }
    void setReportMode() { m_listRow = -1; }
    bool isList() const { return m_listRow >= 0; }
    // The value of a variable: text, or an integer for "Auswahl.Stufe" and "Auswahl.Halbjahr"; nothing for a
    // name the program does not know (every "Zeugnis." name is known). Grades carry their annotation mark as
    // " <sup>1)</sup>"; for a memo that renders markup (`markup`) the text around it is escaped, so that only
    // the program's own mark tags act as markup.
    std::optional<QVariant> variable(const QString &name, bool markup = false) const;

    // ---- Text variables ("<Schülervorname>", "<Er/Sie>", ...) for this pupil and school
    QString replaceTextVariables(const QString &text) const;

    // ---- Text fields of forms (text objects named "DATUM", "SCHULJAHR", ...)
    // The date and time fields, the school year and half-year of today and the random numbers; nothing for
    // other names (the fields about the document itself need the document, below).
    std::optional<QString> textObjectText(const QString &name) const;
    // The text a text object of `report` shows: the fields above, "DATEINAME" (the file name of `formFile`
    // without its folder; empty without a file), "SEITENZAHL" and "WORTZAHL" (the report's page and word
    // count) and the glyph of a check box ("FORMCHECKBOX"). Nothing for other names and for objects that
    // are no text fields.
    std::optional<QString> textObjectText(const wp::WpTextObject &object, wp::WpRichText &report,
                                          const QString &formFile) const;

private:
    QString cell(int col, int row) const;
    int variableRow() const { return isList() ? m_listRow : m_row; }
    std::optional<QVariant> reportVariable(const QString &name, const QString &key, QString *mark) const;
    std::optional<QVariant> pupilVariable(const QString &name) const;
    std::optional<QVariant> otherVariable(const QString &name, const QString &prefix, const QString &key) const;
    QString markSuffix(int mark) const;

    const GradeDocument *m_doc;
    int m_row = -1;
    bool m_hasPupil = false;
    int m_listRow = -1;
    TKVSchueler m_pupil;
    TKVSchule m_school;
    QDate m_today;
};

} // namespace kv
