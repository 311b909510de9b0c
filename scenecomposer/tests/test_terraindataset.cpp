// In-memory elevation grid: bilinear lookup, row 0 at the north, 0 outside the bounds.
#include <gtest/gtest.h>

#include "ekterraindataset.h"

using namespace EKC;

namespace {

// Three columns over longitudes 0..2, two rows over latitudes 1 (north) and 0.
void FillSmallGrid(EKTerrainDataset& grid)
{
    grid.SetBounds(EKRect2d(0.0, 1.0, 2.0, 0.0));
    grid.SetWidth(3);
    grid.SetHeight(2);
    grid.SetData(new float[6]{0, 10, 20, 30, 40, 50});
}

TEST(TerrainDataset, BilinearInsideAndZeroOutside)
{
    EKTerrainDataset grid;
    EXPECT_EQ(-9999.0, grid.GetNoValue());
    EXPECT_EQ(0.0f, grid.GetValue(0.5, 0.5)) << "no data";
    FillSmallGrid(grid);
    struct Case
    {
        double x, y;
        float expected;
    };
    const Case cases[] = {
        {0.0, 1.0, 0.0f},     // north-west corner
        {2.0, 0.0, 50.0f},    // south-east corner: the last sample
        {0.5, 0.5, 20.0f},    // cell midpoints
        {1.5, 0.5, 30.0f},
        {1.0, 0.75, 17.5f},
        {2.0, 1.0, 20.0f},
        {-1e-9, 0.5, 0.0f},   // just outside, every side: 0, not the no-data value
        {2.0 + 1e-9, 0.5, 0.0f},
        {1.0, 1.0 + 1e-9, 0.0f},
        {1.0, -1e-9, 0.0f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(c.expected, grid.GetValue(c.x, c.y)) << c.x << ", " << c.y;
}

TEST(TerrainDataset, ReplacedDataIsUsedAndOneColumnGridsAnswer)
{
    EKTerrainDataset grid;
    FillSmallGrid(grid);
    grid.SetData(new float[6]{1, 1, 1, 1, 1, 1});
    EXPECT_FLOAT_EQ(1.0f, grid.GetValue(1.0, 0.5));
    grid.SetBounds(EKRect2d(3.0, 1.0, 3.0, 0.0));
    grid.SetWidth(1);
    grid.SetData(new float[2]{4, 8});
    EXPECT_FLOAT_EQ(6.0f, grid.GetValue(3.0, 0.5));
}

} // namespace
