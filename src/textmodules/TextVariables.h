#pragma once
// Turns a module or report text into the finished text for one pupil: the placeholders such as
// "<Schülervorname>" in a fixed order, then the gender alternatives such as "<Er/Sie>", then CR LF -> CR.
#include <QDate>
#include <QString>

namespace kv {
class GradeDocument;
class TKVSchueler;
class TKVSchule;
class TKVSchulPersonal;

class TextVariables
{
public:
    static QString replace(const QString &text, const kv::TKVSchueler &schueler, const kv::TKVSchule &schule,
                           const kv::TKVSchulPersonal &personal, const QDate &today);
    // The same for the pupil in `row` of a grade document: pupil and school records built from the document
    // (GradeDocument::PupilRecord, SchoolRecord), the program's staff record.
    static QString replace(const QString &text, const kv::GradeDocument &document, int row, const QDate &today);
    // The genitive of a first name or surname: "Annas", "Hans’" (also after x, z and ß).
    static QString genitive(const QString &vorname);
    // Only the gender step: "<Er/Sie>" -> "Er" for "M"/"m", "Sie" for anything else.
    static QString replaceGenderGroups(const QString &text, const QString &geschlecht);
};

} // namespace kv
