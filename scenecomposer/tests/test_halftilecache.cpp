// The half-tile cache: 21 tiles in memory, the rest in files that Load reads back.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <memory>

#include "ekhalfrastercache.h"
#include "ekhalftilerasterdata.h"
#include "ekimagedata.h"
#include "ekterraindata.h"
#include "scenecomposerfixtures.h"

using namespace EKC;

namespace {

// Fills an EKHalfRasterCache with small image tiles and follows them into memory, out to temporary
// files and back, then saves and loads single tiles without a cache. Byte i of a tile made here is
// i + row + col, cut to eight bits, so reloaded pixels can be checked by arithmetic. A tile that
// lives in a file is found without its pixels, and Load has to be called before they are read.
EKHalfTileImageData* ImageTile(int row, int col)
{
    auto* tile = new EKHalfTileImageData;
    tile->m_nRow = row;
    tile->m_nCol = col;
    tile->m_pImage.reset(new EKImageData(4, 4, EKPF_BYTE_BGRA));
    tile->m_pImage->CreateData();
    for (unsigned i = 0; i < tile->m_pImage->GetSize(); ++i)
        tile->m_pImage->GetData()[i] = (unsigned char)(i + row + col);
    return tile;
}

// A cache spilling into a temporary folder.
class ScCoreHalfTileCache : public testing::Test
{
protected:
    // The folder has to be known before the first Add that overflows the memory part, so it is set
    // here for each test.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        cache.SetTempDataDir(ScTest::Ek(dir.path() + "/"));
    }

    // Declared before the cache, so it is destroyed after it and the folder still exists while the
    // cache is torn down.
    QTemporaryDir dir;
    EKHalfRasterCache cache;
};

} // namespace

TEST_F(ScCoreHalfTileCache, TheTwentySecondTileGoesToAFile)
{
    for (int i = 0; i < 22; ++i)
        cache.Add(ImageTile(i, 100 + i));
    // Tiles 0 to 20 stay in memory. The last one, row 21 and column 121, overflows, and its file
    // name carries both numbers.
    EXPECT_EQ(ScTest::Entries(dir.path()), QStringList{"r21_c121_half.tmp"});

    EKHalfTileRasterData* found = nullptr;
    // Find returns 3 for a tile held in a file, 2 for one in memory, and 0 with a null pointer
    // when there is no such tile.
    EXPECT_EQ(cache.Find(found, 21, 121), 3);
    ASSERT_NE(found, nullptr);
    auto* image = static_cast<EKHalfTileImageData*>(found);
    EXPECT_FALSE(image->m_pImage->HasPixels());
    ASSERT_TRUE(image->Load());
    EXPECT_EQ(image->m_pImage->GetData()[5], (unsigned char)(5 + 21 + 121));
    for (int i = 0; i < 21; ++i)
        EXPECT_EQ(cache.Find(found, i, 100 + i), 2);
    EXPECT_EQ(cache.Find(found, 50, 50), 0);
    EXPECT_EQ(found, nullptr);

    // The range is asked for after this call has worked it out from the tiles. Both ends are
    // inclusive, and the tile in the file counts too: its row 21 is the end.
    cache.CalcHalfRowRange();
    EXPECT_EQ(cache.GetBeginHalfRow(), 0);
    EXPECT_EQ(cache.GetEndHalfRow(), 21);
    EXPECT_TRUE(cache.IsInHalfRowRange(21));
    EXPECT_FALSE(cache.IsInHalfRowRange(22));
}

TEST_F(ScCoreHalfTileCache, RemoveDeletesTheFileAndLoadOfAMissingFileFails)
{
    for (int i = 0; i < 23; ++i)
        cache.Add(ImageTile(i, 0));
    // Twenty-three tiles are two more than memory takes, so rows 21 and 22 are in files.
    ASSERT_EQ(ScTest::Entries(dir.path()).size(), 2);
    // Row 0 is in memory and has no file to delete, so the call reports false.
    EXPECT_FALSE(cache.RemoveHalfImgFile(0, 0));
    EXPECT_TRUE(cache.Remove(21, 0));
    EXPECT_EQ(ScTest::Entries(dir.path()), QStringList{"r22_c0_half.tmp"});
    EXPECT_FALSE(cache.Remove(21, 0));

    // A tile whose file went missing is not handed on as filled.
    EKHalfTileRasterData* found = nullptr;
    // The lookup comes before the file is deleted, so it is Load that meets the missing file.
    ASSERT_EQ(cache.Find(found, 22, 0), 3);
    ASSERT_TRUE(QFile::remove(dir.filePath("r22_c0_half.tmp")));
    auto* image = static_cast<EKHalfTileImageData*>(found);
    EXPECT_FALSE(image->Load());
    EXPECT_FALSE(image->m_pImage->HasPixels());

    cache.RemoveAll();
    cache.CalcHalfRowRange();
    EXPECT_EQ(cache.GetBeginHalfRow(), -1);
    EXPECT_EQ(cache.GetEndHalfRow(), -1);
    // An empty cache has the range -1 to -1, and with inclusive ends the row -1 counts as inside
    // it.
    EXPECT_TRUE(cache.IsInHalfRowRange(-1));
}

TEST_F(ScCoreHalfTileCache, SaveAndLoadRoundTrip)
{
    {
        std::unique_ptr<EKHalfTileImageData> tile(ImageTile(3, 4));
        // A copy is needed because Save releases the pixels.
        const std::vector<unsigned char> before(tile->m_pImage->GetData(),
                                                tile->m_pImage->GetData() + tile->m_pImage->GetSize());
        // Outside a cache nothing has named the file, so the test does it before Save.
        tile->m_strTempFile = ScTest::Ek(dir.filePath("image.tmp"));
        ASSERT_TRUE(tile->Save());
        EXPECT_FALSE(tile->m_pImage->HasPixels());
        // The image object and its size survive Save; just the pixels go.
        EXPECT_EQ(tile->m_pImage->GetWidth(), 4);
        ASSERT_TRUE(tile->Load());
        EXPECT_EQ(std::vector<unsigned char>(tile->m_pImage->GetData(),
                                             tile->m_pImage->GetData() + tile->m_pImage->GetSize()),
                  before);
    }
    // The tile took its file with it.
    EXPECT_FALSE(QFile::exists(dir.filePath("image.tmp")));

    EKHalfTileTerrainData terrain;
    terrain.m_pTerrain.reset(new EKTerrainData(5, 3, EKRDF_FLOAT32));
    terrain.m_pTerrain->CreateData();
    // Row 2, column 4 is the last cell of the 5 by 3 grid. The value 123.5 is exact in a 32-bit
    // float, so the comparison after loading can be exact.
    terrain.m_pTerrain->SetValue(2, 4, 123.5);
    terrain.m_strTempFile = ScTest::Ek(dir.filePath("terrain.tmp"));
    ASSERT_TRUE(terrain.Save());
    EXPECT_FALSE(terrain.m_pTerrain->HasData());
    ASSERT_TRUE(terrain.Load());
    EXPECT_DOUBLE_EQ(terrain.m_pTerrain->GetValue(2, 4), 123.5);

    // A file of the wrong size is not taken.
    terrain.m_pTerrain.reset(new EKTerrainData(6, 3, EKRDF_FLOAT32));
    // Six columns by three rows of floats need 72 bytes, while the saved grid had 5 * 3 * 4 = 60.
    EXPECT_FALSE(terrain.Load());

    EKHalfTileRasterData plain;
    plain.InitExistArray(0);
    EXPECT_EQ(plain.m_nExistSize, 0);
    plain.InitExistArray(10);
    EXPECT_EQ(plain.m_nExistSize, 10);
    // Index 9 is the last of the ten entries, which start out as zero.
    EXPECT_EQ(plain.m_pExist[9], 0);
}
