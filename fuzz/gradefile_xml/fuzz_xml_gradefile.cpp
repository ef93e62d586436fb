// Fuzz target: the XML grade-file reader on arbitrary bytes. A document that loads must also write
// and read back. A missing column table is built, as after "Fächertabelle automatisch anlegen".
#include "core/GradeDocument.h"
#include "gradefile/XmlGradeFile.h"
#include "platform/xml/XmlDocument.h"

#include <QCoreApplication>

#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    kv::GradeFileEnvironment env;
    env.productName = QStringLiteral("KVX Zensoria light");
    env.productVersion = QStringLiteral("1.0.0.0");
    env.formsDir = QStringLiteral("/forms/");
    kv::GradeFileAnswers answers;
    answers.buildSubjectTable = true;
    kv::XmlElement root;
    QString treeError;
    if (!kv::XmlDocument::parse(bytes, root, &treeError)) {
        // The one-pass reader must refuse the same bytes with the same words.
        kv::GradeDocument refused;
        refused.ResetGradeTable();
        const kv::GradeFileReadResult r = kv::XmlGradeFile::LoadBytes(refused, bytes, env, answers);
        if (r.status != kv::GradeFileReadResult::Status::Failed || r.error != treeError)
            std::abort();
        return 0;
    }
    kv::GradeDocument doc;
    doc.ResetGradeTable();
    if (!kv::XmlGradeFile::LoadDocument(doc, root, env, answers).isOk())
        return 0;
    // The one-pass reader must read the same table.
    kv::GradeDocument streamed;
    streamed.ResetGradeTable();
    if (!kv::XmlGradeFile::LoadBytes(streamed, bytes, env, answers).isOk())
        std::abort();
    const kv::GradeTable &a = doc.table();
    const kv::GradeTable &b = streamed.table();
    if (a.rowCount() != b.rowCount() || a.colCount() != b.colCount())
        std::abort();
    for (int r = 0; r < a.rowCount(); ++r) {
        for (int c = 0; c < a.colCount(); ++c) {
            if (a.text(c, r) != b.text(c, r) || a.mark(c, r) != b.mark(c, r) ||
                (r == 0 && a.colWidth(c) != b.colWidth(c)))
                std::abort();
        }
    }
    kv::XmlElement again;
    if (!kv::XmlDocument::parse(kv::XmlGradeFile::DocumentBytes(doc, env), again))
        std::abort();
    return 0;
}
