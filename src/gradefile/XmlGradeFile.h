#pragma once
// The XML grade file (".xml"): the whole grade table with the report header data as an XML document
// with the root "Zeugnisdaten", one "Zeugnis" per pupil with a "Fach" per subject column, and the
// column table "Z-Tabelle". It is also the content of the zipped grade file and the exchange format.
#include "gradefile/GradeFileAnswers.h"
#include "gradefile/GradeFileEnvironment.h"
#include "gradefile/GradeFileReadResult.h"
#include "platform/xml/XmlElement.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>

namespace kv {

class GradeDocument;

class XmlGradeFile
{
public:
    static constexpr const char *ProgramGroupCode = "KVXZGD";
    static constexpr const char *SubjectTeacherProgram = "KVX Zensoria Fachlehrer";
    // Caps for files from outside: beyond them a file is refused before the table is touched.
    static constexpr int MaxSubjectColumns = 2000;
    static constexpr int MaxPupils = 100000;
    static constexpr qint64 MaxCells = 20000000;
    static constexpr qint64 MaxFileSize = qint64(512) * 1024 * 1024;

    // The document of the table (writing steps without the save): root values, "Zeugnisse" and
    // "Z-Tabelle". pupilRows limits the reports to those rows (the exchange export); null = every pupil.
    static XmlElement BuildDocument(const GradeDocument &doc, const GradeFileEnvironment &env,
                                    const QList<int> *pupilRows = nullptr);
    // The bytes of the file: UTF-8, one element per line, TAB indentation.
    static QByteArray DocumentBytes(const GradeDocument &doc, const GradeFileEnvironment &env);

    // Writes the file atomically. A table of fewer than 4 rows writes nothing (and succeeds).
    // False with a German error text when the file cannot be written; the old file then stays.
    static bool SaveXmlGradeFile(const GradeDocument &doc, const QString &fileName, const GradeFileEnvironment &env,
                                 QString *error = nullptr);

    // Opens the file into doc: reset, read, program-group test, report header, column table (built when the
    // answers say so; without an answer the read stops at SubjectTableMissing), pupils. Ok clears
    // GradeFileModified; the caller sets the current file, makes the backup copy and shows what the result says.
    static GradeFileReadResult OpenXmlGradeFile(GradeDocument &doc, const QString &fileName,
                                                const GradeFileEnvironment &env, const GradeFileAnswers &answers = {});

    // Reading from the program-group test on, for a parsed document and a reset table (shared with
    // the zipped grade file). May add a column table to root.
    static GradeFileReadResult LoadDocument(GradeDocument &doc, XmlElement &root, const GradeFileEnvironment &env,
                                            const GradeFileAnswers &answers = {});

    // The same on the file's bytes, parsed once in one pass without an element tree; a file without column table
    // gets it built from the keys of the reports as BuildSubjectTable builds it. Failed only when the bytes are no
    // well-formed XML: error says why (in German) and nothing was changed yet.
    static GradeFileReadResult LoadBytes(GradeDocument &doc, const QByteArray &bytes, const GradeFileEnvironment &env,
                                         const GradeFileAnswers &answers = {});

    // Kind numbers of files from the subject-teacher edition mapped onto this program's field kinds.
    static QString MapFieldKind(const QString &kind, const QString &programm);

    // Adds "Z-Tabelle" to root with one "S" per key of the reports, in order of first occurrence. False when
    // there are more keys than MaxSubjectColumns; the table then holds the first ones.
    static bool BuildSubjectTable(XmlElement &root, const GradeDocument &doc);

    // "2010-01-29T00:00:00Z" and back (the date part; a null date when unreadable).
    static QString XmlDateText(const QDate &date);
    static QDate ParseXmlDate(const QString &text);

    // The class form relative to the forms folder with "\" separators (at most 300 characters), and back:
    // reading looks each part up without regard to case; an absolute path or one with ".." gives "".
    static QString StoredFormPath(const QString &zeugnisformular, const QString &formsDir);
    static QString FormPathFromStored(const QString &stored, const QString &formsDir);
};

} // namespace kv
