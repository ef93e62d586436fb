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
    // What the writer makes must be readable, and from the second round on the bytes no longer change. (The first
    // round may: values the writer leaves out, an empty font name or a zero graphic value, read back as the
    // table's default or as the previous record's value, as the format has it.)
    QByteArray written = kv::GridGradeFile::SaveGridStream(sheet);
    for (int round = 0; round < 2; ++round) {
        kv::GridSheet again;
        if (!kv::GridGradeFile::LoadGridStream(again, written, &error))
            std::abort();
        const QByteArray next = kv::GridGradeFile::SaveGridStream(again);
        if (round == 1 && next != written)
            std::abort();
        written = next;
    }
    return 0;
}
