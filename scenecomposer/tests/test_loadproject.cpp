// EKBuilderUtility::LoadProject over projection files and data files written by the test.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <functional>

#include "ekbuilderutility.h"
#include "ekgdalenv.h"
#include "gdalrasterfixtures.h"
#include "scenecomposerfixtures.h"

using namespace EKC;

namespace {

// Writes the reference system as ESRI-style WKT, the form found in .prj files. Returns false if
// the code is unknown, the conversion fails or the text is empty, so the test stops before
// LoadProject is tried.
bool WriteEsriPrj(const QString& path, int epsg)
{
    OGRSpatialReference ref;
    if (ref.importFromEPSG(epsg) != OGRERR_NONE || ref.morphToESRI() != OGRERR_NONE)
        return false;
    char* pszWkt = nullptr;
    // GDAL allocates the text, so it is copied into the string and then released with CPLFree.
    ref.exportToWkt(&pszWkt);
    const std::string wkt = pszWkt ? pszWkt : "";
    CPLFree(pszWkt);
    return !wkt.empty() && GdalRasterTest::WriteText(path, wkt);
}

bool WriteUtmTiff(const QString& path)
{
    GdalRasterTest::RasterSpec spec;
    spec.nWidth = 8;
    spec.nHeight = 8;
    spec.eType = GDT_Byte;
    spec.strSrs = "EPSG:32650";
    // A GDAL transform: left edge, pixel width, rotation, top edge, rotation, pixel height. The
    // height is negative because rows run southwards from 4000000.
    const double transform[6] = {500000.0, 30.0, 0.0, 4000000.0, 0.0, -30.0};
    std::copy(transform, transform + 6, spec.transform);
    return GdalRasterTest::MakeRaster(path, "GTiff", spec);
}

} // namespace

TEST(ScCoreLoadProject, FindsTheProjectionOfEachKindOfFile)
{
    EKGdalEnv::Init();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    struct Case
    {
        const char* name;
        std::function<bool(const QString&)> make;
        bool hasProjection;
    };
    // Covers an upper-case extension, a raster that carries its own projection, a text file with a
    // projection string and one without.
    const Case cases[] = {
        {"utm50.PRJ", [](const QString& p) { return WriteEsriPrj(p, 32650); }, true},
        {"utm50.tif", WriteUtmTiff, true},
        {"lonlat.txt",
         [](const QString& p) { return GdalRasterTest::WriteText(p, "+proj=longlat +datum=WGS84 +no_defs\n"); }, true},
        {"notes.txt", [](const QString& p) { return GdalRasterTest::WriteText(p, "no projection here\n"); }, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(c.name);
        ASSERT_TRUE(c.make(path));
        // A projection that was found gives a positive ID; 0 means that the file has none.
        const int id = EKBuilderUtility::LoadProject(ScTest::Ek(path));
        if (c.hasProjection)
            EXPECT_GT(id, 0);
        else
            EXPECT_EQ(id, 0);
    }
}
