#pragma once
// The school vocabulary (codes of the grade table <-> words printed on reports or found in other programs'
// data) and the shared school records of the program run: Schule(), Schueler(), Zeugnis() and the 18 named
// key/value lists. Comparisons are exact and case-sensitive unless noted; nothing here fails.
#include "core/TKVFaecher.h"
#include "core/TKVSchueler.h"
#include "core/TKVSchule.h"
#include "core/TKVZeugnis.h"

#include <QList>
#include <QString>

namespace kv {

// ---- Shared records (created on first use, live for the whole run) ----
TKVSchule &Schule();
TKVSchueler &Schueler();
TKVZeugnis &Zeugnis();
// The named lists, in their fixed order: "Staaten", "Abschluesse", "Notenkuerzel", "Schulformen", "Kurse",
// "Klassenbezeichnungen", "F-Ausbildungsberuf", "F-Ganztagsangebote", "Fehlzeiten-Grund", "F-PF", "F-WPF",
// "F-WF", "F-Fremdsprachen", "F-Herkunftssprachen", "F-AG", "F-FU", "F-Relgionsunterricht", "Schwerpunkt".
QList<TKVFaecher> &NamedLists();
// The list with that exact name; an empty dummy list (reset on every call) for an unknown name.
TKVFaecher &NamedList(const QString &name);
TKVFaecher &Notenkuerzel();
TKVFaecher &Abschluesse();
TKVFaecher &FAusbildungsberuf();
// Resets every record and list to its start values (with today's clock); references stay valid.
void ResetSchoolRecords();

// ---- Vocabulary ----
// Grade number of a grade cell: trimmed text as integer, else its first character, else 0 ("2-" 2, "15" 15).
int GradeNumber(const QString &text);
// "sehr gut" .. "ungenügend" for 1 .. 6, else "".
QString GradeWord(int grade);
// The grade as printed: "+"/"-" removed; as words when asked and 1..6 (rest of the text appended, at most 10
// characters); else looked up in "Notenkuerzel" when asked.
QString GradeText(const QString &grade, bool asWords, bool lookup);
// Level mark ("1".."5", "a".."e", "A".."E" for format 1..3) of a work/social behaviour text; the last of the
// phrases (tested in the order of levels 1, 3, 2, 4, 5) found in the text wins. Format 0 or unknown gives "".
QString AVSVLevel(const QString &text, int format);
// Class level from a class name: "10b" 10, "5a" 5; above 13 gives 0.
int ClassLevel(const QString &className);
// Long text of a graduation code from "Abschluesse", else the code.
QString GraduationText(const QString &code);
QString SchoolTypeName(const QString &code);
QString SchoolTypeGenitive(const QString &code);
QString StateName(const QString &code);
// Every state code in the order of the state list ("NI", "BE", ..., "--").
QStringList StateCodes();
// "Halbjahreszeugnis" for half-year 1, else "Jahreszeugnis".
QString ReportTypeName(int halfYear);
QString ReligionCode(const QString &text);
QString ReligionCodeEx(const QString &text);
QString GenderCode(const QString &text);
QString NationalityCode(const QString &text);
QString SchoolTypeCode(const QString &text);
QString RecommendationCode(const QString &text);

} // namespace kv
