/*
 * Tests the text-module collection TKVTextbausteine against real files in a temporary folder:
 * adding and looking up codes, expanding "+"-joined code lists, sorting, area lists, saving and
 * loading, copying a sample on first start, keeping damaged files aside as ".defekt" copies,
 * import, export, area removal and renaming, and the behaviour modules. Each test gets a fresh
 * fixture whose collection file lies in a "daten" folder that does not exist yet, next to an empty
 * program folder. File operations return a TextModuleFileResult; only TextModuleMessages::show
 * turns it into dialogs and beeps, which the fixture's RecordingUi collects so the tests can count
 * them.
 */
#include "ChildProcess.h"
#include "TestSupport.h"
#include "platform/ui/RecordingUi.h"
#include "textmodules/TKVTextbausteine.h"
#include "textmodules/TbsFile.h"
#include "textmodules/TextModuleMessages.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace kv;

namespace {

// Expected start of the error for an own file that cannot be read whole; tests use startsWith
// because the shown text goes on to name the copy kept aside.
const QString kDamagedMessage = QStringLiteral("Fehler: Die Textbausteindatei konnte nicht vollständig eingelesen "
                                               "werden, weil sie beschädigt ist oder ein ungültige Format hat.");

// Codes in collection order, so one comparison checks both contents and order.
QStringList codes(const TKVTextbausteine &c)
{
    QStringList out;
    for (int i = 0; i < c.count(); ++i)
        out << c.at(i)->Kuerzel;
    return out;
}

// A collection on a file in a private folder, with an empty program folder (no sample).
class CollectionTest : public ::testing::Test
{
protected:
    // An ASSERT here ends the test before it touches files if the temporary folder could not be
    // made; "daten" is left uncreated so saving has to create it.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        QDir(dir.path()).mkpath(QStringLiteral("prog"));
        tb.FileName = path(QStringLiteral("daten/textbausteine.tbs"));
        tb.setProgramDir(path(QStringLiteral("prog")));
    }
    QString path(const QString &name) const { return dir.filePath(name); }
    // The pointer list refers into the caller's vector and is only used during this call; parent
    // folders are made first so sources can lie anywhere under the temporary folder.
    void writeTbs(const QString &file, const std::vector<TKVTextbaustein> &modules)
    {
        std::vector<const TKVTextbaustein *> list;
        for (const auto &m : modules)
            list.push_back(&m);
        QDir().mkpath(QFileInfo(file).absolutePath());
        ASSERT_TRUE(kvtest::writeFile(file, TbsFile::write(QStringLiteral("Textbausteine - V1"), list)));
    }
    // Area defaults to empty and rating to 0, the values most tests need.
    static TKVTextbaustein mod(const QString &code, const QString &text, const QString &area = {}, int rating = 0)
    {
        TKVTextbaustein m;
        m.Kuerzel = code;
        m.Text = text;
        m.Bereich = area;
        m.Wertung = rating;
        return m;
    }

    // Removed with everything in it when the fixture is destroyed.
    QTemporaryDir dir;
    // Collects the questions and beeps that TextModuleMessages::show produces; tests clear it to
    // count per step.
    kv::RecordingUi ui;
    TKVTextbausteine tb;
};

} // namespace

TEST_F(CollectionTest, AddBausteinReplacesByExactCodeAndKeepsMarkAndReserves)
{
    tb.AddBaustein(QStringLiteral("AV1"), QStringLiteral("alt"), QStringLiteral("AV"), 1);
    tb.at(0)->Markiert = true;
    tb.at(0)->Reserve1 = 7;
    // Same code: text, area and rating are replaced, while the mark and Reserve1 set above
    // survive.
    tb.AddBaustein(QStringLiteral("AV1"), QStringLiteral("neu"), QStringLiteral("X"), 4);
    // Matching is exact, so the lower-case code and the code with a trailing blank become new
    // entries, giving three in all.
    tb.AddBaustein(QStringLiteral("av1"), QStringLiteral("klein"), QString(), 0);
    tb.AddBaustein(QStringLiteral("AV1 "), QStringLiteral("blank"), QString(), 0);
    ASSERT_EQ(tb.count(), 3);
    EXPECT_TRUE(tb.at(0)->Markiert);
    EXPECT_EQ(tb.at(0)->Reserve1, 7);
    EXPECT_EQ(tb.at(0)->Text, QStringLiteral("neu"));
    EXPECT_EQ(tb.at(0)->Bereich, QStringLiteral("X"));
    EXPECT_EQ(tb.at(0)->Wertung, 4);
    // The lower-case code is found at its own index 1, not at the upper-case entry 0.
    EXPECT_EQ(tb.IndexOfKuerzel(QStringLiteral("av1")), 1);
    EXPECT_EQ(tb.IndexOfKuerzel(QStringLiteral("AV2")), -1);
    EXPECT_TRUE(tb.GetText(QStringLiteral("AV2")).isEmpty());
}

TEST_F(CollectionTest, ExpandKuerzel)
{
    tb.AddBaustein(QStringLiteral("AV1"), QStringLiteral("Eins."), {}, 0);
    tb.AddBaustein(QStringLiteral("SV2"), QStringLiteral("Zwei."), {}, 0);
    // A leading blank makes a separate code; parts of an expression are not trimmed, as the " Mit
    // Blank." case shows.
    tb.AddBaustein(QStringLiteral(" SV2"), QStringLiteral("Mit Blank."), {}, 0);
    struct Case
    {
        const char *expr;
        const char *text;
    } cases[] = {
        {"", ""},
        {"AV1", "Eins."},
        {"AV1+", "Eins. "},
        {"AV1+SV2", "Eins. Zwei."},
        {"AV1+XX+SV2", "Eins.  Zwei."},
        {"AV1 + SV2", " Mit Blank."}, // "AV1 " is unknown, " SV2" is a code of its own
        {"+", " "},
        {"SV2+SV2", "Zwei. Zwei."},
    };
    // Each "+" becomes one blank and an unknown code adds no text, so "AV1+XX+SV2" gives "Eins." +
    // " " + "" + " " + "Zwei.", with two blanks in the middle.
    for (const Case &c : cases)
        EXPECT_EQ(tb.ExpandKuerzel(QString::fromUtf8(c.expr)), QString::fromUtf8(c.text)) << c.expr;
}

TEST_F(CollectionTest, SortByJoinedKeyByteForByte)
{
    tb.AddBaustein(QStringLiteral("X"), QStringLiteral("t"), QStringLiteral("AV"), 1);    // AV1X
    tb.AddBaustein(QStringLiteral("Y"), QStringLiteral("t"), QStringLiteral("AV1"), 0);   // AV10Y
    tb.AddBaustein(QStringLiteral("R2"), QStringLiteral("t"), QStringLiteral("BM"), 2);   // BM2R2
    tb.AddBaustein(QStringLiteral("R10"), QStringLiteral("t"), QStringLiteral("BM"), 10); // BM10R10
    tb.AddBaustein(QStringLiteral("N"), QStringLiteral("t"), QString(), 5);               // 5N
    tb.AddBaustein(QStringLiteral("k"), QStringLiteral("t"), QStringLiteral("av"), 0);    // av0k
    tb.AddBaustein(QStringLiteral("u"), QStringLiteral("t"), QString::fromUtf8("Ü"), 0);  // 0xDC sorts after a-z
    // The key is area, rating and code joined and compared by character code: "5N" comes first
    // because digits precede letters, "AV10Y" precedes "AV1X" because '0' precedes 'X', "BM10R10"
    // precedes "BM2R2" because '1' precedes '2', and the lower-case "av0k" follows all upper-case
    // keys.
    tb.SortBausteine();
    EXPECT_EQ(codes(tb), QStringList({"N", "Y", "X", "R10", "R2", "k", "u"}));
    // Joined with no separator: "AV", 1 and "X" give "AV1X".
    EXPECT_EQ(tb.at(2)->GetSortKey(), QStringLiteral("AV1X"));
}

TEST_F(CollectionTest, UpdateBereicheIgnoresCaseAndEmpty)
{
    tb.AddBaustein(QStringLiteral("1"), QStringLiteral("t"), QStringLiteral("SV"), 0);
    tb.AddBaustein(QStringLiteral("2"), QStringLiteral("t"), QString(), 0);
    tb.AddBaustein(QStringLiteral("3"), QStringLiteral("t"), QStringLiteral("av"), 0);
    tb.AddBaustein(QStringLiteral("4"), QStringLiteral("t"), QStringLiteral("AV"), 0);
    tb.AddBaustein(QStringLiteral("5"), QStringLiteral("t"), QStringLiteral("sv"), 0);
    // Each area appears once whatever its case, in the spelling of the first module that carries
    // it; the module without an area adds nothing.
    tb.UpdateBereiche();
    EXPECT_EQ(tb.Bereiche, QStringList({"SV", "av"}));
}

TEST_F(CollectionTest, SaveAndLoadRoundTrip)
{
    tb.AddBaustein(QStringLiteral("AV1"), QString::fromUtf8("Schön"), QStringLiteral("AV"), 1);
    // A module in the "*DEL*" area is not read back, so only AV1 survives the round trip.
    tb.AddBaustein(QStringLiteral("GONE"), QStringLiteral("x"), QStringLiteral("*DEL*"), 1);
    tb.at(0)->Markiert = true;
    ASSERT_TRUE(TextModuleMessages::show(tb.SaveToFile())); // creates the missing folder
    TKVTextbausteine other;
    other.FileName = tb.FileName;
    ASSERT_TRUE(TextModuleMessages::show(other.LoadFromFile()));
    EXPECT_EQ(codes(other), QStringList({"AV1"}));
    // The mark set before saving comes back cleared.
    EXPECT_FALSE(other.at(0)->Markiert);
    // The area list is rebuilt on load from what was read.
    EXPECT_EQ(other.Bereiche, QStringList({"AV"}));
    EXPECT_TRUE(ui.asked().isEmpty());
}

TEST_F(CollectionTest, FirstStartCopiesTheSampleSorted)
{
    // The own file is missing and the program folder holds a sample written out of order.
    writeTbs(path(QStringLiteral("prog/Mustertextbausteine.tbs")),
             {mod(QStringLiteral("SV1"), QStringLiteral("s"), QStringLiteral("SV"), 1),
              mod(QStringLiteral("AV2"), QStringLiteral("a2"), QStringLiteral("AV"), 2),
              mod(QStringLiteral("AV1"), QStringLiteral("a1"), QStringLiteral("AV"), 1)});
    ASSERT_TRUE(TextModuleMessages::show(tb.LoadFromFile()));
    // Keys "AV1AV1", "AV2AV2" and "SV1SV1" put the sample into this order.
    EXPECT_EQ(codes(tb), QStringList({"AV1", "AV2", "SV1"}));
    EXPECT_TRUE(QFileInfo::exists(tb.FileName));
    EXPECT_EQ(tb.Bereiche, QStringList({"AV", "SV"}));
    EXPECT_TRUE(ui.asked().isEmpty());
    // The copy is announced by one beep and no dialog.
    EXPECT_EQ(ui.beeps(), 1);
    TKVTextbausteine reread;
    reread.FileName = tb.FileName;
    TextModuleMessages::show(reread.LoadFromFile());
    // A second load returns the same order, so the copy was written already sorted.
    EXPECT_EQ(codes(reread), codes(tb));
}

TEST_F(CollectionTest, FirstStartWithoutSampleCreatesNoFile)
{
    // Without a sample, a missing own file is no error: the collection stays empty and no file is
    // written.
    ASSERT_TRUE(TextModuleMessages::show(tb.LoadFromFile()));
    EXPECT_TRUE(tb.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(tb.FileName));
    EXPECT_TRUE(ui.asked().isEmpty());
}

TEST_F(CollectionTest, DamagedOrForeignOwnFileIsReportedKeptAsideAndNeverLost)
{
    // A short hand-made byte sequence that SaveToFile would never write.
    const QByteArray foreign = kvtest::hex("06 04") + QByteArray("Notz") + kvtest::hex("01 00 06 04") + "ENDE";
    QByteArray truncated;
    {
        TKVTextbausteine src;
        src.FileName = path(QStringLiteral("src.tbs"));
        src.AddBaustein(QStringLiteral("A"), QStringLiteral("a"), {}, 0);
        ASSERT_TRUE(TextModuleMessages::show(src.SaveToFile()));
        // A real save with its last three bytes cut off, so it starts like a good file but ends
        // early.
        truncated = kvtest::readFile(src.FileName).chopped(3);
    }
    for (const QByteArray &bytes : {foreign, truncated}) {
        QDir().mkpath(QFileInfo(tb.FileName).absolutePath());
        // Removes the previous round's copy so the one checked below comes from this round.
        QFile::remove(tb.FileName + QStringLiteral(".defekt"));
        ASSERT_TRUE(kvtest::writeFile(tb.FileName, bytes));
        ui.clear();
        // Both kinds fail the same way: empty collection, one error naming the copy, and a copy
        // holding the exact bytes.
        EXPECT_FALSE(TextModuleMessages::show(tb.LoadFromFile()));
        EXPECT_TRUE(tb.isEmpty());
        ASSERT_EQ(ui.asked().size(), 1);
        EXPECT_TRUE(ui.asked().at(0).content.startsWith(kDamagedMessage));
        EXPECT_TRUE(ui.asked().at(0).content.contains(QStringLiteral("textbausteine.tbs.defekt")));
        EXPECT_EQ(kvtest::readFile(tb.FileName + QStringLiteral(".defekt")), bytes);
        // The next save overwrites the own file, but the copy stays.
        tb.AddBaustein(QStringLiteral("N"), QStringLiteral("n"), {}, 0);
        // The save replaces the unreadable own file only after the copy exists, and it leaves the
        // copy alone.
        ASSERT_TRUE(TextModuleMessages::show(tb.SaveToFile()));
        EXPECT_EQ(kvtest::readFile(tb.FileName + QStringLiteral(".defekt")), bytes);
    }
}

TEST_F(CollectionTest, DamagedFileThatCannotBeCopiedAsideIsNotOverwritten)
{
    QDir().mkpath(QFileInfo(tb.FileName).absolutePath());
    const QByteArray bad = kvtest::hex("06 12") + QByteArray("Textbausteine - V1") + kvtest::hex("01 06");
    ASSERT_TRUE(kvtest::writeFile(tb.FileName, bad));
    // Every name a copy could take is blocked by a folder.
    QDir().mkpath(tb.FileName + QStringLiteral(".defekt"));
    // With the plain ".defekt" name and ".2.defekt" to ".100.defekt" taken by folders, no copy can
    // be made.
    for (int n = 2; n <= 100; ++n)
        QDir().mkpath(tb.FileName + QStringLiteral(".%1.defekt").arg(n));
    EXPECT_FALSE(TextModuleMessages::show(tb.LoadFromFile()));
    tb.AddBaustein(QStringLiteral("N"), QStringLiteral("n"), {}, 0);
    ui.clear();
    // Saving would destroy the only copy of the unreadable data, so it fails with one dialog and
    // the file keeps its bytes.
    EXPECT_FALSE(TextModuleMessages::show(tb.SaveToFile()));
    EXPECT_EQ(kvtest::readFile(tb.FileName), bad);
    EXPECT_EQ(ui.asked().size(), 1);
    // Once a copy can be made, saving goes ahead.
    QDir(tb.FileName + QStringLiteral(".defekt")).removeRecursively();
    // Freeing one name is enough: the copy is made at save time, then the save goes through.
    EXPECT_TRUE(TextModuleMessages::show(tb.SaveToFile()));
    EXPECT_EQ(kvtest::readFile(tb.FileName + QStringLiteral(".defekt")), bad);
}

// A file that could not be read when the program started and is read whole later needs no copy aside any more.
TEST_F(CollectionTest, AFileReadWholeLaterGetsNoCopyAside)
{
    QDir().mkpath(QFileInfo(tb.FileName).absolutePath());
    ASSERT_TRUE(
        kvtest::writeFile(tb.FileName, kvtest::hex("06 12") + QByteArray("Textbausteine - V1") + kvtest::hex("01 06")));
    // Blocks every copy name so the failed load cannot leave a copy behind.
    QDir().mkpath(tb.FileName + QStringLiteral(".defekt"));
    for (int n = 2; n <= 100; ++n)
        QDir().mkpath(tb.FileName + QStringLiteral(".%1.defekt").arg(n));
    EXPECT_FALSE(TextModuleMessages::show(tb.LoadFromFile()));
    QDir(tb.FileName + QStringLiteral(".defekt")).removeRecursively();
    for (int n = 2; n <= 100; ++n)
        QDir(tb.FileName + QStringLiteral(".%1.defekt").arg(n)).removeRecursively();
    {
        // Another collection object replaces the unreadable file with a good one.
        TKVTextbausteine good;
        good.FileName = tb.FileName;
        good.AddBaustein(QStringLiteral("A"), QStringLiteral("a"), {}, 0);
        ASSERT_TRUE(TextModuleMessages::show(good.SaveToFile()));
    }
    // This successful load clears the need to keep the old file, so the save below makes no copy.
    ASSERT_TRUE(TextModuleMessages::show(tb.LoadFromFile()));
    ASSERT_TRUE(TextModuleMessages::show(tb.SaveToFile()));
    EXPECT_FALSE(QFileInfo::exists(tb.FileName + QStringLiteral(".defekt")));
}

TEST_F(CollectionTest, SaveFailureKeepsTheOldFile)
{
    tb.AddBaustein(QStringLiteral("A"), QStringLiteral("a"), {}, 0);
    ASSERT_TRUE(TextModuleMessages::show(tb.SaveToFile()));
    const QByteArray before = kvtest::readFile(tb.FileName);
    // A folder in place of the file's folder cannot be written into.
    tb.FileName = path(QStringLiteral("daten/textbausteine.tbs/sub/x.tbs"));
    // The new path runs through the existing collection file as if it were a folder, so nothing
    // can be created there.
    const TextModuleFileResult failed = tb.SaveToFile();
    EXPECT_FALSE(TextModuleMessages::show(failed));
    EXPECT_FALSE(failed.error.isEmpty());
    // The file at the old path is untouched by the failed save.
    EXPECT_EQ(kvtest::readFile(path(QStringLiteral("daten/textbausteine.tbs"))), before);

    // On a full disk (no file may grow beyond 256 bytes) the collection stays as it was and the user is told.
    tb.FileName = path(QStringLiteral("daten/textbausteine.tbs"));
    // Twenty 40-character texts make the file larger than the 256-byte limit below.
    for (int i = 0; i < 20; ++i)
        tb.AddBaustein(QStringLiteral("B%1").arg(i), QString(40, QLatin1Char('b')), {}, 0);
    // The size limit is set in a child process so the test process keeps writing normally; the
    // child sends back the result and the first message text.
    const kvtest::ChildResult r = kvtest::runInChild({}, [&](QDataStream &out) {
        kvtest::limitFileSize(256);
        const TextModuleFileResult full = tb.SaveToFile();
        // Written in the same order the parent reads them back.
        out << full.ok << (full.messages.isEmpty() ? QString() : full.messages.first().text);
    });
    ASSERT_EQ(r.status, kvtest::ChildResult::Status::Ok) << qPrintable(r.detail);
    QDataStream in(r.output);
    bool ok = true;
    QString told;
    in >> ok >> told;
    EXPECT_FALSE(ok);
    EXPECT_TRUE(told.startsWith(QStringLiteral("Die Textbausteindatei konnte nicht gespeichert werden!")));
    // The real reason, as every other save gives it; no guess at missing rights.
    EXPECT_TRUE(told.contains(QStringLiteral("Die Datei ist größer, als der Datenträger oder das System erlaubt.")))
        << qPrintable(told);
    EXPECT_FALSE(told.contains(QStringLiteral("Zugriffsrechte")));
    // The failed save left the earlier file as it was.
    EXPECT_EQ(kvtest::readFile(tb.FileName), before);
}

TEST_F(CollectionTest, ImportCountsNewAndUpdatedAndDropsBlankTexts)
{
    tb.AddBaustein(QStringLiteral("AV1"), QStringLiteral("alt"), QStringLiteral("AV"), 1);
    tb.AddBaustein(QStringLiteral("ZZ"), QStringLiteral("bleibt"), QStringLiteral("ZZ"), 0);
    ASSERT_TRUE(TextModuleMessages::show(tb.SaveToFile()));
    const QString src = path(QStringLiteral("import.tbs"));
    writeTbs(src, {mod(QStringLiteral("AV1"), QStringLiteral("neu"), QStringLiteral("XX"), 2),
                   mod(QStringLiteral("NEU"), QStringLiteral("Text"), QStringLiteral("BM"), 0),
                   mod(QStringLiteral("LEER"), QStringLiteral(" \t\r\n "), QStringLiteral("BM"), 0)});
    // The second argument is true, so results are reported; AV1 is updated in place, NEU is new,
    // and LEER, whose text is only whitespace, is neither added nor counted.
    ASSERT_TRUE(TextModuleMessages::show(tb.ImportFromFile(src, true)));
    // Keys "BM0NEU", "XX2AV1" and "ZZ0ZZ"; ZZ is kept because importing merges.
    EXPECT_EQ(codes(tb), QStringList({"NEU", "AV1", "ZZ"})); // sorted: BM0NEU, XX2AV1, ZZ0ZZ
    EXPECT_EQ(tb.GetText(QStringLiteral("AV1")), QStringLiteral("neu"));
    EXPECT_EQ(tb.at(1)->Bereich, QStringLiteral("XX"));
    EXPECT_EQ(tb.at(1)->Wertung, 2);
    // The beep comes from the import alone, as saving the own file before it does not beep.
    EXPECT_EQ(ui.beeps(), 1);
    ASSERT_EQ(ui.asked().size(), 1);
    EXPECT_EQ(ui.asked().at(0).content, QStringLiteral("1  neue(r) Textbaustein(e) eingefügt\r\n"
                                                       "1  vorhandene(r) Textbaustein(e) aktualisiert\r\n"));
}

TEST_F(CollectionTest, ImportPreconditionsAndForeignFiles)
{
    const QString src = path(QStringLiteral("import.tbs"));
    writeTbs(src, {mod(QStringLiteral("A"), QStringLiteral("a"))});
    // The own file does not exist yet: nothing happens.
    EXPECT_FALSE(TextModuleMessages::show(tb.ImportFromFile(src, true)));
    // Import needs the own file to exist; before the first save it does nothing and reports
    // nothing.
    EXPECT_TRUE(tb.isEmpty());
    // Creates the own file so later imports pass that check.
    ASSERT_TRUE(TextModuleMessages::show(tb.SaveToFile()));
    // A missing source fails silently.
    EXPECT_FALSE(TextModuleMessages::show(tb.ImportFromFile(path(QStringLiteral("fehlt.tbs")), true)));
    EXPECT_TRUE(ui.asked().isEmpty());

    const QString foreign = path(QStringLiteral("fremd.tbs"));
    ASSERT_TRUE(kvtest::writeFile(foreign, QByteArray("\x06\x03XYZ\x01\x00", 7)));
    // With the second argument false a foreign file fails without a message; with true it is
    // reported as an invalid format.
    EXPECT_FALSE(TextModuleMessages::show(tb.ImportFromFile(foreign, false)));
    EXPECT_TRUE(ui.asked().isEmpty());
    EXPECT_FALSE(TextModuleMessages::show(tb.ImportFromFile(foreign, true)));
    ASSERT_EQ(ui.asked().size(), 1);
    EXPECT_EQ(ui.asked().at(0).content, QStringLiteral("ungültiges Format der Textbausteindatei"));
}

TEST_F(CollectionTest, ReplacingImportChecksTheFileFirst)
{
    tb.AddBaustein(QStringLiteral("EIGEN"), QStringLiteral("eigener Text"), {}, 0);
    ASSERT_TRUE(TextModuleMessages::show(tb.SaveToFile()));
    const QString good = path(QStringLiteral("gut.tbs"));
    writeTbs(good, {mod(QStringLiteral("A"), QStringLiteral("a")), mod(QStringLiteral("B"), QStringLiteral("b"))});
    const QByteArray whole = kvtest::readFile(good);
    const QString bad = path(QStringLiteral("kaputt.tbs"));
    const QString foreign = path(QStringLiteral("fremd.tbs"));
    // A good file with its last two bytes cut off.
    ASSERT_TRUE(kvtest::writeFile(bad, whole.chopped(2)));
    ASSERT_TRUE(kvtest::writeFile(foreign, QByteArray("\x06\x01Q", 3)));

    // The third argument makes the import replace the collection; a source that cannot be read
    // whole is refused before anything is dropped.
    EXPECT_FALSE(TextModuleMessages::show(tb.ImportFromFile(bad, true, true)));
    EXPECT_FALSE(TextModuleMessages::show(tb.ImportFromFile(foreign, true, true)));
    // After both refusals the own module is still the only one, and each refusal gave one dialog.
    EXPECT_EQ(codes(tb), QStringList({"EIGEN"}));
    EXPECT_EQ(ui.asked().size(), 2);

    // A readable source replaces everything, so EIGEN is gone.
    EXPECT_TRUE(TextModuleMessages::show(tb.ImportFromFile(good, false, true)));
    EXPECT_EQ(codes(tb), QStringList({"A", "B"}));
}

TEST_F(CollectionTest, AddingImportOfDamagedSourceKeepsWhatWasRead)
{
    tb.AddBaustein(QStringLiteral("EIGEN"), QStringLiteral("eigener Text"), {}, 0);
    ASSERT_TRUE(TextModuleMessages::show(tb.SaveToFile()));
    const QString src = path(QStringLiteral("kaputt.tbs"));
    writeTbs(src, {mod(QStringLiteral("A"), QStringLiteral("a")), mod(QStringLiteral("B"), QStringLiteral("b"))});
    // Cut short so the file breaks after the modules that are read.
    ASSERT_TRUE(kvtest::writeFile(src, kvtest::readFile(src).chopped(2)));
    EXPECT_FALSE(TextModuleMessages::show(tb.ImportFromFile(src, false)));
    // A merging import keeps what it read before the break, after the modules already there, and
    // still reports the failure once.
    EXPECT_EQ(codes(tb), QStringList({"EIGEN", "A", "B"}));
    EXPECT_EQ(ui.asked().size(), 1);
}

TEST_F(CollectionTest, ExportSelection)
{
    tb.AddBaustein(QStringLiteral("AV1"), QStringLiteral("a1"), QStringLiteral("AV"), 1);
    tb.AddBaustein(QStringLiteral("AV2"), QStringLiteral("a2"), QStringLiteral("AV"), 2);
    tb.AddBaustein(QStringLiteral("av3"), QStringLiteral("a3"), QStringLiteral("av"), 2);
    tb.AddBaustein(QStringLiteral("SV1"), QStringLiteral("s1"), QStringLiteral("SV"), 1);
    // Marks AV2 and SV1; AddBaustein keeps the order of insertion.
    tb.at(1)->Markiert = true;
    tb.at(3)->Markiert = true;
    // Export must not carry this reserve value into the file.
    tb.at(0)->Reserve2 = 9;
    struct Case
    {
        QString area;
        int rating;
        bool marked;
        QStringList codes; // empty = no file
    } cases[] = {
        {QStringLiteral("<Alle>"), 0, false, {"AV1", "AV2", "av3", "SV1"}},
        {QString(), 0, true, {"AV2", "SV1"}},
        {QStringLiteral("AV"), 0, false, {"AV1", "AV2"}},
        {QStringLiteral("<alle>"), 2, false, {"AV2", "av3"}},
        {QStringLiteral("AV"), 1, true, {}},
        {QStringLiteral("BM"), 0, false, {}},
    };
    int n = 0;
    for (const Case &c : cases) {
        // Each case writes its own file, so a case with no result cannot find an earlier file.
        const QString file = path(QStringLiteral("export%1.tbs").arg(++n));
        // "<Alle>" in any case or an empty area means every area, other areas match by exact case,
        // rating 0 means any rating, and true limits the export to marked modules; for example
        // "AV", 1 and marked matches nothing, because AV1 is unmarked and AV2 has rating 2. No
        // match returns failure and writes no file.
        EXPECT_EQ(TextModuleMessages::show(tb.ExportToFile(c.area, c.rating, c.marked, file)), !c.codes.isEmpty());
        if (c.codes.isEmpty()) {
            EXPECT_FALSE(QFileInfo::exists(file));
            continue;
        }
        // Read back with the same header the collection writes.
        const auto result = TbsFile::read(kvtest::readFile(file), QStringLiteral("Textbausteine - V1"));
        QStringList got;
        for (const auto &m : result.modules) {
            got << m->Kuerzel;
            EXPECT_EQ(m->Reserve2, 0);
        }
        EXPECT_EQ(got, c.codes) << qPrintable(c.area);
    }
    // An export with no match fails without telling the user.
    EXPECT_TRUE(ui.asked().isEmpty());
}

TEST_F(CollectionTest, DeleteAndRenameAreasAreExact)
{
    tb.AddBaustein(QStringLiteral("1"), QStringLiteral("t"), QStringLiteral("AV"), 0);
    tb.AddBaustein(QStringLiteral("2"), QStringLiteral("t"), QStringLiteral("av"), 0);
    tb.AddBaustein(QStringLiteral("3"), QStringLiteral("t"), QStringLiteral("SV"), 0);
    tb.AddBaustein(QStringLiteral("4"), QStringLiteral("t"), QStringLiteral("AV"), 0);
    tb.Aktuell = tb.at(0);
    tb.BereichFilter = QStringLiteral("AV");
    tb.WertungFilter = 3;
    // Removes only the "AV" modules 1 and 4; the current module was one of them, and both filters
    // named or narrowed the removed area.
    TextModuleMessages::show(tb.DeleteBereich(QStringLiteral("AV")));
    EXPECT_EQ(codes(tb), QStringList({"2", "3"}));
    EXPECT_EQ(tb.Aktuell, nullptr);
    EXPECT_TRUE(tb.BereichFilter.isEmpty());
    EXPECT_EQ(tb.WertungFilter, 0);
    TKVTextbausteine onDisk;
    onDisk.FileName = tb.FileName;
    // The removal has already been saved.
    TextModuleMessages::show(onDisk.LoadFromFile());
    EXPECT_EQ(codes(onDisk), QStringList({"2", "3"}));

    // The old name with blanks around it still renames the "av" module, and the area list then
    // holds just "SV".
    tb.RenameBereich(QStringLiteral(" av "), QStringLiteral("SV"));
    EXPECT_EQ(tb.at(0)->Bereich, QStringLiteral("SV"));
    EXPECT_EQ(tb.Bereiche, QStringList({"SV"}));
    // A blank new name leaves every area as it was.
    tb.RenameBereich(QStringLiteral("SV"), QStringLiteral("   "));
    EXPECT_EQ(tb.at(1)->Bereich, QStringLiteral("SV"));
}

TEST_F(CollectionTest, DeletingAnAreaThatCannotBeSavedIsReportedAndChangesNothing)
{
    // A plain file where the collection's folder should be: the file cannot be created.
    ASSERT_TRUE(kvtest::writeFile(path(QStringLiteral("sperre")), QByteArray("x")));
    tb.FileName = path(QStringLiteral("sperre/textbausteine.tbs"));
    tb.AddBaustein(QStringLiteral("1"), QStringLiteral("t"), QStringLiteral("AV"), 0);
    tb.AddBaustein(QStringLiteral("2"), QStringLiteral("t"), QStringLiteral("SV"), 0);
    tb.BereichFilter = QStringLiteral("SV");
    // The file cannot be created under a plain file, so the removal is undone completely and
    // reported once.
    TextModuleMessages::show(tb.DeleteBereich(QStringLiteral("AV")));
    EXPECT_EQ(codes(tb), QStringList({"1", "2"}));
    EXPECT_EQ(tb.at(0)->Bereich, QStringLiteral("AV"));
    EXPECT_EQ(tb.BereichFilter, QStringLiteral("SV"));
    ASSERT_EQ(ui.asked().size(), 1);
    EXPECT_TRUE(ui.asked().at(0).content.contains(QStringLiteral("kann nicht angelegt werden")));
}

TEST_F(CollectionTest, BehaviourModulesAddOnlyWhatIsMissing)
{
    tb.AddBaustein(QStringLiteral("AV1"), QStringLiteral("eigener Text"), QStringLiteral("AV"), 1);
    // The existing AV1 keeps its own text while the missing built-in modules are added, ten in
    // all, and saved.
    EXPECT_GT(tb.EnsureBehaviourModules().added, 0);
    EXPECT_EQ(tb.count(), 10);
    EXPECT_EQ(tb.GetText(QStringLiteral("AV1")), QStringLiteral("eigener Text"));
    EXPECT_EQ(tb.GetText(QStringLiteral("SV4")),
              QString::fromUtf8("<Schülervornames> Sozialverhalten entspricht den Erwartungen mit Einschränkungen."));
    // The last module added is in area SV with rating 5.
    EXPECT_EQ(tb.at(9)->Bereich, QStringLiteral("SV"));
    EXPECT_EQ(tb.at(9)->Wertung, 5);
    TKVTextbausteine onDisk;
    onDisk.FileName = tb.FileName;
    TextModuleMessages::show(onDisk.LoadFromFile());
    EXPECT_EQ(onDisk.count(), 10);
    // With AV1 and SV1 present nothing is added, even when others are missing.
    tb.removeAt(tb.IndexOfKuerzel(QStringLiteral("AV2")));
    // Adding is decided by AV1 and SV1 alone: with both present the removed AV2 is not restored.
    EXPECT_EQ(tb.EnsureBehaviourModules().added, 0);
    EXPECT_EQ(tb.count(), 9);
}

// The collection only reports: nothing reaches the user until the caller shows the result, and then once.
TEST_F(CollectionTest, FileOperationsReportAndTheCallerShows)
{
    using Kind = TextModuleFileResult::Message::Kind;
    QDir().mkpath(QFileInfo(tb.FileName).absolutePath());
    // A hand-made byte sequence that does not read as a collection file.
    ASSERT_TRUE(kvtest::writeFile(tb.FileName, kvtest::hex("06 04") + QByteArray("Notz")));
    // The result carries the error and one Error message naming the copy, but nothing is shown
    // yet.
    const TextModuleFileResult damaged = tb.LoadFromFile();
    EXPECT_FALSE(damaged.ok);
    EXPECT_EQ(damaged.error, kDamagedMessage);
    ASSERT_EQ(damaged.messages.size(), 1);
    EXPECT_EQ(damaged.messages.at(0).kind, Kind::Error);
    EXPECT_TRUE(damaged.messages.at(0).text.contains(QStringLiteral("textbausteine.tbs.defekt")));

    tb.AddBaustein(QStringLiteral("A"), QStringLiteral("alt"), {}, 0);
    ASSERT_TRUE(tb.SaveToFile().ok);
    const QString src = path(QStringLiteral("import.tbs"));
    writeTbs(src, {mod(QStringLiteral("A"), QStringLiteral("neu")), mod(QStringLiteral("B"), QStringLiteral("b"))});
    // Updating A and adding B yields a Beep message followed by a Note.
    const TextModuleFileResult imported = tb.ImportFromFile(src, true);
    EXPECT_TRUE(imported.ok);
    EXPECT_EQ(imported.added, 1);
    EXPECT_EQ(imported.updated, 1);
    ASSERT_EQ(imported.messages.size(), 2);
    EXPECT_EQ(imported.messages.at(0).kind, Kind::Beep);
    EXPECT_EQ(imported.messages.at(1).kind, Kind::Note);

    // A save that cannot create its file leaves the report to the caller; removing an area reports it itself.
    tb.FileName = path(QStringLiteral("import.tbs/x.tbs"));
    // A failed save sets the error text but leaves its messages empty for the caller.
    const TextModuleFileResult unsaved = tb.SaveToFile();
    EXPECT_FALSE(unsaved.ok);
    EXPECT_TRUE(unsaved.messages.isEmpty());
    // The removal's save fails on the same path, and the removal itself adds the save error as a
    // message with a beep before it.
    const TextModuleFileResult undeleted = tb.DeleteBereich(QString());
    ASSERT_EQ(undeleted.messages.size(), 1);
    EXPECT_EQ(undeleted.messages.at(0).text, unsaved.error);
    EXPECT_TRUE(undeleted.messages.at(0).beepFirst);

    // Up to here nothing was shown: results only collect messages.
    EXPECT_TRUE(ui.asked().isEmpty());
    EXPECT_EQ(ui.beeps(), 0);
    // show returns the result's ok flag and shows each message once: the error with an error icon,
    // the import note with none, and the import's single beep.
    EXPECT_FALSE(TextModuleMessages::show(damaged));
    EXPECT_TRUE(TextModuleMessages::show(imported));
    ASSERT_EQ(ui.asked().size(), 2);
    EXPECT_EQ(ui.asked().at(0).icon, kv::DialogIcon::Error);
    EXPECT_EQ(ui.asked().at(1).icon, kv::DialogIcon::None);
    EXPECT_EQ(ui.beeps(), 1);
}
