// The GL mode and pixel format tables, both directions.
#include <gtest/gtest.h>

#include "ekscenegraphmapping.h"

using namespace EKC;

// Checks the plugin's lookups between GL enums and the engine's primitive types and pixel formats
// against tables of literal values. Primitive modes are tested in both directions, pixel formats
// only from GL to the engine. Values without a counterpart are covered too, since each lookup has
// a fallback result that callers receive instead of an error.
TEST(SceneGraphMapping, PrimitiveModesBothWays)
{
    struct Row
    {
        unsigned glMode;
        int engineType;
        // False where several GL modes share an engine type: 0, 2, 7 and 0x1234 all give 1, and 1
        // leads back to 0 only.
        bool roundTrips;
    };
    const Row rows[] = {
        {0, 1, true}, {1, 2, true}, {2, 1, false}, {3, 3, true}, {4, 4, true}, {5, 5, true},
        {6, 6, true}, {7, 1, false}, {8, 8, true}, {9, 10, true}, {0x1234, 1, false},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.glMode);
        EXPECT_EQ(ToEnginePrimitiveType(row.glMode), row.engineType);
        if (row.roundTrips)
        {
            EXPECT_EQ(ToGLPrimitiveMode(row.engineType), row.glMode);
        }
    }
    // Type 9 has no GL mode, although GL mode 9 gives type 10. The fallback 0 is also the proper
    // answer for type 1, so the result alone does not reveal an unknown type.
    for (int other : {0, 7, 9, 11, -1})
    {
        SCOPED_TRACE(other);
        EXPECT_EQ(ToGLPrimitiveMode(other), 0u);
    }
}

TEST(SceneGraphMapping, PixelFormats)
{
    struct Row
    {
        unsigned glFormat;
        enumPixelFormat engine;
    };
    const Row rows[] = {
        {0x1907, EKPF_BYTE_RGB}, {0x1908, EKPF_BYTE_RGBA}, {0x1909, EKPF_L8},       {0x80E0, EKPF_BYTE_BGR},
        {0x80E1, EKPF_BYTE_BGRA}, {0x83F0, EKPF_DXT1},     {0x83F1, EKPF_DXT1A},    {0x83F2, EKPF_DXT3},
        {0x83F3, EKPF_DXT5},     {0x8818, EKPF_FLOAT32_L}, {0x190A, EKPF_BYTE_RGB}, {0, EKPF_BYTE_RGB},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.glFormat);
        EXPECT_EQ(ToEnginePixelFormat(row.glFormat), row.engine);
    }
    // Pins the number itself: the rows above compare by name and would still pass if the enum were
    // renumbered.
    EXPECT_EQ(int(EKPF_DXT3), 28);
}
