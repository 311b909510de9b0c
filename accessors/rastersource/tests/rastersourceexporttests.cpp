// Built outside the library against RasterSource and Common only: every non-virtual accessor
// must resolve from the shared library.
#include <gtest/gtest.h>

#include "ekrastersource.h"

using namespace EKC;

TEST(RasterSourceExports, NonVirtualAccessorsLinkAndStoreTheirValues)
{
    // No file is opened: the source starts from its defaults, so each value checked below comes
    // from a setter call here or from the constructor.
    EKRasterSource source;
    source.SetBandCount(4);
    EXPECT_EQ(source.GetBandCount(), 4);
    EXPECT_TRUE(source.IsMultiBand());
    EXPECT_TRUE(source.GetDataPath().IsEmpty());
    source.SetName("dem");
    source.SetGeoRef("EPSG:4326");
    EXPECT_EQ(source.GetGeoRef(), "EPSG:4326");
    // SetGeoRef alone must have switched the reference type, since no call here sets the type
    // directly.
    EXPECT_EQ(source.GetGeoReferenceType(), EKGRT_LATLON);
    EXPECT_TRUE(source.IsLatLonData());
    source.SetGeoUnit(EKUNIT_UNKNOWN);
    EXPECT_EQ(source.GetGeoUnit(), EKUNIT_UNKNOWN);
    const EKRect2d bounds(116.0, 40.0, 117.0, 39.0);
    source.SetGeoBounds(bounds);
    source.SetLatLonBounds(bounds);
    EXPECT_EQ(source.GetGeoBounds(), bounds);
    EXPECT_EQ(source.GetLatLonBounds(), bounds);
    double dValue = 1.0;
    // Neither limit has been set on this source, so both getters must report that by returning
    // false.
    EXPECT_FALSE(source.GetMaxValue(dValue));
    EXPECT_FALSE(source.GetMinValue(dValue));
    source.SetPixelFormat(EKPF_BYTE_BGRA);
    EXPECT_EQ(source.GetPixelFormat(), EKPF_BYTE_BGRA);
    // Larger than 32 bits can hold (4294967295): a width cut to 32 bits would read back as
    // 705032704 and fail the check below.
    source.SetTotalPixelWidth(5000000000ULL);
    source.SetTotalPixelHeight(7);
    EXPECT_EQ(source.GetTotalPixelWidth(), 5000000000ULL);
    EXPECT_EQ(source.GetTotalPixelHeight(), 7u);
    source.SetBlockSize(256);
    source.SetColBlocks(3);
    source.SetRowBlocks(2);
    EXPECT_EQ(source.GetBlockSize(), 256);
    EXPECT_EQ(source.GetColBlocks(), 3);
    EXPECT_EQ(source.GetRowBlocks(), 2);
    EXPECT_FALSE(source.IsBlockStore());
    EXPECT_FALSE(source.IsOpened());
    EKColorset palette;
    palette.Add(EKRGB(9, 8, 7));
    source.SetColorset(palette);
    EXPECT_EQ(source.GetColorset().GetSize(), 1);
    EKColorDictTable table;
    table.SetColor(1.0, EKRGB(1, 2, 3));
    source.SetColorDictTable(&table);
    // ASSERT rather than EXPECT, because a null table must end the test before the next line
    // dereferences it.
    ASSERT_NE(source.GetColorDictTable(), nullptr);
    EXPECT_TRUE(source.GetColorDictTable()->HasEntries());
    source.SetDataType(6);
    EXPECT_EQ(source.GetDataType(), 0);
}

int main(int argc, char** argv)
{
    // Takes the googletest flags such as --gtest_filter out of argv, so it has to run before
    // RUN_ALL_TESTS.
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
