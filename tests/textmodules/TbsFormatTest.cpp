#include "TestSupport.h"
#include "textmodules/TbsFile.h"
#include "textmodules/TbsReader.h"
#include "textmodules/TbsWriter.h"

#include <gtest/gtest.h>

using namespace kv;

namespace {

const QString kKennung = QStringLiteral("Textbausteine - V1");
const QByteArray kHeader = kvtest::hex("06 12") + QByteArray("Textbausteine - V1") + kvtest::hex("01");
const QByteArray kTrailer = kvtest::hex("00 06 04") + QByteArray("ENDE");

QByteArray writeModules(const std::vector<TKVTextbaustein> &modules)
{
    std::vector<const TKVTextbaustein *> list;
    for (const auto &m : modules)
        list.push_back(&m);
    return TbsFile::write(kKennung, list);
}

TKVTextbaustein module(const QString &code, const QString &text, const QString &area = QString(), int rating = 0)
{
    TKVTextbaustein m;
    m.Kuerzel = code;
    m.Text = text;
    m.Bereich = area;
    m.Wertung = rating;
    return m;
}

QByteArray shortString(const QByteArray &ascii)
{
    return QByteArray(1, 0x06) + QByteArray(1, char(ascii.size())) + ascii;
}

} // namespace

TEST(TbsFile, EmptyCollectionIsTwentyEightBytes)
{
    const QByteArray bytes = writeModules({});
    EXPECT_EQ(bytes, kHeader + kTrailer);
    EXPECT_EQ(bytes.size(), 28);
    const auto result = TbsFile::read(bytes, kKennung);
    EXPECT_EQ(result.status, TbsFile::Status::Ok);
    EXPECT_TRUE(result.modules.empty());
}

TEST(TbsFile, ModuleRecordGoldenBytes)
{
    // Code, text with one umlaut (UTF-8, length 7), empty area, rating 3, reserved zeros.
    const QByteArray bytes = writeModules({module(QStringLiteral("AV3"), QString::fromUtf8("Müller"), QString(), 3)});
    const QByteArray expected = kHeader + shortString("AV3") + kvtest::hex("14 07 00 00 00 4D C3 BC 6C 6C 65 72") +
                                kvtest::hex("06 00 02 03 02 00 02 00") + kTrailer;
    EXPECT_EQ(kvtest::hex(expected.toHex().constData()), bytes) << bytes.toHex(' ').constData();
    const auto result = TbsFile::read(bytes, kKennung);
    ASSERT_EQ(result.modules.size(), 1u);
    EXPECT_EQ(result.modules[0]->Text, QString::fromUtf8("Müller"));
    EXPECT_EQ(result.modules[0]->Wertung, 3);
}

TEST(TbsFile, StringTagsFollowLengthAndCharacters)
{
    struct Case
    {
        QString text;
        QByteArray prefix; // tag and length bytes
    } cases[] = {
        {QString(), kvtest::hex("06 00")},
        {QString(255, QLatin1Char('a')), kvtest::hex("06 FF")},
        {QString(300, QLatin1Char('a')), kvtest::hex("0C 2C 01 00 00")},
        {QString::fromUtf8("§"), kvtest::hex("14 02 00 00 00")},
        {QString::fromUtf8("’"), kvtest::hex("14 03 00 00 00")},
        {QString(300, QLatin1Char('a')) + QString::fromUtf8("ß"), kvtest::hex("14 2E 01 00 00")},
        // Characters Windows-1252 lacks are kept as they are.
        {QString::fromUtf8("Ayşe"), kvtest::hex("14 05 00 00 00 41 79 C5 9F 65")},
        {QString::fromUtf8("a\u4E2Db"), kvtest::hex("14 05 00 00 00")},
    };
    for (const Case &c : cases) {
        TbsWriter w;
        w.writeString(c.text);
        EXPECT_TRUE(w.data().startsWith(c.prefix)) << w.data().left(8).toHex(' ').constData();
        TbsReader r(w.data());
        QString back;
        ASSERT_TRUE(r.readString(back));
        EXPECT_TRUE(r.atEnd());
        EXPECT_EQ(back, c.text);
    }
}

TEST(TbsFile, IntegerSizes)
{
    struct Case
    {
        qint32 value;
        const char *bytes;
    } cases[] = {
        {0, "02 00"},
        {3, "02 03"},
        {-128, "02 80"},
        {127, "02 7F"},
        {128, "03 80 00"},
        {-129, "03 7F FF"},
        {32767, "03 FF 7F"},
        {-32768, "03 00 80"},
        {32768, "04 00 80 00 00"},
        {-2147483647 - 1, "04 00 00 00 80"},
    };
    for (const Case &c : cases) {
        TbsWriter w;
        w.writeInteger(c.value);
        EXPECT_EQ(w.data(), kvtest::hex(c.bytes)) << c.value;
        TbsReader r(w.data());
        qint32 back = 1;
        ASSERT_TRUE(r.readInteger(back));
        EXPECT_EQ(back, c.value);
    }
}

TEST(TbsFile, WideAndShortStringsAreRead)
{
    // Code "Ä1" as UTF-16, text "Größe ş" as UTF-16 (ş is no Windows-1252 character), area as a short string
    // with a Windows-1252 byte (0xFC = ü).
    const QByteArray record = kvtest::hex("12 02 00 00 00 C4 00 31 00") +
                              kvtest::hex("12 07 00 00 00 47 00 72 00 F6 00 DF 00 65 00 20 00 5F 01") +
                              kvtest::hex("06 01 FC") + kvtest::hex("02 01 03 34 12 04 78 56 34 12");
    const auto result = TbsFile::read(kHeader + record + kTrailer, kKennung);
    ASSERT_EQ(result.status, TbsFile::Status::Ok);
    ASSERT_EQ(result.modules.size(), 1u);
    const TKVTextbaustein &m = *result.modules[0];
    EXPECT_EQ(m.Kuerzel, QString::fromUtf8("Ä1"));
    EXPECT_EQ(m.Text, QString::fromUtf8("Größe ş"));
    EXPECT_EQ(m.Bereich, QString::fromUtf8("ü"));
    EXPECT_EQ(m.Reserve1, 0x1234);
    EXPECT_EQ(m.Reserve2, 0x12345678);
    // Half a surrogate pair reads as U+FFFD; a whole pair is one character.
    const QByteArray surrogates = kvtest::hex("12 04 00 00 00 3D D8 00 DE 00 D8 41 00") + kvtest::hex("06 00 06 00") +
                                  kvtest::hex("02 00 02 00 02 00");
    const auto halves = TbsFile::read(kHeader + surrogates + kTrailer, kKennung);
    ASSERT_EQ(halves.modules.size(), 1u);
    EXPECT_EQ(halves.modules[0]->Kuerzel, QStringLiteral("\U0001F600\uFFFDA"));
    // Written back, the UTF-16 strings become UTF-8 strings with the same text.
    EXPECT_EQ(writeModules({m}).mid(kHeader.size(), 14), kvtest::hex("14 03 00 00 00 C3 84 31 14 0A 00 00 00 47"));
}

TEST(TbsFile, RoundTripKeepsEveryValue)
{
    std::vector<TKVTextbaustein> modules = {
        module(QStringLiteral("DE1"), QString::fromUtf8("<Er/Sie> liest „flüssig“ – € 5\r\nZeile 2"),
               QStringLiteral("DE"), 1),
        module(QString(), QString(1000, QLatin1Char('x')), QString(), 0),
        module(QStringLiteral("ä"), QStringLiteral("t"), QStringLiteral("AV"), 9),
    };
    modules[1].Reserve1 = -5;
    modules[2].Reserve2 = 100000;
    const auto result = TbsFile::read(writeModules(modules), kKennung);
    ASSERT_EQ(result.status, TbsFile::Status::Ok);
    ASSERT_EQ(result.modules.size(), modules.size());
    for (size_t i = 0; i < modules.size(); ++i) {
        EXPECT_EQ(result.modules[i]->Kuerzel, modules[i].Kuerzel);
        EXPECT_EQ(result.modules[i]->Text, modules[i].Text);
        EXPECT_EQ(result.modules[i]->Bereich, modules[i].Bereich);
        EXPECT_EQ(result.modules[i]->Wertung, modules[i].Wertung);
        EXPECT_EQ(result.modules[i]->Reserve1, modules[i].Reserve1);
        EXPECT_EQ(result.modules[i]->Reserve2, modules[i].Reserve2);
        EXPECT_FALSE(result.modules[i]->Markiert);
    }
}

TEST(TbsFile, DeletedAreaIsNotWritten)
{
    const QByteArray bytes = writeModules({module(QStringLiteral("A"), QStringLiteral("a"), QStringLiteral("*DEL*")),
                                           module(QStringLiteral("B"), QStringLiteral("b"), QStringLiteral("X"))});
    const auto result = TbsFile::read(bytes, kKennung);
    ASSERT_EQ(result.modules.size(), 1u);
    EXPECT_EQ(result.modules[0]->Kuerzel, QStringLiteral("B"));
}

TEST(TbsFile, EndMarkerAndTrailingBytes)
{
    const QByteArray body =
        kHeader + shortString("A") + shortString("a") + shortString("") + kvtest::hex("02 00 02 00 02 00");
    struct Case
    {
        QByteArray tail;
        TbsFile::Status status;
    } cases[] = {
        {kvtest::hex("00") + shortString("XY"), TbsFile::Status::Ok}, // other end text
        {kTrailer + QByteArray("garbage"), TbsFile::Status::Ok},      // bytes after the end
        {kvtest::hex("00"), TbsFile::Status::Damaged},                // no end marker
        {QByteArray(), TbsFile::Status::Damaged},                     // no list end
        {kvtest::hex("00 02 05"), TbsFile::Status::Damaged},          // end marker not a string
    };
    for (const Case &c : cases) {
        const auto result = TbsFile::read(body + c.tail, kKennung);
        EXPECT_EQ(result.status, c.status) << c.tail.toHex(' ').constData();
        EXPECT_EQ(result.modules.size(), 1u);
    }
}

TEST(TbsFile, IdentifierAndListStart)
{
    EXPECT_EQ(TbsFile::read(shortString("Textbausteine - V2") + kvtest::hex("01") + kTrailer, kKennung).status,
              TbsFile::Status::WrongIdentifier);
    EXPECT_EQ(TbsFile::read(shortString("textbausteine - v1") + kvtest::hex("01") + kTrailer, kKennung).status,
              TbsFile::Status::WrongIdentifier);
    EXPECT_EQ(TbsFile::read(QByteArray(), kKennung).status, TbsFile::Status::Damaged);
    EXPECT_EQ(TbsFile::read(kvtest::hex("06 12") + QByteArray("Textbausteine"), kKennung).status,
              TbsFile::Status::Damaged);
    EXPECT_EQ(TbsFile::read(shortString("Textbausteine - V1") + kvtest::hex("02") + kTrailer, kKennung).status,
              TbsFile::Status::Damaged);
}

TEST(TbsFile, ErrorInsideRecordGivesEmptyModuleAndReadingGoesOn)
{
    // First record: the rating carries the string tag 0x06, so the record ends right after that byte and
    // the module stays empty; reading goes on with the next record.
    const QByteArray broken = shortString("X") + shortString("x") + shortString("") + kvtest::hex("06");
    const QByteArray sound = shortString("B") + shortString("b") + shortString("") + kvtest::hex("02 00 02 00 02 00");
    const auto result = TbsFile::read(kHeader + broken + sound + kTrailer, kKennung);
    ASSERT_EQ(result.status, TbsFile::Status::Ok);
    ASSERT_EQ(result.modules.size(), 2u);
    EXPECT_TRUE(result.modules[0]->Kuerzel.isEmpty());
    EXPECT_TRUE(result.modules[0]->Text.isEmpty());
    EXPECT_EQ(result.modules[0]->Wertung, 0);
    EXPECT_EQ(result.damagedRecords, 1);
    EXPECT_EQ(result.modules[1]->Kuerzel, QStringLiteral("B"));
}

TEST(TbsFile, HostileLengthsAreRejectedWithoutAllocating)
{
    const char *records[] = {
        "0C FF FF FF 7F 41",    // long string claiming 2 GB
        "14 FF FF FF FF 41",    // UTF-8 string claiming 4 GB
        "12 FF FF FF 7F 41 00", // wide string claiming 2 G characters
        "06 10 41",             // short string longer than the file
        "04 01 02",             // truncated integer (wrong kind here, too)
    };
    for (const char *r : records) {
        const auto result = TbsFile::read(kHeader + kvtest::hex(r), kKennung);
        EXPECT_EQ(result.status, TbsFile::Status::Damaged) << r;
    }
}

TEST(TbsFile, EveryTruncationOfAValidFileIsDamaged)
{
    const QByteArray full =
        writeModules({module(QStringLiteral("AV1"), QString::fromUtf8("Schön"), QStringLiteral("AV"), 1),
                      module(QStringLiteral("AV2"), QString(400, QLatin1Char('z')), QStringLiteral("AV"), 300)});
    ASSERT_EQ(TbsFile::read(full, kKennung).status, TbsFile::Status::Ok);
    for (qsizetype n = 0; n < full.size(); ++n) {
        const auto result = TbsFile::read(full.left(n), kKennung);
        EXPECT_NE(result.status, TbsFile::Status::Ok) << n;
    }
}
