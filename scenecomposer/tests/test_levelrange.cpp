// The importer's level range: estimated for the import kind's tile size, narrowed only inside.
#include <gtest/gtest.h>

#include "ekrasterimporter.h"
#include "fakerastersource.h"

using namespace EKC;

namespace {

// Gives the source a fixed level range of 5 to 12, so the tests need not depend on levels
// estimated from its size and bounds.
ScTest::FakeRasterSource PresetSource()
{
    ScTest::FakeRasterSource source(16, 16, 3, EKRect2d(100, 30, 110, 20));
    source.SetPresetLevels(5, 12);
    return source;
}

} // namespace

TEST(ScCoreLevelRange, SettersTakeOnlyLevelsStrictlyInside)
{
    struct Case
    {
        const char* name;
        bool isMin;
        int level;
        int expectMin;
        int expectMax;
    };
    // Both ends of 5 to 12 are refused by either setter, so a minimum of 5 or a maximum of 12
    // changes nothing because it is already in place. Level 6 as minimum and 11 as maximum are the
    // nearest that take effect.
    const Case cases[] = {
        {"min at the lowest end", true, 5, 5, 12},   {"max at the highest end", false, 12, 5, 12},
        {"min at the highest end", true, 12, 5, 12}, {"min below the range", true, 4, 5, 12},
        {"max above the range", false, 13, 5, 12},   {"min inside", true, 6, 6, 12},
        {"max inside", false, 11, 5, 11},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Declared before the importer, which is given its address, so it is destroyed after the
        // importer.
        ScTest::FakeRasterSource source = PresetSource();
        EKRasterImporter importer;
        importer.SetImportType(0);
        importer.SetRasterSource(&source);
        // The preset range has to be in place as soon as the source is set; otherwise the checks
        // after the setter would prove nothing.
        ASSERT_EQ(importer.GetMinLevel(), 5);
        ASSERT_EQ(importer.GetMaxLevel(), 12);
        if (c.isMin)
            importer.SetMinLevel(c.level);
        else
            importer.SetMaxLevel(c.level);
        EXPECT_EQ(importer.GetMinLevel(), c.expectMin);
        EXPECT_EQ(importer.GetMaxLevel(), c.expectMax);
    }
}

TEST(ScCoreLevelRange, TileSizeFollowsTheImportKindSetBeforeTheSource)
{
    struct Case
    {
        const char* name;
        int importType; // -1: the source comes first
        int expectTileSize;
    };
    // Without a kind the importer asks with 33, the same size as for terrain; the image kind asks
    // with 256.
    const Case cases[] = {{"source first", -1, 33}, {"image kind first", 0, 256}, {"terrain kind first", 1, 33}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ScTest::FakeRasterSource source = PresetSource();
        EKRasterImporter importer;
        if (c.importType >= 0)
            importer.SetImportType(c.importType);
        importer.SetRasterSource(&source);
        // The source remembers the tile size it was asked with, which shows what the importer
        // assumed at the moment of SetRasterSource.
        EXPECT_EQ(source.AskedTileSize(), c.expectTileSize);
        if (c.importType < 0)
        {
            // Setting the kind afterwards does not ask again.
            importer.SetImportType(0);
            EXPECT_EQ(source.AskedTileSize(), 33);
        }
    }
}

TEST(ScCoreLevelRange, ProjectedSourceRegistersItsProjection)
{
    ScTest::FakeRasterSource lonLat(16, 16, 3, EKRect2d(100, 30, 110, 20));
    ScTest::FakeRasterSource utm(16, 16, 3, EKRect2d(116, 36, 118, 35));
    // The first rectangle is in degrees, this one in the projection's metres.
    utm.SetProjection("+proj=utm +zone=50 +datum=WGS84 +units=m +no_defs", EKRect2d(500000, 4000000, 600000, 3900000));
    EKRasterImporter a;
    a.SetRasterSource(&lonLat);
    // An ID of 0 stands for a source without a projection of its own; a registered one gets a
    // positive ID.
    EXPECT_EQ(a.GetProjectID(), 0);
    EKRasterImporter b;
    b.SetRasterSource(&utm);
    EXPECT_GT(b.GetProjectID(), 0);
}
