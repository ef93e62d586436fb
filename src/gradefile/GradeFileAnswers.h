#pragma once
// The user's answers to the questions a grade-file reader cannot decide alone. The file commands ask and pass
// them to the next call of the reader; an empty answer means "not asked yet".
#include <QString>

#include <optional>

namespace kv {

struct GradeFileAnswers
{
    // The password typed for an encrypted zipped grade file ("" after Cancel: no password).
    std::optional<QString> password;
    // A file without column table: true builds one from the keys in the file, false opens it without subjects.
    std::optional<bool> buildSubjectTable;
};

} // namespace kv
