#pragma once
// What the XML-based grade-file readers and writers need from the program environment, and how an
// open ended. The file commands fill it from the program environment; tests set it directly.
#include <QString>

namespace kv {

struct GradeFileEnvironment
{
    QString productName;    // empty: "KVX Zensoria light"
    QString productVersion; // empty: the application version, four numbers joined by "."
    QString formsDir;       // forms folder with trailing "/"; the class form is stored relative to it

    QString effectiveProductName() const;
    QString effectiveProductVersion() const;
};

// How an open ended once its questions were answered. On anything but Ok the user was told, nothing is open
// (or the table stays reset after a read error), and the caller clears the current file name.
enum class GradeFileOpenResult {
    Ok,       // the table holds the file
    Rejected, // the file was refused with the format's message; the table is 0 x 0
    Failed,   // the file could not be read; its error was shown; the table stays as reset
};

} // namespace kv
