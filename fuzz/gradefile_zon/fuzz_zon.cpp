// Feeds arbitrary bytes to the grid grade-file reader, then writes what was read and reads it back.
#include "gradefile/GridGradeFile.h"
#include "gradefile/GridSheet.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    kv::GridSheet sheet(8, 8); // room for files that place their cells without resizing
    QString error;
    if (!kv::GridGradeFile::LoadGridStream(sheet, bytes, &error))
        return 0;
    // A table that was read must survive its own round trip unchanged.
    const QByteArray written = kv::GridGradeFile::SaveGridStream(sheet);
    kv::GridSheet again;
    if (!kv::GridGradeFile::LoadGridStream(again, written, &error))
        std::abort();
    if (kv::GridGradeFile::SaveGridStream(again) != written)
        std::abort();
    return 0;
}
