// The sampling loop every image accessor shares, and the accessor manager.
#include <gtest/gtest.h>

#include <set>

#include "accessorfixtures.h"
#include "ekfeature.h"
#include "ekfeaturefolder.h"
#include "ekfeaturelist.h"
#include "ekgeopolygon3d.h"
#include "ekgeopolyline3d.h"
#include "ekimageaccessor.h"
#include "ekimageaccessormanager.h"
#include "ektilelayout.h"

using namespace EKC;
using ScTest::Canvas;
using ScTest::PixelAt;

namespace {

// Tiles of 2^(5 − level) degrees counted from (0, 0); every tile is one colour: blue its
// column, green its row, red its level. Only the levels listed hold tiles.
class StubLayout : public EKTileLayout
{
public:
    // Only the reference is bound here, because the accessor that owns this layout is still being
    // constructed at that point.
    StubLayout(std::set<int> levels, const EKImageAccessor& accessor) : m_levels(std::move(levels)), m_accessor(accessor)
    {
    }
    bool Accept(double lon, double lat) const override
    {
        // The region is asked for at each call, so a restriction set after construction takes
        // effect without rebuilding the layout.
        return !m_accessor.IsUseRestrictedRegion() || m_accessor.GetRestrictedRegion().PtInRect(lon, lat);
    }
    void Locate(double lon, double lat, int level, double& col, double& row) const override
    {
        // Level 5 has tiles of 1° and level 3 tiles of 4°; longitude 6 at level 3 gives column
        // 1.5, the fraction being the place inside the tile.
        const double s = std::ldexp(1.0, 5 - level);
        col = lon / s;
        row = lat / s;
    }
    void TileOf(double col, double row, int, int& nCol, int& nRow) const override
    {
        // Floor, not a plain cast, keeps tiles the same size across zero: column −0.5 belongs to
        // tile −1, where truncation would give 0.
        nCol = int(std::floor(col));
        nRow = int(std::floor(row));
    }
    int LowestLevel() const override { return 0; }
    EKImageData* ReadTile(int level, int row, int col) override
    {
        // Counted before the level check, so attempts on levels without tiles count as reads too.
        ++reads;
        if (!m_levels.count(level))
            return nullptr;
        auto* image = new EKImageData(4, 4, EKPF_BYTE_BGR);
        image->CreateData();
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
            {
                // The casts keep the low 8 bits, so a colour identifies its tile only for columns,
                // rows and levels from 0 to 255.
                const unsigned char bgr[3] = {(unsigned char)col, (unsigned char)row, (unsigned char)level};
                image->SetValue(r, c, bgr, 3);
            }
        return image;
    }

    int reads = 0;

private:
    std::set<int> m_levels;
    const EKImageAccessor& m_accessor;
};

// Feeds the inherited SampleRect with the stub layout, so the tests run the real sampling loop on
// tiles whose colours tell where they came from. The using declaration keeps the base class's
// other GetImageData overloads visible, which the override would otherwise hide.
class StubAccessor : public EKFileCaheImageAccessor
{
public:
    explicit StubAccessor(std::set<int> levels) : layout(std::move(levels), *this) {}
    bool GetImageData(EKImageData* pImage, int nLevel, double dNorth, double dSouth, double dWest, double dEast,
                      int nCount, bool bFallback) override
    {
        return SampleRect(layout, pImage, nLevel, dNorth, dSouth, dWest, dEast, nCount, bFallback);
    }
    using EKFileCaheImageAccessor::GetImageData;

    // Public so that tests can check the read count.
    StubLayout layout;
};

} // namespace

TEST(ScAccessorSampling, SamplesWholeDegreesFromTheSouthWest)
{
    StubAccessor accessor({5});
    EKImageData image = Canvas(5);
    // Five samples over 4° include both ends, so they are 4 / (5 − 1) = 1° apart and each falls on
    // the south-west corner of its own level-5 tile.
    ASSERT_TRUE(accessor.GetImageData(&image, 5, 4.0, 0.0, 0.0, 4.0, 5, false));
    EXPECT_EQ(1, image.m_bHasData);
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 5; ++j)
        {
            SCOPED_TRACE(testing::Message() << "sample " << i << ", " << j);
            const unsigned char* p = PixelAt(image, i, j);
            EXPECT_EQ(j, p[0]); // column: longitude j
            EXPECT_EQ(i, p[1]); // row: latitude i
            EXPECT_EQ(5, p[2]);
        }
}

TEST(ScAccessorSampling, RefusesPolesAndCountsBelowTwo)
{
    StubAccessor accessor({5});
    EKImageData image = Canvas(5);
    // The first two rectangles reach half a degree past a pole; the third is valid but asks for
    // one sample, which leaves no interval to divide the span by.
    EXPECT_FALSE(accessor.GetImageData(&image, 5, 90.5, 86.0, 0.0, 4.5, 5, false));
    EXPECT_FALSE(accessor.GetImageData(&image, 5, -86.0, -90.5, 0.0, 4.5, 5, false));
    EXPECT_FALSE(accessor.GetImageData(&image, 5, 1.0, 0.0, 0.0, 1.0, 1, false));
    // An image smaller than the count is never written past its end.
    EXPECT_FALSE(accessor.GetImageData(&image, 5, 5.0, 0.0, 0.0, 5.0, 6, false));
    // No tile was read, so the refusals come before any sampling.
    EXPECT_EQ(0, accessor.layout.reads);
}

TEST(ScAccessorSampling, OutsideTheRestrictedRegionKeepsTheClearedValue)
{
    StubAccessor accessor({5});
    accessor.SetUseRestrictedRegion(true);
    // The arguments are left, top, right, bottom: 0° to 2° both ways. Samples on the region's edge
    // count as inside, hence 3 × 3 filled samples below.
    accessor.SetRestrictedRegion(EKRect2d(0, 2, 2, 0));
    EKImageData image = Canvas(5);
    ASSERT_TRUE(accessor.GetImageData(&image, 5, 4.0, 0.0, 0.0, 4.0, 5, false));
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 5; ++j)
            EXPECT_EQ(i <= 2 && j <= 2 ? 5 : 0, PixelAt(image, i, j)[2]) << i << ", " << j;

    // A region that misses the whole request is not a failure: the call still answers true, and
    // only m_bHasData tells that nothing was sampled.
    accessor.SetRestrictedRegion(EKRect2d(10, 12, 12, 10));
    ASSERT_TRUE(accessor.GetImageData(&image, 5, 4.0, 0.0, 0.0, 4.0, 5, false));
    EXPECT_EQ(0, image.m_bHasData);
}

// Only level 3 holds tiles while level 5 is asked for, so a red value of 3 proves that a parent
// was used and 0 that the sample kept its cleared value.
TEST(ScAccessorSampling, ParentsServeOnlyWithFallbackAndWithoutAlpha)
{
    struct Case
    {
        const char* name;
        bool fallback;
        enumPixelFormat format;
        int red;
    };
    const Case cases[] = {
        {"fallback, 3 bytes", true, EKPF_BYTE_BGR, 3},
        {"no fallback", false, EKPF_BYTE_BGR, 0},
        {"4-byte pixels stay transparent", true, EKPF_BYTE_BGRA, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        StubAccessor accessor({3});
        EKImageData image = Canvas(5, c.format);
        ASSERT_TRUE(accessor.GetImageData(&image, 5, 4.0, 0.0, 0.0, 4.0, 5, c.fallback));
        // The flag stays 0 even when parents filled the pixels, so it stands for data of the
        // requested level.
        EXPECT_EQ(0, image.m_bHasData);
        EXPECT_EQ(c.red, PixelAt(image, 4, 4)[2]);
        // A level-3 tile spans 4°: sample (4, 4) lies in its tile (1, 1).
        if (c.red)
            EXPECT_EQ(1, PixelAt(image, 4, 4)[0]);
    }
}

TEST(ScAccessorSampling, OneTileIsReadOnceForAllItsSamples)
{
    StubAccessor accessor({5});
    EKImageData image = Canvas(16, EKPF_BYTE_BGRA);
    // All 256 samples lie between 0.1° and 0.9°, inside tile (0, 0), so a second read would mean
    // the tile was not kept between samples.
    ASSERT_TRUE(accessor.GetImageData(&image, 5, 0.9, 0.1, 0.1, 0.9, 16, false));
    EXPECT_EQ(1, accessor.layout.reads);
    // A 3-byte tile gives opaque pixels to a 4-byte image.
    EXPECT_EQ(255, PixelAt(image, 7, 7)[3]);
    // The repeated request adds no read, so the tile also outlives a single call.
    ASSERT_TRUE(accessor.GetImageData(&image, 5, 0.9, 0.1, 0.1, 0.9, 16, false));
    EXPECT_EQ(1, accessor.layout.reads);
}

TEST(ScAccessorManager, EmptyManagerAnswersNothing)
{
    EKImageAccessorManager manager;
    manager.AddImageAccessor(nullptr);
    EXPECT_EQ(0, manager.GetCount());
    EKImageData image = Canvas(4);
    EXPECT_FALSE(manager.GetImageData(&image, 5, 3.0, 0.0, 0.0, 3.0, 4, false));
    EXPECT_FALSE(manager.GetImageData(&image, 0, 0, 0, 0, false));
    EXPECT_EQ(0, manager.ComputeSkyfoldStartLevel(256));
    EXPECT_EQ(0, manager.ComputeSkyfoldEndLevel(256));
}

// The accessor without data is added first, so the stub's colours show that the manager goes on to
// the next one. The restriction is set after both were added and must reach both.
TEST(ScAccessorManager, FirstAccessorThatAnswersWinsAndGetsTheRestriction)
{
    EKImageAccessorManager manager;
    auto* silent = new EKFileCaheImageAccessor;
    auto* stub = new StubAccessor({5});
    manager.AddImageAccessor(silent);
    manager.AddImageAccessor(stub);
    manager.SetUseRestrictedRegion(true);
    manager.SetRestrictedRegion(EKRect2d(0, 1, 1, 0));
    EXPECT_TRUE(stub->IsUseRestrictedRegion());
    EXPECT_EQ(EKRect2d(0, 1, 1, 0), silent->GetRestrictedRegion());

    EKImageData image = Canvas(5);
    ASSERT_TRUE(manager.GetImageData(&image, 5, 4.0, 0.0, 0.0, 4.0, 5, false));
    // Sample (1, 1) sits on the corner of the region and is filled; (2, 2) is outside and stays
    // cleared.
    EXPECT_EQ(5, PixelAt(image, 1, 1)[2]);
    EXPECT_EQ(0, PixelAt(image, 2, 2)[2]);
}

// The line spans 90–130 by 10–40, far more than the triangle, so the expected rectangle of 101–109
// by 21–29 would grow if the line were counted. Both features sit in a folder, so the search has
// to descend into it.
TEST(ScAccessorManager, RestrictedRegionsKeepPolygonsFromFolders)
{
    const EKPoint3d ring[] = {EKPoint3d(101, 21, 0), EKPoint3d(109, 21, 0), EKPoint3d(105, 29, 0)};
    auto* polygon = new EKGeoPolygon3D;
    polygon->Make(ring, 3);
    auto* area = new EKFeature;
    area->SetGeometryDirectly(polygon);
    const EKPoint3d path[] = {EKPoint3d(90, 10, 0), EKPoint3d(130, 40, 0)};
    auto* line = new EKGeoPolyline3D;
    line->Make(path, 2);
    auto* road = new EKFeature;
    road->SetGeometryDirectly(line);
    auto* folder = new EKFeatureFolder;
    folder->GetFeatureList()->Add(area);
    folder->GetFeatureList()->Add(road);
    EKFeatureList list;
    list.Add(folder);

    EKImageAccessorManager manager;
    manager.AddImageAccessor(new StubAccessor({5}));
    manager.SetRestrictedRegions(&list);
    EXPECT_EQ(1, manager.GetRestrictFeatureList().GetCount());
    EXPECT_EQ(EKRect2d(101, 29, 109, 21), manager.GetRestrictedRegion());

    // A second call starts over.
    manager.SetRestrictedRegions(nullptr);
    // A null list clears both the kept polygons and the region instead of leaving the earlier ones
    // in force.
    EXPECT_EQ(0, manager.GetRestrictFeatureList().GetCount());
    EXPECT_TRUE(manager.GetRestrictedRegion().IsEmpty());
}
