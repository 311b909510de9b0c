// Batch imports into MongoDB against the loopback server: documents, a closed port, and the
// account kept out of every output.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <set>
#include <string>
#include <tuple>

#include "ekbatchrasterimporter.h"
#include "destinationfixtures.h"
#include "eklist.h"
#include "ekmongoclient.h"
#include "enginelog.h"
#include "imageimportfixtures.h"
#include "imageimportrun.h"
#include "loopbackmongoserver.h"
#include "mongotilefixtures.h"
#include "scenecomposerfixtures.h"

using namespace EKC;
using ScTest::ImageImportFixture;

namespace {

const char* const kNamespace = "tiles.img";

void CountTile(int64_t nUser, int nCol, int nRow, int nLevel, unsigned char*, int nLength)
{
    if (nLength > 0)
        reinterpret_cast<std::set<ScTest::TileKey>*>(nUser)->insert(ScTest::TileKey(nLevel, nRow, nCol));
}

class ScImageImportMongo : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_FALSE(ImageImportFixture::Raster(3).isEmpty()); }
    void TearDown() override
    {
        for (auto pos = m_sources.GetHeadPosition(); !m_sources.IsEOF(pos);)
            delete m_sources.GetNext(pos);
    }
    // One fixture source into the destination, levels 7 to 9.
    void Import(EKERIStorageType eStorage, int nPort, const char* pszUser = "", const char* pszPassword = "")
    {
        m_sources.RemoveAll();
        m_sources.AddTail(ScTest::OpenGdalRaster(ImageImportFixture::Raster(3)).release());
        ASSERT_NE(m_sources.GetHead(), nullptr);
        m_batch.SetImportType(0);
        m_batch.SetStorageType(eStorage);
        m_batch.SetMaxThreadNum(4);
        m_batch.SetDatabaseInfo("127.0.0.1", nPort, pszUser, pszPassword, "tiles", "img");
        m_batch.SetWriteTileToUserFunc(CountTile, reinterpret_cast<int64_t>(&m_callbackTiles));
        m_batch.SetDataAccessorList(&m_sources);
        m_batch.SetSavePathList(&m_paths);
        m_batch.SetMinLevel(7);
        m_batch.Import();
    }
    EKRasterSource* Source() { return m_sources.GetHead(); }

    EKBatchRasterImporter m_batch;
    EKList<EKRasterSource*> m_sources;
    EKList<EKString> m_paths;
    std::set<ScTest::TileKey> m_callbackTiles;
};

} // namespace

TEST_F(ScImageImportMongo, OneDocumentPerTileInTwoRuns)
{
    // The tiles a callback run produces.
    Import(EKERI_CALLBACK, 0);
    ASSERT_EQ(Source(), nullptr);
    ASSERT_FALSE(m_callbackTiles.empty());
    const std::multiset<ScTest::TileKey> expected(m_callbackTiles.begin(), m_callbackTiles.end());

    for (int run = 0; run < 2; ++run)
    {
        SCOPED_TRACE(run == 0 ? "first import" : "second import in the same process");
        TestSupport::LoopbackMongoServer server;
        ASSERT_TRUE(server.IsListening());
        Import(EKERI_MONGODB, server.Port());
        EXPECT_EQ(Source(), nullptr);
        EXPECT_EQ(m_batch.GetFailedCount(), 0);
        EXPECT_EQ(ScTest::StoredTiles(server, kNamespace), expected);
    }
}

TEST_F(ScImageImportMongo, ClosedPortCountsAFailure)
{
    const int port = ScTest::ClosedPort();
    ASSERT_GT(port, 0);
    testing::internal::CaptureStdout();
    Import(EKERI_MONGODB, port);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(Source(), nullptr);
    EXPECT_EQ(m_batch.GetFailedCount(), 1);
    EXPECT_NE(out.find("mongodb error, err = "), std::string::npos) << out;
}

TEST_F(ScImageImportMongo, AccountIsEncodedAndNeverShown)
{
    const std::string uri = EKMongoClient::MakeUri("127.0.0.1", 27017, "u", "p@ss:w/rd", "tiles");
    EXPECT_NE(uri.find("mongodb://u:p%40ss%3Aw%2Frd@127.0.0.1:27017/tiles?"), std::string::npos) << uri;
    EXPECT_EQ(EKMongoClient::MakeUri("h", 1, "", "secret", "d"),
              "mongodb://h:1/d?connectTimeoutMS=3000&socketTimeoutMS=3000&serverSelectionTimeoutMS=3000");

    // The server has no accounts: the run fails, and says so without the password.
    TestSupport::LoopbackMongoServer server;
    ASSERT_TRUE(server.IsListening());
    testing::internal::CaptureStdout();
    Import(EKERI_MONGODB, server.Port(), "u", "p@ss:w/rd");
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(m_batch.GetFailedCount(), 1);
    EXPECT_NE(Source(), nullptr);
    EXPECT_EQ(out.find("p@ss:w/rd"), std::string::npos) << out;
    EXPECT_EQ(out.find("p%40ss"), std::string::npos) << out;
    EXPECT_EQ(TestSupport::EngineLogText().find("p@ss:w/rd"), std::string::npos);
    EXPECT_EQ(TestSupport::EngineLogText().find("p%40ss"), std::string::npos);
}
