#pragma once
// The grade-file formats by extension: which filter index of the save dialog stands for it, which function
// opens it and which writes it. The file commands dispatch through this table only; ".zon" is opened by the
// commands themselves (its file header lives in table cells), ".xml" and ".zonx" by their readers. Neither
// readers nor writers ask anything: the commands answer the readers' questions and ask for a password.
#include "gradefile/GradeFileAnswers.h"
#include "gradefile/GradeFileEnvironment.h"
#include "gradefile/GradeFileReadResult.h"

#include <QList>
#include <QString>

#include <functional>

namespace kv {

class GradeDocument;

struct GradeFileFormat
{
    using OpenFunction = std::function<GradeFileReadResult(GradeDocument &, const QString &fileName,
                                                           const GradeFileEnvironment &, const GradeFileAnswers &)>;
    // Writes with the document's GradeFilePassword where the format encrypts.
    using SaveFunction =
        std::function<bool(GradeDocument &, const QString &fileName, const GradeFileEnvironment &, QString *error)>;

    QString extension; // lower case with the point: ".zon"
    int saveFilterIndex = 0;
    OpenFunction open; // empty for ".zon" (the commands' grid open)
    SaveFunction save;
    // Written encrypted with GradeFilePassword; the commands ask for one before a save when it is empty.
    bool passwordProtected = false;
};

class GradeFileFormats
{
public:
    static constexpr const char *GridExtension = ".zon";
    static constexpr const char *XmlExtension = ".xml";
    static constexpr const char *ZipExtension = ".zonx";

    // The format of a file name by its lower-cased extension; nullptr for any other extension.
    static const GradeFileFormat *byFileName(const QString &fileName);
    static const GradeFileFormat *byExtension(const QString &extension);
    static const GradeFileFormat *byFilterIndex(int filterIndex);
    // Replaces the entry of the same extension (tests; a format that moves elsewhere). Not thread-safe.
    static void setFormat(const GradeFileFormat &format);
    // Back to the built-in table.
    static void restoreDefaults();

    // The lower-cased extension with the point ("" when the name has none).
    static QString extensionOf(const QString &fileName);
    // The name with its extension replaced: the text from the last "." after the last "\", "/" or ":" is
    // replaced; a name without such a point gets the extension appended.
    static QString changeExtension(const QString &fileName, const QString &extension);
    // The name a save dialog gave back, with the format's extension. When its file name is the program's own
    // proposal, the whole proposal is the name (a point in a teacher's name, "Fr. Müller", starts no extension) and
    // the extension is appended; any other name gets its extension replaced as changeExtension does.
    static QString nameWithExtension(const QString &chosen, const QString &extension, const QString &proposal);

private:
    static QList<GradeFileFormat> &table();
};

} // namespace kv
