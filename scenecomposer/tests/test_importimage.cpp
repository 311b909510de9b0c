// ImportImage's checks before it picks a driver: the source, the destination and the path.
#include <gtest/gtest.h>

#include "ekrasterimporter.h"
#include "fakerastersource.h"

using namespace EKC;

TEST(ScCoreImportImage, SavePathTakesTheDestinationsExtension)
{
    struct Case
    {
        const char* name;
        EKERIStorageType storage;
        const char* path;
        const char* expect;
    };
    const Case cases[] = {
        {"MBTiles from png", EKERI_MBTILES, "/tmp/out/x.png", "/tmp/out/x.mbtiles"},
        {"pyramid in capitals", EKERI_ZRP, "/tmp/out/x.ZRP", "/tmp/out/x.ZRP"},
        {"pyramid from tif", EKERI_ZRP, "/tmp/out/x.tif", "/tmp/out/x.zrp"},
        {"callback keeps its path", EKERI_CALLBACK, "/tmp/out/x.png", "/tmp/out/x.png"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ScTest::FakeRasterSource source(16, 16, 3, EKRect2d(100, 30, 110, 20));
        EKRasterImporter importer;
        importer.SetImportType(0);
        importer.SetRasterSource(&source);
        importer.SetStorageType(c.storage);
        importer.SetSavePath(c.path);
        importer.ImportImage();
        EXPECT_STREQ(importer.GetSavePath().Cstr(), c.expect);
    }
}

TEST(ScCoreImportImage, RefusesWithoutASourceOrConnection)
{
    EKRasterImporter none;
    none.SetSavePath("x.png");
    EXPECT_FALSE(none.ImportImage());
    EXPECT_FALSE(none.ImportToZRPTerrain());

    ScTest::FakeRasterSource closed(16, 16, 3, EKRect2d(100, 30, 110, 20));
    closed.SetOpened(false);
    EKRasterImporter importer;
    importer.SetRasterSource(&closed);
    importer.SetStorageType(EKERI_ZRP);
    importer.SetSavePath("x.png");
    EXPECT_FALSE(importer.ImportImage());
    EXPECT_FALSE(importer.ImportToZRPTerrain());
    // Refused before anything was touched.
    EXPECT_STREQ(importer.GetSavePath().Cstr(), "x.png");

    ScTest::FakeRasterSource open(16, 16, 3, EKRect2d(100, 30, 110, 20));
    EKRasterImporter mongo;
    mongo.SetRasterSource(&open);
    mongo.SetStorageType(EKERI_MONGODB);
    mongo.SetDatabaseInfo("127.0.0.1", 27017, "", "", "tiles", "img");
    EXPECT_FALSE(mongo.ImportImage());
}
