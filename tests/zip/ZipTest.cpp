/*
 * Tests a zip writer and reader, the AES helpers behind encrypted entries, and an extractor that
 * unpacks archives to disk. Archives are built in memory by ZipWriter through makeArchive, or byte
 * by byte by rawStoredZip when a test needs header fields the writer does not set.
 * patchDeclaredSizes then rewrites the declared sizes, so that entries unpack to far more than
 * they claim. A ZipReader is opened on the bytes before entries are listed or read, and each read
 * returns a Status; caps set by setLimits survive a new open, while the count of unpacked bytes
 * starts again. Python, 7z and OpenSSL serve as independent checks.
 */
#include "TestSupport.h"
#include "platform/zip/SafeExtractor.h"
#include "platform/zip/ZipAes.h"
#include "platform/zip/ZipReader.h"
#include "platform/zip/ZipWriter.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QMessageAuthenticationCode>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <openssl/evp.h>

using namespace kv;

namespace {

// Adds the entries in order, each with its own level and password. A failed write is reported as a
// test failure, but whatever `out` holds is still returned, so the caller goes on with it.
QByteArray makeArchive(const QList<ZipWriter::Entry> &entries, const QByteArray &comment = QByteArray())
{
    ZipWriter w;
    w.setComment(comment);
    for (const auto &e : entries)
        w.addEntry(e.name, e.data, e.level, e.password);
    QByteArray out;
    EXPECT_TRUE(w.write(out)) << qPrintable(w.errorString());
    return out;
}

// A minimal stored zip with one entry whose name bytes are given verbatim (no UTF-8 flag).
QByteArray rawStoredZip(const QByteArray &name, const QByteArray &data, quint16 flags = 0)
{
    // Appends the low byte first, because zip header fields are little-endian; 0x0800 becomes the
    // bytes 00 08.
    auto le16 = [](QByteArray &b, quint16 v) {
        b.append(char(v & 0xFF));
        b.append(char(v >> 8));
    };
    // Two le16 calls, low half first, so the signature 0x04034b50 is written as the bytes
    // "PK\x03\x04" that the other tests search for.
    auto le32 = [&](QByteArray &b, quint32 v) {
        le16(b, quint16(v & 0xFFFF));
        le16(b, quint16(v >> 16));
    };
    // CRC-32 of data
    quint32 crc = 0xFFFFFFFFu;
    // Computes the CRC bit by bit. Each byte is XORed into the low bits and then shifted eight
    // times; 0u - (crc & 1u) is all ones only when the low bit is set, so the polynomial is mixed
    // in just then. The register starts and ends inverted.
    for (char ch : data) {
        crc ^= quint8(ch);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    crc ^= 0xFFFFFFFFu;
    QByteArray z;
    // Local header: signature, version 20, the given flags, then method, time and date fields.
    le32(z, 0x04034b50);
    le16(z, 20);
    le16(z, flags);
    // Method 0 means stored, so both sizes below are data.size() and the data follows the name
    // unchanged.
    le16(z, 0);
    le16(z, 0);
    le16(z, 0x21);
    le32(z, crc);
    le32(z, quint32(data.size()));
    le32(z, quint32(data.size()));
    le16(z, quint16(name.size()));
    le16(z, 0);
    z.append(name);
    z.append(data);
    // Recorded before the central header is written, because the end record must point at this
    // offset.
    const quint32 cdOffset = quint32(z.size());
    // The central header repeats the local fields, after two version fields instead of one.
    le32(z, 0x02014b50);
    le16(z, 20);
    le16(z, 20);
    le16(z, flags);
    le16(z, 0);
    le16(z, 0);
    le16(z, 0x21);
    le32(z, crc);
    le32(z, quint32(data.size()));
    le32(z, quint32(data.size()));
    le16(z, quint16(name.size()));
    le16(z, 0);
    le16(z, 0);
    le16(z, 0);
    le16(z, 0);
    le32(z, 0);
    // The offset of the local header is 0, since the only entry's header opens the buffer.
    le32(z, 0);
    z.append(name);
    // The directory size covers the central header and its copy of the name.
    const quint32 cdSize = quint32(z.size()) - cdOffset;
    // End record: disk numbers 0, one entry on this disk and one in all, then the directory's size
    // and offset and an empty comment.
    le32(z, 0x06054b50);
    le16(z, 0);
    le16(z, 0);
    le16(z, 1);
    le16(z, 1);
    le32(z, cdSize);
    le32(z, cdOffset);
    le16(z, 0);
    return z;
}

// Makes every entry of an archive claim `size` unpacked bytes, in its local and its central header.
void patchDeclaredSizes(QByteArray &zip, quint32 size)
{
    // The size as four little-endian bytes; 1000 gives E8 03 00 00.
    const char bytes[4] = {char(size & 0xFF), char((size >> 8) & 0xFF), char((size >> 16) & 0xFF), char(size >> 24)};
    // The unpacked size field lies 22 bytes after a local signature and 24 after a central one.
    // Every occurrence is patched, and each search resumes 4 bytes past the previous hit.
    for (const auto &[signature, offset] : {std::pair{QByteArray("PK\x03\x04"), 22}, {QByteArray("PK\x01\x02"), 24}})
        for (qsizetype at = zip.indexOf(signature); at >= 0; at = zip.indexOf(signature, at + 4))
            zip.replace(at + offset, 4, bytes, 4);
}

// Entries of 1 MiB of zeros (about a kilobyte each when deflated) that claim to hold 1,000 bytes.
QByteArray lyingArchive(int entries)
{
    QList<ZipWriter::Entry> list;
    for (int i = 0; i < entries; ++i)
        list.append({QStringLiteral("bombe%1.bin").arg(i), QByteArray(1 << 20, '\0'), 9, {}});
    // Level 9 shrinks each MiB of zeros to a small stream, so after the patch an entry really
    // unpacks to 1,048,576 bytes where it claims 1000.
    QByteArray zip = makeArchive(list);
    patchDeclaredSizes(zip, 1000);
    return zip;
}

} // namespace

TEST(Zip, WritesAndReadsCommentEntriesAndPasswords)
{
    const QByteArray big(200000, 'x');
    // The first entry is compressed at level 1, and the reader reports it as method 8. The second
    // is 200000 bytes, encrypted with a password, under a name with a folder and non-ASCII
    // letters.
    const QByteArray archive = makeArchive({{QStringLiteral("a.txt"), "hallo", 1, {}},
                                            {QStringLiteral("Ordner/Grüße.txt"), big, 9, QStringLiteral("geheim")}},
                                           "KVX ZONX-Datei");
    ZipReader r;
    ASSERT_TRUE(r.open(archive));
    EXPECT_EQ(r.comment(), QByteArray("KVX ZONX-Datei"));
    ASSERT_EQ(r.count(), 2);
    EXPECT_FALSE(r.entries()[0].encrypted);
    EXPECT_EQ(r.entries()[0].compressionMethod, 8);
    EXPECT_EQ(r.entries()[1].name, QStringLiteral("Ordner/Grüße.txt"));
    EXPECT_EQ(r.entries()[1].encryptionMethod, 0x0103);
    // The case-insensitive lookup must also match the non-ASCII "ü", not only the ASCII letters.
    EXPECT_EQ(r.indexOf(QStringLiteral("ORDNER/grüße.TXT"), Qt::CaseInsensitive), 1);
    EXPECT_EQ(r.indexOf(QStringLiteral("fehlt")), -1);

    QByteArray out;
    EXPECT_EQ(r.read(0, out), ZipReader::Status::Ok);
    EXPECT_EQ(out, QByteArray("hallo"));
    // Without a password the encrypted entry is refused before any decryption. With a wrong one,
    // `out` must come back empty.
    EXPECT_EQ(r.read(1, out), ZipReader::Status::NeedPassword);
    EXPECT_EQ(r.read(1, out, QStringLiteral("falsch")), ZipReader::Status::WrongPassword);
    EXPECT_TRUE(out.isEmpty());
    EXPECT_EQ(r.read(1, out, QStringLiteral("geheim")), ZipReader::Status::Ok);
    EXPECT_EQ(out, big);
    // A per-read cap of 1000 lies below the entry's 200000 bytes, so the read is refused even with
    // the right password.
    EXPECT_EQ(r.read(1, out, QStringLiteral("geheim"), 1000), ZipReader::Status::TooLarge);
    // Index 5 lies past the two entries.
    EXPECT_EQ(r.read(5, out), ZipReader::Status::NoSuchEntry);
}

// The two-byte AES verifier lets about one wrong password in 65536 through; the authentication code at the
// end must refuse them, and it must refuse altered data even with the right password.
TEST(Zip, FixedEntryTimeIsStoredInEveryHeader)
{
    ZipWriter w;
    w.setEntryTime(QDateTime(QDate(2016, 8, 1), QTime(13, 45, 30)));
    // A folder entry, with a trailing slash, no data and level 0. It must carry the stamp too.
    w.addEntry(QStringLiteral("Vorlagen/"), QByteArray(), 0);
    w.addEntry(QStringLiteral("Vorlagen/a.zon"), QByteArray("abc"));
    QByteArray a;
    ASSERT_TRUE(w.write(a));
    // DOS time and date as the local headers (offset 10) and the central directory (offset 12) hold them.
    const QByteArray stamp("\xAF\x6D\x01\x49", 4); // 13:45:30, 2016-08-01
    int local = 0, central = 0;
    // Each loop counts the headers by stepping 4 bytes past every signature. Both counts must be
    // 2, so the folder entry and the file entry were both stamped in both places.
    for (qsizetype i = a.indexOf("PK\x03\x04"); i >= 0; i = a.indexOf("PK\x03\x04", i + 4), ++local)
        EXPECT_EQ(a.mid(i + 10, 4), stamp);
    for (qsizetype i = a.indexOf("PK\x01\x02"); i >= 0; i = a.indexOf("PK\x01\x02", i + 4), ++central)
        EXPECT_EQ(a.mid(i + 12, 4), stamp);
    EXPECT_EQ(local, 2);
    EXPECT_EQ(central, 2);
}

TEST(Zip, AesEntriesAreAuthenticated)
{
    // Level 0 with a password, so the encrypted bytes map one to one onto the plain data.
    const QByteArray data(5000, 'q');
    QByteArray archive = makeArchive({{QStringLiteral("x.xml"), data, 0, QStringLiteral("pw")}});
    ZipReader r;
    ASSERT_TRUE(r.open(archive));
    QByteArray out;
    // Each of 200 different wrong passwords must give WrongPassword, never Ok and never Damaged.
    for (int i = 0; i < 200; ++i)
        ASSERT_EQ(r.read(0, out, QStringLiteral("wrong%1").arg(i)), ZipReader::Status::WrongPassword) << i;
    ASSERT_EQ(r.read(0, out, QStringLiteral("pw")), ZipReader::Status::Ok);
    EXPECT_EQ(out, data);

    // Skips the 5-byte name, the 11-byte AES extra field, the 16-byte salt and the 2-byte
    // verifier, then goes 100 bytes into the encrypted data. Flipping one bit there leaves the
    // password check intact, so only the authentication code can notice the change.
    const qsizetype at = archive.indexOf("x.xml") + 5 + 11 + 16 + 2 + 100; // name, AES extra, salt, verifier
    archive[at] = char(archive[at] ^ 1);
    ASSERT_TRUE(r.open(archive));
    // Any status other than Ok will do, but the changed data must not reach the caller.
    EXPECT_NE(r.read(0, out, QStringLiteral("pw")), ZipReader::Status::Ok);
    EXPECT_TRUE(out.isEmpty());
}

TEST(Zip, DamagedAndForeignInputIsRefused)
{
    ZipReader r;
    EXPECT_FALSE(r.open(QByteArray()));
    EXPECT_FALSE(r.open(QByteArray("TPF0 no zip at all")));
    EXPECT_FALSE(r.errorString().isEmpty());

    QByteArray archive = makeArchive({{QStringLiteral("a.txt"), QByteArray(4000, 'a') + "tail", 0, {}}});
    // The header and the 5-byte name take 35 bytes, so byte 100 falls inside the 4004 stored
    // bytes. The CRC then no longer matches, and the read reports Damaged.
    archive[100] = char(archive[100] ^ 0x55); // inside the stored data
    ASSERT_TRUE(r.open(archive));
    QByteArray out;
    EXPECT_EQ(r.read(0, out), ZipReader::Status::Damaged);

    // An unknown compression method is reported as such.
    QByteArray odd = rawStoredZip("a.txt", "abc");
    const qsizetype central = odd.indexOf("PK\x01\x02");
    // The method field sits at offset 8 of the local header and at offset 10 of the central one.
    // Both get the same unknown value, so open still succeeds and only the read reports
    // Unsupported.
    odd[8] = odd[central + 10] = char(0x63);
    odd[9] = odd[central + 11] = char(0x7F);
    ASSERT_TRUE(r.open(odd));
    EXPECT_EQ(r.read(0, out), ZipReader::Status::Unsupported);

    // Every truncation is refused or read without crash.
    const QByteArray good = makeArchive({{QStringLiteral("a.txt"), QByteArray(3000, 'z'), 1, QStringLiteral("k")}});
    // Every 7th prefix of an encrypted archive is opened by a fresh reader. The results are
    // ignored; the test only needs the loop to finish.
    for (int cut = 0; cut < good.size(); cut += 7) {
        ZipReader t;
        if (t.open(good.left(cut)) && t.count() > 0)
            t.read(0, out, QStringLiteral("k"));
    }
}

// Unpacking stops one byte past what an entry declares, and the caps of the caller refuse an entry by its
// declared size before anything is unpacked.
TEST(Zip, UnpackingStopsAtTheDeclaredSizeAndTheCaps)
{
    ZipReader r;
    ASSERT_TRUE(r.open(lyingArchive(1)));
    // The entry list shows the patched size of 1000, not the 1 MiB the data really holds.
    EXPECT_EQ(r.entries()[0].size, 1000);
    QByteArray out;
    EXPECT_EQ(r.read(0, out), ZipReader::Status::Damaged);
    EXPECT_TRUE(out.isEmpty());
    // Unpacking stopped near the declared size instead of inflating the full MiB.
    EXPECT_LE(r.unpackedBytes(), 1000);
    // the same with a password: the entry is decrypted and unpacked by the reader itself
    QByteArray locked = makeArchive({{QStringLiteral("bombe.bin"), QByteArray(1 << 20, '\0'), 9, QStringLiteral("k")}});
    patchDeclaredSizes(locked, 1000);
    ASSERT_TRUE(r.open(locked));
    EXPECT_NE(r.read(0, out, QStringLiteral("k")), ZipReader::Status::Ok);
    EXPECT_TRUE(out.isEmpty());
    EXPECT_LE(r.unpackedBytes(), 1000);

    const QByteArray part(300000, 'a');
    ASSERT_TRUE(r.open(makeArchive({{QStringLiteral("1"), part, 1, {}},
                                    {QStringLiteral("2"), part, 1, {}},
                                    {QStringLiteral("3"), part, 1, QStringLiteral("k")}})));
    // Opening resets the count to zero.
    EXPECT_EQ(r.unpackedBytes(), 0);
    r.setLimits({100000, 700000});
    // The entry's 300000 bytes exceed the per-entry cap of 100000, so nothing is unpacked.
    EXPECT_EQ(r.read(0, out), ZipReader::Status::TooLarge); // above the per-entry cap
    EXPECT_EQ(r.unpackedBytes(), 0);
    // A cap passed with this read lets it through despite the per-entry cap of 100000. The read
    // adds 300000 to the count.
    EXPECT_EQ(r.read(0, out, {}, 400000), ZipReader::Status::Ok); // the caller's cap for this read
    r.setLimits({400000, 700000});
    EXPECT_EQ(r.read(1, out), ZipReader::Status::Ok);
    EXPECT_EQ(out, part);
    // 300000 from the read above plus 300000 from this one.
    EXPECT_EQ(r.unpackedBytes(), 600000);
    // A third 300000 would bring the count to 900000, above the archive cap of 700000. The entry
    // is refused by its declared size, so the count stays at 600000.
    EXPECT_EQ(r.read(2, out, QStringLiteral("k")), ZipReader::Status::TooLarge); // the archive's cap
    EXPECT_EQ(r.unpackedBytes(), 600000);
    ASSERT_TRUE(r.open(makeArchive({{QStringLiteral("1"), part, 1, {}}})));
    // After the new open the count is 0 again, and 300000 fits both caps kept from before: 400000
    // per entry and 700000 in all.
    EXPECT_EQ(r.read(0, out), ZipReader::Status::Ok); // the caps stay, the count starts anew
}

TEST(Zip, NamesWithoutUtf8FlagAreWindows1252)
{
    ZipReader r;
    // Without flag 0x0800 the name bytes are decoded as Windows-1252.
    ASSERT_TRUE(r.open(rawStoredZip("Sch\xFCler \x80.txt", "x")));
    EXPECT_EQ(r.entries()[0].name, QStringLiteral("Schüler €.txt"));
    EXPECT_FALSE(r.entries()[0].utf8Name);
    // With flag 0x0800 the same kind of name is read as UTF-8.
    ASSERT_TRUE(r.open(rawStoredZip("Sch\xC3\xBCler.txt", "x", 0x0800)));
    EXPECT_EQ(r.entries()[0].name, QStringLiteral("Schüler.txt"));
}

TEST(SafeExtractor, CleansNames)
{
    const struct
    {
        const char *in;
        const char *out;
    } cases[] = {
        {"a.txt", "a.txt"},
        {"Ordner\\Sub\\b.zoz", "Ordner/Sub/b.zoz"},
        {"./a//b", "a/b"},
        {"../x", ""},
        {"a/../../x", ""},
        {"a\\..\\x", ""},
        {"/etc/passwd", ""},
        {"\\\\server\\share\\x", ""},
        {"C:\\Windows\\x", ""},
        {"c:x", ""},
        {"a..b/c...txt", "a..b/c...txt"},
        {"bad\x01name", ""},
    };
    // Backslashes become slashes, and "." segments and doubled slashes collapse. A name that
    // climbs out, is absolute, is a network path, carries a drive letter or holds a control
    // character becomes empty. Dots inside a name stay.
    for (const auto &c : cases)
        EXPECT_EQ(SafeExtractor::cleanEntryName(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

TEST(SafeExtractor, WritesInsideTargetAndReportsSkipped)
{
    QTemporaryDir tmp;
    const QString target = tmp.path() + QStringLiteral("/ziel");
    const QByteArray archive = makeArchive({
        {QStringLiteral("Zeugnis NI\\Formular.zoz"), "form", 1, {}},
        {QStringLiteral("../ausbruch.txt"), "evil", 1, {}},
        {QStringLiteral("/abs.txt"), "evil", 1, {}},
        {QStringLiteral("C:/laufwerk.txt"), "evil", 1, {}},
        {QStringLiteral("geheim.txt"), "pw", 1, QStringLiteral("k")},
        {QStringLiteral("liste.txt"), "liste", 1, {}},
    });
    SafeExtractor::Options opt;
    // The filter sees the cleaned relative name and turns liste.txt away.
    opt.accept = [](const QString &rel) { return !rel.endsWith(QLatin1String("liste.txt")); };
    const auto r = SafeExtractor::extract(archive, target, opt);
    ASSERT_TRUE(r.ok) << qPrintable(r.error);
    EXPECT_EQ(r.written, QStringList{QStringLiteral("Zeugnis NI/Formular.zoz")});
    // Six entries, one written. Three have unsafe names, geheim.txt lacks its password, and the
    // filter refuses liste.txt.
    EXPECT_EQ(r.skipped.size(), 5);
    QFile f(target + QStringLiteral("/Zeugnis NI/Formular.zoz"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("form"));
    EXPECT_FALSE(QFile::exists(tmp.path() + QStringLiteral("/ausbruch.txt")));
    // The absolute name must not have reached the root of the file system either.
    EXPECT_FALSE(QFile::exists(QStringLiteral("/abs.txt")));

    opt.accept = nullptr;
    opt.password = QStringLiteral("k");
    // A second run without the filter and with the password now writes the encrypted entry.
    const auto r2 = SafeExtractor::extract(archive, target, opt);
    EXPECT_TRUE(r2.written.contains(QStringLiteral("geheim.txt")));
}

TEST(SafeExtractor, CapsTotalSizeAndDoesNotFollowLinks)
{
    QTemporaryDir tmp;
    const QByteArray archive = makeArchive({{QStringLiteral("bombe.bin"), QByteArray(2000000, '\0'), 9, {}}});
    SafeExtractor::Options opt;
    // 100000 is far below the entry's 2000000 unpacked bytes. The extraction fails and leaves no
    // partial file behind.
    opt.maxTotalBytes = 100000;
    const auto r = SafeExtractor::extract(archive, tmp.path(), opt);
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.error.isEmpty());
    EXPECT_FALSE(QFile::exists(tmp.path() + QStringLiteral("/bombe.bin")));

    // Entries that unpack to more than they declare stop there.
    const auto lying = SafeExtractor::extract(lyingArchive(20), tmp.path(), SafeExtractor::Options());
    EXPECT_TRUE(lying.written.isEmpty());
    // Twenty lying entries may unpack at most about their declared 1000 bytes each before they are
    // refused.
    EXPECT_LE(lying.unpackedBytes, 20 * 1000);

    // A link planted in the target folder is never written or created through, not even a folder.
    QTemporaryDir outside;
    // A link inside the target that points at a second, empty folder.
    ASSERT_TRUE(QFile::link(outside.path(), tmp.path() + QStringLiteral("/link")));
    // A file, a file in a new subfolder and a bare folder, all reached through the link, next to
    // one ordinary entry that alone must be written.
    const QByteArray viaLink = makeArchive({{QStringLiteral("link/x.txt"), "evil", 1, {}},
                                            {QStringLiteral("link/neu/y.txt"), "evil", 1, {}},
                                            {QStringLiteral("link/ordner/"), {}, 0, {}},
                                            {QStringLiteral("gut/z.txt"), "fine", 1, {}}});
    const auto r2 = SafeExtractor::extract(viaLink, tmp.path(), SafeExtractor::Options());
    EXPECT_EQ(r2.written, QStringList{QStringLiteral("gut/z.txt")});
    // The outside folder must stay empty, hidden entries included.
    EXPECT_EQ(QDir(outside.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());

    const auto r3 = SafeExtractor::extract(QByteArray("kein zip"), tmp.path(), SafeExtractor::Options());
    EXPECT_FALSE(r3.ok);
}

// Independent tools read what the writer makes.
TEST(Zip, PythonAndSevenZipReadTheArchive)
{
    const QString py = QStandardPaths::findExecutable(QStringLiteral("python3"));
    const QString sz = QStandardPaths::findExecutable(QStringLiteral("7z"));
    KV_REQUIRE_TOOLS("python3", "7z");
    QTemporaryDir tmp;
    const QString path = tmp.path() + QStringLiteral("/t.zip");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(makeArchive({{QStringLiteral("inhalt.xml"), "<a>ä</a>", 1, QStringLiteral("Kennwort1")}}, "Kommentar"));
    f.close();
    QProcess p;
    // Python reads only the directory and the comment, so no password is needed. It prints the
    // comment, the name and the method number.
    p.start(py, {QStringLiteral("-c"),
                 QStringLiteral("import zipfile,sys; z=zipfile.ZipFile(sys.argv[1]); i=z.infolist()[0];"
                                "print(z.comment.decode(), i.filename, i.compress_type)"),
                 path});
    ASSERT_TRUE(p.waitForFinished());
    // 99 is the method number the zip format uses for AES-encrypted entries.
    EXPECT_EQ(p.readAllStandardOutput().trimmed(), QByteArray("Kommentar inhalt.xml 99"));
    // 7z must decrypt the entry with the password and exit with 0.
    p.start(sz, {QStringLiteral("x"), QStringLiteral("-y"), QStringLiteral("-pKennwort1"),
                 QStringLiteral("-o") + tmp.path() + QStringLiteral("/out"), path});
    ASSERT_TRUE(p.waitForFinished());
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardOutput().constData();
    QFile x(tmp.path() + QStringLiteral("/out/inhalt.xml"));
    ASSERT_TRUE(x.open(QIODevice::ReadOnly));
    // The "ä" must arrive as its UTF-8 bytes.
    EXPECT_EQ(x.readAll(), QByteArray("<a>\xC3\xA4</a>"));
}

// The key derivation and the message code behind AES entries, against published test vectors (PBKDF2: RFC 6070,
// HMAC-SHA1: RFC 2202) and, for lengths over several blocks and keys longer than a block, the crypto library's
// own functions.
TEST(Zip, AesKeyDerivationAndMessageCodeMatchTheStandards)
{
    struct Pbkdf2Case
    {
        QByteArray password, salt;
        int iterations;
        const char *hex;
    };
    const Pbkdf2Case pbkdf2[] = {
        {"password", "salt", 1, "0c0420aeb2698345cf5eac70bf2d83c965ad8ee6"},
        {"password", "salt", 2, "ea600e44311f192490414fa62d3027f05da0c066"},
        {"password", "salt", 4096, "4b26e5f19ecd8cad1b1bff6b7839d8b12183b633"},
        {"passwordPASSWORDpassword", "saltSALTsaltSALTsaltSALTsaltSALTsalt", 4096,
         "3d2eec4fe41c849b80c8d83662c0e44a8b291a964cf2f07038"},
        {QByteArray("pass\0word", 9), QByteArray("sa\0lt", 5), 4096, "56fa6aa75548099dcc37d7f03425e0c3"},
    };
    for (const Pbkdf2Case &c : pbkdf2) {
        const QByteArray expected = QByteArray::fromHex(c.hex);
        // The requested length is the length of the expected value, so the shorter outputs are
        // checked too.
        EXPECT_EQ(zipaes::pbkdf2Sha1(c.password, c.salt, c.iterations, int(expected.size())).toHex(), expected.toHex())
            << c.password.constData() << " " << c.iterations;
    }
    const QByteArray longPassword(100, 'k');
    // SHA-1 gives 20 bytes per block, so the lengths test under one block, exactly one, just over
    // one, and 3×20+6. The 100-byte password is longer than the 64-byte HMAC block and must be
    // hashed first.
    for (int length : {1, 20, 21, 66}) {
        QByteArray library(length, '\0');
        ASSERT_EQ(PKCS5_PBKDF2_HMAC_SHA1(longPassword.constData(), int(longPassword.size()),
                                         reinterpret_cast<const unsigned char *>("Salz0123"), 8, 1000, length,
                                         reinterpret_cast<unsigned char *>(library.data())),
                  1);
        EXPECT_EQ(zipaes::pbkdf2Sha1(longPassword, "Salz0123", 1000, length).toHex(), library.toHex()) << length;
    }
    // Zero iterations give an empty result, not a key.
    EXPECT_TRUE(zipaes::pbkdf2Sha1("a", "b", 0, 20).isEmpty());

    EXPECT_EQ(zipaes::hmacSha1(QByteArray(20, '\x0b'), "Hi There").toHex(),
              QByteArray("b617318655057264e28bc0b6fb378c8ef146be00"));
    EXPECT_EQ(
        zipaes::hmacSha1(QByteArray(80, '\xaa'), "Test Using Larger Than Block-Size Key - Hash Key First").toHex(),
        QByteArray("aa4ae5e15272d00e95705637ce8a3b55ed402112"));
    // A 5000-byte message, checked against Qt's own HMAC instead of a fixed value.
    EXPECT_EQ(zipaes::hmacSha1("Schluessel", QByteArray(5000, 'q')),
              QMessageAuthenticationCode::hash(QByteArray(5000, 'q'), "Schluessel", QCryptographicHash::Sha1));

    // counter mode: the key stream is the library's AES of the blocks 1, 2, ... (little-endian) for every key
    // length; the mode is its own inverse and refuses a key of any other length
    for (int keyLength : {16, 24, 32}) {
        // Keys of 16, 24 and 32 bytes select AES-128, AES-192 and AES-256 below.
        const QByteArray key = QByteArray("0123456789abcdefghijklmnopqrstuv").left(keyLength);
        QByteArray counters(48, '\0');
        // The counter value sits in the first byte of each 16-byte block, little-endian, counting
        // from 1.
        counters[0] = 1;
        counters[16] = 2;
        counters[32] = 3;
        QByteArray library(48, '\0');
        EVP_CIPHER_CTX *ctx = EVP_CIPHER_CTX_new();
        int produced = 0;
        ASSERT_EQ(EVP_EncryptInit_ex(ctx,
                                     keyLength == 16   ? EVP_aes_128_ecb()
                                     : keyLength == 24 ? EVP_aes_192_ecb()
                                                       : EVP_aes_256_ecb(),
                                     nullptr, reinterpret_cast<const unsigned char *>(key.constData()), nullptr),
                  1);
        // Without padding, ECB yields exactly 48 bytes for the three counter blocks.
        EVP_CIPHER_CTX_set_padding(ctx, 0);
        EVP_EncryptUpdate(ctx, reinterpret_cast<unsigned char *>(library.data()), &produced,
                          reinterpret_cast<const unsigned char *>(counters.constData()), 48);
        EVP_CIPHER_CTX_free(ctx);
        QByteArray stream;
        // XOR with 40 zero bytes yields the key stream itself. Comparing 40 bytes also checks that
        // the third block is used only in part.
        ASSERT_TRUE(zipaes::aesCtr(key, QByteArray(40, '\0'), stream));
        EXPECT_EQ(stream.toHex(), library.left(40).toHex()) << keyLength;
    }
    QByteArray once, twice;
    const QByteArray plain("Zeugnisdaten in Klartext, etwas mehr als zwei Bloecke lang");
    ASSERT_TRUE(zipaes::aesCtr(QByteArray(32, 'K'), plain, once));
    EXPECT_NE(once, plain);
    // A second pass with the same key XORs the same stream back out and restores the text.
    ASSERT_TRUE(zipaes::aesCtr(QByteArray(32, 'K'), once, twice));
    EXPECT_EQ(twice, plain);
    // A 20-byte key is none of the three AES lengths, so the call fails.
    EXPECT_FALSE(zipaes::aesCtr(QByteArray(20, 'K'), plain, once));
}
