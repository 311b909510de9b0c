// MongoDB tile documents: element order and types, inserts against the loopback server,
// counted failures and no secrets in the output.
#include <gtest/gtest.h>

#include <mongoc/mongoc.h>

#include <QTemporaryDir>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "destinationfixtures.h"
#include "enginelog.h"
#include "ekfeature.h"
#include "ekmongotiledocument.h"
#include "ekrasterimporter.h"
#include "ektime.h"
#include "loopbackmongoserver.h"
#include "scenecomposerfixtures.h"

using namespace EKC;

namespace {

// Checks how tiles become MongoDB documents and how the importer reacts when inserts fail. A small
// field feature feeds both the direct document builder and a full write through the importer,
// which is read back with the same client and compared as JSON text. The failure tests make a
// loopback server refuse or drop inserts, then compare the failure count, the failed state and the
// captured output. The client is declared before the importer that borrows its pointer, so it is
// destroyed later.
struct MongoClientDeleter
{
    void operator()(mongoc_client_t* p) const { mongoc_client_destroy(p); }
};
typedef std::unique_ptr<mongoc_client_t, MongoClientDeleter> MongoClient;

MongoClient OpenClient(const std::string& uri)
{
    // The driver ignores repeated mongoc_init calls, so calling it for each client is fine. A
    // malformed URI gives a null client, but an unreachable server does not, because the driver
    // connects only when an operation needs it.
    mongoc_init();
    return MongoClient(mongoc_client_new(uri.c_str()));
}

std::string Json(const bson_t* doc)
{
    // Canonical mode writes the type of a number into the text, so an INT32 shows as $numberInt
    // and cannot pass for a double. The string is allocated by the driver and has to go back
    // through bson_free; a failed conversion gives null and ends as empty text.
    char* psz = bson_as_canonical_extended_json(doc, nullptr);
    const std::string text = psz ? psz : "";
    bson_free(psz);
    return text;
}

// The field feature of the documents: "n" INT32 7, "s" text "北京", "date" 2000-01-01 00:00:00.
std::unique_ptr<EKFeature> FieldFeature()
{
    auto feature = std::make_unique<EKFeature>();
    feature->AddFieldAttr(EKFieldAttr("n", EKFieldAttr::FT_INT32));
    feature->AddFieldAttr(EKFieldAttr("s", EKFieldAttr::FT_STRING));
    feature->AddFieldAttr(EKFieldAttr("date", EKFieldAttr::FT_DATE));
    // The indexes follow the order of the AddFieldAttr calls above.
    feature->SetINT32(0, 7);
    feature->SetString(1, "北京");
    feature->SetDate(2, EKTime(2000, 1, 1, 0, 0, 0));
    return feature;
}

class ScDestMongo : public testing::Test
{
protected:
    void Configure(EKRasterImporter& importer, mongoc_client_t* client)
    {
        // The pointer is only lent, the test's MongoClient stays the owner. "tiles" and "t" must
        // agree with the collection read back and with the server's "tiles.t".
        importer.SetStorageType(EKERI_MONGODB);
        importer.SetDataBaseCnn(client);
        importer.SetDatabaseInfo("", 0, "", "", "tiles", "t");
    }
};

} // namespace

TEST_F(ScDestMongo, DocumentHoldsTheFieldsInOrder)
{
    const std::unique_ptr<EKFeature> feature = FieldFeature();
    const unsigned char bytes[3] = {0xFF, 0xD8, 0x01};
    bson_t* doc = MakeTileDocument(5, 6, 7, bytes, 3, feature.get());
    // Comparing text also checks the key order: x, y, z, the feature's fields, then data.
    // 946656000000 ms is 1999-12-31 16:00 UTC, so the feature's midnight is taken as UTC+8 time,
    // 28800000 ms before midnight UTC. The bytes FF D8 01 are /9gB in base64.
    EXPECT_EQ("{ \"x\" : { \"$numberInt\" : \"5\" }, \"y\" : { \"$numberInt\" : \"6\" }, \"z\" : { \"$numberInt\" : "
              "\"7\" }, \"n\" : { \"$numberInt\" : \"7\" }, \"s\" : \"北京\", \"date\" : { \"$date\" : { "
              "\"$numberLong\" : \"946656000000\" } }, \"data\" : { \"$binary\" : { \"base64\" : \"/9gB\", "
              "\"subType\" : \"00\" } } }",
              Json(doc));
    bson_destroy(doc);

    doc = MakeTileDocument(5, 6, 7, bytes, 3, nullptr);
    EXPECT_EQ("{ \"x\" : { \"$numberInt\" : \"5\" }, \"y\" : { \"$numberInt\" : \"6\" }, \"z\" : { \"$numberInt\" : "
              "\"7\" }, \"data\" : { \"$binary\" : { \"base64\" : \"/9gB\", \"subType\" : \"00\" } } }",
              Json(doc));
    bson_destroy(doc);
}

TEST_F(ScDestMongo, TilesReachTheServerWithoutTheirPrefix)
{
    TestSupport::LoopbackMongoServer server;
    ASSERT_TRUE(server.IsListening());
    MongoClient client = OpenClient(server.Uri("serverSelectionTimeoutMS=3000"));
    ASSERT_TRUE(client);
    const std::unique_ptr<EKFeature> feature = FieldFeature();
    EKRasterImporter importer;
    Configure(importer, client.get());
    importer.SetFieldFeature(feature.get());
    importer.SetTileFileType(EKTFT_ZMQ);

    // Three tiles of level 2 reach WriteTileToDataBase through a level range file.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    EKArray<EKSLevelRangeTileFile> files;
    files.Add(ScTest::LevelRange(2, 0, 1, 0, 1, ScTest::Ek(dir.filePath("2.tmp"))));
    // The empty tile at row 1, column 0 must give neither a document nor a failure. The others
    // hold an 8-byte prefix and one payload byte r * 2 + c, which makes 0, 1 and 3.
    ASSERT_TRUE(ScTest::WriteLevelRangeFile(files[0], [](int r, int c) {
        return r == 1 && c == 0 ? ScTest::Blob() : ScTest::Blob{'Z', 'M', 'Q', 1, 3, 0, 0, 0, (unsigned char)(r * 2 + c)};
    }));
    std::vector<unsigned char> buffer(4096);
    ASSERT_TRUE(importer.WriteTempParentLevelTile(files, buffer.data(), buffer.size()));
    EXPECT_EQ(0u, importer.GetFailedTileCount());

    mongoc_collection_t* collection = mongoc_client_get_collection(client.get(), "tiles", "t");
    bson_t filter = BSON_INITIALIZER;
    mongoc_cursor_t* cursor = mongoc_collection_find_with_opts(collection, &filter, nullptr, nullptr);
    std::vector<std::string> found;
    const bson_t* doc = nullptr;
    while (mongoc_cursor_next(cursor, &doc))
    {
        // The client gives every document an "_id" of its own.
        bson_t withoutId = BSON_INITIALIZER;
        // The noinit variant needs a target that is already initialised, and the null pointer ends
        // its list of excluded keys.
        bson_copy_to_excluding_noinit(doc, &withoutId, "_id", nullptr);
        found.push_back(Json(&withoutId));
        bson_destroy(&withoutId);
    }
    bson_error_t error;
    // mongoc_cursor_next returns false at the end and on an error alike; this check tells them
    // apart.
    EXPECT_FALSE(mongoc_cursor_error(cursor, &error)) << error.message;
    mongoc_cursor_destroy(cursor);
    mongoc_collection_destroy(collection);

    const std::string fields = "\"n\" : { \"$numberInt\" : \"7\" }, \"s\" : \"北京\", \"date\" : { \"$date\" : { "
                               "\"$numberLong\" : \"946656000000\" } }, ";
    auto expected = [&](int x, int y, const char* data) {
        return "{ \"x\" : { \"$numberInt\" : \"" + std::to_string(x) + "\" }, \"y\" : { \"$numberInt\" : \"" +
               std::to_string(y) + "\" }, \"z\" : { \"$numberInt\" : \"2\" }, " + fields +
               "\"data\" : { \"$binary\" : { \"base64\" : \"" + data + "\", \"subType\" : \"00\" } } }";
    };
    // Column becomes x and row becomes y: the tile at row 0, column 1 is found at x 1, y 0. AA==,
    // AQ== and Aw== are the single bytes 0, 1 and 3, so the 8-byte prefix is gone.
    EXPECT_EQ((std::vector<std::string>{expected(0, 0, "AA=="), expected(1, 0, "AQ=="), expected(1, 1, "Aw==")}),
              found);
    EXPECT_EQ(3u, server.Documents("tiles.t").size());
}

TEST_F(ScDestMongo, RefusedInsertsAreCountedAndFailTheDestination)
{
    TestSupport::LoopbackMongoServer server;
    ASSERT_TRUE(server.IsListening());
    server.SetInsertWriteError(true);
    MongoClient client = OpenClient(server.Uri("serverSelectionTimeoutMS=3000"));
    EKRasterImporter importer;
    Configure(importer, client.get());
    const unsigned char bytes[2] = {1, 2};
    for (int i = 1; i <= 10; ++i)
    {
        SCOPED_TRACE(i);
        testing::internal::CaptureStdout();
        importer.WriteTileToDataBase(i, 0, 3, bytes, 2);
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_NE(std::string::npos, out.find("mongodb error, err = ")) << out;
        EXPECT_EQ(uint64_t(i), importer.GetFailedTileCount());
        // The limit is ten failures in a row: after nine the destination still counts as working.
        EXPECT_EQ(i == 10, importer.IsDestinationFailed());
    }
    EXPECT_TRUE(server.Documents("tiles.t").empty());

    // A success in between starts the count of failures in a row again.
    EKRasterImporter recovering;
    Configure(recovering, client.get());
    testing::internal::CaptureStdout();
    for (int i = 0; i < 9; ++i)
        recovering.WriteTileToDataBase(i, 0, 3, bytes, 2);
    server.SetInsertWriteError(false);
    recovering.WriteTileToDataBase(9, 0, 3, bytes, 2);
    server.SetInsertWriteError(true);
    recovering.WriteTileToDataBase(10, 0, 3, bytes, 2);
    testing::internal::GetCapturedStdout();
    // Nine failures, a success and one more failure make a total of 10, but the run after the
    // success is only 1.
    EXPECT_EQ(10u, recovering.GetFailedTileCount());
    EXPECT_FALSE(recovering.IsDestinationFailed());
}

TEST_F(ScDestMongo, ClosedConnectionsAndNoServerAreCountedWithoutSecrets)
{
    const int port = ScTest::ClosedPort();
    // The timeouts bound the run: if all 12 writes waited the full 3 s for a server, that would be
    // 36 s, below the 60 s checked later.
    const std::string options = "/?connectTimeoutMS=3000&socketTimeoutMS=3000&serverSelectionTimeoutMS=3000";
    for (const std::string account : {"", "u:secretpw@"})
    {
        SCOPED_TRACE(account);
        MongoClient client = OpenClient("mongodb://" + account + "127.0.0.1:" + std::to_string(port) + options);
        ASSERT_TRUE(client);
        EKRasterImporter importer;
        Configure(importer, client.get());
        const unsigned char bytes[2] = {1, 2};
        const auto start = std::chrono::steady_clock::now();
        testing::internal::CaptureStdout();
        for (int i = 0; i < 12; ++i)
            importer.WriteTileToDataBase(i, 0, 3, bytes, 2);
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(60));
        // Tiles written after the tenth failure are still counted, although the destination has
        // already failed.
        EXPECT_EQ(12u, importer.GetFailedTileCount());
        EXPECT_TRUE(importer.IsDestinationFailed());
        EXPECT_NE(std::string::npos, out.find("mongodb error, err = ")) << out;
        EXPECT_EQ(std::string::npos, out.find("secretpw")) << out;
        EXPECT_EQ(std::string::npos, TestSupport::EngineLogText().find("secretpw"));
    }

    // A server that drops the connection on an insert.
    TestSupport::LoopbackMongoServer server;
    // Here a server is found and the connection breaks during the insert itself, unlike with the
    // closed port. It must still give one printed error and one counted failure.
    server.SetCloseOnInsert(true);
    MongoClient client = OpenClient(server.Uri("socketTimeoutMS=3000&serverSelectionTimeoutMS=3000"));
    EKRasterImporter importer;
    Configure(importer, client.get());
    const unsigned char bytes[2] = {1, 2};
    testing::internal::CaptureStdout();
    importer.WriteTileToDataBase(0, 0, 3, bytes, 2);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(std::string::npos, out.find("mongodb error, err = ")) << out;
    EXPECT_EQ(1u, importer.GetFailedTileCount());
}
