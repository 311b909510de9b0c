// The Baidu, Google and NASA tile-cache accessors over tiles and descriptions written here.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <cstring>

#include "accessorfixtures.h"
#include "ekbaiducaheimageaccessor.h"
#include "ekgooglecaheimageaccessor.h"
#include "eknasacaheimageaccessor.h"

using namespace EKC;
using PyramidTest::PngTile;
using ScTest::Canvas;
using ScTest::Ek;
using ScTest::HasColour;
using ScTest::PixelAt;
using ScTest::WriteFileAt;

namespace {

// Checks how three tile-cache accessors turn a level and a geographic window into cache file names
// and samples. Most tests write a single solid-colour tile at the path the numbering should give,
// call GetImageData with the window as north, south, west, east, and compare pixels and
// m_bHasData. A wrong row or column finds no file, so the colour alone proves the mapping. Samples
// include both ends of the window, and sample row 0 is the southern edge.
class ScAccessorCache : public testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
    QString Path(const QString& name) const { return m_dir.filePath(name); }
    QString Root() const { return m_dir.path(); }

    // A NASA description: 512-pixel tiles, 36° at level 0, range 100–110°E, 20–30°N.
    QString WriteDescription(const QString& localPath, const QString& fileSize = "512")
    {
        const QString xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<DataDefine>\n"
                            "<Name>nasa test</Name><FileSize>" +
                            fileSize +
                            "</FileSize><FileExt>png</FileExt>\n"
                            "<LocalPath>" +
                            localPath +
                            "</LocalPath><NetPath>unused</NetPath><L0LatDeg>36</L0LatDeg><L0LonDeg>36</L0LonDeg>\n"
                            "<Range><west>100</west><east>110</east><south>20</south><north>30</north>"
                            "<levelBegin>0</levelBegin><levelEnd>5</levelEnd></Range>\n</DataDefine>\n";
        // The description lies in a subfolder, so a test can tell whether a relative LocalPath is
        // resolved against the description's own folder or against something else.
        const QString path = Path("cache/nasa.xml");
        const QByteArray bytes = xml.toUtf8();
        WriteFileAt(path, PyramidTest::Bytes(bytes.begin(), bytes.end()));
        return path;
    }

    QTemporaryDir m_dir;
};

} // namespace

TEST_F(ScAccessorCache, BaiduNumbersTilesFromTheEquatorAndPrimeMeridian)
{
    // A window about 0.001° south and west of the origin falls in row -1 and column -1. The sign
    // stays in the folder and file names.
    ASSERT_TRUE(WriteFileAt(Path("18/-0001/-0001_-0001.jpeg"), PngTile(200, 10, 30)));
    EKBaiduCaheImageAccessor accessor;
    accessor.SetCachePath(Ek(Root()));
    EKImageData image = Canvas(2);
    ASSERT_TRUE(accessor.GetImageData(&image, 18, -0.0009, -0.0011, -0.0011, -0.0009, 2, false));
    EXPECT_EQ(1, image.m_bHasData);
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j)
            EXPECT_TRUE(HasColour(PixelAt(image, i, j), 200, 10, 30)) << i << ", " << j;

    // Level 19 has no tile: its parent at 18 (row and column −1 halved toward zero is 0) is
    // not there either, so nothing is found.
    ASSERT_TRUE(accessor.GetImageData(&image, 19, -0.0009, -0.0011, -0.0011, -0.0009, 2, true));
    EXPECT_EQ(0, image.m_bHasData);
    // The image still held the colour of the first call, so a zero here shows that samples without
    // a tile are cleared and not left as they were.
    EXPECT_EQ(0, PixelAt(image, 0, 0)[2]);
}

TEST_F(ScAccessorCache, GoogleCountsFileRowsFromTheNorth)
{
    // Level 1 has two rows and two columns. Latitude 45° is in the northern half, file row 0, and
    // longitude 90° in the eastern half, column 1.
    ASSERT_TRUE(WriteFileAt(Path("1/0000/0000_0001.jpeg"), PngTile(10, 220, 40)));
    EKGoogleCaheImageAccessor accessor;
    accessor.SetCachePath(Ek(Root()));
    EKImageData image = Canvas(2);
    ASSERT_TRUE(accessor.GetImageData(&image, 1, 45.5, 44.5, 89.5, 90.5, 2, false));
    EXPECT_EQ(1, image.m_bHasData);
    EXPECT_TRUE(HasColour(PixelAt(image, 0, 0), 10, 220, 40));
    EXPECT_TRUE(HasColour(PixelAt(image, 1, 1), 10, 220, 40));

    // Level 2 comes from the level-1 parent, with the has-data flag off.
    ASSERT_TRUE(accessor.GetImageData(&image, 2, 45.5, 44.5, 89.5, 90.5, 2, true));
    // A borrowed parent tile fills the pixels, yet the flag stays 0, so callers can tell it from
    // data of the requested level.
    EXPECT_EQ(0, image.m_bHasData);
    EXPECT_TRUE(HasColour(PixelAt(image, 1, 1), 10, 220, 40));
}

TEST_F(ScAccessorCache, GoogleLongitude180IsTheLastColumn)
{
    // Latitude 10° at level 2 lies in row 2 from the south, row 1 from the north.
    ASSERT_TRUE(WriteFileAt(Path("2/0001/0001_0003.jpeg"), PngTile(90, 90, 250)));
    EKGoogleCaheImageAccessor accessor;
    accessor.SetCachePath(Ek(Root()));
    EKImageData image = Canvas(2);
    // Columns at level 2 are 90° wide, so 180° computes to (180 + 180) / 90 = 4, one past the last
    // column, 3, and has to be pulled back to it.
    ASSERT_TRUE(accessor.GetImageData(&image, 2, 11.0, 10.0, 179.0, 180.0, 2, false));
    EXPECT_TRUE(HasColour(PixelAt(image, 0, 1), 90, 90, 250));
    EXPECT_TRUE(HasColour(PixelAt(image, 1, 0), 90, 90, 250));
}

TEST_F(ScAccessorCache, PolarRowsTakeTheirFillWithoutTiles)
{
    struct Case
    {
        const char* name;
        EKImageAccessor* accessor;
    };
    // Neither accessor gets a cache path, so any colour in the images comes from the polar fill.
    EKBaiduCaheImageAccessor baidu;
    EKGoogleCaheImageAccessor google;
    const Case cases[] = {{"baidu", &baidu}, {"google", &google}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The fill ignores the restriction.
        c.accessor->SetUseRestrictedRegion(true);
        // A region near the equator, far from both windows; if the restriction applied to the
        // fill, the polar rows would stay empty.
        c.accessor->SetRestrictedRegion(EKRect2d(50, 1, 51, 0));
        EKImageData north = Canvas(3, EKPF_BYTE_BGRA);
        // Three samples over 2° put the rows at 84°, 85° and 86°.
        ASSERT_TRUE(c.accessor->GetImageData(&north, 3, 86.0, 84.0, 0.0, 2.0, 3, true));
        const unsigned char polar[4] = {0x63, 0x30, 0x21, 0xFF};
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
            {
                const unsigned char* p = PixelAt(north, i, j);
                if (i == 2) // 86° (85° stays below the limit of 85.0511°)
                    EXPECT_EQ(0, std::memcmp(p, polar, 4)) << i << ", " << j;
                else
                    EXPECT_EQ(0, p[0] | p[1] | p[2] | p[3]) << i << ", " << j;
            }
        EKImageData south = Canvas(3);
        ASSERT_TRUE(c.accessor->GetImageData(&south, 3, -84.0, -86.0, 0.0, 2.0, 3, true));
        // The rows are now -86°, -85° and -84°, so only row 0 is past the limit. The southern fill
        // is white, unlike the northern one.
        EXPECT_EQ(0xFF, PixelAt(south, 0, 1)[0]);
        EXPECT_EQ(0xFF, PixelAt(south, 0, 1)[2]);
        EXPECT_EQ(0, PixelAt(south, 1, 1)[0]);
    }
}

TEST_F(ScAccessorCache, NasaReadsItsDescriptionAndMapsLevels)
{
    // Level 5 sampled 256 wide maps to cache level 2: tiles of 9°, (100–104°E, 20–24°N) lies in
    // column 31, row 12.
    ASSERT_TRUE(WriteFileAt(Path("cache/tiles/2/0012/0012_0031.png"), PngTile(60, 120, 180)));
    EKNasaCaheImageAccessor accessor;
    accessor.OpenDataset(Ek(WriteDescription("./tiles/")));
    EXPECT_EQ(EKString("nasa test"), accessor.GetName());
    EXPECT_EQ(512, accessor.GetFileSize());
    EXPECT_DOUBLE_EQ(36.0, accessor.GetL0TileSize());
    EXPECT_EQ(EKRect2d(100, 30, 110, 20), accessor.GetBounds());
    // The "./" is dropped and the rest is appended to the folder of the description.
    EXPECT_EQ(Ek(Path("cache/tiles/")), accessor.GetCachePath());
    EXPECT_EQ(2, accessor.MapLevel(5, 256));
    // A request coarser than the cache's first level gets level 0, not a negative one.
    EXPECT_EQ(0, accessor.MapLevel(1, 256));

    EKImageData image = Canvas(256);
    ASSERT_TRUE(accessor.GetImageData(&image, 5, 24.0, 20.0, 100.0, 104.0, 256, false));
    EXPECT_EQ(1, image.m_bHasData);
    EXPECT_TRUE(HasColour(PixelAt(image, 0, 0), 60, 120, 180));
    EXPECT_TRUE(HasColour(PixelAt(image, 255, 255), 60, 120, 180));
}

TEST_F(ScAccessorCache, NasaSamplesOutsideItsRangeStayWhite)
{
    // Column 32 starts at 32 × 9 - 180 = 108°E and ends at 117°E, so the tile itself has data past
    // the range's eastern edge.
    ASSERT_TRUE(WriteFileAt(Path("cache/2/0012/0012_0032.png"), PngTile(60, 120, 180)));
    EKNasaCaheImageAccessor accessor;
    accessor.OpenDataset(Ek(WriteDescription("")));
    EXPECT_EQ(Ek(Path("cache/")), accessor.GetCachePath());
    // 108–112°E: the tile covers it all, the range ends at 110°E, between samples 127 and 128.
    EKImageData image = Canvas(256);
    ASSERT_TRUE(accessor.GetImageData(&image, 5, 24.0, 20.0, 108.0, 112.0, 256, false));
    // Samples are 4 / 255° apart: number 127 lies at about 109.992°E and number 128 at about
    // 110.008°E. The neighbours pin the cut to one sample.
    for (int j : {0, 127, 128, 255})
    {
        const unsigned char* p = PixelAt(image, 100, j);
        if (j <= 127)
            EXPECT_TRUE(HasColour(p, 60, 120, 180)) << j;
        else
            EXPECT_TRUE(p[0] == 0xFF && p[1] == 0xFF && p[2] == 0xFF) << j;
    }
}

TEST_F(ScAccessorCache, NasaWithoutTileSizeOrUnreadableDescriptionAnswersFalse)
{
    // The tile size is 0 in three ways: no description opened, a file that cannot be read, and a
    // FileSize of 0. GetImageData must answer false before it computes with that size.
    EKNasaCaheImageAccessor accessor;
    EKImageData image = Canvas(4);
    EXPECT_FALSE(accessor.GetImageData(&image, 5, 24.0, 20.0, 100.0, 104.0, 4, false));
    accessor.OpenDataset(Ek(Path("missing.xml")));
    EXPECT_EQ(0, accessor.GetFileSize());
    accessor.OpenDataset(Ek(WriteDescription("", "0")));
    EXPECT_FALSE(accessor.GetImageData(&image, 5, 24.0, 20.0, 100.0, 104.0, 4, false));
}
