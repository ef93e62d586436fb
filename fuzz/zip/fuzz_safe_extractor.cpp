// Fuzz target of the safe extractor, as form collections and template archives from outside are unpacked:
// any input must be unpacked or refused without crashing, hanging or unpacking beyond the caps, and nothing
// may be written outside the target folder, not even through a link planted in it.
#include "platform/zip/SafeExtractor.h"
#include "platform/zip/ZipReader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

namespace {

constexpr qint64 MaxTotal = 4 * 1024 * 1024;

bool emptyFolder(const QString &path)
{
    return QDir(path).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System).isEmpty();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace kv;
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));

    // the reader on its own: no entry yields more than it declares, nothing beyond the caps is unpacked
    // (without the password: deriving AES keys is slow, and the extractor below tries it)
    ZipReader reader;
    reader.setLimits({MaxTotal / 2, MaxTotal});
    if (reader.open(input)) {
        for (const ZipEntryInfo &e : reader.entries()) {
            QByteArray out;
            const ZipReader::Status s = reader.read(e.index, out);
            if ((s == ZipReader::Status::Ok && out.size() != e.size) || (s != ZipReader::Status::Ok && !out.isEmpty()))
                abort();
        }
        if (reader.unpackedBytes() > MaxTotal)
            abort();
    }

    // the extractor into a target that holds a link to a folder beside it
    QTemporaryDir tmp;
    if (!tmp.isValid())
        return 0;
    const QString target = tmp.path() + QStringLiteral("/ziel");
    const QString outside = tmp.path() + QStringLiteral("/draussen");
    if (!QDir().mkpath(target) || !QDir().mkpath(outside) || !QFile::link(outside, target + QStringLiteral("/link")))
        abort();
    SafeExtractor::Options options;
    options.maxTotalBytes = MaxTotal;
    options.maxEntries = 200;
    options.password = QStringLiteral("k");
    const SafeExtractor::Result r = SafeExtractor::extract(input, target, options);
    if (!r.ok && r.error.isEmpty())
        abort(); // a refusal always says why
    if (r.unpackedBytes > MaxTotal || !emptyFolder(outside))
        abort();
    for (const QString &rel : r.written) {
        if (SafeExtractor::cleanEntryName(rel) != rel || !QFileInfo(target + QLatin1Char('/') + rel).isFile())
            abort();
    }
    return 0;
}
