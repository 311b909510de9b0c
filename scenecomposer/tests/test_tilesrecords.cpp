// Tile records: request keys, owned images and sample arrays, bilinear heights.
#include <gtest/gtest.h>

#include "ekimagedata.h"
#include "ektilesdata.h"

#include <memory>

using namespace EKC;

namespace {

TEST(TileSRecord, ImageConstructorSetsPositionAndRequest)
{
    EKTileSImage tile(3, 4, 5);
    EXPECT_TRUE(tile.IsEqual(3, 4, 5));
    EXPECT_TRUE(tile.IsRequestTile(3, 4, 5));
    EXPECT_FALSE(tile.IsRequestTile(3, 5, 4));
    EXPECT_FALSE(tile.IsInitialized());
    EXPECT_FALSE(tile.IsValid());
    EXPECT_TRUE(tile.GetTileName().IsEmpty());
}

TEST(TileSRecord, ImageValueNeedsAnImageAndReplacedImagesAreFreed)
{
    EKTileSImage tile;
    unsigned char pixel[4] = {};
    EXPECT_FALSE(tile.GetValue(0.5f, 0.5f, pixel, 4));
    tile.SetImageData(new EKImageData);
    tile.SetImageData(new EKImageData);
    EXPECT_NE(nullptr, tile.GetImageData());
}

// A 2 x 2 tile over (0..1, 0..1): 0 north-west, 10 north-east, 20 south-west, 30 south-east.
EKTileSTerrain* SquareTile()
{
    auto* tile = new EKTileSTerrain;
    tile->SetSampleSize(2);
    tile->SetNorth(1.0);
    tile->SetSouth(0.0);
    tile->SetWest(0.0);
    tile->SetEast(1.0);
    tile->SetElevationData(new short[4]{0, 10, 20, 30});
    return tile;
}

TEST(TileSRecord, ElevationIsBilinearWithRowZeroAtTheNorth)
{
    std::unique_ptr<EKTileSTerrain> tile(SquareTile());
    struct Case
    {
        double lat, lon;
        float expected;
    };
    const Case cases[] = {
        {0.5, 0.5, 15.0f}, {1.0, 0.0, 0.0f}, {1.0, 1.0, 10.0f}, {0.0, 0.0, 20.0f},
        {0.0, 1.0, 30.0f}, {0.75, 0.5, 10.0f}, {0.5, 0.25, 12.5f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(c.expected, tile->GetElevationAt(c.lat, c.lon)) << c.lat << ", " << c.lon;
    // Replacing the samples frees the old array (checked by the sanitizer build).
    tile->SetElevationData(new short[4]{1, 1, 1, 1});
    EXPECT_FLOAT_EQ(1.0f, tile->GetElevationAt(0.5, 0.5));
}

TEST(TileSRecord, ElevationWithoutSamplesIsZero)
{
    EKTileSTerrain tile;
    tile.SetSampleSize(2);
    tile.SetNorth(1.0);
    EXPECT_EQ(0.0f, tile.GetElevationAt(0.5, 0.5));
    EXPECT_EQ(9999.0, tile.GetMinValue());
    EXPECT_EQ(1.0f, tile.GetScale());
}

TEST(TileSRecord, PointsOutsideTakeTheEdgeSamples)
{
    std::unique_ptr<EKTileSTerrain> tile(SquareTile());
    // Half a sample west: indexes 0 and 1, weight -0.5, so the west edge is extrapolated.
    EXPECT_FLOAT_EQ(5.0f, tile->GetElevationAt(0.5, -0.5));
    // Far south-east: both indexes capped at the last sample.
    EXPECT_FLOAT_EQ(30.0f, tile->GetElevationAt(-3.0, 4.0));
}

} // namespace
