// The INI file and the two settings stores.
#include "core/KVProg.h"
#include "platform/settings/IniFile.h"
#include "platform/settings/IniStore.h"
#include "platform/settings/RegistryStore.h"
#include "platform/settings/SettingsIniFormat.h"

#include "ChildProcess.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

using namespace kv;

// Each case parses raw bytes through the Windows-1252 fallback codec and checks two things under
// the case's name: the encoding the parser settled on and the value of one key, with "default"
// coming back when the key is absent.
TEST(IniFile, ReadsSectionsKeysAndEncodings)
{
    struct Case
    {
        const char *name;
        // Raw file contents, with any byte order mark and line endings, passed to parse unchanged.
        QByteArray bytes;
        // The encoding that encoding() must report once the bytes are parsed.
        IniFile::Encoding encoding;
        QString value; // [Zeugnis] TextEndeZeichenZ
    };
    // The UTF-8 without BOM case also checks that section and key are found whatever their letter
    // case and that blanks around '=' are dropped. In the broken UTF-8 case an invalid sequence
    // makes the whole file single-byte, so its two bytes read as two characters. The missing-key
    // case holds a comment, a line with an empty key and a line without '=', and none of them may
    // yield the key.
    const Case cases[] = {
        {"windows-1252", QByteArray("[Zeugnis]\r\nTextEndeZeichenZ=\x95/\x95\r\n"), IniFile::Encoding::SingleByte,
         QStringLiteral("\u2022/\u2022")},
        {"utf-8 with BOM", QByteArray("\xEF\xBB\xBF[Zeugnis]\nTextEndeZeichenZ=\xE2\x80\xA2/\xE2\x80\xA2\n"),
         IniFile::Encoding::Utf8, QStringLiteral("\u2022/\u2022")},
        {"utf-8 without BOM", QByteArray("[zeugnis]\nTEXTENDEZEICHENZ = \xC3\xA4\n"), IniFile::Encoding::Utf8,
         QStringLiteral("ä")},
        {"broken utf-8 is single-byte", QByteArray("[Zeugnis]\nTextEndeZeichenZ=\xE4\xC3\n"),
         IniFile::Encoding::SingleByte, QStringLiteral("äÃ")},
        {"first repeated key wins, '=' in value", QByteArray("[Zeugnis]\nTextEndeZeichenZ=b=c\nTextEndeZeichenZ=a\n"),
         IniFile::Encoding::SingleByte, QStringLiteral("b=c")},
        {"repeated section is merged", QByteArray("[Zeugnis]\nx=1\n[Datei]\n[ZEUGNIS]\nTextEndeZeichenZ=z\n"),
         IniFile::Encoding::SingleByte, QStringLiteral("z")},
        {"missing key", QByteArray("; only a comment\n[Zeugnis]\n=novalue\nnoequals\n"), IniFile::Encoding::SingleByte,
         QStringLiteral("default")},
    };
    // A fresh IniFile for every case, so no section of an earlier case can answer the lookup.
    for (const Case &c : cases) {
        IniFile ini(Windows1252IniCodec());
        ini.parse(c.bytes);
        EXPECT_EQ(ini.encoding(), c.encoding) << c.name;
        EXPECT_EQ(ini.value(QStringLiteral("Zeugnis"), QStringLiteral("TextEndeZeichenZ"), QStringLiteral("default")),
                  c.value)
            << c.name;
    }
}

// toBytes is expected to give back untouched lines byte for byte, including the comment, the blank
// line and the CRLF endings. A new key goes at the end of the section it names, a new section goes
// at the end of the file, and a removed key loses only its own line while its section header
// stays.
TEST(IniFile, RewriteKeepsCommentsOrderAndEncoding)
{
    IniFile ini(Windows1252IniCodec());
    ini.parse("; Kommentar\r\n[SETUP]\r\nPV=1\r\n\r\n[Zeugnis]\r\nLand=BY\r\n");
    // The section is named in lower case, yet the expected bytes show the key added to the
    // existing [Zeugnis] section and no second section made.
    ini.setValue(QStringLiteral("zeugnis"), QStringLiteral("Schulname1"), QStringLiteral("Grundschule •"));
    // One INI line cannot hold a line break; the expected bytes show it written as a blank ("a
    // b").
    ini.setValue(QStringLiteral("Neu"), QStringLiteral("Zeile"), QStringLiteral("a\nb"));
    // The key is given as "pv" and still removes "PV=1".
    ini.remove(QStringLiteral("SETUP"), QStringLiteral("pv"));
    EXPECT_EQ(ini.toBytes(), QByteArray("; Kommentar\r\n[SETUP]\r\n\r\n[Zeugnis]\r\nLand=BY\r\nSchulname1=Grundschule "
                                        "\x95\r\n[Neu]\r\nZeile=a b\r\n"));
    // Switching to UTF-8 writes the bullet that was one byte in Windows-1252 as its three UTF-8
    // bytes.
    ini.setEncoding(IniFile::Encoding::Utf8);
    EXPECT_TRUE(ini.toBytes().contains("Grundschule \xE2\x80\xA2"));
    // a value Windows-1252 cannot hold turns the whole file into UTF-8 rather than into "?"
    ini.setEncoding(IniFile::Encoding::SingleByte);
    // SingleByte was just set, but this value forces the whole file to UTF-8 with a BOM, so the
    // result must start with the BOM followed by the old first line.
    ini.setValue(QStringLiteral("Zeugnis"), QStringLiteral("Schulname2"), QStringLiteral("Ayşe"));
    EXPECT_TRUE(ini.toBytes().startsWith("\xEF\xBB\xBF; Kommentar\r\n"));
    // Parsing the written bytes again shows that both the non-Windows-1252 name and the bullet
    // survive; the BOM is what selects UTF-8 here.
    IniFile back(Windows1252IniCodec());
    back.parse(ini.toBytes());
    EXPECT_EQ(back.value(QStringLiteral("Zeugnis"), QStringLiteral("Schulname2")), QStringLiteral("Ayşe"));
    EXPECT_EQ(back.value(QStringLiteral("Zeugnis"), QStringLiteral("Schulname1")), QStringLiteral("Grundschule •"));
}

// Windows reads a value without the blanks around it and without one pair of enclosing quotes; values that
// would lose something that way are written in quotes of their own.
TEST(IniFile, QuotedValuesReadAsWindowsReadsThem)
{
    // Without a codec argument; the bytes read below are plain ASCII.
    IniFile read;
    // Only one matching pair of quotes, double or single, is stripped. An unclosed quote, a
    // mismatched pair or a lone quote stays as typed, and a pair with nothing inside reads as an
    // empty value.
    read.parse("[A]\nd=\"x y\"\ns='x'\nopen=\"x\nmixed=\"x'\nquote=\"\nempty=\"\"\n");
    const struct
    {
        const char *key;
        QString value;
    } reads[] = {{"d", "x y"}, {"s", "x"}, {"open", "\"x"}, {"mixed", "\"x'"}, {"quote", "\""}, {"empty", ""}};
    for (const auto &r : reads)
        EXPECT_EQ(read.value(QStringLiteral("A"), QString::fromLatin1(r.key)), r.value) << r.key;

    // Each value except "plain" and the empty one would change if it were written bare and read
    // back the Windows way: blanks at either end, enclosing quotes of either kind, a lone quote, a
    // value ending in a quote.
    const QStringList values = {" \u2022/\u2022", "---  ", "\"Kopie\"", "'a'", "\"", "a \"b\"", "plain", ""};
    IniFile ini(Windows1252IniCodec());
    for (int i = 0; i < values.size(); ++i)
        ini.setValue(QStringLiteral("Zeugnis"), QStringLiteral("k%1").arg(i), values[i]);
    // A value that needs no quoting is written bare; index 6 is "plain".
    EXPECT_TRUE(ini.toBytes().contains("k6=plain\r\n"));
    IniFile back(Windows1252IniCodec());
    back.parse(ini.toBytes());
    for (int i = 0; i < values.size(); ++i)
        EXPECT_EQ(back.value(QStringLiteral("Zeugnis"), QStringLiteral("k%1").arg(i)), values[i]) << i;
}

TEST(IniFile, SaveIsAtomicAndReportsFailure)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("a.ini"));
    ASSERT_TRUE(kvtest::writeFile(file, "[A]\nk=old\n"));
    IniFile ini;
    ASSERT_TRUE(ini.load(file));
    ini.setValue(QStringLiteral("A"), QStringLiteral("k"), QStringLiteral("new"));
    // The target folder does not exist, so save fails and leaves an error text, and the existing
    // file keeps its old bytes.
    EXPECT_FALSE(ini.save(dir.filePath(QStringLiteral("missing/a.ini"))));
    EXPECT_FALSE(ini.errorString().isEmpty());
    EXPECT_EQ(kvtest::readFile(file), QByteArray("[A]\nk=old\n"));
    EXPECT_TRUE(ini.save(file));
    // The successful save writes CRLF endings even though the loaded file used LF.
    EXPECT_EQ(kvtest::readFile(file), QByteArray("[A]\r\nk=new\r\n"));
    // Neither the failed save nor the successful one leaves a second file beside a.ini.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 1); // no leftovers

    // Loading a file that is not there fails and leaves the object with no sections.
    IniFile missing;
    EXPECT_FALSE(missing.load(dir.filePath(QStringLiteral("none.ini"))));
    EXPECT_TRUE(missing.sections().isEmpty());
}

TEST(IniFile, RefusesOversizedFile)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("big.ini"));
    // "[A]\nk=v\n" is 8 bytes; adding MaxFileSize comment bytes puts the file 8 bytes over the
    // limit.
    QByteArray big("[A]\nk=v\n");
    big.append(QByteArray(IniFile::MaxFileSize, ';'));
    ASSERT_TRUE(kvtest::writeFile(file, big));
    IniFile ini;
    // The oversized file is refused as a whole, so even the key at its very start cannot be read.
    EXPECT_FALSE(ini.load(file));
    EXPECT_FALSE(ini.contains(QStringLiteral("A"), QStringLiteral("k")));
}

// The same writes and reads run against both stores through the SettingsStore base, so both must
// agree on the text forms: integers as decimal text, booleans as "1" and "0".
TEST(SettingsStore, TextFormsOfIntegersAndBooleans)
{
    QTemporaryDir dir;
    // A new UUID per run gives every run its own key, so values left over from an earlier run
    // cannot satisfy the checks.
    const QString key = QStringLiteral("Software\\Kuvel Software Test\\") + QUuid::createUuid().toString(QUuid::Id128);
    RegistryStore registry(key);
    IniStore ini(dir.filePath(QStringLiteral("p.ini")));
    for (SettingsStore *store : {static_cast<SettingsStore *>(&registry), static_cast<SettingsStore *>(&ini)}) {
        store->writeInteger(QStringLiteral("S"), QStringLiteral("I"), -42);
        store->writeBool(QStringLiteral("S"), QStringLiteral("T"), true);
        store->writeBool(QStringLiteral("S"), QStringLiteral("F"), false);
        store->writeString(QStringLiteral("S"), QStringLiteral("Two"), QStringLiteral("2"));
        store->writeString(QStringLiteral("S"), QStringLiteral("Text"), QStringLiteral("abc"));
        // Flushed before reading, so a failed write stops the loop at this store.
        ASSERT_TRUE(store->flush());
        EXPECT_EQ(store->readString(QStringLiteral("S"), QStringLiteral("I"), {}), QStringLiteral("-42"));
        EXPECT_EQ(store->readString(QStringLiteral("S"), QStringLiteral("T"), {}), QStringLiteral("1"));
        EXPECT_EQ(store->readString(QStringLiteral("S"), QStringLiteral("F"), {}), QStringLiteral("0"));
        EXPECT_EQ(store->readInteger(QStringLiteral("S"), QStringLiteral("I"), 7), -42);
        // A stored "2" counts as true for readBool.
        EXPECT_TRUE(store->readBool(QStringLiteral("S"), QStringLiteral("Two"), false));
        // Text that is not a number gives the caller's default: 7 for readInteger, and true for
        // readBool.
        EXPECT_EQ(store->readInteger(QStringLiteral("S"), QStringLiteral("Text"), 7), 7);
        EXPECT_TRUE(store->readBool(QStringLiteral("S"), QStringLiteral("Text"), true));
        EXPECT_EQ(store->readInteger(QStringLiteral("S"), QStringLiteral("Missing"), 9), 9);
        EXPECT_FALSE(store->contains(QStringLiteral("S"), QStringLiteral("Missing")));
    }
    // Both stores keep their values across instances.
    RegistryStore again(key);
    EXPECT_EQ(again.readInteger(QStringLiteral("S"), QStringLiteral("I"), 0), -42);
    IniStore iniAgain(dir.filePath(QStringLiteral("p.ini")));
    // existed() reports that p.ini was already on disk when the second IniStore was built.
    EXPECT_TRUE(iniAgain.existed());
    EXPECT_EQ(iniAgain.readInteger(QStringLiteral("S"), QStringLiteral("I"), 0), -42);
}

// The per-user file is edited by hand (server addresses, school names): a comma outside quotes must not make the
// value vanish, nor the next save write it back empty, and a name typed in another letter case is still found.
TEST(SettingsStore, HandTypedValuesAreReadAsTyped)
{
    // Each run gets its own key, so its file starts out absent.
    const QString key = QStringLiteral("Software\\Kuvel Software Test\\") + QUuid::createUuid().toString(QUuid::Id128);
    // A temporary RegistryStore is built only to learn the path of the file behind the key, which
    // the test writes by hand before the real store opens it.
    const QString file = RegistryStore(key).fileName();
    ASSERT_TRUE(QDir().mkpath(QFileInfo(file).absolutePath()));
    // Schulname1 holds an unquoted comma and UTF-8 letters; Schulname2 is quoted; the section and
    // the key are spelled in another letter case than the one used to read them.
    ASSERT_TRUE(kvtest::writeFile(file, "[Zeugnis]\nSchulname1=Grundschule A, Au\xC3\x9F"
                                        "enstelle B\n"
                                        "Schulname2=\"Quoted, kept\"\n"
                                        "[programm]\nDownloadServer=https://formulare.schule.example\n"));
    const QString whole = QStringLiteral("Grundschule A, Außenstelle B");
    {
        // Scoped so that this store is gone before a new instance reads the file back.
        RegistryStore store(key);
        EXPECT_EQ(store.readString(QStringLiteral("Zeugnis"), QStringLiteral("Schulname1"), {}), whole);
        EXPECT_EQ(store.readString(QStringLiteral("Zeugnis"), QStringLiteral("Schulname2"), {}),
                  QStringLiteral("Quoted, kept"));
        // names are found whatever their letter case, as in the registry
        EXPECT_TRUE(store.contains(QStringLiteral("Programm"), QStringLiteral("Downloadserver")));
        EXPECT_EQ(store.readString(QStringLiteral("Programm"), QStringLiteral("Downloadserver"), {}),
                  QStringLiteral("https://formulare.schule.example"));
        // and written back under the name as typed, so that the next edit by hand is the one that counts
        store.writeString(QStringLiteral("Programm"), QStringLiteral("Downloadserver"),
                          QStringLiteral("https://neu.schule.example"));
        // Writing back the value just read would store an empty value if the comma had cut it on
        // reading.
        store.writeString(QStringLiteral("Zeugnis"), QStringLiteral("Schulname1"),
                          store.readString(QStringLiteral("Zeugnis"), QStringLiteral("Schulname1"), {}));
        ASSERT_TRUE(store.flush());
    }
    // A fresh instance still reads the whole name, comma included.
    EXPECT_EQ(RegistryStore(key).readString(QStringLiteral("Zeugnis"), QStringLiteral("Schulname1"), {}), whole);
    const QByteArray written = kvtest::readFile(file);
    EXPECT_TRUE(written.contains("DownloadServer=https://neu.schule.example")) << written.toStdString();
    // The spelling used in the write call must not appear at all, which shows that the key line
    // kept the file's spelling and no second key was added.
    EXPECT_FALSE(written.contains("Downloadserver")) << written.toStdString();
    // The per-user file lives outside the temporary folder, so the test removes it itself.
    QFile::remove(file);
}

TEST(SettingsStore, RegistryKeyBecomesMakerProductAndSubKey)
{
    const QString id = QUuid::createUuid().toString(QUuid::Id128);
    // A key one level deeper than the root below, opened as a store of its own.
    RegistryStore view(QStringLiteral("Software\\Kuvel Software Test\\") + id + QStringLiteral("\\Ansicht"));
    // An empty section name writes at the top of the sub-key; the value holds a zero byte, which
    // must not end it early.
    view.writeBytes(QString(), QStringLiteral("frmMain"), QByteArray("\x01\x00\x02", 3));
    ASSERT_TRUE(view.flush());
    RegistryStore root(QStringLiteral("Software\\Kuvel Software Test\\") + id);
    // Read from the root key, the sub-key appears as section "Ansicht" holding the same three
    // bytes.
    EXPECT_EQ(root.readBytes(QStringLiteral("Ansicht"), QStringLiteral("frmMain")), QByteArray("\x01\x00\x02", 3));
    // The backing file's path includes the key's product part and the per-run id.
    EXPECT_TRUE(root.fileName().contains(QStringLiteral("Kuvel Software Test")));
    EXPECT_TRUE(root.fileName().contains(id));
}

// The per-user store writes its own INI format so that a failed write is seen; files of QSettings' INI format
// read the same, and QSettings reads what it writes.
TEST(SettingsStore, IniFormatReadsAndWritesWhatQSettingsDoes)
{
    // QSettings keys use '/' between section and key. "Oben" has no section, "General/x" names a
    // section called General, one key holds a blank, and "A/B/tief" has two levels.
    QSettings::SettingsMap values;
    const QString texts[] = {QStringLiteral("einfach"),
                             QStringLiteral("Komma, Semikolon; gleich="),
                             QStringLiteral("  Blanks außen  "),
                             QStringLiteral("\"Anführung\" und \\Backslash\\"),
                             QStringLiteral("Tab\tZeile\nWagen\rEnde"),
                             QStringLiteral("@Klammeraffe"),
                             QStringLiteral("Umlaute äöüß, € und \u2022 und Ay\u015Fe \U0001F600"),
                             QStringLiteral("Null") + QChar(0) + QStringLiteral("1a"),
                             QString()};
    int n = 0;
    for (const QString &t : texts)
        values.insert(QStringLiteral("Zeugnis/Text%1").arg(n++), t);
    // A byte array with zero and high bytes, given its length explicitly so the embedded zero is
    // kept.
    values.insert(QStringLiteral("Ansicht/frmMain"), QByteArray("\x01\xD9\xD0\xCB\x00\x03\x00\x00 ab\xFF", 13));
    values.insert(QStringLiteral("Oben"), QStringLiteral("ohne Abschnitt"));
    values.insert(QStringLiteral("General/x"), QStringLiteral("Abschnitt namens General"));
    values.insert(QStringLiteral("Datei/Schlüssel mit Blank"), QStringLiteral("C:\\Daten\\Klasse 5a.zon"));
    values.insert(QStringLiteral("A/B/tief"), QStringLiteral("zwei Ebenen"));

    QTemporaryDir dir;
    // Written by QSettings, read by the store's format.
    const QString qtFile = dir.filePath(QStringLiteral("qt.ini"));
    {
        // Scoped: QSettings writes the file out at the latest when it is destroyed, so the file is
        // complete before it is read below.
        QSettings qt(qtFile, QSettings::IniFormat);
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            qt.setValue(it.key(), it.value());
    }
    const QSettings::SettingsMap read = SettingsIniFormat::fromBytes(kvtest::readFile(qtFile));
    // SettingsMap is a QMap, so its keys come out sorted and equal lists mean the same set of
    // keys.
    EXPECT_EQ(read.keys(), values.keys());
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        EXPECT_EQ(read.value(it.key()), it.value()) << qPrintable(it.key());

    // Written by the store's format, read by QSettings.
    const QString ownFile = dir.filePath(QStringLiteral("eigen.ini"));
    ASSERT_TRUE(kvtest::writeFile(ownFile, SettingsIniFormat::toBytes(values)));
    QSettings qt(ownFile, QSettings::IniFormat);
    // The count shows that QSettings finds no extra or missing keys in the store's own output.
    EXPECT_EQ(qt.allKeys().size(), values.size());
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        EXPECT_EQ(qt.value(it.key()), it.value()) << qPrintable(it.key());
}

TEST(SettingsStore, FullDiskKeepsTheOldSettings)
{
    const QString key = QStringLiteral("Software\\Kuvel Software Test\\") + QUuid::createUuid().toString(QUuid::Id128);
    QTemporaryDir dir;
    const QString iniFile = dir.filePath(QStringLiteral("p.ini"));
    // The whole write-and-fill-the-disk sequence runs in a child process, so the file-size limit
    // set there does not touch the test process. Results are streamed back in a fixed order and
    // read back in the same order below.
    const kvtest::ChildResult r = kvtest::runInChild({}, [&](QDataStream &out) {
        RegistryStore registry(key);
        IniStore ini(iniFile);
        for (SettingsStore *store : {static_cast<SettingsStore *>(&registry), static_cast<SettingsStore *>(&ini)}) {
            store->writeString(QStringLiteral("Zeugnis"), QStringLiteral("Schulname1"), QStringLiteral("Grundschule"));
            out << store->flush();
        }
        out << kvtest::readFile(registry.fileName()) << kvtest::readFile(iniFile);
        // From here on a file larger than 1024 bytes cannot be written.
        kvtest::limitFileSize(1024);
        for (SettingsStore *store : {static_cast<SettingsStore *>(&registry), static_cast<SettingsStore *>(&ini)}) {
            // The 3000-character value alone makes the file too large, so both flushes must fail.
            store->writeString(QStringLiteral("Zeugnis"), QStringLiteral("Bemerkung"), QString(3000, QLatin1Char('x')));
            out << store->flush();
        }
        out << registry.fileName();
    });
    ASSERT_EQ(r.status, kvtest::ChildResult::Status::Ok) << qPrintable(r.detail);
    QDataStream in(r.output);
    // Each starts as the opposite of the expected outcome, so a stream that ends early makes the
    // checks fail.
    bool firstRegistry = false, firstIni = false, fullRegistry = true, fullIni = true;
    QByteArray registryBefore, iniBefore;
    QString registryFile;
    in >> firstRegistry >> firstIni >> registryBefore >> iniBefore >> fullRegistry >> fullIni >> registryFile;
    ASSERT_TRUE(firstRegistry && firstIni);
    ASSERT_TRUE(registryBefore.contains("Schulname1=Grundschule"));
    EXPECT_FALSE(fullRegistry);
    EXPECT_FALSE(fullIni);
    // After the failed flush each file must still hold exactly the bytes of the first successful
    // write.
    EXPECT_EQ(kvtest::readFile(registryFile), registryBefore);
    EXPECT_EQ(kvtest::readFile(iniFile), iniBefore);
    // The registry file is outside the temporary folder and is removed by hand.
    QFile::remove(registryFile);
}
