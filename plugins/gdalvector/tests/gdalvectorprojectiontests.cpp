// Where a file's coordinate system comes from, the ".zprj" records and the system services.
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include "ekfeaturelist.h"
#include "ekfile.h"
#include "ekgdalvectorplugin.h"
#include "filesizelimit.h"
#include "gdalvectorfixtures.h"

using namespace EKC;
using namespace GdalVectorTest;
using TestSupport::FileSizeLimit;

namespace {

// One "<Project>" record. A null index leaves the "<Index>" element out altogether, which is how a
// test makes a record that cannot be found by number.
std::string Record(const char* index, const char* type, const std::string& param)
{
    std::string r = "<Project>";
    if (index)
        r += std::string("<Index>") + index + "</Index>";
    return r + "<Type>" + type + "</Type><Param>" + param + "</Param></Project>";
}

std::string Zprj(const std::string& records)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Projects>" + records + "</Projects>";
}

// The system as ESRI-flavoured WKT, the dialect of ".prj" files. morphToESRI rewrites the
// reference in place, and the exported text belongs to the caller, hence the copy and CPLFree.
std::string EsriOf(int epsg)
{
    OGRSpatialReference ref;
    ref.importFromEPSG(epsg);
    ref.morphToESRI();
    char* psz = nullptr;
    ref.exportToWkt(&psz);
    std::string s(psz);
    CPLFree(psz);
    return s;
}

// A UTM-like line shapefile, with the layer's own system when given.
std::string WriteShape(const QTemporaryDir& dir, const char* name, OGRSpatialReference* pRef)
{
    const std::string path = (dir.path() + "/" + name).toStdString();
    // EXPECT rather than ASSERT, since an ASSERT can only return from a function without a result.
    EXPECT_TRUE(WriteVector("ESRI Shapefile", path, [&](GDALDataset* pDS) {
        AddFeature(pDS->CreateLayer("s", pRef, wkbLineString, nullptr), "LINESTRING (400000 4400000,500000 4500000)");
    }));
    return path;
}

std::string ReadBytes(const std::string& path)
{
    std::string bytes;
    EKFile::ReadAll(EKString(path), bytes);
    return bytes;
}

// The temporary name the next replacing write of path in this thread will use: the numbered
// name after the one handed out now.
std::string NextTemporaryPath(const std::string& path)
{
    // Asking for a name uses up a number itself, so the next write gets one more. For a name
    // ending in ".7.tmp", end is the dot of ".tmp", start is the 7, and the result ends in
    // ".8.tmp". Another temporary name taken in between would make the answer stale.
    const std::string now = EKFile::TemporaryPathFor(EKString(path)).Str();
    const size_t end = now.rfind(".tmp");
    const size_t start = now.rfind('.', end - 1) + 1;
    return now.substr(0, start) + std::to_string(std::stoul(now.substr(start, end - start)) + 1) + ".tmp";
}

// The UTM zone the plug-in settled on, read from its PROJ.4 text.
std::string Zone(EKGdalVectorPlugin& plugin)
{
    // Takes exactly two characters after the six of "+zone=", so the tests stick to zones of two
    // digits. Without a zone the result is empty.
    const std::string proj(plugin.ExportProjectionRefToProj4().Cstr());
    const size_t at = proj.find("+zone=");
    return at == std::string::npos ? std::string() : proj.substr(at + 6, 2);
}

} // namespace

// Each possible source names a different UTM zone, so the zone read back tells which source won:
// 46 for the argument, 48 for the ".zprj", 49 for the ".prj" and 50 for the layer itself.
TEST(GdalVectorProjection, SourcesArePickedInPriorityOrder)
{
    QTemporaryDir dir;
    OGRSpatialReference layerRef;
    layerRef.importFromEPSG(32650);
    const std::string path = WriteShape(dir, "prio.shp", &layerRef); // writes a ".prj" of zone 50
    const std::string zprj = EKFile::ChangeExt(path.c_str(), ".zprj").Cstr();
    const std::string prj = EKFile::ChangeExt(path.c_str(), ".prj").Cstr();
    // Replaces the zone 50 text that OGR wrote, so that the ".prj" and the layer's reference can
    // be told apart.
    ASSERT_TRUE(WriteText(prj, EsriOf(32649)));
    // The record with index 1 stands first on purpose: zone 48 is the right answer only if the
    // record is chosen by its index and not by its place in the file.
    ASSERT_TRUE(WriteText(zprj, Zprj(Record("1", "prj4", "+proj=utm +zone=47 +datum=WGS84") +
                                     Record("0", "prj4", "+proj=utm +zone=48 +datum=WGS84"))));
    // The order of the cases matters. Files removed for one case stay removed for the next, so
    // each row drops the source that won the row before.
    struct Case
    {
        const char* arg;
        bool keepZprj, keepPrj;
        const char* zone;
    } cases[] = {{"+proj=utm +zone=46 +datum=WGS84", true, true, "46"},
                 {"", true, true, "48"},
                 {"", false, true, "49"},
                 {"", false, false, "50"}};
    // A shapefile's own system is its ".prj"; the layer's system is checked on a GeoPackage.
    const std::string gpkg = (dir.path() + "/prio.gpkg").toStdString();
    // It shares the base name "prio" with the shapefile, so the same ".zprj" and ".prj" would
    // stand beside it. Both are gone by the time the last case reads it, which leaves the layer's
    // own zone 50.
    ASSERT_TRUE(WriteVector("GPKG", gpkg, [&](GDALDataset* pDS) {
        AddFeature(pDS->CreateLayer("s", &layerRef, wkbLineString, nullptr), "LINESTRING (400000 4400000,500000 4500000)");
    }));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.zone);
        if (!c.keepZprj)
            std::remove(zprj.c_str());
        if (!c.keepPrj)
            std::remove(prj.c_str());
        EKGdalVectorPlugin plugin;
        std::unique_ptr<EKFeatureList> list(plugin.Read((c.keepPrj ? path : gpkg).c_str(), c.arg));
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(plugin.GetGeoReferenceType(), EKGRT_PROJECTED);
        EXPECT_EQ(Zone(plugin), c.zone);
    }
}

// Loads record 0 from several ".zprj" files while the application's temporary folder points
// nowhere, which shows that the records are parsed without a detour through a temporary file.
TEST(GdalVectorProjection, ZprjRecordsAreReadInMemory)
{
    QTemporaryDir dir;
    QTemporaryDir appTemp;
    // The path is static and shared with the other tests, so it is put back at the end.
    const EKString savedTemp = EKFile::m_strAppTempPath;
    // A temporary folder that does not exist must not matter.
    EKFile::m_strAppTempPath = (appTemp.path() + "/missing/").toStdString().c_str();
    const std::string file = (dir.path() + "/p.zprj").toStdString();
    OGRSpatialReference utm;
    utm.importFromEPSG(32651);
    char* pszWkt = nullptr;
    utm.exportToWkt(&pszWkt, nullptr);
    const std::string wkt(pszWkt);
    CPLFree(pszWkt);
    // The second row fails although a good record follows the empty one, so the first matching
    // record decides. Read with that, the first row shows that the type is matched by case: "PRJ4"
    // with zone 45 is passed over for "prj4" with zone 44. The third row has stray text after the
    // WKT and must still load, and the last has no index and must not be taken for record 0.
    struct Case
    {
        std::string records;
        bool ok;
        const char* zone;
    } cases[] = {
        {Record("0", "PRJ4", "+proj=utm +zone=45 +datum=WGS84") + Record("0", "prj4", "+proj=utm +zone=44 +datum=WGS84"),
         true, "44"},
        {Record("0", "prj4", "") + Record("0", "prj4", "+proj=utm +zone=44 +datum=WGS84"), false, ""},
        {Record("0", "wkt", wkt + "\nnot wkt at all"), true, "51"},
        {Record("0", "esri", EsriOf(32652)), true, "52"},
        {Record(nullptr, "prj4", "+proj=utm +zone=44 +datum=WGS84"), false, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.records.substr(0, 60));
        ASSERT_TRUE(WriteText(file, Zprj(c.records)));
        // A new plug-in for each case, so that a system loaded by one row cannot answer for the
        // next.
        EKGdalVectorPlugin plugin;
        EXPECT_EQ(plugin.LoadProjectionFromZPrjFile(file.c_str(), 0), c.ok);
        if (c.ok)
        {
            EXPECT_EQ(Zone(plugin), c.zone);
        }
    }
    // Loading must not have created the missing folder either.
    EXPECT_FALSE(EKFile::IsExist(EKFile::m_strAppTempPath));
    EKFile::m_strAppTempPath = savedTemp;
}

// With neither a reference nor an argument, the coordinates decide: 500000 cannot be a degree, so
// the type stays EKGRT_NONE, while 100 to 120 by 20 to 40 fits longitude and latitude.
TEST(GdalVectorProjection, WithoutSystemTheExtentDecides)
{
    QTemporaryDir dir;
    struct Case
    {
        const char* name;
        const char* wkt;
        EKEGeoReferenceType type;
    } cases[] = {{"metres.shp", "LINESTRING (0 0,500000 500000)", EKGRT_NONE},
                 {"degrees.shp", "LINESTRING (100 20,120 40)", EKGRT_LATLON}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string path = (dir.path() + "/" + c.name).toStdString();
        ASSERT_TRUE(WriteVector("ESRI Shapefile", path, [&](GDALDataset* pDS) {
            AddFeature(pDS->CreateLayer("s", nullptr, wkbLineString, nullptr), c.wkt);
        }));
        EKGdalVectorPlugin plugin;
        ASSERT_TRUE(plugin.Open(path.c_str(), ""));
        EXPECT_EQ(plugin.GetGeoReferenceType(), c.type);
    }
}

TEST(GdalVectorProjection, ServicesConvertBetweenNotations)
{
    QTemporaryDir dir;
    EKGdalVectorPlugin plugin;
    // A code that EPSG does not define gives an empty text.
    EXPECT_TRUE(plugin.EPSGToProj4(999999).IsEmpty());
    EXPECT_NE(std::string(plugin.EPSGToProj4(3857).Cstr()).find("+proj=merc"), std::string::npos);

    const std::string gpkg = (dir.path() + "/two.gpkg").toStdString();
    OGRSpatialReference wgs84;
    wgs84.importFromEPSG(4326);
    // The first layer has no system, so the export has to look past it to find the one of the
    // second layer.
    ASSERT_TRUE(WriteVector("GPKG", gpkg, [&](GDALDataset* pDS) {
        AddFeature(pDS->CreateLayer("none", nullptr, wkbPoint, nullptr), "POINT (1 1)");
        AddFeature(pDS->CreateLayer("geo", &wgs84, wkbPoint, nullptr), "POINT (1 1)");
    }));
    EXPECT_NE(std::string(plugin.ExportToProj4FromDataFile(gpkg.c_str()).Cstr()).find("+proj=longlat"),
              std::string::npos);

    const std::string prj = (dir.path() + "/out.prj").toStdString();
    // Goes from PROJ.4 to an ESRI file and back; the zone has to survive both conversions.
    ASSERT_TRUE(plugin.Proj4ToEsriPrjFile("+proj=utm +zone=50 +datum=WGS84", prj.c_str()));
    EXPECT_NE(std::string(plugin.EsriPrjFileToProj4(prj.c_str()).Cstr()).find("+zone=50"), std::string::npos);
    ASSERT_TRUE(plugin.LoadProjectionFromESRIFile(prj.c_str()));
    EXPECT_EQ(plugin.GetGeoReferenceType(), EKGRT_PROJECTED);
    EXPECT_FALSE(plugin.ImportProjectionRefFromProj4("+proj=nonsense"));
    // A failed import also takes away the projected system loaded just before, so the old one must
    // not be relied on after a false result.
    EXPECT_NE(plugin.GetGeoReferenceType(), EKGRT_PROJECTED);
}

// Runs three ways of exporting a ".prj" through the same steps: a write cut short, a temporary
// file that cannot be created, and a normal write. The first two must return false and leave the
// old file byte for byte as it was.
TEST(GdalVectorProjection, PrjExportsReplaceTheOldFileOnlyWhenTheNewOneIsComplete)
{
    QTemporaryDir dir;
    OGRSpatialReference utm;
    utm.importFromEPSG(32650);
    const std::string shape = WriteShape(dir, "source.shp", &utm);
    EKGdalVectorPlugin opened;
    ASSERT_TRUE(opened.Open(shape.c_str(), ""));
    // Longer than the 16-byte limit set below, so a cut or overwritten file cannot pass for the
    // old one.
    const std::string old = "PROJCS[\"kept from before\"] with enough bytes to be cut short";
    struct Case
    {
        const char* name;
        std::function<bool(EKGdalVectorPlugin&, const std::string&)> exportTo;
    };
    const Case cases[] = {
        {"open dataset", [](EKGdalVectorPlugin& p, const std::string& prj) { return p.ExportProjToEsriPrjFile(prj.c_str()); }},
        {"data file",
         [&shape](EKGdalVectorPlugin& p, const std::string& prj) {
             return p.ExportToEsriPrjFileFromDataFile(shape.c_str(), prj.c_str());
         }},
        {"proj4 text",
         [](EKGdalVectorPlugin& p, const std::string& prj) {
             return p.Proj4ToEsriPrjFile("+proj=utm +zone=50 +datum=WGS84", prj.c_str());
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        QTemporaryDir out;
        const std::string prj = (out.path() + "/target.prj").toStdString();
        ASSERT_TRUE(EKFile::WriteReplacing(EKString(prj), old.data(), old.size()));
        {
            // The disk fills up while the new text is written.
            FileSizeLimit limit(16);
            // Without the limit in force the export would succeed, so the test stops here if it
            // could not be set. The limit ends with this block, before the files are examined.
            ASSERT_TRUE(limit.IsSet());
            EXPECT_FALSE(c.exportTo(opened, prj));
        }
        EXPECT_EQ(old, ReadBytes(prj));
        // No half-written temporary file may stay beside the target.
        EXPECT_EQ(QDir(out.path()).entryList(QDir::Files), QStringList{"target.prj"});
        // A folder stands where the next temporary file would go, so it cannot be created.
        const std::string blocker = NextTemporaryPath(prj);
        // Nothing may write through a temporary file in this thread between computing the name and
        // the export below, or the folder would block the wrong number.
        ASSERT_TRUE(QDir().mkpath(QString::fromStdString(blocker)));
        EXPECT_FALSE(c.exportTo(opened, prj));
        EXPECT_EQ(old, ReadBytes(prj));
        // The blocking folder has to go before the last export.
        ASSERT_TRUE(QDir(QString::fromStdString(blocker)).removeRecursively());

        ASSERT_TRUE(c.exportTo(opened, prj));
        const std::string written = ReadBytes(prj);
        EXPECT_EQ(0u, written.rfind("PROJCS[", 0)) << written;
        // Zone 50 has its central meridian at 50 * 6 - 183 = 117 degrees.
        EXPECT_NE(std::string::npos, written.find("PARAMETER[\"Central_Meridian\",117.0]")) << written;
        // The text ends without a line break.
        EXPECT_NE('\n', written.back());
        EXPECT_EQ(QDir(out.path()).entryList(QDir::Files), QStringList{"target.prj"});
    }
}
