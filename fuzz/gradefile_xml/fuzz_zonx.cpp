// Fuzz target: the zip layer and the zipped grade-file reader on arbitrary bytes (entry list, names,
// every entry with and without password, then the grade-file checks).
#include "core/GradeDocument.h"
#include "gradefile/XmlGradeFile.h"
#include "gradefile/ZipGradeFile.h"
#include "platform/ui/RecordingUi.h"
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
    static kv::RecordingUi ui;
    ui.clear();
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));

    kv::ZipReader zip;
    if (zip.open(bytes)) {
        (void)zip.commentText();
        int n = 0;
        for (const kv::ZipEntryInfo &e : zip.entries()) {
            if (++n > 8)
                break;
            (void)kv::SafeExtractor::cleanEntryName(e.name);
            QByteArray out;
            zip.read(e.index, out, QStringLiteral("pw"), 4 * 1024 * 1024);
        }
    }

    ui.answer(QStringLiteral("pw"));
    kv::XmlElement root(QStringLiteral("Zeugnisdaten"));
    QString password;
    if (kv::ZipGradeFile::ReadZipEntryFromBytes(
            root, bytes, QStringLiteral("f.zonx"), QLatin1String(kv::ZipGradeFile::EntryName), password,
            QLatin1String(kv::ZipGradeFile::ArchiveComment)) == kv::ZipGradeFile::EntryResult::Ok) {
        kv::GradeDocument doc;
        doc.ResetGradeTable();
        kv::GradeFileEnvironment env;
        env.productName = QStringLiteral("KVX Zensoria light");
        kv::XmlGradeFile::LoadDocument(doc, root, env);
    }
    return 0;
}
