#pragma once
// How reading a grade file ended: a status, the German text for the user, notes to show afterwards, and the
// question the reader could not decide alone. Readers never talk to the user: the file commands show the texts,
// ask the question and call the reader again with the answer (GradeFileAnswers).
#include <QString>
#include <QStringList>

namespace kv {

// A question only the user can answer.
enum class GradeFileQuestion {
    None,
    PasswordNeeded,      // the zipped file is encrypted and no password was given
    WrongPassword,       // the password given (an empty one included) does not open the zipped file
    SubjectTableMissing, // the file has no column table: build one from the keys in the file?
};

// Why a file was refused; each reason has its own message form.
enum class GradeFileRejection {
    None,
    NoGradeData,    // no grade data of this program (the program-group code is missing or different)
    InvalidArchive, // no zipped grade file: no archive, wrong or missing password, other comment, no or empty entry
    TooLarge,       // more subjects or pupils than the program opens
};

struct GradeFileReadResult
{
    // The text of NoGradeData, also shown for a grid file without the grade-file marker.
    static constexpr const char *NoGradeDataText =
        "Die ausgewählte Datei enthält keine verwendbaren Zeugnisdaten.<br><br>Entweder handelt es sich nicht um "
        "eine Zensoria-Notendatei oder die Datei ist beschädigt.<br><br>Klicken Sie erneut auf <B>Öffnen</B>, um "
        "eine gültige Notendatei auszuwählen oder auf <B>Neu</B>, um eine neue Notendatei anzulegen.<br><br>Nach "
        "dem Anlegen einer Notendatei können Sie über \"Datei>Daten importieren\" Schülerdaten aus anderen "
        "Programmen übernehmen.";

    enum class Status {
        Ok,       // the table holds the file
        Question, // the reader stopped at question; the table is as reset; call again with the answer
        Rejected, // refused for rejection with the text error; the table is 0 x 0
        Failed,   // the file could not be read or is no well-formed XML; error says why; the table is as reset
    };

    Status status = Status::Ok;
    // With Question: what to ask. With Rejected: WrongPassword when another password might open the file.
    GradeFileQuestion question = GradeFileQuestion::None;
    GradeFileRejection rejection = GradeFileRejection::None;
    QString error;        // German text for the user (Rejected, Failed)
    QStringList warnings; // German notes of a read that went on (shown before anything else)
    // A column table was built from the keys of the file; the user is told how to edit it.
    bool subjectTableBuilt = false;

    bool isOk() const { return status == Status::Ok; }

    static GradeFileReadResult asked(GradeFileQuestion q)
    {
        GradeFileReadResult r;
        r.status = Status::Question;
        r.question = q;
        return r;
    }
    static GradeFileReadResult rejected(GradeFileRejection why, const QString &text)
    {
        GradeFileReadResult r;
        r.status = Status::Rejected;
        r.rejection = why;
        r.error = text;
        return r;
    }
    static GradeFileReadResult failed(const QString &text)
    {
        GradeFileReadResult r;
        r.status = Status::Failed;
        r.error = text;
        return r;
    }
};

} // namespace kv
