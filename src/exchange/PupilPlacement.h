#pragma once
// The rules every pupil import shares (dBase, text and XML files, the quick entry): how a pupil is found in the
// grade table or appended, and how the master data land in the pupil's row. A cell the source does not carry is
// left as it is, so importing a file again never empties what the grade file knew before.
#include <QDate>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

namespace kv {

class GradeDocument;

// One pupil as an import brings it. Class, name and first name are always written; an unset optional value
// leaves its cell (or its part of the personal data) unchanged.
struct PupilMasterData
{
    // The parts of the "#"-joined personal data, in their order.
    enum Personal { Religion, Staat, Strasse, PLZ, Ort, Telefon, Fax, EMail, EB1, EB2, PersonalCount };

    QString klasse;
    QString name;
    QString vorname;
    // Also the key: "" (and left unwritten) when the source has no birth date.
    std::optional<QString> geburtstag;
    std::optional<QString> snr;
    std::optional<QString> schulform;
    std::optional<QString> stufe;
    std::optional<QString> geschlecht;
    std::optional<QString> geburtsort;
    std::array<std::optional<QString>, PersonalCount> personal;

    // "dd.mm.yyyy" for a real date (after 9 January 1900), else unset.
    void setBirthDate(const QDate &date);
    // First name + " " + surname, a guardian's part of the personal data.
    static QString guardian(const QString &firstName, const QString &surname);
};

// Counts and log lines of one import run, for the summary window.
struct PupilImportResult
{
    int inserted = 0;
    int found = 0;
    QStringList log;
    QString error; // German reason when the run stopped on a fault
};

namespace PupilPlacement {

struct Placed
{
    int row = -1;
    bool isNew = false;
};

// The pupil's row found by class, name, first name (trimmed of blanks and control characters) and birth-date
// text, among the pupil rows; else a new empty row appended at the end, made the current row.
Placed place(GradeDocument &doc, const QString &klasse, const QString &name, const QString &vorname,
             const QString &geburtstag);
// Writes the pupil's master data into row: name, first name and the pupil column trimmed; the optional values
// only when set; a "#" inside a personal part becomes a blank so the parts never shift.
void write(GradeDocument &doc, int row, const PupilMasterData &pupil);
// With a class report form for years 3 and 4 of a primary school, the row gets "Englisch" in the subject column
// titled "F-FS1" (when there is one).
void applyEnglishRule(GradeDocument &doc, int row);
// place and write in one; applyEnglishRule too when englishRule is set (the dBase import and the quick entry).
// asNew, when given, is written into a new row instead of pupil: a pupil already there keeps what the source
// does not carry, while a new one gets the import's defaults for it.
Placed importPupil(GradeDocument &doc, const PupilMasterData &pupil, bool englishRule = false,
                   const PupilMasterData *asNew = nullptr);

} // namespace PupilPlacement
} // namespace kv
