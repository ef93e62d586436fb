// The pattern collections beside the program: one archive per state code, each holding the folder
// "Zeugnis <code>" with the pattern forms and their background pictures, unpacked as the form chooser does.
#include "ReportTestSupport.h"

#include "platform/zip/SafeExtractor.h"
#include "reports/FormCollection.h"
#include "reports/fFormularauswahl.h"
#include "wp/render/WpRichText.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>

using namespace reporttest;

TEST(PatternCollection, EveryStateHasItsArchiveWithTheFormsInTheStateFolder)
{
    const QStringList codes{"BB", "BE", "BW", "BY", "HB", "HE", "HH", "MV", "NI",
                            "NW", "RP", "SH", "SL", "SN", "ST", "TH", "A",  "CH"};
    const QStringList files{"Zeugnis GS Noten.zoz", "Zeugnis GS Text.zoz", "Zeugnis SEK 2 Seiten.zoz",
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
    ASSERT_TRUE(rt.loadFromFile(forms.path() + QStringLiteral("/Zeugnis NI/Zeugnis GS Noten.zoz")));
    QString hg;
    for (const auto &v : rt.document().variables)
        if (v.name == QLatin1String("HG"))
            hg = v.text;
    ASSERT_FALSE(hg.isEmpty());
    EXPECT_TRUE(QFile::exists(forms.path() + QStringLiteral("/Zeugnis NI/") + hg.section(QLatin1Char(';'), 0, 0)));
}

// The school-type filter of the form chooser finds the shipped forms: each form but the one for all secondary
// schools is listed under exactly one school type, and every collection offers primary-school forms.
TEST(PatternCollection, TheSchoolTypeFilterFindsEveryShippedForm)
{
    kv::TfrmFormularauswahl chooser;
    QStringList types;
    for (int i = 1; i < chooser.cbFilter->count(); ++i)
        types << chooser.cbFilter->itemText(i);
    ASSERT_TRUE(types.contains(QStringLiteral("GS")));
    const auto forms = [](const QString &folder, const QString &type) {
        QStringList names;
        for (const kv::FormCollection::Entry &e : kv::FormCollection::folderContent(folder, type))
            if (e.kind != kv::FormCollection::Kind::Folder)
                names << e.text;
        return names;
    };
    for (const char *name : {"BB", "BW", "BY", "HB", "HE", "MV", "NI", "NW", "RP", "SH", "SL", "ST", "TH", "A"}) {
        const QString code = QString::fromLatin1(name);
        SCOPED_TRACE(name);
        QTemporaryDir dir;
        ASSERT_TRUE(
            kv::SafeExtractor::extractFile(
                QStringLiteral(KV_PROGRAM_DIR "/Musterformulare/ZOL_Zeugnis_%1-01.zip").arg(code), dir.path(), {})
                .ok);
        const QString collection = dir.path() + QStringLiteral("/Zeugnis ") + code;
        QMap<QString, QStringList> typesOf;
        for (const QString &type : types)
            for (const QString &form : forms(collection, type))
                typesOf[form] << type;
        for (const QString &form : forms(collection, QString())) {
            if (form == QLatin1String("Zeugnis SEK 2 Seiten"))
                continue;
            EXPECT_EQ(typesOf.value(form).size(), 1)
                << form.toStdString() << ": " << typesOf.value(form).join(',').toStdString();
        }
        EXPECT_TRUE(forms(collection, QStringLiteral("GS")).contains(QStringLiteral("Zeugnis GS Noten")));
    }
    // a state's own forms are found under the school type they are made for
    QTemporaryDir dir;
    ASSERT_TRUE(kv::SafeExtractor::extractFile(QStringLiteral(KV_PROGRAM_DIR "/Musterformulare/ZOL_Zeugnis_NI-01.zip"),
                                               dir.path(), {})
                    .ok);
    const QString ni = dir.path() + QStringLiteral("/Zeugnis NI");
    EXPECT_TRUE(forms(ni, QStringLiteral("GS")).contains(QStringLiteral("NI Zeugnis GS Grundschule Noten")));
    EXPECT_TRUE(forms(ni, QStringLiteral("OBS")).contains(QStringLiteral("NI Zeugnis OBS Oberschule")));
    EXPECT_FALSE(forms(ni, QStringLiteral("HS")).contains(QStringLiteral("NI Zeugnis GS Grundschule Noten")));
}
