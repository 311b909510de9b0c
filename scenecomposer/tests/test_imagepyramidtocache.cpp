// Image pyramids unpacked into tile folders of the system's layout and read back.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>
#include <memory>

#include "ekimagecachetopyramid.h"
#include "ekimagedata.h"
#include "ekimagepyramidtocache.h"
#include "ekimgutility.h"
#include "ekzrpimageaccessor.h"
#include "scenecomposerfixtures.h"
#include "zrpfixtures.h"

using namespace EKC;

namespace {

const EKRect2d kBounds(100, 30, 110, 20);

// Largest difference of any byte of two images of one size and format.
int MaxDifference(const EKImageData& a, const EKImageData& b)
{
    if (a.GetWidth() != b.GetWidth() || a.GetHeight() != b.GetHeight() || a.GetPixelSize() != b.GetPixelSize())
        return 256;
    int worst = 0;
    for (int r = 0; r < a.GetHeight(); ++r)
        for (int i = 0; i < a.GetWidth() * a.GetPixelSize(); ++i)
            worst = std::max(worst, std::abs(int(a.GetData()[r * a.GetWidthBytes() + i]) -
                                             int(b.GetData()[r * b.GetWidthBytes() + i])));
    return worst;
}

class ScCachePyramidToCache : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_zrp = m_dir.filePath("src.zrp");
        // Level 4 leaves out column 13, so one tile of the range has no data.
        auto writer = ScTest::LatLonWriter(EKTFT_PNG, kBounds, 3, 4);
        ASSERT_TRUE(writer.Write(m_zrp.toStdString(), [](int level, int row, int col) {
            if (level == 4 && col == 13)
                return PyramidTest::Bytes();
            return ScTest::ColourTile(EKTFT_PNG, level, row, col);
        }));
        m_git = m_dir.filePath("cache/c.git");
        ASSERT_TRUE(QDir().mkpath(m_dir.filePath("cache")));
    }

    bool Unpack(const char* ext, EKString srcPath = EKString())
    {
        EKImagePyramidToCache unpacker;
        unpacker.SetSrcPath(srcPath.IsEmpty() ? ScTest::Ek(m_zrp) : srcPath);
        unpacker.SetSavePath(ScTest::Ek(m_git));
        unpacker.SetCacheTileFileExt(ext);
        unpacker.SetConvertRange(100, 20, 112, 30, 3, 4);
        return unpacker.Convert();
    }

    QTemporaryDir m_dir;
    QString m_zrp;
    QString m_git;
};

} // namespace

TEST_F(ScCachePyramidToCache, TilesDecodeAsThePyramidsAndTheDescriptionReadsBack)
{
    struct Case
    {
        const char* ext;
        int tolerance;
    };
    for (const Case& c : {Case{"png", 0}, Case{"jpeg", 8}})
    {
        SCOPED_TRACE(c.ext);
        ASSERT_TRUE(Unpack(c.ext));
        EKZRPImageAccessor source;
        source.SetDataPath(ScTest::Ek(m_zrp));
        int compared = 0;
        // Level 3: row 4, column 6; level 4: rows 8–9, columns 12–13.
        const int keys[][3] = {{3, 4, 6}, {4, 8, 12}, {4, 9, 12}, {4, 8, 13}, {4, 9, 13}};
        for (const auto& k : keys)
        {
            const QString path = QString("%1/%2/%3/%4.%5").arg(m_dir.filePath("cache")).arg(k[0]).arg(k[1]).arg(k[2]).arg(c.ext);
            const std::unique_ptr<EKImageData> expected(source.LoadImageData(k[0], k[1], k[2]));
            if (!expected)
            {
                EXPECT_FALSE(QFile::exists(path)) << path.toStdString();
                continue;
            }
            const std::unique_ptr<EKImageData> tile(EKImgUtility::LoadImageData(ScTest::Ek(path)));
            ASSERT_TRUE(tile) << path.toStdString();
            EXPECT_LE(MaxDifference(*tile, *expected), c.tolerance) << path.toStdString();
            ++compared;
        }
        EXPECT_EQ(compared, 3);
        EXPECT_TRUE(QDir(m_dir.filePath("cache/4/9")).exists());

        EKImageCacheToPyramid packer;
        ASSERT_TRUE(packer.LoadGIT(ScTest::Ek(m_git)));
        EXPECT_EQ(packer.GetPyramidHeader().GetTileSampleSize(), 32);
        EXPECT_EQ(packer.GetPyramidHeader().GetEndLevel(), 4);
        EXPECT_EQ(packer.GetCacheTileFileExt(), EKString(c.ext));
    }
}

TEST_F(ScCachePyramidToCache, APyramidThatDoesNotOpenWritesNothing)
{
    EXPECT_FALSE(Unpack("png", ScTest::Ek(m_dir.filePath("missing.zrp"))));
    EXPECT_TRUE(ScTest::Entries(m_dir.filePath("cache")).isEmpty());
}
