/*
 * Runs EKTileFetcher against a loopback server whose tile colours depend on the tile address, so a
 * decoded pixel tells which tile came and the request count tells whether the network was asked.
 * Each test writes .zrc definitions into its temporary application folder, fetches through them,
 * then examines the tile, the recorded requests and the cache files. The memory cache switch is a
 * static shared by the whole process, so the fixture sets it before and after each test. A
 * successful fetch gives the caller an EKRawData to delete; a failed one leaves the pointer null.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>

#include <cmath>
#include <functional>
#include <memory>

#include "ekfile.h"
#include "ekmath.h"
#include "ekrawdata.h"
#include "ekrawdatatypecachemanager.h"
#include "ektilefetcher.h"
#include "loopbackhttpserver.h"
#include "tempappdata.h"
#include "testfiles.h"
#include "zrcfixtures.h"

using namespace EKC;
using ToolkitTestSupport::TileColour;
using ToolkitTestSupport::WriteZrc;
using ToolkitTestSupport::ZrcFields;

namespace {

EKString Path(const QString& path)
{
    return EKString(path.toUtf8().constData());
}

// The image format is detected from the bytes, not from GetFormat; data that cannot be decoded
// gives a null image.
QImage Decode(const EKRawData& data)
{
    return QImage::fromData(data.GetData(), (int)data.GetSize());
}

// Files below folder, relative to it.
QStringList FilesBelow(const QString& folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(folder).relativeFilePath(it.next());
    return files;
}

class TileFetcherTest : public ::testing::Test
{
protected:
    TileFetcherTest()
    {
        ToolkitTestSupport::AddColouredTileRoutes(m_server);
        EKTileFetcher::m_sbMemCacheUsed = true;
    }
    // Restores the switch even when a failed ASSERT leaves the test early.
    ~TileFetcherTest() override { EKTileFetcher::m_sbMemCacheUsed = true; }

    // A definition file whose path no other test has used (parsed definitions are kept per path).
    QString Zrc(const QString& name, ZrcFields fields)
    {
        const QString path = m_appData.Path() + "/layers/" + name + ".zrc";
        EXPECT_TRUE(WriteZrc(path, fields));
        return path;
    }

    ZrcFields Xyz() const { return ToolkitTestSupport::XyzFields(m_server.BaseUrl()); }

    ZrcFields System() const { return ToolkitTestSupport::SystemFields(m_server.BaseUrl()); }

    // Joined without a separator, so the application cache path has to end in "/".
    QString CacheFolder() const { return QString::fromUtf8(EKFile::m_strAppCachePath.Cstr()) + "Tiles/"; }

    TestSupport::TempAppData m_appData;
    TestSupport::LoopbackHttpServer m_server;
};

} // namespace

TEST_F(TileFetcherTest, WebMercatorTilesComeFromTheTemplateAndTheDiskCache)
{
    const QString zrc = Zrc("xyz", Xyz());
    // With the memory cache off, the second pass can only be answered from the disk, which the
    // single request below confirms.
    EKTileFetcher::m_sbMemCacheUsed = false;
    for (int call = 0; call < 2; ++call)
    {
        SCOPED_TRACE(call);
        EKRawData* pOut = nullptr;
        ASSERT_TRUE(EKTileFetcher::FetchWMTile2(pOut, Path(zrc), 4, 2, 3, 256, 5));
        std::unique_ptr<EKRawData> out(pOut);
        EXPECT_STREQ(out->GetFormat().Cstr(), ".png");
        EXPECT_EQ(Decode(*out).pixelColor(128, 128), TileColour(3, 4, 2));
    }
    ASSERT_EQ(m_server.RequestCount(), 1);
    EXPECT_EQ(m_server.Requests()[0].target, "/vt?x=4&y=2&z=3");
    const QStringList cached = FilesBelow(CacheFolder());
    ASSERT_EQ(cached.size(), 1);
    // Cache files are laid out as level/row/column, unlike the x, y, z order of the URL: column 4,
    // row 2, level 3 becomes 3/2/4.
    EXPECT_TRUE(cached[0].endsWith("/3/2/4.tile")) << cached[0].toStdString();

    // Clearing the caches makes the next call ask again.
    m_gRawDataTypeCacheManager.ClearAllCache();
    // The clear has to delete the files on disk as well; otherwise the next call would be served
    // from them without a request.
    EXPECT_TRUE(FilesBelow(CacheFolder()).isEmpty());
    EKRawData* pOut = nullptr;
    ASSERT_TRUE(EKTileFetcher::FetchWMTile2(pOut, Path(zrc), 4, 2, 3, 256, 5));
    delete pOut;
    EXPECT_EQ(m_server.RequestCount(), 2);
}

TEST_F(TileFetcherTest, EmptyOrCutCacheEntriesAreFetchedAgainAndReplaced)
{
    const QString zrc = Zrc("broken", Xyz());
    EKTileFetcher::m_sbMemCacheUsed = false;
    EKRawData* pFirst = nullptr;
    ASSERT_TRUE(EKTileFetcher::FetchWMTile2(pFirst, Path(zrc), 4, 2, 3, 256, 5));
    // QByteArray copies the bytes, so they outlive the tile deleted on the next line.
    const QByteArray whole((const char*)pFirst->GetData(), (int)pFirst->GetSize());
    delete pFirst;
    const QStringList cached = FilesBelow(CacheFolder());
    ASSERT_EQ(cached.size(), 1);
    const QString entry = CacheFolder() + cached[0];

    // keep is the number of leading bytes left in the entry. A PNG ends with a 12-byte IEND chunk
    // whose last 4 bytes are its checksum, so the third case still holds all the pixel data and
    // only a check of the file's end can tell it is cut.
    const struct
    {
        const char* name;
        int keep;
    } cases[] = {{"zero-length file", 0}, {"truncated PNG", whole.size() / 2}, {"PNG without its end", whole.size() - 4}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        QFile file(entry);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(whole.left(c.keep));
        file.close();
        // The server counts over the whole test, so each case compares with the count just before
        // its own call.
        const int requests = m_server.RequestCount();
        EKRawData* pOut = nullptr;
        ASSERT_TRUE(EKTileFetcher::FetchWMTile2(pOut, Path(zrc), 4, 2, 3, 256, 5));
        std::unique_ptr<EKRawData> out(pOut);
        EXPECT_EQ(m_server.RequestCount(), requests + 1);
        EXPECT_EQ(Decode(*out).pixelColor(128, 128), TileColour(3, 4, 2));
        // The refetched tile must also have replaced the damaged entry, byte for byte.
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), whole);
    }
    // A whole entry is served from the disk again.
    const int requests = m_server.RequestCount();
    EKRawData* pOut = nullptr;
    ASSERT_TRUE(EKTileFetcher::FetchWMTile2(pOut, Path(zrc), 4, 2, 3, 256, 5));
    delete pOut;
    EXPECT_EQ(m_server.RequestCount(), requests);
}

TEST_F(TileFetcherTest, MemoryCacheServesRepeatsAndRowsFollowTheSourcesDirection)
{
    ZrcFields fromSouth = Xyz();
    fromSouth.tileRowDir = "SouthToNorth";
    fromSouth.urlParamOrder = "Z,X,Y";
    // The placeholders stand in the order that urlParamOrder names; the two fields have to change
    // together.
    fromSouth.netPath = m_server.BaseUrl() + "/vt?z=%d&x=%d&y=%d";
    const QString zrc = Zrc("south", fromSouth);
    for (int call = 0; call < 2; ++call)
    {
        EKRawData* pOut = nullptr;
        ASSERT_TRUE(EKTileFetcher::FetchWMTile2(pOut, Path(zrc), 4, 2, 3, 256, 5));
        delete pOut;
    }
    // With the disk cache gone, only the memory cache can answer the third call without a request.
    QDir(CacheFolder()).removeRecursively();
    EKRawData* pOut = nullptr;
    ASSERT_TRUE(EKTileFetcher::FetchWMTile2(pOut, Path(zrc), 4, 2, 3, 256, 5));
    delete pOut;
    ASSERT_EQ(m_server.RequestCount(), 1);
    // Level 3 has 2^3 = 8 rows, so row 2 from the north is row 7 - 2 = 5 from the south. Column
    // and level stay as they are.
    EXPECT_EQ(m_server.Requests()[0].target, "/vt?z=3&x=4&y=5");
}

TEST_F(TileFetcherTest, FailuresGiveNoTileAndNoCacheFile)
{
    TestSupport::HttpRouteOptions slow;
    // The answer takes 3 seconds while the call below allows 1, and the 2-second bound on the
    // elapsed time lies between them.
    slow.delayMs = 3000;
    TestSupport::HttpResponse late;
    late.body = ToolkitTestSupport::SolidPng(Qt::red);
    m_server.AddRoute("GET", "/slow", late, slow);
    ZrcFields missing = Xyz();
    missing.netPath = m_server.BaseUrl() + "/none?x=%d&y=%d&z=%d";
    ZrcFields delayed = Xyz();
    delayed.netPath = m_server.BaseUrl() + "/slow?x=%d&y=%d&z=%d";
    ZrcFields outOfRange = Xyz();
    // The test asks for level 3, which is below this first level.
    outOfRange.levelBegin = "5";
    ZrcFields terrain = System();
    terrain.fileExt = "gett";

    struct Case
    {
        const char* name;
        ZrcFields fields;
        int requests;
    } cases[] = {
        {"404", missing, 1}, {"time-out", delayed, 1}, {"below the levels", outOfRange, 0}, {"terrain", terrain, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_server.ClearRequests();
        // Starts as a non-null dummy address to show that a failing call resets the pointer;
        // nothing may dereference or delete this value.
        EKRawData* pOut = reinterpret_cast<EKRawData*>(1);
        QElapsedTimer timer;
        timer.start();
        EXPECT_FALSE(EKTileFetcher::FetchWMTile2(pOut, Path(Zrc(c.name, c.fields)), 4, 2, 3, 256, 1));
        EXPECT_LT(timer.elapsed(), 2000);
        EXPECT_EQ(pOut, nullptr);
        // The last two cases must be turned down from the definition alone, before a request is
        // made.
        EXPECT_EQ(m_server.RequestCount(), c.requests);
    }
    EXPECT_TRUE(FilesBelow(CacheFolder()).isEmpty());
}

TEST_F(TileFetcherTest, LocalFolderIsOnlyReadAndNothingLeavesTheCache)
{
    ZrcFields fields = Xyz();
    fields.localPath = "../../outside";
    const QString zrc = Zrc("outside", fields);
    // Two steps up from the "layers" folder lead to a sibling of the application folder. It lies
    // outside the temporary data, so the test removes it itself at the end.
    const QString local = QDir::cleanPath(m_appData.Path() + "/layers/../../outside");
    // A tile already present there is used without a request.
    ASSERT_TRUE(TestSupport::WriteFile(local + "/3/2/5.tile", ToolkitTestSupport::SolidPng(Qt::blue)));
    EKRawData* pOut = nullptr;
    ASSERT_TRUE(EKTileFetcher::FetchWMTile2(pOut, Path(zrc), 5, 2, 3, 256, 5));
    EXPECT_EQ(Decode(*pOut).pixelColor(0, 0), QColor(Qt::blue));
    delete pOut;
    EXPECT_EQ(m_server.RequestCount(), 0);

    // Tile 4 is not in the local folder, so it is requested and then stored in the cache, while
    // the local folder keeps its single file.
    ASSERT_TRUE(EKTileFetcher::FetchWMTile2(pOut, Path(zrc), 4, 2, 3, 256, 5));
    delete pOut;
    EXPECT_EQ(m_server.RequestCount(), 1);
    EXPECT_EQ(FilesBelow(local), QStringList{"3/2/5.tile"});
    EXPECT_EQ(FilesBelow(CacheFolder()).size(), 1);
    QDir(local).removeRecursively();
}

TEST_F(TileFetcherTest, SystemSourcesAreResampledIntoWebMercatorTiles)
{
    const QString zrc = Zrc("system", System());
    EKRawData* pOut = nullptr;
    ASSERT_TRUE(EKTileFetcher::FetchWMTile2(pOut, Path(zrc), 4, 2, 3, 256, 5));
    std::unique_ptr<EKRawData> out(pOut);
    EXPECT_STREQ(out->GetFormat().Cstr(), ".png");
    const QImage image = Decode(*out);
    ASSERT_EQ(image.size(), QSize(256, 256));

    // The system tile holding the Web Mercator tile's centre.
    const EKRect2d metres = EKMath::CalcWMTileBounds(3, 2, 4, 0);
    // The centre is taken in metres because latitude is not linear in a Web Mercator tile. This
    // one spans about 41.0° to 66.5° N, yet its middle row lies near 55.8° and not at the mean of
    // 53.7°.
    const EKPoint2d centre = EKMath::WebMecator2LatLon(metres.CenterPoint().x, metres.CenterPoint().y);
    int row = 0, col = 0;
    // The point is in radians, while the grid lookup takes degrees.
    EKMath::CaclRowCol(row, col, centre.x * 180 / M_PI, centre.y * 180 / M_PI, 3);
    EXPECT_EQ(image.pixelColor(128, 128), TileColour(3, row, col));
    // Checked before the fetches below, which add their own requests to the same record.
    EXPECT_LE(m_server.RequestCount(), 2);
    for (const TestSupport::HttpRequest& request : m_server.Requests())
        EXPECT_TRUE(request.path.startsWith("/tile/3/")) << request.path.toStdString();

    // A single system tile, and history tiles of a date.
    ASSERT_TRUE(EKTileFetcher::FetchTile(pOut, Path(zrc), 2, 1, 3));
    // The arguments after the path are level, row and column, the same order as in TileColour. The
    // first tile still belongs to out, so reusing pOut loses nothing.
    EXPECT_EQ(Decode(*pOut).pixelColor(7, 7), TileColour(2, 1, 3));
    delete pOut;
    ASSERT_TRUE(EKTileFetcher::FetchGEHistoryTile(pOut, Path(zrc), EKTime(2019, 1, 1), 4, 2, 3, 256, 5));
    delete pOut;
    // The date enters the path as year, month and day without separators: 1 January 2019 becomes
    // 20190101.
    EXPECT_TRUE(m_server.Requests().last().path.startsWith("/history/20190101/3/"));
}

TEST_F(TileFetcherTest, HistoryNeedsASystemSource)
{
    EKRawData* pOut = nullptr;
    // The definition is a valid Web Mercator one, so the refusal comes from its grid kind, and no
    // request may be sent.
    EXPECT_FALSE(EKTileFetcher::FetchGEHistoryTile(pOut, Path(Zrc("wm", Xyz())), EKTime(2019, 1, 1), 4, 2, 3, 256, 5));
    EXPECT_EQ(pOut, nullptr);
    EXPECT_EQ(m_server.RequestCount(), 0);
}

TEST_F(TileFetcherTest, ResampledTilesTellWhetherEveryCoveringSystemTileArrived)
{
    // The Web Mercator tile (level 3, column 4, row 2) lies across two system tiles of level 3.
    struct Case
    {
        const char* name;
        QByteArray prefix; // of the system tiles' paths
        // Wraps both fetch methods in one signature, so the same steps run for current and history
        // tiles.
        std::function<bool(EKRawData*&, const EKString&, bool*)> fetch;
    } cases[] = {
        {"current", "/tile/3/",
         [](EKRawData*& out, const EKString& zrc, bool* complete) {
             return EKTileFetcher::FetchWMTile2(out, zrc, 4, 2, 3, 256, 5, complete);
         }},
        {"history", "/history/20190101/3/",
         [](EKRawData*& out, const EKString& zrc, bool* complete) {
             return EKTileFetcher::FetchGEHistoryTile(out, zrc, EKTime(2019, 1, 1), 4, 2, 3, 256, 5, complete);
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_server.ClearRequests();
        EKRawData* pOut = nullptr;
        // Before each call complete holds the opposite of the expected result, so a call that
        // never wrote it would fail the check.
        bool complete = false;
        ASSERT_TRUE(c.fetch(pOut, Path(Zrc(QString("whole-") + c.name, System())), &complete));
        delete pOut;
        EXPECT_TRUE(complete);
        const QList<TestSupport::HttpRequest> requests = m_server.Requests();
        ASSERT_EQ(requests.size(), 2);
        for (const TestSupport::HttpRequest& request : requests)
            EXPECT_TRUE(request.path.startsWith(c.prefix)) << request.path.toStdString();

        // One of the two answers 404: the tile still comes, half transparent, and says so.
        const QByteArray row = requests[0].path.mid(c.prefix.size()).split('/').value(0);
        // Takes the row out of a recorded path, so "/tile/3/R/C" gives R, and makes that whole row
        // fail. The two system tiles lie in different rows, so just one is lost. The new
        // definition name matters: the tiles fetched for "whole-" must not answer for this one.
        m_server.AddRoute("GET", c.prefix + row + "/", TestSupport::HttpResponse{404, {}, "no"});
        complete = true;
        ASSERT_TRUE(c.fetch(pOut, Path(Zrc(QString("half-") + c.name, System())), &complete));
        std::unique_ptr<EKRawData> half(pOut);
        EXPECT_FALSE(complete);
        const QImage image = Decode(*half);
        ASSERT_FALSE(image.isNull());
        // The part without a source tile is left transparent, which needs an alpha channel in the
        // delivered image.
        EXPECT_TRUE(image.hasAlphaChannel());

        // Nothing delivered is never complete.
        m_server.AddRoute("GET", c.prefix, TestSupport::HttpResponse{404, {}, "no"});
        complete = true;
        EXPECT_FALSE(c.fetch(pOut, Path(Zrc(QString("none-") + c.name, System())), &complete));
        EXPECT_EQ(pOut, nullptr);
        EXPECT_FALSE(complete);
    }

    // A tile of a Web Mercator source is complete when it arrives; callers may leave the value out.
    EKRawData* pOut = nullptr;
    bool complete = false;
    ASSERT_TRUE(EKTileFetcher::FetchWMTile2(pOut, Path(Zrc("wm-whole", Xyz())), 4, 2, 3, 256, 5, &complete));
    delete pOut;
    EXPECT_TRUE(complete);
    // Leaves out the last argument to show that it is optional.
    ASSERT_TRUE(EKTileFetcher::FetchWMTile2(pOut, Path(Zrc("wm-plain", Xyz())), 4, 3, 3, 256, 5));
    delete pOut;
}
