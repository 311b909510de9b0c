// Terrain cache → pyramid → cache: bags come back byte for byte, and the unpacker's folders,
// failures and level limits.
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QTemporaryDir>

#include <memory>

#include "ekterrainaccessorfile.h"
#include "ekterraincachetopyramid.h"
#include "ekterrainconverter.h"
#include "ekterrainpyramidtocache.h"
#include "terraincachefixtures.h"
#include "zrpwriter.h"

using namespace EKC;

namespace {

// Paths relative to the root, sorted, so that the lists of two folders compare directly whatever
// order the file system gives. Hidden files are included so that leftovers cannot go unnoticed.
QStringList Files(const QString& root, const QString& filter)
{
    QStringList files;
    QDirIterator it(root, {filter}, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(root).relativeFilePath(it.next());
    files.sort();
    return files;
}

class TerrainCacheRoundTrip : public ::testing::Test
{
protected:
    QString Path(const QString& relative) const { return m_dir.path() + "/" + relative; }

    QTemporaryDir m_dir;
};

// Converts a small source into cache "a", packs it into dem.zrp and unpacks that into cache "b".
// Each stage reads what the one before wrote, so they have to run in this order.
TEST_F(TerrainCacheRoundTrip, BagsComeBackByteForByte)
{
    ASSERT_TRUE(QDir().mkpath(Path("src")) && QDir().mkpath(Path("a")) && QDir().mkpath(Path("b")));
    const QString description = ScTest::WriteSourceFolder(Path("src"));
    EKTerrainConverter converter;
    auto* source = new EKTerrainAccessorFile;
    ASSERT_TRUE(source->OpenDataset(ScTest::Ek(description)));
    // The source is handed over opened and is not deleted here.
    converter.AddTerrainAccessor(source);
    converter.SetSavePath(ScTest::Ek(Path("a")));
    converter.SetDestDataName("dem");
    converter.SetScale(10.0f);
    // EKRect2d takes left, top, right, bottom, while SetConvertRange below takes west, south,
    // east, north. Both describe 99 to 103.5 east and 18 to 22.5 north.
    converter.SetConverRange(EKRect2d(99.0, 22.5, 103.5, 18.0));
    converter.SetDestBeginLevel(8);
    converter.SetDestEndLevel(9);
    ASSERT_TRUE(converter.Convert());
    // A bag the cache lacks becomes a zero entry, and no file on the way back.
    ASSERT_TRUE(QFile::remove(Path("a/8/36/50.gttz")));

    EKTerrainCacheToPyramid packer;
    ASSERT_TRUE(packer.LoadGTT(ScTest::Ek(Path("a/dem.gtt"))));
    packer.SetSavePath(ScTest::Ek(Path("dem.zrp")));
    ASSERT_TRUE(packer.Convert());

    EKTerrainPyramidToCache unpacker;
    unpacker.SetSrcPath(ScTest::Ek(Path("dem.zrp")));
    unpacker.SetSavePath(ScTest::Ek(Path("b/dem.gtt")));
    // The same range and levels as the conversion, so every stored bag is asked for.
    unpacker.SetConvertRange(99.0, 18.0, 103.5, 22.5, 8, 9);
    ASSERT_TRUE(unpacker.Convert());

    const QStringList bags = Files(Path("a"), "*.gttz");
    // The converter wrote ten bags and one was removed. The fixed count keeps the comparison below
    // from passing on two empty lists.
    ASSERT_EQ(9, bags.size());
    // Equal name lists come first; the loop over one of them then covers both folders.
    EXPECT_EQ(bags, Files(Path("b"), "*.gttz"));
    for (const QString& bag : bags)
        EXPECT_EQ(ScTest::ReadBytes(Path("a/" + bag)), ScTest::ReadBytes(Path("b/" + bag))) << bag.toStdString();
    EXPECT_TRUE(QFile::exists(Path("b/dem.gtt")));
    // No temporary names left beside the bags.
    EXPECT_EQ(bags, Files(Path("b"), "*").filter(QRegExp("/")));
}

TEST_F(TerrainCacheRoundTrip, RowFoldersForTheWholeRangeAndFilesOnlyWhereBagsAre)
{
    const EKRect2d globe(-180, 90, 180, -90);
    PyramidTest::ZrpWriter writer(EKTFT_ZBZ, 1, 1, globe, 3, 3);
    writer.Header().SetTileSampleSize(33);
    // The writer asks for each bag's bytes. Only row 5 gets a bag, of constant height 7; the other
    // rows answer no bytes and so have nothing to unpack.
    ASSERT_TRUE(writer.Write(Path("dem.zrp").toStdString(), [](int level, int row, int col) {
        return row == 5 ? PyramidTest::TerrainBag(level, row, col, 1, 1, 1.0f,
                                                  [](int, int, int, int, int) { return 7.0; })
                        : PyramidTest::Bytes();
    }));
    ASSERT_TRUE(QDir().mkpath(Path("b")));
    EKTerrainPyramidToCache unpacker;
    unpacker.SetSrcPath(ScTest::Ek(Path("dem.zrp")));
    unpacker.SetSavePath(ScTest::Ek(Path("b/dem.gtt")));
    // Levels beyond the pyramid's own are left out.
    unpacker.SetConvertRange(-180, -90, 180, 90, 0, 12);
    ASSERT_TRUE(unpacker.Convert());
    EXPECT_EQ(QStringList({"3", "dem.gtt"}), ScTest::Entries(Path("b")));
    // Rows of latitudes −90…90 at 45°: 2 to 6.
    EXPECT_EQ(QStringList({"2", "3", "4", "5", "6"}), ScTest::Entries(Path("b/3")));
    QStringList files = Files(Path("b/3"), "*");
    // Longitudes −180 to 180 at 45° give columns 0 to 8, as 180° itself opens column 8: (180 +
    // 180) / 45 = 8. One row of nine bags.
    EXPECT_EQ(9, files.size());
    for (const QString& file : files)
        EXPECT_TRUE(file.startsWith("5/")) << file.toStdString();
}

TEST_F(TerrainCacheRoundTrip, PyramidThatDoesNotOpenWritesNothing)
{
    ASSERT_TRUE(ScTest::WriteText(Path("bad.zrp"), "not a pyramid"));
    EKTerrainPyramidToCache unpacker;
    unpacker.SetSrcPath(ScTest::Ek(Path("bad.zrp")));
    unpacker.SetSavePath(ScTest::Ek(Path("dem.gtt")));
    EXPECT_FALSE(unpacker.Convert());
    // Neither the description nor a level folder appears, so the pyramid is checked before
    // anything is written.
    EXPECT_EQ(QStringList({"bad.zrp"}), ScTest::Entries(m_dir.path()));
}

} // namespace
