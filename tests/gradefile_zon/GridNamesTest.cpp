// Colour identifiers of the grid stream: the grid's streaming reader on Windows knows only the real identifiers,
// so those are written; two garbled spellings of the "Light" system colours are still read.
#include "gradefile/GridNames.h"

#include <gtest/gtest.h>

using namespace kv;

TEST(GridNames, LightSystemColoursUseTheRealIdentifiers)
{
    struct Case {
        qint32 value;
        const char *written;
        const char *alsoRead;
    } cases[] = {
        {qint32(0xFF00001A), "clHotLight", "clHotDuzod"},
        {qint32(0xFF000016), "cl3DLight", "cl3DDuzod"},
        {qint32(0x000000FF), "clRed", "clred"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(GridNames::colourName(c.value), QLatin1String(c.written));
        for (const char *name : {c.written, c.alsoRead}) {
            qint32 v = 0;
            ASSERT_TRUE(GridNames::colourFromName(QLatin1String(name), &v)) << name;
            EXPECT_EQ(v, c.value) << name;
        }
    }
    qint32 v = 7;
    EXPECT_FALSE(GridNames::colourFromName(QStringLiteral("clNoSuchColour"), &v));
    EXPECT_EQ(v, 7);
}
