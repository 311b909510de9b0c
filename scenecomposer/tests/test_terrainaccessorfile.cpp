// File terrain source: tile paths, level limits, fetching over loopback HTTP with markers for
// failures, description reading and tile sizes taken from the description.
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <memory>
#include <vector>

#include "ekterrainaccessorfile.h"
#include "loopbackhttpserver.h"
#include "terraincachefixtures.h"

using namespace EKC;
using TestSupport::HttpResponse;
using TestSupport::LoopbackHttpServer;

namespace {

// Level, then a folder for the row, then row and column, the last two padded to four digits. The
// leading slash lets Local() append it straight to the folder path.
const char* kTile = "/5/0012/0012_0034.raw";

// A little-endian Int16 tile of n × n samples, sample i holding i % 1000.
QByteArray TileBody(int n)
{
    QByteArray body(n * n * 2, 0);
    for (int i = 0; i < n * n; ++i)
    {
        // Low byte first: sample 1300 holds 300, 0x012C, stored as 0x2C and then 0x01.
        body[2 * i] = char((i % 1000) & 0xFF);
        body[2 * i + 1] = char((i % 1000) >> 8);
    }
    return body;
}

// Each test gets its own folder and server. The description names "./" as local path, so fetched
// tiles and markers land beside dem.xml, where Local() looks for them.
class TerrainAccessorFile : public ::testing::Test
{
protected:
    // A description in the folder with levels 3–12 and the server's "/t/" as net path.
    std::unique_ptr<EKTerrainAccessorFile> Open(int fileSize = 150, bool withNet = true)
    {
        // The port is known only once the server runs, so the net path is built here. Without it
        // the path stays empty, for tests that work from the folder alone.
        const QString net = withNet ? QString("127.0.0.1:%1/t/").arg(m_server.Port()) : QString();
        const QString path = m_dir.path() + "/dem.xml";
        // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used in
        // a function that returns one.
        EXPECT_TRUE(ScTest::WriteText(path, ScTest::SourceDescription(3, 12, fileSize, "./", net)));
        std::unique_ptr<EKTerrainAccessorFile> source(new EKTerrainAccessorFile);
        EXPECT_TRUE(source->OpenDataset(ScTest::Ek(path)));
        return source;
    }
    QString Local(const char* relative) const { return m_dir.path() + relative; }

    QTemporaryDir m_dir;
    LoopbackHttpServer m_server;
};

TEST_F(TerrainAccessorFile, TilePathsUseLevelRowAndColumnFolders)
{
    std::unique_ptr<EKTerrainAccessorFile> source = Open(150, false);
    // Neither a tile in the folder nor a net path to fetch it from: the answer is empty.
    EXPECT_TRUE(source->GetLocalPath(5, 12, 34).IsEmpty());
    ASSERT_TRUE(QDir().mkpath(Local("/5/0012")));
    // An empty file will do, since GetLocalPath goes by the file being there and not by its size.
    ASSERT_TRUE(ScTest::WriteText(Local(kTile), QString()));
    EXPECT_STREQ(ScTest::Ek(Local(kTile)).Cstr(), source->GetLocalPath(5, 12, 34).Cstr());
}

TEST_F(TerrainAccessorFile, LevelsOutsideTheDescriptionAnswerEmptyWithoutARequest)
{
    // The route would serve a whole tile at any level, so the empty answers below can come only
    // from the level limits, and the request count confirms it.
    m_server.AddRoute("GET", "/t/", HttpResponse{200, {}, TileBody(150)});
    std::unique_ptr<EKTerrainAccessorFile> source = Open();
    // Levels 2 and 13 are the nearest ones outside 3 to 12.
    EXPECT_TRUE(source->GetLocalPath(2, 12, 34).IsEmpty());
    EXPECT_TRUE(source->GetLocalPath(13, 12, 34).IsEmpty());
    EXPECT_EQ(nullptr, source->GetTerrainTile(13, 12, 34));
    EXPECT_EQ(0, m_server.RequestCount());
}

TEST_F(TerrainAccessorFile, FetchedTileIsKeptAndFailuresLeaveAMarker)
{
    struct Case
    {
        const char* name;
        int status;
        // Side of the served tile. 150 gives the 45,000 bytes the description asks for; 149 gives
        // 44,402, which is 598 short although the status is 200.
        int bodySamples;
        bool kept;
    };
    const Case cases[] = {
        {"200 with the whole tile", 200, 150, true},
        {"404", 404, 150, false},
        {"200 with a short body", 200, 149, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A tile or marker left by the case before would answer the first call without a request.
        // The folder itself goes too, so it is made again.
        QDir(m_dir.path()).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(m_dir.path()));
        // One server serves all the cases, so the log is emptied to let each count start at zero.
        m_server.ClearRequests();
        m_server.AddRoute("GET", "/t/", HttpResponse{c.status, {}, TileBody(c.bodySamples)});
        std::unique_ptr<EKTerrainAccessorFile> source = Open();
        const EKString first = source->GetLocalPath(5, 12, 34);
        // Stops here when nothing was asked, as front() on an empty list is undefined.
        ASSERT_EQ(1, m_server.RequestCount());
        EXPECT_EQ("/t/5/0012/0012_0034.raw", m_server.Requests().front().path.toStdString());
        EXPECT_EQ(c.kept, QFile::exists(Local(kTile)));
        // Tile and marker exclude each other: a good fetch leaves only the ".raw", a failed one
        // only the ".dat" of the same name.
        EXPECT_EQ(!c.kept, QFile::exists(Local("/5/0012/0012_0034.dat")));
        EXPECT_EQ(c.kept, !first.IsEmpty());
        // The second call is answered from the folder.
        EXPECT_EQ(c.kept, !source->GetLocalPath(5, 12, 34).IsEmpty());
        EXPECT_EQ(c.kept, source->GetTerrainTile(5, 12, 34) != nullptr);
        // Still one request after three calls: a failure is remembered through its marker just as
        // a success is through its tile.
        EXPECT_EQ(1, m_server.RequestCount());
    }
}

TEST_F(TerrainAccessorFile, MarkerStopsTheFetch)
{
    // A good tile is on offer, so only the marker can explain the empty answer.
    m_server.AddRoute("GET", "/t/", HttpResponse{200, {}, TileBody(150)});
    std::unique_ptr<EKTerrainAccessorFile> source = Open();
    ASSERT_TRUE(QDir().mkpath(Local("/5/0012")));
    // Written after opening, so the marker is looked up when the tile is asked for.
    ASSERT_TRUE(ScTest::WriteText(Local("/5/0012/0012_0034.dat"), "x"));
    EXPECT_TRUE(source->GetLocalPath(5, 12, 34).IsEmpty());
    EXPECT_EQ(0, m_server.RequestCount());
}

TEST_F(TerrainAccessorFile, TileSizeComesFromTheDescription)
{
    ASSERT_TRUE(QDir().mkpath(Local("/5/0012")));
    const QByteArray body = TileBody(100);
    QFile file(Local(kTile));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(body) == body.size());
    // Closing flushes the tile to disk before the source reads it. The same QFile is opened again
    // further down to cut the tile short.
    file.close();
    std::unique_ptr<EKTerrainAccessorFile> source = Open(100, false);
    EXPECT_EQ(100, source->GetRawTileSize());
    // The caller owns this array and frees it with delete[], whereas the pointer from
    // GetTerrainTile below is only looked at.
    std::unique_ptr<short[]> data(source->GetTerrainTileData(5, 12, 34));
    ASSERT_NE(nullptr, data);
    // The last of 100 × 100 samples, which holds 999, so the whole file was read at the described
    // size.
    EXPECT_EQ(9999 % 1000, data[9999]);
    const short* tile = source->GetTerrainTile(5, 12, 34);
    ASSERT_NE(nullptr, tile);
    // Sample (r, c) takes raw (trunc(r · 100 / 33), trunc(c · 100 / 33)).
    EXPECT_EQ((96 * 100 + 96) % 1000, tile[32 * 33 + 32]);
    // Row 1 gives 100 / 33 = 3 and column 2 gives 200 / 33 = 6, so raw sample 306. The corner
    // above works out as 3200 / 33 = 96 both ways, raw sample 9696, which holds 696.
    EXPECT_EQ((3 * 100 + 6) % 1000, tile[1 * 33 + 2]);

    // A file shorter than the description's size gives no tile, not the last one's samples.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(body.left(100)) == 100);
    file.close();
    // 100 bytes are left of 20,000. The same tile was delivered a moment ago, so this also shows
    // that the file is read anew.
    EXPECT_EQ(nullptr, source->GetTerrainTile(5, 12, 34));

    const QString huge = m_dir.path() + "/huge.xml";
    ASSERT_TRUE(ScTest::WriteText(huge, ScTest::SourceDescription(3, 12, 1000000)));
    EXPECT_FALSE(source->OpenDataset(ScTest::Ek(huge)));
    // A refused description leaves the size of the one opened before.
    EXPECT_EQ(100, source->GetRawTileSize());
}

TEST_F(TerrainAccessorFile, AddressesGetASchemeOnlyWhenTheyHaveNone)
{
    const struct
    {
        const char* net;
        const char* address;
    } cases[] = {
        {"127.0.0.1:8080/t/", "http://127.0.0.1:8080/t/5/0012/0012_0034.raw"},
        {"http://h/t/", "http://h/t/5/0012/0012_0034.raw"},
        {"https://h/t/", "https://h/t/5/0012/0012_0034.raw"},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(c.address, EKTerrainAccessorFile::BuildAddress(c.net, "5/0012/0012_0034.raw").Cstr()) << c.net;
}

TEST_F(TerrainAccessorFile, DescriptionIsReadInTheWritersOrder)
{
    ASSERT_TRUE(QDir().mkpath(Local("/tiles")));
    const struct
    {
        const char* name;
        const char* xml;
        QString folder;
        const char* sourceName;
    } cases[] = {
        {"empty LocalPath", "<DataDefine><Name>a</Name><FileSize>150</FileSize><LocalPath> </LocalPath></DataDefine>",
         m_dir.path(), "a"},
        {"relative LocalPath", "<DataDefine><Name>b</Name><LocalPath>tiles</LocalPath></DataDefine>",
         m_dir.path() + "/tiles", "b"},
        // Found first, "Name" hides the "FileSize" before it.
        {"Name after FileSize",
         "<DataDefine><FileSize>100</FileSize><Name>c</Name><LocalPath>./</LocalPath></DataDefine>", m_dir.path(),
         "c"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const QString path = m_dir.path() + "/d.xml";
        ASSERT_TRUE(ScTest::WriteText(path, c.xml));
        EKTerrainAccessorFile source;
        ASSERT_TRUE(source.OpenDataset(ScTest::Ek(path)));
        // cleanPath drops "./" and trailing slashes, the form in which the source answers its
        // folder.
        EXPECT_STREQ(ScTest::Ek(QDir::cleanPath(c.folder)).Cstr(), source.GetLocalFolder().Cstr());
        EXPECT_STREQ(c.sourceName, source.GetName().Cstr());
        // 150 in each case for a different reason: stated in the first, absent in the second, and
        // in the third the 100 is passed over, which leaves the default.
        EXPECT_EQ(150, source.GetRawTileSize());
    }

    // "Range" children in any order.
    const QString path = m_dir.path() + "/r.xml";
    // The end level comes before the begin level with another element between them, so reading
    // strictly in sequence would miss one.
    ASSERT_TRUE(ScTest::WriteText(path, "<DataDefine><Range><levelEnd>9</levelEnd><north>1</north>"
                                        "<levelBegin>4</levelBegin><west>2</west></Range></DataDefine>"));
    EKTerrainAccessorFile source;
    ASSERT_TRUE(source.OpenDataset(ScTest::Ek(path)));
    EXPECT_EQ(4, source.GetLevelBegin());
    EXPECT_EQ(9, source.GetLevelEnd());
    EXPECT_FALSE(source.OpenDataset(ScTest::Ek(m_dir.path() + "/absent.xml")));
}

} // namespace
