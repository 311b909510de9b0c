/*
 * Checks the path of terrain data from the server's answer to a height grid. Packets built in
 * memory are parsed into a tile bag, whose meshes are then found by level, row and column and
 * turned into grids of heights in metres. Broken packets show which records are kept and where
 * parsing stops. The last tests cover the cache that holds bags by place and the result codes that
 * EKGeFetcher gives for a local server's answers.
 */
#include <gtest/gtest.h>

#include <QDataStream>
#include <QIODevice>

#include <cmath>
#include <cstring>
#include <memory>

#include "ekgefetcher.h"
#include "ekgeterrainbagmemcache.h"
#include "ekgeterrainmesh.h"
#include "ekgeterraintilebag.h"
#include "ekrawdata.h"
#include "loopbackhttpserver.h"
#include "terrainpacket.h"
#include "utf8string.h"

using namespace EKC;
using CommonTestSupport::Utf8;
using TestSupport::FlatPacketMesh;
using TestSupport::MakeTerrainPacket;
using TestSupport::PacketMesh;

namespace {

// ParsePacket's result is dropped here, so callers have to look at the meshes. Most callers pass a
// temporary packet and read the bag after it is gone; the bag therefore must not point into the
// packet.
std::unique_ptr<EKGeTerrainTileBag> Parse(const QByteArray& packet, int bagLevel = 0, int bagRow = 0, int bagCol = 0)
{
    auto bag = std::make_unique<EKGeTerrainTileBag>(bagLevel, bagRow, bagCol);
    bag->ParsePacket((const unsigned char*)packet.constData(), (size_t)packet.size());
    return bag;
}

// Meshes whose level field is their index in the packet, to see which one a tile gets.
QByteArray NumberedPacket(int count)
{
    QVector<PacketMesh> meshes;
    for (int i = 0; i < count; ++i)
        meshes.append(FlatPacketMesh(0.0f, i));
    return MakeTerrainPacket(meshes);
}

// Writes the lowest byte first, over four bytes that must already exist. The cast to unsigned
// makes the shifts well defined for negative values: -1 becomes four 0xff bytes.
void PutI32(QByteArray& bytes, int offset, qint32 value)
{
    for (int i = 0; i < 4; ++i)
        bytes[offset + i] = char((quint32(value) >> (8 * i)) & 0xff);
}

} // namespace

TEST(GeTerrainPacketTest, RecordsBecomeMeshesWithVerticesInMetres)
{
    PacketMesh triangle;
    triangle.vertices = {{1, 2, 0.5f}, {3, 4, 0.0f}, {128, 128, -0.25f}};
    triangle.indices = {2, 1, 0};
    triangle.level = 9;
    const auto bag = Parse(MakeTerrainPacket({triangle, FlatPacketMesh(0.0f, 10)}));

    ASSERT_EQ(bag->GetMeshCount(), 2);
    const EKGeTerrainMesh* mesh = bag->GetMesh(0);
    EXPECT_EQ(mesh->GetMeshLevel(), 9);
    ASSERT_EQ(mesh->GetVertexCount(), 3);
    EXPECT_EQ(mesh->Vertices()[0].x, 1);
    EXPECT_EQ(mesh->Vertices()[0].y, 2);
    // Packet heights are fractions of the earth's radius of 6378137 m, so 0.5 becomes 3189068.5 m,
    // while x and y stay grid steps.
    EXPECT_FLOAT_EQ(mesh->Vertices()[0].z, 0.5f * 6378137.0f);
    EXPECT_FLOAT_EQ(mesh->Vertices()[2].z, -0.25f * 6378137.0f);
    EXPECT_EQ(mesh->Indices(), (std::vector<uint16_t>{2, 1, 0}));
    EXPECT_EQ(bag->GetMesh(1)->GetMeshLevel(), 10);
    EXPECT_EQ(bag->GetMesh(1)->GetIndexCount(), 6);
}

TEST(GeTerrainPacketTest, GetTileFollowsTheQuadrantTable)
{
    // Bag (level 4, row 3, column 5): tiles one level down at rows 6–7 and columns 10–11, two
    // levels down at rows 12–15 and columns 20–23.
    const auto bag = Parse(NumberedPacket(20), 4, 3, 5);
    // Meshes 0 to 3 go round the four tiles one level down: (6,10), (6,11), (7,11), (7,10). Each
    // of these has four children in the same order, starting at 4 + 4 times its index. Tile (6,
    // 15, 21) lies in (5, 7, 10), which is mesh 3, so its group starts at 16; odd row and odd
    // column is the third place, giving 18. The -1 cases are the bag's own level, a level too deep
    // and tiles outside the bag.
    struct Case
    {
        int level, row, col, mesh;
    } cases[] = {
        {5, 6, 10, 0},  {5, 6, 11, 1},  {5, 7, 11, 2},  {5, 7, 10, 3},
        {6, 12, 20, 4}, {6, 12, 21, 5}, {6, 13, 21, 6}, {6, 13, 20, 7},
        {6, 12, 22, 8}, {6, 13, 23, 10}, {6, 14, 22, 12}, {6, 15, 22, 15},
        {6, 14, 20, 16}, {6, 15, 21, 18}, {6, 15, 20, 19},
        {4, 3, 5, -1},  {7, 24, 40, -1}, {5, 8, 10, -1}, {6, 16, 20, -1}, {6, 12, 24, -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "level " << c.level << " row " << c.row << " col " << c.col);
        const EKGeTerrainMesh* mesh = bag->GetTile(c.level, c.row, c.col);
        if (c.mesh < 0)
            EXPECT_EQ(mesh, nullptr);
        else
            EXPECT_EQ(mesh ? mesh->GetMeshLevel() : -1, c.mesh);
    }
    // A packet with fewer meshes than the index lacks the tile.
    EXPECT_EQ(Parse(NumberedPacket(5), 4, 3, 5)->GetTile(6, 12, 21), nullptr);
    // A bag that has not parsed a packet has no tiles, even for a place it covers.
    EXPECT_EQ(EKGeTerrainTileBag(4, 3, 5).GetTile(5, 6, 10), nullptr);
}

TEST(GeTerrainPacketTest, BagLevelsPutEveryTileOneOrTwoLevelsBelow)
{
    // Bags exist on even levels. An odd tile level belongs to the bag one level up and an even one
    // to the bag two levels up, with row and column halved once per level: from level 16 to 14,
    // row 40000 becomes 10000 and column 65535 becomes 16383.
    struct Case
    {
        int level, row, col, bagLevel, bagRow, bagCol;
    } cases[] = {
        {1, 1, 1, 0, 0, 0}, {2, 3, 2, 0, 0, 0}, {3, 7, 5, 2, 3, 2}, {4, 15, 9, 2, 3, 2}, {16, 40000, 65535, 14, 10000, 16383},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "level " << c.level);
        // Starting at -1, which no case expects, shows up an output that was not written.
        int bl = -1, br = -1, bc = -1;
        EKGeFetcher::CalcTerrainBagLRC(c.level, c.row, c.col, &bl, &br, &bc);
        EXPECT_EQ(bl, c.bagLevel);
        EXPECT_EQ(br, c.bagRow);
        EXPECT_EQ(bc, c.bagCol);
    }
}

TEST(GeTerrainPacketTest, FlatMeshGivesItsHeightEverywhere)
{
    const auto bag = Parse(MakeTerrainPacket({FlatPacketMesh(0.0001f)}));
    EKGeTerrainMesh* mesh = bag->GetMesh(0);
    ASSERT_NE(mesh, nullptr);
    // The grid must be built before it is asked for.
    mesh->BuildHeightGrid();
    const EKTerrainData* grid = mesh->GetHeightGrid();
    ASSERT_NE(grid, nullptr);
    // The mesh coordinates run from 0 to 128 with both edges included, which makes 129 samples a
    // side.
    ASSERT_EQ(grid->GetWidth(), 129);
    ASSERT_EQ(grid->GetHeight(), 129);
    EXPECT_EQ(grid->GetDataFormat(), 4);
    // The expected height is 0.0001 times the radius of 6378137 m.
    for (int i = 0; i < 129 * 129; ++i)
        ASSERT_NEAR(grid->GetValue(i), 637.8137, 0.1) << "cell " << i;
}

TEST(GeTerrainPacketTest, SlopedTriangleIsInterpolatedAndTheRestStaysZero)
{
    // Height rises 1 m per step east over the south-east half only.
    PacketMesh half;
    // One metre in packet units. With it the height of a point in the triangle equals its column,
    // so row 10, column 100 gives 100. Row 100, column 10 lies beyond the diagonal, outside the
    // triangle, and stays 0.
    const float metre = float(1.0 / 6378137.0);
    half.vertices = {{0, 0, 0.0f}, {128, 0, 128 * metre}, {128, 128, 128 * metre}};
    half.indices = {0, 1, 2};
    const auto bag = Parse(MakeTerrainPacket({half}));
    EKGeTerrainMesh* mesh = bag->GetMesh(0);
    mesh->BuildHeightGrid();
    const EKTerrainData* grid = mesh->GetHeightGrid();
    struct Case
    {
        int row, col;
        double height;
    } cases[] = {{0, 0, 0.0}, {0, 64, 64.0}, {10, 100, 100.0}, {64, 64, 64.0}, {128, 128, 128.0}, {100, 10, 0.0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "row " << c.row << " col " << c.col);
        EXPECT_NEAR(grid->GetValue(c.row, c.col), c.height, 0.01);
    }
}

TEST(GeTerrainPacketTest, HostilePacketsAreRefusedOrCutShort)
{
    const QByteArray two = MakeTerrainPacket({FlatPacketMesh(0.0f), FlatPacketMesh(0.0f)});
    // Both records are equally long, so half the packet is the offset of the second. Damaging only
    // that one must leave the first mesh usable.
    const int record = two.size() / 2;

    QByteArray negativeVertices = two;
    PutI32(negativeVertices, record + 36, -1);
    QByteArray negativeFaces = two;
    PutI32(negativeFaces, record + 40, -5);
    QByteArray hugeCounts = two;
    // 48 + 6·P + 6·F wraps to the size field in 32 bits.
    PutI32(hugeCounts, record + 36, 0x2AAAAAAB);
    PutI32(hugeCounts, record + 40, 0x2AAAAAAA);
    QByteArray sizeDisagrees = two;
    // The size field does not hold the full record length, so writing that length there makes the
    // second record disagree with its counts.
    PutI32(sizeDisagrees, record, record);
    QByteArray badIndex = MakeTerrainPacket({FlatPacketMesh(0.0f)});
    // The indices follow the 48-byte header and four vertices of 6 bytes. The four bytes written
    // cover two 16-bit indices: the first becomes 0xfff0 and the second 0.
    PutI32(badIndex, 48 + 4 * 6, 0x0000fff0);

    struct Case
    {
        const char* name;
        QByteArray packet;
        // Tells only whether the packet was long enough for one header: 47 bytes fail, while 48
        // succeed even though no mesh comes out. Later damage keeps the meshes read before it, and
        // the count stops at 64.
        bool parsed;
        int meshes;
    } cases[] = {
        {"47 bytes", QByteArray(47, '\0'), false, 0},
        {"empty", QByteArray(), false, 0},
        {"one record header, no body", two.left(48), true, 0},
        {"second record truncated", two.left(two.size() - 1), true, 1},
        {"second header truncated", two.left(record + 47), true, 1},
        {"negative vertex count", negativeVertices, true, 1},
        {"negative face count", negativeFaces, true, 1},
        {"counts overflowing 32 bits", hugeCounts, true, 1},
        {"size field disagrees", sizeDisagrees, true, 1},
        {"65 records", NumberedPacket(65), true, 64},
        {"index beyond the vertices", badIndex, true, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EKGeTerrainTileBag bag;
        EXPECT_EQ(bag.ParsePacket((const unsigned char*)c.packet.constData(), (size_t)c.packet.size()), c.parsed);
        ASSERT_EQ(bag.GetMeshCount(), c.meshes);
        // A mesh that was accepted can still hold a bad index, so building the grid has to cope
        // with each of them.
        for (int i = 0; i < bag.GetMeshCount(); ++i)
            bag.GetMesh(i)->BuildHeightGrid();
    }
    // The triangle naming a missing vertex is skipped; the other still covers its half.
    EKGeTerrainTileBag bag;
    bag.ParsePacket((const unsigned char*)badIndex.constData(), (size_t)badIndex.size());
    EKGeTerrainMesh* mesh = bag.GetMesh(0);
    ASSERT_EQ(mesh->Indices()[0], 0xfff0);
    mesh->BuildHeightGrid();
    EXPECT_NE(mesh->GetHeightGrid(), nullptr);
}

TEST(GeTerrainPacketTest, CacheKeepsBagsByPlace)
{
    EKGeTerrainBagMemCache cache;
    EXPECT_EQ(cache.GetTerrainTileBag(2, 1, 1), nullptr);
    // The cache takes over the bags given to it; the test does not delete them. This one is not
    // used again once its replacement has been added.
    auto* first = new EKGeTerrainTileBag(2, 1, 1);
    cache.AddToCache(first);
    cache.AddToCache(new EKGeTerrainTileBag(2, 1, 2));
    EXPECT_EQ(cache.GetTerrainTileBag(2, 1, 1), first);
    auto* replacement = new EKGeTerrainTileBag(2, 1, 1);
    cache.AddToCache(replacement);
    EXPECT_EQ(cache.GetTerrainTileBag(2, 1, 1), replacement);
    // Adding the same object again must neither destroy it nor count it twice.
    cache.AddToCache(replacement);
    EXPECT_EQ(cache.GetCount(), 2);
    // As many new bags as the cache can hold push out the two older ones, so the count stays at
    // the limit and the newest bag is still found.
    for (int i = 0; i < EKGeTerrainBagMemCache::MAX_BAGS; ++i)
        cache.AddToCache(new EKGeTerrainTileBag(10, 0, i));
    EXPECT_EQ(cache.GetCount(), EKGeTerrainBagMemCache::MAX_BAGS);
    EXPECT_EQ(cache.GetTerrainTileBag(2, 1, 2), nullptr);
    EXPECT_NE(cache.GetTerrainTileBag(10, 0, EKGeTerrainBagMemCache::MAX_BAGS - 1), nullptr);
}

TEST(GeTerrainPacketTest, FetchResultsFollowTheServersAnswer)
{
    TestSupport::LoopbackHttpServer server;
    const QByteArray packet = MakeTerrainPacket({FlatPacketMesh(0.0f)});
    TestSupport::HttpResponse ok;
    ok.body = packet;
    server.AddRoute("GET", "/terrain/2/1/3", ok);
    TestSupport::HttpResponse broken;
    broken.status = 500;
    broken.body = "no";
    server.AddRoute("GET", "/terrain/2/1/4", broken);

    // The server lives only in the block below. Its address stays known after it has gone, which
    // gives a base where nothing answers.
    QString refusedBase;
    {
        TestSupport::LoopbackHttpServer closed;
        refusedBase = closed.BaseUrl();
    }
    // Column 3 has a good answer, column 4 an error status, and column 5 no route at all, which
    // has to count as missing data and not as a failure. The bases come with and without a slash
    // at the end.
    struct Case
    {
        QString base;
        int col;
        NetError result;
    } cases[] = {
        {server.BaseUrl() + "/", 3, EKNE_OK},
        {server.BaseUrl(), 5, EKNE_NO_DATA},
        {server.BaseUrl(), 4, EKNE_FAILED},
        {refusedBase, 3, EKNE_UNREACHABLE},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.base.toStdString() + " column " + std::to_string(c.col));
        EKRawData data;
        EXPECT_EQ(EKGeFetcher(Utf8(c.base)).FetchTerrainRawData(2, 1, c.col, data), c.result);
        if (c.result == EKNE_OK)
            EXPECT_EQ(QByteArray((const char*)data.GetData(), (int)data.GetSize()), packet);
        else
            EXPECT_EQ(data.GetSize(), 0u);
    }
    // The first case's base ends with a slash, and the requested path must not contain it twice.
    EXPECT_EQ(server.Requests()[0].path, "/terrain/2/1/3");
}
