// Fuzz target: the zip layer and the zipped grade-file reader on arbitrary bytes (entry list, names, up to
// 64 entries read with the password "pw", then the grade-file checks with that password and without one,
// a missing column table built).
#include "core/GradeDocument.h"
#include "gradefile/XmlGradeFile.h"
#include "gradefile/ZipGradeFile.h"
#include "platform/zip/SafeExtractor.h"
#include "platform/zip/ZipReader.h"

#include <QCoreApplication>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));

    kv::ZipReader zip;
    if (zip.open(bytes)) {
        (void)zip.commentText();
        int n = 0;
        for (const kv::ZipEntryInfo &e : zip.entries()) {
            if (++n > 64)
                break;
            (void)kv::SafeExtractor::cleanEntryName(e.name);
            QByteArray out;
            zip.read(e.index, out, QStringLiteral("pw"), 4 * 1024 * 1024);
        }
    }

    kv::GradeFileEnvironment env;
    env.productName = QStringLiteral("KVX Zensoria light");
    kv::GradeFileAnswers answers;
    answers.password = QStringLiteral("pw");
    answers.buildSubjectTable = true;
    kv::XmlElement root(QStringLiteral("Zeugnisdaten"));
    if (kv::ZipGradeFile::ReadZipEntryFromBytes(root, bytes, QLatin1String(kv::ZipGradeFile::EntryName),
                                                answers.password, QLatin1String(kv::ZipGradeFile::ArchiveComment)) ==
        kv::ZipGradeFile::EntryResult::Ok) {
        kv::GradeDocument doc;
        doc.ResetGradeTable();
        kv::XmlGradeFile::LoadDocument(doc, root, env, answers);
    }
    // The whole reader as the open command calls it, streaming the entry: with the password and without one
    // (a protected file then answers with its question).
    kv::GradeDocument whole;
    kv::ZipGradeFile::ReadZipGradeFile(whole, bytes, env, answers);
    kv::GradeFileAnswers none;
    kv::GradeDocument unprotected;
    kv::ZipGradeFile::ReadZipGradeFile(unprotected, bytes, env, none);
    return 0;
}
