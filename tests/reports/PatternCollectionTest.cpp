// The pattern collections beside the program: one archive per state code, each holding the folder
// "Zeugnis <code>" with the pattern forms and their background pictures, unpacked as the form chooser does.
#include "ReportTestSupport.h"

#include "platform/zip/SafeExtractor.h"
#include "wp/render/WpRichText.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace reporttest;

TEST(PatternCollection, EveryStateHasItsArchiveWithTheFormsInTheStateFolder)
{
    const QStringList codes{"BB", "BE", "BW", "BY", "HB", "HE", "HH", "MV", "NI",
                            "NW", "RP", "SH", "SL", "SN", "ST", "TH", "A",  "CH"};
    const QStringList files{"ZOL_Zeugnis_GS_Noten.zoz", "ZOL_Zeugnis_GS_Text.zoz", "ZOL_Zeugnis_SEK_2Seiten.zoz",
                            "Hintergrund_GS.bmp", "Hintergrund_SEK.bmp"};
    for (const QString &code : codes) {
        const QString archive = QStringLiteral(KV_PROGRAM_DIR "/Musterformulare/ZOL_Zeugnis_%1-01.zip").arg(code);
        ASSERT_TRUE(QFile::exists(archive)) << archive.toStdString();
        QTemporaryDir forms;
        const kv::SafeExtractor::Result r = kv::SafeExtractor::extractFile(archive, forms.path(), {});
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        EXPECT_TRUE(r.skipped.isEmpty());
        for (const QString &f : files) {
            const QString unpacked = forms.path() + QStringLiteral("/Zeugnis ") + code + QLatin1Char('/') + f;
            ASSERT_TRUE(QFile::exists(unpacked)) << unpacked.toStdString();
            QFile a(unpacked), b(patternForm(f));
            ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
            EXPECT_EQ(a.readAll(), b.readAll()) << f.toStdString();
        }
    }
}

TEST(PatternCollection, UnpackedFormFindsItsBackgroundBesideIt)
{
    QTemporaryDir forms;
    ASSERT_TRUE(kv::SafeExtractor::extractFile(QStringLiteral(KV_PROGRAM_DIR "/Musterformulare/ZOL_Zeugnis_NI-01.zip"),
                                               forms.path(), {})
                    .ok);
    kv::wp::WpRichText rt;
    ASSERT_TRUE(rt.loadFromFile(forms.path() + QStringLiteral("/Zeugnis NI/ZOL_Zeugnis_GS_Noten.zoz")));
    QString hg;
    for (const auto &v : rt.document().variables)
        if (v.name == QLatin1String("HG"))
            hg = v.text;
    ASSERT_FALSE(hg.isEmpty());
    EXPECT_TRUE(QFile::exists(forms.path() + QStringLiteral("/Zeugnis NI/") + hg.section(QLatin1Char(';'), 0, 0)));
}
