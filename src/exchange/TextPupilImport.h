#pragma once
// Pupils from a text file of another program: one pupil per line, fields separated by semicolons (or tabs) in
// the order name, first name, gender, birth date, place of birth, religion, nationality, school type, level,
// class. A header line and lines without a name are skipped.
#include "exchange/PupilPlacement.h"

#include <QByteArray>
#include <QString>

namespace kv {

class GradeDocument;

namespace TextPupilImport {

// Reads one line; false for a header line or a line without a name. pupil holds what a new pupil gets; known,
// when given, what a pupil already there is updated with: without the gender and level the line does not give.
bool readLine(const QString &line, PupilMasterData &pupil, PupilMasterData *known = nullptr);
// Places every pupil of the file's bytes (Windows-1252; CR LF, LF or CR line ends) and marks the grade file
// as changed. A file larger than maxBytes is refused with a German reason in error.
PupilImportResult run(GradeDocument &doc, const QByteArray &bytes, qint64 maxBytes = qint64(64) << 20);
// The summary for the summary window.
QString summary(const PupilImportResult &result);

} // namespace TextPupilImport
} // namespace kv
