// Image accessors resampled into a tile folder of the system's layout with its ".git".
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <memory>
#include <vector>

#include "ekfile.h"
#include "ekimagecacheconverter.h"
#include "ekimagedata.h"
#include "ekimgutility.h"
#include "ekmarkup.h"
#include "ekzrpimageaccessor.h"
#include "scenecomposerfixtures.h"
#include "zrpfixtures.h"

using namespace EKC;

namespace {

// Writes a small zrp pyramid of coloured tiles, feeds it through an EKZRPImageAccessor to an
// EKImageCacheConverter and inspects the folder that results: the cache.git description, the
// tiles, their transparency and the folders of the levels. The red of a tile is fixed, while green
// and blue carry its row and column. A progress callback records the reported fractions and can
// cancel the run from inside. Rectangles are given as west, north, east, south.
const EKRect2d kPyramidBounds(90, 40, 120, 10);
// Lies ten degrees inside the pyramid on each side, so the converted area is fully covered by
// source tiles.
const EKRect2d kRange(100, 30, 110, 20);

struct Progress
{
    EKImageCacheConverter* converter = nullptr;
    // Counted from 1; the default of -1 matches no call, so the run is then not cancelled.
    int cancelAtCall = -1;
    std::vector<double> fractions;
};

// The converter passes the user number back unchanged, and here it is the address of a Progress
// that must outlive Convert. The fraction is stored before the cancel test, so the call that
// cancels is counted too.
void OnProgress(int64_t user, double fraction, const EKString&)
{
    auto* p = reinterpret_cast<Progress*>(user);
    p->fractions.push_back(fraction);
    if (int(p->fractions.size()) == p->cancelAtCall)
        p->converter->SetEscape(1);
}

class ScCacheConverter : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_pyramid = m_dir.filePath("src.zrp");
        // The pyramid holds levels 2 to 5, so a conversion to level 6 asks for more detail than it
        // has.
        auto writer = ScTest::LatLonWriter(EKTFT_PNG, kPyramidBounds, 2, 5);
        ASSERT_TRUE(writer.Write(m_pyramid.toStdString(), [](int level, int row, int col) {
            return ScTest::ColourTile(EKTFT_PNG, level, row, col);
        }));
        m_save = m_dir.filePath("cache");
        // Convert does not create the save folder, so it must exist beforehand.
        ASSERT_TRUE(QDir().mkpath(m_save));
    }

    // Applies the settings the tests share, with 32 pixel tiles and kRange as the area. The
    // extension is given without a dot. A test that needs another value sets it again after this
    // call.
    void Configure(EKImageCacheConverter& converter, const char* ext, int begin, int end, bool restrict)
    {
        converter.SetSavePath(ScTest::Ek(m_save));
        converter.SetDataName("cache");
        converter.SetDataVersion("3.1");
        converter.SetFileExt(ext);
        converter.SetSampleSize(32);
        converter.SetBeginLevel(begin);
        converter.SetEndLevel(end);
        converter.SetConverRange(kRange);
        converter.SetUseRestrictedRegion(restrict);
        auto* accessor = new EKZRPImageAccessor;
        accessor->SetDataPath(ScTest::Ek(m_pyramid));
        converter.AddImageAccessor(accessor);
    }

    // Unlike a padded layout, rows and columns are plain numbers here, as in 5/17/24.jpeg. The
    // result is null when the file cannot be loaded.
    std::unique_ptr<EKImageData> Tile(int level, int row, int col, const char* ext) const
    {
        const QString path = QString("%1/%2/%3/%4.%5").arg(m_save).arg(level).arg(row).arg(col).arg(ext);
        return std::unique_ptr<EKImageData>(EKImgUtility::LoadImageData(ScTest::Ek(path)));
    }

    QTemporaryDir m_dir;
    QString m_pyramid;
    QString m_save;
};

// Image rows count from the south, and the bytes of a pixel are B, G, R and, in four-byte images,
// alpha.
const unsigned char* Pixel(const EKImageData& image, int row, int col)
{
    return image.GetData() + size_t(row) * image.GetWidthBytes() + size_t(col) * image.GetPixelSize();
}

} // namespace

TEST_F(ScCacheConverter, WritesTheDescriptionAndTheTilesOfItsOwnLevels)
{
    EKImageCacheConverter converter;
    Configure(converter, "jpeg", 5, 6, false);
    converter.Convert();

    EKMarkup xml;
    ASSERT_TRUE(xml.Load(ScTest::Ek(m_save + "/cache.git")));
    ASSERT_TRUE(xml.FindElem("DataDefine"));
    xml.IntoElem();
    std::vector<std::pair<std::string, std::string>> elements;
    while (xml.FindElem())
    {
        elements.emplace_back(xml.GetTagName().Str(), xml.GetData().Str());
        if (xml.GetTagName() == EKString("Range"))
        {
            xml.IntoElem();
            while (xml.FindElem())
                elements.emplace_back(xml.GetTagName().Str(), xml.GetData().Str());
            // Stepping back out lets the outer loop go on with the elements after Range.
            xml.OutOfElem();
        }
    }
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"Name", "cache"},          {"Version", "3.1"},        {"FileSize", "32"},         {"LocalPath", "./"},
        {"NetPath", " "},           {"FileExt", "jpeg"},       {"Range", ""},              {"west", "100.000000"},
        {"east", "110.000000"},     {"south", "20.000000"},    {"north", "30.000000"},     {"levelBegin", "5"},
        {"levelEnd", "6"}};
    // Comparing lists of pairs checks the order of the elements as well as their values.
    EXPECT_EQ(elements, expected);

    // Level 5 tiles are 11.25° wide: rows 17–18 and columns 24–25 meet the range.
    for (int row = 17; row <= 18; ++row)
    {
        // At 360 / 32 = 11.25 degrees a tile, columns run from (100 + 180) / 11.25 = 24.9 to 25.8
        // and rows from (20 + 180) / 11.25 = 17.8 to 18.7. Rows are counted from -180 degrees, not
        // from the south pole.
        for (int col = 24; col <= 25; ++col)
        {
            SCOPED_TRACE(testing::Message() << row << "," << col);
            const auto tile = Tile(5, row, col, "jpeg");
            ASSERT_TRUE(tile);
            const unsigned char* p = Pixel(*tile, 16, 16);
            EXPECT_NEAR(p[2], 200, 8);
            EXPECT_NEAR(p[1], row, 8);
            EXPECT_NEAR(p[0], col, 8);
        }
    }
    // Level 6 is not in the pyramid: its samples come from level 5 and no tile is written.
    EXPECT_TRUE(QDir(m_save + "/6/35").exists());
    // Level 6 tiles are 5.625 degrees wide, so the southern edge of the range falls in row (20 +
    // 180) / 5.625 = 35. Its folder is made even though it stays empty.
    EXPECT_TRUE(ScTest::Entries(m_save + "/6/35").isEmpty());
    // Nothing but the tiles and the description.
    EXPECT_EQ(ScTest::Entries(m_save + "/5/17"), QStringList({"24.jpeg", "25.jpeg"}));
}

TEST_F(ScCacheConverter, PngTilesAreClippedToTheRangeAndJpegTilesAreNot)
{
    {
        EKImageCacheConverter converter;
        Configure(converter, "png", 5, 5, true);
        converter.Convert();
    }
    // Tile (17, 24) spans 90°–101.25° and 11.25°–22.5°: only its north-east corner is inside.
    const auto tile = Tile(5, 17, 24, "png");
    ASSERT_TRUE(tile);
    // The alpha reads below need four bytes a pixel.
    ASSERT_EQ(tile->GetPixelSize(), 4);
    // The centre of pixel (30, 30) is about 100.7 degrees east and 22.0 degrees north, just inside
    // the corner.
    EXPECT_EQ(Pixel(*tile, 30, 30)[3], 255);
    EXPECT_EQ(Pixel(*tile, 30, 30)[2], 200);
    EXPECT_EQ(Pixel(*tile, 5, 5)[3], 0);
    // Its latitude is inside the range but its longitude is about 97.2 degrees, so the western
    // limit alone makes it transparent.
    EXPECT_EQ(Pixel(*tile, 30, 20)[3], 0);
    for (int row = 17; row <= 18; ++row)
        for (int col = 24; col <= 25; ++col)
        {
            const auto t = Tile(5, row, col, "png");
            ASSERT_TRUE(t);
            // The four tiles all reach beyond the range, so they all need an alpha channel.
            EXPECT_EQ(t->GetPixelSize(), 4);
        }

    EKImageCacheConverter converter;
    // The second run writes to the same folder; the extension keeps its tiles apart from the png
    // ones.
    Configure(converter, "jpeg", 5, 5, true);
    converter.Convert();
    // Tile (18, 25) spans 101.25°–112.5° and 22.5°–33.75°: its south-west part is inside.
    const auto jpeg = Tile(5, 18, 25, "jpeg");
    ASSERT_TRUE(jpeg);
    EXPECT_EQ(jpeg->GetPixelSize(), 3);
    // This pixel is near 104.2 degrees east and 25.5 degrees north, well inside the range, so it
    // must show the source colour.
    EXPECT_NEAR(Pixel(*jpeg, 8, 8)[2], 200, 8);
}

TEST_F(ScCacheConverter, ACancelStopsBeforeTheNextLevelAndReportsNoEnd)
{
    EKImageCacheConverter converter;
    Configure(converter, "jpeg", 2, 5, false);
    Progress progress;
    progress.converter = &converter;
    // Each of levels 2 and 3 holds one tile of the range: the second call is level 3's.
    progress.cancelAtCall = 2;
    converter.SetGetProgressInfoFunc(OnProgress, reinterpret_cast<int64_t>(&progress));
    converter.Convert();
    // Cancelling leaves the folders already made in place.
    EXPECT_TRUE(QDir(m_save + "/3").exists());
    EXPECT_FALSE(QDir(m_save + "/4").exists());
    EXPECT_FALSE(QDir(m_save + "/5").exists());
    // No call follows the cancelling one, so the closing report of 1.0 is missing as well.
    ASSERT_EQ(progress.fractions.size(), 2u);
    for (double f : progress.fractions)
        EXPECT_LT(f, 1.0);
}

TEST_F(ScCacheConverter, AMissingSaveFolderWritesNothing)
{
    EKImageCacheConverter converter;
    Configure(converter, "jpeg", 5, 5, false);
    // Replaces the folder set by Configure with one that was never made.
    converter.SetSavePath(ScTest::Ek(m_dir.filePath("absent")));
    converter.Convert();
    EXPECT_FALSE(QDir(m_dir.filePath("absent")).exists());
}
