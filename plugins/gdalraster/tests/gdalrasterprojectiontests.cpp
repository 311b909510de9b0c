// Projection texts, .prj files, and what constructing the plug-in leaves of GDAL's set-up.
#include <gtest/gtest.h>

#include <cpl_conv.h>
#include <cpl_string.h>
#include <ogr_api.h>

#include <QDir>
#include <QTemporaryDir>

#include "ekgdalenv.h"
#include "gdalrasterfixtures.h"
#include "gdalrasterprobe.h"

using namespace EKC;
using namespace GdalRasterTest;

namespace {

// Projections pass through the plug-in in three forms here, PROJ.4 text, WKT and ESRI .prj files,
// and each result is compared by meaning instead of by spelling wherever names may change. Small
// rasters made in a temporary folder, one with a UTM reference and one without, feed the exports.
// Failure cases check both the returned value and that no file is left behind. The last two tests
// watch state shared by the whole process: the working folder, the PROJ search paths and GDAL's
// configuration options.
const char* const kUtmProj4 = "+proj=utm +zone=50 +datum=WGS84 +units=m +no_defs";

RasterSpec UtmSpec()
{
    RasterSpec spec;
    const double t[6] = {400000.0, 1000.0, 0.0, 4500000.0, 0.0, -1000.0};
    std::copy(t, t + 6, spec.transform);
    spec.strSrs = "EPSG:32650";
    return spec;
}

// Has the same grid as UtmSpec but leaves strSrs unset, so a test can tell a raster that opens
// without a reference from one that fails to open.
RasterSpec MetreSpecWithoutSrs()
{
    RasterSpec spec;
    const double t[6] = {400000.0, 1000.0, 0.0, 4500000.0, 0.0, -1000.0};
    std::copy(t, t + 6, spec.transform);
    return spec;
}

// Parses both texts and lets OGR compare the definitions, so differing names or layout do not
// matter. Text that cannot be parsed on either side counts as not the same. bEsri concerns only a;
// pszB is read as general user input such as "EPSG:32650".
bool SameReference(const EKString& a, const char* pszB, bool bEsri)
{
    OGRSpatialReference left, right;
    if (bEsri)
    {
        // importFromESRI takes a list of lines ended by a null pointer; the whole text goes in as
        // a single line.
        char* lines[2] = {const_cast<char*>(a.Cstr()), nullptr};
        if (left.importFromESRI(lines) != OGRERR_NONE)
            return false;
    }
    else if (left.SetFromUserInput(a.Cstr()) != OGRERR_NONE)
    {
        return false;
    }
    return right.SetFromUserInput(pszB) == OGRERR_NONE && left.IsSame(&right);
}

} // namespace

TEST(GdalRasterProjectionTest, Proj4AndEsriPrjRoundTrip)
{
    QTemporaryDir dir;
    const QString prj = dir.filePath("utm.prj");
    EKGdalRasterPlugin plugin;
    ASSERT_TRUE(plugin.Proj4ToEsriPrjFile(kUtmProj4, Ek(prj)));
    // A leftover .tmp beside the result would mean the write did not finish its last step.
    EXPECT_FALSE(Exists(prj + ".tmp"));
    const EKString proj4 = plugin.EsriPrjFileToProj4(Ek(prj));
    EXPECT_NE(proj4.Find("+proj=utm +zone=50"), -1) << proj4.Cstr();
    EXPECT_TRUE(SameReference(proj4, kUtmProj4, false));

    // A definition that cannot be parsed must fail before a file is created; on the reading side a
    // missing file is reported as empty text.
    EXPECT_FALSE(plugin.Proj4ToEsriPrjFile("+proj=nonsense", Ek(dir.filePath("bad.prj"))));
    EXPECT_FALSE(Exists(dir.filePath("bad.prj")));
    EXPECT_TRUE(plugin.EsriPrjFileToProj4(Ek(dir.filePath("missing.prj"))).IsEmpty());
}

TEST(GdalRasterProjectionTest, ExportsOfTheOpenRasterAndOfOtherFiles)
{
    QTemporaryDir dir;
    const QString utm = dir.filePath("utm.tif");
    const QString plain = dir.filePath("plain.tif");
    ASSERT_TRUE(MakeRaster(utm, "GTiff", UtmSpec()));
    ASSERT_TRUE(MakeRaster(plain, "GTiff", MetreSpecWithoutSrs()));

    EKGdalRasterPlugin raster;
    // No raster is open yet, so there is nothing to export and no file may appear.
    EXPECT_FALSE(raster.ExportProjToEsriPrjFile(Ek(dir.filePath("nothing.prj"))));
    EXPECT_FALSE(Exists(dir.filePath("nothing.prj")));

    ASSERT_TRUE(raster.OpenForRead(Ek(utm)));
    const EKString esri = raster.ExportProjToEsriPrj();
    EXPECT_NE(esri.Find("WGS_1984_UTM_Zone_50N"), -1) << esri.Cstr();
    EXPECT_TRUE(SameReference(esri, "EPSG:32650", true));
    ASSERT_TRUE(raster.ExportProjToEsriPrjFile(Ek(dir.filePath("out.prj"))));
    // The file must hold exactly the text that the string form returns, byte for byte.
    EXPECT_EQ(ReadFileText(dir.filePath("out.prj")), esri.Str());
    EXPECT_TRUE(SameReference(raster.ExportProjectionRefToWkt(), "EPSG:32650", false));

    EXPECT_NE(raster.ExportToProj4FromDataFile(Ek(utm)).Find("+proj=utm +zone=50"), -1);
    // plain.tif opens but has no reference, missing.tif does not open at all; both end in empty
    // text.
    EXPECT_TRUE(raster.ExportToProj4FromDataFile(Ek(plain)).IsEmpty());
    EXPECT_TRUE(raster.ExportToProj4FromDataFile(Ek(dir.filePath("missing.tif"))).IsEmpty());
    // The text passes through PROJ.4, which keeps the definition but not the names.
    EXPECT_TRUE(SameReference(raster.ExportToEsriPrjFromDataFile(Ek(utm)), "EPSG:32650", true));
    ASSERT_TRUE(raster.ExportToEsriPrjFileFromDataFile(Ek(utm), Ek(dir.filePath("from.prj"))));
    EXPECT_TRUE(SameReference(EKString(ReadFileText(dir.filePath("from.prj"))), "EPSG:32650", true));
    EXPECT_FALSE(raster.ExportToEsriPrjFileFromDataFile(Ek(plain), Ek(dir.filePath("none.prj"))));
    EXPECT_FALSE(Exists(dir.filePath("none.prj")));
}

TEST(GdalRasterProjectionTest, EsriFileProjectionIsHeldWithoutWritingBesideTheRaster)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("plain.tif");
    const QString prj = dir.filePath("other.prj");
    ASSERT_TRUE(MakeRaster(path, "GTiff", MetreSpecWithoutSrs()));
    const std::string esri = ToWkt(Reference("EPSG:32650"), "FORMAT=WKT1_ESRI");
    // The file ends in a newline that the expected text further down lacks, so loading has to drop
    // it.
    ASSERT_TRUE(WriteText(prj, esri + "\n"));

    Probe raster;
    ASSERT_TRUE(raster.OpenForRead(Ek(path)));
    EXPECT_TRUE(raster.GetProjectionRef().IsEmpty());
    // A failed load must leave the raster without a reference, as it was.
    EXPECT_FALSE(raster.LoadProjectionFromESRIFile(Ek(dir.filePath("missing.prj"))));
    EXPECT_EQ(raster.GetGeoReferenceType(), EKGRT_NONE);

    ASSERT_TRUE(raster.LoadProjectionFromESRIFile(Ek(prj)));
    EXPECT_EQ(raster.GetProjectionRef(), EKString(esri));
    EXPECT_EQ(raster.GetGeoReferenceType(), EKGRT_PROJECTED);
    // Loading has to build the coordinate transforms too, not just store the text.
    EXPECT_TRUE(raster.HasTransforms());
    // Closing comes before the folder is listed, so a side file written only on close, such as
    // plain.tif.aux.xml, would show up as well.
    raster.Close();

    const QStringList files = QDir(dir.path()).entryList(QDir::Files, QDir::Name);
    EXPECT_EQ(files, QStringList({"other.prj", "plain.tif"}));
}

TEST(GdalRasterProjectionTest, EpsgLookupsWorkFromAnyWorkingFolder)
{
    QTemporaryDir dir;
    // This folder is empty. If the relative path became a PROJ search path, the EPSG lookups below
    // would find no database in it.
    ASSERT_TRUE(QDir(dir.path()).mkpath("Resource/proj6/share"));
    // The working folder belongs to the whole process. The checks up to its restoring are EXPECT,
    // not ASSERT, so a failure cannot skip that step.
    const QString oldFolder = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    {
        EKGdalRasterPlugin plugin;
        EXPECT_TRUE(plugin.ImportProjectionRefFromProj4("+init=epsg:32650"));
        EXPECT_EQ(plugin.GetGeoReferenceType(), EKGRT_PROJECTED);
        OGRSpatialReference ref;
        EXPECT_EQ(ref.importFromEPSG(32650), OGRERR_NONE);
        // The list belongs to the caller and is freed with CSLDestroy; the loop condition also
        // copes with a null list.
        char** papszPaths = OSRGetPROJSearchPaths();
        for (char** p = papszPaths; p && *p; ++p)
            EXPECT_STRNE(*p, "Resource/proj6/share");
        CSLDestroy(papszPaths);
    }
    QDir::setCurrent(oldFolder);
}

TEST(GdalRasterProjectionTest, ShapefileEncodingIsLeftToGdal)
{
    QTemporaryDir dir;
    const QString shp = dir.filePath("gbk.shp");
    // Looking up a driver by name needs registered drivers, and no plug-in object exists yet in
    // this test.
    EKGdalEnv::Init();
    {
        GDALDatasetH hDs = GDALCreate(GDALGetDriverByName("ESRI Shapefile"), shp.toUtf8().constData(), 0, 0, 0,
                                      GDT_Unknown, nullptr);
        ASSERT_NE(hDs, nullptr);
        char** papszOptions = CSLSetNameValue(nullptr, "ENCODING", "");
        OGRLayerH hLayer = GDALDatasetCreateLayer(hDs, "gbk", nullptr, wkbPoint, papszOptions);
        CSLDestroy(papszOptions);
        ASSERT_NE(hLayer, nullptr);
        OGRFieldDefnH hField = OGR_Fld_Create("NAME", OFTString);
        ASSERT_EQ(OGR_L_CreateField(hLayer, hField, TRUE), OGRERR_NONE);
        OGR_Fld_Destroy(hField);
        OGRFeatureH hFeature = OGR_F_Create(OGR_L_GetLayerDefn(hLayer));
        OGR_F_SetFieldString(hFeature, 0, "\xB1\xB1\xBE\xA9"); // 北京 in GBK
        OGRGeometryH hPoint = OGR_G_CreateGeometry(wkbPoint);
        OGR_G_SetPoint_2D(hPoint, 0, 116.4, 39.9);
        // The feature takes over the point here, so only the feature is destroyed later.
        OGR_F_SetGeometryDirectly(hFeature, hPoint);
        ASSERT_EQ(OGR_L_CreateFeature(hLayer, hFeature), OGRERR_NONE);
        OGR_F_Destroy(hFeature);
        // Closing flushes the shapefile to disk before it is opened again for reading.
        GDALClose(hDs);
    }
    ASSERT_TRUE(WriteText(dir.filePath("gbk.cpg"), "GBK"));

    EKGdalRasterPlugin plugin;
    // A SHAPE_ENCODING option would override the .cpg file for every shapefile in the process, so
    // it must stay unset.
    EXPECT_EQ(CPLGetConfigOption("SHAPE_ENCODING", nullptr), nullptr);
    EXPECT_STREQ(CPLGetConfigOption("GDAL_FILENAME_IS_UTF8", ""), "YES");

    GDALDatasetH hDs = GDALOpenEx(shp.toUtf8().constData(), GDAL_OF_VECTOR, nullptr, nullptr, nullptr);
    ASSERT_NE(hDs, nullptr);
    OGRLayerH hLayer = GDALDatasetGetLayer(hDs, 0);
    OGR_L_ResetReading(hLayer);
    OGRFeatureH hFeature = OGR_L_GetNextFeature(hLayer);
    ASSERT_NE(hFeature, nullptr);
    // GDAL reads GBK from the .cpg and recodes the four stored bytes to UTF-8.
    EXPECT_STREQ(OGR_F_GetFieldAsString(hFeature, 0), "北京");
    OGR_F_Destroy(hFeature);
    GDALClose(hDs);
}
