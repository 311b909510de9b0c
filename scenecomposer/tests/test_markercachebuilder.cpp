// Marker tile caches: how points fill tiles coarse to fine under a per-tile limit.
#include <gtest/gtest.h>

#include <QFile>

#include <memory>

#include "ekfeaturelist.h"
#include "ekgeopolyline3d.h"
#include "ekmarkercachebuilder.h"
#include "ektilefeatureparser.h"
#include "featurecachefixtures.h"
#include "featurecachetest.h"

using namespace EKC;

namespace {

const double kLon = 116.391;
const double kLat = 39.907;

// Works on one cache file and one spot, so the points of a test compete for the same tile on each
// level.
class MarkerCacheBuilder : public ::testing::Test, public ScTest::FeatureCacheTest
{
protected:
    // A builder on a new cache c.gft for levels begin…end.
    std::unique_ptr<EKMarkerCacheBuilder> Open(int begin, int end, int limit)
    {
        auto builder = std::make_unique<EKMarkerCacheBuilder>();
        builder->SetBeginLevel(begin);
        builder->SetEndLevel(end);
        builder->SetMaxCountOneTile(limit);
        // EXPECT and not ASSERT, because a fatal assertion can be used only in a function that
        // returns void.
        EXPECT_TRUE(builder->OpenCacheForWrite(PathOf("c.gft")));
        return builder;
    }
    // Adds a point at the spot; its ID.
    int64_t Add(EKMarkerCacheBuilder& builder)
    {
        // The test still owns the point after adding it. The builder writes the new ID into the
        // feature, which is why it can be read back here.
        std::unique_ptr<EKFeature> point(ScTest::MakePointFeature(kLon, kLat));
        builder.AddFeatureToCache(point.get());
        return point->GetID();
    }
    EKString TileAt(int level) const
    {
        // The row comes from the latitude and the column from the longitude, by the same index
        // function.
        return Tile("c.gft", level, ScTest::GridIndex(kLat, level), ScTest::GridIndex(kLon, level));
    }
    // A tile that claims count features (none stored).
    void Prefill(int level, const char* count)
    {
        // Opening a QFile for writing does not create missing folders, so the tile's folder is
        // made first.
        ASSERT_TRUE(EKFile::MkDir(EKFile::GetDir(TileAt(level))));
        QFile file(QString::fromStdString(TileAt(level).Str()));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(count ? QByteArray("<Features><Count>") + count + "</Count></Features>" : "<Features/>");
    }
    // Features stored in the tile (not its Count).
    int Stored(const EKString& tile) const
    {
        // Parses the features themselves, so a tile written by Prefill gives 0 whatever count it
        // claims.
        EKFeatureList list;
        EKTileFeatureParser::ReadTileXML(tile, list);
        return list.GetCount();
    }
};

TEST_F(MarkerCacheBuilder, PointsSpillIntoFinerLevels)
{
    auto builder = Open(3, 5, 10);
    // The limit is 10, so points 1 to 10 fill the tile of level 3 and the eleventh goes to level
    // 4. Level 5 is not needed and gets no file.
    for (int i = 0; i < 11; ++i)
        EXPECT_EQ(i + 1, Add(*builder));
    EXPECT_EQ(10, ScTest::TileCount(TileAt(3)));
    EXPECT_EQ(1, ScTest::TileCount(TileAt(4)));
    EXPECT_FALSE(EKFile::IsExist(TileAt(5)));
    ASSERT_TRUE(builder->SaveCacheInfo());
    // The highest ID given out is saved with the cache, here that of the eleventh point.
    EXPECT_STREQ("11", ScTest::ElementText(PathOf("c.gft"), {"MaxID"}).Cstr());
    EXPECT_STREQ("2", ScTest::ElementText(PathOf("c.gft"), {"Levels", "Count"}).Cstr());
}

TEST_F(MarkerCacheBuilder, FullLevelsGiveTheLeastFilledTileOrNone)
{
    // The limit is 3 in these cases. Counts of 5, 3 and 4 make each level full, so the point goes
    // to level 4 as the least filled, or is dropped if skipping is on. A missing or unreadable
    // count is taken as 0, which leaves room even with skipping on.
    const struct
    {
        const char* what;
        const char* counts[3]; // levels 3, 4, 5
        bool skip;
        int level; // 0: dropped
    } cases[] = {
        {"least filled", {"5", "3", "4"}, false, 4},
        {"tie goes to the coarser", {"3", "3", "4"}, false, 3},
        {"skip when full", {"5", "3", "4"}, true, 0},
        {"a tile without Count is empty", {"5", nullptr, "4"}, true, 4},
        {"damaged Count text", {"x", "9", "9"}, true, 3},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Tiles of the previous case would count in the next one. The folder goes too, so it is
        // made again under the same path.
        QDir(m_dir.path()).removeRecursively();
        QDir().mkpath(m_dir.path());
        for (int level = 3; level <= 5; ++level)
            Prefill(level, c.counts[level - 3]);
        auto builder = Open(3, 5, 3);
        builder->SetSkipWhenFill(c.skip);
        // An ID is given out even if the point is then dropped.
        EXPECT_EQ(1, Add(*builder));
        // With an expected level of 0 no level matches, so the three tiles must all stay without a
        // stored feature.
        for (int level = 3; level <= 5; ++level)
            EXPECT_EQ(level == c.level ? 1 : 0, Stored(TileAt(level))) << level;
    }
}

TEST_F(MarkerCacheBuilder, LevelsLeftUnsetOrNoLimit)
{
    {
        // The begin level lies above the end level, so there is no level to walk. The point then
        // goes to the single tile of level 0.
        auto builder = Open(100, -1, 10);
        EXPECT_EQ(1, Add(*builder));
        EXPECT_EQ(1, ScTest::TileCount(Tile("c.gft", 0, 0, 0)));
        builder->SetSkipWhenFill(true);
        // With skipping on, that fallback is gone: the point gets ID 2 but the tile still holds
        // one feature.
        EXPECT_EQ(2, Add(*builder));
        EXPECT_EQ(1, ScTest::TileCount(Tile("c.gft", 0, 0, 0)));
    }
    QDir(m_dir.path()).removeRecursively();
    QDir().mkpath(m_dir.path());
    // A limit of 0 puts no cap on a tile. The points go straight to the end level, and the begin
    // level gets no file.
    auto builder = Open(3, 5, 0);
    for (int i = 0; i < 12; ++i)
        Add(*builder);
    EXPECT_EQ(12, ScTest::TileCount(TileAt(5)));
    EXPECT_FALSE(EKFile::IsExist(TileAt(3)));
}

TEST_F(MarkerCacheBuilder, FineLevelsUseTheExactGridAndOtherGeometriesAreIgnored)
{
    auto builder = Open(12, 12, 10);
    auto* line = new EKGeoPolyline3D();
    EKFeature polyline;
    polyline.SetGeometryDirectly(line);
    builder->AddFeatureToCache(&polyline);
    // The ignored line keeps ID 0 and uses up none, since the point added next gets ID 1.
    EXPECT_EQ(0, polyline.GetID());
    EXPECT_EQ(1, Add(*builder));
    EXPECT_EQ(1, ScTest::TileCount(TileAt(12)));

    EKMarkerCacheBuilder closed;
    std::unique_ptr<EKFeature> point(ScTest::MakePointFeature(kLon, kLat));
    // This builder has no open cache, so the point is refused and gets no ID.
    closed.AddFeatureToCache(point.get());
    EXPECT_EQ(0, point->GetID());
}

} // namespace
