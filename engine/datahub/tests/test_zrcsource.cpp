// Online sources (".zrc") opened as imagery and terrain over the loopback tile server.
#include <gtest/gtest.h>

#include <QImage>

#include <cmath>
#include <memory>
#include <vector>

#include "ekdatamanager.h"
#include "ekfile.h"
#include "ekfstream.h"
#include "ekimagedata.h"
#include "ekmath.h"
#include "ekrasterdataset.h"
#include "ekterraindata.h"
#include "ekterraintilebag.h"
#include "enginelog.h"
#include "ekzrcsource.h"
#include "loopbackhttpserver.h"
#include "tempappdata.h"
#include "terrainpacket.h"
#include "zrcfixtures.h"

using namespace EKC;
using ToolkitTestSupport::TileColour;
using ToolkitTestSupport::ZrcFields;

namespace {

EKString Utf8(const QString& text)
{
    return EKString(text.toUtf8().constData());
}

// B, G, R, A of pixel (row from the south, col) of a BGRA image.
QColor PixelAt(const EKImageData& image, int row, int col)
{
    // Rows are GetWidthBytes apart and pixels 4 bytes. QColor takes red first, hence the order 2,
    // 1, 0, 3.
    const unsigned char* p = image.GetData() + size_t(row) * image.GetWidthBytes() + 4 * col;
    return QColor(p[2], p[1], p[0], p[3]);
}

// Gives each test its own data folder and its own server, so that request counts start at zero and
// files of the same name don't collide.
class ZrcSourceTest : public ::testing::Test
{
protected:
    ZrcSourceTest() { ToolkitTestSupport::AddColouredTileRoutes(m_server); }

    // Writes the description into the "layers" folder and returns its full path. The folder
    // matters: relative paths inside the description, such as "../bags" below, start from it.
    EKString Zrc(const QString& name, const ZrcFields& fields)
    {
        const QString path = m_appData.Path() + "/layers/" + name + ".zrc";
        EXPECT_TRUE(ToolkitTestSupport::WriteZrc(path, fields));
        return Utf8(path);
    }

    ZrcFields Xyz() const { return ToolkitTestSupport::XyzFields(m_server.BaseUrl()); }

    // The extension decides what the source serves: "png" opens as imagery, "gett" and "gttz" as
    // terrain.
    ZrcFields System(const QString& fileExt = "png") const
    {
        return ToolkitTestSupport::SystemFields(m_server.BaseUrl(), fileExt);
    }

    TestSupport::TempAppData m_appData;
    TestSupport::LoopbackHttpServer m_server;
};

} // namespace

TEST_F(ZrcSourceTest, WebMercatorTilesAreResampledIntoTheSystemGrid)
{
    EKDataManager manager;
    auto* dataset = dynamic_cast<EKRasterDataset*>(manager.Open(Zrc("xyz", Xyz()), "", EKDataManager::EKOF_IMAGE));
    ASSERT_NE(dataset, nullptr);
    EXPECT_FALSE(dataset->IsTerrain());
    EKRasterSource* source = dataset->GetRasterSource();
    // The Web Mercator square ends near 85.0511°, so the source may not claim the poles.
    EXPECT_LE(source->GetLatLonBounds().top, 85.06);

    // (20°E, 30°N) lies well inside one XYZ tile of level 5 and one system tile of level 5.
    const double lon = 20.0, lat = 30.0;
    int row = 0, col = 0;
    // Level 5 tiles span 11.25°: row (30 + 180) / 11.25 = 18 and column (20 + 180) / 11.25 = 17,
    // both rounded down.
    EKMath::CaclRowCol(row, col, lon, lat, 5);
    EKImageData* pImage = nullptr;
    ASSERT_EQ(source->FetchImageData(pImage, 5, row, col), EKGR_DELIVERED);
    // Takes ownership at once, which also leaves pImage free for the later fetch.
    std::unique_ptr<EKImageData> image(pImage);
    ASSERT_EQ(image->GetWidth(), 256);
    ASSERT_EQ(image->GetPixelFormat(), EKPF_BYTE_BGRA);
    const EKRect2d tile = EKMath::CalcTileBounds(5, row, col);
    // The tile covers 11.25°..22.5° E and 22.5°..33.75° N, so the point falls at px = 8.75 / 11.25
    // × 256 = 199 and py = 7.5 / 11.25 × 256 = 170, counted from the south-west corner.
    const int px = int((lon - tile.left) / tile.Width() * 256), py = int((lat - tile.bottom) / tile.Height() * 256);
    // The projection takes radians, while the tile functions above take degrees.
    const EKPoint2d m = EKMath::LatLon2WebMecator(lon * M_PI / 180, lat * M_PI / 180);
    // XYZ rows count from the north but GetWebMecatorRow counts from the south, so the row is
    // flipped within the 32 rows of level 5: 31 - 18 = 13. The column is 17.
    const int x = EKMath::GetWebMecatorCol(m.x, 5), y = 31 - EKMath::GetWebMecatorRow(m.y, 5);
    EXPECT_EQ(PixelAt(*image, py, px), TileColour(5, x, y));
    // Bounds the cost of resampling: one system tile may only pull in the few XYZ tiles near it.
    EXPECT_LE(m_server.RequestCount(), 8);

    // Beyond the Mercator square there is nothing to fetch.
    m_server.ClearRequests();
    // Row 31 starts at -180 + 31 × 11.25 = 168.75°, far north of the square. The source must know
    // this without asking the server.
    EXPECT_EQ(source->FetchImageData(pImage, 5, 31, 3), EKGR_NOTHING);
    EXPECT_EQ(m_server.RequestCount(), 0);
}

TEST_F(ZrcSourceTest, SystemTilesAreRequestedByRowFromMinus180)
{
    ZrcFields fields = System();
    // Makes level 1 fall below the source's range for the check further down.
    fields.levelBegin = "2";
    const EKString zrc = Zrc("system", fields);
    std::unique_ptr<EKRasterSource> source(EKRasterDataset::OpenSource(zrc, EKRasterDataset::EKRK_IMAGE));
    ASSERT_NE(source, nullptr);
    EKImageData* pImage = nullptr;
    ASSERT_EQ(source->FetchImageData(pImage, 3, 5, 4), EKGR_DELIVERED);
    std::unique_ptr<EKImageData> image(pImage);
    EXPECT_EQ(PixelAt(*image, 100, 100), TileColour(3, 5, 4));
    ASSERT_EQ(m_server.RequestCount(), 1);
    // The path carries level, row and column in that order, with the row number passed through
    // unflipped.
    EXPECT_EQ(m_server.Requests()[0].path, "/tile/3/5/4");

    // Below the first level nothing is asked; history dates switch every source of the file.
    EXPECT_EQ(source->FetchImageData(pImage, 1, 1, 1), EKGR_NOTHING);
    // The date is set by a static call under the file's path, not on a source object, so a source
    // opened later picks it up too.
    EKZrcSource::SetHistoryDate(zrc, "20190101");
    std::unique_ptr<EKRasterSource> other(EKRasterDataset::OpenSource(zrc, EKRasterDataset::EKRK_IMAGE));
    ASSERT_EQ(other->FetchImageData(pImage, 3, 5, 4), EKGR_DELIVERED);
    // Freed by hand because nothing wraps this second tile; the first one belongs to image.
    delete pImage;
    EXPECT_EQ(m_server.Requests().last().path, "/history/20190101/3/5/4");
    EKZrcSource::SetHistoryDate(zrc, "");
    // Two deliveries made two requests, so the fetch at level 1 sent none.
    EXPECT_EQ(m_server.RequestCount(), 2);
}

TEST_F(ZrcSourceTest, KindsMustMatchAndAMissingServerGivesNothing)
{
    ZrcFields offline = System();
    {
        // The server lives only for this block. Its address is kept, so the URL is well formed but
        // nobody answers there any more.
        TestSupport::LoopbackHttpServer closed;
        offline.netPath = closed.BaseUrl();
    }
    const EKString image = Zrc("image", System());
    const EKString terrain = Zrc("terrain", System("gett"));
    // A source of the wrong kind is refused when opening, with null, instead of opening and
    // delivering nothing.
    EXPECT_EQ(EKRasterDataset::OpenSource(image, EKRasterDataset::EKRK_TERRAIN), nullptr);
    EXPECT_EQ(EKRasterDataset::OpenSource(terrain, EKRasterDataset::EKRK_IMAGE), nullptr);
    EXPECT_EQ(EKRasterDataset::OpenSource(Utf8(m_appData.Path() + "/none.zrc"), EKRasterDataset::EKRK_IMAGE), nullptr);

    std::unique_ptr<EKRasterSource> source(EKRasterDataset::OpenSource(Zrc("offline", offline), EKRasterDataset::EKRK_IMAGE));
    // A dead server is no reason to refuse the file: opening succeeds and the failure shows only
    // when tiles are fetched.
    ASSERT_NE(source, nullptr);
    for (int col = 0; col < 3; ++col)
    {
        EKImageData* pImage = nullptr;
        EXPECT_EQ(source->FetchImageData(pImage, 3, 5, col), EKGR_NOTHING);
        EXPECT_EQ(pImage, nullptr);
    }
    // One line for the source, not one per tile.
    EXPECT_EQ(TestSupport::CountInEngineLog("offline.zrc"), 1u) << TestSupport::EngineLogText();
}

TEST_F(ZrcSourceTest, BagTerrainGivesTheBagsHeights)
{
    // Level 4, bags of 4 × 4 tiles: tiles (9, 12) and (10, 15) lie in bag (2, 3) at different places.
    const int level = 4;
    EKTerrainTileBag bag(level, 2, 3);
    // This bag is full, unlike a sparse one that sets a first row and column, so the samples must
    // cover all 16 tiles.
    bag.SetTileRows(4);
    bag.SetTileCols(4);
    bag.SetScale(1.0f);
    std::vector<int16_t> samples(16 * 33 * 33);
    // Tiles follow one another in blocks of 33 × 33 = 1089 samples. Each sample is its tile's
    // index times 100 plus its column, at most 15 × 100 + 32 = 1532, so one value tells both which
    // tile and which column was read.
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = int16_t(i / (33 * 33) * 100 + i % 33);
    bag.SetData(samples.data(), uint32_t(samples.size() * 2));
    ASSERT_TRUE(bag.CompressData(1));
    ASSERT_TRUE(EKFile::MkDir(Utf8(m_appData.Path() + "/bags/4/2")));
    EKFStream stream;
    ASSERT_TRUE(stream.Open(Utf8(m_appData.Path() + "/bags/4/2/3.gttz"), EKStreamWrite));
    ASSERT_TRUE(bag.Save(stream));
    stream.Close();

    ZrcFields fields = System("gttz");
    // Resolved from the folder of the ".zrc" file, so it leads out of "layers" to the folder
    // written above.
    fields.localPath = "../bags";
    fields.sampleSize = "33";
    EKDataManager manager;
    auto* dataset = dynamic_cast<EKRasterDataset*>(manager.Open(Zrc("dem", fields), "", EKDataManager::EKOF_TERRAIN));
    ASSERT_NE(dataset, nullptr);
    ASSERT_TRUE(dataset->IsTerrain());
    struct Case
    {
        // The index in the bag is sub-row × 4 + sub-column: (9, 12) gives 1 × 4 + 0 = 4 and (10,
        // 15) gives 2 × 4 + 3 = 11.
        int row, col, tileInBag;
    } cases[] = {{9, 12, 1 * 4 + 0}, {10, 15, 2 * 4 + 3}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.row << "_" << c.col);
        EKTerrainData* pGrid = nullptr;
        ASSERT_EQ(dataset->GetRasterSource()->FetchTerrainData(pGrid, level, c.row, c.col), EKGR_DELIVERED);
        std::unique_ptr<EKTerrainData> grid(pGrid);
        ASSERT_EQ(grid->GetWidth(), 33);
        EXPECT_EQ(grid->GetValue(0, 0), c.tileInBag * 100);
        // Row 5, column 32 gives 432 for the first tile and 1132 for the second; swapped arguments
        // would give 405 and 1105.
        EXPECT_EQ(grid->GetValue(5, 32), c.tileInBag * 100 + 32);
    }
    // Bags found on disk are used without asking the server.
    EXPECT_EQ(m_server.RequestCount(), 0);
}

TEST_F(ZrcSourceTest, PacketTerrainIsRasterisedFromItsMeshes)
{
    TestSupport::HttpResponse packet;
    // Three meshes only, so the fourth child tile has no data.
    packet.body = TestSupport::MakeTerrainPacket(
        {TestSupport::FlatPacketMesh(0.0001f), TestSupport::FlatPacketMesh(0.0002f), TestSupport::FlatPacketMesh(0.0003f)});
    // Level 3 tiles (2..3, 2..3) lie one level below bag (level 2, row 1, column 1): meshes 0 to 3.
    m_server.AddRoute("GET", "/terrain/2/1/1", packet);
    std::unique_ptr<EKRasterSource> source(EKRasterDataset::OpenSource(Zrc("ge", System("gett")), EKRasterDataset::EKRK_TERRAIN));
    ASSERT_NE(source, nullptr);
    struct Case
    {
        // The meshes go round the bag's children in the order (2, 2), (2, 3), (3, 3), (3, 2).
        // Heights are the packet's values times 6378137: 0.0001 gives 637.8137 m. The 0.0 marks
        // the child without a mesh, not a height of zero.
        int row, col;
        double height;
    } cases[] = {{2, 2, 637.8137}, {2, 3, 1275.6274}, {3, 3, 1913.4411}, {3, 2, 0.0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.row << "_" << c.col);
        EKTerrainData* pGrid = nullptr;
        const GetchResult result = source->FetchTerrainData(pGrid, 3, c.row, c.col);
        // Wrapped before any check, so that the early exits below free the tile as well.
        std::unique_ptr<EKTerrainData> grid(pGrid);
        if (c.height == 0.0)
        {
            EXPECT_EQ(result, EKGR_NOTHING);
            continue;
        }
        ASSERT_EQ(result, EKGR_DELIVERED);
        ASSERT_EQ(grid->GetWidth(), 33);
        // Sample (16, 16) is the middle of the 33 × 33 grid. The tolerance leaves room for float
        // rounding.
        EXPECT_NEAR(grid->GetValue(16, 16), c.height, 0.1);
    }
    // One packet serves the bag's tiles.
    EXPECT_EQ(m_server.RequestCount(), 1);
}
