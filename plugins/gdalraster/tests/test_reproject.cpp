// Reprojection of the open raster into a new file.
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <gdal_priv.h>

#include "ekgdalrasterplugin.h"
#include "gdalrasterfixtures.h"

using namespace EKC;
using namespace GdalRasterTest;

namespace {

// Each test writes a 32 × 32 byte GeoTIFF in longitude/latitude into its own temporary directory,
// keeps it open in the plug-in and asks for copies in another reference beside it. One test
// reopens the results with GDAL to check their reference and driver; the other makes the call fail
// and checks that the existing target and the directory listing are unchanged. Make must succeed
// before the raster is used.
struct Source
{
    // Declared before the plug-in so that it is destroyed after it: the directory outlives the
    // object that has a file open in it.
    QTemporaryDir dir;
    EKGdalRasterPlugin raster;
    bool Make()
    {
        RasterSpec spec;
        spec.nWidth = spec.nHeight = 32;
        spec.eType = GDT_Byte;
        const double t[6] = {100.0, 0.01, 0.0, 40.0, 0.0, -0.01};
        std::copy(t, t + 6, spec.transform);
        spec.strSrs = "EPSG:4326";
        spec.value = [](int, int c, int r) { return double(16 + c + r); };
        const QString path = dir.filePath("src.tif");
        return MakeRaster(path, "GTiff", spec) && raster.OpenForRead(Ek(path));
    }
};

// A GDAL progress callback that returns 0 asks the running operation to stop, so this one cancels
// at its first call.
int Cancel(double, const char*, void*)
{
    return 0;
}

} // namespace

TEST(GdalRasterReprojectTest, WritesTheTargetReferenceAndDriver)
{
    Source s;
    ASSERT_TRUE(s.Make());
    const QString mercator = s.dir.filePath("out.tif"), hfa = s.dir.filePath("out.img");
    ASSERT_TRUE(s.raster.ReprojectImage(Ek(mercator), "3857", 4, nullptr, nullptr));
    GDALDataset* pDs = GDALDataset::FromHandle(GDALOpen(mercator.toUtf8().constData(), GA_ReadOnly));
    ASSERT_TRUE(pDs);
    ASSERT_TRUE(pDs->GetSpatialRef());
    EXPECT_STREQ(pDs->GetSpatialRef()->GetAuthorityCode(nullptr), "3857");
    GDALClose(pDs);

    // The same open source serves a second call. Only the file extension differs, so the HFA
    // driver expected below has to follow from .img.
    ASSERT_TRUE(s.raster.ReprojectImage(Ek(hfa), "3857", 4, nullptr, nullptr));
    pDs = GDALDataset::FromHandle(GDALOpen(hfa.toUtf8().constData(), GA_ReadOnly));
    ASSERT_TRUE(pDs);
    EXPECT_STREQ(pDs->GetDriver()->GetDescription(), "HFA");
    GDALClose(pDs);
}

TEST(GdalRasterReprojectTest, FailuresKeepTheOldTarget)
{
    Source s;
    ASSERT_TRUE(s.Make());
    const QString target = s.dir.filePath("keep.tif");
    ASSERT_TRUE(WriteText(target, "old"));
    // The calls below are meant to fail; the quiet handler keeps GDAL's messages out of the test
    // log until the matching pop.
    CPLPushErrorHandler(CPLQuietErrorHandler);
    EXPECT_FALSE(s.raster.ReprojectImage(Ek(target), "3857", 4, Cancel, nullptr));
    EXPECT_FALSE(s.raster.ReprojectImage(Ek(target), "", 4, nullptr, nullptr));
    EXPECT_FALSE(s.raster.ReprojectImage(Ek(target), "3857", 9, nullptr, nullptr));
    CPLPopErrorHandler();
    EXPECT_EQ(ReadFileText(target), "old");
    // Hidden files are listed too, so a leftover temporary file would show up. QDir sorts by name,
    // which fixes the order of the expected list.
    const QStringList files = QDir(s.dir.path()).entryList(QDir::Hidden | QDir::Files | QDir::NoDotAndDotDot);
    EXPECT_EQ(files, (QStringList{"keep.tif", "src.tif"}));
}
