#pragma once
// Writes the grades of chosen pupils into a new plain XML grade file (the exchange file) for a colleague, and
// prepares the mail that carries it. The open grade file, its name and its modified flag stay untouched.
#include "gradefile/GradeFileEnvironment.h"

#include <QList>
#include <QString>

namespace kv {

class GradeDocument;

namespace ExchangeExport {

// The chosen name with its extension replaced by ".xml" (appended when it has none). The proposal the dialog
// offered keeps all of its text: ".xml" is appended to it.
QString withXmlExtension(const QString &fileName, const QString &proposal = QString());
// Whether fileName names the open grade file (openFile, empty when none): the same file on disk, however written.
bool isOpenGradeFile(const QString &fileName, const QString &openFile);
// The refusal shown when the exchange file would replace the open grade file.
QString openGradeFileText(const QString &fileName);
// Writes the file atomically with the reports of pupilRows (table order) and the full column table.
bool write(const GradeDocument &doc, const GradeFileEnvironment &env, const QString &fileName,
           const QList<int> &pupilRows, QString *error = nullptr);
// The confirmation's content for the written file.
QString confirmationText(const QString &fileName);
// The mail text; webAddress is the maker's web address (a setting, may be empty).
QString mailBody(const QString &fileName, const QString &lehrer, const QString &webAddress);

} // namespace ExchangeExport
} // namespace kv
