// Documents and PDFs on a full disk: the old file stays byte for byte and the message says why in German.
#include "ChildProcess.h"
#include "TestSupport.h"

#include "wp/render/WpPageOutput.h"
#include "wp/render/WpRichText.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace kv::wp;

TEST(WpFiles, FullDiskKeepsTheOldFile)
{
    QTemporaryDir dir;
    const QString files[] = {dir.filePath(QStringLiteral("brief.rtf")), dir.filePath(QStringLiteral("kopf.skv")),
                             dir.filePath(QStringLiteral("zeugnis.pdf"))};
    for (const QString &file : files)
        ASSERT_TRUE(kvtest::writeFile(file, "alter Inhalt"));
    const kvtest::ChildResult r = kvtest::runInChild({}, [&](QDataStream &out) {
        WpRichText doc;
        doc.loadFromBytes("{\\rtf1 " + QByteArray(2000, 'x') + "\\par}");
        kvtest::limitFileSize(256);
        for (const QString &file : {files[0], files[1]}) {
            QString error;
            out << doc.saveToFile(file, &error) << error;
        }
        WpPageOutput pdf;
        const bool ok = pdf.beginPdf(files[2], QStringLiteral("Zeugnis"), QString()) && pdf.printDocument(doc);
        out << (pdf.end() && ok) << pdf.errorString();
    });
    ASSERT_EQ(r.status, kvtest::ChildResult::Status::Ok) << qPrintable(r.detail);
    QDataStream in(r.output);
    for (const QString &file : files) {
        bool ok = true;
        QString error;
        in >> ok >> error;
        EXPECT_FALSE(ok) << qPrintable(file);
        EXPECT_TRUE(
            error.endsWith(QStringLiteral("Die Datei ist größer, als der Datenträger oder das System erlaubt.")))
            << qPrintable(error);
        EXPECT_EQ(kvtest::readFile(file), QByteArray("alter Inhalt")) << qPrintable(file);
    }
}
